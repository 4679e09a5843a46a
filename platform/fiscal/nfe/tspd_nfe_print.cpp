/*
 * Turns a note's XML into the DANFE and mails its files; PDF and printer output share one document
 * built from the XML and danfe_, so they differ only in where it goes.
 */
#include "platform/fiscal/print/fiscal_print.h"
#include "platform/fiscal/nfe/tspd_nfe.h"
#include "platform/report/document.h"

namespace fiscal {

void TspdNFe::ExportarDanfe(const QString&, const QString& aLoteNotas, const QString&, int aFormato,
                            const QString& aExportarParaArquivo, bool)
{
    // Runs before danfeDocument, so a refused format costs no XML parsing and writes no file.
    checkFormat(aFormato);
    savePdf(danfeDocument(aLoteNotas.toUtf8(), danfe_), aExportarParaArquivo);
}

void TspdNFe::ImprimirDanfe(const QString&, const QString& aLoteNotas, const QString&, const QString& aImpressora)
{
    printDocument(danfeDocument(aLoteNotas.toUtf8(), danfe_), aImpressora);
}

void TspdNFe::EnviarNotaDestinatarioAnexos(const QString& aArquivoPDF, const QString& aArquivoXML,
                                           const QStringList& aOutros)
{
    enviarEmail(QStringList{aArquivoPDF, aArquivoXML} + aOutros, QStringLiteral("E-mail da NF-e não enviado."));
}

} // namespace fiscal
