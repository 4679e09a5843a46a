// Where the window's own reports print (both managers) and their logo; each kind's reports are in its room.
#include "edoc/control/tf_edoc_base.h"
#include "edoc/printing/relatorios_gerenciador.h"
#include "frame/print/tf_preview.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/log_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/report/document_output.h"
#include "platform/sys/desktop.h"
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QDir>
#include <stdexcept>

namespace edoc {

QImage TF_eDoc_Base::logotipoRelatorio(const QString& relatorio)
{
    const auto achado = FLogotiposRelatorio.find(relatorio);
    if (achado != FLogotiposRelatorio.end())
        return achado->second;
    // marked filled before it is asked: a logo that fails stays empty for the window's life
    QImage& imagem = FLogotiposRelatorio[relatorio];
    if (const std::unique_ptr<QImage> logo = frame::LogotipoEmpresa())
        imagem = *logo;
    return imagem;
}

void TF_eDoc_Base::saidaRelatorio(const report::Document& documento, bool p_imprimir)
{
    if (!p_imprimir) {
        frame::TF_Preview viewer(this);
        viewer.Execute(documento);
        return;
    }
    QTemporaryFile pdf(QDir::tempPath() + QStringLiteral("/relatorio-XXXXXX.pdf"));
    if (!pdf.open())
        throw std::runtime_error("Não foi possível criar o arquivo de impressão do relatório.");
    pdf.write(report::DocumentOutput::pdfBytes(documento));
    pdf.flush();
    const sys::ProcessResult r = sys::Desktop::printFile(pdf.fileName(), impressoraDocumentosFiscais());
    if (!r.succeeded())
        throw std::runtime_error(QStringLiteral("%1 não impresso: %2").arg(documento.title, r.describe()).toStdString());
}

} // namespace edoc
