#pragma once
#include "finance/api/titulo_receber_novo_window.h"
#include "finance/common/versao_linha.h"
#include "frame/bases/tf_entry_grid2.h"
#include <QDate>
#include <QDateTime>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace db {
class DataSource;
class Dataset;
class Decimal;
class Query;
class UpdateSql;
} // namespace db

namespace ui {
struct CellDraw;
class CheckBox;
class ComboBox;
class DateEdit;
class DBLookupComboBox;
class Edit;
class GridColumn;
class GridView;
class Label;
class MenuItem;
class Panel;
class RadioButton;
} // namespace ui

namespace finance {

class TF_Titulo_Receber_Novo_Detalhe;

// The receivable-title register: the titles of TALMO_FIN.TITULO_RECEBER with their computed values,
// searched by one field at a time and by status, with a tick column for batch commands. Its list
// Q_Titulo_Receber is the dataset through which a title is inserted, changed and deleted; the record
// rules of a title are the list's events. The one editor TF_Titulo_Receber_Novo_Detalhe is owned here.
// Callers drive it hidden: they set the list's EMPRESA, CHAVE, ABERTO, LIQUIDADO, VENCIDO, open it and
// press B_Novo or B_Altera. Its flags cte, avulsa and id_cte are the CTe editor's contract.
class TF_Titulo_Receber_Novo : public frame::TF_EntryGrid2, public TituloReceberNovoWindow {
public:
    explicit TF_Titulo_Receber_Novo(ui::Form* owner = nullptr);
    ~TF_Titulo_Receber_Novo() override;

    // --- public state ---
    bool consulta = false; // read by the editor
    bool ConsultaParametrosCobranca = false;
    bool vSelecao = false;   // a tick is being posted: no record rule runs
    QString sql_anterior;    // the list's SQL as designed; every search starts from it
    QString OrdenacaoCxGrid; // ORDER BY list of the grid's sorted columns
    bool fg_OrdenacaoGrid = false;
    QString cxcampoGrid;
    QString CALCULO_FATURAMENTO;
    int plano_contas_unificado = 0;        // non-zero: the commitment column reads "Conta Contábil"
    double id_adiantamento_fornecedor = 0; // the supplier advance the current title refunds
    bool AdiantamentoFornecedorDetalhe = false;
    double telaAdiantamentoFornecedor = 0; // 1: the short wording of the advance-balance message
    double vSeqPedido = 0;                 // order and exit note to relate to the titles of list 33
    double vSeqNotaSaida = 0;
    QString ImprimeVisualiza;
    int BoletosNovos = 0;
    QDate ImpressaoBoletoDataBase;
    QString ImpressaoBoletoJustificativa;
    int ImpressaoBoletoValorDocumento = 0;
    // The grid filters and sorts its rows itself (true) or leaves them to the dataset.
    bool ModoGrade = true;

    TF_Titulo_Receber_Novo_Detalhe* F_Detalhe = nullptr; // the editor, owned here

    // --- data ---
    db::Query* Q_Titulo_Receber;
    db::UpdateSql* UPD_Titulo_Receber;
    db::DataSource* DS_Titulo_Receber;
    db::Query* Q_Empresa;
    db::DataSource* DS_Empresa;

    // --- search panel ---
    ui::Panel* pnlPesquisa;
    ui::Label* lblEmpresa;
    ui::DBLookupComboBox* DBLookupComboBox1; // company, 0 "<Todas>"
    ui::CheckBox* CheckBox1;                 // "Abertos"
    ui::CheckBox* CheckBox2;                 // "Liquidados"
    ui::CheckBox* CheckBox3;                 // "Vencidos"
    ui::CheckBox* ToggleSwitchFiltros;       // "Opções de filtragem"
    ui::Label* lblCampo;
    ui::ComboBox* ComboBox1; // search field
    ui::ComboBox* ComboBox2; // operator
    ui::Edit* Word_Search;
    ui::Panel* pnlPeriodo; // the due-date period, for field 21
    ui::DateEdit* edtDataInicial;
    ui::DateEdit* edtDataFinal;
    ui::RadioButton* RadioMaiuscula;
    ui::RadioButton* RadioMinuscula;
    ui::RadioButton* RadioIdentico;
    ui::SpeedButton* B_Pesquisa;
    ui::MenuItem* Pesquisar1; // F9

    // --- list ---
    ui::GridView* view_TituloReceber;
    ui::GridColumn* view_TituloReceberCheck;
    ui::GridColumn* view_TituloReceberGerado;
    ui::GridColumn* view_TituloReceberEmpenho;
    ui::Panel* pnlSelecao;
    ui::SpeedButton* btnSelecionarTodos;
    ui::SpeedButton* btnDesmarcarTodos;
    ui::SpeedButton* btnInverterSelecao;

    // --- commands ---
    ui::SpeedButton* b_exportar;   // "E&xportar"
    ui::SpeedButton* b_Boleto;     // "&Boleto": the slip batch
    ui::SpeedButton* b_reabertura; // "&Reabertura", hidden
    ui::MenuItem* Exportar1;
    db::Query* Q_RelatorioTituloReceber; // the single-title report

    // --- the CTe editor's contract ---
    db::Query& tituloReceber() override { return *Q_Titulo_Receber; }
    ui::SpeedButton& novo() override { return *B_Novo; }
    ui::SpeedButton& altera() override { return *B_Altera; }
    void visualiza() override;
    ui::Form& window() override { return *this; }

    // --- window ---
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    // The printed list of the titles in view.
    void B_PrintClick() override;
    // CSV export of the list: the chosen name with ".csv" appended.
    void b_exportarClick();
    void exportaCsv(const QString& arquivo);
    // The current title reopened as a new one (number + "-1"), in the editor.
    void b_reaberturaClick();
    void B_PesquisaClick();
    void DBGrid1DblClick();
    void ComboBox1Change();
    void Word_SearchExit();
    void edtDataExit();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void DBLookupComboBox1CloseUp();
    void view_TituloReceberCustomDrawCell(ui::CellDraw& Cell);
    // A title click sorts by that column (again: the other way) and reads the list again.
    void view_TituloReceberTitleClick(ui::GridColumn& Column);
    // The grid's sorting changed: OrdenacaoCxGrid from the sorted columns (kept when none is), list reread.
    void view_TituloReceberSortingChanged();
    // The list read as the titles' keys and own columns with each part's values read by key, or whole (an
    // order on a computed column needs the whole list in the cursor); every search starts from its text.
    void leListaInteira(bool inteira);
    // Whether the Gerado cell of a row carries its button (state "Não" with inconsistencies).
    bool GeradoComBotao(int row) const;
    QDate hojeLista_; // the day the list was read for: what is due before it shows red
    void view_TituloReceberGeradoButtonClick();

    // --- list events (the record rules of a title) ---
    void Q_Titulo_ReceberBeforeOpen(db::Dataset& DataSet);
    void Q_Titulo_ReceberAfterOpen(db::Dataset& DataSet);
    void Q_Titulo_ReceberAfterInsert(db::Dataset& DataSet) override;
    void Q_Titulo_ReceberAfterEdit(db::Dataset& DataSet);
    void Q_Titulo_ReceberBeforePost(db::Dataset& DataSet);
    void Q_Titulo_ReceberAfterPost(db::Dataset& DataSet);

    // --- operations ---
    // Replaces the "==" of every SQL line holding the marker by the chosen operator ("LIKE" for
    // "Contendo", "Iniciado", "Finalizado").
    void AplicaOperadorCriterio(const QString& Marcador);
    // Sets every tick (in view order) to Valor, or inverts them.
    void MarcaTodosTitulos(int Valor);
    void InverteSelecaoTitulos();
    int QuantidadeTitulosMarcados() const;
    // Ticked titles without a stored slip.
    int QuantidadeBoletosNovos() const;
    // Relates the titles of list Chave of TALMO.CLAUSULA_IN to the exit note and order; nothing for
    // SeqNotaSaida <= 0.
    void AtualizaRelacionamentoTitulos(double SeqNotaSaida, double SeqPedido, int Chave);
    // Whether the user sees only the titles he created.
    static bool RestringeTitulosUsuario();
    bool habilitarDataEmissao(db::Dataset& dataSet) const;
    static int DiasEmissaoTituloAvulso();
    bool ValidaDataEmissao(db::Dataset& DataSet);
    // Valor at Casas decimal places, halves to even.
    static db::Decimal ArredondaValor(int Casas, const db::Decimal& Valor);
    // The single-title report: stored as PDF in talmo_fin.titulo_receber_anexo (GeraArquivo 1) or
    // previewed (0). Comes with the register's commands.
    void GeraRelatorio(double Chave, const QDate& Data, int GeraArquivo);
    // Records one slip inconsistency of a title in TALMO_FIN.TITULO_RECEB_INCONSISTENCIA. Comes with the
    // register's commands.
    void InsereInconsistencia(double sequencial_titulo_receber, const QString& msg);
    // "&Boleto": the ticked titles' slips (new ones through the editor's batch, stored ones printed or viewed);
    // every row's error recorded as its inconsistency; the list read again at the end, also on failure.
    void b_BoletoClick();
    // The homologation divergence report.
    void ImprimeDivergenciaHomologacao();

    // The current title read again as stored, every column the list shows (the editor shows what another
    // window may have changed; a saved row shows its names at once), and the version its save compares.
    void releTitulo();
    // Opens q on the list's statement for one title.
    void abreLinhaDoRegistro(db::Query& q, qint64 chave);

private:
    void criaComandos();
    // The chosen company (0 for "<Todas>").
    qint64 empresaEscolhida() const;
    // The list's parameter of that name as text or number.
    QVariant parametro(const QString& nome) const;
    void ajustaOperadores();
    void normalizaTextoPesquisa();
    // Binds the search text to the field's parameter (conversion by field).
    void vinculaPesquisa(int campo);
    void marcaLinhas(const std::function<int(const QVariant&)>& valor);
    // Writes the pending CTe link of the title just written (inside the save's transaction).
    void gravaVinculoCte(const QVariant& chave);
    // The list's update handler: the row's statement, then the CTe link the post asked for.
    void aplicaRegistro(db::Dataset& DataSet, int kind);

    std::unique_ptr<db::UpdateSql> updTituloReceber_;
    QVariant vinculoChave_; // title whose apply writes the CTe link
    // the titles its editor read or last wrote, each with its version
    std::unique_ptr<LinhasLidas> linhasLidas_;
    LinhasLidas& linhasLidas();
    double vinculoIdCte_ = 0;
};

// The register a caller created through the creation point (cleared when it is freed).
extern TF_Titulo_Receber_Novo* F_Titulo_Receber_Novo;

// A text in the Windows ANSI code page (1252); characters it lacks become "?".
QByteArray textoCp1252(const QString& texto);

// The list's SQL and statements.
QStringList sqlTituloReceber();
QStringList sqlTituloReceberChaves();
QStringList sqlTituloReceberValores();
QStringList sqlInsertTituloReceber();
QStringList sqlModifyTituloReceber();
QStringList sqlDeleteTituloReceber();

// Step 8 of the opening: the "/*ORDENACAO*/" marker put back into a text that lacks it (after any
// former ORDER BY, which is cut off; a ") X" tail is kept after it).
QString MarcaOrdenacao(const QString& sql);

// The search texts: the field choices and the operators of a field.
QStringList CamposPesquisa();
QStringList OperadoresCampo(int campo);
// The search value as bound: case by the case choice (0 upper, 1 lower, 2 as typed; field 20 always as
// typed), trimmed, with the pattern of the operator.
QString ValorPesquisa(const QString& texto, int campo, int caixa, const QString& operador);
// "sim" → "Sim", "não"/"nao" → "Não" for field 20; any other text as it is.
QString NormalizaBoletoGerado(const QString& texto);

} // namespace finance
