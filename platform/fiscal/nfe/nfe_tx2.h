#pragma once
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace fiscal {

// The NFe TX2 names and where each goes in the 4.00 layout. A note is "INCLUIR" … "SALVAR"; inside it the
// groups "INCLUIRITEM", "INCLUIRCOBRANCA" and the parts "INCLUIRPARTE=X" … "SALVARPARTE=X" (any case); a part
// is named here "PARTE_X". Paths are relative to the element the group is built in (infNFe, or the instance of
// the group it sits in); "@" marks an attribute and "*" the tax group the item's code chooses (ICMS00 …,
// IPITrib, PISAliq …). A null path: no place in 4.00, left out (the setting lines are kept as the note's
// settings). Rows are in schema order, which is the order the XML is written in.
struct NfeTx2Row {
    const char* group;
    const char* field;
    const char* path;
};
const std::vector<NfeTx2Row>& nfeTx2Table();

// The groups: the element each occurrence makes (the last step repeats per occurrence, the steps before it
// are shared; empty: the element it is built in) and the group it sits in.
struct NfeTx2Group {
    const char* name;
    const char* instance;
    const char* parent;
};
const std::vector<NfeTx2Group>& nfeTx2Groups();

// A tax group and its children in schema order, blank-separated.
struct NfeTaxGroup {
    const char* name;
    const char* children;
};
const std::vector<NfeTaxGroup>& nfeTaxGroups();

// The setting lines of a note's text, which are not part of the XML.
extern const char* const nfeTx2Settings[7];

struct NfeConvertida {
    QString chave;
    QByteArray nfe; // <NFe xmlns=…><infNFe …>…</infNFe></NFe>, unsigned, no declaration
    std::vector<std::pair<QString, QString>> configuracoes; // the note's setting lines, in order
    int linha = 0;                                          // of its "INCLUIR"
};

// The notes of a TX2 batch (one "INCLUIR" … "SALVAR" each, at most 50), each converted into an NFe 4.00.
// A note whose versao_A02 is not 4.00 is refused naming the version; ID_A03 is "NFe" ("NFCE" or "NFE" in the point
// of sale's texts) and the key, which must be the composition
// of its fields (cUF, dhEmi, the emitter's document, mod, serie, nNF, tpEmis, cNF, cDV) with cDV its modulo-11
// digit. Throws FiscalError naming the line and field.
std::vector<NfeConvertida> convertNfeTx2Batch(const QString& text);
// The batch message: enviNFe 4.00 with idLote, indSinc 0 and the notes as given.
QByteArray nfeBatch(const QString& idLote, const std::vector<QByteArray>& notes);

extern const char* const nfeNamespace; // http://www.portalfiscal.inf.br/nfe
constexpr int nfeBatchLimit = 50;

} // namespace fiscal
