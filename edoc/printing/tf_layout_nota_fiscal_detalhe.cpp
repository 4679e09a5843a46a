/*
 * Edits one row of the invoice layouts and opens its print layout in a report designer. Opening it
 * first saves a row being typed, then loads the stored layout by its description and opens three
 * queries on a sample note, so the designer has real fields and data. The report and the designer
 * reach those queries by name through pipeline(). CurrentReport is filled by LoadReport and then
 * handed over to the designer. Saving there writes the layout back to the row with the same
 * description, so the description is the key on both ways.
 */
#include "edoc/printing/tf_layout_nota_fiscal_detalhe.h"
#include "edoc/kinds/nfe/nfe_sql.h"
#include "edoc/printing/tf_layout_nota_fiscal.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/report/report.h"
#include "platform/report/report_json.h"
#include "platform/ui/abort.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/report_designer.h"
#include <QScopeGuard>
#include <stdexcept>

namespace edoc {

namespace {

// These are the names offered to the designer. Each must equal the name given to a query in the
// constructor, or pipeline() will not find it.
const QStringList kPipelines{QStringLiteral("RBpp_NotaFiscal"), QStringLiteral("RBpp_ItemNota"),
                             QStringLiteral("RBpp_Imprime_Comprovante_Retencao")};

} // namespace

TF_LayoutNotaFiscalDetalhe::TF_LayoutNotaFiscalDetalhe(TF_LayoutNotaFiscal& registro)
    : frame::TF_DetailGrid5(&registro, QStringLiteral("F_LayoutNotaFiscalDetalhe"))
    , F_LayoutNotaFiscal(registro)
{
    setCaption(QStringLiteral("Detalhes Layout Nota Fiscal"));
    // The inputs are bound to the list form's own table, so what is typed here goes straight into
    // its current row.
    db::DataSource* linha = registro.DS_MainTable;
    auto* pnlDados = new ui::Panel(this, QStringLiteral("pnlDados"));
    pnlDados->setAlign(ui::Align::Client);
    pnlDados->setBevelOuter(ui::Bevel::None);
    pnlDados->setMargins(8);
    auto* lblCodigo = new ui::Label(pnlDados, QStringLiteral("lblCodigo"), QStringLiteral("Código"));
    lblCodigo->setWidth(70);
    DBEditCodigo = new ui::DBEdit(pnlDados, QStringLiteral("DBEditCodigo"));
    DBEditCodigo->setDataSource(linha);
    DBEditCodigo->setDataField(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"));
    // The code comes from a sequence when the row is inserted and is not for typing.
    DBEditCodigo->setReadOnly(true);
    DBEditCodigo->setTabStop(false);
    DBEditCodigo->setColor(ui::colorFromName(QStringLiteral("clMenu")));
    DBEditCodigo->setWidth(80);
    pnlDados->addSpace();
    pnlDados->newRow();
    auto* lblDescricao = new ui::Label(pnlDados, QStringLiteral("lblDescricao"), QStringLiteral("Descrição"));
    lblDescricao->setWidth(70);
    DBEditDescricao = new ui::DBEdit(pnlDados, QStringLiteral("DBEditDescricao"));
    DBEditDescricao->setDataSource(linha);
    DBEditDescricao->setDataField(QStringLiteral("DESCRICAO"));
    // Descriptions are compared for equality when the layout is looked up and saved, so upper case
    // keeps entries made here from differing only by case.
    DBEditDescricao->setCharCase(ui::CharCase::Upper);
    DBEditDescricao->setMaxLength(40);
    DBEditDescricao->setWidth(320);
    lblDescricao->setFocusControl(DBEditDescricao);
    pnlDados->addSpace();
    pnlDados->newRow();
    gbLayout = new ui::GroupBox(pnlDados, QStringLiteral("gbLayout"), QStringLiteral("Layout"));
    B_AbrirArquivo = new ui::Button(gbLayout, QStringLiteral("B_AbrirArquivo"), QStringLiteral("A&brir Arquivo"));
    B_AbrirArquivo->onClick = [this] { B_AbrirArquivoClick(); };
    gbLayout->addSpace();
    setActiveControl(DBEditDescricao);

    Q_NotaFiscal = add(new db::Query(QStringLiteral("RBpp_NotaFiscal")));
    DS_NotaFiscal = add(new db::DataSource(QStringLiteral("DS_NotaFiscal"), Q_NotaFiscal));
    Q_ItemNota = add(new db::Query(QStringLiteral("RBpp_ItemNota")));
    DS_ItemNota = add(new db::DataSource(QStringLiteral("DS_ItemNota"), Q_ItemNota));
    Q_Imprime_Comprovante_Retencao = add(new db::Query(QStringLiteral("RBpp_Imprime_Comprovante_Retencao")));
    Q_Imprime_Comprovante_Retencao->setSql(db::sqlLines(uR"sql(
        SELECT R.*
          FROM TALMO_FIS.RELACIONAMENTO_RETENCAO_IVA R
         WHERE R.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
        )sql"));
    // ID_NOTA_FISCAL is supplied by the current row of Q_NotaFiscal, so the master has to be open
    // first.
    Q_Imprime_Comprovante_Retencao->setDataSource(DS_NotaFiscal);
    DS_Imprime_Comprovante_Retencao =
        add(new db::DataSource(QStringLiteral("DS_Imprime_Comprovante_Retencao"), Q_Imprime_Comprovante_Retencao));
    ppQ_Reports = add(new db::Query(QStringLiteral("ppQ_Reports")));
    // The parameter is called NOME but is matched against DESCRICAO; LoadReport fills it from the
    // current row.
    ppQ_Reports->setSql(db::sqlLines(uR"sql(
        SELECT *
          FROM TALMO_FIS.LAYOUT_NOTA_FISCAL L
         WHERE L.DESCRICAO = :NOME
        )sql"));
    setSize(460, 0);
}

TF_LayoutNotaFiscalDetalhe::~TF_LayoutNotaFiscalDetalhe() = default;

// Opens the designer for the current row. An empty description is refused because the layout could
// be neither found nor saved without it.
void TF_LayoutNotaFiscalDetalhe::B_AbrirArquivoClick()
{
    db::Query& linha = *F_LayoutNotaFiscal.MainTable;
    if (linha.fieldByName(QStringLiteral("DESCRICAO")).asString().trimmed().isEmpty()) {
        ui::messageDlg(QStringLiteral("É necessário preencher o campo Descrição! Por favor, verifique!"), ui::mtError, ui::mbOK);
        ui::abort();
    }
    // a row being typed is saved first, so the layout is found under the description shown
    if (linha.state() == db::DatasetState::Edit || linha.state() == db::DatasetState::Insert) {
        // After saving, the row is put back in edit state so the user can go on typing. A row that
        // was being inserted continues as an edit of the stored one.
        Grava();
        linha.edit();
    }
    DesignReport();
}

// Runs the designer as a modal window over the layout just loaded, with GravaLayout as its save
// action.
void TF_LayoutNotaFiscalDetalhe::DesignReport()
{
    LoadReport();
    const auto resolve = [this](const QString& nome) { return pipeline(nome); };
    // Ownership of the report moves to the designer and CurrentReport is left null, so LoadReport
    // has to run before each design.
    RB_Designer = ui::createForm<ui::ReportDesigner>(this, std::move(CurrentReport), resolve, kPipelines);
    // Runs on every way out, also when showModal throws: the queries are closed first, then the
    // designer is freed.
    const auto libera = qScopeGuard([this] {
        DestroiFonteDados();
        std::exchange(RB_Designer, nullptr)->free();
    });
    RB_Designer->onSave = [this](report::Report& r) { GravaLayout(r); };
    RB_Designer->showModal();
}

// Finds a query by its name, ignoring case, and gives null for any name but the three. Layouts
// refer to their data by these names, so renaming a query breaks the link with stored layouts.
db::Dataset* TF_LayoutNotaFiscalDetalhe::pipeline(const QString& nome) const
{
    for (db::Query* q : {Q_NotaFiscal, Q_ItemNota, Q_Imprime_Comprovante_Retencao})
        if (q->name.compare(nome, Qt::CaseInsensitive) == 0)
            return q;
    return nullptr;
}

void TF_LayoutNotaFiscalDetalhe::NewReport() { CurrentReport = std::make_unique<report::Report>(); }

// Prepares CurrentReport for the current row. The queries are opened before the layout is read, so
// the report is linked to pipelines that already have their fields. With no stored row or a null
// LAYOUT, the blank report from NewReport stays.
void TF_LayoutNotaFiscalDetalhe::LoadReport()
{
    NewReport();
    DestroiFonteDados();
    AtualizaQuerysReport();
    const QString descricao = F_LayoutNotaFiscal.MainTable->fieldByName(QStringLiteral("DESCRICAO")).asString();
    ppQ_Reports->close();
    ppQ_Reports->paramByName(QStringLiteral("NOME")).setAsString(descricao);
    ppQ_Reports->open();
    if (!ppQ_Reports->isEmpty() && !ppQ_Reports->fieldByName(QStringLiteral("LAYOUT")).isNull()) {
        const auto resolve = [this](const QString& nome) { return pipeline(nome); };
        try {
            CurrentReport = report::ReportJson::fromBytes(ppQ_Reports->fieldByName(QStringLiteral("LAYOUT")).asString().toUtf8(), resolve);
        } catch (const std::runtime_error& e) {
            // The reader's error is passed on with the description added, so the user can tell
            // which layout failed.
            throw std::runtime_error(QStringLiteral("O layout %1 não pôde ser lido: %2").arg(descricao, QString::fromUtf8(e.what())).toStdString());
        }
    }
    // The name is set last, over whatever the stored layout carried, because GravaLayout uses it
    // to find the row to update.
    CurrentReport->name = descricao;
}

void TF_LayoutNotaFiscalDetalhe::AtualizaQuerysReport()
{
    // the manager's own statements, so the designer offers the fields a print has
    Q_NotaFiscal->setSql(manager_sql::notaFiscalImpressao());
    Q_ItemNota->setSql(manager_sql::itemNotaImpressao());
    Q_ItemNota->setDataSource(DS_NotaFiscal);
    // A notaExemplo above zero is used as given; otherwise a note is looked up.
    qint64 nota = notaExemplo;
    if (nota <= 0) {
        db::Query ultima;
        // the last note with items
        ultima.setSql(QStringLiteral("SELECT MAX(N.ID_NOTA_FISCAL) FROM TALMO_NFE.NOTA_FISCAL N"
                                     " WHERE EXISTS (SELECT 1 FROM TALMO_NFE.ITEM_NOTA I WHERE I.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL)"));
        ultima.open();
        // MAX over no rows still returns one row, holding null, so the field can be read without
        // testing isEmpty. The number is then 0.
        nota = ultima.field(0).isNull() ? 0 : ultima.field(0).asInteger();
    }
    Q_NotaFiscal->params().setValue(QStringLiteral("id_nota_fiscal"), double(nota));
    // Every parameter receives the note's number, whatever its name. A parameter with another
    // meaning added to that statement would get the same number.
    for (db::Param& p : Q_NotaFiscal->params().items())
        p.setAsFloat(double(nota));
    // The note is opened before its items and retentions, as both are tied to DS_NotaFiscal.
    Q_NotaFiscal->open();
    Q_ItemNota->open();
    Q_Imprime_Comprovante_Retencao->open();
}

// Closes in the reverse order, details before the note they depend on.
void TF_LayoutNotaFiscalDetalhe::DestroiFonteDados()
{
    Q_Imprime_Comprovante_Retencao->close();
    Q_ItemNota->close();
    Q_NotaFiscal->close();
}

// Stores the layout as JSON text in the row whose description equals the report's name. It commits
// by itself only when no transaction is open.
void TF_LayoutNotaFiscalDetalhe::GravaLayout(const report::Report& r)
{
    db::Connection& c = db::Database::byName(QStringLiteral("Data_Base")).connection();
    std::unique_ptr<db::Transaction> t;
    std::unique_ptr<db::Savepoint> s;
    // Inside a transaction already open, a savepoint limits the work to this update and leaves the
    // commit to whoever began it. Otherwise a transaction of its own is used, so exactly one of s
    // and t is set.
    if (c.inTransaction())
        s = std::make_unique<db::Savepoint>(c, "grava_layout_nota_fiscal");
    else
        t = std::make_unique<db::Transaction>(c);
    db::Query q;
    q.setSql(db::sqlLines(uR"sql(
        UPDATE TALMO_FIS.LAYOUT_NOTA_FISCAL
           SET LAYOUT = :LAYOUT
         WHERE DESCRICAO = :DESCRICAO
        )sql"));
    q.paramByName(QStringLiteral("LAYOUT")).setAsString(QString::fromUtf8(report::ReportJson::toBytes(r)));
    q.paramByName(QStringLiteral("DESCRICAO")).setAsString(r.name);
    q.execSql();
    // Exactly one row must change: 0 means the description is not stored, 2 that it is not unique.
    // Either case throws before the release or commit below.
    if (q.rowsAffected() != 1)
        throw std::runtime_error(QStringLiteral("O layout %1 não está cadastrado.").arg(r.name).toStdString());
    if (s)
        s->release();
    else
        t->commit();
}

} // namespace edoc
