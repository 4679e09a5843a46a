#pragma once
// The rules of the batch collection instructions (TF_Instrucao_Titulo) that stand apart from its controls:
// the search line over the title query's own columns, the presets of a merchandise return, the interest and
// fine of a species change, and Truncar.
#include "platform/db/decimal.h"
#include <QString>
#include <QStringList>
#include <QVariant>

namespace finance {

// The return the window works for in return mode (the merchandise-return wizard fills it).
struct DevolucaoEstado {
    int tipo = 0;     // 0 "Devolução", 1 "Refaturamento", … 6 "Classificação", 8 "Devolução com Abatimento Outra Venda"
    int extensao = 0; // 0 "Parcial", 1 "Integral"
    bool quebraPeso = false;
    int pedidoAgrupado = 0; // 1: the returned order belongs to a grouped order
    qint64 sequencialPedidoDevolvido = 0;
    qint64 idDevolucaoPedido = 0;
    QString composicao; // COMPOSICAO of the return's representative ("O": over-price discount)
    db::Decimal totalGeral, totalDesconto, totalDesconto2, totalValorIcmsSt, descontoSobrepreco;
    // The finance parameters' instruction codes (null when not set).
    QVariant codigoInstrucaoParcial, codigoInstrucaoIntegral, instrucaoParcialDeposito, instrucaoIntegralDeposito,
        classificacaoSemEnvio, classificacaoComEnvio, devolucaoOutraVendaCEnvio, devolucaoOutraVendaSEnvio;
};

// Two decimal places, halves up.
db::Decimal Truncar(const db::Decimal& Valor);

// The instruction a return gives on leaving the species field, by the species' electronic collection; null
// when the return's state names none.
QVariant instrucaoDaDevolucao(const DevolucaoEstado& devolucao, bool cobrancaEletronica);
// The complement a return gives a title's instruction.
QString complementoDaDevolucao(const DevolucaoEstado& devolucao, const db::Decimal& valor, const db::Decimal& abatimento,
                               const db::Decimal& valorAberto);

// The title's daily interest and fine after a species change: only for a title of ORIGEM "D" moved to a
// species of type "CO" of another bank (`altera`). CALCULO_MORA "METODO_C" takes the species' interest as it
// is, any other a percentage of the value; CALCULO_MULTA "METODO_C" takes the fine as a percentage, any other as
// it is.
struct MoraMulta {
    bool altera = false;
    db::Decimal moraDiaria, multa;
};
MoraMulta moraMultaTrocaEspecie(const QString& origem, const QString& tipoEspecie, const QVariant& bancoTitulo,
                                const QVariant& bancoEspecie, const db::Decimal& valor,
                                const db::Decimal& percentualMoraDiaria, const db::Decimal& multa,
                                const QString& calculoMora, const QString& calculoMulta);

// A search condition: the SQL after the column (the value always the bound parameter) and the value to bind.
struct CondicaoPesquisa {
    QString sql;
    QString valor;
};
// "Contendo", "Iniciado", "Finalizado" give LIKE patterns; "=", "<", "<=", ">", ">=", "<>" compare; any other
// operator is refused.
CondicaoPesquisa Predicado(const QString& operador, const QString& valor, const QString& parametro);
// The search line `WHERE "column" …`: the column is one of the query's own fields (found without regard to
// case, written as the field is named); any other name is refused.
QString linhaPesquisa(const QStringList& campos, const QString& coluna, const CondicaoPesquisa& condicao);

} // namespace finance
