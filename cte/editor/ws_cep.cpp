/*
 * Calls a postal-code web service over SOAP and turns its reply into a list of CepStruct.
 * GetIKVRCep settles the endpoint, from the caller's address or the installation's settings, and
 * returns a client that keeps it for later calls. Both queries only build their parameter list and
 * pass it to one private method, which sends the request, checks the shape of the reply and copies
 * the members by name. A bad setting or a reply of the wrong shape ends in a net::ServiceError,
 * not in an empty list.
 */
#include "cte/editor/ws_cep.h"
#include "frame/routines/file_routines.h"
#include "cte/editor/postal_code_settings.h"
#include "frame/routines/installation_settings.h"
#include "platform/net/service_error.h"
#include "platform/net/soap_client.h"
#include <QUrl>

namespace cte {
namespace {

using net::soap::RpcParam;

const QString kService = QStringLiteral("Serviço de consulta de CEP");
const QString kModuleName = QStringLiteral("R40872_QK55230");

class KVRCepClient : public IKVRCep {
public:
    explicit KVRCepClient(net::soap::Endpoint endpoint, std::shared_ptr<net::HttpTransport> transport)
        : client_(std::move(endpoint), std::move(transport))
    {
    }

    CepStructArray ConsultaCep(const QString& pHashAut, const QString& cep, const QString& pInfo) override
    {
        // pHashAut goes as a secretString, unlike the other parameters, and must stay so: the
        // interface promises that no error shows it.
        return call(QStringLiteral("ConsultaCep"),
                    {RpcParam::secretString(QStringLiteral("pHashAut"), pHashAut),
                     RpcParam::string(QStringLiteral("cep"), cep), RpcParam::string(QStringLiteral("pInfo"), pInfo)});
    }

    CepStructArray ConsultaEndereco(const QString& pHashAut, const QString& endereco, const QString& bairro,
                                    const QString& nome_munic, const QString& uf, int limit,
                                    const QString& pInfo) override
    {
        return call(
            QStringLiteral("ConsultaEndereco"),
            {RpcParam::secretString(QStringLiteral("pHashAut"), pHashAut),
             RpcParam::string(QStringLiteral("endereco"), endereco), RpcParam::string(QStringLiteral("bairro"), bairro),
             RpcParam::string(QStringLiteral("nome_munic"), nome_munic), RpcParam::string(QStringLiteral("uf"), uf),
             RpcParam::integer(QStringLiteral("limit"), limit), RpcParam::string(QStringLiteral("pInfo"), pInfo)});
    }

private:
    CepStructArray call(const QString& operation, std::vector<RpcParam> params)
    {
        // For ConsultaCep the first argument becomes "urn:U_KVR-IKVRCep#ConsultaCep".
        const net::soap::RpcValue result = client_.callRpc(kIKVRCepNamespace + QStringLiteral("#") + operation,
                                                           {kIKVRCepNamespace, operation, std::move(params)});
        // Builds the error without throwing it, so both shape checks below raise the same one.
        const auto notAnArray = [this] {
            return net::ServiceError(net::ServiceError::Kind::BadReply, client_.endpoint().service,
                                     client_.endpoint().url,
                                     QStringLiteral("resposta que não é o envelope SOAP esperado (o retorno não é "
                                                    "uma lista de CepStruct)"));
        };
        // No items and blank text is an answer without a match and gives an empty list; text
        // without items is not an array.
        if (result.items.empty() && !result.text.trimmed().isEmpty())
            throw notAnArray();
        CepStructArray answer;
        answer.reserve(result.items.size());
        for (const net::soap::RpcValue& item : result.items) {
            // An item without members is refused unless it is nil; a nil one still adds a
            // CepStruct, so the list keeps the reply's count and order.
            if (item.items.empty() && !item.nil)
                throw notAnArray();
            CepStruct c;
            c.cod_munic = item.memberText(QStringLiteral("cod_munic"));
            c.cep = item.memberText(QStringLiteral("cep"));
            c.endereco = item.memberText(QStringLiteral("endereco"));
            c.uf = item.memberText(QStringLiteral("uf"));
            c.nome_munic = item.memberText(QStringLiteral("nome_munic"));
            c.bairro = item.memberText(QStringLiteral("bairro"));
            answer.push_back(std::move(c));
        }
        return answer;
    }

    net::soap::Client client_;
};

} // namespace

IKVRCep::~IKVRCep() = default;

std::shared_ptr<IKVRCep> GetIKVRCep(const QString& Addr, std::shared_ptr<net::HttpTransport> HTTPRIO)
{
    const PostalCodeServiceSettings settings = PostalCodeServiceSettings::installation();
    net::soap::Endpoint endpoint;
    endpoint.service = kService;
    endpoint.timeouts = settings.timeouts;
    endpoint.caFile = settings.caFile;
    endpoint.url = Addr;
    // A given Addr is used whole: no path is added and the checks below do not apply.
    if (endpoint.url.isEmpty()) {
        QString base = settings.address;
        // kIKVRCepPath starts with a slash, so the base gives up its trailing ones; a setting of
        // just "/" becomes empty and counts as not configured.
        while (base.endsWith(u'/'))
            base.chop(1);
        if (base.isEmpty())
            throw net::ServiceError(net::ServiceError::Kind::Configuration, kService, {},
                                    QStringLiteral("endereço não configurado (PostalCodeService/Address em %1)")
                                        .arg(frame::installationSettingsFile()));
        const QUrl url(base);
        // The path is appended as plain text, so after a query or fragment it would no longer be
        // the path of the URL.
        if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
            throw net::ServiceError(
                net::ServiceError::Kind::Configuration, kService, base,
                QStringLiteral("o endereço configurado deve ter só o esquema, o servidor e a porta"));
        endpoint.url = base + kIKVRCepPath;
    }
    return std::make_shared<KVRCepClient>(std::move(endpoint), std::move(HTTPRIO));
}

QString informacaoCliente() { return kModuleName + QStringLiteral(";") + frame::NomeEstacao(); }

} // namespace cte
