#pragma once
#include <QByteArray>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace fiscal {

// An element being built from TX2 text; children are kept in schema order by their rank (the table row that
// first names their path), equal ranks in the order they came.
struct Tx2Node {
    QString name;
    QString text;
    std::vector<std::pair<QString, QString>> attributes;
    std::vector<std::unique_ptr<Tx2Node>> children;
    int rank = 0;
    int line = 0;

    Tx2Node* child(const QString& childName) const;
    const QString& childText(const QString& childName) const;
    // before: in front of the children of equal rank (a fixed value that the table does not name).
    Tx2Node* insert(const QString& childName, int childRank, int childLine, bool before = false);
    bool empty() const { return text.isEmpty() && attributes.empty() && children.empty(); }
    // Empty elements write nothing.
    void write(QByteArray& out) const;
};

// The document of one info element with its QR code supplement, after the XML declaration:
// <Root xmlns="ns"><inf…/><infRootSupl><qrCodRoot>address?chRoot=key&tpAmb=tpAmb</qrCodRoot></infRootSupl></Root>.
QByteArray documentWithQrCode(const char* root, const char* ns, const Tx2Node& inf, const QString& qrAddress,
                              const QString& key, const QString& tpAmb);

// The modulo-11 check digit of the first 43 digits of an access key (weights 2 to 9 from the right; 0 for
// the remainders 0 and 1).
int accessKeyCheckDigit(const QString& key43);

// The parts an access key is composed of, each as the document carries it.
struct AccessKeyFields {
    QString cUF, dhEmi, emitter, mod, serie, number, tpEmis, code, cDV;
    const char* numberName; // nNF, nCT
    const char* codeName;   // cNF, cCT
    const char* emitterName;
};

// The key against the fields it is made of (the emitter's document zero-padded to 14), then its modulo-11
// digit. Throws FiscalError naming the line and every differing field; nothing is generated.
void checkAccessKey(const QString& key, const AccessKeyFields& fields, int idLine);

} // namespace fiscal
