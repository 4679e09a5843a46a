/*
 * Handles files and the desktop for the program: it names the workstation, opens, prints and joins
 * files, checks shared libraries and exports grids to Excel. An export runs from the save dialog
 * in ExportaGridExcel through gridSheetTable, which copies the visible grid into a
 * sys::SheetTable, to exportSheetTable, which picks the writer by extension. Failures are reported
 * in different ways: as false, with or without a message box, as a sys::SystemError, or as a
 * reason text from MotivoFalhaGravacao.
 */
#include "frame/routines/file_routines.h"
#include "platform/db/field.h"
#include "platform/sys/desktop.h"
#include "platform/sys/dynamic_library.h"
#include "platform/sys/elevation.h"
#include "platform/sys/machine.h"
#include "platform/sys/pdf_merger.h"
#include "platform/sys/sheet_table.h"
#include "platform/sys/system_error.h"
#include "platform/sys/xls_writer.h"
#include "platform/sys/xlsx_writer.h"
#include "platform/ui/application.h"
#include "platform/ui/custom_grid.h"
#include "platform/ui/messages.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace frame {

// A remote session names its client in CLIENTNAME (the session start script of the remote desktop
// server exports it, as terminal services do); a local session has none and the host name is used.
QString NomeEstacao()
{
    QString client = sys::Machine::environment(QStringLiteral("CLIENTNAME"));
    // Environment names are case-sensitive on this platform, so the second spelling is tried when
    // the first is empty.
    if (client.isEmpty())
        client = sys::Machine::environment(QStringLiteral("ClientName"));
    const QString trimmed = client.trimmed();
    // Names that do not identify a station fall through to the host name: "Console", anything
    // shorter than four characters such as "PC1", and texts with a question mark or the character
    // U+00FF.
    const bool usable = !trimmed.isEmpty() && trimmed != QLatin1String("Console")
                        && trimmed != QLatin1String("MS Sans Serif") && trimmed.size() >= 4 && !trimmed.contains(u'?')
                        && !trimmed.contains(QChar(0x00FF));
    if (usable)
        return client.toUpper();
    // The station's short name, as long as a workstation name may be.
    const QString host = sys::Machine::hostName().section(u'.', 0, 0);
    // Only the part before the first dot is kept, then cut to 15 characters:
    // "station-accounting.local" becomes "STATION-ACCOUNT".
    return host.left(15).toUpper();
}

bool AbreArquivo(const QString& Arquivo)
{
    // This preset reason stands when the path is not a regular file, since openFile is then not
    // called; otherwise openFile receives the text to fill in its own reason.
    QString motivo = QStringLiteral("o arquivo não existe");
    if (QFileInfo(Arquivo).isFile() && sys::Desktop::openFile(Arquivo, &motivo))
        return true;
    // the clerk learns that it did not open, and where the file is
    ui::messageDlg(QStringLiteral("O arquivo não pôde ser aberto pelo programa da área de trabalho (%1).\r"
                                  "Ele está em: %2")
                       .arg(motivo, QDir::toNativeSeparators(QFileInfo(Arquivo).absoluteFilePath())),
                   ui::mtWarning, ui::mbOK);
    return false;
}

// Unlike AbreArquivo this shows no message, so the caller has to report a false result.
bool ImprimeArquivo(const QString& Arquivo)
{
    if (!QFileInfo(Arquivo).isFile())
        return false;
    return sys::Desktop::printFile(Arquivo).succeeded();
}

QString UnePDFs(const QStringList& Arquivos, const QString& NomeArquivo)
{
    // The name is appended to the temporary folder, so it must be a bare file name: a slash or
    // ".." could lead out of that folder, and an empty name or "." would denote the folder itself.
    // The folder text is joined without a separator and has to end in one.
    if (NomeArquivo.isEmpty() || NomeArquivo.contains(u'/') || NomeArquivo == QLatin1String(".")
        || NomeArquivo == QLatin1String(".."))
        throw sys::SystemError(QStringLiteral("invalid file name for the joined PDF: %1").arg(NomeArquivo));
    const QString saida = sys::Machine::userTempFolder() + NomeArquivo;
    // With no input the path is still returned although no file exists there, so callers must
    // check for the file before using it.
    if (Arquivos.isEmpty()) {
        QFile::remove(saida); // nothing to join: no file of an earlier run is taken for the result
        return saida;
    }
    sys::PdfMerger::merge(Arquivos, saida);
    return saida;
}

bool DllDisponivel(const QString& Dll) { return sys::DynamicLibrary::available(Dll); }

// The PDF merge is libqpdf, linked into the program: there is nothing to copy or register, only to
// confirm the library answers.
void InstalaDllsPDF(bool Avisar)
{
    if (sys::PdfMerger::libraryVersion().isEmpty())
        throw sys::SystemError(QStringLiteral("the PDF merge library is not available"));
}

bool ExecutaElevado(const QString& Programa, const QStringList& Parametros)
{
    return sys::Elevation::run(Programa, Parametros).succeeded();
}

// There is no COM registry: a library is ready once it loads with every symbol resolved, and that is
// what is checked and reported. Registrar and the registration program do not apply.
bool RegistraDll(const QString& Regsvr32, const QString& Dll, bool Registrar, bool Avisar)
{
    sys::DynamicLibrary biblioteca(Dll);
    // A failure is shown whatever Avisar says; Avisar governs only the success message.
    if (!biblioteca.isLoaded()) {
        ui::messageDlg(QStringLiteral("Atenção não foi possível registrar a DLL %1").arg(Dll) + u'\r'
                           + biblioteca.errorString(),
                       ui::mtError, ui::mbOK);
        return false;
    }
    if (Avisar)
        ui::messageDlg(QStringLiteral("DLL %1 registrada com sucesso!").arg(Dll), ui::mtInformation, ui::mbOK);
    return true;
}

// No COM registry here, hence no registration program.
QString CaminhoRegsvr32() { return {}; }

QString PastaDadosComuns() { return sys::Machine::commonDataFolder(); }

QString NomeArquivoValido(const QString& Texto)
{
    // Each of these characters, which Windows does not allow in file names, becomes a hyphen, so
    // the length stays the same: "NF 12/3: A" becomes "NF 12-3- A". Slashes are replaced too, so
    // pass a file name and not a path.
    static const QString proibidos = QStringLiteral("\"*/:<>?\\|");
    QString resultado = Texto;
    for (QChar& c : resultado)
        if (proibidos.contains(c))
            c = u'-';
    return resultado;
}

sys::SheetTable gridSheetTable(const ui::CustomGrid& grid)
{
    sys::SheetTable table;
    // The column list is taken once and used for both headings and rows, which keeps each value
    // under its own heading.
    const std::vector<ui::GridColumn*> colunas = grid.visibleColumns();
    for (ui::GridColumn* coluna : colunas) {
        const db::Field* campo = coluna->field();
        QString titulo = coluna->caption();
        // A column without a caption takes its field's display name, except a check-box column,
        // whose heading stays empty.
        if (titulo.isEmpty() && !coluna->checkBox() && campo)
            titulo = campo->displayName();
        table.columns.push_back({titulo, campo ? campo->displayFormat : QString()});
    }
    for (int linha = 0; linha < grid.rowCount(); ++linha) {
        QVariantList valores;
        for (ui::GridColumn* coluna : colunas) {
            const db::Field* campo = coluna->field();
            QVariant valor = grid.rowValue(linha, coluna->fieldName());
            // Check-box cells become true or false by comparing the stored value with the checked
            // value as text; a null stays null instead of turning into false.
            if (coluna->checkBox()) {
                if (valor.isValid() && !valor.isNull())
                    valor = valor.toString() == coluna->valueChecked().toString();
            } else if (campo && campo->onGetText) {
                // A field with its own text handler is exported as the grid shows it. Other cells
                // keep their raw value, so numbers and dates reach the writer as such, with the
                // column's display format beside them.
                valor = grid.rowText(linha, coluna);
            }
            valores << valor;
        }
        table.rows.push_back(valores);
    }
    return table;
}

void ExportaGridExcel(ui::CustomGrid* Grid)
{
    ui::FileRequest pedido;
    pedido.caption = QStringLiteral("Exportar dados do grid");
    pedido.filter = QStringLiteral("Excel XLSX (*.xlsx *.XLSX);;Excel XLS (*.xls *.XLS)");
    const QString arquivo = ui::Application::instance().dialogs().saveFile(pedido);
    // An empty name means the dialog was cancelled.
    if (arquivo.isEmpty())
        return;
    if (QFileInfo::exists(arquivo)
        && ui::messageDlg(QStringLiteral("Arquivo já existe. Deseja substituí-lo?"), ui::mtConfirmation, ui::mbYesNo)
               != ui::mrYes)
        return;
    // An unsupported extension throws from here, so the closing message appears only after the
    // writer has returned.
    exportSheetTable(gridSheetTable(*Grid), arquivo);
    ui::messageDlg(QStringLiteral("Exportação do grid concluída."), ui::mtInformation, ui::mbOK);
}

// Extensao must include its dot. Case is ignored when comparing: "a.PDF" with ".pdf" stays as it
// is, while "a" becomes "a.pdf".
QString ComExtensao(const QString& Arquivo, const QString& Extensao)
{
    return Arquivo.endsWith(Extensao, Qt::CaseInsensitive) ? Arquivo : Arquivo + Extensao;
}

// Finds out why a file cannot be written by trying to open it; an empty text means that it opened.
// The folder is checked first, so a missing folder gets a message naming it rather than the
// system's general text.
QString MotivoFalhaGravacao(const QString& Arquivo)
{
    const QFileInfo arquivo(Arquivo);
    const QFileInfo pasta(arquivo.absolutePath());
    if (!pasta.exists())
        return QStringLiteral("a pasta %1 não existe").arg(QDir::toNativeSeparators(pasta.filePath()));
    if (!pasta.isDir())
        return QStringLiteral("%1 não é uma pasta").arg(QDir::toNativeSeparators(pasta.filePath()));
    if (arquivo.isDir())
        return QStringLiteral("já existe uma pasta com esse nome");
    // This must be read before the open, which creates a missing file. Only a file made by this
    // attempt is removed afterwards; one that was already there is kept.
    const bool existia = arquivo.exists();
    const QByteArray nome = QFile::encodeName(arquivo.absoluteFilePath());
    // Opened for appending and without truncation, so the content of an existing file is
    // untouched.
    const int fd = ::open(nome.constData(), O_WRONLY | O_APPEND | O_CREAT, 0666);
    if (fd >= 0) {
        ::close(fd);
        if (!existia)
            ::unlink(nome.constData());
        return {};
    }
    // errno holds the reason only until another system call changes it, so nothing may be placed
    // between the failed open and this switch.
    switch (errno) {
    case EACCES:
    case EPERM:
        return QStringLiteral("sem permissão para gravar em %1").arg(QDir::toNativeSeparators(pasta.filePath()));
    case EROFS: return QStringLiteral("o disco é somente para leitura");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("não há espaço no disco");
    case ENAMETOOLONG: return QStringLiteral("o nome do arquivo é longo demais");
    case ETXTBSY:
    case EBUSY: return QStringLiteral("o arquivo está em uso");
    default: return QString::fromLocal8Bit(std::strerror(errno));
    }
}

void exportSheetTable(const sys::SheetTable& table, const QString& fileName)
{
    // The extension is looked for in the file name alone, so a dot in a folder name is not
    // mistaken for one. "vendas.2024.xlsx" gives ".XLSX"; a name without a dot gives an empty
    // extension and ends in the exception.
    const QString name = QFileInfo(fileName).fileName();
    const int dot = name.lastIndexOf(u'.');
    const QString extensao = dot < 0 ? QString() : name.mid(dot).toUpper();
    if (extensao == QLatin1String(".XLS"))
        sys::XlsWriter::write(table, fileName);
    else if (extensao == QLatin1String(".XLSX"))
        sys::XlsxWriter::write(table, fileName);
    else
        throw sys::SystemError(QStringLiteral("Extensão de arquivo não suportada!"));
}

} // namespace frame
