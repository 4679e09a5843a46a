// The point of sale's services after a send, for both windows: the cancellation, the voiding, the resend, the
// prints.
#include "edoc/api/document_server.h"
#include "edoc/conexao/conexao_pdv.h"
#include "edoc/conexao/respostas_servidor.h"
#include "edoc/control/tf_edoc_base.h"
#include "edoc/kinds/nfce/nfce_envio.h"
#include "edoc/kinds/nfce/nfce_servicos.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "frame/routines/file_routines.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/messages.h"
#include "platform/ui/rich_log.h"
#include <QFile>
#include <QScopeGuard>
#include <QVariant>
#include <memory>
#include <stdexcept>
#include <utility>

namespace edoc {
namespace {

// Rule line that opens and closes a service's lines in the log.
const QString kTracosServico(40, u'-');

// The text goes into the exception as UTF-8, and the handlers below read it back with
// QString::fromUtf8, so accented messages survive the trip through what().
[[noreturn]] void falhaServico(const QString& texto) { throw std::runtime_error(texto.toStdString()); }


} // namespace

// Reads the coupon's situation and holds its row. The FOR UPDATE lock lasts until the transaction
// ends, so the caller must have one open, as CancelarNFCe does. An unknown id gives an empty
// string, which the caller's comparison with "A" refuses like any other situation.
QString travarSituacaoCupom(double idCupom)
{
    db::Query q(QStringLiteral("Q_Cancelamento_NFCe"));
    q.setSql(QStringLiteral("SELECT CANCELAMENTO_DATA, SITUACAO, CANCELAMENTO_MOTIVO, NUMERO_CUPOM, DATA_EMISSAO,"
                            " CHAVE_ACESSO, ID_CUPOM FROM TALMO_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM FOR UPDATE"));
    // Ids travel through these services as double; the cast binds a whole number, exact up to
    // 2^53.
    q.paramByName(QStringLiteral("P_ID_CUPOM")).setValue(qint64(idCupom));
    q.open();
    const QString situacao = q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("SITUACAO")).asString();
    q.close();
    return situacao;
}

// Posts the cancellation and hands back the raw answer; nothing is parsed or checked here. CNPJ
// and group come from the current row of the parameters query. Values go through codificarURL one
// by one, before the '=' and '&' are joined on, so that the separators themselves stay unencoded.
QString cancelarNFCeManager(TF_eDoc_Base& janela, const QString& chave, const QString& justificativa,
                            TTipoEnvioNFCe TipoEnvio)
{
    ConexaoManager& conexao = janela.conexao();
    db::Query& parametros = conexao.Q_Parametros_NFCe_DBE();
    return conexao.post(QStringLiteral("/ManagerAPIWeb/") + rotaNFCe(TipoEnvio).caminho + QStringLiteral("/cancela"),
                        {QStringLiteral("ChaveNota=") + codificarURL(chave) + QStringLiteral("&Justificativa=")
                             + codificarURL(justificativa),
                         QStringLiteral("CNPJ=") + codificarURL(parametros.fieldByName(QStringLiteral("CNPJ")).asString()),
                         QStringLiteral("Grupo=") + codificarURL(parametros.fieldByName(QStringLiteral("EDOC_GRUPO")).asString())});
}

namespace {

// "first|second|rest" of a reply: the protocol, the code and the text.
struct TresCampos {
    QString primeiro, segundo, resto;
    bool completo = false; // both delimiters there
};

// Cuts at the first two delimiters and leaves later ones inside resto, so a text that contains the
// delimiter is kept whole. With "|", "135|102|ok|x" gives a = 3 and b = 7: primeiro "135", segundo
// "102" (7 - 3 - 1 = 3 characters), resto "ok|x".
TresCampos tresCampos(const QString& retorno, const QString& delimitador)
{
    TresCampos t;
    // An empty delimiter has to be caught here, because indexOf of an empty string reports a match
    // at position 0.
    const qsizetype a = delimitador.isEmpty() ? -1 : retorno.indexOf(delimitador);
    const qsizetype b = a < 0 ? -1 : retorno.indexOf(delimitador, a + delimitador.size());
    if (a < 0) {
        t.primeiro = retorno;
        return t;
    }
    t.primeiro = retorno.left(a);
    if (b < 0) {
        // One delimiter: the rest is the second field, resto stays empty and completo stays false.
        t.segundo = retorno.mid(a + delimitador.size());
        return t;
    }
    t.segundo = retorno.mid(a + delimitador.size(), b - a - delimitador.size());
    t.resto = retorno.mid(b + delimitador.size());
    t.completo = true;
    return t;
}

} // namespace

// Maps the reply's three fields onto protocol, code and description. With a single delimiter the
// description stays empty; with none, the protocol and the code do.
frame::TRetornoManager lerRetornoCancelamentoNFCe(const QString& retorno, const QString& delimitador)
{
    const TresCampos t = tresCampos(retorno, delimitador);
    frame::TRetornoManager r;
    if (delimitador.isEmpty() || !retorno.contains(delimitador)) {
        r.descricaoRetorno = retorno; // no fields: the whole answer is the reason
        return r;
    }
    r.protocoloCancelamento = t.primeiro;
    r.codigoRetorno = t.segundo;
    r.descricaoRetorno = t.resto;
    return r;
}

frame::TRetornoManager lerRetornoInutilizacaoNFCe(const QString& retorno, const QString& delimitador)
{
    // the cancellation's fields, its first one the voiding's protocol
    frame::TRetornoManager r = lerRetornoCancelamentoNFCe(retorno, delimitador);
    // exchange moves the protocol and empties the cancellation's field, so a voiding's result does
    // not also look like a cancellation's.
    r.protocolo = std::exchange(r.protocoloCancelamento, QString());
    r.retorno_completo = retorno;
    return r;
}

namespace {

// A voiding reply that reports a failure: "EXCEPTION", or a rejection in any letter case ("|102|" is the success).
bool inutilizacaoRecusada(const QString& retorno)
{
    // The upper-cased search finds the unaccented spelling in any case. It cannot find the
    // accented one, since "REJEIÇÃO" does not contain "REJEICAO", hence the third test.
    // "EXCEPTION" is matched in capitals as it stands.
    return retorno.contains(QLatin1String("EXCEPTION")) || retorno.toUpper().contains(QLatin1String("REJEICAO"))
           || retorno.contains(QStringLiteral("Rejeição"), Qt::CaseInsensitive);
}

// A voiding's range as recorded on "conexaoPDV" (talmo_pdv.inutilizacao_nfce).
struct FaixaInutilizada {
    QString cnpj, tipo, ano, serie, justificativa;
    qint64 inicial = 0, final = 0;
};

// Prepares a statement about a range and returns it neither opened nor executed. It binds just the
// parameters that the text names, so one function serves the select, the insert and the update.
// Parameters outside the range, such as PROTOCOLO, are left to the caller.
std::unique_ptr<db::Query> consultaFaixa(const char* nome, const QString& sql, const FaixaInutilizada& f)
{
    // Called before the query below, which finds the connection by its name.
    conexaoPDV();
    auto q = std::make_unique<db::Query>(QString::fromLatin1(nome), kConexaoPDV);
    q->setSql(sql);
    const auto par = [&](const char* n, const QVariant& v) {
        // A plain substring test: a new parameter whose name starts with one of these, such as
        // ":ANO_X", would also match ANO and make it bind a parameter that is not there.
        if (sql.contains(u':' + QLatin1String(n)))
            q->paramByName(QLatin1String(n)).setValue(v);
    };
    par("CNPJ", f.cnpj);
    par("TIPO", f.tipo);
    par("ANO", f.ano);
    par("SERIE", f.serie);
    par("INICIAL", f.inicial);
    par("FINAL", f.final);
    par("JUSTIFICATIVA", f.justificativa);
    return q;
}

// Rows in 'R' are left out, so a refused range does not block a later attempt: registrarFaixa
// finds nothing and inserts a new 'E' row.
const char* const kCondicaoFaixa = " WHERE CNPJ = :CNPJ AND TIPO = :TIPO AND ANO = :ANO AND SERIE = :SERIE"
                                   " AND NUMERO_INICIAL = :INICIAL AND NUMERO_FINAL = :FINAL AND SITUACAO IN ('E', 'I')";

// The range's open or voided row, locked, or a new 'E' row committed before the post. Its situation before
// ("" for a new one) and its protocol. A second station recording the same range meanwhile: refused.
std::pair<QString, QString> registrarFaixa(const FaixaInutilizada& f)
{
    // This block covers the record alone and ends before any request to the server, so no row is
    // held while the network is waited for. From then on the advisory lock taken by InutilizarNFCe
    // keeps other stations off the range.
    db::NestedTransaction bloco(conexaoPDV().connection(), "inutilizacao_nfce");
    auto q = consultaFaixa("Q_FaixaInutilizacao",
                           QStringLiteral("SELECT SITUACAO, PROTOCOLO FROM TALMO_PDV.INUTILIZACAO_NFCE") + QLatin1String(kCondicaoFaixa)
                               + QStringLiteral(" FOR UPDATE"),
                           f);
    q->open();
    // An existing row is returned as it is; a new justification is not written over the recorded
    // one.
    if (!q->isEmpty()) {
        const std::pair<QString, QString> r{q->fieldByName(QStringLiteral("SITUACAO")).asString(),
                                            q->fieldByName(QStringLiteral("PROTOCOLO")).asString()};
        q->close();
        bloco.commit();
        return r;
    }
    q->close();
    // When no row exists, FOR UPDATE has nothing to lock, so the insert is the place where two
    // stations can collide. What it throws is reported as that collision.
    try {
        consultaFaixa("Q_RegistraInutilizacao",
                      QStringLiteral("INSERT INTO TALMO_PDV.INUTILIZACAO_NFCE (ID_INUTILIZACAO_NFCE, CNPJ, TIPO, ANO, SERIE,"
                                     " NUMERO_INICIAL, NUMERO_FINAL, JUSTIFICATIVA, SITUACAO) VALUES"
                                     " (NEXTVAL('TALMO_PDV.SQ_INUTILIZACAO_NFCE'), :CNPJ, :TIPO, :ANO, :SERIE, :INICIAL, :FINAL,"
                                     " :JUSTIFICATIVA, 'E')"),
                      f)
            ->execSql();
    } catch (const std::exception&) {
        falhaServico(QStringLiteral("A faixa %1 a %2 da série %3 está sendo inutilizada por outra estação.")
                         .arg(f.inicial)
                         .arg(f.final)
                         .arg(f.serie));
    }
    bloco.commit();
    // Two empty strings: the caller then takes neither its 'I' nor its 'E' branch and goes
    // straight to the post.
    return {};
}

// Ends an attempt: 'I' for voided or 'R' for refused, together with the raw answer. After 'R' the
// row no longer meets kCondicaoFaixa, so later calls do not see it; after 'I' it is found again
// and answers a repeated request without a post.
void fecharFaixa(const FaixaInutilizada& f, const char* situacao, const QString& protocolo, const QString& retorno)
{
    auto q = consultaFaixa("Q_FechaInutilizacao",
                           QStringLiteral("UPDATE TALMO_PDV.INUTILIZACAO_NFCE SET SITUACAO = '%1', PROTOCOLO = :PROTOCOLO,"
                                          " RETORNO = :RETORNO")
                                   .arg(QLatin1String(situacao))
                               + QLatin1String(kCondicaoFaixa),
                           f);
    q->paramByName(QStringLiteral("PROTOCOLO")).setAsString(protocolo);
    q->paramByName(QStringLiteral("RETORNO")).setAsString(retorno);
    q->execSql();
}

// A session lock of the range's name on "conexaoPDV" taken or given back (funcao); its answer.
bool travaFaixa(const char* funcao, const QString& nome)
{
    conexaoPDV();
    db::Query q(QStringLiteral("Q_TravaFaixa"), kConexaoPDV);
    // A function name cannot be a bound parameter, so it is placed in the text and must come from
    // a literal. HASHTEXT turns the range's name into the integer that PostgreSQL's advisory locks
    // take as key; taking and giving back must therefore use exactly the same name.
    q.setSql(QStringLiteral("SELECT %1(HASHTEXT(:NOME)) AS TRAVA").arg(QLatin1String(funcao)));
    q.paramByName(QStringLiteral("NOME")).setAsString(nome);
    q.open();
    // pg_try_advisory_lock does not wait: it answers false at once when another session holds the
    // key.
    const bool r = q.fieldByName(QStringLiteral("TRAVA")).asBoolean();
    q.close();
    return r;
}

// The voided range at the server: its first number listed "INUTILIZADA" in the kind's consultation. The
// line, empty when the server lists none.
QString consultarFaixaInutilizada(TF_eDoc_Base& janela, const FaixaInutilizada& f, TTipoEnvioNFCe TipoEnvio)
{
    const RotaNFCe rota = rotaNFCe(TipoEnvio);
    // The order of Campos matters: nprotenvio, cstat and xmotivo come first, so a listed line can
    // be read by the same three-field reader as the answer to a voiding.
    const QString retorno = janela.conexao().get(
        QStringLiteral("/ManagerAPIWeb/") + rota.caminho + QStringLiteral("/consulta?Campos=nprotenvio,cstat,xmotivo,nnf,serie,situacao&Visao=")
        + rota.visao + QStringLiteral("&Filtro=serie=") + codificarURL(f.serie) + QStringLiteral("+and+nnf=") + QString::number(f.inicial)
        + QStringLiteral("+and+situacao=INUTILIZADA"));
    // Checked before the lines are read, because the callers take a non-empty line as proof that
    // the range was voided.
    edoc::validaException(retorno, janela.conexao().delimitador());
    // value(0) gives an empty string when there is no line, where an index would be out of range.
    return linhasDaResposta(retorno).value(0);
}

} // namespace

// Throws for a refused voiding and returns quietly otherwise. A reply with both delimiters, such
// as "0|256|Rejeição: x", raises just "Rejeição: x"; one without them is raised whole.
void validarRejeicaoInutilizacao(const QString& retorno, const QString& delimitador)
{
    if (!inutilizacaoRecusada(retorno))
        return;
    const TresCampos t = tresCampos(retorno, delimitador);
    falhaServico(t.completo ? t.resto : retorno);
}

// Voids a range of numbers so that an interrupted attempt can be resumed. The steps depend on
// their order: take the range's lock, commit an 'E' row, post, then close the row with the answer.
// A row still in 'E' on entry means that an earlier attempt got no answer, so the server is asked
// first. With MostrarExcecao a rejection is thrown; without it, it comes back in the result. Bad
// input, a busy range and a lost answer throw in both cases.
frame::TRetornoManager TF_eDoc_Base::InutilizarNFCe(const QString& Serie, const QString& NotaIni, const QString& NotaFin,
                                                    const QString& motivo, bool MostrarExcecao, TTipoEnvioNFCe TipoEnvio)
{
    // Two digits with a leading zero, from the server's date: 2025 gives "25" and 2007 gives "07".
    const QString ano = QStringLiteral("%1").arg(ServerDate().date().year() % 100, 2, 10, QChar(u'0'));
    db::Query& parametros = conexao_.Q_Parametros_NFCe_DBE();
    const QString cnpj = parametros.fieldByName(QStringLiteral("CNPJ")).asString();
    const QString& d = conexao_.delimitador();
    bool ok1 = false, ok2 = false;
    // toLongLong clears its flag for empty, non-numeric or overflowing text, which the next check
    // turns into a message. A kind other than teNFCE is recorded as "NFE".
    FaixaInutilizada faixa{cnpj, TipoEnvio == teNFCE ? QStringLiteral("NFCE") : QStringLiteral("NFE"), ano, Serie.trimmed(),
                           motivo, NotaIni.trimmed().toLongLong(&ok1), NotaFin.trimmed().toLongLong(&ok2)};
    if (!ok1 || !ok2 || faixa.serie.isEmpty() || faixa.serie.size() > 3)
        falhaServico(QStringLiteral("Atenção! Informe a série e os números inicial e final da faixa a inutilizar."));
    const QString nomeFaixa = QStringLiteral("%1 a %2 da série %3").arg(faixa.inicial).arg(faixa.final).arg(faixa.serie);

    // one station at a time on a range, from its record to its answer (the lock ends with the session too)
    const QString trava = faixa.cnpj + u'/' + faixa.tipo + u'/' + faixa.ano + u'/' + faixa.serie + u'/'
                          + QString::number(faixa.inicial) + u'/' + QString::number(faixa.final);
    // Nothing has been recorded yet, so a station refused here leaves no row behind.
    if (!travaFaixa("pg_try_advisory_lock", trava))
        falhaServico(QStringLiteral("A faixa %1 está sendo inutilizada por outra estação.").arg(nomeFaixa));
    // Set up once the lock is held, so a refused station does not try to release it, and run on
    // every later exit, exceptions included. The catch is needed because an exception leaving a
    // guard's destructor would end the program.
    const auto soltar = qScopeGuard([&] {
        try {
            travaFaixa("pg_advisory_unlock", trava);
        } catch (const std::exception&) {
        }
    });
    // recorded before the post; a range whose earlier answer was lost is looked up first, never posted blind
    const auto [antes, protocoloAntes] = registrarFaixa(faixa);
    // Turns a line listed by the server into a success and closes the row with it. The protocol is
    // the one in the line; the code and the text are replaced, so the caller gets the same "102"
    // as from a direct voiding.
    const auto conferida = [&](const QString& linha) {
        frame::TRetornoManager r = lerRetornoInutilizacaoNFCe(linha, d);
        r.codigoRetorno = QStringLiteral("102");
        r.descricaoRetorno = QStringLiteral("Faixa %1 inutilizada (conferida no Manager e-Doc)").arg(nomeFaixa);
        fecharFaixa(faixa, "I", r.protocolo, linha);
        return r;
    };
    // Already voided according to our own record: answered from the stored protocol, with no
    // request to the server. The text is built like a server's rejection 256, and the row is left
    // untouched.
    if (antes == QLatin1String("I")) {
        frame::TRetornoManager r;
        r.protocolo = protocoloAntes;
        r.codigoRetorno = QStringLiteral("256");
        r.descricaoRetorno = QStringLiteral("Rejeição: 256 - A faixa %1 já foi inutilizada (protocolo %2)").arg(nomeFaixa, protocoloAntes);
        r.retorno_completo = r.descricaoRetorno;
        if (MostrarExcecao)
            falhaServico(r.descricaoRetorno);
        return r;
    }
    // If the server does not list the range, the flow goes on to the post and reuses the same 'E'
    // row.
    if (antes == QLatin1String("E")) {
        const QString linha = consultarFaixaInutilizada(*this, faixa, TipoEnvio);
        if (!linha.isEmpty())
            return conferida(linha);
    }
    QString retorno;
    try {
        // The numbers are sent as typed, trimmed, while the record holds their parsed values:
        // "007" is posted as "007" and stored as 7.
        retorno = conexao_.post(
            QStringLiteral("/ManagerAPIWeb/") + rotaNFCe(TipoEnvio).caminho + QStringLiteral("/inutiliza"),
            {QStringLiteral("Ano=") + ano, QStringLiteral("Serie=") + codificarURL(faixa.serie),
             QStringLiteral("NFIni=") + codificarURL(NotaIni.trimmed()), QStringLiteral("NFFin=") + codificarURL(NotaFin.trimmed()),
             QStringLiteral("CNPJ=") + codificarURL(cnpj), QStringLiteral("Justificativa=") + codificarURL(motivo)});
    } catch (const ui::Abort&) {
        // An abort passes through untouched. The row stays in 'E', so the next attempt on this
        // range starts by asking the server.
        throw;
    } catch (const std::exception& e) {
        // the server may have voided it: asked at once, and the range stays pending when it lists nothing
        const QString perdida = QString::fromUtf8(e.what());
        QString linha;
        // A failure of this second request is swallowed so that the user is shown the first error,
        // kept in perdida, and not the one from the lookup.
        try {
            linha = consultarFaixaInutilizada(*this, faixa, TipoEnvio);
        } catch (const std::exception&) {
        }
        if (!linha.isEmpty())
            return conferida(linha);
        // Throws without closing the row: left in 'E', it sends the next call for this range
        // through the lookup above.
        falhaServico(QStringLiteral("Sem a resposta da inutilização da faixa %1: ela fica pendente e será conferida no "
                                    "Manager e-Doc na próxima inutilização da mesma faixa. ")
                         .arg(nomeFaixa)
                     + perdida);
    }
    // Parsed before the outcome is decided, since a refusal is returned in this form too when
    // MostrarExcecao is false.
    const frame::TRetornoManager r = lerRetornoInutilizacaoNFCe(retorno, d);
    // Three outcomes: not refused closes the row as 'I'; refused with 256 after a pending attempt
    // counts as voided by that attempt; any other refusal closes it as 'R'. The 256 counts as
    // success just when the row was already in 'E'. On a first attempt it is an ordinary refusal.
    if (!inutilizacaoRecusada(retorno))
        fecharFaixa(faixa, "I", r.protocolo, retorno);
    else if (antes == QLatin1String("E") && retorno.contains(QLatin1String("256"))) {
        // voided by the attempt whose answer was lost (its protocol went with it)
        frame::TRetornoManager c;
        c.codigoRetorno = QStringLiteral("102");
        c.descricaoRetorno = QStringLiteral("Faixa %1 inutilizada pela tentativa anterior").arg(nomeFaixa);
        c.retorno_completo = retorno;
        fecharFaixa(faixa, "I", QString(), retorno);
        return c;
    } else
        fecharFaixa(faixa, "R", QString(), retorno);
    // Comes after the row is closed; thrown earlier, a plain rejection would leave the range
    // pending.
    if (MostrarExcecao)
        validarRejeicaoInutilizacao(retorno, d);
    return r;
}

// Stores the protocol in a short transaction of its own on the point of sale's connection. A
// failure is rethrown with a prefix that tells it apart from an error of the server; the
// cancellation recorded earlier by CancelarNFCe is already committed by then.
void gravarProtocoloCancelamentoCupom(double idCupom, const QString& protocolo)
{
    try {
        db::Database& pdv = conexaoPDV();
        db::NestedTransaction bloco(pdv.connection(), "protocolo_cancelamento_cupom");
        db::Query q(QStringLiteral("Q_ProtocoloCancelamentoCupom"), kConexaoPDV);
        q.setSql(QStringLiteral("UPDATE TALMO_PDV.CUPOM SET CANCELAMENTO_PROTOCOLO = :PROTOCOLO WHERE ID_CUPOM = :ID_CUPOM"));
        q.paramByName(QStringLiteral("PROTOCOLO")).setAsString(protocolo);
        q.paramByName(QStringLiteral("ID_CUPOM")).setValue(qint64(idCupom));
        q.execSql();
        bloco.commit();
    } catch (const std::exception& e) {
        falhaServico(QStringLiteral("Ocorreu o seguinte erro ao atualizar no banco de dados o XML de cancelamento: ")
                     + QString::fromUtf8(e.what()));
    }
}

// Cancels in three steps: record the cancellation under the row's lock, post it, then ask the
// server for the coupon's situation. That last consultation decides the outcome, not the text of
// the post's reply. An error is shown, logged in red and turned into an abort, so the caller does
// not carry on as if the coupon were cancelled.
void TF_eDoc_Base::CancelarNFCe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa,
                                ui::RichLog* mmFita, const QString& UserName, TTipoEnvioNFCe TipoEnvio)
{
    const RotaNFCe rota = rotaNFCe(TipoEnvio);
    const auto log = [&](const QString& texto, const char* nomeCor = "clBlack", bool negrito = false) {
        registrarLogNFCe(*this, texto, mmFita, id_Cupom, ui::colorFromName(QString::fromLatin1(nomeCor)), negrito);
    };
    log(kTracosServico);
    log(QStringLiteral("Cancelando ") + rota.palavra + QStringLiteral("..."));
    try {
        // Taken from the server's clock and before the row is locked, so this request does not
        // lengthen the lock.
        const QString data = fDataServidor().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        {
            // The check and the record of the cancellation in one block on the locked row: a second station
            // waits here and then finds the coupon no longer authorised. Nothing is logged into the coupon
            // while its row is held.
            db::Database& base = db::Database::byName(QStringLiteral("Data_Base"));
            db::NestedTransaction bloco(base.connection(), "cancelamento_cupom");
            if (travarSituacaoCupom(id_Cupom) != QLatin1String("A")) {
                // The rollback frees the row before the dialog opens; otherwise other stations
                // would wait for as long as the user leaves the message on screen. It also
                // precedes the log line, which must not be written while the row is held.
                bloco.rollback();
                ui::messageDlg(QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal de consumidor "
                                              "eletrônica na situação \"Autorizada\"!"),
                               ui::mtWarning, ui::mbOK);
                log(kTracosServico);
                return;
            }
            // A closed till stops the cancellation before anything is written; the exception
            // leaves the block without its commit.
            if (existeFechamentoCaixa(id_Cupom))
                falhaServico(QStringLiteral("Fechamento de caixa já realizado."));
            setarCupomCancelado(data, Justificativa, UserName, id_Cupom);
            bloco.commit();
        }

        // Recorded before the post; a reply that does not come is asked by key, never posted again.
        QString resposta, perdida;
        try {
            resposta = cancelarNFCeManager(*this, chave_Acesso, Justificativa, TipoEnvio);
        } catch (const ui::Abort&) {
            // Passed on as it is, so an abort is not mistaken for a lost answer and followed by a
            // consultation.
            throw;
        } catch (const std::exception& e) {
            // From here on a filled perdida also serves as the mark that no answer came: it skips
            // the parsing and later decides whether the failure is thrown.
            perdida = QString::fromUtf8(e.what());
            log(QStringLiteral("   ") + perdida, "clRed", true);
            log(QStringLiteral("   Sem a resposta do cancelamento: consultando a ") + rota.palavra
                + QStringLiteral(" no Manager e-Doc..."));
        }
        frame::TRetornoManager evento;
        // Without an answer evento stays empty; it is read again just in the branch where an
        // answer did come.
        if (perdida.isEmpty()) {
            edoc::validaException(resposta, conexao_.delimitador());
            evento = lerRetornoCancelamentoNFCe(resposta, conexao_.delimitador());
        }
        const frame::TRetornoManager consulta = consultarNFCeManager(chave_Acesso, TipoEnvio, id_Cupom);
        // Not cancelled at the server: a lost answer is thrown as the error it was, while an
        // answered request logs the server's reason in red and ends normally.
        if (consulta.situacao != QLatin1String("C")) {
            if (!perdida.isEmpty())
                falhaServico(perdida);
            log(QStringLiteral("   ") + evento.descricaoRetorno, "clRed", true);
        } else {
            // The protocol comes from the consultation and not from evento, so it is also there
            // when the answer to the post was lost.
            gravarProtocoloCancelamentoCupom(id_Cupom, consulta.protocoloCancelamento);
            log(QStringLiteral("   Evento Registrado e Vinculado a ") + rota.palavra + QStringLiteral("!"), "clGreen", true);
        }
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        const QString mensagem = QString::fromUtf8(e.what());
        ui::messageDlg(QStringLiteral("Ocorreu um erro durante o cancelamento do Cupom! ") + mensagem, ui::mtError, ui::mbOK);
        log(QStringLiteral("   ") + mensagem, "clRed", true);
        // Leaves before the closing rule line below, which is logged on normal ends.
        ui::abort();
    }
    log(kTracosServico);
}

// Clears the coupon's offline contingency mark for two kinds of answer and ignores the rest. The
// answer is upper-cased first, so both texts searched for must be written in capitals.
void TF_eDoc_Base::TratarRejeicaoManagerNFCe(const QString& retorno, double idCupom)
{
    const QString maiusculo = retorno.toUpper();
    if (!maiusculo.contains(QLatin1String("DATA-HORA DE EMISSAO ATRASADA"))
        && !maiusculo.contains(QLatin1String("ESPDMANNFCESTANDBYEXCEPTION")))
        return;
    conexaoPDV();
    db::Query q(QStringLiteral("Q_ResolverContingenciaOffline"), kConexaoPDV);
    // The condition on the value 1 leaves rows that are not marked unwritten, so a repeated call
    // changes nothing.
    q.setSql(QStringLiteral("UPDATE TALMO_PDV.CUPOM SET RESOLVER_CONTINGENCIA_OFFLINE = 0 WHERE ID_CUPOM = :ID_CUPOM"
                            " AND RESOLVER_CONTINGENCIA_OFFLINE = 1"));
    q.paramByName(QStringLiteral("ID_CUPOM")).setValue(qint64(idCupom));
    q.execSql();
}

// Brings the coupon into line with the server and sends it just when the server does not know it,
// which avoids a second send of the same coupon. The server's situation picks the branch, and the
// local one decides what must be updated. The result is true when the coupon is authorised, with
// two exceptions: other known situations judge by the description, and a new send returns
// EnviarNFCe's own result.
bool TF_eDoc_Base::ReenviarNFCe(double idCupom, ui::RichLog* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                                const QString& UserName, TTipoEnvioNFCe TipoEnvio, int docPendente)
{
    QString situacao, chave, ignorado;
    {
        conexaoPDV();
        db::Query q(QStringLiteral("Q_NFCe"), kConexaoPDV);
        q.setSql(QStringLiteral("SELECT SITUACAO, CHAVE_ACESSO, SITUACAO_CUPOM_IGNORADO FROM TALMO_PDV.CUPOM"
                                " WHERE ID_CUPOM = :ID_CUPOM"));
        q.paramByName(QStringLiteral("ID_CUPOM")).setValue(qint64(idCupom));
        q.open();
        // Closes the query on the early return as well. The three values are copied out, so the
        // cursor is not open during the requests and updates that follow.
        const auto fechar = qScopeGuard([&] { q.close(); });
        if (q.isEmpty())
            return false;
        situacao = q.fieldByName(QStringLiteral("SITUACAO")).asString();
        chave = q.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed();
        ignorado = q.fieldByName(QStringLiteral("SITUACAO_CUPOM_IGNORADO")).asString();
    }
    // Without a key the server cannot be asked, so nothing is sent either.
    if (chave.isEmpty())
        return false;
    const auto log = [&](const QString& texto) { RegistrarLogNFCe(texto, mmFita, idCupom); };
    const frame::TRetornoManager servidor = consultarNFCeManager(chave, TipoEnvio, idCupom);
    const QString& s = servidor.situacao;
    if (s == QLatin1String("A")) {
        // The row is written just when it differs from the server; the answer is true either way.
        if (situacao != QLatin1String("A")) {
            log(QStringLiteral("O Cupom está AUTORIZADO na SEFAZ e no sistema não. Será feita a atualização da situação no sistema."));
            setarSituacaoNFCeAutorizada(servidor);
            log(QStringLiteral("Atualização realizada!"));
            log(servidor.descricaoRetorno);
        }
        return true;
    }
    if (s == QLatin1String("C")) {
        log(QStringLiteral("O Cupom está CANCELADO na SEFAZ e no sistema não. Será feita a atualização da situação no sistema."));
        // A row that is already 'C' keeps its data. Otherwise it takes the server's cancellation
        // date and a fixed reason, as the original justification is not at hand here.
        if (situacao != QLatin1String("C")) {
            setarCupomCancelado(servidor.dataCancelamento, QStringLiteral("Cancelamento da NFCe"), UserName, idCupom);
            log(QStringLiteral("Atualização realizada!"));
            log(servidor.descricaoRetorno);
        }
        return false;
    }
    if (s == QLatin1String("RECEBIDA") || s == QLatin1String("ENVIADA") || s == QLatin1String("REGISTRADA")
        || s == QLatin1String("P")) {
        // The text returned by ResolverNFCe does not decide the result; it is examined just for a
        // pending document. The situation may have changed meanwhile, so the server is asked
        // again, and that second answer is applied and tested for "A".
        const QString resultado = ResolverNFCe(idCupom, chave, mmFita, TipoEnvio);
        if (docPendente == 1)
            TratarRejeicaoManagerNFCe(resultado, idCupom);
        const frame::TRetornoManager depois = consultarNFCeManager(chave, TipoEnvio, idCupom);
        aplicarRetornoNFCe(*this, depois, mmFita, TipoEnvio);
        return depois.situacao == QLatin1String("A");
    }
    // Another situation still means that the server has the coupon, so it is not sent again. The
    // result is true unless the new description mentions an exception.
    if (!s.isEmpty()) {
        const frame::TRetornoManager depois = consultarNFCeManager(chave, TipoEnvio, idCupom);
        log(depois.descricaoRetorno);
        return !depois.descricaoRetorno.contains(QLatin1String("EXCEPTION"), Qt::CaseInsensitive);
    }
    // the server does not know the coupon: it never took it
    if (situacao == QLatin1String("P"))
        setarSituacaoNFCeDigitacao(idCupom);
    // Tests the situation read at the start, so a coupon just put back from 'P' does not enter
    // here. One in 'I' whose ignored mark is 'N' is closed as not transmitted instead of being
    // sent.
    if (ignorado == QLatin1String("N") && situacao == QLatin1String("I")) {
        setarSituacaoNFCeNaoTransmitida(idCupom);
        log(QStringLiteral("Documento Não encontrado. Cupom foi ANULADA"));
        return false;
    }
    return EnviarNFCe(idCupom, mmFita, FormaEmissaoSelecionada, TipoEnvio);
}

// ---- prints

namespace {

// The PDF of a key by its route's request ("url=1") into the user's temporary folder as key + ".pdf"; a
// refusal names the request and leaves no file (an earlier one of the key is removed first).
QString baixarPdfCupom(TF_eDoc_Base& janela, TTipoEnvioNFCe TipoEnvio, const QString& chave, const QString& extra)
{
    const RotaNFCe rota = rotaNFCe(TipoEnvio);
    // The prefix is built before the key is checked, so the key is cut to 60 characters to keep
    // the message readable whatever was passed in.
    const QString pedido = QStringLiteral("Impressão da %1 %2: ").arg(rota.palavra, chave.left(60));
    // The key goes unencoded into the request and into the file name, so it must be exactly 44
    // characters from '0' to '9' before either is built. The explicit range is narrower than
    // QChar::isDigit, which accepts digits of other scripts.
    bool digitos = chave.size() == 44;
    for (const QChar c : chave)
        digitos = digitos && c >= u'0' && c <= u'9';
    if (!digitos)
        falhaServico(pedido + QStringLiteral("a chave de acesso não tem 44 dígitos"));
    const QString arquivo = janela.GetNomeDiretorioTemp() + chave + QStringLiteral(".pdf");
    QFile::remove(arquivo);
    try {
        const QString resposta = janela.conexao().get(QStringLiteral("/ManagerAPIWeb/") + rota.caminho
                                                      + QStringLiteral("/imprime?chavenota=") + chave + QStringLiteral("&url=1") + extra);
        // The answer to the request is not the PDF itself; it is handed on to baixarPdf, which
        // fills the file.
        janela.conexao().baixarPdf(resposta, arquivo);
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        // A download broken halfway may have left part of a file under this name.
        QFile::remove(arquivo);
        falhaServico(pedido + QString::fromUtf8(e.what()).trimmed());
    }
    return arquivo;
}

} // namespace

// Picks the way to print. Other kinds are opened as PDF. For teNFCE, FORMA_IMPRESSAO decides: "E"
// and "P" ask the server and act on a second copy alone, and "L" prints here for either copy. The
// server's answer is returned for "E" and "P"; the other ways return an empty string, as do an
// empty key and a form that matches none, which print nothing.
QString TF_eDoc_Base::ImprimirNFe_NFCeManagerEdoc(const QString&, const QString& chave_acesso, TTipoEnvioNFCe TipoEnvio,
                                                  const QString& TipoImpressao)
{
    const QString chave = chave_acesso.trimmed();
    if (chave.isEmpty())
        return {};
    try {
        if (TipoEnvio != teNFCE) {
            const QString pdf = baixarPdfCupom(*this, TipoEnvio, chave, QStringLiteral("&ModoImpressao=PDF"));
            frame::AbreArquivo(pdf);
            return {};
        }
        db::Query& parametros = conexao_.Q_Parametros_NFCe_DBE();
        const auto campo = [&](const char* nome) {
            // Without a parameters row every field reads as empty, so no form matches and the
            // method returns without printing.
            return parametros.isEmpty() ? QString() : parametros.fieldByName(QLatin1String(nome)).asString().trimmed();
        };
        // The query belongs to the connection and is shared, so its cursor is put on the first row
        // before the fields are read.
        if (!parametros.isEmpty())
            parametros.first();
        const QString forma = campo("FORMA_IMPRESSAO");
        const bool segundaVia = TipoImpressao == QLatin1String("R");
        if (forma == QLatin1String("E") && segundaVia) {
            // printed by the server on the point of sale's printer; a refusal is an error, not a print
            const QString impressora = campo("NFCE_IMPRESSORA");
            // The address is joined with + and not filled in with arg(), which would take the
            // "%20" of the text for a place marker. An empty printer name leaves the Impressora
            // field out altogether.
            const QString retorno = conexao_.get(
                QStringLiteral("/ManagerAPIWeb/nfce/imprime?ChaveNota=") + codificarURL(chave) + QStringLiteral("&Url=0&ModoImpressao=impressora")
                + (impressora.isEmpty() ? QString() : QStringLiteral("&Impressora=") + codificarURL(impressora))
                + QStringLiteral("&quantidade=1&TextoLivre=SEGUNDA%20VIA"));
            edoc::validaException(retorno, conexao_.delimitador());
            return retorno;
        }
        if (forma == QLatin1String("P") && segundaVia) {
            const QString retorno = conexao_.post(QStringLiteral("/ManagerAPIWeb/printmanager"),
                                                  {QStringLiteral("chave=") + codificarURL(chave), QStringLiteral("Visao=TspdNFCe"),
                                                   QStringLiteral("sincronizadopm=0"), QStringLiteral("cnpj=") + codificarURL(campo("CNPJ")),
                                                   QStringLiteral("grupo=") + codificarURL(campo("EDOC_GRUPO"))});
            // Throws on an error reply, so a returned text means that the request was accepted.
            edoc::validaException(retorno, conexao_.delimitador());
            return retorno;
        }
        if (forma == QLatin1String("L")) {
            // The second copy differs from the first by this extra text; the request is otherwise
            // the same.
            const QString pdf = baixarPdfCupom(*this, teNFCE, chave, segundaVia ? QStringLiteral("&TextoLivre=SEGUNDA%20VIA") : QString());
            if (!frame::ImprimeArquivo(pdf))
                falhaServico(QStringLiteral("O DANFCE %1 não foi impresso na impressora padrão.").arg(pdf));
        }
        return {};
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        falhaServico(QString::fromUtf8(e.what()));
    }
}

// Prints as a second copy, "R". The server's answer is dropped, but a failure still throws.
void TF_eDoc_Base::ImprimirNFCe(const QString& chave_acesso, ui::RichLog*)
{
    ImprimirNFe_NFCeManagerEdoc(QString(), chave_acesso, teNFCE, QStringLiteral("R"));
}

// Opens the coupon's PDF without printing it. The log lines carry coupon id 0, as just the key is
// known here. A failure throws before the closing rule line is logged.
void TF_eDoc_Base::PreviewNFCe(const QString& chave_acesso, ui::RichLog* mmFita)
{
    const auto log = [&](const QString& t) { registrarLogNFCe(*this, t, mmFita, 0, ui::colorFromName(QStringLiteral("clBlack")), false); };
    log(kTracosServico);
    log(QStringLiteral("  Gerando PDF..."));
    const QString chave = chave_acesso.trimmed();
    // An empty key skips the download, yet both rule lines are logged. mid(20, 2) reads the model
    // after 2 digits of state, 4 of year and month and 14 of CNPJ. A key too short for that falls
    // to the other kind and is then refused by baixarPdfCupom for its length.
    if (!chave.isEmpty()) {
        // a consumer note's PDF is on the NFCe route: its key says model 65
        const TTipoEnvioNFCe tipo = chave.mid(20, 2) == QLatin1String("65") ? teNFCE : TeNFE;
        try {
            frame::AbreArquivo(baixarPdfCupom(*this, tipo, chave, tipo == teNFCE ? QString() : QStringLiteral("&ModoImpressao=PDF")));
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception& e) {
            falhaServico(QString::fromUtf8(e.what()));
        }
    }
    log(kTracosServico);
}

} // namespace edoc
