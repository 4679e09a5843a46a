#pragma once
// "Impressão Boleto": preview, print or e-mail of one receivable title's slip, alone or driven by the
// register's batch. The engine titles go through the slip window it owns; the web-service titles ("PB" species,
// "PM"/"PA" accounts) through the service's inclusion, consultation and PDF.
#include "frame/print/tf_print_form5.h"
#include <QDate>
#include <memory>
#include <stdexcept>

namespace db {
class Query;
}
namespace ui {
class DateEdit;
class Label;
class Memo;
class RadioGroup;
class ToolDivider;
} // namespace ui

namespace finance {
class TF_Titulo_Receber_Novo;
class TF_Titulo_Receber_Novo_Detalhe;
} // namespace finance

namespace finance::slips {

class TF_eDocImpressaoBoleto;

class TF_Titulo_Receber_Novo_Detalhe_Boleto : public frame::TF_Print_Form5 {
public:
    explicit TF_Titulo_Receber_Novo_Detalhe_Boleto(ui::Form* owner = nullptr);
    ~TF_Titulo_Receber_Novo_Detalhe_Boleto() override;

    double SequencialTitulo = 0;
    bool NovoBoletoGerado = false;
    // The register's batch drives the dialog: failures become the title's inconsistency.
    bool ImpressaoBoletoPelaTelaTituloReceber = false;
    QString FSQLPlugBoleto;

    // The windows it writes into: the editor of the opening (F_Titulo_Receber_Novo_Detalhe at creation) and its
    // register; either may be absent.
    TF_Titulo_Receber_Novo_Detalhe* Editor = nullptr;
    TF_Titulo_Receber_Novo* Registro = nullptr;
    // The slip window, owned here (also kept in F_eDocImpressaoBoleto while the dialog lives).
    ui::FormPtr<TF_eDocImpressaoBoleto> Boleto;

    ui::Label* lblDataBase;
    ui::DateEdit* edtDataBase;
    ui::Label* lblJustificativa;
    ui::Memo* mmJustificativa;
    ui::RadioGroup* rdgValorDocumento; // "Valor Original", "Valor Em Aberto", "Valor Atualizado"
    ui::ToolDivider* ToolButton1;

    std::unique_ptr<db::Query> qryParametrosFinanceiro;
    std::unique_ptr<db::Query> Q_Obs_Banco;
    std::unique_ptr<db::Query> Q_ParametrosPlugBoleto;
    std::unique_ptr<db::Query> Q_SolicitaPlugBoleto;

    // The title, also as list 10's only member (the slip window's selection).
    void setSequencialTitulo(double vSequencialTitulo);
    bool getNovoBoletoGerado() const { return NovoBoletoGerado; }
    // true: the value fixed at "Valor Original" and no base date to type; false: both free.
    void habilitaOpcaoValorDocumento(bool habilitar);
    // The batch's variant: the justification follows too.
    void HabilitaDesabilitaComponentes(bool habilitar);

    void FormCreate() override;
    void FormShow();
    void B_VisualizaClick(ui::Component* Sender) override;
    void B_ImprimeClick(ui::Component* Sender) override;
    void B_EnviaClick();
    void rdgValorDocumentoClick();

    // "PB" by the species' agreement, else the account's remittance type.
    QString TipoRemessaTitulo();
    void AbrirConsultasPlugBoleto();
    void RecarregarDadosPlugBoleto();
    // The title's own number; a failure is raised (nothing is posted without one).
    void GerarNossoNumero();

private:
    // Steps 1-9 of a preview (visualiza) or print.
    void imprimirOuVisualizar(bool visualiza);
    void executarImpressao(bool visualiza);
    // The "Valor Atualizado" base-date rule on the title's own original due date; a refusal is shown and raised
    // as the rule's text (RecusaDataBase).
    void ValidaDataBase();
    QDate vencimentoOriginal();
    void mensagemInformacao(const QString& texto);
    void terminarLote(bool visualiza);
    bool baseDataVazia() const;
    void travarCampos(bool travar, bool comJustificativa);
    ui::Component* botaoPressionado_ = nullptr;
};

// The base-date rule's refusal: its text was shown; in a batch it is the title's inconsistency.
class RecusaDataBase : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace finance::slips
