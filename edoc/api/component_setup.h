#pragma once
// Set-up of the fiscal components for a company: first the component's configuration file beside the
// running program, then the company's CNPJ, state, certificate and logo of the settings loaded last
// (carregarParametrosEdoc). No file: nothing is applied, the component keeps what it has.
#include <QString>
#include <memory>

namespace fiscal {
class TspdCTe;
class TspdMDFe;
class TspdNFCe;
class TspdNFe;
} // namespace fiscal

namespace edoc {

// With the settings loaded last; load errors and property errors of the component propagate.
void configurarComponenteNFe(fiscal::TspdNFe& Componente);   // nfeConfig.ini, DanfeSettings
void configurarComponenteCTe(fiscal::TspdCTe& Componente);   // cteConfig.ini, DacteSettings
void configurarComponenteMDFe(fiscal::TspdMDFe& Componente); // mdfeConfig.ini, DAMDFESettings
void configurarComponenteNFCe(fiscal::TspdNFCe& Componente); // nfceConfig.ini, DanfceSettings

// A new component of the caller's, configured after carregarParametrosEdoc(CodigoEmpresa).
std::unique_ptr<fiscal::TspdNFe> criarComponenteNFe(int CodigoEmpresa);
std::unique_ptr<fiscal::TspdCTe> criarComponenteCTe(int CodigoEmpresa);
std::unique_ptr<fiscal::TspdNFCe> criarComponenteNFCe(int CodigoEmpresa);

// The folder the configuration files are read from, with its trailing separator: the running program's
// folder, or the one set here (empty: back to the program's).
QString pastaConfiguracaoComponentes();
void setPastaConfiguracaoComponentes(const QString& folder);

} // namespace edoc
