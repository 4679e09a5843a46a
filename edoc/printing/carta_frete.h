#pragma once
// The freight letter (or transport contract with a CIOT registration) of sub-contracted CTe: three copies of
// each letter on one A4 sheet, a sheet per letter, drawn from the rows of the letter query.
#include "platform/db/decimal.h"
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

struct CartaFrete {
    double sequencial = 0;
    QString numero; // series and number, 13 digits
    QString ciot;
    QString emitente, cnpj, inscricao, endereco, cep, emissao, viagem;
    QString tomador, motoristas, chave;
    QString subcontratado, subcontratadoDocumento, subcontratadoRg, subcontratadoEndereco, subcontratadoFone;
    QString coleta, entrega, produto, quantidade, notas, veiculos, observacao, reimpressoPor;
    db::Decimal valorCarga, valorServico, valorCarta, freteCombinado, tolerancia;
    QString tipoTolerancia;
    db::Decimal adiantamento, seguro, pedagio, inss, sestSenat, irrf, outros;
    bool retirarCabecalho = false;

    // The sub-contracted total less INSS, SEST/SENAT, advance, toll, IRRF and insurance.
    db::Decimal saldoReceber() const;
    // The notice of each copy: three lines each, by the CIOT registration.
    std::vector<QStringList> avisos() const;
    QString titulo() const;
};

// The letters of the query's rows (from the first), read before anything is drawn.
std::vector<CartaFrete> cartasFrete(db::Query& dados);
// One sheet per letter; the "Sem Valor" marks on every copy when semValor.
report::Document documentoCartaFrete(const std::vector<CartaFrete>& cartas, bool semValor, const QImage& logo);

} // namespace edoc
