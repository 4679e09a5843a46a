#pragma once
#include <QByteArray>
#include <QString>

namespace report {
struct Document;
}

namespace fiscal {

struct PrintSettings;

// The DACTE (road modal, portrait A4) of an authorised CTe 4.00: a cteProc, or a CTe with its protCTe.
// Drawn from the XML alone; a cancellation event found in the file marks the document as cancelled. Outside
// homologation a CTe without protocol is refused (FiscalError).
report::Document dacteDocument(const QByteArray& xml, const PrintSettings& settings);

// The DANFCE (80 mm roll) of an NFCe 4.00: an nfeProc, or an NFe with its protNFe. A registered cancellation
// (procEventoNFe 110111 of the key) in the file marks it "CANCELADA". Outside homologation and offline
// contingency (tpEmis 9) a note without the authorising protNFe of its key is refused (FiscalError).
report::Document danfceDocument(const QByteArray& xml, const PrintSettings& settings);

// The DANFE (portrait A4) of an NFe 4.00: an nfeProc, or an NFe with its protNFe. Its items continue on further
// sheets under the same header; a registered cancellation event (110111) of the key in the file prints
// "CANCELADA", homologation "SEM VALOR FISCAL". Outside homologation a note without its authorising protocol is
// refused (FiscalError).
report::Document danfeDocument(const QByteArray& xml, const PrintSettings& settings);

// The DAMDFE (road modal, portrait A4) of an MDFe 3.00: an mdfeProc, or an MDFe with its protMDFe. A registered
// cancellation (procEventoMDFe 110111 of the key) in the file prints "CANCELADO", homologation "SEM VALOR
// FISCAL". Outside homologation a manifest without its authorising protocol is refused (FiscalError).
report::Document damdfeDocument(const QByteArray& xml, const PrintSettings& settings);

// The printed correction letter of a procEventoCTe of type 110110.
report::Document cceDocument(const QByteArray& xml);

// Where the callers send a print: a template name is refused, format 1 is PDF and nothing else.
void checkTemplate(const QString& templateName);
void checkFormat(int format);
// Printer (empty: the default one) or PDF file; FiscalError when the job or the file fails.
void printDocument(const report::Document& doc, const QString& printer);
void savePdf(const report::Document& doc, const QString& file);

} // namespace fiscal
