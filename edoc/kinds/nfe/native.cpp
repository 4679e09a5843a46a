// The native manager's NFe send and resolve through its NFe component: the batch, the receipt, the per-note
// answers, the single resend after an EPEC answer, the EPEC batch of stored notes and the resolve.
#include "edoc/api/reply_readers.h"
#include "edoc/kinds/nfe/documento.h"
#include "edoc/kinds/nfe/envio_lote.h"
#include "edoc/kinds/nfe/nfe_setters.h"
#include "edoc/control/retorno_sefaz.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/log_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/fiscal/nfe/nfe_tx2.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/tab_sheet.h"
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <optional>
#include <vector>

namespace edoc {

namespace {

using frame::mensagemDe;
using frame::preto;
using frame::vermelho;

// The component's mode for the emission form of a key (SVC-AN 6, SVC-RS 7; Normal for any other).
fiscal::TModoOperacao modoConsultaNFe(const QString& chave)
{
    // The 35th character of the key (index 34, counted from zero) picks the mode. A key shorter
    // than that gives an empty text, which reads as 0 and falls to Normal, so an empty key is no
    // error here.
    switch (chave.mid(34, 1).toInt()) {
    case 6: return fiscal::moSVCAN;
    case 7: return fiscal::moSVCRS;
    default: return fiscal::moNormal;
    }
}

// A note of the batch as it went.
struct NotaDoLote {
    int id = 0;
    QString numero;
    // The link between a note and its answer: the receipt's answers are matched by this key, not
    // by their order in the batch.
    QString chave;
    QStringList texto; // its TX2 lines
    // Set when an answer of the receipt is matched to the note. It keeps a repeated key from being
    // applied twice, and the notes where it is still false at the end are reported as unanswered.
    bool respondida = false;
};

// The store of one note's answer in one transaction (the caller's when one is open).
void emTransacaoNFe(const std::function<void()>& bloco)
{
    // A transaction is opened here only when none is running, and then committed here. Inside a
    // caller's transaction the writes wait for the caller's commit. An exception from bloco skips
    // the commit and goes on to the caller.
    db::Connection& conexao = db::Database::byName(QStringLiteral("Data_Base")).connection();
    std::optional<db::Transaction> transacao;
    if (!conexao.inTransaction())
        transacao.emplace(conexao);
    bloco();
    if (transacao)
        transacao->commit();
}

QString textoDe(const db::Query& q, const char* coluna) { return q.fieldByName(QLatin1String(coluna)).asString(); }

// The row's receipt, situation and stored XML, read again (the list may be older than the row).
struct LinhaNFe {
    QString recibo, situacao, chave, numero;
    bool comXml = false;
    // in processing with its authorisation's protocol: a later event (a cancellation) is what is pending, which
    // the batch's receipt does not know
    bool eventoPendente = false;
    bool tomadaHaPouco = false; // taken for a batch in the last 10 minutes (by any station)
};
// An id without a row gives the default LinhaNFe: empty texts and false flags. To the callers that
// looks like a note with no receipt, no key and no stored XML, not like an error.
LinhaNFe lerLinhaNFe(int id)
{
    db::Query q(QStringLiteral("Q_LinhaNFe"));
    // The XML itself is not fetched, just whether there is one; an empty text counts as none, as a
    // blank protocol does. The 10 minutes are measured by the database's clock, so the stations'
    // own clocks do not matter, and a null DATA_TRANSMISSAO gives 0.
    q.setSql(QStringLiteral("SELECT NUMERO_RECIBO, SITUACAO, CHAVE_ACESSO, NUMERO_DOCUMENTO, "
                            "CASE WHEN NULLIF(ARQUIVO_NFE, '') IS NULL THEN 0 ELSE 1 END COM_XML, "
                            "CASE WHEN NULLIF(TRIM(NUMERO_PROTOCOLO), '') IS NULL THEN 0 ELSE 1 END COM_PROTOCOLO, "
                            "CASE WHEN DATA_TRANSMISSAO > CURRENT_TIMESTAMP - INTERVAL '10 minutes' THEN 1 ELSE 0 END RECENTE "
                            "FROM TALMO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL"));
    q.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsInteger(id);
    q.open();
    LinhaNFe l;
    if (q.isEmpty())
        return l;
    l.recibo = textoDe(q, "NUMERO_RECIBO").trimmed();
    l.situacao = textoDe(q, "SITUACAO").trimmed();
    l.chave = textoDe(q, "CHAVE_ACESSO").trimmed();
    l.numero = textoDe(q, "NUMERO_DOCUMENTO");
    l.comXml = q.fieldByName(QStringLiteral("COM_XML")).asInteger() == 1;
    // Situation P alone is a note still waiting for its authorisation; P with a protocol is one
    // already authorised. resolverReciboNFe uses the difference to choose between the receipt's
    // answer and a consultation by key.
    l.eventoPendente = l.situacao == QLatin1String("P") && q.fieldByName(QStringLiteral("COM_PROTOCOLO")).asInteger() == 1;
    l.tomadaHaPouco = q.fieldByName(QStringLiteral("RECENTE")).asInteger() == 1;
    return l;
}

// An authorisation whose file is not in the component's folder stays in processing (a note is never "A" without
// its stored nfeProc): the red line naming why, empty when R is left as it was.
QString aguardarArquivoAutorizado(frame::TRetornoManager& R, const QStringList& xml, const QString& motivo)
{
    // Situations other than A pass untouched, as does an A whose file was found. Callers must run
    // this before aplicarRetornoNFe, because the change of R to P is what keeps the authorisation
    // out of the row.
    if (R.situacao != QLatin1String("A") || !xml.isEmpty())
        return {};
    R.situacao = QStringLiteral("P");
    // The three texts go in through one arg call, so a percent sign inside the reason is not taken
    // for a place marker. The reason brings its own leading space, and an empty one leaves no
    // double space.
    return QStringLiteral("NFe %1 autorizada, mas o XML autorizado (%2-nfe.xml) não está na pasta do componente: a NFe "
                          "fica em Processamento até o seu XML ser gravado.%3 Utilize o botão Resolver para gravá-lo.")
        .arg(R.numero_documento, R.chaveAcesso, motivo.isEmpty() ? QString() : QStringLiteral(" ") + motivo);
}

} // namespace

// Built anew at each call, once for a batch and once for each single resend, so the printer, the
// environment label and the log are those of that moment.
ContextoTX2NFe TF_eDoc_Nativo::contextoTX2NFe()
{
    ContextoTX2NFe c;
    c.impressora = impressoraEdocNFe();
    c.rotuloAmbiente = lblAmbiente->caption();
    c.log = escreveLog();
    return c;
}

// The whole file comes back as one element of the list, not one per line. An empty list stands for
// an empty key, no folder set, a file that does not open or a file without content; callers treat
// these alike.
QStringList TF_eDoc_Nativo::arquivoNFeDaPasta(const QString& chave) const
{
    if (chave.isEmpty() || spdNFe_.DiretorioXmlDestinatario().isEmpty())
        return {};
    QFile arquivo(QDir(spdNFe_.DiretorioXmlDestinatario()).filePath(chave + QStringLiteral("-nfe.xml")));
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    const QString texto = QString::fromUtf8(arquivo.readAll());
    return texto.isEmpty() ? QStringList() : QStringList{texto};
}

// ---- the batch

frame::TRetornoManager TF_eDoc_Nativo::enviarLoteNFe(db::Query& selecao)
{
    // What the caller gets: the result of the last answer handled, or this default one when the
    // batch ends before any note is answered.
    frame::TRetornoManager ultimo;
    // The order of the tests matters: the field is read only after the query is known to be open
    // and to have a row. This check and the next come before any note is taken, so leaving here
    // has nothing to undo.
    if (TabSheetRomaneio_->tabVisible() && Q_Romaneio->active() && !Q_Romaneio->isEmpty()
        && remessaContaOrdemPendente(int(Q_Romaneio->fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asInteger()))) {
        exibirLog(frame::TraduzMensagemPkg(QStringLiteral(
                      "Não foi possível transmitir a nota. Para faturamentos do tipo Remessa por Conta e Ordem é "
                      "necessário informar a Chave de Acesso da Nota de Venda do Adquirente no Fechamento do Romaneio e "
                      "Fechar a Remessa.")),
                  vermelho());
        return ultimo;
    }
    if (notasDeEntradaESaidaJuntas(*this, selecao))
        return ultimo;

    const auto devolverNFe = [this](int id, const QString& numero, const QString& motivo) {
        devolverNFeDoLote(*this, id, numero, motivo);
    };
    const TFormaEmissao forma = obterFormaEmissaoNFe();
    std::vector<NotaDoLote> lote;
    exibirLog(QStringLiteral("Montando lote de envio NFe..."), preto());
    // From here the notes are taken, so each way out has to settle them: back to typing through
    // devolverNFe while nothing has been posted, left in processing once the post was tried.
    for (NotaTomadaNFe& n : tomarNotasDoLote(*this, selecao, contextoTX2NFe()))
        lote.push_back({n.id, n.numero, n.chave, n.texto});
    if (lote.empty())
        return ultimo;

    exibirLog(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"), preto());
    // Turns the given notes into one signed XML: their TX2 lines are joined, converted and signed
    // together. It serves for the whole batch and, with a single note, as a test of that note. A
    // refusal comes out as an exception.
    const auto assinado = [this](const std::vector<NotaDoLote>& notas) {
        QStringList linhas;
        for (const NotaDoLote& n : notas)
            linhas << n.texto;
        return spdNFe_.AssinarNota(spdNFe_.ConverterLoteParaXml(linhas.join(QStringLiteral("\r\n")), fiscal::lkTXTDataSet,
                                                                QStringLiteral("pl_009o"), false));
    };
    QString xml;
    try {
        xml = assinado(lote);
    } catch (const ui::Abort&) {
        // Abort is caught ahead of the general handler here and in the other blocks, so a
        // cancelled operation goes up unchanged and is not reported as a note's error.
        throw;
    } catch (const std::exception&) {
        // A note the conversion or the signature refuses goes back to typing, named; the others go on.
        std::vector<NotaDoLote> aceitas;
        // The failure of the whole batch does not tell which note caused it, so each is tried
        // alone. With notes 1, 2 and 3 where 2 is refused, 2 goes back to typing and 1 and 3 are
        // signed again together.
        for (const NotaDoLote& n : lote) {
            try {
                // The signed text is dropped; what counts is whether the call throws.
                assinado({n});
                aceitas.push_back(n);
            } catch (const ui::Abort&) {
                throw;
            } catch (const std::exception& e) {
                devolverNFe(n.id, n.numero, mensagemDe(e));
            }
        }
        lote = aceitas;
        if (lote.empty())
            return ultimo;
        // Notes that passed alone can still fail together. Nothing has been posted at this point,
        // so they can all return to typing with the same message.
        try {
            xml = assinado(lote);
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception& e) {
            for (const NotaDoLote& n : lote)
                devolverNFe(n.id, n.numero, mensagemDe(e));
            return ultimo;
        }
    }
    frame::TRetornoManager envio;
    try {
        // The dividing line of the method: once this call starts, the authority may have the batch
        // even if an error comes back. That is why the handler below leaves the notes in
        // processing and does not call devolverNFe.
        const QString resposta = spdNFe_.EnviarNF(QStringLiteral("1"), xml, false);
        // The component can report an error as text in its answer. The word is looked for in any
        // letter case, before the answer is read as a receipt.
        if (resposta.toUpper().contains(QLatin1String("EXCEPTION")))
            validaException(resposta);
        envio = lerRetornoConsultaRecibo(resposta);
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error(mensagemDe(e).toStdString() + "\rAs NFe do lote ficaram em Processamento: utilize o "
                                                               "botão Resolver para consultá-las; não as envie novamente.");
    }
    exibirLog(QStringLiteral("Processando retorno..."), preto());
    const QString recibo = envio.recibo.trimmed();
    // 103 means the batch was received, not that any note was authorised. A receipt number is
    // needed as well, since without it there is nothing to consult; in both cases the notes stay
    // in processing with no receipt stored by this send.
    if (envio.situacao.trimmed() != QLatin1String("103") || recibo.isEmpty()) {
        exibirLog(envio.situacao.trimmed() + QStringLiteral(" - ") + envio.descricaoSituacao, vermelho());
        exibirLog(QStringLiteral("O lote não foi recebido: as NFe ficaram em Processamento até o botão Resolver."),
                  vermelho());
        return ultimo;
    }

    // The receipt: after the first wait, then while it is not processed, at most FNumeroTentativas more.
    frame::TRetornoRecibo resposta;
    // resposta is replaced only when the consultation and its reading both succeed. Until the
    // first success its cStat is empty, which the loop below takes as not processed yet, so one
    // failed call costs one attempt and not the batch.
    const auto consultarRecibo = [&] {
        try {
            resposta = lerRetornoLoteNFe(spdNFe_.ConsultarRecibo(recibo), int(lote.size()));
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception&) {
            // a receipt consultation that fails leaves the answer as it was
        }
    };
    // the wait before the first consultation is seconds long: the log says what it waits for
    exibirLog(QStringLiteral("Lote recebido (recibo %1): aguardando o processamento na SEFAZ...").arg(recibo), preto());
    ui::Application::instance().waitProcessingMessages(FEsperaPrimeiraConsultaNFe);
    consultarRecibo();
    // With FNumeroTentativas at 3 there are at most four consultations: the one above and three
    // here, each after its own wait. The loop stops at the first 104.
    for (int i = 0; resposta.cStat.trimmed() != QLatin1String("104") && i < FNumeroTentativas; ++i) {
        ui::Application::instance().waitProcessingMessages(FIntervaloConsultaSefaz);
        consultarRecibo();
    }

    // 104 says the batch was processed; whether a note was accepted is in its own element of
    // protNFe.
    if (resposta.cStat.trimmed() == QLatin1String("104")) {
        for (const frame::TRetornoManager& elemento : resposta.protNFe) {
            // An element without a key, with a key outside the batch or with one already answered
            // matches nothing and is skipped.
            auto nota = std::find_if(lote.begin(), lote.end(), [&](const NotaDoLote& n) {
                return !n.respondida && !elemento.chaveAcesso.isEmpty() && n.chave == elemento.chaveAcesso;
            });
            if (nota == lote.end())
                continue;
            nota->respondida = true;
            frame::TRetornoManager R;
            // R receives this note's id and its interpreted answer; gravarRespostaNFe later takes
            // the row to write from R itself.
            interpretarRetornoManager(nota->id, elemento, forma.descricao, false, R);
            const QString codigo = elemento.situacao.trimmed();
            // Both codes are duplicity answers and leave through the continue below, so they do
            // not reach gravarRespostaNFe, which would store the rejection as the note's state.
            // 204 concerns this same key, 539 a different key for the same numbering.
            if (codigo == QLatin1String("204") || codigo == QLatin1String("539")) {
                // Not a new answer about this note: it stays in processing with its receipt.
                emTransacaoNFe([&] { setarReciboNFe(nota->id, recibo); });
                exibirRetornoDocumento(R, QStringLiteral("NFe"));
                if (codigo == QLatin1String("204")) {
                    // The authority holds this key already: its state, never a second reception.
                    exibirLog(QStringLiteral("Consultando NFe ..."), preto());
                    // The result of the consultation replaces the duplicity answer, so ultimo
                    // carries the state the authority really holds.
                    R = resolverNFeDocumento(nota->id, nota->chave, consultarNFe(nota->chave, nota->id));
                } else {
                    const int id = nota->id;
                    // The lambda lets the other key be consulted under this note's id; the result
                    // is for the message, and this note's row keeps its situation.
                    informarDuplicidade(QStringLiteral("NFe"), nota->numero, elemento.descricaoSituacao,
                                        QStringLiteral("chNFe"),
                                        [&](const QString& outra) { return consultarNFe(outra, id); },
                                        QStringLiteral(" A NFe ficou em Processamento."));
                }
                ultimo = R;
                continue;
            }
            // The last argument allows one resend of a note that EPEC leaves in processing.
            gravarRespostaNFe(R, recibo, true);
            ultimo = R;
        }
        // With three notes and two answers, the third is handled here. Its stored receipt lets
        // resolverReciboNFe find it later, and keeps a 217 answer from putting it back in typing
        // while the batch may still bring it.
        for (const NotaDoLote& n : lote)
            if (!n.respondida) {
                emTransacaoNFe([&] { setarReciboNFe(n.id, recibo); });
                exibirLog(QStringLiteral("NFe %1 sem resposta no recibo %2: ficou em Processamento até o botão Resolver.")
                              .arg(n.numero, recibo),
                          vermelho());
            }
    } else {
        // The attempts ran out without a 104. Each note is written in a transaction of its own, so
        // a failure in one does not undo those before it. The receipt is kept for a later resolve.
        for (const NotaDoLote& n : lote)
            emTransacaoNFe([&] {
                setarReciboNFe(n.id, recibo);
                setarXMLNFe(n.id, arquivoNFeDaPasta(n.chave));
            });
        exibirLog(resposta.xMotivo, preto());
    }

    // Reached once the batch had a receipt, processed or not; the earlier returns skip this e-mail
    // step.
    db::Query* atual = selecionarNFe();
    verificaSelecaoReenviarEmail(*atual, true);
    gerenciaReenvioemails(*atual, true);
    return ultimo;
}

// Stores one answer and shows it. R is changed for the caller too: an authorisation without its
// file comes back as P. An empty recibo leaves the stored receipt alone.
void TF_eDoc_Nativo::gravarRespostaNFe(frame::TRetornoManager& R, const QString& recibo, bool reenvio)
{
    const int id = int(R.id_documento);
    // The folder is searched for situations A and G; other situations store no file. Of the two, a
    // missing file holds back only A.
    const QStringList xml = R.situacao == QLatin1String("A") || R.situacao == QLatin1String("G")
                                ? arquivoNFeDaPasta(R.chaveAcesso)
                                : QStringList();
    const QString semArquivo = aguardarArquivoAutorizado(R, xml, spdNFe_.UltimoArquivoAutorizado(R.chaveAcesso).erro);
    // Receipt, XML and situation go in together, so a failure between them cannot leave an
    // authorised row without its file. The log lines come after the commit and show what was
    // stored.
    emTransacaoNFe([&] {
        if (!recibo.isEmpty())
            setarReciboNFe(id, recibo);
        setarXMLNFe(id, xml);
        aplicarRetornoNFe(R, false);
    });
    exibirRetornoDocumento(R, QStringLiteral("NFe"));
    if (!semArquivo.isEmpty())
        exibirLog(semArquivo, vermelho());
    // An EPEC answer that leaves the note in processing: once more to the authoriser, after its store.
    if (R.situacao == QLatin1String("P") && R.EPEC && reenvio)
        enviarNFeUnica(QString::number(id), R.chaveAcesso);
}

// ---- the single resend and the EPEC batch

frame::TRetornoManager TF_eDoc_Nativo::enviarNFeUnica(const QString& id_nota, const QString&)
{
    const int id = id_nota.toInt();
    frame::TRetornoManager R;
    try {
        exibirLog(QStringLiteral("Envio NFe..."), preto());
        // Done before the text is built, so an error at any later step leaves the note in
        // processing and open to the resolve.
        setarSituacaoNFeProcessamento(id);
        TNFe nfe;
        nfe.id_nota = id;
        gerarTX2NFe(nfe, contextoTX2NFe());
        // The batch's text has no such closing line; here it is added after the note's own lines
        // and goes through the conversion with them.
        const QString texto = (nfe.NFe + QStringList{QStringLiteral("ignorarmodo=true")}).join(QStringLiteral("\r\n"));
        exibirLog(QStringLiteral("Enviando NFe...aguardando retorno da SEFAZ"), preto());
        const QString xml = spdNFe_.AssinarNota(
            spdNFe_.ConverterLoteParaXml(texto, fiscal::lkTXTDataSet, QStringLiteral("pl_009o"), false));
        const QString resposta = spdNFe_.EnviarNF(QStringLiteral("1"), xml, false);
        if (resposta.toUpper().contains(QLatin1String("EXCEPTION")))
            validaException(resposta);
        const frame::TRetornoManager envio = lerRetornoConsultaRecibo(resposta);
        exibirLog(QStringLiteral("Processando retorno..."), preto());
        // No answer was interpreted, so the default R is returned. The number for the message is
        // read from the row, as this method receives only the id.
        if (envio.situacao.trimmed() != QLatin1String("103")) {
            exibirLog(QStringLiteral("NFe %1: %2 - %3. A NFe ficou em Processamento.")
                          .arg(lerLinhaNFe(id).numero, envio.situacao.trimmed(), envio.descricaoSituacao),
                      vermelho());
            return R;
        }
        const QString recibo = envio.recibo.trimmed();
        // One consultation, without the waits and repeats of the batch. If the answer brings no
        // elements the loop does not run and R stays at its default.
        const frame::TRetornoRecibo resposta2 = lerRetornoLoteNFe(spdNFe_.ConsultarRecibo(recibo), 1);
        for (const frame::TRetornoManager& elemento : resposta2.protNFe) {
            if (elemento.chaveAcesso.isEmpty())
                continue;
            interpretarRetornoManager(id, elemento, obterFormaEmissaoNFe().descricao, false, R);
            // With false, the answer to a resend cannot start another resend.
            gravarRespostaNFe(R, recibo, false);
        }
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error(mensagemDe(e).toStdString());
    }
    return R;
}

// Runs from the query's current row to its end, so the caller decides where it starts. The notes
// are not built or signed again: the stored signed texts are wrapped in a batch and posted.
void TF_eDoc_Nativo::enviar_nfeEpec_completo(db::Query& notas)
{
    try {
        std::vector<QByteArray> assinadas;
        QList<QPair<int, QString>> ids;
        for (; !notas.eof(); notas.next()) {
            QByteArray nfe = textoDe(notas, "ARQUIVO_NFE").toUtf8();
            // The stored note as it was signed, without its declaration, inside the batch.
            if (nfe.startsWith("<?xml"))
                nfe = nfe.mid(nfe.indexOf("?>") + 2).trimmed();
            // Apart from the declaration and outer blanks the text must stay as stored, because a
            // change in the signed content would break its signature. The declaration has to go
            // since XML allows it only at the start of a document.
            assinadas.push_back(nfe);
            // Keeps the id beside the key, because the answers name notes by key and the rows are
            // written by id.
            ids << qMakePair(int(notas.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger()), textoDe(notas, "CHAVE_ACESSO"));
        }
        if (assinadas.empty())
            return;
        const QString resposta = spdNFe_.EnviarNF(QStringLiteral("1"), QString::fromUtf8(fiscal::nfeBatch(QStringLiteral("1"), assinadas)), false);
        if (resposta.toUpper().contains(QLatin1String("EXCEPTION")))
            validaException(resposta);
        const frame::TRetornoManager envio = lerRetornoConsultaRecibo(resposta);
        exibirLog(QStringLiteral("Processando retorno..."), preto());
        // Without a 103 there is no receipt to consult, and the method ends with the rows as they
        // were.
        if (envio.situacao.trimmed() != QLatin1String("103"))
            return;
        const QString recibo = envio.recibo.trimmed();
        const frame::TRetornoRecibo r = lerRetornoLoteNFe(spdNFe_.ConsultarRecibo(recibo), int(assinadas.size()));
        for (frame::TRetornoManager elemento : r.protNFe) {
            const auto it = std::find_if(ids.begin(), ids.end(),
                                         [&](const QPair<int, QString>& p) { return p.second == elemento.chaveAcesso; });
            if (elemento.chaveAcesso.isEmpty() || it == ids.end())
                continue;
            frame::TRetornoManager R;
            interpretarRetornoManager(it->first, elemento, obterFormaEmissaoNFe().descricao, false, R);
            // Each answer may lead to one single resend of its note, as in the normal batch.
            gravarRespostaNFe(R, recibo, true);
        }
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error(mensagemDe(e).toStdString());
    }
}

// ---- resolve

void TF_eDoc_Nativo::resolverNFeFacade(db::Query& Q_Notas)
{
    RichProgresso_->clear();
    // Code 1 is the normal emission; in any other form the method ends before a row is read or
    // changed.
    if (obterFormaEmissaoNFe().codigo != 1) {
        ui::messageDlg(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"), ui::mtWarning,
                       ui::mbOK);
        return;
    }
    if (Q_Notas.active())
        Q_Notas.first();
    // The receipt road is tried first and settles several notes with one consultation. False means
    // it wrote nothing, and the road by key below takes over.
    const bool peloRecibo = Q_Notas.active() && !Q_Notas.isEmpty() && resolverReciboNFe(Q_Notas);
    if (!peloRecibo) {
        if (!validarOperacaoNFe(QStringLiteral("R")))
            return;
        // Back to the first row, because resolverNotasDaSelecao works from the current one. The
        // key is then read from each note's row and not from the list, which may be older.
        Q_Notas.first();
        resolverNotasDaSelecao(
            *this, Q_Notas, [this](int id, db::Query&) { return lerLinhaNFe(id).chave; },
            [this](int id, const QString& chave) {
                exibirLog(QStringLiteral("Consultando NFe ..."), preto());
                resolverNFeDocumento(id, chave, consultarNFe(chave, id));
            });
    }
    // Follows both roads, but not a refusal by validarOperacaoNFe.
    depoisDoResolveNFe(Q_Notas);
}

// False sends the caller to the road by key: no receipt, a note not in processing, a single note
// on the receipt, a failed consultation, a batch not yet processed or a refused question. True
// means the user agreed and the answers were worked through, even if an error cut them short.
bool TF_eDoc_Nativo::resolverReciboNFe(db::Query& Q_Notas)
{
    struct NotaRecibo {
        int id = 0;
        QString chave, situacao;
    };
    QList<NotaRecibo> notas;
    frame::TRetornoRecibo resposta;
    try {
        const LinhaNFe atual = lerLinhaNFe(int(Q_Notas.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger()));
        if (atual.recibo.isEmpty() || atual.situacao != QLatin1String("P"))
            return false;
        db::Query q(QStringLiteral("Q_NotasRecibo"));
        // Takes in the notes that share the receipt, whether or not they are in the selection and
        // whatever their situation; those not in processing are left out further down.
        q.setSql(QStringLiteral("SELECT ID_NOTA_FISCAL, CHAVE_ACESSO, SITUACAO FROM TALMO_NFE.NOTA_FISCAL "
                                "WHERE NUMERO_RECIBO = :NUMERO_RECIBO ORDER BY ID_NOTA_FISCAL"));
        q.paramByName(QStringLiteral("NUMERO_RECIBO")).setAsString(atual.recibo);
        q.open();
        for (; !q.eof(); q.next())
            notas << NotaRecibo{int(q.field(0).asInteger()), q.field(1).asString().trimmed(), q.field(2).asString().trimmed()};
        if (notas.size() <= 1)
            return false;
        // Consulted before the user is asked, so the question appears only with a processed answer
        // at hand.
        resposta = lerRetornoLoteNFe(spdNFe_.ConsultarRecibo(atual.recibo), int(notas.size()));
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception&) {
        // Nothing has been written so far, so an error here can simply fall back to the road by
        // key.
        return false;
    }
    if (resposta.cStat.trimmed() != QLatin1String("104"))
        return false;
    if (ui::messageDlg(QStringLiteral("Deseja resolver todos os documentos em \"Processamento\" deste mesmo Lote/Recibo?"),
                       ui::mtConfirmation, ui::mbYesNo)
        != ui::mrYes)
        return false;
    try {
        for (const frame::TRetornoManager& elemento : resposta.protNFe) {
            const auto it = std::find_if(notas.begin(), notas.end(), [&](const NotaRecibo& n) {
                return !elemento.chaveAcesso.isEmpty() && n.chave == elemento.chaveAcesso;
            });
            if (it == notas.end())
                continue;
            // Read again at its turn, because the row may have changed since the list was made,
            // for instance while the question was open.
            const LinhaNFe linha = lerLinhaNFe(it->id);
            if (linha.situacao != QLatin1String("P"))
                continue;
            if (linha.eventoPendente) {
                // the receipt knows only the authorisation: the key's consultation knows the event
                exibirLog(QStringLiteral("Consultando NFe ..."), preto());
                resolverNFeDocumento(it->id, it->chave, consultarNFe(it->chave, it->id));
            } else {
                // Brings the receipt's element to the form consultarNFe returns, so
                // resolverNFeDocumento handles both sources alike.
                resolverNFeDocumento(it->id, it->chave, converterRetornoSefaz(elemento, it->id));
            }
            exibirLog(QString(), preto());
        }
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        // The error ends the remaining notes, and those already stored stay so. The method still
        // returns true, so the caller does not start over by key.
        exibirLog(mensagemDe(e), vermelho());
    }
    return true;
}

// Applies a consulted answer to one note, for the duplicity case of the batch and for both resolve
// roads. It works on a copy of C and returns it as adjusted. Errors other than Abort become a red
// line, so the caller's loop can go on to the next note.
frame::TRetornoManager TF_eDoc_Nativo::resolverNFeDocumento(int id_nota, const QString& chave,
                                                            const frame::TRetornoManager& C)
{
    frame::TRetornoManager R = C;
    try {
        R.id_documento = id_nota;
        // An empty situation counts as pending too, so an answer that says nothing of the note's
        // state puts it in processing and not in typing.
        static const QStringList pendentes = {QStringLiteral("P"), QString(), QStringLiteral("REGISTRADA"),
                                              QStringLiteral("ENVIADA"), QStringLiteral("RECEBIDA")};
        if (pendentes.contains(R.situacao)) {
            exibirLog(QStringLiteral("Setando parâmetros ..."), preto());
            exibirLog(QStringLiteral("Resolvendo NFe..."), preto());
            // Still pending at the authority: processing again, never sent again from here.
            R.situacao = QStringLiteral("P");
        }
        exibirLog(QStringLiteral("Processando retorno..."), preto());
        // Must come before the key is assigned below, which would hide the difference. An answer
        // without a key is taken as being about the key asked.
        if (!R.chaveAcesso.isEmpty() && R.chaveAcesso != chave) {
            exibirLog(QStringLiteral("NFe %1: a resposta da SEFAZ é da chave %2, não da chave %3 desta NFe; nada foi "
                                     "gravado.")
                          .arg(R.numero_documento, R.chaveAcesso, chave),
                      vermelho());
            return R;
        }
        R.chaveAcesso = chave;
        if (R.situacao == QLatin1String("D") && R.codigoRetorno.trimmed() == QLatin1String("217")) {
            // Unknown to the authority: typing again only when no batch may still be bringing it (a receipt, or
            // a station that took it moments ago); then its kept signed copy goes too.
            const LinhaNFe linha = lerLinhaNFe(id_nota);
            // Without a receipt, a note taken 3 minutes ago stays in processing, while one taken
            // 25 minutes ago keeps D. With a receipt it stays in processing however old it is.
            if (!linha.recibo.isEmpty() || linha.tomadaHaPouco) {
                R.situacao = QStringLiteral("P");
                exibirLog(QStringLiteral("NFe %1: a SEFAZ ainda não conhece a chave %2, mas %3: a NFe fica em Processamento. "
                                         "Utilize o botão Resolver de novo em alguns minutos.")
                              .arg(linha.numero, chave,
                                   linha.recibo.isEmpty()
                                       ? QStringLiteral("ela foi tomada para envio há pouco (outra estação pode estar "
                                                        "enviando)")
                                       : QStringLiteral("ela está no lote do recibo ") + linha.recibo),
                          vermelho());
            } else {
                spdNFe_.DescartarNFeAssinada(chave);
            }
        }
        if (R.situacao == QLatin1String("C")) {
            // The cancellation's event file the consultation wrote; the whole answer when there is none.
            QFile f(spdNFe_.UltimoArquivoCancelamento(chave).arquivo);
            // No file name, or a file that does not open, leaves xmlDestinatario with what the
            // answer brought.
            if (!f.fileName().isEmpty() && f.open(QIODevice::ReadOnly))
                R.xmlDestinatario = QString::fromUtf8(f.readAll());
        }
        // A row that already has its XML is not searched for in the folder, and its A stands.
        // Without one, a file found is stored along with A, and a missing file turns A into P with
        // the red line.
        const bool semXml = !lerLinhaNFe(id_nota).comXml;
        const QStringList xml = semXml ? arquivoNFeDaPasta(chave) : QStringList();
        const QString semArquivo =
            semXml ? aguardarArquivoAutorizado(R, xml, spdNFe_.UltimoArquivoAutorizado(chave).erro) : QString();
        // The XML and the situation are committed together, for the same reason as in
        // gravarRespostaNFe.
        emTransacaoNFe([&] {
            setarXMLNFe(id_nota, xml);
            aplicarRetornoNFe(R, false);
        });
        exibirRetornoDocumento(R, QStringLiteral("NFe"));
        if (!semArquivo.isEmpty())
            exibirLog(semArquivo, vermelho());
        // Tested after the store, since enviarNFeUnica writes the same row and its result must be
        // the later one.
        if (R.situacao == QLatin1String("P") && R.EPEC)
            enviarNFeUnica(QString::number(id_nota), chave);
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog(mensagemDe(e), vermelho());
    }
    return R;
}

frame::TRetornoManager TF_eDoc_Nativo::consultarNFe(const QString& chave, int id_nota)
{
    // A note sent through SVC is known to the normal authority only later: it is asked at its SVC.
    const auto modo = qScopeGuard([this, antes = spdNFe_.ModoOperacao()] { spdNFe_.setModoOperacao(antes); });
    // The component is shared with the sends, so the mode set here must not outlast the call; the
    // guard puts the former one back even when the consultation throws. A key with 7 at the
    // emission digit is asked at SVC-RS, and the next send uses the earlier mode again.
    spdNFe_.setModoOperacao(modoConsultaNFe(chave));
    const QString retorno = spdNFe_.ConsultarNF(chave);
    frame::TRetornoManager I = lerRetornoConsultaDocumento(retorno, chave, QStringLiteral("chNFe"));
    if (I.chaveAcesso.isEmpty())
        I.chaveAcesso = chave;
    // By now an answer that named no key carries the one asked, while a different key it did name
    // is kept, so the caller can notice the mismatch.
    return converterRetornoSefaz(I, id_nota);
}

// ---- the NFe's cells on the component road

std::unique_ptr<DocumentoGerenciado> documentoNativoNFe(TF_eDoc_Base& janela)
{
    // The caller owns the object, which works on the given window and so must not outlive it.
    return std::make_unique<DocumentoNFe>(janela);
}

} // namespace edoc
