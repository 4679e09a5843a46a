#pragma once
// The delivery receipts of invoices: each block of item lines on a sheet of its own, in two copies ("1a. Via",
// "2a. Via") of the same height whatever the number of lines, the note's totals on its last block, the
// receipt footer, and an optional traceability page per client; and the list of delivery stubs.
#include "platform/db/decimal.h"
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

namespace report {
struct Document;
}

namespace edoc {

struct LinhaComprovante {
    QString produto, descricao, unidade;
    db::Decimal quantidade, peso, valorUnitario, icmsSt;
    // (weight for "KG", else quantity) x unit value + ICMS ST, rounded to 2.
    db::Decimal total() const;
};

struct BlocoComprovante {
    int bloco = 1, ultimoBloco = 1;
    QString documento, emitente, emitenteCnpj, cliente, fantasia, clienteCnpj, endereco, telefones, emissao, pedido,
        categoria, agente, ordemCarregamento, motorista, regiao, romaneio, placa, cobranca, condicao;
    std::vector<LinhaComprovante> linhas;
    QStringList vencimentos; // "number  due date  value"
    // The whole note's, whatever the block.
    int itens = 0;
    db::Decimal totalGeral, volumes, pesoTotal;
    QString dadosRecibo;
};

struct LinhaRastreabilidade {
    QString cliente, especie, sequencia, data, produto;
    db::Decimal quantidade, peso, valorUnitario;
    db::Decimal total() const; // weight x unit value, rounded to 2
};

// "Recebemos de <client> (<CNPJ>) a importância de R$ 1.234,50".
QString dadosRecibo(const QString& cliente, const QString& cnpj, const db::Decimal& total);

// A sheet per block; the receipt footer on every receipt sheet but the last, and on the last only when
// reciboNoFim; then a traceability sheet per client (no footer).
report::Document documentoComprovantes(const std::vector<BlocoComprovante>& blocos,
                                       const std::vector<LinhaRastreabilidade>& rastreabilidade, bool reciboNoFim,
                                       const QImage& logo);

// The height of one copy on its sheet (millimetres): every copy takes it, whatever its lines.
double alturaViaComprovante();

struct Canhoto {
    QString numero, serie, chave, cliente, cnpj, pedido, agente, cobranca;
    db::Decimal valor;
};

// "Relação de Canhotos": a stub per note in the given order, eight to a sheet.
report::Document documentoCanhotos(const std::vector<Canhoto>& canhotos, const QImage& logo);

} // namespace edoc
