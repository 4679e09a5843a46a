#pragma once
// The managers' own reports: the conference copies of documents not yet authorised (DANFE, NFSe, DACTE),
// the receipt of a CTe issued by hand, the pending delivery stubs, the trips' fuel orders and the return and
// pallet vouchers. Each reads its master query and the detail queries of each master row, then draws its
// pages; an empty master gives an empty document.
#include "platform/db/decimal.h"
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class Query;
}
namespace report {
struct Document;
}

namespace edoc {

// One row of a report's query: its columns by upper-case name, as text.
class Registro {
public:
    QString operator[](const char* coluna) const { return valores_.value(QLatin1String(coluna)); }
    bool nulo(const char* coluna) const { return !valores_.contains(QLatin1String(coluna)); }
    // The column as a number (0 when empty or no number).
    db::Decimal numero(const char* coluna) const;
    // The column with a display format ("#,##0.00"); empty when the column is.
    QString formatado(const char* coluna, const QString& formato) const;
    void definir(const QString& coluna, const QString& valor) { valores_.insert(coluna, valor); }

private:
    QHash<QString, QString> valores_;
};
using Registros = std::vector<Registro>;

// Every row of the query (opened here when it is not), from the first.
Registros lerRegistros(db::Query& q);

// The three 80-point watermark labels of the DANFE conference copy.
struct MarcaConferencia {
    QString ppLabel75 = QStringLiteral("Documento");
    QString ppLabel76 = QStringLiteral("para");
    QString ppLabel77 = QStringLiteral("Conferência");
    static MarcaConferencia cancelado() { return {QStringLiteral("Documento"), QStringLiteral(" "), QStringLiteral("Cancelado")}; }
};

// The DANFE conference copy of the notes of list 5: a page per note.
report::Document relatorioDanfeConferencia(const MarcaConferencia& marca, const QImage& logo);
// The quantity text of a DANFE conference item: the note's decimals for notes of origin "F" or "A" and for a
// third party's return entry (purpose 4), else four; 0 for an item returned by value only.
QString quantidadeDanfeConferencia(const Registro& nota, const Registro& item);

// The NFSe conference copy of the notes of list 5: a page per note.
report::Document relatorioNFSeConferencia(const QImage& logo);

// The DACTE conference copy of the CTe of list 5 (manual false), or the receipt of the CTe issued by hand of
// list 25 (manual true): a page per CTe. Each page header writes "1/" + the running counter, which grows by
// one per page.
report::Document relatorioDacteConferencia(bool manual, const QImage& logo, int& contadorPaginas);
// A document line of the DACTE conference: for an NFe "CHAVE: " key " NF " and positions 26 to 34 of the key;
// else the series/number and the issuer's CNPJ.
QString documentoDacteConferencia(const Registro& documento);

// The pending delivery stubs of the clients of the shipments of list 14, grouped by client.
report::Document relatorioCanhotosPendentes(const QImage& logo);

// The fuel orders of the trips of the CTe of list 5, two to a page.
report::Document relatorioAbastecimento(const QImage& logo);

// The return voucher of an entry note's NFe (empty once the voucher was used).
report::Document relatorioVoucher(double idNotaFiscal, const QImage& logo);

// The pallet voucher of a note: four copies, each printed twice.
report::Document relatorioValePallet(double idNotaFiscal, const QImage& logo);
// "Declaro que recebi do fornecedor " + the company's name up to its first blank + " a quantidade...".
QString declaracaoClienteValePallet(const QString& empresa);

} // namespace edoc
