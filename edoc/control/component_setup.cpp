/*
 * Sets up fiscal components in two layers: the settings file of the document kind is loaded first,
 * then the company's CNPJ, UF, certificate and logo are set over it. The criar functions load the
 * company's parameters themselves. The configurar functions use what parametrosEdoc() holds at
 * that moment, so a direct caller has to run carregarParametrosEdoc first.
 */
#include "edoc/api/component_setup.h"
#include "edoc/api/document_manager_factory.h"
#include "frame/routines/installation_settings.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/fiscal/mdfe/tspd_mdfe.h"
#include "platform/fiscal/nfe/tspd_nfce.h"
#include "platform/fiscal/nfe/tspd_nfe.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace edoc {

namespace {

QString& folderOverride()
{
    static QString folder;
    return folder;
}

void configurar(fiscal::FiscalComponent& componente, fiscal::PrintSettings& impressao, const QString& arquivo)
{
    const QString file = pastaConfiguracaoComponentes() + arquivo;
    // Without its settings file the component stays as it was, with no company data either, and no
    // error is raised.
    if (!QFileInfo(file).isFile())
        return;
    componente.setAtualizarArquivoServidores(false);
    // Loaded before the setters below, so that the company's values are the ones that stand.
    componente.LoadConfig(file);
    const ParametrosEdoc& p = parametrosEdoc();
    componente.setCNPJ(p.cnpj);
    componente.setUF(p.uf);
    // A relative certificate path names a file of the settings folder.
    const QString certificado = p.caminhoCertificado.trimmed();
    // With the folder "/dados/" the path "cert/a.pfx" becomes "/dados/cert/a.pfx". An empty or
    // absolute path goes on as it was read.
    componente.setCaminhoCertificado(certificado.isEmpty() || QFileInfo(certificado).isAbsolute()
                                         ? p.caminhoCertificado
                                         : QDir::cleanPath(pastaConfiguracaoComponentes() + certificado));
    componente.setSenhaCertificado(p.senhaCertificado);
    // An empty parameter leaves the logo that impressao already has.
    if (!p.arquivoLogo.isEmpty())
        impressao.LogotipoEmitente = p.arquivoLogo;
}

template <class Component>
std::unique_ptr<Component> criar(int codigoEmpresa, void (*configura)(Component&))
{
    auto componente = std::make_unique<Component>();
    // Replaces the process-wide parameters, so creating a component for another company also
    // changes what parametrosEdoc() shows to the rest of the program.
    carregarParametrosEdoc(codigoEmpresa);
    configura(*componente);
    return componente;
}

} // namespace

QString pastaConfiguracaoComponentes()
{
    QString folder = folderOverride();
    if (folder.isEmpty()) {
        const QString installation = frame::installationSettingsFile();
        folder = installation.isEmpty() ? QCoreApplication::applicationDirPath()
                                        : QFileInfo(installation).absolutePath();
    }
    // The result ends in "/" in every case; configurar appends file names to it directly.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// An empty folder cancels the override, and the folder is again worked out from the installation
// file.
void setPastaConfiguracaoComponentes(const QString& folder) { folderOverride() = folder; }

void configurarComponenteNFe(fiscal::TspdNFe& Componente)
{
    configurar(Componente, Componente.DanfeSettings(), QStringLiteral("nfeConfig.ini"));
}

void configurarComponenteCTe(fiscal::TspdCTe& Componente)
{
    configurar(Componente, Componente.DacteSettings(), QStringLiteral("cteConfig.ini"));
}

void configurarComponenteMDFe(fiscal::TspdMDFe& Componente)
{
    configurar(Componente, Componente.DAMDFESettings(), QStringLiteral("mdfeConfig.ini"));
}

void configurarComponenteNFCe(fiscal::TspdNFCe& Componente)
{
    configurar(Componente, Componente.DanfceSettings(), QStringLiteral("nfceConfig.ini"));
}

std::unique_ptr<fiscal::TspdNFe> criarComponenteNFe(int CodigoEmpresa)
{
    return criar<fiscal::TspdNFe>(CodigoEmpresa, &configurarComponenteNFe);
}

std::unique_ptr<fiscal::TspdCTe> criarComponenteCTe(int CodigoEmpresa)
{
    return criar<fiscal::TspdCTe>(CodigoEmpresa, &configurarComponenteCTe);
}

std::unique_ptr<fiscal::TspdNFCe> criarComponenteNFCe(int CodigoEmpresa)
{
    return criar<fiscal::TspdNFCe>(CodigoEmpresa, &configurarComponenteNFCe);
}

} // namespace edoc
