#pragma once
// Writers of an NFe's row (talmo_nfe.nota_fiscal) both managers share. Each runs its bound statements on
// "Data_Base": alone each commits by itself, inside the caller's transaction it is part of it. A failure raises
// the writer's message, a carriage return (none after the emission form's) and the database's text.
#include <QString>
#include <QStringList>
#include <functional>

namespace edoc {

// A block in replication mode, switched off again however it ends; a failed transaction undoes the setting
// with its rollback.
void emReplicacao(const std::function<void()>& bloco);

// situacao 'P' and the transmitting user (the database user, trimmed).
void setarSituacaoNFeProcessamento(int id_nota_fiscal);
// Takes the note for a send: 'P' and the user only when the row is still in typing ('D' or empty); false
// when another station took it (the row is left as it is).
bool tomarNFeParaEnvio(int id_nota_fiscal);
// The row's situation from one letter to another (the cancellation's "A" to "P" while its request is out); false
// when it was not in the first (another station changed it since the list was read: nothing written).
bool trocarSituacaoNFe(int id_nota_fiscal, const QString& de, const QString& para);
// Only for the situation "A": situacao 'A', the authorisation time ("dd/mm/yyyy hh:nn:ss") and protocol.
void setarSituacaoNFeAutorizada(const QString& protocolo, const QString& dataAutorizacao, const QString& situacao,
                                int id_nota_fiscal);
// situacao 'D'.
void setarSituacaoNFeDigitacao(int id_nota_fiscal);
// The denial through the database package (pkg_nota_fiscal.denegar_nfe_facade).
void setarSituacaoNFeDenegada(int id_nota_fiscal);
// arquivo_nfe := the lines' text; nothing at all for an empty text; a text of blanks only into an empty column.
void setarXMLNFe(int id_nota_fiscal, const QStringList& xml);
// numero_recibo, written in replication mode.
void setarReciboNFe(int id_nota_fiscal, const QString& recibo);
// The emission form with its contingency justification (the window passes its reason's text).
void setarFormaEmissaoNFe(int id_nota_fiscal, int formaEmissao, const QString& justificativa);
// The cancelled row (XML, protocol, "C", date, the justification given, user) in replication mode, inside the
// open transaction: what the event road writes after its package ran in the same transaction
// (kinds/nfe/base_cancelamento.cpp).
void gravarCancelamentoNFe(const QString& protocoloCancelamento, const QString& dataCancelamento,
                           const QString& xmlDestinatario, const QString& justificativa, int id_nota_fiscal);
// The carrier rule of the database package.
void validarRegraTransportadora(int id_nota_fiscal);

// One note's answer as a whole: the receipt (when given), the XML (when not empty) and the state of the
// letter ("A" protocol and time, "G" the denial, "D" typing and normal emission, "P" processing and the
// carrier rule; another letter: no state) in one transaction of its own, or in the caller's. A failure
// undoes all of it and raises the failing writer's message.
struct RetornoNFe {
    QString recibo;
    QStringList xml;
    QString situacao;
    QString protocolo;
    QString dataAutorizacao; // "dd/mm/yyyy hh:nn:ss"
    QString justificativa;   // the window's contingency reason, for the form put back to normal
};
void gravarRetornoNFe(int id_nota_fiscal, const RetornoNFe& retorno);

} // namespace edoc
