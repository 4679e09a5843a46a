#pragma once
// The window "Cancelamento": the justification of a cancellation and, for invoices of a shipment, the
// commercial motive and what happens to the goods (a closed physical receipt, or the shipped boxes moved
// to a destination order). One form and one behaviour for the native manager's TF_eDocNFeCancelamento and
// the document-server manager's TF_eDocCancelamento; they differ only in where the list comes from and how
// the answer goes back.
#include "edoc/api/manager_dialogs.h"
#include "frame/bases/tf_single_form5.h"
#include <QString>
#include <functional>

namespace db {
class DataSource;
class Query;
} // namespace db
namespace ui {
class CheckBox;
class Edit;
class GridColumn;
class GridView;
class GroupBox;
class Label;
class Memo;
class Panel;
class RadioButton;
class SpeedButton;
} // namespace ui

namespace edoc {

class TF_eDocCancelamentoBase : public frame::TF_Single_Form5 {
public:
    ~TF_eDocCancelamentoBase() override;

    ui::Label* lblJustificativa;
    ui::Memo* MemoJustificativaCancelamento; // at most 255 characters
    ui::Panel* pnlMotivoCancelamento;
    ui::RadioButton* rdbDesistenciaVenda;
    ui::RadioButton* rdbNovoFaturamento;
    ui::Panel* pnlRecepcaoFisica;
    ui::Edit* edtRecepcaoFisica;
    ui::SpeedButton* spBtnPesquisaRecepFisica;
    ui::Panel* pnlPedidoDestino;
    ui::Edit* edtPedidoDestino;
    ui::SpeedButton* spBtnPesquisaPedidoDestino;
    ui::SpeedButton* btnTranferenciaExpedicao;
    ui::Panel* pnlRealizouTransferencia;
    ui::CheckBox* ckbRealizaTransferencia;
    ui::Panel* pnlDocumentosItensLeitor;
    ui::GroupBox* grpDocumentosItensLeitor;
    ui::GridView* cxGridDocumentos;
    ui::GridColumn* colDocumento;
    ui::GridColumn* colRecepcaoFisica;
    ui::GridColumn* colPedidoDestino;
    ui::GridColumn* colTransferencia;
    ui::GridColumn* colBotaoTransferencia;
    ui::SpeedButton* B_OK;
    db::DataSource* DS_NFeSelecionada;

    bool vNotaFaturamento = false;
    bool vExigeRecepcaoFisicaDesistencia = false;
    bool vRecepcaoAutomatica = false;
    bool vExistePedidoItensLeitor = false;
    int vQtdNfeSelecComLeitor = 0;
    bool vVariosDocumentosComLeitor = false;
    QString vMotivoCancelamento;
    int vRecepcaoFisica = 0;
    int vPedidoDestino = 0;
    int oldPedido = 0;
    int newPedido = 0;
    bool vConfirma = false;
    int imprime = 0;

    // The justification as it is handed back: line breaks as blanks, trimmed.
    QString justificativaInformada() const;
    void validaJustificativa(const QString& justificativa);
    void validaReimpressao(const QString& tipo) { (void)tipo; }
    void ValidarRecepcaoFisica();
    void ValidaPedidoDestino();
    bool ValidaPedido(double vOrigem, double vDestino, double vOldDestino);
    // Undoes the transfers made so far; false as soon as one undo fails.
    bool desfazerTransferencias();

    void FormShow() override;
    void B_OKClick();
    void rdbDesistenciaVendaClick();
    void rdbNovoFaturamentoClick();
    void edtRecepcaoFisicaExit();
    void edtPedidoDestinoExit();
    void spBtnPesquisaRecepFisicaClick();
    void spBtnPesquisaPedidoDestinoClick();
    void btnTranferenciaExpedicaoClick();
    // The grid's button cells: the receipt and destination searches, the row's transfer.
    void botaoRecepcaoGrid();
    void botaoPedidoDestinoGrid();
    void botaoTransferenciaGrid();
    void gridKeyDown(int& key);
    void gridFocusedRowChanged();

protected:
    TF_eDocCancelamentoBase(ui::Form* owner, const QString& name);
    // The selected-notes list and the sales parameters.
    virtual db::Query* lista() const = 0;
    virtual db::Query* parametrosVendas() const = 0;
    virtual bool abaRomaneioVisivel() const = 0;
    // OK's hand-back.
    virtual void devolverConfirmacao() = 0;
    void removerFiltro();
    void coletarValores();

private:
    void layoutMotivo();
    void controlesTransferencia();
    int valorRecepcao() const;
    int valorDestino() const;
    void aplicarFiltro();
    void transferir(double origem, double destino, const std::function<void(bool finalizada)>& depois);
    bool desfazer(double origem, double destino);
    QVariant pesquisar(const QString& sql, int defaultField);
    struct Verificacao;
    Verificacao verificarPedido(double destino) const;
    bool gridEmUso() const { return vVariosDocumentosComLeitor; }
    bool filtroAplicado_ = false;
    bool naSaida_ = false;
};

class TF_eDocNFeCancelamento : public TF_eDocCancelamentoBase, public DialogoCancelamentoNFe {
public:
    TF_eDocNFeCancelamento(ui::Form* AOwner, db::Query* Q_NFeSelecionada, db::Query* Q_ParametrosVendas,
                           bool pTabRomaneioVisible, std::function<void(ui::Component*)> pProcedure);
    ~TF_eDocNFeCancelamento() override;

    ui::Form* form() override { return this; }
    QString justificativa() const override { return justificativaInformada(); }
    int vReimprime() const override { return vReimprime_; }
    bool vCancelar() const override { return vCancelar_; }
    QString vMotivoCancelamento() const override { return TF_eDocCancelamentoBase::vMotivoCancelamento; }
    int vRecepcaoFisica() const override { return TF_eDocCancelamentoBase::vRecepcaoFisica; }
    int vPedidoDestino() const override { return TF_eDocCancelamentoBase::vPedidoDestino; }
    void limparJustificativa() override;
    void validaReimpressao(const QString& tipo) override { TF_eDocCancelamentoBase::validaReimpressao(tipo); }
    void informacoesCancelamento(ui::Component* sender) { (void)sender; }

protected:
    db::Query* lista() const override { return lista_; }
    db::Query* parametrosVendas() const override { return parametros_; }
    bool abaRomaneioVisivel() const override { return romaneio_; }
    void devolverConfirmacao() override;

private:
    db::Query* lista_;
    db::Query* parametros_;
    bool romaneio_;
    int vReimprime_ = 0;
    bool vCancelar_ = false;
};

// The document-server manager's twin: its list, sales parameters and shipment tab are the active server
// manager's, its answers go to that manager's dadosCancelamento.
class TF_eDocCancelamento : public TF_eDocCancelamentoBase {
public:
    explicit TF_eDocCancelamento(ui::Form* owner);
    void B_SairClick() override;

protected:
    db::Query* lista() const override;
    db::Query* parametrosVendas() const override;
    bool abaRomaneioVisivel() const override;
    void devolverConfirmacao() override;
};

} // namespace edoc
