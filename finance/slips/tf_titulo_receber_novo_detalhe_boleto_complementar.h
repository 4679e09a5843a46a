#pragma once
// "Título a Receber Detalhe - Boleto Complementar" / "- Boleto Substituto": a new title made from the editor's
// title through a conversion (complementary "C" or substitute "S"), undone while it has no stored slip, shown
// and its slip printed (stored slip, the print dialog or the web service).
#include "frame/bases/tf_consult_form5.h"
#include <QDate>
#include <QVariant>
#include <memory>

namespace db {
class DataSource;
class Dataset;
class Query;
} // namespace db
namespace frame {
class LookupField;
}
namespace ui {
class DateEdit;
class Edit;
class Label;
class RadioGroup;
} // namespace ui
namespace finance {
class TF_Titulo_Receber_Novo_Detalhe;
}

namespace finance::slips {

class TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar : public frame::TF_Consult_Form5 {
public:
    explicit TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar(ui::Form* owner = nullptr);
    ~TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar() override;

    QString v_origem_processo; // "C" or "S", set before the show
    QString v_numero_titulo;
    double v_sequencial_conta_corrente = 0;
    double OldCodBanco = 0;
    double NewCodBanco = 0;

    // The editor of the opening (F_Titulo_Receber_Novo_Detalhe at creation); its main table's current row is the
    // source title.
    TF_Titulo_Receber_Novo_Detalhe* Editor = nullptr;

    ui::SpeedButton* B_Gravar; // "&Gravar" / "&Desfazer"
    ui::Label* txtCliente;
    ui::Edit* edtTitulo;
    frame::LookupField* fldContaContabil;
    frame::LookupField* fldEspecieCobranca;
    frame::LookupField* fldBanco;
    frame::LookupField* fldContaCorrente;
    ui::DateEdit* edtDataVencimento;
    ui::Label* txtValor;
    ui::RadioGroup* cxRadioGroupValor; // "Aberto" (VA), "Atualizado" (VT)

    std::unique_ptr<db::Query> Q_NumeroTitulo;
    std::unique_ptr<db::Query> Q_LocalizaTitulo;
    std::unique_ptr<db::Query> Q_TituloReceberGerado;
    db::DataSource* DS_TituloReceberGerado;
    std::unique_ptr<db::Query> Q_VerificaBoleto;
    std::unique_ptr<db::Query> Q_ParametrosPlugBoleto;
    std::unique_ptr<db::Query> Q_Obs_Banco;
    std::unique_ptr<db::Query> Q_SolicitaPlugBoleto;

    void FormShow() override;
    void B_GravarClick();
    void b_detalheClick();
    void b_imprimeClick();
    void cxRadioGroupValorClick();
    void edtContaContabilExit();
    void edtEspecieCobrancaExit();
    void edtBancoEnter();
    void edtBancoExit();
    void edtContaCorrenteExit();
    void btnContaContabilClick();
    void btnEspecieCobrancaClick();
    void btnBancoClick();
    void btnContaCorrenteClick();

    void GerarNumeroTituloComplementar(double TituloOrigem);
    void LimparContaCorrente();
    QVariant pesquisaContaCorrente(int colunaRetorno);
    QString TipoParametrizacao(double ATituloReceber);
    // The key of the new title (0 when there is none).
    double TituloGerado() const;
    bool desfazer() const; // the mode: a new title was made in this showing

private:
    const db::Dataset& origem() const;
    double tituloOrigem() const;
    QVariant campoOrigem(const char* nome) const;
    void abrirGerado();
    void mostrarValor();
    // The local-company condition of the account reads, when the editor keeps accounts by local company.
    QString filtroEmpresaConta(const char* alias) const;
    void fechaQueriesPlugBoleto();
    [[noreturn]] void recusar(const QString& texto, ui::Control* foco);
    // The search window over the SQL with its parameters; the chosen value of column coluna, null when cancelled.
    QVariant pesquisar(const QString& sql, const QVariantMap& parametros, int coluna);
};

} // namespace finance::slips
