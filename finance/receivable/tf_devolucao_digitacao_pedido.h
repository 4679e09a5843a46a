#pragma once
// "Digitação Pedido": the replacement order of a merchandise return. The header is the return wizard's order
// record (F_DevolucaoMercadoriaAssistente->Q_Pedido, bound through its DS_Pedido); the items are rows of
// talmo_ven.item_pedido on the "&Produtos" tab. Closing removes an order left without items (or, after one
// question, with items of no value) and, after "Grava", creates the load of the orders saved.
#include "frame/api/creation_point.h"
#include "frame/bases/tf_detail_grid2.h"
#include <QString>
#include <QVariant>

namespace db {
class DataSource;
class Query;
} // namespace db

namespace ui {
class Button;
class CheckBox;
class DBDateEdit;
class DBEdit;
class DBGrid;
class DBMemo;
class DBText;
class GroupBox;
class Label;
class Memo;
class PageControl;
class Panel;
class SpeedButton;
class TabSheet;
} // namespace ui

namespace frame {
class LookupField;
}

namespace finance {

class TF_DevolucaoDigitacaoPedido : public frame::TF_DetailGrid2 {
public:
    explicit TF_DevolucaoDigitacaoPedido(ui::Form* owner);
    ~TF_DevolucaoDigitacaoPedido() override;

    // --- window fields ---
    QString vFiltro_digitacao_pedido;   // "R" by sales region, "E" by sales team
    int vFiltroCategoriaVenda = 0;      // 0 agent, 1 customer, 2 and 3 both
    int tabela_preco_descentralizada = 0;
    int LimiteItensPedido = 0;
    int especie_pagamento_cliente = 0;  // 1: species among the customer's, else the agent's
    bool vRepresentanteDigitando = false;
    double vCodigoRepresentanteConectado = 0;
    QString vTipoRepresentante;
    int sequencial_linha = 0;
    bool efetivado = false;             // "Grava" ran: closing creates the load
    bool Historico_Pedido = false;      // shows "&Devolução"
    qint64 tituloReceberHistorico = 0;  // the receivable title "&Devolução" shows (set with Historico_Pedido)
    // Set by HabilitaControles(false): the order shown is the header's own and closing changes nothing.
    bool somenteLeitura = false;

    // --- data ---
    db::Query* Q_VerificaPermissao; // VISUALIZAR_PEDIDOS, ALTERAR_PEDIDOS of the user
    db::Query* Q_Peso;              // PESO_BRUTO of the order
    db::DataSource* DS_Peso;
    db::Query* Q_Entidade;
    db::Query* Q_Cliente;           // ID_ENTIDADE, CGC_MATRIZ, TEM_SECAO of an entity code
    db::Query* Q_Credito_Cliente;
    db::DataSource* DS_Credito_Cliente;

    // --- header controls ---
    ui::Panel* pnlCabecalho;
    ui::Panel* pnlEmpresa;
    ui::Panel* pnlSecao;
    ui::Panel* pnlCategoria;
    ui::Panel* pnlAgente;
    ui::Panel* pnlEquipe;
    ui::Panel* pnlRegiao;
    ui::Panel* pnlDatas;
    frame::LookupField* lkEmpresa;
    frame::LookupField* lkSecao;
    frame::LookupField* lkCategoria;
    frame::LookupField* lkTabelaPreco;
    frame::LookupField* lkCondicao;
    frame::LookupField* lkEspecie;
    frame::LookupField* lkAgente;
    frame::LookupField* lkCliente;
    frame::LookupField* lkEquipe;
    frame::LookupField* lkRegiao;
    ui::DBText* txtNumeroPedido;
    ui::DBEdit* edtDataEmissao;
    ui::CheckBox* ckbDataEntrega;
    ui::DBDateEdit* edtDataEntrega;
    ui::SpeedButton* B_Devolucao; // "&Devolução"
    ui::GroupBox* gbSituacao;     // "Situação do Cliente "
    ui::DBText* txtLimiteCredito;
    ui::DBText* txtDebito;
    ui::DBText* txtSaldo;
    ui::DBText* txtLimitePedido;
    ui::DBText* txtSituacao;

    ui::PageControl* pcPedido;
    ui::TabSheet* tsProdutos;    // "&Produtos"
    ui::TabSheet* tsObservacoes; // "&Observações"
    ui::TabSheet* tsDescontos;   // "Descontos"
    ui::DBMemo* mmObsExpedicao;
    ui::DBMemo* mmObsFaturamento;
    ui::Memo* mmObsRomaneio;
    ui::Panel* pnlDescontoPromocional;
    ui::Panel* pnlDescontoEspecial;
    ui::Panel* pnlDescontoFinanceiro;
    ui::DBEdit* edtDescontoPromocional;
    ui::DBEdit* edtDescontoEspecial;
    ui::DBEdit* edtDescontoFinanceiro;

    // items
    db::Query* Q_Item_Pedido;
    db::DataSource* DS_Item_Pedido;
    ui::DBGrid* grdItens;
    ui::Button* btnAdicionaItens; // "&Adiciona Itens"
    ui::Button* btnComposicao;    // "&Composição"
    ui::Button* btnExcluiItem;
    ui::DBText* txtValorTotalPedido; // "Valor Total Pedido": VALOR_TOTAL_GERAL of the header
    ui::DBText* txtPesoTotalPedido;  // "Peso Total Pedido": PESO_BRUTO of Q_Peso

    // The wizard's header record (F_DevolucaoMercadoriaAssistente->Q_Pedido).
    db::Query& pedido() const;
    db::DataSource* dsPedido() const;

    // true when talmo.config_talmo.utiliza_tabela_preco is 1; false when null, other or on any error.
    bool ValidaTabelaPreco() const;
    // What the order's checks read of this window: the price-table search is enabled; the user sees every
    // region's orders (VISUALIZAR_PEDIDOS of Q_VerificaPermissao).
    bool tabelaPrecoPesquisavel() const;
    bool visualizarPedidos() const;
    // After a sales-team refusal; a field that cannot take the focus is left alone.
    void focaEquipeVenda();
    void Visualiza_Descontos();
    // Every control enabled (or read-only) as asked; the leave button stays usable.
    void HabilitaControles(bool habilita);

    void FormShow() override;
    void FormClose(ui::CloseAction& Action) override;
    void Novo() override;
    void Grava() override;
    void B_NovoClick() override;
    // Esc in the customer field moves back to the agent instead of closing
    void Sair1Click() override;
    void voltaAoAgente();
    // going back skips the customer's checks: they run when the field is left forward
    bool voltandoAoAgente_ = false;
    void B_GravaClick() override;
    void ckbDataEntregaClick();
    void B_DevolucaoClick();
    void edtClienteExit();

private:
    void postaItemPendente();
    void edtAgenteExit();
    void edtCategoriaExit();
    void edtTabelaPrecoExit();
    void edtCondicaoExit();
    void edtEspecieExit();
    void edtSecaoExit();
    QString buscaAgente() const;
    QString buscaCliente() const;
    bool verificaSaida(frame::LookupField* f) const;
    QVariant descricaoTabela(const QVariant& numero) const;
    void habilitaBusca(frame::LookupField* f, bool habilita);
    void representanteDigitando();
    qint64 chavePedido() const;
    bool mostrando_ = false;
    void montarCabecalho();
    void montarAbas();
    void ligarBuscas();
    void abreCliente();
    void abreCreditoCliente();
    void abrePeso();
    void dataEntrega(bool focar);
    bool linhaAlterada() const;
    // closing steps, each in one transaction
    bool fechamentoSemItens();
    bool fechamentoValorZerado();
    void fechamentoRomaneio();

    // items (tf_devolucao_digitacao_pedido_itens.cpp)
    void montarItens();
    void abrirItens();
    bool possuiItens() const;
    void btnAdicionaItensClick();
    void btnComposicaoClick();
    void btnExcluiItemClick();
};

// The window being shown.
extern TF_DevolucaoDigitacaoPedido* F_DevolucaoDigitacaoPedido;

// "&Devolução": the return details window (its owner, the receivable title, the order), shown modally by the
// caller and released.
frame::CreationPoint<ui::Form*, ui::Form*, qint64, qint64>& devolucaoDetalheCreation();

} // namespace finance
