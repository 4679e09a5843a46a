#pragma once
// "NOTA PROMISSÓRIA": one note per receivable title listed under key 0 of TALMO.CLAUSULA_IN (due date,
// number, value, payee, amount and date in words, issuer), each followed by the titles it settled.
#include "frame/print/tf_relatorio_default.h"
#include <QList>
#include <QString>
#include <memory>

namespace db {
class Query;
}

namespace report {
class LabelItem;
}

namespace ui {
class Form;
}

namespace finance {

class TF_RRelatorioNotaPromissoria : public frame::TF_Relatorio_Default {
public:
    TF_RRelatorioNotaPromissoria();
    ~TF_RRelatorioNotaPromissoria();

    db::Query* Q_Relatorio;
    db::Query* Q_Titulos; // the titles the current note settled
    report::LabelItem* Linha1ExtensoData;
    report::LabelItem* Linha2ExtensoData;
    report::LabelItem* Linha1ValorExtenso;
    report::LabelItem* Linha2ValorExtenso;
    report::LabelItem* lblReferente;
    // The current note's due date and value in words, before they are wrapped into the labels.
    QString textoData;
    QString textoValor;

    // Before each note: its settled titles and the two texts in words, each in two lines filled with " *".
    void DetailBand1BeforePrint();

private:
    std::unique_ptr<db::Query> relatorio_, titulos_;
};

// The notes of the titles, previewed: list 0 refilled with their keys; the report is freed also after an error.
void ImprimeNotaPromissoria(const QList<qint64>& titulos);

} // namespace finance
