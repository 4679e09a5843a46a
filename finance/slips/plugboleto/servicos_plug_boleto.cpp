/*
 * Builds the service's addresses, exchanges requests with it and records those exchanges. Producao
 * has to be set, directly or by DefinirAmbientePlugBoleto, before an address is asked for, while
 * CriarHttpPlugBoleto fixes the beneficiary in a client. Both post and get build their request in
 * requisicao and pass the reply through verificar, so a caller receives a reply below 400 or an
 * exception. The client writes neither history nor progress lines; those are separate calls.
 */
#include "finance/slips/plugboleto/servicos_plug_boleto.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/transaction.h"
#include "platform/net/service_error.h"
#include "platform/ui/rich_log.h"
#include <QColor>

using namespace Qt::StringLiterals;

namespace finance::slips {
namespace {

const QString kServicoPlugBoleto = u"Serviço de boletos PlugBoleto"_s;

} // namespace

// Producao starts empty here, so addresses asked for before it is set point to the homologation
// hosts.
TServicosPlugBoleto::TServicosPlugBoleto()
    : TServicosPlugBoleto(PlugBoletoSettings::installation())
{
}

TServicosPlugBoleto::TServicosPlugBoleto(const PlugBoletoSettings& settings)
    : settings_(settings)
{
}

// The scheme is the installation's (https unless Https=0); the discard is always https.
QString TServicosPlugBoleto::endereco(Host host, bool escolhido, const char* caminho, bool sempreHttps) const
{
    // With escolhido false the homologation host is taken even when Producao is "1". The
    // comparison is exact: " 1" or "01" also ends in homologation.
    const bool producao = escolhido && Producao == u"1"_s;
    const QString& nome = host == Host::Principal
                              ? (producao ? settings_.hostProducao : settings_.hostHomologacao)
                              : (producao ? settings_.hostImpressaoProducao : settings_.hostImpressaoHomologacao);
    const QString esquema = sempreHttps || settings_.https ? u"https://"_s : u"http://"_s;
    return esquema + nome + QString::fromLatin1(caminho);
}

QString TServicosPlugBoleto::IncluiServicoBoleto() const { return endereco(Host::Principal, true, "/api/v1/boletos/lote"); }
QString TServicosPlugBoleto::ConsultaBoleto() const { return endereco(Host::Principal, true, "/api/v1/boletos"); }
QString TServicosPlugBoleto::SolicitandoPDF() const
{
    return endereco(Host::Principal, true, "/api/v1/boletos/impressao/lote");
}
QString TServicosPlugBoleto::ProtocoloPDF() const
{
    // The path of SolicitandoPDF on the print host, closed by a slash so that a value can be
    // appended directly.
    return endereco(Host::Impressao, true, "/api/v1/boletos/impressao/lote/");
}
QString TServicosPlugBoleto::DescartaServicoBoleto() const
{
    return endereco(Host::Principal, true, "/api/v1/boletos/descarta/lote", true);
}
QString TServicosPlugBoleto::GeraArquivoRemessa() const { return endereco(Host::Principal, false, "/api/v1/remessas/lote"); }
QString TServicosPlugBoleto::GeraArquivoRemessaAlteracao() const
{
    return endereco(Host::Principal, false, "/api/v1/boletos/altera/lote");
}
QString TServicosPlugBoleto::GeraArquivoRemessaBaixa() const
{
    return endereco(Host::Principal, false, "/api/v1/boletos/baixa/lote");
}
QString TServicosPlugBoleto::ConsultaRemessaAlteracao() const
{
    return endereco(Host::Principal, false, "/api/v1/boletos/altera/lote/");
}
QString TServicosPlugBoleto::ConsultaRemessaBaixa() const
{
    return endereco(Host::Principal, false, "/api/v1/boletos/baixa/lote/");
}
QString TServicosPlugBoleto::IncluiContaCorrente() const
{
    return endereco(Host::Principal, false, "/api/v1/cedentes/contas");
}
QString TServicosPlugBoleto::AlteraContaCorrente() const
{
    return endereco(Host::Principal, false, "/api/v1/cedentes/contas/");
}
QString TServicosPlugBoleto::IncluiConvenioConta() const
{
    return endereco(Host::Principal, false, "/api/v1/cedentes/contas/convenios");
}
QString TServicosPlugBoleto::AlteraConvenioConta() const
{
    return endereco(Host::Impressao, false, "/api/v1/cedentes/contas/convenios/");
}
QString TServicosPlugBoleto::UploadArquivoRetornoRemessa() const
{
    return endereco(Host::Principal, false, "/api/v1/retornos");
}
QString TServicosPlugBoleto::ConsultaArquivoRetornoRemessa() const
{
    return endereco(Host::Principal, false, "/api/v1/retornos/");
}

// what() carries the short text without the reply's body; mensagem() adds the status text and the
// body. The body goes in with the last, multi-argument arg(), so a "%1" inside it is not taken for
// a placeholder. Nothing separates %2 from %3, so any space there has to come from httpStatusText.
PlugBoletoErroProtocolo::PlugBoletoErroProtocolo(int status, const QString& corpo, const QString& endereco)
    : std::runtime_error(QStringLiteral("%1: HTTP %2 em %3").arg(kServicoPlugBoleto).arg(status).arg(endereco).toStdString())
    , status_(status)
    , corpo_(corpo)
    , mensagem_(QStringLiteral("%1 respondeu HTTP %2%3 em %4: %5")
                    .arg(kServicoPlugBoleto)
                    .arg(status)
                    .arg(net::httpStatusText(status), endereco, corpo))
{
}

ClientePlugBoleto::ClientePlugBoleto(const PlugBoletoSettings& settings, const QString& cnpjCedente,
                                     std::unique_ptr<net::HttpTransport> transport)
    : settings_(settings)
    , transport_(transport ? std::move(transport) : std::make_unique<net::CurlTransport>())
{
    // A line break would end the header and let the rest of the value pass as another one. The
    // message leaves the value out.
    if (cnpjCedente.contains(u'\r') || cnpjCedente.contains(u'\n'))
        throw net::ServiceError(net::ServiceError::Kind::Configuration, kServicoPlugBoleto, QString(),
                                u"o CNPJ do cedente contém uma quebra de linha e não pode ir no cabeçalho."_s);
    // Built once and copied into each request, so a client serves a single beneficiary; another
    // one needs another client.
    cabecalhos_ = {
        {"Content-Type", "application/json; charset=utf-8"},
        {"cnpj-sh", settings_.cnpjSoftwareHouse.toUtf8()},
        {"token-sh", settings_.tokenSoftwareHouse.toUtf8()},
        {"cnpj-cedente", cnpjCedente.toUtf8()},
    };
}

ClientePlugBoleto::~ClientePlugBoleto() = default;

net::HttpRequest ClientePlugBoleto::requisicao(const QString& url) const
{
    net::HttpRequest r;
    r.service = kServicoPlugBoleto;
    r.url = url;
    r.headers = cabecalhos_;
    r.timeouts = settings_.timeouts;
    r.caFile = settings_.caFile;
    // Only a token that is set is listed, since an empty text occurs in any string.
    if (!settings_.tokenSoftwareHouse.isEmpty())
        r.secrets << settings_.tokenSoftwareHouse;
    return r;
}

net::HttpResponse ClientePlugBoleto::verificar(const net::HttpResponse& resposta, const QString& url) const
{
    // Statuses below 400, redirects included, go back to the caller as they are.
    if (resposta.status >= 400) {
        QStringList segredos;
        if (!settings_.tokenSoftwareHouse.isEmpty())
            segredos << settings_.tokenSoftwareHouse;
        // The token is blanked before the body enters the exception, because corpo() and
        // mensagem() hand that text on to whoever catches it.
        throw PlugBoletoErroProtocolo(resposta.status,
                                      net::withoutSecrets(QString::fromUtf8(resposta.body), segredos),
                                      net::displayAddress(url));
    }
    return resposta;
}

net::HttpResponse ClientePlugBoleto::post(const QString& url, const QByteArray& body)
{
    net::HttpRequest r = requisicao(url);
    r.body = body;
    return verificar(transport_->post(r), url);
}

net::HttpResponse ClientePlugBoleto::get(const QString& url)
{
    // This request is a copy, so dropping a header from it leaves cabecalhos_ whole for later
    // posts.
    net::HttpRequest r = requisicao(url);
    // A GET carries no body, so no content type either.
    std::erase_if(r.headers, [](const auto& h) { return h.first == "Content-Type"; });
    return verificar(transport_->get(r), url);
}

std::unique_ptr<ClientePlugBoleto> CriarHttpPlugBoleto(const db::Dataset& dataset)
{
    return CriarHttpPlugBoleto(dataset, PlugBoletoSettings::installation());
}

std::unique_ptr<ClientePlugBoleto> CriarHttpPlugBoleto(const db::Dataset& dataset,
                                                       const PlugBoletoSettings& settings,
                                                       std::unique_ptr<net::HttpTransport> transport)
{
    const db::Field* cnpj = dataset.findField(u"CNPJ"_s);
    // Read once, from the row the dataset stands on; moving to another row does not change a
    // client already made.
    const QString cedente = cnpj ? cnpj->asString() : settings.cnpjCedentePadrao;
    return std::make_unique<ClientePlugBoleto>(settings, cedente, std::move(transport));
}

void DefinirAmbientePlugBoleto(const db::Dataset& dataset, TServicosPlugBoleto& servicos)
{
    const db::Field* homologada = dataset.findField(u"conta_homologada"_s);
    // A servicos object reused for another row keeps the earlier choice until this runs again.
    servicos.Producao = homologada ? homologada->asString() : u"0"_s;
}

QString DecodificarEscapesPlugBoleto(const QString& texto)
{
    if (!texto.contains(u"\\u"_s))
        return texto;
    // Reads the escape starting at the position. The length test comes first, so a text cut off in
    // the middle of an escape is never indexed past its end; out counts only when the answer is
    // true.
    const auto hex = [&texto](qsizetype at, char16_t& out) {
        if (at + 6 > texto.size() || texto[at] != u'\\' || texto[at + 1] != u'u')
            return false;
        bool ok = false;
        const uint v = texto.mid(at + 2, 4).toUInt(&ok, 16);
        out = char16_t(v);
        return ok;
    };
    QString saida;
    saida.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size();) {
        char16_t c = 0;
        if (!hex(i, c)) {
            saida += texto[i++];
            continue;
        }
        char16_t baixo = 0;
        if (QChar::isHighSurrogate(c) && hex(i + 6, baixo) && QChar::isLowSurrogate(baixo)) {
            saida += QChar(c);
            saida += QChar(baixo);
            i += 12;
        } else {
            saida += QChar(c);
            i += 6;
        }
    }
    return saida;
}

void GravarHistoricoPlugBoleto(const QString& envio, const QString& retorno, double titulo,
                               const QString& resultado, const QString& mensagem)
{
    try {
        db::Connection& c = db::Database::byName(u"Data_Base"_s).connection();
        const QString sql = u"CALL pkg_historico_plugboleto.inserir_log(p_sequencial_titulo_receber => $1, "
                            "p_json => $2, p_json_retorno => $3, p_resultado => $4, p_mensagem => $5)"_s;
        // The order is that of $1 to $5, not of this function's parameters: the title comes first.
        const QVariantList parametros{titulo, envio, retorno, resultado, mensagem};
        // Inside the caller's transaction the row gets only a savepoint, so it lasts only if that
        // transaction commits. With none open it is committed at once and stays whatever the
        // caller does next.
        if (c.inTransaction()) {
            db::Savepoint ponto(c, "historico_plugboleto");
            c.exec(sql, parametros);
            ponto.release();
        } else {
            db::Transaction transacao(c);
            c.exec(sql, parametros);
            transacao.commit();
        }
    } catch (...) {
        // The history never fails the exchange it records.
    }
}

void ExibirMensagemPlugBoleto(ui::RichLog* progresso, const QString& texto, const QColor& cor)
{
    if (!progresso)
        return;
    const bool negrito = cor != QColor(Qt::black);
    // Each line of the text becomes a line of the box, without its carriage return: "a\r\nb" adds
    // "a" and "b". Blank lines are kept, and an empty text adds one empty line.
    for (const QString& linha : texto.split(u'\n'))
        progresso->addLine(QString(linha).remove(u'\r'), cor, negrito);
    if (progresso->canFocus())
        progresso->setFocus();
}

} // namespace finance::slips
