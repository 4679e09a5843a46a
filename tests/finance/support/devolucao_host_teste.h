#pragma once
// A merchandise-return window for the tests of the return wizard: the return's kind and extent, the returned
// items in memory, the company's instruction codes, and what the wizard writes back. Removing an item takes
// the current row out, as the real window's button does.
#include "finance/api/devolucao_mercadoria.h"
#include "platform/db/field.h"
#include "platform/db/mem_table.h"
#include <QStringList>
#include <QVariantList>

namespace tests {

class DevolucaoHostTeste : public finance::DevolucaoMercadoriaHost {
public:
    DevolucaoHostTeste()
    {
        itens.addField(QStringLiteral("SEQUENCIAL_PRODUTO"), db::FieldType::LargeInt);
        itens.addField(QStringLiteral("QUANTIDADE"), db::FieldType::Numeric);
        itens.addField(QStringLiteral("DESCONTO"), db::FieldType::Numeric);
        // what a replacement order copies of a returned item
        itens.addField(QStringLiteral("TIPO_UNIDADE_MEDIDA"), db::FieldType::String, 1);
        itens.addField(QStringLiteral("QUANTIDADE_CAIXAS"), db::FieldType::Numeric);
        itens.addField(QStringLiteral("UNIDADE_MEDIDA_FATURAMENTO"), db::FieldType::String, 6);
        itens.addField(QStringLiteral("VALOR_UNITARIO"), db::FieldType::Numeric);
        itens.addField(QStringLiteral("VALOR_UNITARIO_FATURAMENTO"), db::FieldType::Numeric);
        itens.addField(QStringLiteral("QUANTIDADE_FATURAMENTO"), db::FieldType::Numeric);
        itens.addField(QStringLiteral("VALOR_UNITARIO_TABELA"), db::FieldType::Numeric);
        itens.createDataSet();
        for (const char* c : {"codigo_instrucao_parcial", "codigo_instrucao_integral", "CODIGO_BONIFICACAO",
                              "CLASSIFICACAO_SEM_ENVIO", "devolucao_outra_venda_s_envio"})
            params.addField(QLatin1String(c), db::FieldType::LargeInt);
        params.createDataSet();
    }

    void adicionaItem(qint64 produto, double quantidade, double desconto)
    {
        itens.append();
        itens.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setValue(produto);
        itens.fieldByName(QStringLiteral("QUANTIDADE")).setValue(quantidade);
        itens.fieldByName(QStringLiteral("DESCONTO")).setValue(desconto);
        itens.post();
    }
    // A returned item as a replacement order takes it: unit (U boxes, P weight), boxes, billing unit (empty: none),
    // unit value and table value; the billing quantity and value follow the quantity and the unit value.
    void adicionaItemVendido(qint64 produto, const QString& unidade, double quantidade, double caixas,
                             const QString& faturamento, double unitario, double tabela)
    {
        adicionaItem(produto, quantidade, 0);
        itens.edit();
        const QVariantList v{unidade, caixas, faturamento.isEmpty() ? QVariant() : QVariant(faturamento),
                             unitario, faturamento.isEmpty() ? QVariant() : QVariant(unitario),
                             faturamento.isEmpty() ? QVariant() : QVariant(quantidade), tabela};
        for (int i = 0; i < v.size(); ++i)
            itens.field(3 + i).setValue(v.at(i));
        itens.post();
    }
    // The instruction codes, in the order of the fields above.
    void defineParametros(qint64 parcial, qint64 integral, qint64 bonificacao, qint64 classificacao, qint64 outraVenda)
    {
        params.append();
        const qint64 v[] = {parcial, integral, bonificacao, classificacao, outraVenda};
        for (int i = 0; i < 5; ++i)
            params.field(i).setValue(v[i]);
        params.post();
    }

    int tipo() const override { return tipo_; }
    int extensao() const override { return extensao_; }
    bool quebraPeso() const override { return quebraPeso_; }
    qint64 empresa() const override { return empresa_; }
    db::Dataset& itensDevolvidos() override { return itens; }
    void removeItemDevolvido() override
    {
        ++removidos;
        itens.del();
    }
    db::Dataset& parametros() override { return params; }
    QString sqlTitulosAbertos() const override { return sqlTitulos; }
    double sequencialPedidoDevolvido() const override { return pedidoDevolvido; }
    double sequencialNotaSaidaDevolvida() const override { return notaDevolvida; }
    double pedidoAgrupado() const override { return agrupado; }
    double codigoClienteDevolucao() const override { return cliente; }
    double fornecedorTituloPagar() const override { return fornecedor; }
    double valorTituloPagar() const override { return valorPagar; }
    double sequencialTransportadoraDevolucao() const override { return 0; }
    QString placaVeiculoDevolucao() const override { return {}; }
    QString numeroLacreDevolucao() const override { return {}; }
    void setIdDevolucaoPedido(double id) override { idDevolucao = id; }
    void setAssistenteConcluido(bool c) override { concluido = c; }
    void setAssistenteAberto(int a) override { aberto = a; }

    int tipo_ = 0;
    int extensao_ = 0;
    bool quebraPeso_ = false;
    qint64 empresa_ = 1;
    double pedidoDevolvido = 0, notaDevolvida = 0, agrupado = 0, cliente = 0, fornecedor = 0, valorPagar = 0;
    QString sqlTitulos;
    db::MemTable itens{QStringLiteral("Q_WorkItemPedido")};
    db::MemTable params{QStringLiteral("Q_Parametros")};

    // written by the wizard
    double idDevolucao = 0;
    bool concluido = false;
    int aberto = -1;
    int removidos = 0;
};

} // namespace tests
