// The native manager's MDFe send and resolve through its MDFe component: each ticked manifest taken from
// typing, its TX2 text converted, signed and sent synchronously, the reply stored with its XML in one
// transaction; a lost reply is never sent again, only consulted by "Resolver".
#include "edoc/api/reply_readers.h"
#include "edoc/control/retorno_sefaz.h"
#include "edoc/control/tx2_text.h"
#include "edoc/kinds/mdfe/documento.h"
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
    db::Query q(QStringLiteral("Q_MDFeComArquivo"));
    q.setSql(QStringLiteral("SELECT COALESCE(TRIM(ARQUIVO_MDFE), '') <> '' COM_ARQUIVO FROM TALMO_FIS.MDFE WHERE ID_MDFE = :ID_MDFE"));
    q.paramByName(QStringLiteral("ID_MDFE")).setAsInteger(id_mdfe);
    q.open();
    return !q.isEmpty() && q.fieldByName(QStringLiteral("COM_ARQUIVO")).asBoolean();
}

// The e-mail through the MDFe component: the DAMDFE exported, one message per address.
class CorreioMDFeNativo : public CorreioMDFe {
public:
    explicit CorreioMDFeNativo(fiscal::TspdMDFe& componente)
        : c(componente)
    {
    }
    void prepararAnexos(const QString& xml, const QString& arquivoXml, const QString& arquivoPdf) override
    {
        TF_eDoc_Base::gravarArquivo(arquivoXml, xml.toUtf8());
        c.ExportarMDFe(xml, QString(), 1, arquivoPdf);
    }
    void enviar(const fiscal::TEmailSettings& email, const QString& arquivoXml, const QString& arquivoPdf) override
    {
        fiscal::TEmailSettings e = email;
        e.ArquivoCertificadosAC = c.EmailSettings().ArquivoCertificadosAC;
        c.EmailSettings() = e;
        c.EnviaEmailXMLMDFe(arquivoXml, arquivoPdf, e.EmailDestinatario);
    }

private:
    fiscal::TspdMDFe& c;
};

class EnvioMDFeNativo {
public:
    explicit EnvioMDFeNativo(TF_eDoc_Nativo& janela)
        : j(janela)
        , c(janela.spdMDFe_)
    {
    }

    void enviarMDFe(db::Query& selecao);
    void resolverMDFe(db::Query& selecao);
    frame::TRetornoManager consultarMDFe(const QString& chave, int id_mdfe);

private:
    frame::TRetornoManager enviarLoteMDFe(db::Query& selecao, const QList<MDFeSelecionado>& mdfes);
    frame::TRetornoManager resolverMDFeDocumento(const MDFeSelecionado& m);
    qint64 gerarNumeroLoteMDFe() { return qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_fis.sq_mdfe_numero_lote"))); }
    // The key's "-mdfe.xml" of the component's folder when it is this protocol's document.
    QStringList arquivoAutorizadoMDFe(const QString& chave, const QString& protocolo) const;
    // The reply stored (XML and state in one transaction) and shown; false when it was not stored.
    bool aplicarResultadoMDFe(frame::TRetornoManager& r, const MDFeSelecionado& m, bool digitacao);
    void semResposta(const QString& numero)
    {
        j.exibirLog(QStringLiteral("MDFe %1 ficou em Processamento sem a resposta da SEFAZ. Utilize o botão Resolver "
                                   "para consultá-lo; não o envie novamente.")
                        .arg(numero),
                    vermelho());
    }

    TF_eDoc_Nativo& j;
    fiscal::TspdMDFe& c;
};

void EnvioMDFeNativo::enviarMDFe(db::Query& selecao)
{
    if (!verificarNotasRomaneioMDFe(selecao))
        return;
    try {
        if (!validarOperacaoMDFe(j, QStringLiteral("E")))
            return;
        const QList<MDFeSelecionado> mdfes = mdfesNaOrdemDaGrade(j, selecao);
        if (!verificarFormaChavesMDFe(mdfes, j.obterFormaEmissaoMDFe()))
            return;
        j.RichProgresso_->clear();
        enviarLoteMDFe(selecao, mdfes);
        j.exibirLog(QString(), preto());
        j.remarcarSelecaoMDFe();
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        j.remarcarSelecaoMDFe();
        j.exibirLog(mensagemDe(e), vermelho());
    }
}

frame::TRetornoManager EnvioMDFeNativo::enviarLoteMDFe(db::Query& selecao, const QList<MDFeSelecionado>& mdfes)
{
    j.exibirLog(QStringLiteral("Montando lote de envio MDFe..."), preto());
    const qint64 lote = gerarNumeroLoteMDFe();
    const TFormaEmissao forma = j.obterFormaEmissaoMDFe();
    const QString motivo = j.obterMotivoContingencia();
    const auto modo = qScopeGuard([this, antes = c.ModoOperacao()] { c.setModoOperacao(antes); });
    c.setModoOperacao(forma.codigo == 2 ? fiscal::moContingencia : fiscal::moNormal);
    frame::TRetornoManager R;
    for (const MDFeSelecionado& m : mdfes) {
        TMDFe mdfe;
        mdfe.id_mdfe = m.id_mdfe;
        mdfe.chave_acesso = m.chave;
        {
            // Taken from typing with its emission form, or left to the station that took it.
            db::Transaction tomada(db::Database::byName(QStringLiteral("Data_Base")).connection());
            if (!setarSituacaoMDFeProcessamento(m.id_mdfe, true)) {
                j.exibirLog(QStringLiteral("MDFe %1 não foi enviado: ele não está mais em Digitação (outra estação o "
                                           "enviou).")
                                .arg(m.numero),
                            vermelho());
                continue;
            }
            setarFormaEmissaoMDFe(mdfe, forma, motivo);
            tomada.commit();
        }
        j.exibirLog(QStringLiteral("MDFe ") + m.numero + QStringLiteral(" adicionado ao lote."), preto());
        j.exibirLog(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"), preto());

        bool postado = false;
        c.setAoPostar([&](const QString&) { postado = true; });
        const auto semAviso = qScopeGuard([this] { c.setAoPostar({}); });
        QString retorno;
        try {
            gerarTX2MDFe(mdfe, lote, j.lblAmbiente->caption());
            const QString tx2 = QStringLiteral("Formato=tx2\r\n") + textoTX2(mdfe.MDFe);
            retorno = c.EnviarMDFeSincrono(c.AssinarMDFe(c.ConverterTx2ParaXml(tx2)));
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception& e) {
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
        j.validaException(retorno);
        frame::TRetornoManager I = lerRetornoConsultaRecibo(retorno);
        if (I.chaveAcesso.isEmpty())
            I.chaveAcesso = m.chave;
        interpretarRetornoManager(m.id_mdfe, I, forma.descricao, false, R);
        const QString codigo = I.situacao.trimmed();
        if (codigo == QLatin1String("204")) {
            // The authority holds this key already: its state, never a second reception.
            j.exibirLog(QStringLiteral("MDFe %1: a SEFAZ já recebeu esta chave; consultando...").arg(m.numero), preto());
            R = resolverMDFeDocumento(m);
            continue;
        }
        if (!aplicarResultadoMDFe(R, m, false))
            continue;
        if (codigo == QLatin1String("539")) {
            static const QRegularExpression chaveCitada(QStringLiteral("chMDFe:\\s*([0-9]{44})"));
            const QString outra = chaveCitada.match(I.descricaoSituacao).captured(1);
            j.exibirLog(QStringLiteral("MDFe %1: a SEFAZ já tem este número com outra chave de acesso (%2); este MDFe "
                                       "não foi autorizado.")
                            .arg(m.numero, outra.isEmpty() ? QStringLiteral("não informada") : outra),
                        vermelho());
        }
    }
    db::Query* atual = j.selecionarMDFe();
    j.verificaSelecaoReenviarEmailMDFe(*atual, true);
    CorreioMDFeNativo correio(c);
    gerenciaReenvioEmailsMDFe(j, *atual, true, correio);
    (void)selecao;
    return R;
}

QStringList EnvioMDFeNativo::arquivoAutorizadoMDFe(const QString& chave, const QString& protocolo) const
{
    if (c.DiretorioXmlDestinatario().isEmpty())
        return {};
    QFile arquivo(QDir(c.DiretorioXmlDestinatario()).filePath(chave + QStringLiteral("-mdfe.xml")));
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    const QString texto = QString::fromUtf8(arquivo.readAll());
    if (protocolo.isEmpty() || extrairValorTag(texto, QStringLiteral("<nProt"), QStringLiteral("</nProt")) != protocolo)
        return {};
    return {texto};
}

bool EnvioMDFeNativo::aplicarResultadoMDFe(frame::TRetornoManager& r, const MDFeSelecionado& m, bool digitacao)
{
    if (r.chaveAcesso != m.chave) {
        j.exibirLog(QStringLiteral("MDFe %1: a resposta da SEFAZ é da chave %2, não da chave %3 deste MDFe; nada foi "
                                   "gravado.")
                        .arg(m.numero, r.chaveAcesso, m.chave),
                    vermelho());
        return false;
    }
    QStringList xml;
    bool semArquivo = false;
    if (r.situacao == QLatin1String("C") || r.situacao == QLatin1String("E")) {
        // The event's distribution file as the query lists it.
        QString proc;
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
        semArquivo = xml.isEmpty() && !mdfeComArquivo(m.id_mdfe);
        if (semArquivo)
            r.situacao = QStringLiteral("P");
    }
    if (!gravarRetornoMDFe(r, digitacao, xml)) {
        j.exibirLog(QStringLiteral("MDFe %1 não está mais em Processamento (outra estação já gravou o seu retorno); "
                                   "nada foi gravado.")
                        .arg(m.numero),
                    vermelho());
        return false;
    }
    exibirRetornoMDFe(j, r);
    if (semArquivo) {
        const QString motivo = c.UltimoArquivoAutorizado().erro;
        j.exibirLog(QStringLiteral("MDFe %1 autorizado, mas o XML autorizado (%2-mdfe.xml) não está na pasta do "
                                   "componente: o MDFe ficou em Processamento sem o seu XML.%3 Utilize o botão "
                                   "Resolver para gravá-lo.")
                        .arg(m.numero, m.chave, motivo.isEmpty() ? QString() : QStringLiteral(" ") + motivo),
                    vermelho());
    }
    return true;
}

void EnvioMDFeNativo::resolverMDFe(db::Query& selecao)
{
    j.RichProgresso_->clear();
    if (j.obterFormaEmissaoMDFe().codigo != 1) {
        frame::aviso(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"));
        return;
    }
    try {
        if (validarOperacaoMDFe(j, QStringLiteral("R")))
            for (const MDFeSelecionado& m : mdfesDaSelecao(selecao)) {
                resolverMDFeDocumento(m);
                j.exibirLog(QString(), preto());
            }
        j.remarcarSelecaoMDFe();
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        j.remarcarSelecaoMDFe();
        j.exibirLog(mensagemDe(e), vermelho());
    }
}

frame::TRetornoManager EnvioMDFeNativo::resolverMDFeDocumento(const MDFeSelecionado& m)
{
    frame::TRetornoManager R;
    try {
        j.exibirLog(QStringLiteral("Consultando MDFe ..."), preto());
        R = consultarMDFe(m.chave, m.id_mdfe);
        static const QStringList pendentes = {QStringLiteral("P"), QString(), QStringLiteral("REGISTRADA"),
                                              QStringLiteral("ENVIADA"), QStringLiteral("REJEITADA")};
        if (pendentes.contains(R.situacao)) {
            j.exibirLog(QStringLiteral("Setando parâmetros ..."), preto());
            j.exibirLog(QStringLiteral("Resolvendo MDFe..."), preto());
        }
        j.exibirLog(QStringLiteral("Processando retorno..."), preto());
        aplicarResultadoMDFe(R, m, true);
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        j.exibirLog(mensagemDe(e), vermelho());
    }
    return R;
}

frame::TRetornoManager EnvioMDFeNativo::consultarMDFe(const QString& chave, int id_mdfe)
{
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
    void registrar(EventoMDFe& e, const std::function<QString()>& enviar)
    {
        e.enviado = true;
        const QString resposta = enviar();
        j.validaException(resposta);
        e.retorno = lerRetornoEnvioEvento(resposta);
        e.respondido = true;
        const fiscal::TspdMDFe::EventoRegistrado& registrado = j.spdMDFe_.UltimoEventoRegistrado();
        if (!registrado.erro.isEmpty())
            j.exibirLog(registrado.erro, vermelho());
        e.xml = registrado.procEvento.isEmpty() ? QStringList() : QStringList{QString::fromUtf8(registrado.procEvento)};
    }
    TF_eDoc_Nativo& j;
};

class DocumentoMDFeNativo : public DocumentoMDFe {
public:
    explicit DocumentoMDFeNativo(TF_eDoc_Nativo& j)
        : DocumentoMDFe(j)
        , nativo(j)
        , eventos(j)
    {
    }
    void enviar() override { EnvioMDFeNativo(nativo).enviarMDFe(*janela.selecionarMDFe()); }
    void resolver() override { EnvioMDFeNativo(nativo).resolverMDFe(*janela.selecionarMDFe()); }
    void cancelar() override { cancelarMDFes(janela, eventos); }
    void encerrar() override { encerrarFacadeMDFe(janela, eventos); }
    void reenviarEmail() override
    {
        TF_eDoc_Base& j = janela;
        j.verificaSelecaoReenviarEmailMDFe(*j.selecionarMDFe(), false);
        CorreioMDFeNativo correio(nativo.spdMDFe_);
        j.reenviarSelecao(QStringLiteral("Deseja reenviar o email da MDFe?"),
                          [&j, &correio] { gerenciaReenvioEmailsMDFe(j, *j.selecionarMDFe(), false, correio); });
    }

private:
    TF_eDoc_Nativo& nativo;
    EventosMDFeNativo eventos;
};

} // namespace

std::unique_ptr<DocumentoGerenciado> documentoNativoMDFe(TF_eDoc_Base& janela)
{
    if (auto* nativo = dynamic_cast<TF_eDoc_Nativo*>(&janela))
        return std::make_unique<DocumentoMDFeNativo>(*nativo);
    return std::make_unique<DocumentoMDFe>(janela);
}

} // namespace edoc
