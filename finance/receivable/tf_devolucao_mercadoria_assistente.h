#pragma once
// "Assistente - Devolução Mercadoria": the follow-up of a merchandise return prepared in the merchandise-return
// window (the host). Page by page it records the return and updates the returned order, then, by the kind of
// return, hands over to the instruction window, the settlement window, the receivable-title register, the box
// transfer and the refund payable title. Everything it and those windows write is one transaction, opened when
// the wizard is shown (a part of the opener's when one is open): "&Concluir" commits it, "&Cancelar" and
// closing the window undo it.
#include "platform/db/transaction.h"
#include "platform/ui/form.h"
#include <QString>
#include <array>
#include <memory>
#include <optional>

namespace db {
class DataSource;
class Query;
class UpdateSql;
} // namespace db

namespace ui {
class Button;
class Edit;
class Label;
class PageControl;
class Panel;
class RadioGroup;
class SpeedButton;
class TabSheet;
} // namespace ui

namespace finance {

class DevolucaoMercadoriaHost;

class TF_DevolucaoMercadoriaAssistente : public ui::Form {
public:
    TF_DevolucaoMercadoriaAssistente(ui::Form* owner, DevolucaoMercadoriaHost& host);
    ~TF_DevolucaoMercadoriaAssistente() override;

    static constexpr int kPaginas = 12;

    // --- state ---
    QString tipo_devolucao;                  // "Q", "B", "R", "O" or "D"
    double pedido = 0;                       // the replacement order
    double sequencial_pedido_abatimento = 0; // page 10's order; 0 when none
    bool atualiza_item = false;              // the returned order was updated
    double gerou_titulo = 0;                 // the refund payable title saved; 0 when none
    bool titulo_devolucao = false;           // set before the receivable register is asked for a new title

    // --- data ---
    db::Query* Q_PedidoAgrupado;
    db::Query* Q_ValidaPedido;
    db::Query* Q_Verifica_Categoria;
    // The replacement order's header (parameter SEQUENCIAL_PEDIDO; cached updates through UPD_Pedido), edited in
    // the order entry window: a new row takes its key and defaults, every post runs the order's checks.
    db::Query* Q_Pedido;
    db::DataSource* DS_Pedido;
    db::UpdateSql* UPD_Pedido;
    void Q_PedidoAfterInsert();
    void Q_PedidoBeforePost();
    void Q_PedidoAfterOpen();

    // --- controls: the notebook, each page's own buttons (nullptr where the page has none) ---
    struct Pagina {
        ui::TabSheet* folha = nullptr;
        ui::Label* texto = nullptr;
        ui::Button* cancelar = nullptr;
        ui::Button* voltar = nullptr;
        ui::Button* proximo = nullptr; // "&Avançar >" or "&Concluir", as its caption says
    };
    ui::PageControl* Notebook1;
    std::array<Pagina, kPaginas> paginas;
    ui::Button* btnAtualizaPedido;   // page 0
    ui::Button* btnInstrucao1;       // page 1
    ui::Button* btnInstrucao2;       // page 2: the full return
    ui::Button* btnBaixaTitulo;      // page 3
    ui::Button* btnGerarPedido;      // page 4
    ui::Button* btnInstrucao5;       // page 5
    ui::Edit* edtMotivo;             // page 6
    ui::SpeedButton* btnPesquisaMotivo;
    ui::Label* lblMotivo;
    ui::SpeedButton* btnMotivo;      // the reason register
    ui::Button* btnTituloReceber;    // page 7
    ui::Button* btnExportacao;       // page 8
    ui::Button* btnExportacaoManual;
    ui::Button* btnInstrucao9;       // page 9
    ui::Button* btnTituloPagar9;
    ui::Edit* edtPedidoAbatimento;   // page 10
    ui::SpeedButton* btnPesquisaPedido;
    ui::RadioGroup* rgEscolha;       // page 11: "Instrução", "Título a Pagar"

    int paginaAtual() const;
    DevolucaoMercadoriaHost& host() { return host_; }
    // The return recorded on page 0 (the host's id_devolucao_pedido); 0 before.
    double idDevolucao() const { return idDevolucao_; }

    // --- handlers ---
    void FormShow();
    void proximoClick(int pagina);
    void voltarClick(int pagina);
    void cancelarClick(int pagina);
    void btnAtualizaPedidoClick();
    void instrucaoClick();
    void btnInstrucao2Click();
    void btnBaixaTituloClick();
    void btnGerarPedidoClick();
    void edtMotivoExit();
    void btnPesquisaMotivoClick();
    void btnMotivoClick();
    void btnTituloReceberClick();
    void btnExportacaoClick();
    void btnExportacaoManualClick();
    void btnTituloPagar9Click();
    void edtPedidoAbatimentoExit();
    void btnPesquisaPedidoClick();

private:
    void vaiPara(int pagina);
    void saiPagina0();
    void conclui();
    void cancela(bool pergunta);
    void desfaz();
    // The refund payable title from a page (0, 9 or 11).
    void tituloPagar(int pagina);
    int tipo() const;
    bool integral() const;
    qint64 motivo() const;
    // The grouping order of the returned order with titles: (order, invoice), or nothing.
    std::optional<std::pair<qint64, qint64>> pedidoAgrupadoDoDevolvido();

    DevolucaoMercadoriaHost& host_;
    double idDevolucao_ = 0; // the return recorded on page 0
    std::optional<db::NestedTransaction> transacao_;
    std::unique_ptr<db::UpdateSql> updPedido_;
    bool terminado_ = false;
};

// The wizard being shown (kept by whoever shows one).
extern TF_DevolucaoMercadoriaAssistente* F_DevolucaoMercadoriaAssistente;

} // namespace finance
