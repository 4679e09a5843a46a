// Routines that touch the machine: station name, opening and printing files, PDF merge, libraries,
// elevated programs, grid export, file names.
#pragma once
#include <QString>
#include <QStringList>

namespace sys {
struct SheetTable;
}
namespace ui {
class CustomGrid;
}

namespace frame {

// The station's name in upper case: the remote-session client name when usable, else the host name.
QString NomeEstacao();

// Hands an existing file to the desktop's opener; false when the file does not exist or the opener
// could not be started.
bool AbreArquivo(const QString& Arquivo);
// Prints an existing file on the default printer through the print command; false when the file does
// not exist or the print command refused it.
bool ImprimeArquivo(const QString& Arquivo);

// Joins the PDF files, in list order, into NomeArquivo in the user's temporary folder and returns its
// path. Throws sys::SystemError when a file cannot be read or written.
QString UnePDFs(const QStringList& Arquivos, const QString& NomeArquivo);

// True when the shared library can be loaded (it is loaded and freed at once).
bool DllDisponivel(const QString& Dll);
// Makes the PDF merge ready; throws sys::SystemError when it cannot be.
void InstalaDllsPDF(bool Avisar);
// Runs a program with administrator rights and waits for its end; true only when it ran and ended
// with exit status 0. The arguments go to the program one by one, never through a shell.
bool ExecutaElevado(const QString& Programa, const QStringList& Parametros);
// Makes a shared library ready for use; false (with the error message shown) when it cannot be loaded.
bool RegistraDll(const QString& Regsvr32, const QString& Dll, bool Registrar, bool Avisar);
QString CaminhoRegsvr32();
QString PastaDadosComuns();

// The text with each character that file names do not allow replaced by "-".
QString NomeArquivoValido(const QString& Texto);
// The name with the extension (".xlsx", ".pdf") added when it does not already end with it (any case).
QString ComExtensao(const QString& Arquivo, const QString& Extensao);
// Why the file cannot be written (the folder is missing, no permission, a folder of that name, a full
// or read-only disk…), in words for the user; empty when it can be. A file it had to make is removed.
QString MotivoFalhaGravacao(const QString& Arquivo);

// Asks for a file name and exports every row of the grid's visible columns to it, as ".xlsx" or the
// old ".xls" by the extension; ends with "Exportação do grid concluída.".
void ExportaGridExcel(ui::CustomGrid* Grid);
// The grid as a plain table: captions of the visible columns in the order shown, then every row with
// the fields' values (check-box columns as booleans, fields with a text handler as the text shown).
sys::SheetTable gridSheetTable(const ui::CustomGrid& grid);
// Writes the grid's table to the file, in the spreadsheet format its extension names (".xlsx", or
// ".xls" for the old format; any case). Throws "Extensão de arquivo não suportada!" for any other.
void exportSheetTable(const sys::SheetTable& table, const QString& fileName);

} // namespace frame
