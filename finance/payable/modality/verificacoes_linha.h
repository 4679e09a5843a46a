#pragma once
// The checks and silent corrections a modality line gets before it is posted, by paying bank and launch form,
// without windows: the caller shows the refusal and puts the focus where it says.
#include "platform/db/decimal.h"
#include <QString>

namespace db {
class Dataset;
}

namespace finance {

// What the checks read besides the line.
struct ContextoVerificacaoLinha {
    bool validarCnpjCpf = false;    // the installation's validar_cnpj_cpf is 1
    db::Decimal totalAbertoLinhas;  // VALOR_TOTAL - VALOR_MODALIDADE_BAIXADA of the title's lines as stored
    db::Decimal valorAnteriorLinha; // the line's VALOR as read (0 for a new line)
    db::Decimal valorLiquidoTitulo; // the title's VALOR_LIQUIDO
    db::Decimal valorTitulo;        // VALOR, VALOR_ABERTO and VALOR_ATUALIZADO of the title
    db::Decimal valorAbertoTitulo;
    db::Decimal valorAtualizadoTitulo;
    QString leiautePagfor;          // the paying bank's LEIAUTE_PAGFOR in the modality window (empty: no window)
};

enum class FocoRecusaLinha { Nenhum, ValorPagFor, FormaPagFor };

struct RecusaLinha {
    QString mensagem;   // empty: the line passes
    bool erro = false;  // an error dialog; else a warning
    FocoRecusaLinha foco = FocoRecusaLinha::Nenhum;
    bool recusada() const { return !mensagem.isEmpty(); }
};

// The checks in their order (the copy of the slip fields from the window excepted); the first refusal is
// answered. The silent corrections (account type "01"/"02" of the PIX forms, Bradesco slip check digits, the
// Santander bar code, the slip bank code, Sicoob's INSS fields) are written into the line as the checks pass.
RecusaLinha VerificaLinhaModalidade(db::Dataset& linha, const ContextoVerificacaoLinha& contexto);

// The favoured party's CPF or CNPJ (by person type), when the installation asks for the check and the line names
// a favoured party; "." "-" "/" are left out before the check digits are read.
RecusaLinha ValidaCnpjCpfFavorecido(const db::Dataset& linha, bool validarCnpjCpf);

} // namespace finance
