#pragma once
// The launch forms (formas de lançamento) of the payment modality lines: the common CNAB 240 table with the
// tabs that offer each code, each bank's own codes, and the membership test every rule uses.
#include <QString>
#include <QStringList>
#include <vector>

namespace finance {

struct FormaLancamento {
    QString codigo;
    QString descricao;
    QString oferecidoPor; // tab initials: BB, RE, SA, IT, B2 (or the bank's own list)
};

// Launch forms tested literally by the window's own rules.
inline const QString kFormaPixTransferencia = QStringLiteral("45");
inline const QString kFormaPixQrCode = QStringLiteral("47");

// The common CNAB 240 table, in code order, with the wording of the Bradesco CNAB 240 list.
const std::vector<FormaLancamento>& formasLancamentoCnab240();
// The codes of one bank's own meaning (Itaú 341, Santander 33, Bradesco PagFor 237, HSBC 399, Unibanco 409,
// Citibank 745); empty for a bank without own codes (Banrisul, Safra, Sofisa and Sicoob read theirs from
// the database).
std::vector<FormaLancamento> formasLancamentoProprias(int banco);
// The common-table codes a tab offers (initials as in the table).
QStringList formasOferecidas(const QString& tab);

// Whether a launch-form code belongs to a list text such as "01, 03, 05, 41, 43": the text contains the
// code; an empty code belongs to no list.
bool pertenceListaFormas(const QString& lista, const QString& codigo);

} // namespace finance
