#pragma once
// Set-up of the fiscal components for a company: first the component's configuration file beside the
// installation's settings file, then the company's CNPJ, state, certificate (a relative path is a file of that
// folder) and logo of the settings loaded last (carregarParametrosEdoc). No file: nothing is applied, the
// component keeps what it has.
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

// The folder the configuration files are read from, with its trailing separator: the folder of the
// installation's settings file (frame::installationSettingsFile: $CTE_INSTALLATION_SETTINGS's, else the running
// program's), or the one set here (empty: back to that one).
QString pastaConfiguracaoComponentes();
void setPastaConfiguracaoComponentes(const QString& folder);

} // namespace edoc
