// The correction letters through the document server: set-up, status query, the reply readers, the
// transmission and the e-mail of a letter's XML.
#include "cte/correction/cce_module_state.h"
#include "cte/correction/tf_carta_correcao_eletronica_cte.h"
#include "cte/correction/tf_carta_correcao_eletronica_cte_sql.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte.h"
#include "edoc/api/document_server.h"
#include "frame/routines/database_routines.h"
#include "edoc/api/document_server_settings.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/net/http_transport.h"
#include "platform/net/service_error.h"
#include "platform/ui/messages.h"
#include "platform/ui/rich_log.h"
#include <QStringList>
#include <stdexcept>
#include "frame/routines/log_routines.h"

namespace cte {

namespace {

using frame::preto;
using frame::verde;
using frame::vermelho;

using frame::mensagemDe;

// Takes the text before the first delimiter (empty when there is none) and removes it with the
// delimiter's first character, as the server's readers do.
QString tomar(QString& resto, const QString& d)
{
    // An empty delimiter counts as not found: indexOf would match it at position 0, and each call
    // would then eat one character of the reply. When nothing is found, resto stays whole.
    const qsizetype p = d.isEmpty() ? -1 : resto.indexOf(d);
    if (p < 0)
        return {};
    const QString campo = resto.left(p);
    // With ";" as delimiter, "A;B;C" gives "A" and leaves "B;C". Exactly one character goes after
    // the field, so what a longer delimiter has beyond it stays at the head of the next field.
    resto.remove(0, p + 1);
    return campo;
}

// A failure after the request went out: the server may have taken the letter.
bool talvezRecebido(const net::ServiceError& e)
{
    using Kind = net::ServiceError::Kind;
    // The other kinds of ServiceError count as a request that was not taken, and enviarCCE then
    // records nothing pending for them.
    return e.kind() == Kind::Timeout || e.kind() == Kind::Network || e.kind() == Kind::BadReply;
}

// A refusal that says the authority already holds the event's number: its status field (the second) is
// 631, or its motive (the fourth) says so; a key or protocol elsewhere in the reply does not count.
bool duplicidade(const QString& resposta, const QString& d)
{
    // Works on a copy, field by field: skip the first, read the status, skip the third, and what
    // is left is the motive. With ";" the reply "X;631;Y;Z" gives cStat "631" and the motive "Z".
    QString resto = resposta;
    tomar(resto, d);
    const QString cStat = tomar(resto, d).trimmed();
    tomar(resto, d);
    return cStat == QLatin1String("631") || resto.trimmed().startsWith(QLatin1String("Rejeição: Duplicidade de evento"));
}

// One place to get the settings, so that the address, the requests and the PDF download use the
// same source.
edoc::DocumentServerSettings configuracaoServidor()
{
    return edoc::DocumentServerSettings::installation();
}

} // namespace

// Has to run before a request: it fills ServerURL, cookie_, senha_ and delimitadorLido_, which the
// requests and the readers use. It needs Q_CTe on the CTe's row, for the company. It does not
// touch the module's own delimiter; the callers that want the new one copy delimitadorLido_ there
// themselves.
void TF_CartaCorrecaoEletronicaCTe::setarParametrosCookie()
{
    db::Query q(QStringLiteral("Q_ParametrosEdoc"), QStringLiteral("Data_Base"));
    q.setSql(cce_sql::edocServerSetup());
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(Q_CTe->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    q.open();
    // a company without the server's parameters gets empty ones (the requests then fail on the address)
    const auto campo = [&q](const char* nome) {
        return q.isEmpty() ? QString() : q.fieldByName(QLatin1String(nome)).asString();
    };
    const edoc::DocumentServerSettings settings = configuracaoServidor();
    ServerURL = (settings.https ? QStringLiteral("https://") : QStringLiteral("http://")) + campo("EDOC_HOST").trimmed()
                + u':' + campo("EDOC_PORTA").trimmed();
    // These values make up the cookie, which is a single header line: a line break inside one
    // would end the header early. The check comes before cookie_ is assigned, so a refused value
    // leaves the previous cookie in place.
    for (const char* nome : {"EDOC_GRUPO", "EDOC_USUARIO", "EDOC_SENHA", "CNPJ"})
        if (campo(nome).contains(u'\r') || campo(nome).contains(u'\n'))
            throw std::runtime_error(
                QStringLiteral("Atenção! O parâmetro %1 contém quebra de linha!").arg(QString::fromLatin1(nome).toLower()).toStdString());
    cookie_ = QStringLiteral("ManagerAPIWeb=cnpj=") + campo("CNPJ") + QStringLiteral("&grupo=") + campo("EDOC_GRUPO")
              + QStringLiteral("&usuario=") + campo("EDOC_USUARIO") + QStringLiteral("&senha=") + campo("EDOC_SENHA")
              + u';';
    // Kept apart from the cookie as well, because the request and the PDF download each take the
    // password as an argument of their own.
    senha_ = campo("EDOC_SENHA");
    delimitadorLido_ = campo("EDOC_DELIMITADOR");
}

// Expects setarParametrosCookie to have run, since address, cookie and password come from its
// members. The transport is created at the first request and kept for the later ones; transporte_
// owns it and IdHTTP1 only points to it.
QString TF_CartaCorrecaoEletronicaCTe::requisicaoManager(const QString& caminho, bool post, const QByteArray& corpo)
{
    if (!transporte_)
        transporte_ = std::make_unique<net::CurlTransport>();
    IdHTTP1 = transporte_.get();
    return edoc::enviarPedidoManager(*IdHTTP1, configuracaoServidor(), {ServerURL + caminho, cookie_, senha_, post, corpo});
}

// Leaves the CTe's motive and status at the server in the module's state, where enviarCCE reads
// them.
void TF_CartaCorrecaoEletronicaCTe::consultarCTeManagerEdoc()
{
    setarParametrosCookie();
    // Must precede the two readers below, which split the reply by the module's delimiter.
    estadoCCe().delimitador = delimitadorLido_;
    // The order of Campos is tied to the "C" branch of validaRetorno: it skips nprotenvio and
    // chave, then reads motivo and situacao. A column put before these two would shift what is
    // read.
    const QString retorno = requisicaoManager(
        QStringLiteral("/ManagerAPIWeb/cte/consulta?limite=1&Campos=nprotenvio,chave,motivo,situacao,envemail,"
                       "emailtomador,dtCancelamento,dtAutorizacao,numero,serie&Filtro=chave=")
        + Q_CTe->fieldByName(QStringLiteral("CHAVE_ACESSO")).asString());
    // Comes first because it throws on an exception reply; validaRetorno would otherwise take
    // pieces of the error text for motive and status.
    validaException(retorno);
    validaRetorno(retorno, QStringLiteral("C"));
}

// The letters' own rule: the reply without its first two fields is the message (the whole reply when it
// has no delimiter).
void TF_CartaCorrecaoEletronicaCTe::validaException(const QString& retorno)
{
    if (!edoc::validaExceptionSemRetornarExcecao(retorno))
        return;
    // before any reply set the module's delimiter, the one the last set-up read
    const QString d = estadoCCe().delimitador.isEmpty() ? delimitadorLido_ : estadoCCe().delimitador;
    // Only two fields are dropped and later delimiters stay in the text: with ";" the reply
    // "A;B;C;D" throws "C;D".
    QString resto = retorno;
    tomar(resto, d);
    tomar(resto, d);
    throw std::runtime_error(resto.toStdString());
}

// Type "C" reads the reply of the status query, any other type that of a transmission. The result
// goes to the module's state and the log, not to a return value; the caller decides by situacao.
void TF_CartaCorrecaoEletronicaCTe::validaRetorno(const QString& retorno, const QString& tipo)
{
    EstadoCCe& e = estadoCCe();
    const QString& d = e.delimitador;
    QString resto = retorno;
    if (tipo == QLatin1String("C")) {
        tomar(resto, d);
        tomar(resto, d);
        e.motivo = tomar(resto, d);
        // The status counts only when a delimiter follows it, as it does in a row with all ten
        // columns asked for. A shorter reply leaves it empty, which enviarCCE reports as a CTe not
        // found.
        const qsizetype p = d.isEmpty() ? -1 : resto.indexOf(d);
        e.situacao = p < 0 ? QString() : resto.left(p);
        exibirLog(e.motivo, preto());
        return;
    }
    e.situacao = tomar(resto, d);
    if (e.situacao == QLatin1String("AUTORIZADA")) {
        e.protocolo = tomar(resto, d);
        e.detalhe = tomar(resto, d);
        exibirLog(e.detalhe, verde());
        exibirLog(resto, verde());
        return;
    }
    // In a refusal the third field replaces the first as status: with ";" the reply "X;631;Y;Z"
    // ends with situacao "Y" and logs "Z". The skipped second field is the code that duplicidade
    // reads from the full reply.
    tomar(resto, d);
    e.situacao = tomar(resto, d);
    exibirLog(resto, vermelho());
}

// Returns its outcome through vErro and vMensagem, and through pendencia_ for what has to be kept
// about the number. A refusal by the authority sets vErro with an empty vMensagem, as its reason
// has gone to the log. Reading the stored pending state happens outside the try, so a failure
// there reaches the caller as an exception.
void TF_CartaCorrecaoEletronicaCTe::enviarCCE(double idCTeCCe, QString& vMensagem, bool& vErro)
{
    EstadoCCe& estado = estadoCCe();
    vErro = false;
    vMensagem.clear();
    // Cleared at the start, so that the outcome of an earlier letter is not taken for this one's.
    pendencia_ = {};
    const Pendencia gravada = pendenciaGravada(idCTeCCe);
    try {
        F_CartaCorrecaoEletronicaDetalheCTe->limparFormulario();
        exibirLog(QStringLiteral("Configurando transmissão"), preto());
        exibirLog(QStringLiteral("Consultando situação do CTe..."), preto());
        consultarCTeManagerEdoc();
        // A letter goes out only for a CTe that the server reports as authorised; otherwise the
        // method ends here, before a number is used.
        if (estado.situacao != QLatin1String("AUTORIZADA")) {
            vErro = true;
            if (estado.situacao == QLatin1String("ENVIADA"))
                vMensagem = QStringLiteral("O CTe está com a situação ENVIADA e não AUTORIZADO! Regularize a situação "
                                           "do CTe. ")
                            + estado.motivo;
            else if (estado.situacao.isEmpty())
                vMensagem = QStringLiteral("CTe não localizado na Sefaz. Por favor verifique! ") + estado.motivo;
            else
                vMensagem = estado.motivo;
            return;
        }

        // Declared outside the loop because the registration after it needs the number and text of
        // the round that was accepted.
        QString tx2;
        int evento = 0;
        QString retorno;
        // A number the authority holds with another letter, for a letter never sent under it: the next
        // number (the CTe's row is locked by the caller).
        for (int tentativa = 0;; ++tentativa) {
            try {
                exibirLog(QStringLiteral("Montando Carta de Correção do CTe..."), preto());
                setarParametrosCookie();
                estado.delimitador = delimitadorLido_;
                // A stored number above 0 means that the letter went out before without a settled
                // result. Sending it under a new number could register the same letter twice.
                if (gravada.evento > 0) {
                    // the text the server may hold, posted again as it was
                    tx2 = gravada.tx2;
                    evento = gravada.evento;
                } else {
                    tx2 = textoEventoCCe(true, retornaData());
                    evento = retornaIdEvento().toInt();
                }
                // The text is encoded so that characters such as "&" and "=" in it do not split
                // the form's single field.
                const QByteArray corpo = (QStringLiteral("arquivo=") + edoc::codificarURL(tx2)).toUtf8();
                exibirLog(QStringLiteral("Transmitindo Carta de Correção CTe..."), preto());
                // Only the request itself is guarded here: a failure while building the text or
                // reading the set-up leaves nothing pending, as nothing went out. The rethrow
                // hands the message to the catch below.
                try {
                    retorno = requisicaoManager(QStringLiteral("/ManagerAPIWeb/cte/envia"), true, corpo);
                } catch (const net::ServiceError& e) {
                    if (talvezRecebido(e))
                        pendencia_ = {Desfecho::Pendente, evento, tx2};
                    throw;
                }
                validaException(retorno);
                validaRetorno(retorno, QStringLiteral("T"));
            } catch (const std::exception& e) {
                vErro = true;
                vMensagem = QStringLiteral("Problemas ao enviar CCe!") + u'\r' + mensagemDe(e);
                return;
            }
            if (estado.situacao == QLatin1String("AUTORIZADA"))
                break;
            vErro = true;
            // Judged on the full reply, because validaRetorno keeps only the third field of a
            // refusal in the state.
            const bool duplicada = duplicidade(retorno, estado.delimitador);
            // A stored letter never moves to another number, since the duplicate may be this very
            // letter. The limit allows twenty moves, so at most twenty-one transmissions: a letter
            // that starts at event 1 stops at event 21.
            if (duplicada && gravada.evento <= 0 && tentativa < 20) {
                vErro = false;
                exibirLog(QStringLiteral("O evento %1 deste CTe já está registrado na Sefaz com outra Carta de "
                                         "Correção: esta carta vai com o evento %2.")
                              .arg(evento)
                              .arg(evento + 1),
                          preto());
                setEventoAtual(short(evento + 1));
                continue;
            }
            // A duplicate that ends here keeps its number and text as pending. Any other refusal
            // of a stored letter shows that the authority did not take it, so its number can be
            // released. A first transmission refused for another reason leaves pendencia_ empty.
            if (duplicada)
                pendencia_ = {Desfecho::Pendente, evento, tx2};
            else if (gravada.evento > 0)
                pendencia_.desfecho = Desfecho::Liberada;
            return;
        }

        try {
            registrarCarta(idCTeCCe, evento, estado.protocolo, frame::DataHoraServidor(), QString(), tx2);
        } catch (const std::exception& e) {
            // registered at the authority, not here: the next "&OK" posts the same text again
            pendencia_ = {Desfecho::Pendente, evento, tx2};
            vErro = true;
            vMensagem = mensagemDe(e);
            return;
        }

        // Runs after the registration, so an exception from here still returns as vErro, but with
        // nothing pending: the letter itself is already registered.
        emailDaCartaRegistrada();
    } catch (const std::exception& e) {
        vErro = true;
        vMensagem = QStringLiteral("Ocorreu um erro durante a transmissão da CCe.") + u'\r' + mensagemDe(e);
    }
}

// Sends one request per address. The first failure ends the loop: the earlier addresses have been
// served, the later ones are not tried and concluirEmail is not reached.
void TF_CartaCorrecaoEletronicaCTe::EnviarXMLCCeDestinatario(bool reenviandoEmail)
{
    try {
        // The letter's key is read before the requests and handed to concluirEmail at the end, so
        // the e-mail is recorded on the letter it was started for.
        const double carta = MainTable->fieldByName(QStringLiteral("ID_CTE_CCE")).asFloat();
        estadoCCe().emailEnviado = false;
        exibirLog(QStringLiteral("Carregando dados de email do Destinatário..."), preto());
        abrirDadosEmail();
        exibirLog(QStringLiteral("Enviando XML para destinatarios..."), preto());
        QString ultimo;
        for (Q_DadosEmail->first(); !Q_DadosEmail->eof(); Q_DadosEmail->next()) {
            setarParametrosCookie();
            exibirLog(QStringLiteral("Configurando envio de email..."), preto());
            exibirLog(QStringLiteral("Carregando parâmetros..."), preto());
            ultimo = Q_DadosEmail->fieldByName(QStringLiteral("EMAIL")).asString();
            const std::pair<const char*, QString> campos[] = {
                {"DOCUMENTO", QStringLiteral("CCE")},
                {"EmailDestinatario", ultimo},
                {"ChaveNota", Q_CTe->fieldByName(QStringLiteral("CHAVE_ACESSO")).asString()},
                {"EmailCCo", QString()},
                {"EmailCC", QString()},
                {"Assunto", QStringLiteral("Envio de CTe")},
                {"Texto", QStringLiteral("Segue em anexo o XML da Carta de Correção Eletrônica")},
                {"AnexaPDF", QStringLiteral("2")},
            };
            QString linhas;
            // Each value is encoded on its own, so that a line break or "=" in it does not disturb
            // the name=value lines. The finished block is encoded once more for the request's
            // body, and both passes are needed.
            for (const auto& [nome, valor] : campos)
                linhas += QLatin1String(nome) + u'=' + edoc::codificarURL(valor) + QStringLiteral("\r\n");
            exibirLog(QStringLiteral("Enviando email..."), preto());
            validaException(requisicaoManager(QStringLiteral("/ManagerAPIWeb/cte/email"), true,
                                              edoc::codificarURL(linhas).toUtf8()));
        }
        // With no address the loop does not run, and this call gets an empty ultimo.
        concluirEmail(reenviandoEmail, ultimo, carta);
    } catch (const std::exception& e) {
        // Only the message survives: a caller sees a runtime_error, not the original type such as
        // ServiceError.
        throw std::runtime_error(e.what());
    }
}

// Works in two steps: the server first answers with the address of the PDF, then the file is
// fetched from there into arquivo. The fetch uses IdHTTP1, which the first request has set.
void TF_CartaCorrecaoEletronicaCTe::baixarPdfManager(const QString& chave, const QString& arquivo)
{
    setarParametrosCookie();
    estadoCCe().delimitador = delimitadorLido_;
    const QString endereco = requisicaoManager(QStringLiteral("/ManagerAPIWeb/cte/imprime?DOCUMENTO=CCE&ChaveNota=")
                                               + chave + QStringLiteral("&url=1&ModoImpressao=PDF"));
    // An exception reply has to stop here, or its text would be used as the address.
    validaException(endereco);
    // the address checked (the server's host, a PDF) by the one fetch of the managers
    edoc::baixarPdfServidor(*IdHTTP1, configuracaoServidor(), ServerURL, endereco, arquivo, senha_, delimitadorLido_);
}

} // namespace cte
