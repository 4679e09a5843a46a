/*
 * Holds the configuration shared by the fiscal components and loads, on demand, the certificate
 * and the server list it points to. Both are cached: a change of path or password drops the
 * certificate, a change of path reloads the list. E-mail and print settings are passed on where
 * the component has them.
 */
#include "platform/fiscal/fiscal_component.h"
#include "platform/fiscal/certificate.h"
#include "platform/fiscal/email_settings.h"
#include "platform/fiscal/fiscal_error.h"
#include "platform/fiscal/server_list.h"
#include "platform/sys/ini_file.h"
#include <QDir>
#include <QFileInfo>

namespace fiscal {

FiscalComponent::FiscalComponent() = default;
FiscalComponent::~FiscalComponent() = default;

void FiscalComponent::LoadConfig(const QString& file)
{
    // Remembered so that reloading a file with the same certificate path keeps the certificate
    // already loaded.
    const QString oldCertificate = config_.caminhoCertificado;
    config_.load(file);
    if (config_.caminhoCertificado != oldCertificate)
        certificate_.reset();
    const sys::IniFile ini(file);
    const QString section = QString::fromLatin1(configSection);
    // Only a key present in the file overrides the setting; an absent one leaves the current
    // value.
    if (TEmailSettings* mail = emailSettings(); mail && ini.valueExists(section, QStringLiteral("ArquivoCertificadosACEmail")))
        mail->ArquivoCertificadosAC = config_.arquivoCertificadosACEmail;
    if (PrintSettings* print = printSettings(); print && ini.valueExists(section, QStringLiteral("LogotipoEmitente"))) {
        const QString logo = ini.readString(section, QStringLiteral("LogotipoEmitente")).trimmed();
        // A relative logo is resolved from the configuration file's folder: img/logo.png in
        // /app/conf/cte.ini becomes /app/conf/img/logo.png. An empty value clears the logo.
        print->LogotipoEmitente =
            logo.isEmpty() ? logo : QDir::cleanPath(QFileInfo(file).absoluteDir().absoluteFilePath(logo));
    }
}

void FiscalComponent::setCaminhoCertificado(const QString& path)
{
    if (path != config_.caminhoCertificado)
        certificate_.reset();
    config_.caminhoCertificado = path;
}

void FiscalComponent::setSenhaCertificado(const QString& password)
{
    if (password != senha_)
        certificate_.reset();
    senha_ = password;
}

QDateTime FiscalComponent::VencimentoCertificado()
{
    if (config_.caminhoCertificado.isEmpty())
        return {};
    return certificate().notAfter();
}

const Certificate& FiscalComponent::certificate()
{
    // Loaded at first use; the returned reference lasts until a path or password change resets it.
    if (!certificate_)
        certificate_ = std::make_unique<Certificate>(Certificate::load(config_.caminhoCertificado, senha_));
    return *certificate_;
}

QString FiscalComponent::StatusDoServico()
{
    throw FiscalError(QStringLiteral("A consulta do status do serviço ainda não está disponível neste componente"));
}

QString FiscalComponent::ServidorContingencia() { return servers().contingencyServer(UF()); }

const ServerList& FiscalComponent::servers()
{
    if (!servers_ || serversFile_ != config_.arquivoServidores) {
        servers_ = std::make_unique<ServerList>(ServerList::load(config_.arquivoServidores));
        // Recorded after the load, so a load that throws is tried again at the next call.
        serversFile_ = config_.arquivoServidores;
    }
    return *servers_;
}

QString FiscalComponent::schemaFile(const QString& name) const
{
    if (config_.diretorioEsquemas.isEmpty())
        throw FiscalError(QStringLiteral(
            "Pasta dos schemas XML não configurada (chave DiretorioEsquemas do arquivo de configuração do componente)"));
    return QDir(config_.diretorioEsquemas).filePath(name);
}

} // namespace fiscal
