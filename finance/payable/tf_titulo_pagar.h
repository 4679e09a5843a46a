#pragma once
#include "finance/api/titulo_pagar_devolucao.h"
#include "finance/common/versao_linha.h"
#include "frame/bases/tf_entry_grid2.h"
#include "platform/db/types.h"
#include <QString>
#include <QVariant>
#include <memory>

class QImage;

namespace db {
class DatabaseError;
class DataSource;
class Dataset;
class Field;
class Query;
class UpdateSql;
} // namespace db

namespace report {
class Report;
}

namespace ui {
struct CellDraw;
class CheckBox;
class ComboBox;
class DBGrid;
class DBLookupComboBox;
class Edit;
class GridColumn;
class Label;
class MenuItem;
class Panel;
class RadioButton;
} // namespace ui

namespace finance {

class EditorTituloPagar;
class TF_Titulo_Pagar_DataPagamento;

// The payable-title register: the titles of TALMO_FIN.TITULO_PAGAR with their computed values, searched by
// one field at a time and by status. Its list Q_TituloPagar is the dataset through which a title is
// inserted, changed and deleted from any window; the record rules of a title are the list's events.
class TF_Titulo_Pagar : public frame::TF_EntryGrid2 {
public:
    explicit TF_Titulo_Pagar(ui::Form* owner = nullptr);
    ~TF_Titulo_Pagar() override;

    // --- refund entry (set by the return wizard) ---
    int utiliza_devolucao = 0;
    double v_EmpresaDevolucao = 0;
    double v_ClienteDevolucao = 0;
    double v_ValorDevolucao = 0;
    QString v_origem = QStringLiteral("O"); // "O": deletion of any origin; "T" once shown
    QString sql_titulo_pagar;                // the list's SQL as loaded; every search starts from it
    QString Log_Talmo;                       // audit text of the change and delete actions
    // The change action's audit text of the current title (key, dates, value, payment, place of payment).
    QString textoLogAlteracao() const;

    // --- data ---
    db::Query* Q_TituloPagar;
    db::UpdateSql* UpdateSQL1;
    db::DataSource* DS_TituloPagar;
    db::Query* Q_Empresa;
    db::DataSource* DS_Empresa;
    db::Query* Q_BloqueiaAlteracaoTitulo; // ALTERA_TITULO_PAGAR of a company

    // --- search panel ---
    ui::Panel* pnlPesquisa;
    ui::DBLookupComboBox* Combo_Empresa; // 0 "<Todas>"
    ui::ComboBox* ComboBox1;             // search field
    ui::ComboBox* ComboBox2;             // operator
    ui::Edit* Word_Search;
    ui::RadioButton* RadioMaiuscula;
    ui::RadioButton* RadioMinuscula;
    ui::RadioButton* RadioIdentico;
    ui::SpeedButton* B_Pesquisa;
    ui::CheckBox* CheckBox1; // "Abertos"
    ui::CheckBox* CheckBox2; // "Liquidados"
    ui::CheckBox* CheckBox3; // "Vencidos"
    ui::CheckBox* CheckBox4; // "PagFor"
    ui::SpeedButton* B_Recibo;
    TF_Titulo_Pagar_DataPagamento* F_DataPagamento = nullptr; // the receipts, owned by the register
    ui::MenuItem* Pesquisar1; // F9

    // --- list ---
    ui::DBGrid* DBGrid1;
    ui::GridColumn* ColunaPagFor;

    // The editor, once it registers itself (not owned).
    void setEditor(EditorTituloPagar* editor) { editor_ = editor; }
    EditorTituloPagar* editor() const { return editor_; }

    // --- window ---
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    void B_PrintClick() override;
    // The receipts of the selected titles; on the screen from the button, to the printer from any other sender.
    void B_ReciboClick(bool tela = true);
    void B_PesquisaClick();
    // The search back to its defaults and run: all companies, "Abertos" only, the first field and
    // operator, no text, no key.
    void ReiniciaPesquisa();
    void Combo_EmpresaCloseUp();
    void ComboBox1Change();
    void CheckBox4Click();
    void CheckBox2Click();
    void DBGrid1DrawColumnCell(ui::CellDraw& Cell);
    void DBGrid1MouseUp();

    // --- list events (the record rules of a title) ---
    void Q_TituloPagarBeforeOpen(db::Dataset& DataSet);
    void Q_TituloPagarAfterOpen(db::Dataset& DataSet);
    void Q_TituloPagarAfterScroll(db::Dataset& DataSet);
    void Q_TituloPagarAfterInsert(db::Dataset& DataSet);
    void Q_TituloPagarBeforePost(db::Dataset& DataSet);
    void Q_TituloPagarAfterPost(db::Dataset& DataSet);
    void Q_TituloPagarAfterEdit(db::Dataset& DataSet);
    void Q_TituloPagarBeforeDelete(db::Dataset& DataSet);
    // The list's update handler: a modify locks the title and refuses it when another station changed its
    // values that matter since the editor read them.
    void aplicaTitulo(db::Dataset& DataSet, db::UpdateKind kind);
    std::unique_ptr<LinhasLidas> linhasLidas_;
    LinhasLidas& linhasLidas();

    // --- operations ---
    void AjustaTipoDesconto();
    bool habilitarDataEmissao(db::Dataset& dataSet) const;
    bool ValidaDataEmissao(db::Dataset& DataSet);
    // One row of TALMO.LOG_TALMO when the audit log is on (ativa_log_auditoria exactly 0); Log emptied
    // then, also when the write failed. Inside a transaction the row goes with it.
    void Registra_Log_Talmo(QString& Log, const QString& Action, const QString& Form);
    // Replaces every "=" of every list line holding Tag by the chosen operator ("LIKE" for "Contendo",
    // "Iniciado", "Finalizado").
    void AplicaOperadorCriterio(const QString& Tag);
    // Whether the user sees only the titles created under his name.
    static bool SomenteTitulosProprios();

    // The refund entry of a return: the register hidden with owner as its owner, the editor on a new title
    // for the refund's company, payee and value. Answers the saved title's key, 0 when abandoned.
    static double EntradaDevolucao(ui::Form* owner, double empresa, double cliente, double valor);

    // The two marks of the "PagFor" column: without and with an electronic payment awaiting return.
    static const QImage& MarcaPagFor(bool pendente);

private:
    qint64 empresaEscolhida() const;
    QVariant parametro(const QString& nome) const;
    void vinculaPesquisa(int campo);
    void pesquisa(bool restauraSql, bool pagFor);
    // The list's update handler: the row's statement.
    void aplicaRegistro(db::Dataset& DataSet, int kind);
    bool podeAlterar();
    // The editor's origin choices after a post or an edit.
    void ajustaOrigens(db::Dataset& DataSet);
    // After the editor: a saved row of the list on screen gets its computed values.
    void releSalvo();

    std::unique_ptr<db::UpdateSql> updTituloPagar_;
    EditorTituloPagar* editor_ = nullptr;
    QVariant codigoFavorecidoAnterior_; // CODIGO_FAVORECIDO when the row entered edit
    bool logotipoLido_ = false;
    std::unique_ptr<QImage> logotipo_;
};

// The register a caller created (cleared when it is freed).
extern TF_Titulo_Pagar* F_Titulo_Pagar;

// Whether the title's value fits its column (two decimals, 13 digits before them); an empty value fits.
bool ValorCabeNoTitulo(const db::Field& valor);
// The refusal of a value beyond the column.
extern const QString kValorTituloGrande;
// A save refused because another station changed the title since it was read.
extern const QString kTituloAlteradoOutraEstacao;

// The list's SQL and statements.
QStringList sqlTituloPagar();
QStringList sqlInsertTituloPagar();
QStringList sqlModifyTituloPagar();
QStringList sqlDeleteTituloPagar();

// The listing of the titles: marks of "Abertos", "Liquidados", "Vencidos" and "PagFor", the company's
// name and logo in the header.
std::unique_ptr<report::Report> RelatorioTitulosPagar(db::Dataset& titulos, const bool marcas[4],
                                                      const QString& empresa, const QImage* logotipo);

// The search field choices and the operators of a field.
QStringList CamposPesquisaPagar();
QStringList OperadoresCampoPagar(int campo);
// The optional blocks of the list: the search fields' (two digits) and the others'.
QStringList BlocosTituloPagar();

} // namespace finance
