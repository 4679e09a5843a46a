// The native manager's CTe send and resolve through its CTe component.
#include "edoc/api/reply_readers.h"
#include "edoc/control/retorno_sefaz.h"
#include "edoc/control/tx2_text.h"
#include "edoc/kinds/cte/documento.h"
#include "edoc/kinds/cte/envio_selecao.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "frame/routines/log_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/messages.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/tab_sheet.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <functional>

namespace edoc {

namespace {

using frame::vermelho;
using frame::preto;

using frame::mensagemDe;

// The component's mode for an emission form of the list (Normal for any other).
fiscal::TModoOperacao modoDaForma(int codigo)
{
    // Codes 7 and 8 pick the two SVC modes. The code comes from the chosen form on a send and from
    // a digit of the access key on a query, so both must keep the same numbering.
    switch (codigo) {
    case 7: return fiscal::moSVCRS;
    case 8: return fiscal::moSVCSP;
    default: return fiscal::moNormal;
    }
}

// The mode the component had, back on every way out.
auto restaurarModoEnvio(fiscal::TspdCTe& c)
{
    // The mode is copied when this is called, so call it before setModoOperacao and keep the
    // result in a named variable; a discarded guard would restore at once.
    return qScopeGuard([&c, modo = c.ModoOperacao()] { c.setModoOperacao(modo); });
}

} // namespace

// ---- send

bool TF_eDoc_Nativo::verificaModoEnvioCTe(const TFormaEmissao& forma)
{
    // Forms 2, 3 and 5 are refused with a warning. Any other code passes, and modoDaForma then
    // sends it as Normal unless it is 7 or 8.
    if (forma.codigo != 2 && forma.codigo != 3 && forma.codigo != 5)
        return true;
    ui::messageDlg(QStringLiteral("Atenção! O componente de CTe não transmite no modo %1!\r"
                                  "Escolha o modo Normal ou o de contingência SVC para prosseguir. ")
                       .arg(forma.descricao),
                   ui::mtWarning, ui::mbOK);
    return false;
}

void TF_eDoc_Nativo::enviarCTeSelecionados(db::Query& selecao)
{
    // The check comes before the log is cleared, so a refused selection leaves the earlier lines
    // readable. Endorsement runs once, after the whole batch, and is skipped when an exception
    // leaves enviarLoteCTe.
    naSelecaoCTe(*this, selecao, [&] {
        if (!verificaSelecaoEnvioCTe(QStringLiteral("E")))
            return;
        RichProgresso_->clear();
        enviarLoteCTe(selecao);
        exibirLog(QString(), preto());
        processarAverbacaoSeguro(selecao, false);
    });
}

frame::TRetornoManager TF_eDoc_Nativo::enviarLoteCTe(db::Query& selecao)
{
    // Read once, so the whole batch goes out in one mode even if the window's form changes
    // meanwhile.
    const TFormaEmissao forma = obterFormaEmissaoCTe();
    const auto modo = restaurarModoEnvio(spdCTe_);
    spdCTe_.setModoOperacao(modoDaForma(forma.codigo));
    frame::TRetornoManager R;
    for (const CTeSelecionado& s : ctesNaOrdemDaGrade(*this, selecao)) {
        const qint64 id = s.id_cte;
        TCTe cte;
        cte.id_cte = int(id);
        cte.chave_acesso = s.chave;
        // A CTe failing its tag checks is left as it is, with the checks' lines; the others go on.
        if (!validarTagsCTe(s.chave, double(id), escreveLog()))
            continue;
        // Marked before the XML is built and posted, so a send that is interrupted leaves the CTe
        // in processing and not in typing, where it could be sent twice.
        if (!marcarCTeEmProcessamento(*this, s, &cte))
            continue;
        // The lines of a send are written when the post starts, after every local check passed.
        bool postado = false;
        // The callback refers to locals of this iteration; the guard below removes it on every way
        // out, before those locals are gone.
        spdCTe_.setAoPostar([&](const QString&) {
            postado = true;
            exibirLog(QStringLiteral("CTe ") + s.numero + QStringLiteral(" enviado a SEFAZ."), preto());
            exibirLog(QStringLiteral("CTe ") + s.numero + QStringLiteral(" aguardando retorno da SEFAZ"), preto());
        });
        const auto semAviso = qScopeGuard([this] { spdCTe_.setAoPostar({}); });

        frame::TRetornoManager I;
        try {
            gerarTX2CTe(cte);
            const QString tx2 = QStringLiteral("Formato=tx2\r\n") + textoTX2(cte.CTe);
            const QString xml = spdCTe_.AssinarCT(spdCTe_.GerarXMLporTX2(tx2));
            const QString retorno = spdCTe_.EnviarCTSincrono(xml);
            // An error can come back as reply text instead of a thrown exception. It is handed to
            // validaException before the text is read as a receipt.
            if (retorno.toUpper().contains(QLatin1String("EXCEPTION")))
                validaException(retorno);
            I = lerRetornoConsultaRecibo(retorno);
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception& e) {
            const auto* falha = dynamic_cast<const fiscal::FiscalError*>(&e);
            // A FiscalError says itself whether the document may have arrived. For any other
            // exception the post decides: a failure while building the tx2 leaves postado false,
            // so the CTe returns to typing.
            const bool talvezChegou = falha ? falha->mayHaveArrived() : postado;
            if (!talvezChegou) {
                // Refused here, nothing reached the authority: back in typing, and the batch goes on.
                setarSituacaoCTeDigitacao(cte.id_cte);
                exibirLog(QStringLiteral("CTe %1 não foi enviado: %2").arg(s.numero, mensagemDe(e)), vermelho());
                exibirLog(QString(), preto());
                continue;
            }
            // Whether the authority got it is not known: never sent again, only consulted.
            exibirLog(mensagemDe(e), vermelho());
            exibirCTeSemResposta(*this, s.numero);
            // In doubt although the post callback never ran: only this CTe is left waiting and the
            // batch goes on. After a real post the error is rethrown, which skips the remaining
            // CTes and the e-mail step.
            if (!postado) {
                exibirLog(QString(), preto());
                continue;
            }
            throw;
        }
        // A reply that names no key is taken as this CTe's, otherwise the key comparison in
        // aplicarResultadoCTe would reject it. A different key that is present stays and is
        // rejected there.
        if (I.chaveAcesso.isEmpty())
            I.chaveAcesso = s.chave;

        try {
            interpretarRetornoManager(cte.id_cte, I, forma.descricao, false, R);
            // Taken from the raw reply, because the tests below need the numeric code while
            // R.situacao holds letters such as "A" or "P".
            const QString codigo = I.situacao.trimmed();
            if (!aplicarResultadoCTe(R, s.chave, false))
                continue;
            if (codigo == QLatin1String("204")) {
                // The authority holds this key already: its state, never a second reception.
                exibirLog(QString(), preto());
                // The query's result replaces the rejected send's, and resolverCTe stores and
                // shows it.
                R = resolverCTe(cte.id_cte, s.chave);
            } else if (codigo == QLatin1String("539")) {
                // The other key is consulted for the message only; its state isn't stored on this
                // CTe.
                informarDuplicidade(QStringLiteral("CTe"), s.numero, I.descricaoSituacao, QStringLiteral("chCTe"),
                                    [&](const QString& outra) { return consultarCTe(outra, double(id)); });
            }
            exibirLog(QString(), preto());
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception& e) {
            // The authority has answered by now, so an error in storing or showing is logged and
            // the next CTe still goes out.
            exibirLog(mensagemDe(e), vermelho());
        }
    }

    // Here true marks the e-mail that follows an authorisation; the resend asked for by the user
    // passes false.
    db::Query* atual = selecionarCTe();
    verificaSelecaoReenviarEmailCTe(*atual, true);
    gerenciaReenvioEmailsCte(*atual, true);
    return R;
}

QStringList TF_eDoc_Nativo::arquivoAutorizadoCTe(const QString& chave, const QString& protocolo) const
{
    // An empty list means no usable file: no folder set, a file that can't be opened, or one with
    // another protocol.
    if (spdCTe_.DiretorioXmlTomadorServico().isEmpty())
        return {};
    QFile arquivo(QDir(spdCTe_.DiretorioXmlTomadorServico()).filePath(chave + QStringLiteral("-cte.xml")));
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    const QString texto = QString::fromUtf8(arquivo.readAll());
    // The file of another authorisation is not this protocol's document.
    if (protocolo.isEmpty() || extrairValorTag(texto, QStringLiteral("<nProt"), QStringLiteral("</nProt")) != protocolo)
        return {};
    return {texto};
}

namespace {

// Whether the CTe's row holds an authorised file already.
bool cteComArquivo(int id_cte)
{
    db::Query q(QStringLiteral("Q_CTeComArquivo"));
    q.setSql(QStringLiteral("SELECT COALESCE(TRIM(ARQUIVO_CTE), '') <> '' COM_ARQUIVO FROM TALMO_FIS.CTE WHERE ID_CTE = :ID_CTE"));
    q.paramByName(QStringLiteral("ID_CTE")).setAsInteger(id_cte);
    q.open();
    // A missing row counts as no file, and so does a null or blank column.
    return !q.isEmpty() && q.fieldByName(QStringLiteral("COM_ARQUIVO")).asBoolean();
}

} // namespace

// Stores and shows one interpreted reply, for send and resolve alike. True means the reply was
// stored, not that the CTe was authorised: an "A" turned into "P" also returns true. False means
// the key didn't match and nothing was written.
bool TF_eDoc_Nativo::aplicarResultadoCTe(frame::TRetornoManager& r, const QString& chave, bool resolvendo)
{
    if (r.chaveAcesso != chave) {
        exibirLog(QStringLiteral("CTe %1: a resposta da SEFAZ é da chave %2, não da chave %3 deste CTe; nada foi gravado.")
                      .arg(r.numero_documento, r.chaveAcesso, chave),
                  vermelho());
        return false;
    }
    QStringList xml;
    bool semArquivo = false;
    if (r.situacao == QLatin1String("A")) {
        // With no file in the folder but one already in the row, the state stays "A" and the empty
        // list gives the store no new XML.
        xml = arquivoAutorizadoCTe(chave, r.protocolo);
        // Never authorised here without the authorised file: in processing until the resolve stores it.
        semArquivo = xml.isEmpty() && !cteComArquivo(int(r.id_documento));
        if (semArquivo)
            r.situacao = QStringLiteral("P");
    } else if (r.situacao == QLatin1String("C")) {
        // The cancellation's distribution file as the query lists it; the whole answer when it lists none.
        QString proc;
        // Failing to extract the event must not stop the cancellation from being stored; proc
        // stays empty and the whole answer is used.
        try {
            proc = procEventoDaConsulta(r.xmlDestinatario, QStringLiteral("110111"));
        } catch (const std::exception&) {
        }
        r.XML = QStringList{proc.isEmpty() ? r.xmlDestinatario : proc};
    }
    gravarRetornoCTe(*this, r, resolvendo, xml);
    exibirRetornoCTe(r);
    // Logged after the store, so the user reads about the missing file once the "P" is saved.
    if (semArquivo) {
        const QString motivo = spdCTe_.UltimoArquivoAutorizado().erro;
        exibirLog(QStringLiteral("CTe %1 autorizado, mas o XML autorizado (%2-cte.xml) não está na pasta do "
                                 "componente: o CTe ficou em Processamento sem o seu XML.%3 Utilize o botão Resolver "
                                 "para gravá-lo.")
                      .arg(r.numero_documento, chave, motivo.isEmpty() ? QString() : QStringLiteral(" ") + motivo),
                  vermelho());
    }
    return true;
}

void TF_eDoc_Nativo::informarDuplicidade(const QString& tipo, const QString& numero, const QString& motivo,
                                         const QString& marcador,
                                         const std::function<frame::TRetornoManager(const QString&)>& consultar,
                                         const QString& complemento)
{
    // Finds the other key in the authority's own message: "chCTe:" followed by optional spaces and
    // 44 digits yields those digits. A shorter number doesn't match and gives an empty string.
    const QRegularExpression chaveCitada(marcador + QStringLiteral(":\\s*([0-9]{44})"));
    const QString outra = chaveCitada.match(motivo).captured(1);
    if (outra.isEmpty()) {
        exibirLog(QStringLiteral("%1 %2: a SEFAZ já tem este número com outra chave de acesso, que ela não informou.%3")
                      .arg(tipo, numero, complemento),
                  vermelho());
        return;
    }
    QString estado;
    try {
        const frame::TRetornoManager r = consultar(outra);
        estado = r.codigoRetorno.trimmed() + QStringLiteral(" ") + r.descricaoRetorno;
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        // A failed query becomes part of the line, so the user still learns the other key.
        estado = QStringLiteral("não consultada: ") + mensagemDe(e);
    }
    exibirLog(QStringLiteral("%1 %2: a SEFAZ já tem este número com a chave %3 (situação: %4).%5")
                  .arg(tipo, numero, outra, estado, complemento),
              vermelho());
}

// ---- resolve

void TF_eDoc_Nativo::resolverCTeSelecionados(db::Query& selecao)
{
    // The empty function means nothing has to run before the first CTe. Endorsement follows once
    // all are resolved.
    resolverSelecaoCTe(
        *this, selecao, {}, [this](const CTeSelecionado& c) { resolverCTe(c.id_cte, c.chave); },
        [&] { processarAverbacaoSeguro(selecao, false); });
}

// Asks for the CTe's current state and stores it, without sending the document. Errors other than
// an abort end up in the log, so a caller's batch continues and gets whatever R held by then.
frame::TRetornoManager TF_eDoc_Nativo::resolverCTe(int id_cte, const QString& chave)
{
    frame::TRetornoManager R;
    try {
        exibirLog(QStringLiteral("Consultando CTe ..."), preto());
        R = consultarCTe(chave, id_cte);
        // The empty entry also catches a reply without a situation. These states keep their
        // description as it came; any other state with an empty one gets the default text.
        static const QStringList pendentes = {QStringLiteral("P"), QString(), QStringLiteral("REGISTRADA"),
                                              QStringLiteral("ENVIADA"), QStringLiteral("REJEITADA")};
        if (pendentes.contains(R.situacao)) {
            exibirLog(QStringLiteral("Setando parâmetros ..."), preto());
            exibirLog(QStringLiteral("Resolvendo CTe..."), preto());
        } else if (R.descricaoRetorno.isEmpty()) {
            R.descricaoRetorno = QStringLiteral("CTe Resolvido, faça as correções e transmita novamente");
        }
        exibirLog(QStringLiteral("Processando retorno..."), preto());
        aplicarResultadoCTe(R, chave, true);
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog(mensagemDe(e), vermelho());
    }
    return R;
}

frame::TRetornoManager TF_eDoc_Nativo::consultarCTe(const QString& chave, double id_cte)
{
    // A CTe sent through SVC is known to the normal authority only later: it is asked at its SVC.
    const auto modo = restaurarModoEnvio(spdCTe_);
    // The mode comes from the key, not from the form now chosen in the window. Index 34 is the
    // 35th character: "7" asks SVCRS, "8" asks SVCSP, and any other digit or a key too short asks
    // the normal authority.
    spdCTe_.setModoOperacao(modoDaForma(chave.mid(34, 1).toInt()));
    const QString retorno = spdCTe_.ConsultarCT(chave);
    const frame::TRetornoManager I = lerRetornoConsultaDocumento(retorno, chave);
    return converterRetornoSefaz(I, id_cte);
}

} // namespace edoc
