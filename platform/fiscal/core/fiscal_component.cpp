/*
 * Keeps a component's settings and reads the two costly things, certificate and server list, at
 * first use. Changing the path or password drops the certificate, and a new list path replaces the
 * list, so references handed out earlier are good only until such a change. The caches are filled
 * without a lock, so one object should be used by one thread at a time. The checks for server,
 * folder and schema throw before a caller goes on to send.
 */
#include "platform/fiscal/core/fiscal_component.h"
#include "platform/fiscal/core/certificate.h"
#include "platform/fiscal/core/email_settings.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/core/server_list.h"
#include "platform/sys/ini_file.h"
#include <QDir>
#include <QFileInfo>

namespace fiscal {

// Defined here because destroying the unique_ptr members needs the full Certificate and ServerList
// types, which the header merely declares.
FiscalComponent::FiscalComponent() = default;
FiscalComponent::~FiscalComponent() = default;

void FiscalComponent::LoadConfig(const QString& file)
{
    // The old path is noted first because load() may overwrite it; an unchanged path keeps the
    // certificate already read.
    const QString oldCertificate = config_.caminhoCertificado;
    config_.load(file);
    if (config_.caminhoCertificado != oldCertificate)
        certificate_.reset();
    const sys::IniFile ini(file);
    const QString section = QString::fromLatin1(configSection);
    // These settings belong to the derived component and are reached through the virtual hooks.
    // Testing for the key again keeps a value set by the caller when the file does not mention it.
    if (TEmailSettings* mail = emailSettings(); mail && ini.valueExists(section, QStringLiteral("ArquivoCertificadosACEmail")))
        mail->ArquivoCertificadosAC = config_.arquivoCertificadosACEmail;
    if (PrintSettings* print = printSettings(); print && ini.valueExists(section, QStringLiteral("LogotipoEmitente"))) {
        const QString logo = ini.readString(section, QStringLiteral("LogotipoEmitente")).trimmed();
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
    // Setting the same password again costs nothing; a different one is first tried at the next
    // use of the certificate.
    if (password != senha_)
        certificate_.reset();
    senha_ = password;
}

QDateTime FiscalComponent::VencimentoCertificado()
{
    // Without this test an empty path would raise the loader's error instead of giving an invalid
    // date.
    if (config_.caminhoCertificado.isEmpty())
        return {};
    return certificate().notAfter();
}

const Certificate& FiscalComponent::certificate()
{
    // If loading throws, the pointer stays null and the next call tries again.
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
    // The list is cached by its path, so edits to the same file are not seen by this object. The
    // path is stored after the load succeeds; a failed load leaves the old pair in place and is
    // retried.
    if (!servers_ || serversFile_ != config_.arquivoServidores) {
        servers_ = std::make_unique<ServerList>(ServerList::load(config_.arquivoServidores));
        serversFile_ = config_.arquivoServidores;
    }
    return *servers_;
}

QString FiscalComponent::serverFor(const QString& uf, const QString& contingency)
{
    // If the list gives SP to SVC-RS, asking for "SVC-SP" throws, while "svc-rs" passes and is
    // returned as given. A state the list does not assign is accepted with the requested server.
    if (!contingency.isEmpty()) {
        // A state is served by one contingency server; the other refuses it.
        const QString assigned = servers().contingencyServer(uf);
        if (!assigned.isEmpty() && assigned.compare(contingency, Qt::CaseInsensitive) != 0)
            throw FiscalError(QStringLiteral("A UF %1 é atendida em contingência pela %2, não pela %3 (lista de "
                                             "servidores %4); nada foi enviado")
                                  .arg(uf, assigned, contingency, servers().fileName()));
        return contingency;
    }
    const QString authoriser = servers().authoriser(uf);
    if (authoriser.isEmpty())
        throw FiscalError(
            QStringLiteral("A UF \"%1\" não tem autorizador na lista de servidores %2").arg(uf, servers().fileName()));
    return authoriser;
}

void FiscalComponent::checkXmlFolder(const char* property) const
{
    const QString dir = config_.diretorioXml;
    if (dir.isEmpty())
        throw FiscalError(QStringLiteral("Pasta dos XML autorizados não configurada (%1); nada foi enviado")
                              .arg(QLatin1String(property)));
    if (!QFileInfo(dir).isDir())
        throw FiscalError(QStringLiteral("A pasta dos XML autorizados %1 não existe; nada foi enviado").arg(dir));
}

// Joins folder and name only; whether the file exists is not checked here.
QString FiscalComponent::schemaFile(const QString& name) const
{
    if (config_.diretorioEsquemas.isEmpty())
        throw FiscalError(QStringLiteral(
            "Pasta dos schemas XML não configurada (chave DiretorioEsquemas do arquivo de configuração do componente)"));
    return QDir(config_.diretorioEsquemas).filePath(name);
}

} // namespace fiscal
