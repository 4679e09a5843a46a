// TF_ImprimeDocumento: word-processor templates, merged in process, shown with the desktop's opener and
// printed as PDF through the office converter.
#include "edoc/printing/tf_imprime_documento.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/messages.h"
#include "platform/ui/speed_button.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include "frame/routines/log_routines.h"

namespace edoc {

namespace {

using frame::kAdvertencia;

void concluido() { ui::messageBox(QStringLiteral("Processo Concluído!"), QStringLiteral(".:: Aviso ::."), ui::mtInformation, ui::mbOK); }

} // namespace

void TF_ImprimeDocumento::FechaEditores() { removeDocumentosTexto(DocumentosTexto, *modelo_); }

// Merges the template into one document per row of its top-level data query; false (told) when it cannot.
static bool mescla(TF_ImprimeDocumento& w, double ID, QStringList& documentos)
{
    const QByteArray bytes = w.Q_Reports->fieldByName(QStringLiteral("MODELO")).asBytes();
    const QString nome = w.Q_Reports->fieldByName(QStringLiteral("NOME_ARQUIVO")).asString();
    // Only a template that needs conversion requires an office program; the others are merged
    // without this check.
    if (ModeloDocumento::precisaConversao(bytes, nome) && DetectaEditorTexto() == QLatin1String("NENHUM")) {
        avisoSemSoftware();
        return false;
    }
    try {
        // Sources left from an earlier merge are dropped before new ones are created for this ID.
        w.modelo().DestroiFonteDados();
        w.modelo().CriaFonteDados(QStringLiteral("D"), ID);
        w.modelo().AtribuiParametros([&w](const QString& n) { return w.valorParametro(n); }, w.listasValores());
        SomenteLeitura leitura;
        // Declared after leitura, so on leaving the block the sources are destroyed while leitura
        // still exists, also when the merge throws.
        const auto destroi = qScopeGuard([&w] { w.modelo().DestroiFonteDados(); });
        documentos = mesclaComConversor(w.modelo(), bytes, nome, w.DiretorioTemp);
    } catch (const std::exception& e) {
        avisoModeloInacessivel(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void TF_ImprimeDocumento::VisualizaDocumentoTexto(ui::Component*, double ID)
{
    // The documents opened below stay on disk after this method returns, since the desktop's
    // program is still reading them. They are removed here, at the start of the next view or
    // print.
    FechaEditores();
    if (!mescla(*this, ID, DocumentosTexto))
        return;
    try {
        abreDocumentosTexto(DocumentosTexto);
    } catch (const std::exception& e) {
        ui::messageBox(QString::fromUtf8(e.what()), kAdvertencia, ui::mtWarning, ui::mbOK);
        return;
    }
    concluido();
}

void TF_ImprimeDocumento::ImprimeDocumentoTexto(ui::Component*, double ID)
{
    // Printing goes through the converter, so an office program is needed even for a template that
    // could be merged without one.
    if (DetectaEditorTexto() == QLatin1String("NENHUM")) {
        avisoSemSoftware();
        return;
    }
    FechaEditores();
    // Removes the merged documents on every way out from here, including a cancelled dialog or a
    // failed print.
    const auto fecha = qScopeGuard([this] { FechaEditores(); });
    // The order matters: the print dialog appears only after a merge that succeeded and gave at
    // least one document.
    if (!mescla(*this, ID, DocumentosTexto) || DocumentosTexto.isEmpty() || !PrintDialog1.Execute())
        return;
    try {
        imprimeDocumentosTexto(DocumentosTexto, DiretorioTemp, PrintDialog1.Escolha());
    } catch (const std::exception& e) {
        ui::messageBox(QStringLiteral("O documento não foi impresso.") + QStringLiteral("\r\n") + QString::fromUtf8(e.what()),
                       kAdvertencia, ui::mtError, ui::mbOK);
        return;
    }
    concluido();
}

} // namespace edoc
