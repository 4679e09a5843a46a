#pragma once
// The merchandise-return window ("Devolução de Produtos") as the return wizard uses it. That window lives
// outside this module: whoever opens the wizard implements this contract over its own state and hands it over
// with the wizard's creation. The wizard reads the return from it and writes back the return's key and whether
// it was concluded; no window of this module creates a host.
#include "frame/api/creation_point.h"
#include <QString>

namespace db {
class Dataset;
}

namespace ui {
class Form;
}

namespace finance {

class DevolucaoMercadoriaHost {
public:
    virtual ~DevolucaoMercadoriaHost() = default;

    // AdrockRadioGroup1: 0 "Devolução", 1 "Refaturamento", 2 "Instruções", 3 "Bonificação", 4 "Retorno de
    // Bonificação", 5 "Devolução Rejeitada", 6 "Classificação", 7 "Devolução com Título a Pagar",
    // 8 "Devolução com Abatimento Outra Venda".
    virtual int tipo() const = 0;
    // AdrockRadioGroup2: 0 "Parcial", 1 "Integral".
    virtual int extensao() const = 0;
    // CheckBox1 "Quebra de Peso".
    virtual bool quebraPeso() const = 0;
    // DBLookupComboBox1: the company of the return.
    virtual qint64 empresa() const = 0;
    // Q_WorkItemPedido: the returned items (SEQUENCIAL_PRODUTO, QUANTIDADE, DESCONTO, …).
    virtual db::Dataset& itensDevolvidos() = 0;
    // The remove-item button: takes the current returned item back out of itensDevolvidos().
    virtual void removeItemDevolvido() = 0;
    // Q_Parametros: codigo_instrucao_parcial, codigo_instrucao_integral, CODIGO_BONIFICACAO,
    // CLASSIFICACAO_SEM_ENVIO, devolucao_outra_venda_s_envio.
    virtual db::Dataset& parametros() = 0;
    // The SQL text of Q_InstrucaoTitulo: the open titles of an order, parameter SEQUENCIAL_PEDIDO.
    virtual QString sqlTitulosAbertos() const = 0;

    virtual double sequencialPedidoDevolvido() const = 0;
    virtual double sequencialNotaSaidaDevolvida() const = 0;
    // 1 when the returned order was invoiced inside a grouping order.
    virtual double pedidoAgrupado() const = 0;
    virtual double codigoClienteDevolucao() const = 0;
    // The refund payable title: its supplier and value.
    virtual double fornecedorTituloPagar() const = 0;
    virtual double valorTituloPagar() const = 0;
    // The load of the replacement order.
    virtual double sequencialTransportadoraDevolucao() const = 0;
    virtual QString placaVeiculoDevolucao() const = 0;
    virtual QString numeroLacreDevolucao() const = 0;

    // Written by the wizard.
    virtual void setIdDevolucaoPedido(double id) = 0;
    virtual void setAssistenteConcluido(bool concluido) = 0;
    virtual void setAssistenteAberto(int aberto) = 0;
};

// The wizard, created with its owner for a host; the opener shows it modally and releases it.
frame::CreationPoint<ui::Form*, ui::Form*, DevolucaoMercadoriaHost&>& devolucaoAssistenteCreation();

} // namespace finance
