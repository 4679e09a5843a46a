#pragma once
// The window "Exportação de Produtos Expedidos": the shipped boxes of an origin order and of a destination
// order side by side, moved selected or all in either direction. Either order may be in this database
// ("LOCAL") or in the central one reached through the foreign tables of schema master ("REMOTO"). Each move
// re-points the box to an item of the receiving order that sells its product (itself or through a
// composition), refreshes the items involved and keeps a transfer record per box.
#include "edoc/api/transferencia_expedicao.h"
#include "frame/bases/tf_single_form.h"
#include <QString>
#include <vector>

namespace db {
class DataSource;
class Query;
} // namespace db
namespace ui {
class Edit;
class GridView;
class GroupBox;
class Label;
class Panel;
class SpeedButton;
} // namespace ui

namespace edoc {

class TF_ExportacaoProdutosExpedidos : public frame::TF_Single_Form, public TransferenciaExpedicao {
public:
    explicit TF_ExportacaoProdutosExpedidos(ui::Form* owner = nullptr);
    ~TF_ExportacaoProdutosExpedidos() override;

    ui::GroupBox* gbOrigem;
    ui::Panel* pnlOrigem;
    ui::Edit* nedtPedOrigem;
    ui::SpeedButton* btnPesquisaPedOrigem;
    ui::Label* lblPedidoOrigem;
    ui::Edit* Edt_ItemOrigem;
    ui::SpeedButton* btnPesquisaItemOrigem;
    ui::Label* lb_ItemOrigem;
    ui::GridView* grdOrigem;
    ui::GroupBox* gbDestino;
    ui::Panel* pnlDestino;
    ui::Edit* nedtPedDestino;
    ui::SpeedButton* btnPesquisaPedDestino;
    ui::Label* lblPedidoDestino;
    ui::Edit* Edt_ItemDestino;
    ui::SpeedButton* btnPesquisaItemDestino;
    ui::Label* Lb_ItemDestino;
    ui::GridView* grdDestino;
    ui::SpeedButton* btnOrigemDestino;      // ">"
    ui::SpeedButton* btnOrigemDestinoTodos; // ">>"
    ui::SpeedButton* btnDestinoOrigem;      // "<"
    ui::SpeedButton* btnDestinoOrigemTodos; // "<<"
    db::Query* Q_Origem;
    db::Query* Q_Destino;
    db::DataSource* DS_Origem;
    db::DataSource* DS_Destino;

    double pedidoOrigemAntigo = 0;
    double pedidoDestinoAntigo = 0;
    double nSeqItemPedidoDestino = 0;
    double nSeqItemPedidoOrigem = 0;
    int nTodos = 0; // 0 selected boxes, 1 all origin → destination, 2 all destination → origin
    QString link_PedidoOrigem;  // "LOCAL", "REMOTO" or empty
    QString link_PedidoDestino;
    bool vSimilarComposicao = true;
    bool vDesfazerTransferenciaPedido = false;
    bool executandoDevolucao = false;
    bool executandoCancelamentoNFe = false;
    bool finalizada = false; // vFinalizadaTransferencia

    // The contract.
    ui::Form* form() override { return this; }
    void SetarPedidoOrigemDestino(double AOrigem, double ADestino) override;
    bool DesfazerTransferenciaPedidoOrigemDestino(double AOrigem, double ADestino) override;
    bool vFinalizadaTransferencia() const override { return finalizada; }
    void setExecutandoDevolucao(bool on) override { executandoDevolucao = on; }
    void setPedidoOrigem(double pedido) override;
    void setPedidoDestino(double pedido) override;
    // The order's exit and then its item's (all items): the order and its boxes are loaded.
    void sairPedidoOrigem() override;
    void sairPedidoDestino() override;
    void mostrarEOcultar() override;
    void transferirTodosOrigemDestino() override { btnOrigemDestinoTodosClick(); }

    void FormShow() override;
    void FormClose();
    void nedtPedOrigemExit();
    void nedtPedDestinoExit();
    void Edt_ItemOrigemExit();
    void Edt_ItemDestinoExit();
    void btnPesquisaPedOrigemClick();
    void btnPesquisaPedDestinoClick();
    void btnPesquisaItemOrigemClick();
    void btnPesquisaItemDestinoClick();
    void btnOrigemDestinoClick();
    void btnOrigemDestinoTodosClick();
    void btnDestinoOrigemClick();
    void btnDestinoOrigemTodosClick();
    void Q_OrigemAfterOpen();
    void Q_DestinoAfterOpen();
    void Q_OrigemAfterScroll() { estadoBotoes(); }
    void Q_DestinoAfterScroll() { estadoBotoes(); }

private:
    struct Lado;
    Lado origem() const;
    Lado destino() const;
    void sairPedido(const Lado& lado);
    void sairItem(const Lado& lado);
    void pesquisarPedido(const Lado& lado);
    void pesquisarItem(const Lado& lado);
    void estadoBotoes();
    bool confirmar(bool todos) const;
    // The transfer from the source list to the receiving one (steps in the .cpp).
    void Transferir(ui::GridView* grdFonte, db::Query* fonte, db::Query* recebe, bool todos, const QString& linkFonte,
                    const QString& linkRecebe, double seqItemRecebe, double pedidoRecebe, double pedidoFonte);
    struct Caixa;
    void moverCaixa(const Caixa& caixa, const QString& linkFonte, const QString& linkRecebe, double seqItemRecebe);
    void atualizarItens(const QString& linkFonte, const QString& linkRecebe);
    void registrarTransferencias(const std::vector<qint64>& caixas, double pedidoFonte, double pedidoRecebe);
    bool visivel() const;
    bool aceitaOrigemFaturada() const { return executandoCancelamentoNFe || executandoDevolucao; }
};

} // namespace edoc
