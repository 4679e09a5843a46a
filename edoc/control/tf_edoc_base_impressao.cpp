// "Imprime" and "Preview" of the fiscal documents both managers draw themselves.
#include "edoc/control/tf_edoc_base.h"
#include "frame/print/tf_preview.h"
#include "platform/db/query.h"
#include "platform/report/document_output.h"
#include "platform/sys/printers.h"
#include "platform/ui/color_names.h"
#include "platform/ui/messages.h"
#include <QScopeGuard>
#include <QStringList>

namespace edoc {

namespace {

// The reasons the rows left out were not drawn, one sentence a line.
QString motivosNaoImpressos(const TF_eDoc_Base::DocumentosImpressos& d)
{
    QStringList motivos;
    if (!d.naoAutorizados.isEmpty())
        motivos << QStringLiteral("Os Documentos %1 não serão impressos pois não se encontram Autorizados, Cancelados "
                                  "ou Denegados!")
                       .arg(d.naoAutorizados.join(QStringLiteral(", ")));
    if (!d.semArquivo.isEmpty())
        motivos << QStringLiteral("Os Documentos %1 não serão impressos pois não têm o arquivo XML autorizado gravado!")
                       .arg(d.semArquivo.join(QStringLiteral(", ")));
    if (!d.comFalha.isEmpty())
        motivos << QStringLiteral("Os Documentos %1 não foram gerados: veja o Progresso!").arg(d.comFalha.join(QStringLiteral(", ")));
    return motivos.join(QLatin1Char('\r'));
}

} // namespace

void TF_eDoc_Base::imprimirDocumentosFiscais(bool visualizar, const std::function<db::Query*()>& selecionar,
                                             const std::function<DocumentosImpressos(db::Query&)>& desenhar)
{
    try {
        db::Query* selecao = selecionar();
        if (!selecao || !selecao->active() || selecao->isEmpty()) {
            ui::messageDlg(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"), ui::mtWarning, ui::mbOK);
            return;
        }
        DocumentosImpressos impressos = desenhar(*selecao);
        // a cancelled note without its stamp: refused in the preview, listed as not printed in the print
        if (!impressos.semTarja.isEmpty()) {
            if (visualizar) {
                ui::messageDlg(QStringLiteral("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!"),
                               ui::mtWarning, ui::mbOK);
                if (impressos.documento.isEmpty() && impressos.naoAutorizados.isEmpty() && impressos.semArquivo.isEmpty()
                    && impressos.comFalha.isEmpty())
                    return;
            } else {
                impressos.naoAutorizados << impressos.semTarja;
            }
        }
        const QString motivos = motivosNaoImpressos(impressos);
        if (impressos.documento.isEmpty()) {
            // nothing left out either: the kind shows them otherwise (the CTe's conference copies)
            if (!motivos.isEmpty())
                ui::messageDlg(motivos, ui::mtWarning, ui::mbOK);
            return;
        }
        if (visualizar) {
            frame::TF_Preview viewer(this);
            viewer.Execute(impressos.documento);
        } else {
            sys::PrinterChoice escolha;
            escolha.printer = impressoraDocumentosFiscais();
            if (!ui::choosePrinter(escolha))
                return;
            report::DocumentOutput::print(impressos.documento, report::DocumentOutput::optionsFor(escolha));
        }
        if (!motivos.isEmpty())
            ui::messageDlg(motivos + QStringLiteral("\rOS outros Documentos Selecionados foram %1!")
                                         .arg(visualizar ? QStringLiteral("visualizados") : QStringLiteral("impressos")),
                           ui::mtWarning, ui::mbOK);
        else if (!visualizar)
            ui::messageDlg(QStringLiteral("Documentos impressos na impressora padrão!"), ui::mtInformation, ui::mbOK);
    } catch (const std::exception& e) {
        exibirLog(QString::fromUtf8(e.what()), ui::colorFromName(QStringLiteral("clRed")));
    }
}

void TF_eDoc_Base::documentoOuFalha(DocumentosImpressos& d, const QString& numero, const QString& oQue,
                                    const std::function<report::Document()>& desenhar)
{
    try {
        d.documento.append(desenhar());
    } catch (const std::exception& e) {
        exibirLog(QStringLiteral("%1 não gerado: %2").arg(oQue, QString::fromUtf8(e.what())),
                  ui::colorFromName(QStringLiteral("clRed")));
        d.comFalha << numero;
    }
}

void TF_eDoc_Base::etapaConferencia(const std::function<void()>& mostrar)
{
    habilitarBotoes(false, false);
    const auto religa = qScopeGuard([this] { habilitarBotoes(true, true); });
    try {
        mostrar();
    } catch (const std::exception& e) {
        exibirLog(QString::fromUtf8(e.what()), ui::colorFromName(QStringLiteral("clRed")));
    }
}

} // namespace edoc
