#pragma once
// "Instruções": one collection instruction for many open receivable titles. The user picks the instruction
// (for a species change also the species, the local company and the account), searches open titles, lists
// them one by one, as a multiple selection or by searching and including at once, and confirms: one
// TALMO_FIN.INSTRUCAO_TITULO row per listed title in one transaction. Opened by the merchandise-return
// wizard in return mode: the wizard sets devolucao and devolucaoEstado, the title query's text and
// parameters and the instruction before showing, and holds the transaction the window works in.
#include "finance/receivable/instrucao_titulo_regras.h"
#include "finance/receivable/tf_instrucao_titulo_conta_corrente.h"
#include "frame/bases/tf_single_form.h"
#include "platform/db/decimal.h"
#include <QString>
#include <QVariant>

namespace db {
class DataSource;
class MemTable;
class Query;
} // namespace db

namespace ui {
class CheckBox;
class ComboBox;
class DateEdit;
class DBGrid;
class DBLookupComboBox;
class Edit;
class GridColumn;
class Label;
class MenuItem;
class Panel;
class RadioButton;
class SpeedButton;
} // namespace ui

namespace finance {

class TF_Instrucao_Titulo_Detalhe;

class TF_Instrucao_Titulo : public frame::TF_Single_Form {
public:
    explicit TF_Instrucao_Titulo(ui::Form* owner = nullptr);
    ~TF_Instrucao_Titulo() override;

    // TALMO.CLAUSULA_IN lists: titles found by "Pesquisar e &Incluir", titles confirmed in return mode,
    // titles in the instruction list.
    static constexpr int kListaEncontrados = 0;
    static constexpr int kListaConfirmados = 5;
    static constexpr int kListaListados = 6;

    // --- state ---
    QString sql_anterior_titulo;
    QString sql_apos_pesquisa;
    QString sql_apos_pesquisa2;
    bool devolucao = false;
    DevolucaoEstado devolucaoEstado; // return mode: the return the wizard works on
    db::Decimal valor_total;
    TContaCorrente contaCorrenteSelecionada;
    TF_Instrucao_Titulo_Detalhe* F_Instrucao_Titulo_Detalhe = nullptr;

    // --- data ---
    db::Query* Q_Empresa;
    db::Query* Q_Titulo;
    db::Query* Q_Titulo_Vencimento; // text only
    db::Query* Q_Titulo_Emissao;    // text only
    db::Query* Q_PastasFechadas;    // text only
    db::Query* Q_Auxiliar;
    db::MemTable* Q_Instrucao;
    db::Query* Q_Parametro;
    db::Query* Q_Parametros_Financeiro;
    db::DataSource* DS_Empresa;
    db::DataSource* DS_Titulo;
    db::DataSource* DS_Instrucao;

    // --- controls ---
    ui::Edit* Edit_Instrucao;
    ui::SpeedButton* b_instrucao;
    ui::Label* lblInstrucao;
    ui::Edit* Edit_Especie;
    ui::SpeedButton* b_especie;
    ui::Label* lblEspecie;
    ui::Panel* pnlMoraMulta;
    ui::Label* lblMoraDiaria; // value
    ui::Label* lblMulta;      // value
    ui::Panel* pnlContaCorrente;
    ui::Edit* EdtEmpresaLocal;
    ui::SpeedButton* b_pesquisaEmpresaLocal;
    ui::Label* lblEmpresaLocal;
    ui::Edit* EdtContaCorrente;
    ui::SpeedButton* b_pesquisaContaCorrente;
    ui::Label* lblContaCorrente;
    ui::Label* lblBanco;
    ui::Label* lblAgencia;
    ui::Panel* pnlPesquisa;
    ui::DBLookupComboBox* cbEmpresa;
    ui::ComboBox* cbCampo;
    ui::ComboBox* cbOperador;
    ui::Edit* Word_Search;
    ui::RadioButton* RadioMaiuscula;
    ui::RadioButton* RadioMinuscula;
    ui::RadioButton* RadioIdentico;
    ui::SpeedButton* B_Pesquisa;
    ui::SpeedButton* SpeedButton2; // "Pesquisar e &Incluir"
    ui::CheckBox* CheckBox1;       // "Período"
    ui::DateEdit* DataInicial;
    ui::DateEdit* DataFinal;
    ui::RadioButton* rbVencimento;
    ui::RadioButton* rbEmissao;
    ui::CheckBox* CheckBox2;       // "Todos os Títulos de Pastas Fechadas"
    ui::CheckBox* cbEspecie;       // "Espécie" of the closed folders
    ui::Edit* edEspecie;
    ui::SpeedButton* SpeedButton1;
    ui::Label* lblEspeciePasta;
    ui::DBGrid* DBGrid1; // titles
    ui::SpeedButton* b_seleciona;
    ui::SpeedButton* b_adiciona;
    ui::SpeedButton* b_remove;
    ui::SpeedButton* b_confirmar;
    ui::DBGrid* DBGrid2; // instruction list
    ui::Label* lblTotal;
    ui::MenuItem* Adiciona1;
    ui::MenuItem* Remove1;

    // --- handlers ---
    void FormCreate() override;
    void FormShow() override;
    void FormClose(ui::CloseAction& Action);
    void FormDestroy() override;
    void b_instrucaoClick();
    void Edit_InstrucaoExit();
    void b_especieClick();
    void Edit_EspecieExit();
    void B_PesquisaClick();
    void SpeedButton2Click();
    void b_selecionaClick();
    void b_adicionaClick();
    void b_removeClick();
    void b_confirmarClick();
    void Adiciona1Click();
    void Remove1Click();
    void DBGrid1TitleClick(ui::GridColumn& Column);
    void CheckBox1Click();
    void CheckBox2Click();
    void cbEspecieClick();
    void SpeedButton1Click();
    void edEspecieExit();
    void b_pesquisaEmpresaLocalClick();
    void EdtEmpresaLocalExit();
    void b_pesquisaContaCorrenteClick();
    void EdtContaCorrenteExit();
    void Q_TituloBeforeOpen(db::Dataset& DataSet);
    void Q_TituloAfterOpen(db::Dataset& DataSet);
    void Q_InstrucaoAfterOpen(db::Dataset& DataSet);

    void Montar_SQL_Titulo();
    void Atualiza_Dados();
    bool InstrucaoAlteraEspecie();

private:
    void criaControles();
    void OrdenaPorColuna(ui::GridColumn& Column);
    void ExibeMoraMulta(bool Mostrar, double IdEspecieCobranca);
    void ValidaEmpresaLocal(bool Pesquisar);
    bool SelecionaContaCorrente(bool Pesquisar);
    // The base of a search (algorithm of "&Pesquisar"): the period, closed-folder or design text.
    QString textoBase() const;
    // The search line over the title query's columns, its value bound as PESQUISA_VALOR.
    CondicaoPesquisa condicaoPesquisa() const;
    QString linhaCondicao() const;
    // Wraps a text, excludes the listed titles and sets the search parameters.
    void preparaConsulta(db::Query& q, const QString& texto);
    // The instruction of the field as adding reads it; refusals abort.
    struct Instrucao {
        QString descricao, tipoComplemento;
        bool complemento = false;
    };
    Instrucao leInstrucao();
    // A row appended to the list with the instruction's complement rules.
    void preparaLinha(const Instrucao& instrucao);
    void preencheLinha(int linhaTitulo, const QString& complemento, const QString& observacao, const QDateTime& data,
                       bool copia);
    void atualizaBotoes();
    void gravaInstrucoes();
    void atualizaMoraMulta(qint64 titulo, qint64 especie);
    void limpaConta();
    qint64 empresaLocal() const;
};

extern TF_Instrucao_Titulo* F_Instrucao_Titulo;

} // namespace finance
