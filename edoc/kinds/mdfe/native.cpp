// The native manager's MDFe send and resolve through its MDFe component: each ticked manifest taken from
// typing, its TX2 text converted, signed and sent synchronously, the reply stored with its XML in one
// transaction; a lost reply is never sent again, only consulted by "Resolver".
#include "edoc/api/reply_readers.h"
#include "edoc/control/retorno_sefaz.h"
#include "edoc/control/tx2_text.h"
#include "edoc/kinds/mdfe/documento.h"
#include "edoc/kinds/mdfe/mdfe_envio.h"
#include "edoc/kinds/mdfe/mdfe_eventos.h"
#include "edoc/kinds/mdfe/mdfe_regras.h"
#include "edoc/kinds/mdfe/mdfe_tx2_builder.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/log_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/ui/abort.h"
#include "platform/ui/label.h"
#include "platform/ui/rich_log.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <functional>

namespace edoc {

namespace {

using frame::mensagemDe;
using frame::preto;
using frame::vermelho;

// Whether the manifest's row holds an authorised XML already.
bool mdfeComArquivo(int id_mdfe)
{
    // The emptiness test runs in the database, so the XML itself is not fetched. A null, empty or
    // blank-only column gives false, and a missing row gives false through the isEmpty test.
    db::Query q(QStringLiteral("Q_MDFeComArquivo"));
    q.setSql(QStringLiteral("SELECT COALESCE(TRIM(ARQUIVO_MDFE), '') <> '' COM_ARQUIVO FROM TALMO_FIS.MDFE WHERE ID_MDFE = :ID_MDFE"));
    q.paramByName(QStringLiteral("ID_MDFE")).setAsInteger(id_mdfe);
    q.open();
    return !q.isEmpty() && q.fieldByName(QStringLiteral("COM_ARQUIVO")).asBoolean();
}

// The e-mail through the MDFe component: the DAMDFE exported, one message per address.
class CorreioMDFeNativo : public CorreioMDFe {
public:
    // Keeps a reference only: the component must outlive this object.
    explicit CorreioMDFeNativo(fiscal::TspdMDFe& componente)
        : c(componente)
    {
    }
    void prepararAnexos(TF_eDoc_Base& j, const QString& chave, const QString& numero, const QStringList& xml) override
    {
        // The list is joined before it is tested, so a list holding only blank lines fails like an
        // empty one. The error is raised before any file is written.
        const QString texto = xml.join(QLatin1Char('\n'));
        if (texto.trimmed().isEmpty())
            throw std::runtime_error(
                QStringLiteral("MDFe %1: o XML autorizado não está gravado no manifesto; o e-mail não foi enviado.")
                    .arg(numero)
                    .toStdString());
        // The key is appended directly to this text below, so the folder must already end with its
        // separator.
        const QString pasta = j.GetNomeDiretorioTemp();
        if (pasta.isEmpty())
            throw std::runtime_error("A pasta temporária do usuário não está disponível para os anexos do e-mail.");
        // The two paths stay in members because enviar reads them from there, so this method must
        // run first for each manifest. The key in the names keeps the files of two manifests
        // apart.
        arquivoPdf = pasta + chave + QStringLiteral(".pdf");
        arquivoXml = pasta + chave + QStringLiteral(".xml");
        TF_eDoc_Base::gravarArquivo(arquivoXml, texto.toUtf8());
        c.ExportarMDFe(texto, QString(), 1, arquivoPdf);
    }
    QString enviar(const fiscal::TEmailSettings& email, const QString&) override
    {
        // The caller's settings are const and replace the component's as a whole.
        // ArquivoCertificadosAC is copied over from the component first, otherwise the assignment
        // would lose it.
        fiscal::TEmailSettings e = email;
        e.ArquivoCertificadosAC = c.EmailSettings().ArquivoCertificadosAC;
        c.EmailSettings() = e;
        c.EnviaEmailXMLMDFe(arquivoXml, arquivoPdf, e.EmailDestinatario);
        return {};
    }

private:
    fiscal::TspdMDFe& c;
    QString arquivoXml, arquivoPdf;
};

// The native steps of the send flow that EnvioMDFe runs. One object handles all the manifests of
// an operation, and semArquivo_ carries a finding about the current manifest from xmlDoRetorno to
// depoisDeExibir.
class EnvioMDFeNativo : public EnvioMDFe {
public:
    explicit EnvioMDFeNativo(TF_eDoc_Nativo& janela)
        : EnvioMDFe(janela)
        , c(janela.spdMDFe_)
    {
    }

    frame::TRetornoManager consultarMDFe(const QString& chave, int id_mdfe) override;

protected:
    void enviarLoteMDFe(const QList<MDFeSelecionado>& mdfes) override;
    QStringList xmlDoRetorno(frame::TRetornoManager& r, const MDFeSelecionado& m) override;
    void depoisDeExibir(const frame::TRetornoManager& r, const MDFeSelecionado& m) override;

private:
    // Each call consumes a sequence value, so the send calls it once and all manifests of the run
    // share the number.
    qint64 gerarNumeroLoteMDFe() { return qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_fis.sq_mdfe_numero_lote"))); }
    // The key's "-mdfe.xml" of the component's folder when it is this protocol's document.
    QStringList arquivoAutorizadoMDFe(const QString& chave, const QString& protocolo) const;
    // Only writes the message; it changes no row, so the manifest keeps the state it has.
    void semResposta(const QString& numero)
    {
        j.exibirLog(QStringLiteral("MDFe %1 ficou em Processamento sem a resposta da SEFAZ. Utilize o botão Resolver "
                                   "para consultá-lo; não o envie novamente.")
                        .arg(numero),
                    vermelho());
    }

    fiscal::TspdMDFe& c;
    // Set anew by each xmlDoRetorno call and read by depoisDeExibir, so the two must run in that
    // order for the same manifest.
    bool semArquivo_ = false; // authorised, its file missing: kept in processing
};

// Each manifest is sent and its reply applied within one turn of the loop. If the third of five
// throws, the first two are already handled, the last two were never taken and the e-mail step at
// the end does not run.
void EnvioMDFeNativo::enviarLoteMDFe(const QList<MDFeSelecionado>& mdfes)
{
    j.exibirLog(QStringLiteral("Montando lote de envio MDFe..."), preto());
    const qint64 lote = gerarNumeroLoteMDFe();
    const TFormaEmissao forma = j.obterFormaEmissaoMDFe();
    const QString motivo = j.obterMotivoContingencia();
    // Restores the component's mode on every way out, exceptions included. The component outlives
    // this send, so contingency mode would otherwise carry over to the next operation. The old
    // mode is captured before the line below changes it.
    const auto modo = qScopeGuard([this, antes = c.ModoOperacao()] { c.setModoOperacao(antes); });
    c.setModoOperacao(forma.codigo == 2 ? fiscal::moContingencia : fiscal::moNormal);
    frame::TRetornoManager R;
    for (const MDFeSelecionado& m : mdfes) {
        TMDFe mdfe;
        mdfe.id_mdfe = m.id_mdfe;
        mdfe.chave_acesso = m.chave;
        // A manifest that could not be taken is skipped and the others go on.
        if (!tomarMDFeParaEnvio(m, mdfe, forma, motivo))
            continue;
        j.exibirLog(QStringLiteral("MDFe ") + m.numero + QStringLiteral(" adicionado ao lote."), preto());
        j.exibirLog(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"), preto());

        // Declared inside the loop so that each manifest starts with false; the component's
        // callback turns it true when it posts.
        bool postado = false;
        c.setAoPostar([&](const QString&) { postado = true; });
        // The callback refers to this turn's local flag, so it is removed before the flag goes out
        // of scope, also on continue or throw. The guard is declared after the flag and is
        // therefore destroyed first.
        const auto semAviso = qScopeGuard([this] { c.setAoPostar({}); });
        QString retorno;
        try {
            // The generated lines end up in mdfe.MDFe, which the next statement turns into text
            // under the format header.
            gerarTX2MDFe(mdfe, lote, j.lblAmbiente->caption());
            const QString tx2 = QStringLiteral("Formato=tx2\r\n") + textoTX2(mdfe.MDFe);
            retorno = c.EnviarMDFeSincrono(c.AssinarMDFe(c.ConverterTx2ParaXml(tx2)));
        } catch (const ui::Abort&) {
            // Caught ahead of std::exception so that an abort is not handled as a failed send.
            throw;
        } catch (const std::exception& e) {
            // A FiscalError tells by itself whether the request may have arrived; for other
            // exceptions the posted flag decides. An error while building the TX2 finds the flag
            // false and the row returns to typing, while a plain exception after the post leaves
            // the row alone and asks for Resolver. Either way the exception ends the batch.
            const auto* falha = dynamic_cast<const fiscal::FiscalError*>(&e);
            if (falha ? falha->mayHaveArrived() : postado) {
                semResposta(m.numero);
                throw;
            }
            // Refused here, nothing reached the authority: back in typing.
            setarSituacaoMDFeDigitacao(m.id_mdfe);
            j.exibirLog(QStringLiteral("MDFe %1 não foi enviado e voltou para Digitação.").arg(m.numero), vermelho());
            throw;
        }
        // Outside the try on purpose of order: a reply exists from here on, so an error in reading
        // it must not send the manifest back to typing.
        j.validaException(retorno);
        frame::TRetornoManager I = lerRetornoConsultaRecibo(retorno);
        // A reply that names no key is about the manifest just sent, so it gets that key before it
        // is interpreted.
        if (I.chaveAcesso.isEmpty())
            I.chaveAcesso = m.chave;
        interpretarRetornoManager(m.id_mdfe, I, forma.descricao, false, R);
        const QString codigo = I.situacao.trimmed();
        if (codigo == QLatin1String("204")) {
            // The authority holds this key already: its state, never a second reception.
            j.exibirLog(QStringLiteral("MDFe %1: a SEFAZ já recebeu esta chave; consultando...").arg(m.numero), preto());
            // The consultation's result replaces the one read from the refusal, and continue keeps
            // the refusal from being applied below.
            R = resolverMDFeDocumento(m);
            continue;
        }
        if (!aplicarResultadoMDFe(R, m, false))
            continue;
        // The reply's text may quote the other key as "chMDFe:" and 44 digits. It is extracted for
        // the message only; without a match captured(1) is empty and the message says the key was
        // not informed.
        if (codigo == QLatin1String("539")) {
            static const QRegularExpression chaveCitada(QStringLiteral("chMDFe:\\s*([0-9]{44})"));
            const QString outra = chaveCitada.match(I.descricaoSituacao).captured(1);
            j.exibirLog(QStringLiteral("MDFe %1: a SEFAZ já tem este número com outra chave de acesso (%2); este MDFe "
                                       "não foi autorizado.")
                            .arg(m.numero, outra.isEmpty() ? QStringLiteral("não informada") : outra),
                        vermelho());
        }
    }
    // Reached only when no manifest threw. The e-mails follow the window's selection, not the list
    // received by this method.
    db::Query* atual = j.selecionarMDFe();
    j.verificaSelecaoReenviarEmailMDFe(*atual, true);
    CorreioMDFeNativo correio(c);
    gerenciaReenvioEmailsMDFe(j, *atual, true, correio);
}

QStringList EnvioMDFeNativo::arquivoAutorizadoMDFe(const QString& chave, const QString& protocolo) const
{
    // QDir takes an empty path as the current directory, so without this test the file would be
    // looked for there.
    if (c.DiretorioXmlDestinatario().isEmpty())
        return {};
    QFile arquivo(QDir(c.DiretorioXmlDestinatario()).filePath(chave + QStringLiteral("-mdfe.xml")));
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    const QString texto = QString::fromUtf8(arquivo.readAll());
    // The file name proves only the key. The protocol inside must also equal the reply's, or the
    // file is treated as absent; an empty protocol is refused first, so it cannot match an empty
    // extraction.
    if (protocolo.isEmpty() || extrairValorTag(texto, QStringLiteral("<nProt"), QStringLiteral("</nProt")) != protocolo)
        return {};
    return {texto};
}

// Returns the authorised XML and also changes r: r.XML receives the event's file for states C and
// E, and r.situacao may go from A to P. The caller must therefore read r after this call.
QStringList EnvioMDFeNativo::xmlDoRetorno(frame::TRetornoManager& r, const MDFeSelecionado& m)
{
    QStringList xml;
    // The object serves several manifests, so the previous one's finding must be cleared, also
    // when this one is not in state A.
    semArquivo_ = false;
    if (r.situacao == QLatin1String("C") || r.situacao == QLatin1String("E")) {
        // The event's distribution file as the query lists it.
        QString proc;
        // The event's file is optional: when it cannot be read, r.XML ends up empty and the state
        // C or E stands.
        try {
            proc = procEventoDaConsulta(r.xmlDestinatario, r.situacao == QLatin1String("C") ? QStringLiteral("110111")
                                                                                           : QStringLiteral("110112"));
        } catch (const std::exception&) {
        }
        r.XML = proc.isEmpty() ? QStringList() : QStringList{proc};
    }
    if (r.situacao == QLatin1String("A")) {
        xml = arquivoAutorizadoMDFe(m.chave, r.protocolo);
        // Never authorised here without its authorised file: in processing until a resolve stores it.
        semArquivo_ = xml.isEmpty() && !mdfeComArquivo(m.id_mdfe);
        // With no matching file in the folder but an XML already in the row, the state stays A and
        // the list returned is empty. Only when both are missing does it become P.
        if (semArquivo_)
            r.situacao = QStringLiteral("P");
    }
    return xml;
}

void EnvioMDFeNativo::depoisDeExibir(const frame::TRetornoManager&, const MDFeSelecionado& m)
{
    if (!semArquivo_)
        return;
    // The component's own reason, when it has one, is added to the message.
    const QString motivo = c.UltimoArquivoAutorizado().erro;
    j.exibirLog(QStringLiteral("MDFe %1 autorizado, mas o XML autorizado (%2-mdfe.xml) não está na pasta do "
                               "componente: o MDFe ficou em Processamento sem o seu XML.%3 Utilize o botão "
                               "Resolver para gravá-lo.")
                    .arg(m.numero, m.chave, motivo.isEmpty() ? QString() : QStringLiteral(" ") + motivo),
                vermelho());
}

frame::TRetornoManager EnvioMDFeNativo::consultarMDFe(const QString& chave, int id_mdfe)
{
    // The query goes by key alone; the row's id enters only in the conversion.
    const QString retorno = c.ConsultarMDFe(chave);
    const frame::TRetornoManager I = lerRetornoConsultaDocumento(retorno, chave);
    return converterRetornoSefaz(I, id_mdfe);
}

// The events through the MDFe component.
class EventosMDFeNativo : public EventosMDFe {
public:
    explicit EventosMDFeNativo(TF_eDoc_Nativo& janela)
        : j(janela)
    {
    }
    void cancelar(EventoMDFe& e) override
    {
        registrar(e, [&] {
            return j.spdMDFe_.CancelarMDFe(e.chave, e.protocolo, e.justificativa, e.dataHoraEvento, QStringLiteral("1"),
                                           e.fuso);
        });
    }
    void encerrar(EventoMDFe& e) override
    {
        registrar(e, [&] {
            return j.spdMDFe_.EncerrarMDFe(e.chave, e.protocolo, e.dataHoraEvento, QStringLiteral("1"),
                                           e.dataEncerramento, e.codigoUF, e.codigoMunicipio, e.fuso, QString());
        });
    }
    frame::TRetornoManager consultar(const QString& chave, int id_mdfe) override
    {
        return EnvioMDFeNativo(j).consultarMDFe(chave, id_mdfe);
    }

private:
    // The two flags tell the caller how far the event got. An exception from the call leaves
    // enviado true and respondido false: the event may have been registered although no reply was
    // read.
    void registrar(EventoMDFe& e, const std::function<QString()>& enviar)
    {
        e.enviado = true;
        const QString resposta = enviar();
        j.validaException(resposta);
        e.retorno = lerRetornoEnvioEvento(resposta);
        e.respondido = true;
        // This is the component's record of its latest event, so it must be read before another
        // event is sent. Its error is logged and not raised, because the authority's reply is
        // already in e.retorno.
        const fiscal::TspdMDFe::EventoRegistrado& registrado = j.spdMDFe_.UltimoEventoRegistrado();
        if (!registrado.erro.isEmpty())
            j.exibirLog(registrado.erro, vermelho());
        e.xml = registrado.procEvento.isEmpty() ? QStringList() : QStringList{QString::fromUtf8(registrado.procEvento)};
    }
    TF_eDoc_Nativo& j;
};

class DocumentoMDFeNativo : public DocumentoMDFe {
public:
    // The base and both members work on the same window; nativo merely keeps its concrete type,
    // which gives access to the component.
    explicit DocumentoMDFeNativo(TF_eDoc_Nativo& j)
        : DocumentoMDFe(j)
        , nativo(j)
        , eventos(j)
    {
    }
    // A new sender for each operation, so no semArquivo_ value is left from an earlier one.
    void enviar() override { EnvioMDFeNativo(nativo).enviarMDFe(*janela.selecionarMDFe()); }
    void resolver() override { EnvioMDFeNativo(nativo).resolverMDFe(*janela.selecionarMDFe()); }
    void cancelar() override { cancelarMDFes(janela, eventos); }
    void encerrar() override { encerrarFacadeMDFe(janela, eventos); }
    void reenviarEmail() override
    {
        CorreioMDFeNativo correio(nativo.spdMDFe_);
        reenviarEmailsMDFe(janela, correio);
    }

private:
    TF_eDoc_Nativo& nativo;
    EventosMDFeNativo eventos;
};

} // namespace

// A window of another type gets the plain DocumentoMDFe, so the result is never null. The caller
// owns the object, which refers to the window and must not outlive it.
std::unique_ptr<DocumentoGerenciado> documentoNativoMDFe(TF_eDoc_Base& janela)
{
    if (auto* nativo = dynamic_cast<TF_eDoc_Nativo*>(&janela))
        return std::make_unique<DocumentoMDFeNativo>(*nativo);
    return std::make_unique<DocumentoMDFe>(janela);
}

} // namespace edoc
