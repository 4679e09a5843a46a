#pragma once
// Client of the maker's postal-code service: SOAP 1.1, RPC style with SOAP encoding, interface IKVRCep.
#include <QString>
#include <memory>
#include <vector>

namespace net {
class HttpTransport;
}

namespace cte {

// "CepStruct" in "urn:ActionWebService"; members read by name.
struct CepStruct {
    QString cod_munic;
    QString cep;
    QString endereco;
    QString uf;
    QString nome_munic;
    QString bairro;
};
// "CepStructArray" in "urn:ActionWebService".
using CepStructArray = std::vector<CepStruct>;

// The service's operations that the system calls. Every failure is a net::ServiceError naming the
// service; pHashAut never appears in one.
class IKVRCep {
public:
    virtual ~IKVRCep();
    virtual CepStructArray ConsultaCep(const QString& pHashAut, const QString& cep, const QString& pInfo) = 0;
    virtual CepStructArray ConsultaEndereco(const QString& pHashAut, const QString& endereco, const QString& bairro,
                                            const QString& nome_munic, const QString& uf, int limit,
                                            const QString& pInfo) = 0;
};

inline const QString kIKVRCepNamespace = QStringLiteral("urn:U_KVR-IKVRCep");
inline const QString kIKVRCepPath = QStringLiteral("/WS/ConsultaCepWS.dll/soap/IKVRCep");

// The client posting to Addr, or, when Addr is empty, to the Address of the installation's
// [PostalCodeService] settings followed by the service's path; time-outs and CA file come from those
// settings. Without a transport of the caller's, the client makes one that lives as long as it does.
// Raises net::ServiceError (configuration) when no address is set.
std::shared_ptr<IKVRCep> GetIKVRCep(const QString& Addr = {}, std::shared_ptr<net::HttpTransport> HTTPRIO = {});

// The client-information text every request carries: the module's name and the station's.
QString informacaoCliente();

} // namespace cte
