#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace fiscal {

// The MDFe TX2 names and where each goes in the 3.00 layout. Paths are relative to infMDFe, "@" marks an
// attribute; a null path means the name has no place in 3.00 and is left out. Rows are in schema order, which
// is the order the XML is written in, whatever the order of the text.
struct MdfeTx2Row {
    const char* group;
    const char* field;
    const char* path;
};
const std::vector<MdfeTx2Row>& mdfeTx2Table();

// The TX2 groups: the element each occurrence makes (its last step repeats per occurrence; the steps before
// it are the latest of their name), a null instance for a group with no place in 3.00, an empty one for a
// group whose fields go into its parent's element; and the group it is written inside, if any.
struct MdfeTx2Group {
    const char* name;
    const char* instance;
    const char* parent;
};
const std::vector<MdfeTx2Group>& mdfeTx2Groups();

// The address the QR code of a manifest starts with, for the state code (cUF) and environment (1 or 2).
using MdfeQrAddress = std::function<QString(const QString& cUF, const QString& tpAmb)>;

// MDFe 3.00 XML (declaration, MDFe with infMDFe and infMDFeSupl, unsigned) from TX2 text that begins with
// "Formato=tx2" and holds one "incluirenviMDFe" block and the groups after it. The key of id_3 must be the
// composition of cUF, the year and month of dhEmi, the emitter's CNPJ, mod, serie, nMDF, tpEmis, cMDF and
// cDV, cDV its modulo-11 check digit. Throws FiscalError naming the line and field. tpEmis, when given, gets the
// emission form written.
QByteArray convertMdfeTx2(const QString& text, const MdfeQrAddress& qrAddress, QString* tpEmis = nullptr);

// The document with a placeholder of the signature's form where the signature goes: what an unsigned
// manifest is checked against the schema with.
QByteArray withSignaturePlaceholder(const QByteArray& mdfe);
// A signed manifest in that form: its signature's digest, value and certificate (base64 as an encoder writes
// it) replaced by the placeholder's. Empty when the text does not end in a signature of that shape. A manifest
// passes the schema exactly when this form does: the three are base64Binary, with no other constraint.
QByteArray signatureAsPlaceholder(const QByteArray& signedMdfe);

extern const char* const mdfeNamespace; // http://www.portalfiscal.inf.br/mdfe

} // namespace fiscal
