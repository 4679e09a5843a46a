#pragma once
#include "frame/bases/tf_detail_grid2.h"

namespace db {
class Query;
}

namespace ui {
class DBRadioGroup;
class Panel;
class SpeedButton;
}

namespace finance {

class TF_Titulo_Receber_Novo;

// The editor of one receivable title: the current row of its register's list Q_Titulo_Receber, saved
// through the register's record rules. So far it holds what those rules read and set: the finance
// parameters of the row's company, the chart-of-accounts setting, the origin choice, the instalment
// button and the bank values last validated. The header fields and tabs come with the editor's own
// windows.
class TF_Titulo_Receber_Novo_Detalhe : public frame::TF_DetailGrid2 {
public:
    // Owned by its register, which it reads.
    explicit TF_Titulo_Receber_Novo_Detalhe(TF_Titulo_Receber_Novo* Registro);
    ~TF_Titulo_Receber_Novo_Detalhe() override;

    TF_Titulo_Receber_Novo* Registro;

    // --- window state ---
    bool PesquisarConta = false;
    double NewCodBanco = 0, OldCodBanco = 0;
    int gerou_parcela = 0;
    int gerou_abatimento_integral = 0;
    double mora = 0, multa = 0;
    double old_banco = 0, new_banco = 0, old_conta = 0, new_conta = 0;
    int plano_contas_unificado = 0;
    int nUtilizaEmpresaLocal = 0;
    bool ImpressaoBoletoPelaTelaTituloReceber = false;
    bool vErroHomologacao = false;
    bool vMostrouTelaImpressaoBoleto = false;
    // What verifica_conta_contabil found for the commitment's account.
    int possui_objeto_custo = 0;
    int possui_centro_custo = 0;
    double codigo_conta_contabil = 0;
    // The installation setting utiliza_academico when the origin choice was filled.
    int utiliza_academico = 0;

    // --- data ---
    db::Query* Q_Parametros;   // TALMO_FIN.PARAMETROS of the row's company

    // --- controls ---
    ui::SpeedButton* b_parcela;     // "G&erar Parcelas"
    ui::DBRadioGroup* rgOrigem;     // the origin choice, bound to ORIGEM
    ui::Panel* pnlCorrespondente;   // correspondent bank and account

    void FormCreate() override;
    void FormShow() override;

    // Reopens Q_Parametros for the row's company.
    void AbreParametros();
    // Fills the origin choice: D P F T A (M when utiliza_academico is 1) O.
    void PreencheOrigem();

    // --- rules of the header fields, filled in with them ---
    // The local company's leave rule: the name of CODIGO_EMPRESA_LOCAL into the row.
    void EmpresaLocalExit();
    // The commitment's accounting account: sets possui_objeto_custo, possui_centro_custo and
    // codigo_conta_contabil and the cost-object field's state.
    void verifica_conta_contabil(double codigo_empenho);
    // The bank account of the row checked against its bank and company.
    void ValidaContaCorrente();
    // The company field read-only and its search button disabled (after a replicated post).
    void BloqueiaEmpresa();
    // The emission date read-only, in the button-face colour.
    void BloqueiaDataEmissao();
};

// The editor's one instance, created by its register.
extern TF_Titulo_Receber_Novo_Detalhe* F_Titulo_Receber_Novo_Detalhe;

} // namespace finance
