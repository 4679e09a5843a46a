// The document-server manager's NFe road: the batch and the single resend, the consultation of a note, its
// discard and the store of an answer with the authorised XML; the server window's NFe cells of the operation
// table.
#include "edoc/api/document_server.h"
#include "edoc/conexao/respostas_servidor.h"
#include "edoc/control/linha_consulta_manager.h"
#include "edoc/kinds/nfe/documento.h"
#include "edoc/kinds/nfe/envio_lote.h"
#include "edoc/kinds/nfe/nfe_setters.h"
#include "edoc/kinds/nfe/nfe_tx2_builder.h"
#include "edoc/server/tf_edoc.h"
#include "frame/routines/log_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/net/service_error.h"
#include "platform/ui/abort.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/rich_log.h"
#include <QHash>
#include <QSet>
#include <optional>
#include <stdexcept>

namespace edoc {

namespace {

using frame::mensagemDe;
using frame::preto;
using frame::vermelho;

// Marked noreturn so that a function returning a value can end a catch block with it and need no
// dummy return.
[[noreturn]] void falha(const QString& texto) { throw std::runtime_error(texto.toStdString()); }

// The two field lists are not interchangeable: the batch asks for xmotivo and nnf where the single
// consultation asks for motivo and numero. Only the batch also asks for xmldestinatario, and an
// answer that carries it spares buscarXMLNFeManager a request.
const QString kCamposLoteNFe = QStringLiteral("nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,"
                                              "dtAutorizacao,nnf,serie,nprotcanc,xmldestinatario");
const QString kCamposConsultaNFe = QStringLiteral(
    "nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,numero,serie,nprotcanc");

// A note the batch's consultation does not name: it stays in processing, never posted again.
QString semResposta(const QString& nota, qint64 lote)
{
    return QStringLiteral("NFe %1 sem resposta do servidor no lote %2: ficou em Processamento até o botão Resolver; não "
                          "a envie novamente.")
        .arg(nota)
        .arg(lote);
}

// What must be remembered of a note once its text has gone out: the key joins it to its answer
// line, the id tells which note to update, and the number is for the message when no line comes.
struct NotaNoLote {
    int id = 0;
    QString numero, chave;
};

// The server's version of the NFe document. Both overrides cast the window to TF_eDoc without a
// check, so an object of this class may only be built for a window that really is one.
class DocumentoNFeServidor : public DocumentoNFe {
public:
    explicit DocumentoNFeServidor(TF_eDoc_Base& j)
        : DocumentoNFe(j)
    {
    }
    frame::TRetornoManager consultarNoServidor(const QString& chave, double id_documento) override
    {
        return static_cast<TF_eDoc&>(janela).consultarNFeManager(chave, id_documento);
    }
    // Each note's XML as the server keeps it (GET nfe/xml) into folder/key.xml.
    void exportarArquivos(const QString& pasta) override
    {
        auto& w = static_cast<TF_eDoc&>(janela);
        db::Query& selecao = *w.selecionarNFe();
        // The keys are collected before the first request, so the export does not depend on the
        // selection's cursor while the server is being asked.
        QStringList chaves;
        for (selecao.first(); !selecao.eof(); selecao.next())
            chaves << selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString();
        for (const QString& chave : chaves)
            w.salvarXMLExportado(chave, pasta, [&] {
                return w.requisitarServidor(QStringLiteral("/ManagerAPIWeb/nfe/xml?ChaveNota=") + codificarURL(chave));
            });
    }
};

} // namespace

// Accepts the base window type, but the window passed must be a TF_eDoc, because the object's
// methods cast it to that.
std::unique_ptr<DocumentoGerenciado> documentoServidorNFe(TF_eDoc_Base& janela)
{
    return std::make_unique<DocumentoNFeServidor>(janela);
}

// ---- the batch

qint64 TF_eDoc::gerarNumeroLoteNFe(QStringList& linhas)
{
    // A sequence value is used up as soon as it is drawn, even if nothing is sent afterwards, so
    // gaps between batch numbers are normal. The line goes in before the callers add theirs: batch
    // 123 makes the text begin with "NumLote=123".
    db::Query q(QStringLiteral("Q_NumeroLoteNFe"));
    q.setSql(QStringLiteral("SELECT NEXTVAL('TALMO_NFE.SQ_NUMERO_LOTE') LOTE FROM TALMO.DUAL"));
    q.open();
    const qint64 lote = q.fieldByName(QStringLiteral("LOTE")).asInteger();
    linhas << QStringLiteral("NumLote=") + QString::number(lote);
    return lote;
}

// Shared by the batch and the single send, so that both build the note's text under the same
// printer, environment label and log.
ContextoTX2NFe TF_eDoc::contextoTX2NFeServidor()
{
    ContextoTX2NFe c;
    c.servidor = true;
    c.impressora = impressoraEdocNFe();
    c.rotuloAmbiente = lblAmbiente->caption();
    c.log = escreveLog();
    return c;
}

// A ServiceError comes back as a value, so the caller can still consult the batch and raise it at
// the end. Any other exception leaves by throw and the caller does not reach the consultation. An
// empty result means the server's answer passed the check.
std::optional<std::runtime_error> TF_eDoc::postarLoteNFe(const QStringList& linhas)
{
    // A lost reply may come after the server took the text: it is returned, never posted again.
    try {
        // The lines become a single "arquivo" field; encoding the joined text keeps its line
        // breaks and separators inside that field.
        validaException(conexao_.post(QStringLiteral("/ManagerAPIWeb/nfe/envia"),
                                      {QStringLiteral("arquivo=") + codificarURL(linhas.join(QStringLiteral("\r\n")))}));
    } catch (const ui::Abort&) {
        throw;
    } catch (const net::ServiceError& e) {
        return std::runtime_error(mensagemDe(e).toStdString());
    }
    return std::nullopt;
}

// Finds out what became of a batch by its number alone, which also works when the reply to the
// post was lost. The text is returned raw, once validaException has let it pass.
QString TF_eDoc::consultarLoteNFe(qint64 lote)
{
    const QString retorno = requisitarServidor(QStringLiteral("/ManagerAPIWeb/nfe/consulta?Campos=") + kCamposLoteNFe
                                               + QStringLiteral("&Visao=TspdNFe&Filtro=lote=") + QString::number(lote));
    validaException(retorno);
    return retorno;
}

// Posts the selection as one batch, then consults that batch and applies one answer line per note.
// Returns the last result applied, or an untouched one when nothing was sent or answered.
frame::TRetornoManager TF_eDoc::enviarLoteNFe(db::Query& selecao)
{
    frame::TRetornoManager ultimo;
    QString numeracao;
    consultarNumeroAutomaticoManager(QStringLiteral("NFE"), numeracao);
    // Checked before a batch number is drawn or a note is taken, so this refusal changes nothing.
    if (numeracao == QLatin1String("1"))
        falha(QStringLiteral("Atenção! Operação não permitida!\r    O ducumento NF-e está com numeração\r"
                             "      automática ativa no ManagerEdoc."));
    if (notasDeEntradaESaidaJuntas(*this, selecao))
        return ultimo;

    const TFormaEmissao forma = obterFormaEmissaoNFe();
    exibirLog(QStringLiteral("Montando lote de envio NFe..."), preto());
    QStringList texto;
    const qint64 lote = gerarNumeroLoteNFe(texto);
    texto << QStringLiteral("Formato=tx2");
    QList<NotaNoLote> notas;
    // Only the notes tomarNotasDoLote returns enter the text, and the same ones are listed in
    // notas, so exactly what was sent is later expected in the answer.
    for (NotaTomadaNFe& n : tomarNotasDoLote(*this, selecao, contextoTX2NFeServidor())) {
        texto << n.texto;
        notas << NotaNoLote{n.id, n.numero, n.chave};
    }
    if (notas.isEmpty())
        return ultimo;

    exibirLog(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"), preto());
    // A lost reply is only held here. The consultation still runs and its results are stored
    // before the error is raised at the end of the method.
    std::optional<std::runtime_error> perdida = postarLoteNFe(texto);
    exibirLog(QStringLiteral("Processando retorno..."), preto());
    QString retorno;
    try {
        retorno = consultarLoteNFe(lote);
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        // The earlier error wins: a failed consultation is kept only if the post itself had none.
        // The answer then stays empty, so each note of the batch gets the no-answer message below.
        if (!perdida)
            perdida.emplace(mensagemDe(e).toStdString());
    }
    QHash<QString, NotaNoLote> porChave;
    for (const NotaNoLote& n : notas)
        porChave.insert(n.chave, n);
    QSet<QString> respondidas;
    for (const QString& linha : linhasDaResposta(retorno)) {
        const QString chave = chaveDaLinhaConsulta(linha, delimitador);
        // Skips lines without a key, with a key that was not sent, or with a key already handled.
        // With K1 and K2 sent and lines K1, K1 and K9 back, the first K1 is applied, the other two
        // lines are ignored and K2 is reported as unanswered.
        if (chave.isEmpty() || !porChave.contains(chave) || respondidas.contains(chave))
            continue;
        // Recorded before the answer is interpreted: a note whose answer cannot be stored shows
        // its own error and is not also reported as unanswered.
        respondidas.insert(chave);
        // Each note has its own try, so one that cannot be stored does not keep the rest from
        // receiving their answers.
        try {
            frame::TRetornoManager R;
            interpretarRetornoManager(porChave.value(chave).id, chave, linha, forma.descricao, false, R);
            aplicarRetornoNFe(R, true);
            exibirRetornoDocumento(R, QStringLiteral("NFe"));
            ultimo = R;
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception& e) {
            exibirLog(mensagemDe(e), vermelho());
        }
    }
    for (const NotaNoLote& n : notas)
        if (!respondidas.contains(n.chave))
            exibirLog(semResposta(n.numero, lote), vermelho());
    // Raised last, when each answer that did arrive has been applied and shown.
    if (perdida)
        throw *perdida;
    return ultimo;
}

// The batch's steps for a single note. Unlike there, a failing consultation is not caught: its
// exception leaves at once and takes the place of a lost reply held from the post.
frame::TRetornoManager TF_eDoc::enviarNFeUnica(const QString& id_nota, const QString& chave)
{
    frame::TRetornoManager R;
    const int id = id_nota.toInt();
    exibirLog(QStringLiteral("Envio NFe..."), preto());
    QStringList texto;
    const qint64 lote = gerarNumeroLoteNFe(texto);
    texto << QStringLiteral("Formato=tx2");
    // The note goes into processing before its text is built and posted, so if the reply is lost
    // it already stands there and can be resolved.
    setarSituacaoNFeProcessamento(id);
    TNFe nfe;
    nfe.id_nota = id;
    gerarTX2NFe(nfe, contextoTX2NFeServidor());
    // This extra line belongs to the single send only; the batch does not add it.
    texto << nfe.NFe << QStringLiteral("ignorarmodo=true");
    exibirLog(QStringLiteral("Enviando NFe...aguardando retorno da SEFAZ"), preto());
    const std::optional<std::runtime_error> perdida = postarLoteNFe(texto);
    exibirLog(QStringLiteral("Processando retorno..."), preto());
    // value(0) yields an empty string when the answer has no lines, which leads to the no-answer
    // message instead of an index out of range.
    const QString linha = linhasDaResposta(consultarLoteNFe(lote)).value(0);
    if (linha.isEmpty()) {
        exibirLog(semResposta(QStringLiteral("de chave ") + chave, lote), vermelho());
    } else {
        interpretarRetornoManager(id, chave, linha, obterFormaEmissaoNFe().descricao, false, R);
        aplicarRetornoNFe(R, false);
        exibirRetornoDocumento(R, QStringLiteral("NFe"));
    }
    if (perdida)
        throw *perdida;
    return R;
}

// ---- consultation, discard, the answer's store

frame::TRetornoManager TF_eDoc::consultarNFeManager(const QString& chave, double id_nota)
{
    // Asks for one note by key and only reads: the result is returned without changing the note,
    // and applying it is up to the caller.
    const QString retorno = requisitarServidor(QStringLiteral("/ManagerAPIWeb/nfe/consulta?limite=1&Campos=") + kCamposConsultaNFe
                                               + QStringLiteral("&Filtro=chave=") + codificarURL(chave));
    validaException(retorno);
    return lerLinhaConsultaManager(linhasDaResposta(retorno).value(0), id_nota, delimitador, AbaManager::NFe);
}

// Any failure except an Abort is raised again with a text that names the discard, because the
// resolve calls this while it is already handling another error.
void TF_eDoc::descartarNFeManager(const QString& chave)
{
    try {
        validaException(conexao_.post(QStringLiteral("/ManagerAPIWeb/nfe/descarta"),
                                      {QStringLiteral("chaveNota=") + codificarURL(chave)}));
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        falha(QStringLiteral("Problemas ao descartar NFe do Manager e-Doc!") + mensagemDe(e));
    }
}

// Takes the XML from the answer when it came along, otherwise from the server. A failed request
// throws, whereas an error answer does not, so the caller has to expect blanks in place of an XML.
QString TF_eDoc::buscarXMLNFeManager(const frame::TRetornoManager& r)
{
    if (!r.xmlDestinatario.isEmpty())
        return r.xmlDestinatario;
    QString xml;
    try {
        xml = requisitarServidor(QStringLiteral("/ManagerAPIWeb/nfe/xml?ChaveNota=") + codificarURL(r.chaveAcesso));
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        falha(QStringLiteral(" Falha ao obter o XML da NFe!\r") + mensagemDe(e));
    }
    // An error answer becomes two blanks.
    return validaExceptionSemRetornarExcecao(xml) ? QStringLiteral("  ") : xml;
}

// The list has exactly one entry, even when that entry is the two blanks of an error answer.
QStringList TF_eDoc::xmlAutorizadoNFe(const frame::TRetornoManager& r) { return QStringList{buscarXMLNFeManager(r)}; }

void TF_eDoc::descartarNFeNoServidor(const QString& chave) { descartarNFeManager(chave); }

QString TF_eDoc::xmlCancelamentoNFe(const frame::TRetornoManager& r) { return buscarXMLCancelamentoNFeManager(r.chaveAcesso); }

// ---- the resolve

void TF_eDoc::resolverNFeFacade(db::Query& Q_Notas)
{
    RichProgresso_->clear();
    // Only emission form code 1 may be resolved; any other code stops here, after the log was
    // cleared but before a note is touched.
    if (obterFormaEmissaoNFe().codigo != 1) {
        ui::messageDlg(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"), ui::mtWarning,
                       ui::mbOK);
        return;
    }
    if (!validarOperacaoNFe(QStringLiteral("R")))
        return;
    // from the current row: the contingency dialog hands its own query over, positioned
    resolverNotasDaSelecao(
        *this, Q_Notas,
        [](int, db::Query& q) { return q.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed(); },
        [this](int id, const QString& chave) { resolverNFeDocumento(id, chave); });
    depoisDoResolveNFe(Q_Notas);
}

// Consults first and asks the server to resolve only a note still pending there; for any other
// status the consulted answer is applied directly. Failures are logged and not thrown, so the loop
// over the selection goes on to the next note. Only an Abort gets out.
frame::TRetornoManager TF_eDoc::resolverNFeDocumento(int id, const QString& chave)
{
    frame::TRetornoManager C;
    try {
        exibirLog(QStringLiteral("Consultando NFe ..."), preto());
        C = consultarNFeManager(chave, id);
        // Compared after trimming and with exact case. A note found as "ENVIADA" is posted to the
        // resolve, while one found as "C" goes straight to being applied.
        static const QStringList pendentes{QStringLiteral("P"), QString(), QStringLiteral("REGISTRADA"),
                                           QStringLiteral("ENVIADA"), QStringLiteral("RECEBIDA")};
        if (pendentes.contains(C.situacao.trimmed())) {
            exibirLog(QStringLiteral("Setando parâmetros ..."), preto());
            exibirLog(QStringLiteral("Resolvendo NFe..."), preto());
            QString retorno;
            try {
                retorno = conexao_.post(QStringLiteral("/ManagerAPIWeb/nfe/resolve"),
                                        {QStringLiteral("chaveNota=") + codificarURL(chave)});
            } catch (const ui::Abort&) {
                throw;
            } catch (const net::ServiceError& e) {
                // No answer is no refusal: the server may have resolved it; what it holds now is applied.
                exibirLog(mensagemDe(e), vermelho());
                retorno.clear();
            }
            // Also reached after a lost reply, whose text was cleared above: a second consultation
            // replaces the one made before the resolve.
            if (retorno.isEmpty()) {
                C = consultarNFeManager(chave, id);
            } else {
                try {
                    validaException(retorno);
                } catch (const std::exception& e) {
                    const QString mensagem = mensagemDe(e);
                    // These two refusals leave the note at the server and its emission form as
                    // they are. After any other refusal the note is discarded there and returns to
                    // form 1. The certificate text is matched in any case, the exception name only
                    // as written.
                    if (!mensagem.contains(QLatin1String("EspdManNFeHandleNotFoundException"))
                        && !mensagem.toUpper().contains(QLatin1String("CERTIFICADO VENCIDO"))) {
                        // The discard comes first on purpose of order: if it fails, its exception
                        // skips both changes below, so the note does not return to typing while
                        // the server still holds it.
                        descartarNFeManager(chave);
                        setarFormaEmissaoNFe(id, 1, obterMotivoContingencia());
                    }
                    // After a refusal the rethrow goes to the outer handler, which logs it, so
                    // nothing is applied from the earlier consultation over the status set here.
                    setarSituacaoNFeDigitacao(id);
                    throw;
                }
                interpretarRetornoManager(id, chave, retorno, QString(), true, C);
            }
        }
        exibirLog(QStringLiteral("Processando retorno..."), preto());
        aplicarRetornoNFe(C, true);
        exibirRetornoDocumento(C, QStringLiteral("NFe"));
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog(mensagemDe(e), vermelho());
    }
    return C;
}

} // namespace edoc
