/*
 * Lays the values of an INI file over the settings already held, so that a file may carry just a
 * few keys and loading a second one adds to the first. Two local helpers do the work: one takes
 * text and paths, the other takes numbers with their permitted range. A refused number ends the
 * load there, and keys read before it keep their new values.
 */
#include "platform/fiscal/core/component_config.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/sys/ini_file.h"
#include <QDir>
#include <QFileInfo>

namespace fiscal {

const char* const configSection = "Componente";

void ComponentConfig::load(const QString& file)
{
    QFileInfo info(file);
    if (!info.isFile() || !info.isReadable())
        throw FiscalError(
            QStringLiteral("Arquivo de configuração do componente não encontrado ou ilegível: %1").arg(file));
    sys::IniFile ini(file);
    const QString section = QString::fromLatin1(configSection);
    const QDir base = info.absoluteDir();
    // A key that is present but empty clears the setting. An empty path is not joined to the
    // folder, as that would yield the folder itself. With the file in /opt/app, "../xsd" becomes
    // /opt/xsd.
    auto text = [&](const char* key, QString& target, bool path) {
        if (!ini.valueExists(section, QString::fromLatin1(key)))
            return;
        QString value = ini.readString(section, QString::fromLatin1(key)).trimmed();
        target = path && !value.isEmpty() ? QDir::cleanPath(base.absoluteFilePath(value)) : value;
    };
    // An empty or non-numeric value such as "60s" is refused, as is 601 for a limit of 600; the
    // target is untouched then.
    auto number = [&](const char* key, int& target, int low, int high) {
        if (!ini.valueExists(section, QString::fromLatin1(key)))
            return;
        const QString value = ini.readString(section, QString::fromLatin1(key)).trimmed();
        bool ok = false;
        int n = value.toInt(&ok);
        if (!ok || n < low || n > high)
            throw FiscalError(QStringLiteral("%1: a chave %2 da seção [%3] deve ser um número de %4 a %5, não \"%6\"")
                                  .arg(file, QString::fromLatin1(key), section)
                                  .arg(low)
                                  .arg(high)
                                  .arg(value));
        target = n;
    };
    number("Ambiente", ambiente, 0, 1);
    text("DiretorioEsquemas", diretorioEsquemas, true);
    text("DiretorioTemplates", diretorioTemplates, true);
    // Both keys fill the same setting; when a file has both, the second one read wins.
    text("DiretorioXmlTomadorServico", diretorioXml, true);
    text("DiretorioXmlDestinatario", diretorioXml, true);
    text("ArquivoServidores", arquivoServidores, true);
    text("ArquivoCertificadosAC", arquivoCertificadosAC, true);
    text("ArquivoCertificadosACEmail", arquivoCertificadosACEmail, true);
    text("CaminhoCertificado", caminhoCertificado, true);
    if (ini.valueExists(section, QStringLiteral("AtualizarArquivoServidores")))
        atualizarArquivoServidores = ini.readBool(section, QStringLiteral("AtualizarArquivoServidores"), false);
    number("TempoLimiteConexao", tempoLimiteConexao, 1, 600);
    number("TempoLimiteResposta", tempoLimiteResposta, 1, 3600);
}

} // namespace fiscal
