#pragma once
#include <QString>

namespace fiscal {

// The settings a component reads from its configuration file (an INI file of our own, section
// "Componente"; keys in docs/fiscal-components.md). Only keys present in the file change a setting;
// relative paths are taken from the file's folder; other sections are left to their readers.
struct ComponentConfig {
    int ambiente = 1;          // 0 production, 1 homologation
    QString diretorioEsquemas; // XML Schema files of the layout
    QString diretorioTemplates;
    QString diretorioXml;          // CTe: DiretorioXmlTomadorServico; NFe, MDFe: DiretorioXmlDestinatario
    QString arquivoServidores;     // the server list
    QString arquivoCertificadosAC; // CA bundle the servers are checked against (empty: the system's)
    QString arquivoCertificadosACEmail; // CA bundle the mail server is checked against (empty: the system's)
    QString caminhoCertificado;
    bool atualizarArquivoServidores = false;
    int tempoLimiteConexao = 15;  // seconds
    int tempoLimiteResposta = 60; // seconds

    // Throws FiscalError when the file cannot be read.
    void load(const QString& file);
};

extern const char* const configSection; // "Componente"

} // namespace fiscal
