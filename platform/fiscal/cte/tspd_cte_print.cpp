/*
 * Prints the DACTE and the correction letter, exports them to PDF and mails the files of a CTe.
 * The output methods check the template name, and for PDF also the format, before the document is
 * built, so a refused argument leaves no output. The DACTE is drawn with the settings in dacte_;
 * the letter takes its XML alone.
 */
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/print/fiscal_print.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/report/document.h"

namespace fiscal {

void TspdCTe::ImprimirDACTE(const QString& aXml, const QString& aArquivoRtm, const QString& aImpressora)
{
    checkTemplate(aArquivoRtm);
    printDocument(dacteDocument(aXml.toUtf8(), dacte_), aImpressora);
}

void TspdCTe::ExportarDACTEParaPDF(const QString& aXml, const QString& aArquivoRtm, int aFormato,
                                   const QString& aArquivo)
{
    checkTemplate(aArquivoRtm);
    checkFormat(aFormato);
    savePdf(dacteDocument(aXml.toUtf8(), dacte_), aArquivo);
}

void TspdCTe::ImprimirCCe(const QString& aXmlCCe, const QString& ArquivoRtm, const QString& aImpressora)
{
    checkTemplate(ArquivoRtm);
    printDocument(cceDocument(aXmlCCe.toUtf8()), aImpressora);
}

void TspdCTe::ExportarCCe(const QString& aXmlCCe, const QString& ArquivoRtm, int aFormataExportacao,
                          const QString& FileName)
{
    checkTemplate(ArquivoRtm);
    checkFormat(aFormataExportacao);
    savePdf(cceDocument(aXmlCCe.toUtf8()), FileName);
}

void TspdCTe::EnviarConhecimentoTomadorAnexos(const QString& aCaminhoXML, const QString& aCaminhoPDF,
                                              const QStringList& aAnexos)
{
    // The XML goes first, the PDF second and the others after them in the caller's order.
    enviarEmail(QStringList{aCaminhoXML, aCaminhoPDF} + aAnexos, QStringLiteral("E-mail do CT-e não enviado."));
}

} // namespace fiscal
