#pragma once
// The bank-slip web service's operations on receivable titles: the batch inclusion that links each title to
// the service's integration identifier, the consultation that stores the rendered slip as the title's
// generated slip, the PDF of a set of linked titles printed or opened, and the discard of a failed slip.
// Every exchange about a title is written to the web-service history.
#include <QByteArray>
#include <QString>

namespace db {
class Dataset;
class Query;
}
namespace sys::json {
class Value;
}
namespace ui {
class RichLog;
}

namespace finance::slips {

// A slip fetched from the service, as it is stored.
struct TDadosBoleto {
    double sequencialTitulo = 0;
    double valorBoleto = 0;
    QString nomeArquivo; // "pb_dd-mm-yyyy_<identifier>.pdf"
    QString origem;
    QString justificativa;
    QByteArray arquivoBoleto;
};

// Registers the slip of every row not yet registered (ID_INTEGRACAO_PLUGBOLETO blank) and links its title.
// With a progress box the failures and successes end in it (red, then green); without one the failures are
// raised together as one error at the end. A failure other than the service's refusal of a slip ends the
// operation at once (after that title's history).
void IncluirBoletosPlugBoleto(db::Dataset& boletos, db::Dataset& observacao, ui::RichLog* progresso);

// For each linked row: the slip consulted, its print requested and downloaded, and stored by context
// ("E-DOC": only when the title has no stored slip; "TITULOS_RECEBER": always; others never). Module
// "FINANCEIRO" stores origin "M", "GESTAO_VENDAS" "A". Raises on the first title that fails.
void ConsultarBoletoPlugBoleto(db::Dataset& requisicao, const QString& modulo, const QString& contexto,
                               const QString& justificativa);

// One PDF of the slips of the request's linked rows saved as "BREVANTOPlugBoleto.pdf" in the folder (the
// user's private temporary folder when empty), replacing the file, then printed ("Print"), opened ("Open")
// or only saved. The service's refusal (400, 401, 403, 404) shows a warning and ends with a silent abort.
// Answers the file's path.
QString SolicitarPdfPlugBoleto(db::Query& requisicao, const QString& acao, ui::RichLog* progresso,
                               const QString& pasta = {});

// Discards a slip at the service; the service's refusal is raised.
void DescartarBoletoPlugBoleto(const db::Dataset& requisicao, const QString& identificador);

// The title's link to the service: its identifier and remittance type.
void GravarIntegracaoPlugBoleto(const QString& identificador, double titulo, const QString& tipoRemessa);

// A stored-slip row of the title. The database's refusal is shown in a box and answered (empty when stored).
QString GravarBoletoGerado(const TDadosBoleto& boleto, const QString& modulo, const QString& justificativa);

// The account's TIPO_REMESSA, empty when there is none.
QString TipoRemessaConta(double conta);
// The title has no stored slip.
bool BoletoNaoGravado(double titulo);

// The replies' members: "SUCESSO" when _dados._sucesso is not empty, else "ERRO"; the identifier of the
// first success or failure; the first failure's errors as "member":"message" pairs without braces; the print
// protocol. Raise when a member they need is missing.
QString LerSituacaoInclusao(const sys::json::Value& resposta);
QString LerIdIntegracaoSucesso(const sys::json::Value& resposta);
QString LerIdIntegracaoFalha(const sys::json::Value& resposta);
QString LerErrosInclusao(const sys::json::Value& resposta);
QString LerProtocoloPlugBoleto(const sys::json::Value& resposta);

} // namespace finance::slips
