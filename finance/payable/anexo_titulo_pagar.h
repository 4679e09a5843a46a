#pragma once
// The files of the payable titles' and purchase invoices' attachments, as they are opened on this station:
// written into a folder of the user's temporary location under a cleaned name, then handed to the desktop.
#include <QByteArray>
#include <QString>
#include <functional>

namespace ui {
class CustomGrid;
class GridColumn;
} // namespace ui

namespace finance {

// The grid's file-name column drawn as a link (blue while its row is not selected), and a click in it runs abre.
void ColunaArquivoLink(ui::CustomGrid& grade, ui::GridColumn* coluna, std::function<void()> abre);

// The user's temporary location + "BREVANTO/": made with its parents and mode 0700 when missing. Throws
// std::runtime_error when it cannot be made or is not the user's own folder (another's, or a link).
QString PastaAnexos();

// The stored name as the file is written: every occurrence of its extension (from the last "." on) removed,
// the rest made safe (NomeArquivoSeguro), the extension (made safe as well) appended. Never leaves the folder.
QString NomeArquivoAnexo(const QString& nomeArquivo);

// Writes the content to PastaAnexos() + NomeArquivoAnexo(nome), replacing an older file (a temporary name in
// that folder, then renamed), and returns the path. Throws std::runtime_error when it cannot be written.
QString GravaArquivoAnexo(const QString& nomeArquivo, const QByteArray& conteudo);

// GravaArquivoAnexo, then the desktop opens the file; false when it could not (the reason shown).
bool AbreArquivoAnexo(const QString& nomeArquivo, const QByteArray& conteudo);

} // namespace finance
