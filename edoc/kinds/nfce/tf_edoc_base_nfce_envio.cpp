// The point of sale's sends through the document server, for both windows: EnviarNFCe and its senders, the
// consultation by key, the contingency rules, the coupon's states, stores and log.
#include "edoc/api/document_server.h"
#include "edoc/conexao/conexao_pdv.h"
#include "edoc/conexao/respostas_servidor.h"
#include "edoc/control/replace_caracteres.h"
#include "edoc/control/tf_edoc_base.h"
#include "edoc/control/tx2_text.h"
#include "edoc/kinds/nfce/nfce_envio.h"
#include "edoc/kinds/nfce/nfce_tx2_builder.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/messages.h"
#include "platform/ui/rich_log.h"
#include "platform/sys/desktop.h"
#include <QFile>
#include <QCoreApplication>
#include <QScopeGuard>
#include <stdexcept>

namespace edoc {
namespace {

// Takes a point-of-sale coupon through the document server and keeps its SITUACAO in step with the
// answer. EnviarNFCe prepares and checks the coupon, then enviar claims it by moving D to P,
// builds and posts the text, asks the server about the key, and gravarRetornoNFCe stores reply and
// state together. A coupon left at P is taken up by ResolverNFCe, which consults before and after
// asking the server to resolve. The situation letter in the database is what stations share, so
// its updates must keep their order. Requests go through the window's connection, SQL through
// consultaPDV, and progress through registrarLogNFCe.
const QString kHifens(40, u'-');

// Lets the log calls give a colour by its plain Latin-1 name, such as "clRed".
QColor cor(const char* nome) { return ui::colorFromName(QString::fromLatin1(nome)); }

// Being noreturn, it can end a function that returns a value, as in fDataServidor, without a
// return after it. The text is stored as UTF-8, which is why the handlers here read what() with
// QString::fromUtf8; another decoding would garble the accents.
[[noreturn]] void falha(const QString& texto) { throw std::runtime_error(texto.toStdString()); }

// A statement on the point-of-sale connection.
std::unique_ptr<db::Query> consultaPDV(const char* nome, const QString& sql)
{
    // The query made next knows its connection by name alone, so the point-of-sale connection has
    // to be prepared first.
    conexaoPDV();
    auto q = std::make_unique<db::Query>(QString::fromLatin1(nome), kConexaoPDV);
    q->setSql(sql);
    return q;
}

// An update of the coupon (ID_CUPOM bound); rows changed. A failure raises prefixo + the database's message.
qint64 atualizarCupom(const char* nome, const QString& sql, double idCupom, const QString& prefixo,
                      const std::function<void(db::Query&)>& parametros = {})
{
    // Binding and execution are both inside the try, so a missing parameter and a database error
    // reach the caller with the same prefix.
    try {
        auto q = consultaPDV(nome, sql);
        // Coupon ids travel as double, which holds whole numbers exactly up to 2^53; the cast
        // makes the bound value an integer like the column.
        q->paramByName(QStringLiteral("ID_CUPOM")).setValue(qint64(idCupom));
        // An empty std::function tests false, so statements with no parameter but the id pass
        // nothing. A callback sets just its own parameters, as ID_CUPOM is already bound.
        if (parametros)
            parametros(*q);
        q->execSql();
        // Zero when the WHERE clause matched nothing, which is not an error here.
        // marcarNFCeEmProcessamento relies on this count; the other callers ignore it.
        return q->rowsAffected();
    } catch (const ui::Abort&) {
        // Passed on unchanged, so that an abort is not turned into an error message by the handler
        // below.
        throw;
    } catch (const std::exception& e) {
        falha(prefixo + QString::fromUtf8(e.what()));
    }
}

// The coupon as a send reads it (Q_NFCe).
struct CupomNFCe {
    // Tells a missing coupon from one whose columns are blank, since both leave the texts empty.
    bool existe = false;
    QString situacao, chave, numero, usuario;
    // Compared in EnviarNFCe with the code of the emission form chosen for the send.
    int tipoEmissao = 0;
};

// A coupon that is not found gives the default struct and no exception. Its empty situacao is not
// "D", so validarSituacaoEnvioNFCe then refuses the send.
CupomNFCe lerCupom(double idCupom)
{
    auto q = consultaPDV("Q_NFCe", QStringLiteral("SELECT SITUACAO, CHAVE_ACESSO, NUMERO_CUPOM, CRIACAO_USER,"
                                                  " TIPO_EMISSAO_NFCE FROM TALMO_PDV.CUPOM WHERE ID_CUPOM = :ID_CUPOM"));
    q->paramByName(QStringLiteral("ID_CUPOM")).setValue(qint64(idCupom));
    q->open();
    // Closes the query on the early return, on the normal return and when a field read throws.
    const auto close = qScopeGuard([&] { q->close(); });
    CupomNFCe c;
    if (q->isEmpty())
        return c;
    c.existe = true;
    c.situacao = q->fieldByName(QStringLiteral("SITUACAO")).asString();
    // Trimmed because the key is later compared with the one in the server's reply and has its
    // length and 35th character examined; padding would break the comparison.
    c.chave = q->fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed();
    c.numero = q->fieldByName(QStringLiteral("NUMERO_CUPOM")).asString();
    c.usuario = q->fieldByName(QStringLiteral("CRIACAO_USER")).asString();
    c.tipoEmissao = int(q->fieldByName(QStringLiteral("TIPO_EMISSAO_NFCE")).asInteger());
    return c;
}

// Letters a to z upper-cased, the others as they are.
QString maiusculasAscii(QString texto)
{
    // Works on the by-value copy, so the caller's text stays as it was. For example 'a' is 97 and
    // becomes 65, 'A', while an accented letter is outside the range and is left alone.
    for (QChar& c : texto)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return texto;
}

// The order is a contract with lerRetornoConsultaNFCe, which reads the values by position and not
// by name. A field inserted in the middle would shift all that follow it, and xmldestinatario must
// stay last because the reader takes the whole remainder as the XML.
const QString kCamposConsulta = QStringLiteral("nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,"
                                               "dtAutorizacao,nnf,serie,nprotcanc,xmldestinatario");

// The consultation of a send (its whole reply; the first line is the document's).
QString consultarEnvio(TF_eDoc_Base& janela, const RotaNFCe& rota, const QString& chave)
{
    // Just the key is URL-encoded; the rest is fixed text already in URL form, with "+" as the
    // blank. The descending order by handle puts the newest record first, which is the one
    // primeiraLinha picks.
    return janela.conexao().get(QStringLiteral("/ManagerAPIWeb/") + rota.caminho + QStringLiteral("/consulta?&Campos=")
                                + kCamposConsulta + QStringLiteral("&Visao=") + rota.visao + QStringLiteral("&Filtro=chave=")
                                + codificarURL(chave) + QStringLiteral("&Ordem=handle+desc"));
}

// Cuts at the first CR LF. Text without one comes back whole, so a single-record reply needs no
// special case and an empty reply stays empty.
QString primeiraLinha(const QString& texto)
{
    const qsizetype fim = texto.indexOf(QStringLiteral("\r\n"));
    return fim < 0 ? texto : texto.left(fim);
}

} // namespace

// Gives the URL segment, the server's view name and the word used in messages, which must agree
// for one kind of document. Any value other than teNFCE takes the NFe route.
RotaNFCe rotaNFCe(TTipoEnvioNFCe TipoEnvio)
{
    if (TipoEnvio == teNFCE)
        return {QStringLiteral("nfce"), QStringLiteral("TspdNFCe"), QStringLiteral("NFCe")};
    return {QStringLiteral("nfe"), QStringLiteral("TspdNFe"), QStringLiteral("NFe")};
}

// ---- log, dates, batch numbers

void registrarLogNFCe(TF_eDoc_Base& janela, const QString& Ocorrencia, ui::RichLog* mmFita, double idCupom,
                      const QColor& corLinha, bool negrito)
{
    // The origin decides whether lines reach the database: the point of sale and the sending
    // thread write on each call with a coupon id, the other origins just on the "Gravar" command.
    const TOrigemEnvio_Log origem = janela.conexao().fOrigemEnvioNota();
    // "Gravar" is a command and not a message: it stores the box's content and adds no line to it.
    const bool gravar = Ocorrencia == QLatin1String("Gravar");
    // An id of 0 keeps the call to the box alone. ConsultarNFCe, ResolverNFCe and others pass 0 so
    // that the coupon's stored log is not replaced by theirs.
    if ((origem == oePDV || origem == oeThreadEnvio || gravar) && idCupom > 0) {
        try {
            // The box is read before the new line is added at the end of this function, so a line
            // reaches the database with the next call or with "Gravar". Without a box the three
            // blanks are not stored; the message itself is.
            QString texto = mmFita ? mmFita->lines().join(QStringLiteral("\r\n")) : QStringLiteral("   ");
            // The manager's window has its own box, which lacks what the point of sale logged, so
            // the stored log is read and put in front. In the other cases the box's text replaces
            // the column.
            if (origem == oeGerenciadoreDOC && gravar) {
                auto q = consultaPDV("Q_LogVenda", QStringLiteral("SELECT LOG_OPERACAO_VENDA FROM TALMO_PDV.CUPOM"
                                                                  " WHERE ID_CUPOM = :ID_CUPOM"));
                q->paramByName(QStringLiteral("ID_CUPOM")).setValue(qint64(idCupom));
                q->open();
                const QString anterior = q->isEmpty() ? QString() : q->fieldByName(QStringLiteral("LOG_OPERACAO_VENDA")).asString();
                q->close();
                if (!anterior.isEmpty())
                    texto = anterior + QStringLiteral("\r\n") + texto;
            }
            // With a box the whole text goes to LOG_OPERACAO_VENDA; without one LOG_OPERACAO_ENVIO
            // gets this message alone, replacing the one before it.
            auto q = consultaPDV("Q_LogNFCe",
                                 mmFita ? QStringLiteral("UPDATE TALMO_PDV.CUPOM SET LOG_OPERACAO_VENDA = :LOG WHERE ID_CUPOM = :ID_CUPOM")
                                        : QStringLiteral("UPDATE TALMO_PDV.CUPOM SET LOG_OPERACAO_ENVIO = :LOG WHERE ID_CUPOM = :ID_CUPOM"));
            q->paramByName(QStringLiteral("LOG")).setAsString(mmFita ? texto : Ocorrencia);
            q->paramByName(QStringLiteral("ID_CUPOM")).setValue(qint64(idCupom));
            q->execSql();
        } catch (const std::exception& e) {
            falha(QStringLiteral("Ocorreu o seguinte erro ao tentar gerar o log no banco de dados: ") + QString::fromUtf8(e.what()));
        }
    }
    if (mmFita && !gravar)
        mmFita->addLine(QStringLiteral("   ") + Ocorrencia, corLinha, negrito);
}

// The member form for plain lines: black, not bold, and with the coupon's id, so it may write to
// the database as well as to the box.
void TF_eDoc_Base::RegistrarLogNFCe(const QString& Ocorrencia, ui::RichLog* mmFita, double idCupom)
{
    registrarLogNFCe(*this, Ocorrencia, mmFita, idCupom, cor("clBlack"), false);
}

// Asks the database for the time, so stations with different clocks get the same date.
// LOCALTIMESTAMP(0) has whole seconds, and the quoted alias keeps its capital letter in
// PostgreSQL.
QDateTime TF_eDoc_Base::ServerDate()
{
    auto q = consultaPDV("Q_DataServidor", QStringLiteral("SELECT LOCALTIMESTAMP(0) AS \"Data\" FROM TALMO.DUAL"));
    q->open();
    const QDateTime data = q->fieldByName(QStringLiteral("Data")).asDateTime();
    q->close();
    return data;
}

// Same value as ServerDate, but a failure reaches the caller as one fixed message in place of the
// database's own text.
QDateTime TF_eDoc_Base::fDataServidor()
{
    try {
        return ServerDate();
    } catch (const std::exception&) {
        falha(QStringLiteral("Erro ao buscar a Data Servidor"));
    }
}

// For the NFCe, nextval advances the sequence at once and is not undone by a rollback, so a send
// that fails later leaves a gap in the numbers. The value is read by position because the two
// statements do not share a column name.
double TF_eDoc_Base::GerarNFCeNumeroLote(TTipoEnvioNFCe TipoEnvio)
{
    auto q = consultaPDV("Q_NumeroLote", TipoEnvio == teNFCE
                                             ? QStringLiteral("SELECT NEXTVAL('TALMO_PDV.SQ_NUMERO_LOTE_NFCE') FROM TALMO.DUAL")
                                             : QStringLiteral("SELECT * FROM TALMO_PDV.SQ_NUMERO_LOTE_NFE"));
    q->open();
    const double lote = q->field(0).asFloat();
    q->close();
    return lote;
}

// The out parameter is emptied first, so an unknown tipo or a failing request does not leave the
// caller with an earlier value. An unknown tipo returns without asking the server.
void TF_eDoc_Base::retornaNumeracaoAutomatica(const QString& tipo, QString& valor)
{
    valor.clear();
    // Upper-case names are expected: the comparison is case-sensitive, and the accepted name is
    // then lower-cased to form the URL, for example NFCE to nfce.
    static const QStringList tipos = {QStringLiteral("NFCE"), QStringLiteral("NFE"), QStringLiteral("MDFE"),
                                      QStringLiteral("CTE")};
    if (!tipos.contains(tipo))
        return;
    // Always the server of this window's connection, never of the previous request.
    const QString retorno =
        requisitarServidor(QStringLiteral("/ManagerAPIWeb/") + tipo.toLower() + QStringLiteral("/modo?GetConfig=1"));
    // An error reply is raised here, before its text could be searched for NumeroAutomatico and
    // taken as a missing setting.
    edoc::validaException(retorno, conexao_.delimitador());
    valor = valorDaLinha(retorno, QStringLiteral("NumeroAutomatico"));
}

// Passes straight on to retornaNumeracaoAutomatica; enviar uses this name to learn whether
// numbering is automatic.
void TF_eDoc_Base::consultarNumeroAutomaticoManager(const QString& tipo, QString& valor)
{
    retornaNumeracaoAutomatica(tipo, valor);
}

// ---- the coupon's states and stores

void setarSituacaoNFCeAutorizada(const frame::TRetornoManager& retorno)
{
    // The coupon is found by retorno.id_documento, so a reply must carry that id before it gets
    // here. A blank authorisation date turns into NULL through TRIM and NULLIF, and COALESCE then
    // puts the database's own time in its place; a filled one must have the day/month/year and
    // time layout given to TO_TIMESTAMP.
    atualizarCupom("Q_NFCeAutorizada",
                   QStringLiteral("UPDATE TALMO_PDV.CUPOM SET SITUACAO = 'A', NUMERO_PROTOCOLO = :PROTOCOLO,"
                                  " DATA_AUTORIZACAO = COALESCE(TO_TIMESTAMP(NULLIF(TRIM(:DATA), ''), 'DD/MM/YYYY HH24:MI:SS'),"
                                  " LOCALTIMESTAMP(0)), CHAVE_ACESSO = :CHAVE WHERE ID_CUPOM = :ID_CUPOM"),
                   retorno.id_documento, QStringLiteral("Ocorreu o seguinte erro ao atualizar a NFCe com autorizada: "),
                   [&](db::Query& q) {
                       q.paramByName(QStringLiteral("PROTOCOLO")).setAsString(retorno.protocolo);
                       q.paramByName(QStringLiteral("DATA")).setAsString(retorno.dataAutorizacao);
                       q.paramByName(QStringLiteral("CHAVE")).setAsString(retorno.chaveAcesso);
                   });
}

namespace {
// The letter goes into the SQL text itself, so callers must pass fixed literals as those below do;
// the id is bound. There is no condition on the present state, unlike marcarNFCeEmProcessamento.
void setarSituacao(const char* nome, const char* letra, double idCupom, const QString& prefixo)
{
    atualizarCupom(nome, QStringLiteral("UPDATE TALMO_PDV.CUPOM SET SITUACAO = '%1' WHERE ID_CUPOM = :ID_CUPOM").arg(QLatin1String(letra)),
                   idCupom, prefixo);
}
} // namespace

// Changes the letter alone. For a denied coupon aplicarRetornoNFCe first stores protocol, date and
// key through setarSituacaoNFCeAutorizada, then calls this.
void setarSituacaoNFCeDenegada(double idCupom)
{
    setarSituacao("Q_NFCeDenegada", "G", idCupom, QStringLiteral("Problemas ao setar a situação da NFCe para Denegada!\r"));
}

// D is the state from which a coupon can be sent again: both validarSituacaoEnvioNFCe and the
// claim in enviar ask for it.
void setarSituacaoNFCeDigitacao(double idCupom)
{
    setarSituacao("Q_NFCeDigitacao", "D", idCupom, QStringLiteral("Problemas ao setar a situação da NFCe para Digitação\r"));
}

// Records P as the outcome of a reply, whatever the state was. To claim a coupon for sending use
// marcarNFCeEmProcessamento, which tells whether this station got it.
void setarSituacaoNFCeProcessamento(double idCupom)
{
    setarSituacao("Q_NFCeProcessamento", "P", idCupom,
                  QStringLiteral("Problemas ao setar a situação da NFCe para Em Processamento!\r"));
}

// B is accepted neither for sending, which needs D, nor for resolving, which needs P.
void setarSituacaoNFCeNaoTransmitida(double idCupom)
{
    setarSituacao("Q_NFCeNaoTransmitida", "B", idCupom,
                  QStringLiteral("Problemas ao setar a situação da NFCe para Não Transmitido\r"));
}

// True for the one caller that moved the coupon from D to P. False means that it was in another
// state or does not exist, and the caller must not send it.
bool marcarNFCeEmProcessamento(double idCupom)
{
    // the row locked by the update and its situation read again there: a second station finds it "P"
    return atualizarCupom("Q_NFCeMarcaProcessamento",
                          QStringLiteral("UPDATE TALMO_PDV.CUPOM SET SITUACAO = 'P' WHERE ID_CUPOM = :ID_CUPOM AND SITUACAO = 'D'"),
                          idCupom, QStringLiteral("Problemas ao setar a situação da NFCe para Em Processamento!\r"))
           > 0;
}

// Stores the lines joined by textoTX2, the same text that enviar posts before its URL encoding.
void gravarTX2Cupom(double idCupom, const QStringList& texto)
{
    try {
        atualizarCupom("Q_TX2Cupom", QStringLiteral("UPDATE TALMO_PDV.CUPOM SET TXT2 = :TXT2 WHERE ID_CUPOM = :ID_CUPOM"), idCupom,
                       QString(), [&](db::Query& q) { q.paramByName(QStringLiteral("TXT2")).setAsString(textoTX2(texto)); });
    } catch (const std::exception&) {
        // the sent text is kept for reference only
    }
}

// Moves the emission date to the database's present time, but just within the same month and
// before authorisation. A coupon typed on the 3rd and sent on the 20th gets the 20th; one from
// last month keeps its date, and the zero rows changed are no error.
void gravarDataEmissaoCupom(double idCupom)
{
    atualizarCupom("Q_DataEmissaoCupom",
                   QStringLiteral("UPDATE TALMO_PDV.CUPOM SET DATA_EMISSAO = LOCALTIMESTAMP(0) WHERE ID_CUPOM = :ID_CUPOM"
                                  " AND DATE_TRUNC('month', DATA_EMISSAO) = DATE_TRUNC('month', LOCALTIMESTAMP)"
                                  " AND DATA_AUTORIZACAO IS NULL"),
                   idCupom, QString());
}

// Cuts the description to 100 characters. A failure shows a warning and gives an empty text, so
// reading a server reply goes on without the description.
QString buscarDescricaoSituacaoCupom(const QString& situacao)
{
    try {
        auto q = consultaPDV("Q_DescricaoSituacaoCupom",
                             QStringLiteral("SELECT SUBSTR(TALMO_PDV.DESCRICAO_SITUACAO(:SITUACAO), 1, 100) AS DESCRICAO FROM TALMO.DUAL"));
        q->paramByName(QStringLiteral("SITUACAO")).setAsString(situacao);
        q->open();
        const QString d = q->fieldByName(QStringLiteral("DESCRICAO")).asString();
        q->close();
        return d;
    } catch (const std::exception& e) {
        ui::messageDlg(QStringLiteral("Ocorreu o seguinte erro ao buscar a situação da NFCe:") + QString::fromUtf8(e.what()),
                       ui::mtWarning, ui::mbOK);
        return {};
    }
}

QString extrairXMLRetorno(const QString& texto)
{
    // The searched opening has ten characters, but nine are removed: the tenth is the "<" that
    // starts the XML itself. The cut is made at the start of the text, so the wrapper is expected
    // to open it.
    QString xml = texto;
    if (xml.toUpper().contains(QLatin1String("<![CDATA[<")))
        xml.remove(0, 9);
    // Two backslashes, the word and "]]>". It is removed before the plain "]]>" below, because it
    // contains it; in the other order the backslashes and the word would be left behind in the
    // XML.
    const QString marca = QStringLiteral("\\\\linedelimiter]]>");
    const qsizetype m = xml.indexOf(marca);
    if (m >= 0)
        xml.remove(m, marca.size());
    // Handles a wrapper closed without the delimiter word. One occurrence is removed, and text
    // without it passes unchanged.
    const qsizetype fim = xml.indexOf(QStringLiteral("]]>"));
    if (fim >= 0)
        xml.remove(fim, 3);
    return xml;
}

// Stores the XML without its CDATA wrapper and the reply as it came. gravarRetornoNFCe calls it
// inside its transaction, so a failure raised here also keeps the state from changing.
void TF_eDoc_Base::GravarXMLRetornoSefaz(const QString& XMLEnvio_RetornadoSEFAZ, const QString& RetornoSEFAZ, double id_cupom)
{
    atualizarCupom("Q_XMLRetornoSefaz",
                   QStringLiteral("UPDATE TALMO_PDV.CUPOM SET XML_SEFAZ = :XML, RETORNO_SEFAZ = :RETORNO WHERE ID_CUPOM = :ID_CUPOM"),
                   id_cupom, QStringLiteral("Ocorreu o seguinte erro ao gravar o XML de retorno: "), [&](db::Query& q) {
                       q.paramByName(QStringLiteral("XML")).setAsString(extrairXMLRetorno(XMLEnvio_RetornadoSEFAZ));
                       q.paramByName(QStringLiteral("RETORNO")).setAsString(RetornoSEFAZ);
                   });
}

// ---- the replies

frame::TRetornoManager lerRetornoConsultaNFCe(const QString& retorno, double idCupom, const QString& delimitador)
{
    frame::TRetornoManager r;
    r.id_documento = idCupom;
    QString resto = retorno;
    // Cuts the next field off the front of resto together with its delimiter: with "," the text
    // "11,22,33" gives "11" and leaves "22,33". When no delimiter is left, ateOFim true takes the
    // whole remainder as the field, while false gives an empty field and leaves resto untouched.
    // An empty delimiter counts as not found.
    const auto proximo = [&](bool ateOFim) {
        const qsizetype p = delimitador.isEmpty() ? -1 : resto.indexOf(delimitador);
        if (p < 0) {
            const QString campo = ateOFim ? resto : QString();
            if (ateOFim)
                resto.clear();
            return campo;
        }
        const QString campo = resto.left(p);
        resto.remove(0, p + delimitador.size());
        return campo;
    };
    // From here the calls must follow the order of kCamposConsulta, one per requested field.
    r.protocolo = proximo(false);
    r.chaveAcesso = proximo(false);
    r.digitoChaveAcesso = r.chaveAcesso.right(1);
    r.codigoRetorno = proximo(false);
    r.descricaoRetorno = proximo(false);
    r.situacao = proximo(false);
    r.eMailEnviado = proximo(false);
    r.destinatariosEmail = proximo(false);
    r.dataCancelamento = proximo(false);
    r.dataAutorizacao = proximo(false);
    r.numero_documento = proximo(false);
    // These two take the remainder when the reply ends early: with "1" left, the series is "1",
    // resto becomes empty and the cancellation protocol is empty too.
    r.serie_documento = proximo(true);
    r.protocoloCancelamento = proximo(true);
    // What is left is not split further, so delimiters inside the XML do no harm.
    if (!resto.trimmed().isEmpty())
        r.xmlDestinatario = resto;

    // Turns the server's words into the coupon's letters, ignoring case. Words not listed, such as
    // ENVIADA or REGISTRADA, stay as they came, and aplicarRetornoNFCe knows them in that form.
    const QString palavra = r.situacao.toUpper();
    if (palavra == QLatin1String("AUTORIZADA"))
        r.situacao = QStringLiteral("A");
    else if (palavra == QLatin1String("CANCELADA"))
        r.situacao = QStringLiteral("C");
    else if (palavra == QLatin1String("DENEGADA"))
        r.situacao = QStringLiteral("G");
    else if (palavra == QLatin1String("REJEITADA") || palavra == QLatin1String("INUTILIZADA"))
        r.situacao = QStringLiteral("D");

    const QString motivo = maiusculasAscii(r.descricaoRetorno);
    // Fragments of the reason that mean the document's fate is still open. NAO is listed with and
    // without its accent because the upper-casing above leaves accented letters alone.
    static const char* const emProcessamento[] = {"INDEVIDO", "EXISTE NFE JA AUTORIZADO", "LOTE EM PROCESSAMENTO",
                                                  "DUPLICIDADE", "INVALIDCONTENTTYPE", "OPERATION TIMED OUT",
                                                  "NAO CONSTA NA BASE DE DADOS DA SEFAZ",
                                                  "N\u00c3O CONSTA NA BASE DE DADOS DA SEFAZ", "ENVIADA", "ENVIADO"};
    bool processando = false;
    for (const char* t : emProcessamento)
        processando = processando || motivo.contains(QString::fromUtf8(t));
    // A listed fragment sets P whatever the letter was: REJEITADA with "Duplicidade" becomes D and
    // then P. This matters because D makes aplicarRetornoNFCe discard the document on the server,
    // while P keeps it for ResolverNFCe. "NULL" is weaker and does not override A, C or G.
    if (processando
        || (motivo.contains(QLatin1String("NULL")) && !r.situacao.startsWith(u'A') && !r.situacao.startsWith(u'C')
            && !r.situacao.startsWith(u'G')))
        r.situacao = QStringLiteral("P");
    // Looked up after the override above, so that the description belongs to the final state.
    if (!r.situacao.isEmpty())
        r.descricaoSituacao = buscarDescricaoSituacaoCupom(r.situacao);
    return r;
}

frame::TRetornoManager interpretarRetornoNFCe(const QString& retorno, const QString& emissao, TTipoEnvioNFCe TipoEnvio,
                                              double idCupom, const QString& delimitador)
{
    // The contingency test searches the raw line in upper case, not the split fields, so a word
    // counts wherever it stands in the reply.
    const QString maiusculo = retorno.toUpper();
    // Each emission form has its own proof: FS-DA needs REGISTRADA and 999, DPEC needs DPEC, 124
    // and RECEBIDO, OFFLINE needs REGISTRADA, and FSDA or "Contingencia Offline" need nothing from
    // the reply. Other forms leave this false.
    bool contingencia = false;
    if (emissao == QLatin1String("FS-DA"))
        contingencia = maiusculo.contains(QLatin1String("REGISTRADA")) && maiusculo.contains(QLatin1String("999"));
    else if (emissao == QLatin1String("DPEC"))
        contingencia = maiusculo.contains(QLatin1String("DPEC")) && maiusculo.contains(QLatin1String("124"))
                       && maiusculo.contains(QLatin1String("RECEBIDO"));
    else if (emissao == QLatin1String("OFFLINE"))
        contingencia = maiusculo.contains(QLatin1String("REGISTRADA"));
    else if (emissao == QLatin1String("FSDA") || emissao == QLatin1String("Contingencia Offline"))
        contingencia = true;

    frame::TRetornoManager r;
    try {
        const frame::TRetornoManager lido = lerRetornoConsultaNFCe(retorno, idCupom, delimitador);
        r.id_documento = idCupom;
        r.protocolo = lido.protocolo;
        r.chaveAcesso = lido.chaveAcesso;
        r.digitoChaveAcesso = lido.digitoChaveAcesso;
        r.codigoRetorno = lido.codigoRetorno;
        r.descricaoRetorno = lido.descricaoRetorno;
        r.situacao = lido.situacao;
        r.descricaoSituacao = lido.descricaoSituacao;
        r.eMailEnviado = lido.eMailEnviado;
        r.destinatariosEmail = lido.destinatariosEmail;
        r.descricaoFormaEmissao = lido.descricaoFormaEmissao;
        r.dataCancelamento = lido.dataCancelamento;
        r.dataAutorizacao = lido.dataAutorizacao;
        r.numero_documento = lido.numero_documento;
        r.serie_documento = lido.serie_documento;
        r.xmlDestinatario = lido.xmlDestinatario;
    } catch (const std::exception& e) {
        // Gives failures while reading the reply one common introduction; enviar catches the
        // result and logs it.
        falha(QStringLiteral("Atenção! O Manager eDoc encontrou problemas com esta NFCe! Verifique! \r") + QString::fromUtf8(e.what()));
    }
    // Without contingency the reply stands as it was read.
    if (!contingencia)
        return r;
    if (emissao == QLatin1String("FS-DA")) {
        // FS-DA and DPEC get just their code fixed here; the situation stays the one read from the
        // reply.
        r.codigoRetorno = QStringLiteral("999");
    } else if (emissao == QLatin1String("DPEC")) {
        r.codigoRetorno = QStringLiteral("124");
    } else if (emissao == QLatin1String("OFFLINE")) {
        // R is not stored as such: aplicarRetornoNFCe puts the coupon back to D for it, while
        // enviar still sees R and prints the document as a contingency.
        r.situacao = QStringLiteral("R");
        r.descricaoSituacao = QStringLiteral("Em Digitação");
    } else if (r.situacao != QLatin1String("REGISTRADA")) {
        // For FSDA and "Contingencia Offline" any state but the word REGISTRADA becomes P, so the
        // coupon waits to be resolved.
        r.situacao = QStringLiteral("P");
        r.descricaoSituacao = QStringLiteral("Processamento");
    }
    // Replaces the server's reason with a text ending in the form's name, for example "NFCe
    // emitida em Contingência OFFLINE".
    r.descricaoRetorno = (TipoEnvio == TeNFE ? QStringLiteral("NFe emitida em Contingência ")
                                             : QStringLiteral("NFCe emitida em Contingência "))
                         + emissao;
    r.descricaoFormaEmissao = emissao;
    return r;
}

// Turns the state of a reply into the coupon's letter. States not named here, such as C, change
// nothing. The id comes from the reply structure, so that must have been filled by the reader.
void aplicarRetornoNFCe(TF_eDoc_Base& janela, const frame::TRetornoManager& retorno, ui::RichLog* mmFita,
                        TTipoEnvioNFCe TipoEnvio)
{
    const QString& s = retorno.situacao;
    const double id = retorno.id_documento;
    if (s == QLatin1String("A")) {
        setarSituacaoNFCeAutorizada(retorno);
    } else if (s == QLatin1String("G")) {
        // A denied document also has a protocol, date and key to keep. The first call stores them
        // with A and the second replaces the letter by G; in the opposite order the coupon would
        // end as authorised.
        setarSituacaoNFCeAutorizada(retorno);
        setarSituacaoNFCeDenegada(id);
    } else if (s == QLatin1String("P")) {
        setarSituacaoNFCeProcessamento(id);
    } else if (s == QLatin1String("D")) {
        // The server's copy is discarded before the coupon returns to D. If the discard fails it
        // raises, and the coupon is not opened for a new send while the server still holds the
        // rejected document.
        janela.DescartarNFCe(id, retorno.chaveAcesso, mmFita, TipoEnvio);
        setarSituacaoNFCeDigitacao(id);
    } else if (s.isEmpty() || s == QLatin1String("R") || s == QLatin1String("ENVIADA") || s == QLatin1String("RECEBIDA")
               || s == QLatin1String("REGISTRADA")) {
        // The server has given no final answer for these, nor has an empty state, so the coupon
        // goes back to typing.
        setarSituacaoNFCeDigitacao(id);
    }
}

// Returns false, with nothing stored, when the reply belongs to another key; the coupon then keeps
// the P that enviar gave it. Any other failure is raised.
bool gravarRetornoNFCe(TF_eDoc_Base& janela, const frame::TRetornoManager& retorno, const QString& chave,
                       const QString& respostaCompleta, ui::RichLog* mmFita, TTipoEnvioNFCe TipoEnvio)
{
    // A reply without a key is let through, since it names no other document; just a different key
    // is refused.
    if (!retorno.chaveAcesso.isEmpty() && retorno.chaveAcesso != chave) {
        registrarLogNFCe(janela,
                         QStringLiteral("Atenção! O Manager e-Doc respondeu pela chave %1, que não é a desta %2 (%3): o "
                                        "retorno não foi aplicado.")
                             .arg(retorno.chaveAcesso, rotaNFCe(TipoEnvio).palavra, chave),
                         mmFita, retorno.id_documento, cor("clRed"), true);
        return false;
    }
    // the XML, the reply and the state together: a failure between them leaves the coupon as it was
    db::NestedTransaction bloco(conexaoPDV().connection(), "grava_retorno_nfce");
    janela.GravarXMLRetornoSefaz(retorno.xmlDestinatario, respostaCompleta, retorno.id_documento);
    // Inside the transaction because it writes the state. For D it also posts a discard to the
    // server, and that request is not undone if the database block is rolled back.
    aplicarRetornoNFCe(janela, retorno, mmFita, TipoEnvio);
    // Reached after both steps have passed; an exception from either skips it.
    bloco.commit();
    return true;
}

// Action E needs a coupon in D and action R one in P; another action passes both state checks. A
// refusal shows its reason to the user and gives false.
bool validarSituacaoEnvioNFCe(const QString& situacao, const QString& acao, const TFormaEmissao& emissao)
{
    if (acao != QLatin1String("E") || situacao == QLatin1String("D")) {
        if (acao == QLatin1String("R") && situacao != QLatin1String("P")) {
            ui::messageDlg(QStringLiteral("Atenção! Somente é permitido resolver NFCe em Processamento!\rUtilize o botão "
                                          "enviar caso tenha NFCe em Digitação."),
                           ui::mtWarning, ui::mbOK);
            return false;
        }
    } else {
        ui::messageDlg(QStringLiteral("Atenção! Somente é permitido enviar NFCe em Digitação!\rUtilize o botão resolver "
                                      "caso tenha NFCe em Processamento."),
                       ui::mtWarning, ui::mbOK);
        return false;
    }
    // Code 1 is the normal emission and needs no reason. For a send in any other form a reason
    // made of blanks counts as missing.
    if (acao == QLatin1String("E") && emissao.codigo != 1 && emissao.MotivoContingencia.trimmed().isEmpty()) {
        ui::messageDlg(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "), ui::mtWarning, ui::mbOK);
        return false;
    }
    return true;
}

// ---- the send

namespace {

// lido: the coupon as the caller read it (Q_NFCe), else read here.
frame::TRetornoManager enviar(TF_eDoc_Base& janela, ui::RichLog* mmFita, const TFormaEmissao& emissao, double idCupom,
                              TTipoEnvioNFCe tipo, const CupomNFCe* lido = nullptr)
{
    const bool nfce = tipo == teNFCE;
    const RotaNFCe rota = rotaNFCe(tipo);
    ConexaoManager& conexao = janela.conexao();
    const auto log = [&](const QString& texto, const char* nomeCor = "clBlack", bool negrito = false) {
        registrarLogNFCe(janela, texto, mmFita, idCupom, cor(nomeCor), negrito);
    };
    // Declared outside the try so that an NFCe send that fails late still returns the state read
    // so far. The id is set at once, because gravarRetornoNFCe and the callers identify the coupon
    // by it.
    frame::TRetornoManager R;
    R.id_documento = idCupom;
    if (!nfce)
        janela.RichProgresso_->clear();
    try {
        QString numeracao;
        // With automatic numbering active on the server, reported as "1", the send stops here,
        // before a batch number is drawn or the coupon's state is touched.
        janela.consultarNumeroAutomaticoManager(nfce ? QStringLiteral("NFCE") : QStringLiteral("NFE"), numeracao);
        if (numeracao == QLatin1String("1"))
            falha(QStringLiteral("Atenção! Operação não permitida!\r    O ducumento %1 está com numeração\r      "
                                 "automática ativa no ManagerEdoc.")
                      .arg(nfce ? QStringLiteral("NFC-e") : QStringLiteral("NF-e")));
        // These two lines must head the text; the document's own lines are added after them once
        // they are built. The cast prints the batch number without decimals or exponent.
        QStringList texto{QStringLiteral("Formato=tx2"),
                          QStringLiteral("NumLote=") + QString::number(qint64(janela.GerarNFCeNumeroLote(tipo)))};
        if (nfce)
            log(QString());
        log(kHifens);
        log(QStringLiteral("Início do Envio da %1 a SEFAZ").arg(rota.palavra));
        log(QStringLiteral(" "));

        // the key and number as read before: only the conditional update below decides who sends it
        const CupomNFCe cupom = lido ? *lido : lerCupom(idCupom);
        // From here on a failure has to leave the coupon in a meaningful state: D if nothing was
        // posted, P if the server may have received it.
        if (!marcarNFCeEmProcessamento(idCupom))
            falha(QStringLiteral("Atenção! A %1 %2 não foi enviada: ela não está mais em Digitação (outra estação a "
                                 "transmitiu).")
                      .arg(rota.palavra, cupom.numero));
        TNFCe documento;
        documento.id_NFCe = idCupom;
        documento.TipoEnvio = tipo;
        try {
            gerarTX2NFCe(documento, contextoTX2NFCe(janela));
        } catch (...) {
            // nothing went out: the coupon goes back to typing
            setarSituacaoNFCeDigitacao(idCupom);
            // Raised again so that the outer handlers log it or pass on an abort, as with any
            // other failure.
            throw;
        }
        texto << documento.NFCe;
        // Character 35 of the key is the emission type; a shorter key counts as "0". When it is 9
        // and the chosen form has another code, the server is told to ignore its mode: a 9 with
        // form 1 adds the line, a 9 with form 9 does not.
        if (nfce && !cupom.chave.isEmpty()) {
            const QString tipoChave = cupom.chave.size() >= 35 ? cupom.chave.mid(34, 1) : QStringLiteral("0");
            if (tipoChave == QLatin1String("9") && tipoChave != QString::number(emissao.codigo))
                texto << QStringLiteral("ignorarmodo=true");
        }
        // Stored before the post, so the text is at hand even when the answer is lost.
        gravarTX2Cupom(idCupom, texto);

        log(QStringLiteral("   Enviando arquivo..."));
        log(QStringLiteral("   Aguardando retorno da SEFAZ..."));
        // A filled perdida marks a post that brought no answer, and the steps below take another
        // path for it.
        QString resposta, perdida;
        try {
            // The whole text is encoded as one form value, since its line breaks and "=" signs
            // would otherwise be read as part of the request.
            resposta = conexao.post(QStringLiteral("/ManagerAPIWeb/") + rota.caminho + QStringLiteral("/envia"),
                                    {QStringLiteral("arquivo=") + codificarURL(textoTX2(texto))});
        } catch (const std::exception& e) {
            // the server may have taken it: asked by key, never posted again
            perdida = QString::fromUtf8(e.what());
            log(QStringLiteral("   ") + perdida, "clRed", true);
            log(QStringLiteral("   Sem a resposta do envio: consultando a %1 no Manager e-Doc...").arg(rota.palavra));
        }

        // Asked after a successful post too: the state is read from this consultation, not from
        // the answer to the post, which serves below to find errors.
        const QString consulta = consultarEnvio(janela, rota, cupom.chave);
        const QString linha = primeiraLinha(consulta);
        log(QStringLiteral("   Processando retorno da SEFAZ..."));
        // The post failed and the server does not show the key. The coupon stays at P and not at
        // D, because the request could still have arrived and a second post could duplicate it.
        if (!perdida.isEmpty() && linha.trimmed().isEmpty())
            falha(QStringLiteral("A %1 %2 fica Em Processamento: o Manager e-Doc não a tem. Utilize o botão Resolver.")
                      .arg(rota.palavra, cupom.numero));
        R = interpretarRetornoNFCe(linha, emissao.descricao, tipo, idCupom, conexao.delimitador());
        // The reply was for another key and the refusal is already logged, so the send ends
        // without its closing lines.
        if (!gravarRetornoNFCe(janela, R, cupom.chave, consulta, mmFita, tipo))
            return R;
        // Checked after the reply has been stored, so an error reported by the server does not
        // lose the state. It is skipped for an authorised document and when the post brought no
        // answer to check.
        if (R.situacao != QLatin1String("A") && perdida.isEmpty())
            edoc::validaException(nfce ? resposta : R.descricaoRetorno + resposta, conexao.delimitador());

        // Needs both a form other than the normal one and a state that shows the server took the
        // document; such a coupon is printed below although it is not yet authorised.
        const bool contingencia = emissao.codigo != 1
                                  && (R.situacao == QLatin1String("R") || R.situacao == QLatin1String("ENVIADA")
                                      || R.situacao == QLatin1String("REGISTRADA"));
        if (R.situacao == QLatin1String("A")) {
            log(QStringLiteral("   Autorizado o uso da %1").arg(rota.palavra), "clGreen", true);
            janela.ImprimirNFe_NFCeManagerEdoc(QString::number(qint64(idCupom)), R.chaveAcesso, tipo, QStringLiteral("I"));
        } else if (contingencia) {
            log(QStringLiteral("   ") + R.descricaoRetorno, "clGreen", true);
            janela.ImprimirNFe_NFCeManagerEdoc(QString::number(qint64(idCupom)), R.chaveAcesso, tipo, QStringLiteral("I"));
        } else {
            log(QStringLiteral("   ") + R.descricaoRetorno, "clRed", true);
        }
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        const QString mensagem = QString::fromUtf8(e.what());
        log(QStringLiteral("   ") + mensagem, "clRed", true);
        if (nfce) {
            // Set anew by each failed NFCe send, so another kind of error clears it. The text is
            // upper-cased because the name is searched in capitals.
            janela.exceptionStandBy = mensagem.toUpper().contains(QLatin1String("ESPDMANNFCESTANDBYEXCEPTION"));
        } else {
            // The NFe send drops what had been read before the failure and returns just the id and
            // the message; the NFCe send keeps it.
            R = frame::TRetornoManager();
            R.id_documento = idCupom;
        }
        // The error leaves through this field and not as an exception; EnviarNFCe looks for the
        // word "Exception" in it.
        R.descricaoRetorno = mensagem;
    }
    log(QStringLiteral(" "));
    log(QStringLiteral("Término do Envio da %1 a SEFAZ").arg(rota.palavra));
    log(kHifens);
    return R;
}

} // namespace

// Sends without the preparation in EnviarNFCe: no new emission date, no form update, no check that
// shows a message. The coupon is read inside enviar, and the claim there still requires D.
frame::TRetornoManager enviarNFCeManager(TF_eDoc_Base& janela, ui::RichLog* mmFita, const TFormaEmissao& emissao,
                                         double idCupom)
{
    return enviar(janela, mmFita, emissao, idCupom, teNFCE);
}

// The same direct send for the NFe kind, which uses the nfe route and clears the progress box
// first.
frame::TRetornoManager enviarNFePDVManager(TF_eDoc_Base& janela, ui::RichLog* mmFita, const TFormaEmissao& emissao,
                                           double idCupom)
{
    return enviar(janela, mmFita, emissao, idCupom, TeNFE);
}

// True means that the sale may go on: the coupon is authorised or denied, or the form is a
// contingency one. False covers a refused check, an error text with "Exception", and a normal send
// that did not reach A or G.
bool TF_eDoc_Base::EnviarNFCe(double idCupom, ui::RichLog* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                              TTipoEnvioNFCe TipoEnvio)
{
    const CupomNFCe cupom = lerCupom(idCupom);
    // The form is written before the text is built because the tag query reads tipo_emissao_nfce
    // from the coupon for TPEMIS_B22. A coupon that already has an ID_TRANSMITIDO keeps its form.
    if (cupom.existe && cupom.tipoEmissao != FormaEmissaoSelecionada.codigo)
        atualizarCupom("Q_TipoEmissaoCupom",
                       QStringLiteral("UPDATE TALMO_PDV.CUPOM SET TIPO_EMISSAO_NFCE = :TIPO WHERE ID_CUPOM = :ID_CUPOM"
                                      " AND COALESCE(ID_TRANSMITIDO, 0) = 0"),
                       idCupom, QString(),
                       [&](db::Query& q) { q.paramByName(QStringLiteral("TIPO")).setAsInteger(FormaEmissaoSelecionada.codigo); });
    // Also needed before the build, since the tag query takes the emission date from the same row.
    gravarDataEmissaoCupom(idCupom);
    if (!validarSituacaoEnvioNFCe(cupom.situacao, QStringLiteral("E"), FormaEmissaoSelecionada))
        return false;
    frame::TRetornoManager R;
    // Passes on the coupon as read above, so enviar does not read it again. Its state may be out
    // of date by then, and that is why enviar claims the row with a conditional update.
    if (TipoEnvio == TeNFE || TipoEnvio == teNFCE)
        R = enviar(*this, mmFita, FormaEmissaoSelecionada, idCupom, TipoEnvio, &cupom);
    // The search is case-sensitive and matches server error names that contain the word. Other
    // errors fall through to the state read below.
    if (R.descricaoRetorno.contains(QLatin1String("Exception")))
        return false;
    // Read again because enviar has changed the state since the first reading.
    const QString situacao = lerCupom(idCupom).situacao;
    if (situacao == QLatin1String("A") || situacao == QLatin1String("G"))
        return true;
    // Not authorised yet: a contingency form counts as done, since its authorisation comes later,
    // and the normal form, code 1, counts as failed.
    return FormaEmissaoSelecionada.codigo != 1;
}

// Asks for one record by key and returns it as read, changing neither the coupon nor its log.
// Callers decide whether to apply it.
frame::TRetornoManager TF_eDoc_Base::consultarNFCeManager(const QString& chave, TTipoEnvioNFCe TipoEnvio, double idCupom)
{
    const RotaNFCe rota = rotaNFCe(TipoEnvio);
    const QString retorno = conexao_.get(QStringLiteral("/ManagerAPIWeb/") + rota.caminho + QStringLiteral("/consulta?limite=1&Campos=")
                                         + kCamposConsulta + QStringLiteral("&Visao=") + rota.visao
                                         + QStringLiteral("&Filtro=chave=") + codificarURL(chave));
    frame::TRetornoManager r = lerRetornoConsultaNFCe(primeiraLinha(retorno), idCupom, conexao_.delimitador());
    // For codes 100 and 150, or when the reason itself is just "100", the server's text is
    // replaced by a readable one. The NFCe tells 150, authorised late, apart from 100; the NFe
    // uses one text for both.
    if (r.descricaoRetorno == QLatin1String("100") || r.codigoRetorno == QLatin1String("100")
        || r.codigoRetorno == QLatin1String("150")) {
        if (TipoEnvio != teNFCE)
            r.descricaoRetorno = QStringLiteral("Autorizado o uso da NFe");
        else if (r.codigoRetorno == QLatin1String("150"))
            r.descricaoRetorno = QStringLiteral("Autorizado o uso da NFCe, Autorização Fora Do Prazo");
        else
            r.descricaoRetorno = QStringLiteral("Autorizado o uso da NFCe");
    }
    return r;
}

// Asks the server to drop its copy of the document and logs the answer. It does not change the
// coupon's state, which is left to the callers, and it raises when the discard fails.
void TF_eDoc_Base::DescartarNFCe(double id_cupom, const QString& chave_Acesso, ui::RichLog* mmFita, TTipoEnvioNFCe TipoEnvio)
{
    const RotaNFCe rota = rotaNFCe(TipoEnvio);
    RegistrarLogNFCe(kHifens, mmFita, id_cupom);
    RegistrarLogNFCe(QStringLiteral("   Descartando ") + rota.palavra + QStringLiteral("..."), mmFita, id_cupom);
    QString retorno;
    try {
        retorno = conexao_.post(QStringLiteral("/ManagerAPIWeb/") + rota.caminho + QStringLiteral("/descarta"),
                                {QStringLiteral("chaveNota=") + codificarURL(chave_Acesso)});
        // A reply that carries an error is raised here, inside the try, so it gets the same
        // introduction as a lost connection.
        edoc::validaException(retorno, conexao_.delimitador());
    } catch (const std::exception& e) {
        falha(QStringLiteral("Problemas ao descartar no Manager e-Doc! ") + QString::fromUtf8(e.what()));
    }
    RegistrarLogNFCe(QStringLiteral("   ") + retorno, mmFita, id_cupom);
    RegistrarLogNFCe(kHifens, mmFita, id_cupom);
}

// Shows a consultation to the user and gives the reply back without applying it. An exception from
// the request passes straight to the caller.
frame::TRetornoManager TF_eDoc_Base::ConsultarNFCe(double id_Cupom, const QString& chave_Acesso, ui::RichLog* mmFita,
                                                   TTipoEnvioNFCe TipoEnvio)
{
    // the box only: the coupon keeps its log
    const auto log = [&](const QString& t) { registrarLogNFCe(*this, t, mmFita, 0, cor("clBlack"), false); };
    log(kHifens);
    log(QStringLiteral("Consultando NFCe..."));
    log(QStringLiteral("   Aguardando retorno da SEFAZ..."));
    const frame::TRetornoManager r = consultarNFCeManager(chave_Acesso, TipoEnvio, id_Cupom);
    log(QStringLiteral("   ") + r.descricaoRetorno);
    log(QStringLiteral("Término da Consulta."));
    log(kHifens);
    return r;
}

// Returns the server's cleaned answer when the resolve request was answered, even if that answer
// was an error, and an empty text when it stopped earlier. Failures other than an abort are mostly
// logged here; the coupon is left at D when the server refuses.
QString TF_eDoc_Base::ResolverNFCe(double id_cupom, const QString& chave_Acesso, ui::RichLog* mmFita, TTipoEnvioNFCe TipoEnvio)
{
    const RotaNFCe rota = rotaNFCe(TipoEnvio);
    const auto log = [&](const QString& t) { registrarLogNFCe(*this, t, mmFita, 0, cor("clBlack"), false); };
    log(kHifens);
    log(QStringLiteral("Consultando a ") + rota.palavra + QStringLiteral("..."));
    QString resultado;
    try {
        // The server's view decides whether there is something to resolve, not the coupon's
        // letter, which may be older.
        const frame::TRetornoManager antes = consultarNFCeManager(chave_Acesso, TipoEnvio, id_cupom);
        static const QStringList resolviveis{"P", "REGISTRADA", "ENVIADA", "RECEBIDA", "REJEITADA"};
        if (!resolviveis.contains(antes.situacao)) {
            log(QStringLiteral("Somente os Cupons com a situação em: Processamento, Registrado, Enviado ou Recebido podem ser "
                               "resolvidos!"));
            log(kHifens);
            // Nothing was posted and the coupon's state is untouched.
            return resultado;
        }
    } catch (const std::exception& e) {
        // the first consultation is not among the steps whose failure discards
        log(QStringLiteral("   ") + QString::fromUtf8(e.what()));
        log(kHifens);
        return resultado;
    }
    try {
        log(QStringLiteral("Resolvendo..."));
        // Lets the window draw the lines logged so far before the blocking request starts.
        QCoreApplication::processEvents();
        QString resposta;
        try {
            resposta = conexao_.post(QStringLiteral("/ManagerAPIWeb/") + rota.caminho + QStringLiteral("/resolve"),
                                     {QStringLiteral("chaveNota=") + codificarURL(chave_Acesso)});
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception& e) {
            // no answer: the server may have resolved it; its consultation decides, nothing is discarded
            registrarLogNFCe(*this, QStringLiteral("   ") + QString::fromUtf8(e.what()), mmFita, 0, cor("clRed"), true);
            try {
                const frame::TRetornoManager depois = consultarNFCeManager(chave_Acesso, TipoEnvio, id_cupom);
                // An empty state is not applied, because aplicarRetornoNFCe would take it as a
                // return to D and open the coupon for a second send while its fate is unknown.
                if (!depois.situacao.isEmpty())
                    aplicarRetornoNFCe(*this, depois, mmFita, TipoEnvio);
                log(QStringLiteral("   ") + depois.descricaoRetorno);
            } catch (const ui::Abort&) {
                throw;
            } catch (const std::exception& c) {
                registrarLogNFCe(*this, QStringLiteral("   ") + QString::fromUtf8(c.what()), mmFita, 0, cor("clRed"), true);
            }
            log(kHifens);
            return resultado;
        }
        QCoreApplication::processEvents();
        resultado = ReplaceCaracteres(resposta);
        // An error in the answer goes to the handler below, which may discard the document.
        edoc::validaException(resultado, conexao_.delimitador());
        // The answer to the resolve request is not used as the new state; a fresh consultation
        // gives it.
        const frame::TRetornoManager depois = consultarNFCeManager(chave_Acesso, TipoEnvio, id_cupom);
        aplicarRetornoNFCe(*this, depois, mmFita, TipoEnvio);
        log(QStringLiteral("   ") + depois.descricaoRetorno);
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        const QString mensagem = QString::fromUtf8(e.what());
        registrarLogNFCe(*this, QStringLiteral("   ") + mensagem, mmFita, 0, cor("clRed"), true);
        // Set to true or false on each failure that gets here, so a later error of another kind
        // clears it. The case is ignored.
        exceptionStandBy = mensagem.contains(QLatin1String("EspdManNFCeStandByException"), Qt::CaseInsensitive);
        // These three errors leave the server's copy alone: the handle was not found, the server
        // is in contingency mode, or it is on standby. For any other error the copy is discarded.
        if (!mensagem.contains(QLatin1String("EspdManNFCeHandleNotFoundException"))
            && !mensagem.contains(QLatin1String("O ManagerEdoc está em modo de contingência"))
            && !mensagem.contains(QLatin1String("EspdManNFCeStandByException"))) {
            try {
                DescartarNFCe(id_cupom, chave_Acesso, mmFita, TipoEnvio);
            } catch (const std::exception& d) {
                // A failed discard is logged and goes no further, so the state change below still
                // happens.
                registrarLogNFCe(*this, QStringLiteral("   ") + QString::fromUtf8(d.what()), mmFita, 0, cor("clRed"), true);
            }
        }
        // Runs with or without the discard, so a refused resolve leaves the coupon open for
        // typing.
        setarSituacaoNFCeDigitacao(id_cupom);
    }
    log(kHifens);
    return resultado;
}

void TF_eDoc_Base::EnviarEmailNFCe(double, const QString& Emails, const QString& Chave_Acesso, ui::RichLog* mmFita,
                                   TTipoEnvioNFCe TipoEnvio)
{
    // Without recipients nothing is posted or logged.
    if (Emails.isEmpty())
        return;
    const auto log = [&](const QString& t) { registrarLogNFCe(*this, t, mmFita, 0, cor("clBlack"), false); };
    log(kHifens);
    log(QStringLiteral("Enviando e-mail..."));
    QString retorno;
    // Holds a failure until the closing lines are in the box; it is then raised to the caller with
    // its original type.
    std::exception_ptr erro;
    try {
        // Here names, "=" signs and the line break are encoded together as one value, while the
        // other posts encode just what follows their field name.
        retorno = conexao_.post(QStringLiteral("/ManagerAPIWeb/") + rotaNFCe(TipoEnvio).caminho + QStringLiteral("/email"),
                                {codificarURL(QStringLiteral("EmailDestinatario=") + Emails + QStringLiteral("\r\nChaveNota=")
                                              + Chave_Acesso)});
        edoc::validaException(retorno, conexao_.delimitador());
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception&) {
        erro = std::current_exception();
    }
    log(QStringLiteral("   ") + retorno);
    log(QStringLiteral("   E-mail enviado para: ") + Emails);
    log(kHifens);
    if (erro)
        std::rethrow_exception(erro);
}

// Fetches the stored XML of an authorised document, writes it to the temporary directory and
// offers to open it. A blank key ends it at once, before a request with an empty filter is made.
void TF_eDoc_Base::RecuperarXMLNFCe(const QString& chave_acesso, ui::RichLog* mmFita, double id_Cupom, TTipoEnvioNFCe TipoEnvio)
{
    if (chave_acesso.trimmed().isEmpty())
        return;
    const RotaNFCe rota = rotaNFCe(TipoEnvio);
    const auto log = [&](const QString& t) { registrarLogNFCe(*this, t, mmFita, 0, cor("clBlack"), false); };
    log(kHifens);
    log(QStringLiteral("Recuperando o xml..."));
    // The filter adds situacao=AUTORIZADA, so a rejected or pending document with this key gives
    // no XML. One field is asked for, so the reply needs unwrapping but no splitting.
    const QString retorno = conexao_.get(QStringLiteral("/ManagerAPIWeb/") + rota.caminho
                                         + QStringLiteral("/consulta?&Campos=xmldestinatario&Visao=") + rota.visao
                                         + QStringLiteral("&Filtro=chave=") + codificarURL(chave_acesso)
                                         + QStringLiteral("+and+situacao=AUTORIZADA&Limite=100&Inicio=0&Ordem=handle+desc"));
    edoc::validaException(retorno, conexao_.delimitador());
    const QString xml = extrairXMLRetorno(retorno);
    if (!xml.trimmed().isEmpty()) {
        // The key names the file, so fetching the same coupon again overwrites the earlier copy.
        // The directory is joined as it is and must end with its separator.
        const QString caminho = GetNomeDiretorioTemp() + chave_acesso + QStringLiteral(".xml");
        QFile arquivo(caminho);
        // A failure to open and a failed write raise the same message with the system's reason.
        // The text is written as UTF-8.
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) || arquivo.write(xml.toUtf8()) < 0)
            falha(QStringLiteral("Não foi possível gravar o arquivo ") + caminho + QStringLiteral(": ") + arquivo.errorString());
        // Closed before the question below, so the viewer finds the complete content on disk.
        arquivo.close();
        log(QStringLiteral("   Arquivo xml gerado em: ") + caminho);
        if (ui::messageDlg(QStringLiteral("Deseja visualizar o arquivo XML referente ao cupom nº ") + QString::number(qint64(id_Cupom))
                               + QStringLiteral("?"),
                           ui::mtConfirmation, ui::mbYesNo)
            == ui::mrYes)
            sys::Desktop::openFile(caminho);
    } else {
        // No authorised XML came back. This is told in the box and is not raised as an error.
        log(QStringLiteral("  Não foi possível recuperar o xml."));
    }
    log(kHifens);
}

} // namespace edoc
