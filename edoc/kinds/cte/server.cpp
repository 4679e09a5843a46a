// The document-server manager's CTe road: the send (one request per CTe for the 4.00 layout, one batch
// otherwise), the consultation and its reading, the reply's store, the discard and the resolve.
#include "edoc/api/document_server.h"
#include "edoc/conexao/respostas_servidor.h"
#include "edoc/control/linha_consulta_manager.h"
#include "edoc/control/retorno_sefaz.h"
#include "edoc/control/tx2_text.h"
#include "edoc/dialogs/tf_inutilizacao.h"
#include "edoc/kinds/cte/cte_tx2_builder.h"
#include "edoc/kinds/cte/documento.h"
#include "edoc/kinds/cte/envio_selecao.h"
#include "edoc/server/tf_edoc.h"
#include "frame/routines/log_routines.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/net/service_error.h"
#include "platform/sys/finally.h"
#include "platform/ui/application.h"
#include "platform/ui/color_names.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/tab_sheet.h"
#include <QHash>
#include <QSet>
#include <optional>
#include <stdexcept>

namespace edoc {

namespace {

using frame::vermelho;
using frame::preto;

using frame::mensagemDe;

// Marked noreturn so that callers can end a branch with it and need no return after it.
[[noreturn]] void falha(const QString& texto) { throw std::runtime_error(texto.toStdString()); }

// The two lists are not interchangeable. The consultation of one CTe asks for motivo and numero;
// the batch one, sent with Visao=TspdCTe, names them xmotivo and nct and adds the cancellation
// protocol and the authorised XML.
const QString kCamposConsulta = QStringLiteral(
    "nprotenvio,chave,cstat,motivo,situacao,envemail,emailtomador,dtCancelamento,dtAutorizacao,numero,serie");
const QString kCamposLote = QStringLiteral("nprotenvio,chave,cstat,xmotivo,situacao,envemail,emailtomador,"
                                           "dtCancelamento,dtAutorizacao,nct,serie,nprotcanc,xmlcteautorizado");

} // namespace

// ---- send

bool TF_eDoc::exigeMotivoContingenciaCTe(const TFormaEmissao& forma) const { return forma.codigo == 5; }

// Runs the send inside naSelecaoCTe: check the selection, refresh the states, send, then process
// the averbação. An exception from the send leaves before that last step, so the averbação is not
// run after a lost reply.
void TF_eDoc::enviarCTeSelecionados(db::Query& selecao)
{
    naSelecaoCTe(*this, selecao, [&] {
        if (!verificaSelecaoEnvioCTe(QStringLiteral("E")))
            return;
        if (selecao.active() && !selecao.isEmpty())
            atualizarStatusCTe();
        RichProgresso_->clear();
        enviarLoteCTe(selecao);
        exibirLog(QString(), preto());
        processarAverbacaoSeguro(selecao, true);
    });
}

// Gives empty text when the parameters are closed or have no row. Callers compare with "4.00", so
// an unknown version takes the batch road.
QString TF_eDoc::versaoLayoutCTe() const
{
    if (!Q_Parametros->active() || Q_Parametros->isEmpty())
        return {};
    return Q_Parametros->fieldByName(QStringLiteral("VERSAO_CTE_MODAL")).asString().trimmed();
}

// Takes the next number from the sequence and writes the batch header for layouts other than 4.00.
// Number 57 with version 3.00 adds incluirenviCTe, idLote=57, versao=3.00 and salvarenviCTe. The
// number is spent even if the send then fails.
qint64 TF_eDoc::gerarLoteEnvioCTe(QStringList& linhas)
{
    db::Query q(QStringLiteral("Q_NumeroLote"));
    q.setSql(QStringLiteral("SELECT NEXTVAL('TALMO_FIS.SQ_CTE_NUMERO_LOTE') LOTE FROM TALMO.DUAL"));
    q.open();
    const qint64 lote = q.fieldByName(QStringLiteral("LOTE")).asInteger();
    const QString versao = versaoLayoutCTe();
    if (versao != QLatin1String("4.00"))
        linhas << QStringLiteral("incluirenviCTe") << QStringLiteral("idLote=") + QString::number(lote)
               << QStringLiteral("versao=") + versao << QStringLiteral("salvarenviCTe");
    return lote;
}

// Sends by one of two roads chosen by the layout version. Both mark a CTe as in processing before
// posting it and hold back a lost connection until the server has been consulted, because the
// document may have arrived all the same.
void TF_eDoc::enviarLoteCTe(db::Query& selecao)
{
    QString numeracao;
    retornaNumeracaoAutomatica(QStringLiteral("CTE"), numeracao);
    // Refused before any CTe is marked or posted, so the selection stays untouched.
    if (numeracao == QLatin1String("1"))
        falha(QStringLiteral("Atenção! Operação não permitida!\r    O ducumento CT-e está com numeração\r"
                             "      automática ativa no ManagerEdoc."));
    // versaoLayoutCTe answers empty while the parameters are closed, which would send a 4.00
    // company down the batch road.
    if (!Q_Parametros->active())
        TF_eDoc_Base::carregarParametros();
    const TFormaEmissao forma = obterFormaEmissaoCTe();
    // Builds one CTe's text in a fresh TCTe, so nothing carries over from the previous one. The
    // e-mail line is added by a callback that gerarTX2CTe is given.
    const auto montar = [this](const CTeSelecionado& s) {
        TCTe cte;
        cte.id_cte = s.id_cte;
        cte.chave_acesso = s.chave;
        setarFormaEmissaoCTe(cte);
        gerarTX2CTe(cte, [this](TCTe& c) { incluirEmailDestinatarioCTe(c); });
        return cte.CTe;
    };
    // Posts the text and checks the answer. A ServiceError is left to the caller, since each road
    // recovers from it in its own way.
    const auto postar = [this](const QStringList& linhas) {
        const QString retorno = conexao_.post(QStringLiteral("/ManagerAPIWeb/cte/envia"),
                                              {QStringLiteral("arquivo=") + codificarURL(textoTX2(linhas))});
        validaException(retorno);
    };

    if (versaoLayoutCTe() == QLatin1String("4.00")) {
        for (const CTeSelecionado& s : ctesNaOrdemDaGrade(*this, selecao)) {
            // A CTe failing its checks is neither posted nor consulted: it stays as it is. Its text is built
            // before it is marked, so one whose text cannot be built (no access key) stays in typing too.
            if (!validarTagsCTe(s.chave, s.id_cte, escreveLog()))
                continue;
            const QStringList tx2 = QStringList{QStringLiteral("Formato=tx2")} + montar(s);
            // A CTe that could not be marked is skipped, so nothing is posted whose state was not
            // recorded first.
            if (!marcarCTeEmProcessamento(*this, s))
                continue;
            exibirLog(QStringLiteral("CTe ") + s.numero + QStringLiteral(" enviado a SEFAZ."), preto());
            exibirLog(QStringLiteral("CTe ") + s.numero + QStringLiteral(" aguardando retorno da SEFAZ"), preto());
            // A lost reply may come after the server took the CTe: it is consulted, never posted again.
            std::optional<net::ServiceError> perdida;
            try {
                postar(tx2);
            } catch (const net::ServiceError& e) {
                // Only a connection failure is kept for later. Any other exception, such as a
                // refusal found in the answer, leaves the method at once and the following CTes
                // are not posted.
                perdida = e;
            }
            // Asked whether or not the post was answered: the outcome is decided by the server's
            // state, not by the reply to the post.
            const frame::TRetornoManager R = consultarCTeManager(s.chave, s.id_cte);
            if (R.situacao == QLatin1String("A")) {
                try {
                    // A failure to store an authorised CTe is logged and the loop continues, so it
                    // does not stop the ones after it.
                    aplicarRetornoCTe(R, false);
                    exibirRetornoCTe(R);
                    exibirLog(QString(), preto());
                } catch (const std::exception& e) {
                    exibirLog(mensagemDe(e), vermelho());
                }
            } else if (perdida) {
                exibirCTeSemResposta(*this, s.numero);
            } else {
                // Not authorised: the state stays, the clerk sees the server's answer and the way on.
                frame::TRetornoManager visto = R;
                if (visto.numero_documento.isEmpty())
                    visto.numero_documento = s.numero;
                // A reply with neither code nor description has nothing to show; the clerk then
                // gets only the notice that the CTe is in processing.
                if (!visto.codigoRetorno.trimmed().isEmpty() || !visto.descricaoRetorno.isEmpty())
                    exibirRetornoCTe(visto);
                exibirCTeEmProcessamento(*this, s.numero);
                exibirLog(QString(), preto());
            }
            // Raised only after this CTe has been consulted and reported, and it stops the loop.
            // If the second of three loses its reply, the third is neither marked nor posted.
            if (perdida)
                throw *perdida;
        }
        return;
    }

    exibirLog(QStringLiteral("Montando lote de envio CTe..."), preto());
    QStringList lote;
    // The number is kept because the consultation below finds the batch's documents by it.
    const qint64 numeroLote = gerarLoteEnvioCTe(lote);
    lote << QStringLiteral("Formato=tx2");
    QList<CTeSelecionado> adicionados;
    for (const CTeSelecionado& s : ctesDaSelecao(selecao)) {
        if (!validarTagsCTe(s.numero, s.id_cte, escreveLog()))
            continue;
        const QStringList texto = montar(s);
        if (!marcarCTeEmProcessamento(*this, s))
            continue;
        lote << texto;
        // Remembers what really went into the batch, to tell at the end which CTes had no answer.
        adicionados << s;
        exibirLog(QStringLiteral("CTe ") + s.numero + QStringLiteral(" adicionado ao lote."), preto());
    }
    if (!adicionados.isEmpty())
        exibirLog(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"), preto());
    std::optional<net::ServiceError> perdida;
    try {
        postar(lote);
    } catch (const net::ServiceError& e) {
        // Held until the end so the batch can still be consulted: the server may have taken it
        // before the connection failed.
        perdida = e;
    }
    const QString retorno = requisitarServidor(QStringLiteral("/ManagerAPIWeb/cte/consulta?Campos=") + kCamposLote
                                               + QStringLiteral("&Visao=TspdCTe&Filtro=lote=")
                                               + QString::number(numeroLote));
    validaException(retorno);
    // Reopened so the lookup by access key is built from the rows as they stand after the marking.
    selecao.close();
    selecao.open();
    QHash<QString, CTeSelecionado> porChave;
    for (const CTeSelecionado& s : ctesDaSelecao(selecao))
        porChave.insert(s.chave, s);
    QSet<QString> respondidas;
    for (const QString& linha : linhasDaResposta(retorno)) {
        // A line without a key, or with a key outside the selection, is ignored: there is no id
        // here to store it under.
        const QString chave = chaveDaLinhaConsulta(linha, delimitador);
        if (chave.isEmpty() || !porChave.contains(chave))
            continue;
        // Recorded before the reply is stored. If storing fails, the CTe gets that error in the
        // log and not the notice of a missing answer as well.
        respondidas.insert(chave);
        try {
            frame::TRetornoManager R;
            // With consultar false the line itself is read, so no further consultation is made to
            // read it.
            interpretarRetornoManager(porChave.value(chave).id_cte, chave, linha, forma.descricao, false, R);
            aplicarRetornoCTe(R, false);
            exibirRetornoCTe(R);
        } catch (const std::exception& e) {
            exibirLog(mensagemDe(e), vermelho());
        }
    }
    // CTes that were in the batch but have no line in the answer are reported one by one.
    for (const CTeSelecionado& s : adicionados)
        if (!respondidas.contains(s.chave))
            exibirCTeSemResposta(*this, s.numero);
    // Last, so the replies that did arrive are already stored when the lost connection reaches the
    // caller.
    if (perdida)
        throw *perdida;
}

// ---- consultation and reading

frame::TRetornoManager TF_eDoc::consultarCTeManager(const QString& chave, double id_cte)
{
    const QString retorno = requisitarServidor(QStringLiteral("/ManagerAPIWeb/cte/consulta?limite=1&Campos=")
                                               + kCamposConsulta + QStringLiteral("&Filtro=chave=") + codificarURL(chave));
    validaException(retorno);
    // value(0) gives empty text when the answer has no lines, so the reader receives an empty line
    // instead of an index out of range.
    return lerLinhaConsultaManager(linhasDaResposta(retorno).value(0), id_cte, delimitador, AbaManager::CTe);
}


// Fills resultado either from linha or, when consultar is true, from a fresh consultation by key.
// In the second case linha serves only to detect contingency. Failures leave as a runtime_error
// with a prefixed text, so a caller can no longer catch them as a ServiceError.
void TF_eDoc::interpretarRetornoManager(int id_documento, const QString& chave, const QString& linha,
                                        const QString& modo, bool consultar, frame::TRetornoManager& resultado)
{
    // Cleared first because callers may pass an object already in use, as resolverCTe does; no
    // field of the earlier reply survives.
    resultado = frame::TRetornoManager();
    resultado.id_documento = id_documento;
    try {
        const bool contingencia = retornoEmContingencia(linha, modo);
        // The line is read as the active tab's kind; the trip tab and any other reads as CTe.
        const AbaManager aba = abaMDFeAtiva() ? AbaManager::MDFe
                               : abaNFSeAtiva() ? AbaManager::NFSe
                               : abaDeNotas()   ? AbaManager::NFe
                                                : AbaManager::CTe;
        const frame::TRetornoManager m = consultar ? consultarDocumentoManager(chave, id_documento)
                                                   : lerLinhaConsultaManager(linha, id_documento, delimitador, aba);
        aplicarRetornoManager(m, modo, contingencia, resultado);
    } catch (const std::exception& e) {
        falha(QStringLiteral("Atenção! O Manager eDoc encontrou problemas com esta NFe! Verifique! \r") + mensagemDe(e));
    }
}

// ---- the reply's store

void TF_eDoc::aplicarRetornoCTe(const frame::TRetornoManager& r, bool resolvendo)
{
    // The XML and the state belong to one commit. A throw in any branch skips the commit at the
    // end.
    db::Transaction transacao(db::Database::byName(QStringLiteral("Data_Base")).connection());
    // Runs for every state, before the branches, and may itself ask the server for the XML.
    gravarXMLCTeManager(r);
    const int id = int(r.id_documento);
    if (r.situacao == QLatin1String("C")) {
        // The override called here consults the server again for the cancellation date and XML;
        // neither is taken from r.
        setarSituacaoCTeCancelado(id, r.chaveAcesso, QStringLiteral("R"));
    } else if (r.situacao == QLatin1String("D")) {
        // A discarded state acts only while resolving: the document is removed from the server and
        // the CTe returns to typing. During a send the state is left as it is.
        if (resolvendo) {
            descartarCTeManager(r.chaveAcesso);
            setarSituacaoCTeDigitacao(id);
        }
    } else {
        TF_eDoc_Base::aplicarRetornoCTe(r, resolvendo);
    }
    transacao.commit();
}

// Has three outcomes: no text leaves the row alone, real text is stored, and an error answer
// becomes blanks that may only fill an empty column. The XML already in the reply is preferred,
// and the server is asked only when it is missing and there is a key.
void TF_eDoc::gravarXMLCTeManager(const frame::TRetornoManager& r)
{
    QString xml = r.xmlDestinatario;
    if (xml.isEmpty() && !r.chaveAcesso.isEmpty()) {
        try {
            xml = requisitarServidor(QStringLiteral("/ManagerAPIWeb/cte/xml?ChaveNota=") + codificarURL(r.chaveAcesso));
        } catch (const std::exception&) {
            // A failed request counts as no XML, so the method returns below without writing and
            // the reply's state can still be stored.
            xml.clear();
        }
    }
    // An answer holding "exception" in any letter case is an error text, not a document. Two
    // blanks are not empty, so they pass the next test, but they trim to nothing and so reach the
    // guarded update.
    if (xml.toUpper().contains(QLatin1String("EXCEPTION")))
        xml = QStringLiteral("  ");
    if (xml.isEmpty())
        return;
    if (!xml.trimmed().isEmpty()) {
        setarXMLCTe({xml}, int(r.id_documento));
        return;
    }
    // The blanks of an error answer never take the place of a stored XML (a CTe in processing while it is
    // cancelled holds its authorised one).
    try {
        db::Query q(QStringLiteral("Q_GravaXMLVazio"));
        // COALESCE treats a null column and an empty one alike; a row that already has content
        // does not match and stays unchanged.
        q.setSql(QStringLiteral("UPDATE TALMO_FIS.CTE SET ARQUIVO_CTE = :ARQUIVO_CTE"
                                " WHERE ID_CTE = :ID_CTE AND COALESCE(ARQUIVO_CTE, '') = ''"));
        q.paramByName(QStringLiteral("ARQUIVO_CTE")).setAsString(xml);
        q.paramByName(QStringLiteral("ID_CTE")).setAsInteger(int(r.id_documento));
        q.execSql();
    } catch (const std::exception& e) {
        falha(QStringLiteral("Problemas ao setar o XML no CTe!\r") + mensagemDe(e));
    }
}

void TF_eDoc::descartarCTeManager(const QString& chave)
{
    try {
        const QString retorno =
            conexao_.post(QStringLiteral("/ManagerAPIWeb/cte/descarta"), {QStringLiteral("chaveNota=") + codificarURL(chave)});
        validaException(retorno);
    } catch (const std::exception& e) {
        // The fragment stops before the last letter to match both "encontrado" and "encontrada". A
        // document the server does not have counts as discarded; any other failure is raised.
        if (mensagemDe(e).contains(QStringLiteral("não foi encontrad")))
            return;
        falha(QStringLiteral("Problemas ao descartar CTe do Manager e-Doc!") + mensagemDe(e));
    }
}

// Collects the cancellation date and XML from the server and hands them to the base, which stores
// them. A failed consultation of the date is raised, while a missing XML only gives an empty list.
void TF_eDoc::setarSituacaoCTeCancelado(int id_cte, const QString& chave, const QString& tipo)
{
    const QString dataCancelamento = consultarCTeManager(chave, id_cte).dataCancelamento;
    const QString xml = consultarXMLCancelamentoCTe(chave);
    TF_eDoc_Base::setarSituacaoCTeCancelado(id_cte, chave, tipo, xml.isEmpty() ? QStringList() : QStringList{xml},
                                            dataCancelamento);
}

// The strict reading: a failed request or an error answer is raised. consultarXMLCancelamentoCTe
// wraps it for callers that can go on without the XML.
QString TF_eDoc::lerXMLCancelamentoCTe(const QString& chave)
{
    const QString retorno = requisitarServidor(QStringLiteral("/ManagerAPIWeb/cte/consulta?limite=1&Campos=xmlctecancelamento"
                                                              "&Visao=TspdCTe&Filtro=chave=")
                                               + codificarURL(chave));
    validaException(retorno);
    QString xml;
    extrairXMLCancelamentoCTe(retorno, xml);
    return xml;
}

// Empty text stands both for no XML and for a failed request; the caller cannot tell them apart.
QString TF_eDoc::consultarXMLCancelamentoCTe(const QString& chave)
{
    try {
        return lerXMLCancelamentoCTe(chave);
    } catch (const std::exception&) {
        return {};
    }
}

// ---- resolve

void TF_eDoc::resolverCTeSelecionados(db::Query& selecao)
{
    // Only the steps are supplied here: refreshing the states, resolving one CTe and processing
    // the averbação. resolverSelecaoCTe receives them as callbacks.
    resolverSelecaoCTe(
        *this, selecao, [this] { atualizarStatusCTe(); },
        [this](const CTeSelecionado& c) { resolverCTe(c.id_cte, c.chave); },
        [&] { processarAverbacaoSeguro(selecao, true); });
}

// Consults the CTe, asks the server to resolve it if it is still pending, then stores and shows
// the resulting state. Errors derived from std::exception are logged and not raised, so a caller
// gets R as far as it was filled.
frame::TRetornoManager TF_eDoc::resolverCTe(int id_cte, const QString& chave)
{
    frame::TRetornoManager R;
    try {
        exibirLog(QStringLiteral("Consultando CTe ..."), preto());
        R = consultarCTeManager(chave, id_cte);
        // The states that still need resolving. The empty entry covers a reply with no state, as a
        // null and an empty QString compare equal.
        static const QStringList pendentes = {QStringLiteral("P"), QString(), QStringLiteral("REGISTRADA"),
                                              QStringLiteral("ENVIADA"), QStringLiteral("REJEITADA")};
        if (pendentes.contains(R.situacao)) {
            QString retorno;
            try {
                exibirLog(QStringLiteral("Setando parâmetros ..."), preto());
                exibirLog(QStringLiteral("Resolvendo CTe..."), preto());
                retorno = conexao_.post(QStringLiteral("/ManagerAPIWeb/cte/resolve"),
                                        {QStringLiteral("chaveNota=") + codificarURL(chave)});
                // Tested before the general check so the notice of a stopped service is logged in
                // its own words.
                if (verificarServicoParalisado(retorno))
                    falha(retorno);
                validaException(retorno);
            } catch (const net::ServiceError& e) {
                // No answer is no refusal: the server may have resolved it; its state decides.
                exibirLog(mensagemDe(e), vermelho());
            } catch (const std::exception& e) {
                // When the server says it has no such document there is nothing to discard.
                // Otherwise the discard comes before the return to typing: if it throws, the CTe
                // keeps its state and the outer handler logs the error.
                if (!mensagemDe(e).contains(QLatin1String("EspdManCTeHandleNotFoundException")))
                    descartarCTeManager(chave);
                setarSituacaoCTeDigitacao(id_cte);
                // Goes to the outer handler, which logs it; the reading and storing below are
                // skipped.
                throw;
            }
            // Consults again, because the state in R dates from before the resolve. After a lost
            // answer retorno is empty, and the fresh consultation alone decides.
            interpretarRetornoManager(id_cte, chave, retorno, QString(), true, R);
        } else if (R.descricaoRetorno.isEmpty()) {
            // For a state that was not pending and came without a description, so the clerk still
            // sees a message.
            R.descricaoRetorno = QStringLiteral("CTe Resolvido, faça as correções e transmita novamente");
        }
        exibirLog(QStringLiteral("Processando retorno..."), preto());
        // The true flag is what lets a discarded state return the CTe to typing.
        aplicarRetornoCTe(R, true);
        exibirRetornoCTe(R);
    } catch (const std::exception& e) {
        exibirLog(mensagemDe(e), vermelho());
    }
    return R;
}

// ---- the server's answers

bool TF_eDoc::verificarServicoParalisado(const QString& retorno)
{
    // Needs the word, in any letter case, together with 108 or 109. "108 - Servico Paralisado"
    // gives true, while the word without a code, or a code without the word, gives false. When
    // both codes appear, 108 decides the message.
    const bool paralisado = retorno.toUpper().contains(QLatin1String("PARALISADO"));
    if (paralisado && retorno.contains(QLatin1String("108"))) {
        exibirLog(QStringLiteral("SEFAZ: Serviço paralizado Momentaneamente"), vermelho());
        return true;
    }
    if (paralisado && retorno.contains(QLatin1String("109"))) {
        exibirLog(QStringLiteral("SEFAZ: Serviço paralizado sem Previsão"), vermelho());
        return true;
    }
    return false;
}

// Adds the taker's addresses to the CTe's text, choosing the party by TOMADOR_PAPEL in the same 0
// to 4 order as the columns. A role outside that range joins no entity, so the list stays empty
// and no warning is logged.
void TF_eDoc::incluirEmailDestinatarioCTe(TCTe& cte)
{
    db::Query q(QStringLiteral("Q_EnvEmail"));
    // The left join keeps an entity with no 'FA' address as a row with a null EMAIL. Without it
    // the loop would have no row from which to warn the clerk.
    q.setSql(db::sqlLines(uR"sql(
        SELECT T.ENTIDADE, T.ID_ENTIDADE, E.NOME, TRIM(M.EMAIL) EMAIL
          FROM (SELECT CASE C.TOMADOR_PAPEL WHEN 0 THEN 'Remetente' WHEN 1 THEN 'Expedidor' WHEN 2 THEN 'Recebedor'
                                            WHEN 3 THEN 'Destinatario' WHEN 4 THEN 'Tomador' END ENTIDADE,
                       CASE C.TOMADOR_PAPEL WHEN 0 THEN C.REMETENTE_ID_ENTIDADE WHEN 1 THEN C.EXPEDIDOR_ID_ENTIDADE
                                            WHEN 2 THEN C.RECEBEDOR_ID_ENTIDADE WHEN 3 THEN C.DESTINATARIO_ID_ENTIDADE
                                            WHEN 4 THEN C.TOMADOR_ID_ENTIDADE END ID_ENTIDADE
                  FROM TALMO_FIS.CTE C
                 WHERE C.ID_CTE = :ID_CTE) T
          JOIN TALMO_VEN.ENTIDADE E ON E.ID_ENTIDADE = T.ID_ENTIDADE
          LEFT JOIN TALMO_VEN.ENTIDADE_EMAIL M ON M.ID_ENTIDADE = T.ID_ENTIDADE AND M.TIPO_MAIL = 'FA'
         GROUP BY T.ENTIDADE, T.ID_ENTIDADE, E.NOME, TRIM(M.EMAIL)
         ORDER BY TRIM(M.EMAIL)
        )sql"));
    q.paramByName(QStringLiteral("ID_CTE")).setAsInteger(cte.id_cte);
    q.open();
    QString lista;
    for (q.first(); !q.eof(); q.next()) {
        // True means the address was taken into the list, so the warnings are skipped. Otherwise
        // the log names the role, the entity's id and its name, and the send goes on.
        if (acrescentarEmailDestinatario(lista, q.fieldByName(QStringLiteral("EMAIL")).asString()))
            continue;
        const QString papel = q.fieldByName(QStringLiteral("ENTIDADE")).asString();
        exibirLog(QStringLiteral("Email não enviado ao ") + papel, vermelho());
        exibirLog(QStringLiteral("Informe o email do tipo Faturamento no cadastro de Entidade - Aba \"Email\""),
                  vermelho());
        exibirLog(papel + QStringLiteral(": ") + q.fieldByName(QStringLiteral("ID_ENTIDADE")).asString()
                      + QStringLiteral(" - ") + q.fieldByName(QStringLiteral("NOME")).asString(),
                  vermelho());
    }
    q.close();
    // The line is written even when no address was found; it then ends at the equals sign.
    cte.CTe << QStringLiteral("emaildestinatario=") + lista;
}

} // namespace edoc
