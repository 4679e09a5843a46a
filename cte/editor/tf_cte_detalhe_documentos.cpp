// The documents whose goods the CTe carries, on the tab "Documentos" of "Remetente": the NF-e by access
// key, paper and producer invoices, and other documents, three lists of talmo_fis.cte_documento; their
// update objects, insert defaults and checks, grids and actions.
#include "cte/editor/detail_list.h"
#include "cte/editor/detail_list_widgets.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/dialogs/tf_cte_detalhe_documento.h"
#include "cte/editor/dialogs/tf_cte_detalhe_documento_nfe.h"
#include "cte/editor/dialogs/tf_cte_detalhe_documento_outros.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "frame/routines/check_digits.h"
#include "frame/routines/database_routines.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/update_sql.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include <QDateTime>
#include <algorithm>
#include <tuple>

namespace cte {

using detail_lists::reopen;

using namespace editor_detail;

namespace {

// Keeps three editable lists over one table, each with its own written columns, grid and dialog.
// The column lists feed documentStatements; setUpDocuments attaches the resulting statements and
// handlers, and a button then leads through a DetailList to the dialog that works on the list's
// query. An insert takes its defaults from documentDefaults, a post passes the list's own check,
// and opening, posting or deleting ends in aplicaModeloDocumento. The lists share the main row's
// REMETENTE_MODELO_DOCUMENTO: the model box edits it and new rows copy it.
const QStringList kNfeColumns{QStringLiteral("ID_CTE_DOCUMENTO"),
                              QStringLiteral("ID_CTE"),
                              QStringLiteral("NFE_CHAVE_ACESSO"),
                              QStringLiteral("NFE_PIN"),
                              QStringLiteral("MODELO_DOCUMENTO"),
                              QStringLiteral("INSCRICAO_ESTADUAL"),
                              QStringLiteral("CNPJ")};

// The widest of the three sets, as a paper invoice has no key to look its data up by: series,
// number, taxes, totals and the pickup address are typed and stored. A field added to the dialog
// is not saved until its column is added here.
const QStringList kNotaFiscalColumns{QStringLiteral("ID_CTE_DOCUMENTO"),
                                     QStringLiteral("ID_CTE"),
                                     QStringLiteral("NFE_CHAVE_ACESSO"),
                                     QStringLiteral("NFE_PIN"),
                                     QStringLiteral("MODELO_DOCUMENTO"),
                                     QStringLiteral("SERIE"),
                                     QStringLiteral("NUMERO"),
                                     QStringLiteral("DATA_EMISSAO"),
                                     QStringLiteral("CODIGO_NATUREZA_OPERACAO"),
                                     QStringLiteral("BASE_CALCULO_ICMS"),
                                     QStringLiteral("ALIQUOTA_ICMS"),
                                     QStringLiteral("VALOR_ICMS"),
                                     QStringLiteral("BASE_CALCULO_ICMS_ST"),
                                     QStringLiteral("ALIQUOTA_ICMS_ST"),
                                     QStringLiteral("VALOR_ICMS_ST"),
                                     QStringLiteral("VALOR_TOTAL_PRODUTOS"),
                                     QStringLiteral("VALOR_TOTAL"),
                                     QStringLiteral("RETIRADA_DIFERENTE"),
                                     QStringLiteral("RETIRADA_CNPJ"),
                                     QStringLiteral("RETIRADA_RAZAO_SOCIAL"),
                                     QStringLiteral("RETIRADA_ENDERECO"),
                                     QStringLiteral("RETIRADA_NUMERO"),
                                     QStringLiteral("RETIRADA_BAIRRO"),
                                     QStringLiteral("RETIRADA_CIDADE"),
                                     QStringLiteral("RETIRADA_UF"),
                                     QStringLiteral("RETIRADA_CIDADE_COD_IBGE"),
                                     QStringLiteral("RETIRADA_CEP"),
                                     QStringLiteral("INSCRICAO_ESTADUAL"),
                                     QStringLiteral("CNPJ")};

// Some columns of the table are missing here on purpose of the statement's shape: an update from
// this list leaves the taxes, series and pickup columns of the row as they were.
const QStringList kOutrosColumns{QStringLiteral("ID_CTE_DOCUMENTO"),     QStringLiteral("ID_CTE"),
                                 QStringLiteral("MODELO_DOCUMENTO"),     QStringLiteral("NUMERO"),
                                 QStringLiteral("DATA_EMISSAO"),         QStringLiteral("VALOR_TOTAL"),
                                 QStringLiteral("DATA_PREVISAO_ENTREGA")};

// Insert, modify and delete of exactly these columns of talmo_fis.cte_documento, by the row's old key.
db::UpdateSql* documentStatements(ui::Form& owner, const char* name, const QStringList& columns)
{
    // The form takes the object over through add, so the pointer returned is for use, not for
    // deleting.
    auto* u = owner.add(new db::UpdateSql(QLatin1String(name)));
    QStringList params, sets;
    // Builds both forms of each column in one pass: NUMERO gives ":NUMERO" for the insert and
    // "NUMERO = :NUMERO" for the update. The key goes into the insert but not into the SET list,
    // so kOutrosColumns inserts seven columns and updates six.
    for (const QString& c : columns) {
        params << u':' + c;
        if (c != QLatin1String("ID_CTE_DOCUMENTO"))
            sets << c + QStringLiteral(" = :") + c;
    }
    u->insertSql = {QStringLiteral("INSERT INTO TALMO_FIS.CTE_DOCUMENTO (%1)").arg(columns.join(u',')),
                    QStringLiteral("VALUES (%1)").arg(params.join(u','))};
    // The key is compared with its old value, so the statement finds the row as it was read.
    u->modifySql = {QStringLiteral("UPDATE TALMO_FIS.CTE_DOCUMENTO SET %1").arg(sets.join(u',')),
                    QStringLiteral("WHERE ID_CTE_DOCUMENTO = :OLD_ID_CTE_DOCUMENTO")};
    u->deleteSql = {QStringLiteral("DELETE FROM TALMO_FIS.CTE_DOCUMENTO"),
                    QStringLiteral("WHERE ID_CTE_DOCUMENTO = :OLD_ID_CTE_DOCUMENTO")};
    return u;
}

// The NF-e number inside an access key.
QString numeroNotaNFe(const QString& chave) { return chave.mid(25, 9); }

// Accepts the ASCII digits 0 to 9 and nothing else, where QChar::isDigit would also take digits of
// other scripts. An empty text passes, so the caller has to check the length as well.
bool onlyDigits(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

// Puts the model box above the lists of the tab. It edits REMETENTE_MODELO_DOCUMENTO on the main
// row, the same field documentDefaults reads, so the choice made here becomes the model of the
// documents inserted afterwards.
void TF_CteDetalhe::buildDocumentModelBox()
{
    pnlModeloDocumento = new ui::Panel(tbsDocumentos, QStringLiteral("pnlModeloDocumento"));
    pnlModeloDocumento->setAlign(ui::Align::Top);
    pnlModeloDocumento->setBevelOuter(ui::Bevel::None);
    lblModeloDocumento = label(pnlModeloDocumento, "lblModeloDocumento", "Modelo Documento");
    lcbModeloDocumento = codeBox(pnlModeloDocumento, "lcbModeloDocumento", F_Cte.DS_MainTable,
                                 "REMETENTE_MODELO_DOCUMENTO", DS_ModeloDocumento, "Código", "DESCRICAO", 300);
    // Closing the list and leaving the box are both handled, so a choice made with the keyboard is
    // noticed too.
    lcbModeloDocumento->onCloseUp = [this] { lcbModeloDocumentoCloseUp(); };
    lcbModeloDocumento->onExit = [this] { lcbModeloDocumentoExit(); };
    lblModeloDocumento->setFocusControl(lcbModeloDocumento);
    pnlModeloDocumento->addSpace();
}

// Runs once the queries, data sources and the three tabs exist, because it dereferences or builds
// on them. It works in order: statements and events first, then grids and buttons, and last the
// actions, which need both. The dialogs are reached only inside callbacks and may be created
// later.
void TF_CteDetalhe::setUpDocuments()
{
    // --- the lists
    UPD_CteDocumentosNFe = documentStatements(*this, "UPD_CteDocumentosNFe", kNfeColumns);
    UPD_CteDocumentosNotaFiscal = documentStatements(*this, "UPD_CteDocumentosNotaFiscal", kNotaFiscalColumns);
    UPD_CteDocumentosOutros = documentStatements(*this, "UPD_CteDocumentosOutros", kOutrosColumns);
    // From here on an edit in a list is written with that list's columns alone, although the three
    // lists write to one table.
    Q_CteDocumentosNFe->updateObject = UPD_CteDocumentosNFe;
    Q_CteDocumentosNotaFiscal->updateObject = UPD_CteDocumentosNotaFiscal;
    Q_CteDocumentosOutros->updateObject = UPD_CteDocumentosOutros;

    Q_CteDocumentosNFe->afterInsert = [this](db::Dataset& ds) { Q_CteDocumentosNFeAfterInsert(ds); };
    Q_CteDocumentosNotaFiscal->afterInsert = [this](db::Dataset& ds) { Q_CteDocumentosNotaFiscalAfterInsert(ds); };
    Q_CteDocumentosOutros->afterInsert = [this](db::Dataset& ds) { Q_CteDocumentosOutrosAfterInsert(ds); };
    Q_CteDocumentosNFe->beforePost = [this](db::Dataset& ds) { Q_CteDocumentosNFeBeforePost(ds); };
    Q_CteDocumentosNotaFiscal->beforePost = [this](db::Dataset& ds) { Q_CteDocumentosNotaFiscalBeforePost(ds); };
    Q_CteDocumentosOutros->beforePost = [this](db::Dataset& ds) { Q_CteDocumentosOutrosBeforePost(ds); };
    // Keeps the shown NF number in step with the key when the data source passes on edited data,
    // before any post.
    DS_CteDocumentosNFe->onUpdateData = [this](db::DataSource& s) { DS_CteDocumentosNFeUpdateData(s); };

    // Formats and masks belong to the fields, so they are set after each open, when the fields can
    // be found by name. fieldByName is used for each, so the query has to select these columns.
    Q_CteDocumentosNotaFiscal->afterOpen = [this](db::Dataset& ds) {
        for (const char* f : {"BASE_CALCULO_ICMS", "BASE_CALCULO_ICMS_ST", "VALOR_ICMS_ST", "VALOR_ICMS",
                              "VALOR_TOTAL_PRODUTOS", "VALOR_TOTAL"})
            ds.fieldByName(QLatin1String(f)).displayFormat = QStringLiteral(",0.00");
        ds.fieldByName(QStringLiteral("RETIRADA_CNPJ")).editMask = F_Cte.MASK_CNPJ;
        ds.fieldByName(QStringLiteral("RETIRADA_CEP")).editMask = QStringLiteral("99999\\-999;1;_");
        aplicaModeloDocumento();
    };
    Q_CteDocumentosOutros->afterOpen = [this](db::Dataset& ds) {
        ds.fieldByName(QStringLiteral("VALOR_TOTAL")).displayFormat = QStringLiteral(",0.00");
        aplicaModeloDocumento();
    };
    Q_CteDocumentosNFe->afterOpen = [this](db::Dataset&) { aplicaModeloDocumento(); };
    // A post or a delete can change which documents there are, so each of the three lists applies
    // the model again after both, as it does after opening.
    for (db::Query* q : {Q_CteDocumentosNFe, Q_CteDocumentosNotaFiscal, Q_CteDocumentosOutros}) {
        q->afterPost = [this](db::Dataset&) { aplicaModeloDocumento(); };
        q->afterDelete = [this](db::Dataset&) { aplicaModeloDocumento(); };
    }

    // --- a tab each: the buttons above the grid
    using Column = std::tuple<const char*, const char*, int>;
    // Builds one tab's button bar and read-only grid, and returns the grid. The buttons are
    // appended to made in the order of their names, and the callers pick them up by that position,
    // so the names and the indexes below must change together.
    const auto list = [](ui::TabSheet* tab, const char* prefix, std::initializer_list<const char*> buttons,
                         const char* gridName, db::DataSource* source, std::initializer_list<Column> columns,
                         std::vector<ui::SpeedButton*>& made) {
        auto* bar = new ui::Panel(tab, QStringLiteral("pnlBotoes") + QLatin1String(prefix));
        bar->setAlign(ui::Align::Top);
        bar->setBevelOuter(ui::Bevel::None);
        for (const char* b : buttons) {
            const QString name = QLatin1String(b);
            // The caption follows from the start of the name: btnInserirNfe gives "Inserir" and
            // btnExcluirNfe "Excluir". Anything else becomes "Alterar", which is how
            // btnEditarOutros gets the same caption as btnAlterarNfe.
            const QString caption = name.startsWith(QLatin1String("btnInserir"))   ? QStringLiteral("Inserir")
                                    : name.startsWith(QLatin1String("btnExcluir")) ? QStringLiteral("Excluir")
                                                                                   : QStringLiteral("Alterar");
            made.push_back(new ui::SpeedButton(bar, name, caption));
        }
        bar->addSpace();
        auto* g = new ui::GridView(tab, QLatin1String(gridName));
        g->setAlign(ui::Align::Client);
        g->setDataSource(source);
        // Rows are changed through the dialogs, not in the cells.
        g->setEditing(false);
        for (const auto& [f, caption, width] : columns)
            g->addColumn(QLatin1String(f), QString::fromUtf8(caption))->setWidth(width);
        return g;
    };

    std::vector<ui::SpeedButton*> b;
    grdDocumentosNFe = list(tbsNfe, "Nfe", {"btnInserirNfe", "btnAlterarNfe", "btnExcluirNfe"}, "grdDocumentosNFe",
                            DS_CteDocumentosNFe,
                            {{"NFE_CHAVE_ACESSO", "Chave de Acesso", 365},
                             {"NUMERO_NOTA_NFE", "Número NF", 90},
                             {"NFE_PIN", "PIN", 90},
                             {"INSCRICAO_ESTADUAL", "Inscrição Estadual", 130}},
                            b);
    btnInserirNfe = b[0];
    btnAlterarNfe = b[1];
    btnExcluirNfe = b[2];
    // Shares the bar of the other NF-e buttons, reached through the parent of one of them because
    // list returns the grid and not the bar. It is added after the bar's space, so it comes behind
    // it in the layout.
    btnImportarXML = new ui::SpeedButton(btnInserirNfe->parentControl(), QStringLiteral("btnImportarXML"),
                                         QStringLiteral("Importar XML"));
    // The number is worked out from the key and is not among kNfeColumns, so typing it would have
    // no lasting effect.
    grdDocumentosNFe->columnByField(QStringLiteral("NUMERO_NOTA_NFE"))->setReadOnly(true);
    colNfeInscricaoEstadual = grdDocumentosNFe->columnByField(QStringLiteral("INSCRICAO_ESTADUAL"));

    // list appends to the vector. Without this, b[0] would still be btnInserirNfe and the paper
    // list would take over the NF-e buttons.
    b.clear();
    grdDocumentosNotaFiscal =
        list(tbsNotaFiscal, "NotaFiscal", {"btnInserirNotaFiscal", "btnAlterarNotaFiscal", "btnExcluirNotaFiscal"},
             "grdDocumentosNotaFiscal", DS_CteDocumentosNotaFiscal,
             {{"SERIE", "Série", 60},
              {"NUMERO", "Número", 100},
              {"DATA_EMISSAO", "Data Emissão", 100},
              {"VALOR_ICMS", "Valor ICMS", 110},
              {"VALOR_ICMS_ST", "Valor ICMS ST", 110},
              {"VALOR_TOTAL", "Valor Nota", 120}},
             b);
    btnInserirNotaFiscal = b[0];
    btnAlterarNotaFiscal = b[1];
    btnExcluirNotaFiscal = b[2];

    // Emptied again for the same reason, before the third set of buttons.
    b.clear();
    grdDocumentosOutros = list(tbsOutros, "Outros", {"btnInserirOutros", "btnEditarOutros", "btnExcluirOutros"},
                               "grdDocumentosOutros", DS_CteDocumentosOutros,
                               {{"NUMERO", "Número", 120},
                                {"DATA_EMISSAO", "Data Emissão", 100},
                                {"DATA_PREVISAO_ENTREGA", "Previsão de Entrega", 130},
                                {"VALOR_TOTAL", "Valor Total", 120}},
                               b);
    btnInserirOutros = b[0];
    btnEditarOutros = b[1];
    btnExcluirOutros = b[2];

    // --- the actions. An alter of an empty list does nothing (an edit there would start a new row). The
    // paper and other lists hold the same rows: after one's dialog the other is read again, so that the
    // model box follows what is stored.
    const auto alter = [](db::Query* q, const std::function<void()>& dialog) {
        if (q->active() && !q->isEmpty())
            dialog();
    };
    // reopen reads the other list from the database, and the model is applied after it, so that it
    // works on the fresh rows.
    const auto thenReopen = [this](db::Query* other) {
        reopen(other);
        aplicaModeloDocumento();
    };

    documentosNFe = new DetailList(*this, {btnInserirNfe, btnAlterarNfe, btnExcluirNfe},
                                   DetailList::Insert | DetailList::Alter | DetailList::Delete);
    ppDocumentosNFe = documentosNFe->attachGrid(grdDocumentosNFe, QStringLiteral("ppDocumentosNFe"));
    documentosNFe->onInsert = [this] { F_CteDetalheDocumentoNFe->NovoRegistro(Q_CteDocumentosNFe); };
    // The helper is captured by value: it is a local of setUpDocuments, and the callback runs long
    // after that method has returned. The same holds for thenReopen in the callbacks below.
    documentosNFe->onAlter = [this, alter] {
        alter(Q_CteDocumentosNFe, [this] { F_CteDetalheDocumentoNFe->AlteraRegistro(Q_CteDocumentosNFe); });
    };
    // Unlike the paper and other lists, this one reads no second list again after its dialogs.
    documentosNFe->onDelete = [this] { F_CteDetalheDocumentoNFe->ExcluiRegistro(Q_CteDocumentosNFe, true, 0); };

    documentosNotaFiscal =
        new DetailList(*this, {btnInserirNotaFiscal, btnAlterarNotaFiscal, btnExcluirNotaFiscal}, DetailList::Insert);
    ppDocumentosNotaFiscal =
        documentosNotaFiscal->attachGrid(grdDocumentosNotaFiscal, QStringLiteral("ppDocumentosNotaFiscal"));
    documentosNotaFiscal->onInsert = [this, thenReopen] {
        F_CteDetalheDocumento->NovoRegistro(Q_CteDocumentosNotaFiscal);
        thenReopen(Q_CteDocumentosOutros);
    };
    // The reopening stands outside the alter helper, so it happens even when the list was empty
    // and no dialog was shown.
    documentosNotaFiscal->onAlter = [this, alter, thenReopen] {
        alter(Q_CteDocumentosNotaFiscal, [this] { F_CteDetalheDocumento->AlteraRegistro(Q_CteDocumentosNotaFiscal); });
        thenReopen(Q_CteDocumentosOutros);
    };
    documentosNotaFiscal->onDelete = [this, thenReopen] {
        F_CteDetalheDocumento->ExcluiRegistro(Q_CteDocumentosNotaFiscal, true, 0);
        thenReopen(Q_CteDocumentosOutros);
    };

    documentosOutros = new DetailList(*this, {btnInserirOutros, btnEditarOutros, btnExcluirOutros},
                                      DetailList::Insert | DetailList::Alter | DetailList::Delete);
    ppDocumentosDeclaracao =
        documentosOutros->attachGrid(grdDocumentosOutros, QStringLiteral("ppDocumentosDeclaracao"));
    // The mirror of the paper list's callbacks: the dialog works on this list, and the paper list
    // is read again.
    documentosOutros->onInsert = [this, thenReopen] {
        F_CteDetalheDocumentoOutros->NovoRegistro(Q_CteDocumentosOutros);
        thenReopen(Q_CteDocumentosNotaFiscal);
    };
    documentosOutros->onAlter = [this, alter, thenReopen] {
        alter(Q_CteDocumentosOutros, [this] { F_CteDetalheDocumentoOutros->AlteraRegistro(Q_CteDocumentosOutros); });
        thenReopen(Q_CteDocumentosNotaFiscal);
    };
    documentosOutros->onDelete = [this, thenReopen] {
        F_CteDetalheDocumentoOutros->ExcluiRegistro(Q_CteDocumentosOutros, true, 0);
        thenReopen(Q_CteDocumentosNotaFiscal);
    };
}

// Looks the pickup flag up with findField, which may give null, where the paper list's handler
// demands the field with fieldByName.
void TF_CteDetalhe::Q_CteDocumentosNFeAfterInsert(db::Dataset& DataSet)
{
    documentDefaults(DataSet);
    // the NF-e list does not read the column; the table's default is 0 as well
    if (db::Field* retirada = DataSet.findField(QStringLiteral("RETIRADA_DIFERENTE")))
        retirada->setValue(0);
}

void TF_CteDetalhe::Q_CteDocumentosNotaFiscalAfterInsert(db::Dataset& DataSet)
{
    documentDefaults(DataSet);
    DataSet.fieldByName(QStringLiteral("RETIRADA_DIFERENTE")).setValue(0);
}

// Proposes the current date of frame::DataHoraServidor as the issue date, cut to midnight: at
// 14:35 the row still gets 00:00 of that day. The date is a proposal, and the post check refuses
// the row if it has been cleared.
void TF_CteDetalhe::Q_CteDocumentosOutrosAfterInsert(db::Dataset& DataSet)
{
    documentDefaults(DataSet);
    DataSet.fieldByName(QStringLiteral("DATA_EMISSAO"))
        .setValue(QDateTime(frame::DataHoraServidor().date(), QTime(0, 0)));
}

// Common start of a new row in any of the three lists. The main row must already have its ID_CTE.
// The row's key is taken here, not at the post, so the NF-e duplicate check can already tell the
// new row from the stored ones.
void TF_CteDetalhe::documentDefaults(db::Dataset& DataSet)
{
    DataSet.fieldByName(QStringLiteral("ID_CTE")).setValue(field("ID_CTE").value());
    DataSet.fieldByName(QStringLiteral("ID_CTE_DOCUMENTO"))
        .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_fis.sq_cte_documento"))));
    const db::Field& modelo = field("REMETENTE_MODELO_DOCUMENTO");
    db::Field& documento = DataSet.fieldByName(QStringLiteral("MODELO_DOCUMENTO"));
    // A missing model stays null instead of becoming a number, since the NF-e check fills the
    // model from the key when it finds null. Otherwise the number is written without leading
    // zeros, 1 as "1".
    if (modelo.isNull())
        documento.clear();
    else
        documento.setAsString(QString::number(modelo.asInteger()));
}

// Checks the key from the cheapest test to the dearest: form, check digit, then the database. Each
// refusal ends in ui::abort, and the steps after it rely on that not returning, because they index
// into a key of exactly 44 digits.
void TF_CteDetalhe::Q_CteDocumentosNFeBeforePost(db::Dataset& DataSet)
{
    db::Field& chaveField = DataSet.fieldByName(QStringLiteral("NFE_CHAVE_ACESSO"));
    const QString chave = chaveField.asString().trimmed();
    // The length is tested on the trimmed key, so spaces pasted around it do no harm; spaces
    // inside it fail the digit test.
    if (chave.size() != 44 || !onlyDigits(chave)) {
        ui::messageDlg(QStringLiteral("ATENÇÃO: A Chave de Acesso deve conter 44 caracteres numéricos. Por favor "
                                      "verifique!"),
                       ui::mtInformation, ui::mbOK);
        ui::abort();
    }
    // the key's last digit checks the other 43 (modulo 11), as the authority checks it
    if (frame::CalculaDV(chave.left(43), 11) != chave.at(43).digitValue()) {
        ui::messageDlg(QStringLiteral("ATENÇÃO: O dígito verificador da Chave de Acesso não confere. Por favor "
                                      "verifique!"),
                       ui::mtInformation, ui::mbOK);
        ui::abort();
    }
    // Stores the key without its outer spaces and derives the number again. This matters because
    // the number is cut at fixed positions: one leading space would have shifted it by one digit.
    if (chaveField.asString() != chave) {
        chaveField.setAsString(chave);
        DataSet.fieldByName(QStringLiteral("NUMERO_NOTA_NFE")).setAsString(numeroNotaNFe(chave));
    }

    // Stored once a CTe; the row itself, stored before, is no other.
    db::Query vinculada;
    vinculada.setSql(db::sqlLines(uR"sql(
        SELECT 1
          FROM TALMO_FIS.CTE_DOCUMENTO CD
         WHERE CD.NFE_CHAVE_ACESSO = :NFE_CHAVE_ACESSO
           AND CD.ID_CTE = :ID_CTE
           AND CD.ID_CTE_DOCUMENTO <> :ID_CTE_DOCUMENTO
        )sql"));
    // The trimmed key is compared, the same form in which keys are stored by this handler, so a
    // pasted space cannot hide a duplicate.
    vinculada.paramByName(QStringLiteral("NFE_CHAVE_ACESSO")).setAsString(chave);
    vinculada.paramByName(QStringLiteral("ID_CTE")).setValue(field("ID_CTE").value());
    // Needs the key given at the insert. With null here the <> comparison would be true for no
    // row, and a duplicate would go unnoticed.
    vinculada.paramByName(QStringLiteral("ID_CTE_DOCUMENTO"))
        .setValue(DataSet.fieldByName(QStringLiteral("ID_CTE_DOCUMENTO")).value());
    vinculada.open();
    if (!vinculada.isEmpty()) {
        ui::messageDlg(QStringLiteral("Atenção! A NFe chave ") + chave
                           + QStringLiteral(" informada ja esta vinculada ao CTe. Por favor, verifique."),
                       ui::mtError, ui::mbOK);
        ui::abort();
    }

    validaChaveAcessoRemetente();

    db::Field& modelo = DataSet.fieldByName(QStringLiteral("MODELO_DOCUMENTO"));
    // A model copied from the main row at the insert is kept; the key supplies it only when there
    // was none.
    if (modelo.isNull())
        modelo.setAsString(modeloDocumentoChaveAcesso(chave));
}

void TF_CteDetalhe::Q_CteDocumentosNotaFiscalBeforePost(db::Dataset&) { validaChaveAcessoRemetente(); }

// Requires a number, an issue date and a total, in that order. The checks sit on the dataset, so
// they also hold for a post that does not come from the dialog.
void TF_CteDetalhe::Q_CteDocumentosOutrosBeforePost(db::Dataset& DataSet)
{
    const auto zero = [](const db::Field& f) {
        if (f.isNull())
            return true;
        bool number = false;
        const double v = f.asString().trimmed().replace(u',', u'.').toDouble(&number);
        return number && v == 0;
    };
    if (zero(DataSet.fieldByName(QStringLiteral("NUMERO"))))
        refuse(QStringLiteral("Atenção! O Numero do documento deve ser informado."));
    if (DataSet.fieldByName(QStringLiteral("DATA_EMISSAO")).isNull())
        refuse(QStringLiteral("Atenção! A Data Emissão do documento deve ser informada."));
    if (zero(DataSet.fieldByName(QStringLiteral("VALOR_TOTAL"))))
        refuse(QStringLiteral("Atenção! O Valor Total do documento deve ser Informado."));
}

// Cuts the number out of the key as it stands, complete or not: a key of 30 characters gives the
// five at positions 25 to 29, and one of 25 or fewer gives an empty number. The form of the key is
// left to the post check.
void TF_CteDetalhe::DS_CteDocumentosNFeUpdateData(db::DataSource&)
{
    db::Query& q = *Q_CteDocumentosNFe;
    q.fieldByName(QStringLiteral("NUMERO_NOTA_NFE"))
        .setAsString(numeroNotaNFe(q.fieldByName(QStringLiteral("NFE_CHAVE_ACESSO")).asString()));
}

} // namespace cte
