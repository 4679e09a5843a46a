#pragma once
// "Distribuição Financeira": one cost row of a payable title, the current row of the editor's
// Q_Custo_Titulo_Pagar: its value, the commitment (or, under the unified chart, the accounting account) and
// the cost object it goes to, a note and the accounting history.
#include "frame/bases/tf_detail_grid2.h"
#include <QVariant>

namespace frame {
class LookupField;
}

namespace ui {
class DBEdit;
class DBMemo;
class GroupBox;
class Label;
class Panel;
} // namespace ui

namespace finance {

class TF_Titulo_Pagar_Detalhe;

class TF_Titulo_Pagar_Detalhe_Custo : public frame::TF_DetailGrid2 {
public:
    explicit TF_Titulo_Pagar_Detalhe_Custo(TF_Titulo_Pagar_Detalhe* editor);
    ~TF_Titulo_Pagar_Detalhe_Custo() override;

    TF_Titulo_Pagar_Detalhe* F_Detalhe;
    int plano_contas_unificado = 0;
    // As the last verifica_conta_contabil read them.
    int possui_centro_custo = 0;
    int possui_objeto_custo = 0;
    qint64 codigo_conta_contabil = 0;

    ui::DBEdit* edtValor;
    ui::GroupBox* gbDestino;
    ui::Label* lblEmpenho;
    frame::LookupField* fldEmpenho; // edtEmpenho, b_empenho, DESCRICAO_EMPENHO
    frame::LookupField* fldObjeto;  // edtObjeto, b_objeto, DESCRICAO_OBJETO_CUSTO
    ui::Label* L_Conta_Contabil;
    ui::DBMemo* memObservacao;
    ui::Panel* Panelhistorico;
    frame::LookupField* fldHistorico; // edtHistorico, btn_historico, DESCRICAO_HISTORICO
    ui::Label* txtDistribuido;
    ui::Label* txtADistribuir;

    // The account facts of the code; the object forced, freed or cleared by them.
    void verifica_conta_contabil(double codigo_empenho);
    void EmpenhoExit();
    void ObjetoExit();
    void HistoricoExit();
    void b_empenhoClick();
    void b_objetoClick();
    void btn_historicoClick();
    // The editor's totals as the dialog shows them.
    void mostraTotais(const QString& distribuido, const QString& aDistribuir);

    void FormShow() override;
    void FormClose(ui::CloseAction& Action) override;
    void B_GravaClick() override;

private:
    bool refundMode() const;
    // Refund mode: the row posted and applied at once, the cache committed so it is not applied twice.
    void gravaNaDevolucao();
    bool unificado() const { return plano_contas_unificado == 1; }
    QVariant empresa() const;
    QVariant campo(const char* nome) const;
    void grava(const char* nome, const QVariant& valor);
    // The account label from the account the server finds for the commitment, company and object.
    void mostraContaContabil(const QVariant& objeto);
};

extern TF_Titulo_Pagar_Detalhe_Custo* F_Titulo_Pagar_Detalhe_Custo;

} // namespace finance
