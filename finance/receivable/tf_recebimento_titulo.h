#pragma once
// "Liquidação de Títulos": settles open receivable titles. The "Títulos Pendentes" tab finds open titles by
// key, number, bar code, customer, representative or due period, computes each chosen title's default
// receipt into the connection's work rows (TALMO_FIN.WORK_RECEBIMENTO) and hands them, by the settlement
// type's letter, to the bank, cheque or conversion dialog, or (D, F, N) to the receipt detail editor and one
// invoice receipt. "Títulos Liquidados" lists past settlements. Opened by the merchandise-return wizard,
// which sets devolucao (and devolucao_integral) and presets the header before showing it.
#include "finance/receivable/recebimento_padrao.h"
#include "finance/receivable/trava_liquidacao.h"
#include "frame/bases/tf_single_form.h"
#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace db {
class Dataset;
class DataSource;
class Query;
class UpdateSql;
} // namespace db

namespace ui {
struct CellDraw;
class ComboBox;
class DateEdit;
class DBGrid;
class DBLookupComboBox;
class Edit;
class GridColumn;
class Label;
class MenuItem;
class PageControl;
class Panel;
class SpeedButton;
class TabSheet;
} // namespace ui

namespace finance {

class TF_Recebimento_Titulo : public frame::TF_Single_Form {
public:
    explicit TF_Recebimento_Titulo(ui::Form* owner = nullptr);
    ~TF_Recebimento_Titulo() override;

    // --- public state ---
    bool devolucao = false;
    bool devolucao_integral = false;
    int permite_cancelar = 0;
    QString v_tipo_baixa;        // TIPO of the type in the type field
    QString clausula_in_titulo;  // keys collected by key, number or bar code, comma-separated
    QString sql_anterior;        // design texts, kept at creation
    QString sql_anterior_titulo;
    QString sql_anterior_cheque;
    // Return mode: the open-title text of the return window (LOCAL 0 lists every local company).
    QString sql_titulo_devolucao;
    QDate v_data_base;
    double v_total_cheques_inserido = 0;

    // --- data ---
    db::Query* Q_Local;
    db::Query* Q_Empresa;
    db::Query* Q_Titulo_Aberto;
    db::Query* Q_Recebimento_Titulo;
    db::UpdateSql* UPD_Recebimento_Titulo;
    db::Query* Q_Cheque_Pre;
    db::UpdateSql* UPD_Cheque_Pre;
    db::Query* Q_Movimento;
    db::UpdateSql* UPD_Movimento;
    db::DataSource* DS_Local;
    db::DataSource* DS_Empresa;
    db::DataSource* DS_Titulo_Aberto;
    db::DataSource* DS_Recebimento_Titulo;
    db::DataSource* DS_Cheque_Pre;
    db::DataSource* DS_Movimento;

    // --- pending tab ---
    ui::PageControl* PageControl1;
    ui::TabSheet* tsPendentes;   // "Títulos Pendentes"
    ui::TabSheet* tsLiquidados;  // "Títulos Liquidados"
    ui::Panel* pnlCabecalho;
    ui::DBLookupComboBox* DBLookupComboBox1; // "Local"
    ui::DBLookupComboBox* DBLookupComboBox2; // "Empresa"
    ui::DateEdit* DataBase;
    ui::ComboBox* ComboBox1;     // criterion
    ui::Label* lblChave;
    ui::Edit* Edit1;             // key
    ui::Label* lblNumero;
    ui::Edit* Edit4;             // title number or bar code
    ui::Label* lblCodigo;
    ui::Edit* Edit2;             // customer or representative code
    ui::SpeedButton* b_cliente;
    ui::Label* lblNomeCliente;
    ui::Label* lblMes;
    ui::Edit* Edit_Mes;          // "Mês Vencimento" 0-12
    ui::Label* lblPeriodo;
    ui::DateEdit* DataInicial;
    ui::DateEdit* DataFinal;
    ui::SpeedButton* b_executa;
    ui::Label* lblTipoBaixa;
    ui::Edit* Edit3;             // settlement type code
    ui::SpeedButton* b_tipobaixa;
    ui::Label* lblDescricaoTipo;
    ui::SpeedButton* b_baixar;   // "Baixar"
    ui::SpeedButton* b_detalhes; // "Detalhes"
    ui::DBGrid* DBGrid1;
    ui::MenuItem* InsereTitulos1;   // Insert: the typed key
    ui::MenuItem* InsereTtulos1;    // Insert: the typed number
    ui::MenuItem* ExecutaConsulta1; // F9

    // --- settled tab ---
    db::Query* Q_Tipo_Baixa;
    db::Query* Q_Baixa;
    db::Query* Q_Recebimento;               // titles of a bank movement
    db::Query* Q_Recebimento_Titulo_Cheque; // titles of a pre-dated cheque
    db::Query* Q_Recebimento_Fatura;        // the title of an invoice receipt
    db::Query* Q_Recebimento_Conversao;     // origin titles of a conversion
    // The stored receipt whose accounts change, with the columns of the work query.
    db::Query* Q_Conta_Liquidado;
    db::UpdateSql* UPD_Conta_Liquidado;
    db::DataSource* DS_Tipo_Baixa;
    db::DataSource* DS_Baixa;
    db::DataSource* DS_Recebimento;
    db::DataSource* DS_Recebimento_Titulo_Cheque;
    db::DataSource* DS_Recebimento_Fatura;
    db::DataSource* DS_Recebimento_Conversao;
    db::DataSource* DS_Conta_Liquidado;
    ui::Panel* pnlLiquidados;
    ui::DateEdit* DataInicialLiquidados;    // "Período"
    ui::DateEdit* DataFinalLiquidados;
    ui::DBLookupComboBox* DBLookupComboBox3; // "Tipo Baixa"
    ui::SpeedButton* SpeedButton1;          // search (F9)
    ui::DBGrid* dbgMovimento;               // "Movimento"
    ui::Label* lblQuantidade;
    ui::Label* lblValorTotal;
    ui::SpeedButton* b_cancelar;            // "C&ancelar": the whole settlement
    ui::SpeedButton* b_imprime_liquidados;  // "Im&prime": the notes of a conversion
    ui::DBGrid* dbgDetalheMovimento;        // "Detalhes do Movimento"
    ui::SpeedButton* SpeedButton2;          // "Ca&ncelar": one title of a bank movement
    ui::SpeedButton* b_modifica;            // "&Modifica": the accounts

    // --- window ---
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;

    // --- pending tab ---
    void ComboBox1Change();
    void Edit1Exit();
    void Edit4Exit();
    void Edit2Exit();
    void b_clienteClick();
    void b_executaClick();
    void Edit_MesExit();
    void DataBaseEnter();
    void DataBaseExit();
    void DBLookupComboBox1CloseUp();
    void Edit3Exit();
    void b_tipobaixaClick();
    void b_baixarClick();
    void b_detalhesClick();
    void Reativa_Sql();
    void PageControl1Change();
    void InsereTitulos1Click();
    void InsereTtulos1Click();
    void ExecutaConsulta1Click();
    void DBGrid1CustomDrawCell(ui::CellDraw& Cell);
    void DBGrid1TitleClick(ui::GridColumn& Column);

    // --- settled tab ---
    enum class TipoLinhaBaixa { Nenhuma, Fatura, Banco, Cheque, Conversao };
    TipoLinhaBaixa tipoLinhaBaixa() const;
    void SpeedButton1Click();
    void MenuItem2Click();
    void Q_BaixaAfterOpen(db::Dataset& DataSet);
    void Q_BaixaAfterScroll(db::Dataset& DataSet);
    void b_cancelarClick();
    void SpeedButton2Click();
    void b_modificaClick();
    void DBGrid2DblClick();
    void B_ImprimeClick();
    void dbgMovimentoTitleClick(ui::GridColumn& Column);
    void dbgDetalheMovimentoTitleClick(ui::GridColumn& Column);

    // --- data-set events ---
    void Q_Recebimento_TituloBeforePost(db::Dataset& DataSet);
    void Q_Cheque_PreBeforeInsert(db::Dataset& DataSet);
    void Q_Cheque_PreAfterInsert(db::Dataset& DataSet);
    void Q_Cheque_PreBeforePost(db::Dataset& DataSet);
    void Q_MovimentoAfterInsert(db::Dataset& DataSet);

    // --- shared with the dialogs ---
    // The local company: the "Local" choice, or in return mode the current open title's local company.
    qint64 empresaLocal() const;
    // The current cheque dialog's account field, read by the cheque list's insert (null: no dialog).
    std::function<QString()> contaChequeDialogo;
    std::function<void()> focaContaChequeDialogo;
    // The work query back to its design text and statements, opened on the pending rows (filter appended).
    void abreRecebimentos(const QString& filtro = {});

    // --- settlement steps ---
    // The default receipt of the current open title as a stored work row (step 9).
    void InsereRecebimentoPadrao(const QString& codigoTipo, bool integral);
    // The work rows' titles and gross amounts with the open amount each title showed when its row was made:
    // what a settlement dialog locks and checks again before it writes.
    std::vector<TituloLiquidado> titulosDaBaixa(db::Connection& con) const;
    // The open-title list's criteria conditions; "Chave", "Número Título" and "Código Barras" select through
    // TALMO.CLAUSULA_IN under kListaTitulos.
    static constexpr int kListaTitulos = 61;
    static constexpr int kListaBaixa = 1;

private:
    void criaPendentes();
    void criaLiquidados();
    void entraLiquidados();
    void fechaTitulosLiquidados();
    db::Query* titulosLiquidados() const;
    // A cancellation commits only a transaction it began; in return mode it begins none (the return's own
    // transaction is opened here when missing and left to the return).
    void abreCancelamento();
    qint64 localLiquidados() const;
    void abreTitulos(const QString& condicao);
    void adicionaChave(qint64 chave);
    QString criterio() const;
    bool baixaUnica() const;
    void limpaSelecao();
    std::vector<qint64> chavesMarcadas() const;
    void verificaEspeciesProibidas(const QString& codigoTipo, const std::vector<qint64>& titulos);
    void baixaTituloUnico(const QString& codigoTipo, const QString& letra);
    void baixaVariosTitulos(const QString& codigoTipo, const QString& letra);
    void mostraDetalhesTitulo(qint64 chave, qint64 empresa);
    RegrasRecebimento regras_;
    std::map<qint64, db::Decimal> abertoNaSelecao_;
    std::unique_ptr<db::UpdateSql> updRecebimento_, updCheque_, updMovimento_;
};

extern TF_Recebimento_Titulo* F_Recebimento_Titulo;

} // namespace finance
