#pragma once
// What a CTe cancellation of both roads carries and the two state changes around its event
// (kinds/cte/base_cancelamento.cpp, base.cpp).
#include <QString>
#include <QStringList>

namespace edoc {

// One CTe's cancellation event as the window sends it.
struct EventoCancelamentoCTe {
    int id_cte = 0;
    QString chave, protocolo, fuso, cnpj;
    bool enviado = false;    // the event left
    bool respondido = false; // its answer was read
    bool registrado = false; // registered, its effect not applied
    QStringList linhasFalha; // red lines after a rollback
    QString ondeConsultar = QStringLiteral("na SEFAZ");
};

// A cancellation's "P": only from "A" (false when another station changed the row meanwhile); and back to "A"
// when the authority refused the event. Bound statements on "Data_Base", part of the caller's transaction.
bool setarSituacaoCTeCancelamentoProcessamento(int id_cte);
void setarSituacaoCTeVoltaAutorizado(int id_cte);

} // namespace edoc
