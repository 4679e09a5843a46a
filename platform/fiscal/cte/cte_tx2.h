#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace fiscal {

// The CTe TX2 names and where each goes in the 4.00 layout. Paths are relative to infCte, "@" marks an
// attribute; a null path means the name has no place in 4.00 and is left out. Rows are in schema order,
// which is the order the XML is written in, whatever the order of the text.
struct CteTx2Row {
    const char* group;
    const char* field;
    const char* path;
};
const std::vector<CteTx2Row>& cteTx2Table();

// The TX2 groups: the element each occurrence makes (a null instance: no place in 4.00) and, for a group
// written inside another, that group's name. The last step of the instance path repeats per occurrence;
// the steps before it are shared.
struct CteTx2Group {
    const char* name;
    const char* instance;
    const char* parent;
};
const std::vector<CteTx2Group>& cteTx2Groups();

// The address that the QR code of a CTe starts with, for the state code (cUF) and environment (tpAmb 1 or 2).
using QrAddress = std::function<QString(const QString& cUF, const QString& tpAmb)>;

// Refuses (throws FiscalError) an emission form (tpEmis) the caller cannot send.
using EmissionCheck = std::function<void(const QString& tpEmis)>;

// CTe 4.00 XML (declaration, CTe with infCte and infCTeSupl, unsigned) from TX2 text that begins with
// "Formato=tx2" and holds one "incluirCTe" block. The key of id_3 must be the composition of cUF, the year and
// month of dhEmi, the emitter's CNPJ (a CPF zero-padded to 14), mod, serie, nCT, tpEmis, cCT and cDV, cDV its
// modulo-11 check digit. Throws FiscalError naming the line and field.
QByteArray convertCteTx2(const QString& text, const QrAddress& qrAddress, const EmissionCheck& emission = {});

// The evCCeCTe detail of a correction letter from its TX2 text ("INCLUIR" ... "SALVAR" with
// "INCLUIRINFCORRECAO" groups), in schema order: descEvento, each infCorrecao, xCondUso. xCondUso is the
// layout's literal: the text's xCondUso_2 stands only when it is the unaccented literal, the accented one
// otherwise (also when the text has none).
QByteArray convertCceTx2(const QString& text);
// The two literals of the letter's conditions of use the layout allows.
extern const char* const cceConditionsOfUse;
extern const char* const cceConditionsOfUseUnaccented;

extern const char* const cteNamespace; // http://www.portalfiscal.inf.br/cte

} // namespace fiscal
