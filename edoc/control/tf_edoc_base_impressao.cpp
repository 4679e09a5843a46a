// "Imprime" and "Preview" of the fiscal documents both managers draw themselves.
#include "edoc/control/tf_edoc_base.h"
#include "frame/routines/file_routines.h"
#include "platform/db/query.h"
#include "platform/fiscal/core/fiscal_component.h"
#include "platform/fiscal/print/fiscal_print.h"
#include "platform/report/document_output.h"
#include "platform/sys/printers.h"
#include "platform/ui/color_names.h"
#include "platform/ui/messages.h"
#include <QDateTime>
#include <QScopeGuard>
#include <QStringList>
#include <stdexcept>

namespace edoc {

namespace {

// The reasons the rows left out were not drawn, one sentence a line.
QString motivosNaoImpressos(const TF_eDoc_Base::DocumentosImpressos& d)
{
    // Each non-empty list gives one sentence with its numbers joined by commas; carriage returns
    // part the sentences. With all three lists empty the result is an empty string, which the
    // caller reads as "nothing left out".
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

// Choosing the rows and drawing them are left to the two callbacks; this method keeps the common
// order: select, draw, output, then tell the user.
void TF_eDoc_Base::imprimirDocumentosFiscais(bool visualizar, const std::function<db::Query*()>& selecionar,
                                             const std::function<DocumentosImpressos(db::Query&)>& desenhar)
{
    try {
        db::Query* selecao = selecionar();
        // A null, closed or empty query all mean that nothing was selected. The order matters:
        // active is asked only of an existing query, isEmpty only of an open one.
        if (!selecao || !selecao->active() || selecao->isEmpty()) {
            ui::messageDlg(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"), ui::mtWarning, ui::mbOK);
            return;
        }
        DocumentosImpressos impressos = desenhar(*selecao);
        const QString motivos = motivosNaoImpressos(impressos);
        // Output may come as a drawn document or as ready PDFs; either one is enough to go on.
        const bool semArquivo = impressos.documento.isEmpty() && impressos.pdfs.isEmpty();
        if (semArquivo && impressos.impressosFora == 0) {
            // nothing left out either: the kind shows them otherwise (the CTe's conference copies)
            if (!motivos.isEmpty())
                ui::messageDlg(motivos, ui::mtWarning, ui::mbOK);
            return;
        }
        // With impressosFora above zero and no file, there is nothing to emit here, but the
        // closing message is still due.
        if (!semArquivo)
            emitirArquivo(impressos, visualizar);
        // A preview with nothing left out ends without a message.
        if (!motivos.isEmpty())
            ui::messageDlg(motivos + QStringLiteral("\rOS outros Documentos Selecionados foram %1!")
                                         .arg(visualizar ? QStringLiteral("visualizados") : QStringLiteral("impressos")),
                           ui::mtWarning, ui::mbOK);
        else if (!visualizar)
            ui::messageDlg(QStringLiteral("Documentos impressos na impressora padrão!"), ui::mtInformation, ui::mbOK);
    } catch (const ImpressaoEncerrada&) {
        // Catch clauses are tried in order, so this one stands first: an ImpressaoEncerrada goes
        // on to the caller instead of ending as a red line in the log.
        throw;
    } catch (const std::exception& e) {
        exibirLog(QString::fromUtf8(e.what()), ui::colorFromName(QStringLiteral("clRed")));
    }
}

void TF_eDoc_Base::emitirArquivo(const DocumentosImpressos& impressos, bool visualizar)
{
    // Preview is tested first, so it opens the PDF even when impressaoPdf is set.
    if (visualizar) {
        frame::AbreArquivo(pdfUnido(impressos)); // a failure says so in its own box
        return;
    }
    if (impressos.impressaoPdf) {
        const QString arquivo = pdfUnido(impressos);
        // The exception is caught in imprimirDocumentosFiscais, which logs it and so skips the
        // message that says the documents were printed.
        if (!frame::ImprimeArquivo(arquivo))
            throw std::runtime_error(
                QStringLiteral("O arquivo %1 não foi impresso: a impressora padrão recusou o trabalho.").arg(arquivo).toStdString());
        return;
    }
    // on the window's printer, as the reports are
    saidaRelatorio(impressos.documento, true);
}

QString TF_eDoc_Base::pdfUnido(const DocumentosImpressos& d) const
{
    // The stamp adds 14 digits, day first and down to the second, so files made at different
    // seconds don't share a name.
    const QString nome = d.nomePdf + QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyyhhmmss")) + QStringLiteral(".pdf");
    // Ready PDFs take precedence: when there are any, they alone make up the file.
    if (!d.pdfs.isEmpty())
        return frame::UnePDFs(d.pdfs, nome);
    const QString arquivo = GetNomeDiretorioTemp() + nome;
    report::DocumentOutput::savePdf(d.documento, arquivo);
    return arquivo;
}

// Adds one document to the batch or notes its number in a list of failures. A tipo other than
// "cte" or "mdfe" is drawn as a DANFE.
void TF_eDoc_Base::imprimirDocumento(DocumentosImpressos& d, const DocumentoImpresso& doc, bool)
{
    if (doc.xml.trimmed().isEmpty()) {
        // An NF-e without XML counts as a failure and gets a line in the log, because the sentence
        // for comFalha sends the user to the Progresso. The other kinds go to semArquivo, whose
        // sentence already gives the reason.
        if (doc.tipo != QLatin1String("nfe")) {
            d.semArquivo << doc.numero;
            return;
        }
        exibirLog(QStringLiteral("XML do documento %1 não encontrado").arg(doc.numero), ui::colorFromName(QStringLiteral("clRed")));
        d.comFalha << doc.numero;
        return;
    }
    // The lambdas below hold this by reference; documentoOuFalha runs them before it returns, so
    // it is still alive.
    const QByteArray xml = doc.xml.toUtf8();
    if (doc.tipo == QLatin1String("cte"))
        documentoOuFalha(d, doc.numero, QStringLiteral("DACTE do CTe %1").arg(doc.numero),
                         [&] { return fiscal::dacteDocument(xml, configuracaoDACTE()); });
    else if (doc.tipo == QLatin1String("mdfe"))
        documentoOuFalha(d, doc.numero, QStringLiteral("DAMDFE do MDFe %1").arg(doc.numero),
                         [&] { return fiscal::damdfeDocument(xml, configuracaoDAMDFE()); });
    else
        documentoOuFalha(d, doc.numero, QStringLiteral("DANFE da NF-e %1").arg(doc.numero),
                         [&] { return fiscal::danfeDocument(xml, configuracaoDANFE()); });
}

void TF_eDoc_Base::antesDaImpressaoNFe(db::Query&) { }

void TF_eDoc_Base::documentoOuFalha(DocumentosImpressos& d, const QString& numero, const QString& oQue,
                                    const std::function<report::Document()>& desenhar)
{
    try {
        // Drawing finishes before append is called, so a document that fails to draw adds no
        // pages, and the rest of the batch can go on.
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
    // Runs on each way out, exceptions included, so the buttons can't stay disabled. It turns both
    // groups on whatever their state was before.
    const auto religa = qScopeGuard([this] { habilitarBotoes(true, true); });
    try {
        mostrar();
    } catch (const std::exception& e) {
        exibirLog(QString::fromUtf8(e.what()), ui::colorFromName(QStringLiteral("clRed")));
    }
}

} // namespace edoc
