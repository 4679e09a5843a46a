// The correction letters through the fiscal component: the CTe's status, the event sent and read, the
// registration, and the e-mail of the letter's XML and PDF.
#include "cte/correction/cce_module_state.h"
#include "cte/correction/tf_carta_correcao_eletronica_cte.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte.h"
#include "edoc/api/reply_readers.h"
#include "frame/api/retorno_manager.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/sys/machine.h"
#include "platform/ui/messages.h"
#include "platform/xml/document.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <optional>
#include <stdexcept>
#include "frame/routines/log_routines.h"

namespace cte {

namespace {

using frame::preto;
using frame::verde;
using frame::vermelho;

QString texto(const std::exception& e)
{
    if (const auto* f = dynamic_cast<const fiscal::FiscalError*>(&e))
        return f->message();
    return QString::fromUtf8(e.what());
}

void gravarArquivo(const QString& caminho, const QByteArray& conteudo)
{
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size() || !f.commit())
        throw std::runtime_error(
            QStringLiteral("O arquivo %1 não pôde ser gravado: %2").arg(caminho, f.errorString()).toStdString());
}

// The corrections of an evCCeCTe (inside whatever holds it), each as its fields' texts.
QStringList correcoes(const xml::Node& detalhe)
{
    QStringList out;
    for (const xml::Node& c : detalhe.children(QStringLiteral("infCorrecao")))
        out << QStringList{c.child(QStringLiteral("grupoAlterado")).text(), c.child(QStringLiteral("campoAlterado")).text(),
                           c.child(QStringLiteral("valorAlterado")).text(),
                           c.child(QStringLiteral("nroItemAlterado")).text()}
                   .join(QChar(0x1f));
    return out;
}

QStringList correcoesDoDetalhe(const QString& detalhe)
{
    return correcoes(xml::Document::parse(detalhe.toUtf8(), QStringLiteral("carta de correção")).root());
}

// The registered correction letter of that number in a status reply (its procEventoCTe), read as the
// event's reply with the whole procEventoCTe as its XML; only when it carries this letter's corrections
// (another letter under the number is not this one's registration).
std::optional<frame::TRetornoManager> cartaNaConsulta(const QString& consulta, const QString& chave, int evento,
                                                      const QStringList& proprias)
{
    if (consulta.isEmpty())
        return std::nullopt;
    const QByteArray bytes = consulta.toUtf8();
    const xml::Document doc = xml::Document::parse(bytes, QStringLiteral("consulta do CTe"));
    for (const xml::Node& proc : doc.root().children(QStringLiteral("procEventoCTe"))) {
        const xml::Node inf = proc.child(QStringLiteral("eventoCTe")).child(QStringLiteral("infEvento"));
        const xml::Node ret = proc.child(QStringLiteral("retEventoCTe"));
        if (inf.child(QStringLiteral("tpEvento")).text() != QLatin1String("110110")
            || inf.child(QStringLiteral("chCTe")).text() != chave
            || inf.child(QStringLiteral("nSeqEvento")).text().toInt() != evento
            || ret.child(QStringLiteral("infEvento")).child(QStringLiteral("cStat")).text() != QLatin1String("135")
            || correcoes(inf.find(QStringLiteral("evCCeCTe"))) != proprias)
            continue;
        frame::TRetornoManager r =
            edoc::lerRetornoEventoCTe(QString::fromUtf8(xml::Document::elementInScope(bytes, ret)));
        r.XML = QStringList{QString::fromUtf8(xml::Document::elementInScope(bytes, proc))};
        return r;
    }
    return std::nullopt;
}

// The protocol and registration time a refusal for a duplicate event (631) names.
std::optional<std::pair<QString, QString>> registroDaDuplicidade(const QString& motivo)
{
    static const QRegularExpression re(QStringLiteral("\\[nProt:\\s*(\\d+)\\]\\[dhRegEvento:\\s*([^\\]]+)\\]"));
    const QRegularExpressionMatch m = re.match(motivo);
    if (!m.hasMatch())
        return std::nullopt;
    return std::pair{m.captured(1), edoc::converterDataHoraISO(m.captured(2).trimmed())};
}

QDateTime dataRegistro(const QString& texto)
{
    return QDateTime::fromString(texto, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

} // namespace

QString TF_CartaCorrecaoEletronicaCTe::GetNomeDiretorioTemp()
{
    try {
        return sys::Machine::userTempFolder();
    } catch (const std::exception&) {
        return {};
    }
}

frame::TRetornoManager TF_CartaCorrecaoEletronicaCTe::consultarCTeComponente()
{
    ultimaConsulta_.clear();
    ultimaConsulta_ = componenteCTe().ConsultarCT(Q_CTe->fieldByName(QStringLiteral("CHAVE_ACESSO")).asString());
    frame::TRetornoManager r = edoc::lerRetornoDocumento(ultimaConsulta_);
    validaException(ultimaConsulta_);
    return r;
}

void TF_CartaCorrecaoEletronicaCTe::enviarCCeComponente(double idCTeCCe, QString& vMensagem, bool& vErro)
{
    vErro = false;
    vMensagem.clear();
    pendencia_ = {};
    const Pendencia gravada = pendenciaGravada(idCTeCCe);
    const QString chave = Q_CTe->fieldByName(QStringLiteral("CHAVE_ACESSO")).asString();
    const auto falha = [&](const QString& mensagem) {
        vErro = true;
        vMensagem = mensagem;
        exibirLog(mensagem, vermelho());
    };
    try {
        F_CartaCorrecaoEletronicaDetalheCTe->limparFormulario();
        exibirLog(QStringLiteral("Configurando transmissão"), preto());
        exibirLog(QStringLiteral("Consultando situação do CTe..."), preto());
        fiscal::TspdCTe& spd = componenteCTe();
        if (consultarCTeComponente().situacao != QLatin1String("100")) {
            vErro = true;
            vMensagem = QStringLiteral("CTe não localizado na Sefaz. Por favor verifique! ");
            return;
        }

        QString tx2 = gravada.tx2;
        int numero = gravada.evento;
        frame::TRetornoManager evento;
        bool registrada = false;
        QStringList proprias;
        // this letter's registration in the CTe's status, when the status can be had and lists it
        const auto naSituacao = [&]() -> std::optional<frame::TRetornoManager> {
            try {
                consultarCTeComponente();
                return cartaNaConsulta(ultimaConsulta_, chave, numero, proprias);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        };
        if (numero > 0) {
            // a letter the authority may hold: the status tells, before anything goes again
            proprias = correcoesDoDetalhe(spd.GerarXMLCCeporTX2(tx2));
            if (const auto r = cartaNaConsulta(ultimaConsulta_, chave, numero, proprias)) {
                evento = *r;
                registrada = true;
            }
        }
        // A number the authority holds with another letter (631) for a letter never sent under it: the
        // next number, under the CTe's lock.
        for (int tentativa = 0;; ++tentativa) {
            try {
                exibirLog(QStringLiteral("Montando Carta de Correção do CTe..."), preto());
                setarParametrosCookie();
                estadoCCe().delimitador = delimitadorLido_;
                const QString dhEvento = retornaData();
                if (numero <= 0) {
                    tx2 = textoEventoCCe(false);
                    numero = retornaIdEvento().toInt();
                }
                exibirLog(QStringLiteral("Transmitindo Carta de Correção CTe..."), preto());
                if (!registrada) {
                    const QString xmlEvento = spd.GerarXMLCCeporTX2(tx2);
                    proprias = correcoesDoDetalhe(xmlEvento);
                    QString resposta;
                    try {
                        resposta = spd.EnviarCCe(chave, dhEvento, QString::number(numero), xmlEvento);
                    } catch (const fiscal::FiscalError& e) {
                        if (!e.mayHaveArrived())
                            throw;
                        // the reply is lost: the status tells whether the event was registered
                        const std::optional<frame::TRetornoManager> r = naSituacao();
                        if (!r) {
                            pendencia_ = {Desfecho::Pendente, numero, tx2};
                            throw;
                        }
                        evento = *r;
                        registrada = true;
                    }
                    if (!registrada) {
                        evento = edoc::lerRetornoEventoCTe(resposta);
                        // Registered: the letter's file as the component made it; a file it could not write
                        // is said apart, the letter stays registered.
                        const fiscal::TspdCTe::EventoRegistrado& registro = spd.UltimoEventoRegistrado();
                        if (evento.situacao == QLatin1String("135") && !registro.procEvento.isEmpty())
                            evento.XML = QStringList{QString::fromUtf8(registro.procEvento)};
                        if (evento.situacao == QLatin1String("135") && !registro.erro.isEmpty())
                            exibirLog(registro.erro, vermelho());
                        validaException(resposta);
                    }
                }
            } catch (const std::exception& e) {
                falha(QStringLiteral("Problemas ao enviar CCe!") + u'\r' + texto(e));
                return;
            }

            if (evento.situacao != QLatin1String("631"))
                break;
            // the number is taken at the authority: by this letter when the status lists it with its
            // corrections, or when this letter went before under it
            const std::optional<frame::TRetornoManager> r = naSituacao();
            const auto registro = registroDaDuplicidade(evento.descricaoSituacao);
            if (r) {
                evento = *r;
                break;
            }
            if (gravada.evento > 0 && registro) {
                evento.protocolo = registro->first;
                evento.dataAutorizacao = registro->second;
                evento.situacao = QStringLiteral("135");
                break;
            }
            if (gravada.evento > 0 || tentativa >= 20) {
                pendencia_ = {Desfecho::Pendente, numero, tx2};
                falha(evento.descricaoSituacao);
                return;
            }
            exibirLog(QStringLiteral("O evento %1 deste CTe já está registrado na Sefaz com outra Carta de Correção: "
                                     "esta carta vai com o evento %2.")
                          .arg(numero)
                          .arg(numero + 1),
                      preto());
            ++numero;
            setEventoAtual(short(numero));
        }
        if (evento.situacao != QLatin1String("135")) {
            if (gravada.evento > 0)
                pendencia_.desfecho = Desfecho::Liberada;
            falha(evento.descricaoSituacao);
            return;
        }

        exibirLog(evento.descricaoSituacao, verde());
        try {
            registrarCarta(idCTeCCe, numero, evento.protocolo, dataRegistro(evento.dataAutorizacao),
                           evento.XML.join(QString()), tx2);
        } catch (const std::exception& e) {
            // registered at the authority, not here: the next "&OK" takes it from the status
            pendencia_ = {Desfecho::Pendente, numero, tx2};
            falha(texto(e));
            return;
        }

        emailDaCartaRegistrada();
    } catch (const std::exception& e) {
        vErro = true;
        vMensagem = QStringLiteral("Ocorreu um erro durante a transmissão da CCe.") + u'\r' + texto(e);
    }
}

std::pair<QString, QString> TF_CartaCorrecaoEletronicaCTe::exportarPdfComponente()
{
    const QString base = GetNomeDiretorioTemp() + MainTable->fieldByName(QStringLiteral("CHAVE_ACESSO")).asString();
    const QString xml = base + QStringLiteral(".xml");
    const QString pdf = base + QStringLiteral(".pdf");
    const QString conteudo = MainTable->fieldByName(QStringLiteral("XML")).asString();
    gravarArquivo(xml, conteudo.toUtf8());
    componenteCTe().ExportarCCe(conteudo, QString(), 1, pdf);
    return {xml, pdf};
}

void TF_CartaCorrecaoEletronicaCTe::EnviarXMLCCeDestinatarioComponente(bool reenviandoEmail)
{
    try {
        const auto [xml, pdf] = exportarPdfComponente();
        const double carta = MainTable->fieldByName(QStringLiteral("ID_CTE_CCE")).asFloat();
        estadoCCe().emailEnviado = false;
        exibirLog(QStringLiteral("Carregando dados de email do Destinatário..."), preto());
        abrirDadosEmail();
        exibirLog(QStringLiteral("Enviando XML para destinatarios..."), preto());
        fiscal::TspdCTe& spd = componenteCTe();
        QString ultimo;
        for (Q_DadosEmail->first(); !Q_DadosEmail->eof(); Q_DadosEmail->next()) {
            exibirLog(QStringLiteral("Configurando envio de email..."), preto());
            exibirLog(QStringLiteral("Carregando parâmetros..."), preto());
            const auto campo = [this](const char* nome) { return Q_DadosEmail->fieldByName(QLatin1String(nome)); };
            ultimo = campo("EMAIL").asString();
            fiscal::TEmailSettings& m = spd.EmailSettings();
            m.ServidorSmtp = campo("SERVIDOR_SMTP").asString();
            m.Porta = int(campo("PORTA_SMTP").asInteger());
            m.EmailRemetente = campo("EMAIL_REMETENTE").asString();
            m.Usuario = campo("USUARIO_AUT_SMTP").asString();
            m.Senha = campo("SENHA_EMAIL").asString();
            m.EmailDestinatario = ultimo;
            m.CC.clear();
            m.CCo.clear();
            m.Assunto = QStringLiteral("Envio de CTe");
            m.Mensagem = QStringLiteral("Segue em anexo o XML da Carta de Correção Eletrônica");
            spd.EnviarConhecimentoTomadorAnexos(xml, pdf);
        }
        concluirEmail(reenviandoEmail, ultimo, carta);
    } catch (const std::exception& e) {
        throw std::runtime_error(texto(e).toStdString());
    }
}

} // namespace cte
