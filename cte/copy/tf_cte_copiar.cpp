/*
 * Copies an existing CTe to a new one, letting the user replace the values whose box is ticked. A
 * number or key in the source edit goes through edtCTeExit and openSource to Q_DadosCte, whose
 * afterOpen and afterClose handlers fill or reset the destination fields. The handlers share
 * modoPesquisa, which tells a key from a number in that edit, and serie and especie, which
 * readSeries derives from the category. B_GravaClick checks the parties, validates the input and
 * calls the database procedure in one transaction. EMPRESA and EMITENTE must be set on Q_DadosCte
 * beforehand, because empresa() and emitente() read them from its parameters.
 */
#include "cte/copy/tf_cte_copiar.h"
#include "cte/record/series_messages.h"
#include "cte/register/tf_cte.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/db/types.h"
#include "platform/db/value_conversion.h"
#include "platform/ui/abort.h"
#include "platform/ui/check_box.h"
#include "platform/ui/color_names.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_text.h"
#include "platform/ui/edit.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include <optional>
#include "frame/routines/log_routines.h"

namespace cte {

namespace {

// Reads one source CTe by key, limited to the company and emitter, so a key of another emitter
// gives no row. The parties are outer joined: a CTe without, say, an expedidor still comes back,
// with a null code in that column. The ENTIDADE_ columns carry CODIGO_ENTIDADE, the code the user
// types, and not ID_ENTIDADE; partyId turns it back into the id for the copy.
QStringList sourceSql()
{
    return db::sqlLines(uR"sql(
        SELECT C.SERIE, C.ID_CTE CHAVE, C.NUMERO_DOCUMENTO, C.ESPECIE, C.DESTINATARIO_ID_ENTIDADE,
               C.DESTINATARIO_RAZAO_SOCIAL, C.DATA_EMISSAO,
               CASE C.TIPO_SERVICO WHEN 0 THEN 'Normal' WHEN 1 THEN 'Subcontratação' WHEN 2 THEN 'Redespacho'
                                   WHEN 3 THEN 'Redespacho Intermediário' END DESC_TIPO_SERVICO,
               CASE C.TIPO_CTE WHEN 0 THEN 'CT-e Normal' WHEN 1 THEN 'CT-e de Complemento de Valores'
                               WHEN 2 THEN 'CT-e de Anulação de Valores' WHEN 3 THEN 'CT-e Substituto' END DESC_TIPO_CTE,
               C.ID_CATEGORIA_CTE, C.TIPO_SERVICO, C.TIPO_CTE, C.CTEANU_DATA_DECLARA_NAO_ICMS,
               REM.CODIGO_ENTIDADE ENTIDADE_REMETENTE, DEST.CODIGO_ENTIDADE ENTIDADE_DESTINATARIO,
               EXP.CODIGO_ENTIDADE ENTIDADE_EXPEDIDOR, REC.CODIGO_ENTIDADE ENTIDADE_RECEBEDOR,
               TOM.CODIGO_ENTIDADE ENTIDADE_TOMADOR
          FROM TALMO_FIS.CTE C
          LEFT JOIN TALMO_VEN.ENTIDADE REM ON REM.ID_ENTIDADE = C.REMETENTE_ID_ENTIDADE
          LEFT JOIN TALMO_VEN.ENTIDADE DEST ON DEST.ID_ENTIDADE = C.DESTINATARIO_ID_ENTIDADE
          LEFT JOIN TALMO_VEN.ENTIDADE EXP ON EXP.ID_ENTIDADE = C.EXPEDIDOR_ID_ENTIDADE
          LEFT JOIN TALMO_VEN.ENTIDADE REC ON REC.ID_ENTIDADE = C.RECEBEDOR_ID_ENTIDADE
          LEFT JOIN TALMO_VEN.ENTIDADE TOM ON TOM.ID_ENTIDADE = C.TOMADOR_ID_ENTIDADE
         WHERE C.CODIGO_EMPRESA = :EMPRESA
           AND C.EMITENTE_ID_ENTIDADE = :EMITENTE
           AND C.ID_CTE = :ID_CTE
        )sql");
}

// Codes 0 to 3 are the TIPO_SERVICO values that sourceSql translates. Code 4 is not a service type
// but the "no choice" row: it is selected when no source is open or its type is null, and
// validaCopia refuses it under a ticked box.
QStringList serviceTypesSql()
{
    return db::sqlLines(uR"sql(
        SELECT 4 CODIGO, 'Todos os Tipos' DESCRICAO FROM DUAL UNION ALL
        SELECT 0, 'Normal' FROM DUAL UNION ALL
        SELECT 1, 'Subcontratação' FROM DUAL UNION ALL
        SELECT 2, 'Redespacho' FROM DUAL UNION ALL
        SELECT 3, 'Redespacho Intermediário' FROM DUAL
        )sql");
}

// Same scheme as the service types: 0 to 3 are TIPO_CTE values and 4 means no choice. Code 2, the
// annulment, also decides whether the declaration date is shown and passed to the copy.
QStringList finalitiesSql()
{
    return db::sqlLines(uR"sql(
        SELECT 4 CODIGO, 'Todas Finalidades' DESCRICAO FROM DUAL UNION ALL
        SELECT 0, 'CTe Normal' FROM DUAL UNION ALL
        SELECT 1, 'CTe de Complemento de Valores' FROM DUAL UNION ALL
        SELECT 2, 'CTe de Anulação de Valores' FROM DUAL UNION ALL
        SELECT 3, 'CTe Substituto' FROM DUAL
        )sql");
}

// Most changeable values travel as a pair: p_ is 1 when the box is ticked and 0 when not, v_ is
// the new value. The names must match those that copiarCte sets by name, including its table of
// party parameters.
QStringList copySql()
{
    return db::sqlLines(uR"sql(
        CALL pkg_cte.copiar_cte(:p_id_cte_origem, :p_id_cte, :p_numero_documento, :p_categoria, :v_categoria,
                                :p_tipo_servico, :v_tipo_servico, :p_finalidade, :v_finalidade,
                                :p_remetente, :v_remetente, :p_destinatario, :v_destinatario,
                                :p_expedidor, :v_expedidor, :p_recebedor, :v_recebedor,
                                :p_tomador, :v_tomador, :p_veiculo, :p_data_declaracao)
        )sql");
}

// The CTe of the company and emitter for the source search; :NUMERO restricts it to one number.
QString sourceSearchSql(bool oneNumber)
{
    return QStringLiteral("SELECT ID_CTE \"Chave\", NUMERO_DOCUMENTO \"Número\", SERIE \"Série\", "
                          "EMITENTE_RAZAO_SOCIAL \"Emintente\" FROM TALMO_FIS.CTE "
                          "WHERE CODIGO_EMPRESA = :EMPRESA AND EMITENTE_ID_ENTIDADE = :EMITENTE")
           + (oneNumber ? QStringLiteral(" AND NUMERO_DOCUMENTO = :NUMERO") : QString());
}

// Indexed by the same p as the names table in the constructor, the one in copiarCte and parties_,
// so the order has to change in all of them together. The text also becomes the role shown in the
// messages to the user.
const char* const kPartyNames[5] = {"Remetente", "Destinatário", "Expedidor", "Recebedor", "Tomador"};

QColor colour(const char* name) { return ui::colorFromName(QLatin1String(name)); }

using frame::aviso;

// Empty or non-numeric text gives 0, which the form treats as "nothing entered"; callers therefore
// need no separate test for an empty edit.
qint64 number(const ui::Edit* edit) { return edit->text().trimmed().toLongLong(); }

ui::Label* label(ui::Control* parent, const char* name, const char* caption)
{
    return new ui::Label(parent, QLatin1String(name), QString::fromUtf8(caption));
}

} // namespace

TF_CteCopiar::TF_CteCopiar(ui::Form* owner)
    : frame::TF_DetailGrid5(owner, QStringLiteral("F_CteCopiar"))
{
    setCaption(QStringLiteral("Cte Copiar"));
    // The inherited save button is the copy command here, carried out by B_GravaClick, while the
    // inherited "new" button and menu item have no place in this form and are hidden.
    B_Grava->setCaption(QStringLiteral("&Copiar"));
    B_Grava->setHint(QStringLiteral("Copiar o CTe de origem"));
    B_Novo->setVisible(false);
    Novo1->setVisible(false);

    Q_DadosCte = add(new db::Query(QStringLiteral("Q_DadosCte")));
    Q_DadosCte->setSql(sourceSql());
    // Opening and closing the source is what fills and resets the destination fields, so code that
    // changes the source only has to open or close this query.
    Q_DadosCte->afterOpen = [this](db::Dataset& ds) { Q_DadosCteAfterOpen(ds); };
    Q_DadosCte->afterClose = [this](db::Dataset& ds) { Q_DadosCteAfterClose(ds); };
    DS_DadosCte = add(new db::DataSource(QStringLiteral("DS_DadosCte"), Q_DadosCte));
    Q_TipoServico = add(new db::Query(QStringLiteral("Q_TipoServico")));
    Q_TipoServico->setSql(serviceTypesSql());
    DS_TipoServico = add(new db::DataSource(QStringLiteral("DS_TipoServico"), Q_TipoServico));
    Q_FinalidadeEmissao = add(new db::Query(QStringLiteral("Q_FinalidadeEmissao")));
    Q_FinalidadeEmissao->setSql(finalitiesSql());
    DS_FinalidadeEmissao = add(new db::DataSource(QStringLiteral("DS_FinalidadeEmissao"), Q_FinalidadeEmissao));
    Q_NumeroDocumento = add(new db::Query(QStringLiteral("Q_NumeroDocumento")));
    // Opening this query calls the function that generates the document number, so it is opened
    // only inside the transaction of copiarCte and not to display a number beforehand.
    Q_NumeroDocumento->setSql(
        QStringLiteral("SELECT talmo_fis.gerar_numero_cte(:EMITENTE, :SERIE, :ESPECIE) NUMERO_DOCUMENTO FROM DUAL"));
    Q_Copiar = add(new db::Query(QStringLiteral("Q_Copiar")));
    Q_Copiar->setSql(copySql());

    auto* client = new ui::Panel(this, QStringLiteral("pnlPrincipal"));
    client->setAlign(ui::Align::Client);
    client->setBevelOuter(ui::Bevel::None);
    client->setMargins(4);

    // the source
    pnlOrigem = new ui::GroupBox(client, QStringLiteral("pnlOrigem"), QStringLiteral("Origem"));
    pnlOrigem->setAlign(ui::Align::Top); // as wide as the window, as "Destino"
    label(pnlOrigem, "lblEmpresa", "Empresa");
    txtEmpresa = label(pnlOrigem, "txtEmpresa", "");
    txtEmpresa->setWidth(420);
    pnlOrigem->addSpace();
    pnlOrigem->newRow();
    label(pnlOrigem, "lblEmitente", "Emitente");
    txtEmitente = label(pnlOrigem, "txtEmitente", "");
    txtEmitente->setWidth(420);
    pnlOrigem->addSpace();
    pnlOrigem->newRow();
    label(pnlOrigem, "lblCTe", "Número CTe");
    cteEdit_ = new ui::Edit(pnlOrigem, QStringLiteral("edtCTe"));
    cteEdit_->setKeyFilter(ui::KeyFilter::Integer);
    cteEdit_->setWidth(90);
    edtCTe = cteEdit_;
    btnCTe = new ui::SpeedButton(pnlOrigem, QStringLiteral("btnCTe"), QStringLiteral("..."));
    btnCTe->setHint(QStringLiteral("Pesquisar"));
    // Builds a caption and a data-bound text for one column of the source. The label's name comes
    // from the text's name with its first three letters replaced: "txtSerie" + 3 is "Serie",
    // giving "lblSerie". A name passed here must therefore start with a three-letter prefix.
    const auto data = [this](const char* name, const char* caption, const char* field, int width) {
        label(pnlOrigem, (QByteArray("lbl") + (name + 3)).constData(), caption);
        auto* t = new ui::DBText(pnlOrigem, QLatin1String(name));
        t->setDataSource(DS_DadosCte);
        t->setDataField(QLatin1String(field));
        t->setWidth(width);
        return t;
    };
    txtSerie = data("txtSerie", "Série", "SERIE", 40);
    txtDataEmissao = data("txtDataEmissao", "Data Emissão", "DATA_EMISSAO", 90);
    pnlOrigem->addSpace();
    pnlOrigem->newRow();
    txtDestinatario = data("txtDestinatario", "Destinatário", "DESTINATARIO_RAZAO_SOCIAL", 300);
    txtChave = data("txtChave", "Chave", "CHAVE", 80);
    pnlOrigem->addSpace();
    pnlOrigem->newRow();
    txtTipoServico = data("txtTipoServico", "Tipo Serviço", "DESC_TIPO_SERVICO", 170);
    txtFinalidadeEmissao = data("txtFinalidadeEmissao", "Finalidade Emissão", "DESC_TIPO_CTE", 220);
    pnlOrigem->addSpace();
    cteEdit_->onExit = [this] { edtCTeExit(); };
    cteEdit_->onKeyDown = [this](int& key, ui::ShiftState) { edtCTeKeyDown(key); };
    btnCTe->onClick = [this] { btnCTeClick(); };

    // what the copy changes, under the source
    client->newRow();
    pnlDestino = new ui::GroupBox(client, QStringLiteral("pnlDestino"), QStringLiteral("Destino"));
    pnlDestino->setAlign(ui::Align::Top);
    const auto box = [this](const char* name, const char* caption) {
        auto* b = new ui::CheckBox(pnlDestino, QLatin1String(name), QString::fromUtf8(caption));
        b->setWidth(170);
        return b;
    };
    // Builds one row of check box, code edit, search button and description. The box is handed
    // back through the reference b, and the field is the return value, because the caller needs
    // both: the box decides whether the field may be edited.
    const auto codeRow = [&](const char* boxName, const char* caption, const char* edit, const char* button,
                             const char* text, frame::LookupEntity entity, ui::CheckBox*& b) {
        b = box(boxName, caption);
        auto* f = new frame::LookupField(pnlDestino, {QLatin1String(edit), QLatin1String(button), QLatin1String(text)},
                                         std::move(entity));
        f->edit()->setKeyFilter(ui::KeyFilter::Integer);
        f->edit()->setWidth(80);
        f->label()->setWidth(330);
        pnlDestino->addSpace();
        pnlDestino->newRow();
        return f;
    };
    frame::LookupEntity categoria;
    categoria.entity = QStringLiteral("TALMO_FIS.CATEGORIA_CTE");
    categoria.codeColumn = QStringLiteral("ID_CATEGORIA_CTE");
    categoria.descriptionColumn = QStringLiteral("DESCRICAO");
    categoria.searchSql = QStringLiteral("SELECT ID_CATEGORIA_CTE \"Código\", DESCRICAO \"Descrição\" "
                                         "FROM TALMO_FIS.CATEGORIA_CTE");
    categoria.notFound = QStringLiteral("Categoria inválida ou não cadastrada.");
    categoryField_ =
        codeRow("chkCategoria", "Categoria", "edtCategoria", "btnCategoria", "txtCategoria", categoria, chkCategoria);
    categoryField_->emptyText = QStringLiteral("<Categoria>");
    // Runs when the lookup finds the category, so serie and especie follow the code in the edit.
    // The case of no category is handled in edtCategoriaExit, which calls readSeries with a null
    // value.
    categoryField_->found = [this] { readSeries(categoryField_->code()); };
    edtCategoria = static_cast<ui::Edit*>(categoryField_->edit());
    btnCategoria = categoryField_->button();
    txtCategoria = static_cast<ui::Label*>(categoryField_->label());
    edtCategoria->onExit = [this] { edtCategoriaExit(); };
    edtCategoria->onKeyDown = [this](int& key, ui::ShiftState) { edtCategoriaKeyDown(key); };
    btnCategoria->onClick = [this] { btnCategoriaClick(); };
    chkCategoria->onClick = [this] { chkCategoriaClick(); };

    // Counterpart of codeRow for values picked from a fixed list. Both list queries name their
    // columns CODIGO and DESCRICAO, which lets one function serve the two combo boxes.
    const auto listRow = [&](const char* boxName, const char* caption, const char* name, db::DataSource* list,
                             ui::CheckBox*& b) {
        b = box(boxName, caption);
        auto* c = new ui::DBLookupComboBox(pnlDestino, QLatin1String(name));
        c->setListSource(list);
        c->setKeyField(QStringLiteral("CODIGO"));
        c->setListField(QStringLiteral("DESCRICAO"));
        c->setWidth(260);
        pnlDestino->addSpace();
        pnlDestino->newRow();
        return c;
    };
    dbeTipoServico = listRow("chkTipoServico", "Tipo Serviço", "dbeTipoServico", DS_TipoServico, chkTipoServico);
    chkTipoServico->onClick = [this] { chkTipoServicoClick(); };
    dbeFinalidadeEmissao = listRow("chkFinalidadeEmissao", "Finalidade Emissão", "dbeFinalidadeEmissao",
                                   DS_FinalidadeEmissao, chkFinalidadeEmissao);
    chkFinalidadeEmissao->onClick = [this] { chkFinalidadeEmissaoClick(); };
    // The date field depends on the chosen finality as well as on the box, so it has to be
    // refreshed when the list closes and not just when the box is clicked.
    dbeFinalidadeEmissao->onCloseUp = [this] { dbeFinalidadeEmissaoClick(); };

    struct PartyNames {
        const char *box, *caption, *edit, *button, *text, *source;
    };
    const PartyNames names[5] = {
        {"chkRemetente", "Remetente", "edtRemetente", "btnRemetente", "txtRemetente", "ENTIDADE_REMETENTE"},
        {"chkDestinatario", "Destinatário", "edtDestinatario", "btnDestinatario", "txtDestinatarioP",
         "ENTIDADE_DESTINATARIO"},
        {"chkExpedidor", "Expedidor", "edtExpedidor", "btnExpedidor", "txtExpedidor", "ENTIDADE_EXPEDIDOR"},
        {"chkRecebedor", "Recebedor", "edtRecebedor", "btnRecebedor", "txtRecebedor", "ENTIDADE_RECEBEDOR"},
        {"chkTomador", "Tomador", "edtTomador", "btnTomador", "txtTomador", "ENTIDADE_TOMADOR"},
    };
    // The five party rows differ only in names, source column and message text. The handlers
    // capture p by value, since the loop variable is gone by the time they run, and look the party
    // up in parties_ at that moment.
    for (int p = 0; p < 5; ++p) {
        frame::LookupEntity e;
        e.entity = QStringLiteral("TALMO_VEN.ENTIDADE");
        e.codeColumn = QStringLiteral("CODIGO_ENTIDADE");
        e.descriptionColumn = QStringLiteral("NOME");
        e.searchSql = QStringLiteral("SELECT CODIGO_ENTIDADE \"Código\", NOME \"Razão Social\", CPF_CNPJ \"CNPJ\", "
                                     "FANTASIA \"Fantasia\" FROM TALMO_VEN.V_ENTIDADE ORDER BY NOME");
        e.notFound = QString::fromUtf8(kPartyNames[p]) + QStringLiteral(" inválido ou não cadastrado.");
        ui::CheckBox* b = nullptr;
        frame::LookupField* f =
            codeRow(names[p].box, names[p].caption, names[p].edit, names[p].button, names[p].text, std::move(e), b);
        // The names table is local to the constructor, but its members point to string literals,
        // so the source column pointer kept in parties_ stays valid for the life of the form.
        parties_[p] = {b, f, names[p].source, kPartyNames[p]};
        // An inactive party is refused at once only if the user is entering it: showing_ keeps the
        // check off while FormShow fills the fields, and an unticked box means the code merely
        // mirrors the source. B_GravaClick repeats the check for the unticked ones too.
        f->found = [this, p] {
            if (showing_ && parties_[p].box->checked() && inactive(p))
                refuseInactive(p);
        };
        f->edit()->onKeyDown = [this, p](int& key, ui::ShiftState) {
            frame::runSearchOnF3(key, parties_[p].field->button());
        };
        f->button()->onClick = [this, p] { partySearch(p); };
    }
    parties_[Remetente].field->emptyText = QStringLiteral("<Razão Social>");
    const auto edit = [this](int p) { return static_cast<ui::Edit*>(parties_[p].field->edit()); };
    const auto button = [this](int p) { return parties_[p].field->button(); };
    const auto text = [this](int p) { return static_cast<ui::Label*>(parties_[p].field->label()); };
    // The named members are aliases of the controls held in parties_, not further controls. Code
    // may use either way to reach them.
    chkRemetente = parties_[Remetente].box;
    edtRemetente = edit(Remetente);
    btnRemetente = button(Remetente);
    txtRemetente = text(Remetente);
    chkDestinatario = parties_[Destinatario].box;
    edtDestinatario = edit(Destinatario);
    btnDestinatario = button(Destinatario);
    txtDestinatarioP = text(Destinatario);
    chkExpedidor = parties_[Expedidor].box;
    edtExpedidor = edit(Expedidor);
    btnExpedidor = button(Expedidor);
    txtExpedidor = text(Expedidor);
    chkRecebedor = parties_[Recebedor].box;
    edtRecebedor = edit(Recebedor);
    btnRecebedor = button(Recebedor);
    txtRecebedor = text(Recebedor);
    chkTomador = parties_[Tomador].box;
    edtTomador = edit(Tomador);
    btnTomador = button(Tomador);
    txtTomador = text(Tomador);
    edtRemetente->onExit = [this] { edtRemetenteExit(); };
    edtDestinatario->onExit = [this] { edtDestinatarioExit(); };
    edtExpedidor->onExit = [this] { edtExpedidorExit(); };
    edtRecebedor->onExit = [this] { edtRecebedorExit(); };
    edtTomador->onExit = [this] { edtTomadorExit(); };
    chkRemetente->onClick = [this] { chkRemetenteClick(); };
    chkDestinatario->onClick = [this] { chkDestinatarioClick(); };
    chkExpedidor->onClick = [this] { chkExpedidorClick(); };
    chkRecebedor->onClick = [this] { chkRecebedorClick(); };
    chkTomador->onClick = [this] { chkTomadorClick(); };

    chkVeiculo = box("chkVeiculo", "Informar Veículo Manual");
    pnlDestino->addSpace();
    pnlDestino->newRow();
    lblDataDeclaracao = label(pnlDestino, "lblDataDeclaracao", "Data Emissão Declaração");
    lblDataDeclaracao->setWidth(170);
    edtDataDeclaracao = new ui::DateEdit(pnlDestino, QStringLiteral("edtDataDeclaracao"));
    edtDataDeclaracao->setWidth(110);
    pnlDestino->addSpace();
    // Hidden until mostraDataDeclaracao finds the annulment finality chosen.
    lblDataDeclaracao->setVisible(false);
    edtDataDeclaracao->setVisible(false);

    setActiveControl(cteEdit_);
    // as high as the two frames need
    setSize(640, 0);
}

TF_CteCopiar::~TF_CteCopiar()
{
    // Both handlers write to the form's controls. Detaching them first means that a close of the
    // query during the rest of the destruction can no longer call into a form that is being taken
    // down.
    Q_DadosCte->afterOpen = nullptr;
    Q_DadosCte->afterClose = nullptr;
}

// ---- the register's company and emitter, as the register handed them to Q_DadosCte

QVariant TF_CteCopiar::empresa() const { return Q_DadosCte->params().paramByName(QStringLiteral("EMPRESA")).value(); }

// The query's parameter is the one place where the emitter is kept. It is an ID_ENTIDADE, as the
// SQL conditions that use it show, and not the code displayed beside the name.
QVariant TF_CteCopiar::emitente() const { return Q_DadosCte->params().paramByName(QStringLiteral("EMITENTE")).value(); }

// An open query is not enough: a key that does not belong to the company and emitter opens it
// without a row. The active test comes first so that isEmpty is asked only of an open query.
bool TF_CteCopiar::hasSource() const { return Q_DadosCte->active() && !Q_DadosCte->isEmpty(); }

// ---- show

void TF_CteCopiar::FormShow()
{
    // Stays false until the fields have been set up, so that the lookups started by desmarcaOpcoes
    // do not raise the inactive-party message while the form is still appearing.
    showing_ = false;
    TF_DetailGrid5::FormShow();
    // The captions come from the register's own controls. With any other owner form they keep
    // their previous text, and the rest of the set-up still runs.
    if (auto* reg = dynamic_cast<TF_Cte*>(ownerForm())) {
        const QString company = db::variantToText(empresa());
        const QString name = reg->Q_Empresa->active() && !reg->Q_Empresa->isEmpty()
                                 ? reg->Q_Empresa->fieldByName(QStringLiteral("RAZAO_SOCIAL2")).asString()
                                 : QString();
        txtEmpresa->setCaption(company + QStringLiteral(" - ") + name);
        txtEmitente->setCaption(reg->edtEmitente->text() + QStringLiteral(" - ") + reg->lblEmitenteNome->caption());
    }
    // Closed and opened again so that the lists are loaded afresh at each show and are ready
    // before the combo boxes are used.
    Q_TipoServico->close();
    Q_TipoServico->open();
    Q_FinalidadeEmissao->close();
    Q_FinalidadeEmissao->open();
    desmarcaOpcoes(false);
    showing_ = true;
}

void TF_CteCopiar::FormClose(ui::CloseAction& Action)
{
    // The base class may change Action to None, which keeps the form open. showing_ is therefore
    // cleared only after that call, and only if the close goes ahead; otherwise the inactive check
    // would stop working on a form still in use.
    TF_DetailGrid5::FormClose(Action);
    if (Action != ui::CloseAction::None)
        showing_ = false;
}

// Sets all the boxes to the given state and brings the fields in line with it. FormShow uses it to
// start clean, and B_GravaClick uses it to return to that state after a copy.
void TF_CteCopiar::desmarcaOpcoes(bool marcar)
{
    // With a source number already present the user goes on to the first option; without one the
    // number comes first. After a copy the edit holds "0", so the focus returns to the number.
    ui::Control* target = number(cteEdit_) != 0 ? static_cast<ui::Control*>(chkCategoria) : cteEdit_;
    if (target->canFocus())
        target->setFocus();
    const std::pair<ui::CheckBox*, void (TF_CteCopiar::*)()> boxes[] = {
        {chkCategoria, &TF_CteCopiar::chkCategoriaClick},
        {chkTipoServico, &TF_CteCopiar::chkTipoServicoClick},
        {chkFinalidadeEmissao, &TF_CteCopiar::chkFinalidadeEmissaoClick},
        {chkRemetente, &TF_CteCopiar::chkRemetenteClick},
        {chkDestinatario, &TF_CteCopiar::chkDestinatarioClick},
        {chkExpedidor, &TF_CteCopiar::chkExpedidorClick},
        {chkRecebedor, &TF_CteCopiar::chkRecebedorClick},
        {chkTomador, &TF_CteCopiar::chkTomadorClick},
        {chkVeiculo, nullptr},
    };
    // A box that already has the wanted state would not fire its click, so its handler is called
    // directly. Without that, a form with all boxes unticked would keep whatever read-only state,
    // colours and texts its fields had. chkVeiculo has no dependent field and so no handler.
    for (const auto& [b, handler] : boxes) {
        if (b->checked() != marcar)
            b->setChecked(marcar); // runs the handler
        else if (handler)
            (this->*handler)();
    }
}

// ---- the source CTe

void TF_CteCopiar::openSource(const QVariant& idCte)
{
    // The query has to be closed for the new key to take effect on the next open. Only ID_CTE
    // changes; the company and emitter parameters keep their values. The open runs
    // Q_DadosCteAfterOpen, which overwrites the destination fields.
    Q_DadosCte->close();
    Q_DadosCte->params().setValue(QStringLiteral("ID_CTE"), idCte);
    Q_DadosCte->open();
}

void TF_CteCopiar::edtCTeKeyDown(int& Key) { frame::runSearchOnF3(Key, btnCTe); }

void TF_CteCopiar::btnCTeClick()
{
    if (!btnCTe->enabled())
        return;
    if (cteEdit_->canFocus())
        cteEdit_->setFocus();
    db::Params params;
    params.add(db::Param(QStringLiteral("EMPRESA")));
    params.setValue(QStringLiteral("EMPRESA"), empresa());
    params.add(db::Param(QStringLiteral("EMITENTE")));
    params.setValue(QStringLiteral("EMITENTE"), emitente());
    const QVariant chosen = frame::F_PesquisaGlobal5->Open(sourceSearchSql(false), 1, 2, 3, frame::pgWordSearch,
                                                           QStringLiteral("Número"), &params);
    // The search returns the key, not the document number, and modoPesquisa = 1 tells edtCTeExit
    // so. Example: for a CTe with key 812 and number 45 the edit briefly holds "812", and
    // edtCTeExit opens key 812 and puts "45" in its place. A cancelled search writes "0", which
    // makes edtCTeExit close the source.
    if (db::isNull(chosen)) {
        cteEdit_->setText(QStringLiteral("0"));
    } else {
        cteEdit_->setText(db::variantToText(chosen));
        modoPesquisa = 1;
    }
    // Setting the text does not load anything, so the exit handler is run by hand to resolve it.
    edtCTeExit();
}

// Turns the content of the edit into an open source. There are three ways in: 0 closes the source,
// a key from the search is opened directly, and a typed document number is first resolved to a
// key, which may need a choice by the user.
void TF_CteCopiar::edtCTeExit()
{
    const qint64 typed = number(cteEdit_);
    if (typed == 0) {
        modoPesquisa = 0;
        Q_DadosCte->close();
        return;
    }
    // The mode is reset before anything else is done, because it holds for one pass only: from
    // here on the edit shows a document number again, and the next exit must read it as such.
    if (modoPesquisa == 1) {
        modoPesquisa = 0;
        db::Query q;
        q.setSql(QStringLiteral("SELECT NUMERO_DOCUMENTO FROM TALMO_FIS.CTE WHERE ID_CTE = :ID_CTE "
                                "AND CODIGO_EMPRESA = :EMPRESA AND EMITENTE_ID_ENTIDADE = :EMITENTE"));
        q.params().setValue(QStringLiteral("ID_CTE"), typed);
        q.params().setValue(QStringLiteral("EMPRESA"), empresa());
        q.params().setValue(QStringLiteral("EMITENTE"), emitente());
        q.open();
        openSource(typed);
        // The key is replaced by the document number the user knows. This comes after openSource,
        // which works on the key saved in typed and not on the edit.
        cteEdit_->setText(q.isEmpty() ? QString() : q.field(0).asString());
        return;
    }
    db::Query q;
    // One query answers both questions: how many CTe carry the number, and which key to open if
    // there is just one. MIN is there to allow the key beside COUNT, and with a count of 1 it is
    // that CTe's key.
    q.setSql(QStringLiteral("SELECT COUNT(*) QTDE, MIN(ID_CTE) ID_CTE FROM TALMO_FIS.CTE "
                            "WHERE NUMERO_DOCUMENTO = :NUMERO AND CODIGO_EMPRESA = :EMPRESA "
                            "AND EMITENTE_ID_ENTIDADE = :EMITENTE"));
    q.params().setValue(QStringLiteral("NUMERO"), typed);
    q.params().setValue(QStringLiteral("EMPRESA"), empresa());
    q.params().setValue(QStringLiteral("EMITENTE"), emitente());
    q.open();
    const int count = q.fieldByName(QStringLiteral("QTDE")).asInteger();
    modoPesquisa = 0;
    // COUNT without grouping returns a row even when nothing matches, so an unknown number shows
    // up as 0 and not as an empty result. The old source is closed so that its data does not stand
    // beside a number it does not belong to.
    if (count == 0) {
        aviso(QStringLiteral("CTe inválido ou não cadastrado."));
        Q_DadosCte->close();
        if (cteEdit_->canFocus())
            cteEdit_->setFocus();
        ui::abort();
    }
    if (count == 1) {
        openSource(q.fieldByName(QStringLiteral("ID_CTE")).value());
        return;
    }
    // The same number can occur more than once for an emitter, for example in different series, so
    // the user picks from a list restricted to that number. The choice comes back as a key and
    // goes straight to openSource, without passing through the edit or modoPesquisa.
    db::Params params;
    params.add(db::Param(QStringLiteral("EMPRESA")));
    params.setValue(QStringLiteral("EMPRESA"), empresa());
    params.add(db::Param(QStringLiteral("EMITENTE")));
    params.setValue(QStringLiteral("EMITENTE"), emitente());
    params.add(db::Param(QStringLiteral("NUMERO")));
    params.setValue(QStringLiteral("NUMERO"), typed);
    const QVariant chosen = frame::F_PesquisaGlobal5->Open(sourceSearchSql(true), 1, 2, 3, frame::pgWordSearch,
                                                           QStringLiteral("Chave"), &params);
    if (!db::isNull(chosen))
        openSource(chosen);
}

// Copies the source's values into the destination fields, whether or not their boxes are ticked,
// so a value typed for an earlier source is replaced. Nulls become the form's "nothing" values:
// "0" for codes and 4 for the two lists.
void TF_CteCopiar::Q_DadosCteAfterOpen(db::Dataset& DataSet)
{
    const auto code = [&](const char* column) {
        const db::Field& f = DataSet.fieldByName(QLatin1String(column));
        return f.isNull() ? QStringLiteral("0") : f.asString();
    };
    edtCategoria->setText(code("ID_CATEGORIA_CTE"));
    const db::Field& tipoServico = DataSet.fieldByName(QStringLiteral("TIPO_SERVICO"));
    dbeTipoServico->setKeyValue(tipoServico.isNull() ? QVariant(4) : QVariant(tipoServico.asInteger()));
    const db::Field& tipoCte = DataSet.fieldByName(QStringLiteral("TIPO_CTE"));
    dbeFinalidadeEmissao->setKeyValue(tipoCte.isNull() ? QVariant(4) : QVariant(tipoCte.asInteger()));
    for (const Party& p : parties_)
        p.field->edit()->setText(code(p.sourceColumn));
    const db::Field& data = DataSet.fieldByName(QStringLiteral("CTEANU_DATA_DECLARA_NAO_ICMS"));
    edtDataDeclaracao->setDate(data.isNull() ? QDate() : data.asDateTime().date());
    // The click handlers are run without any change of the boxes. For an unticked box this looks
    // up the description, and for the category the series as well; for a ticked one it only keeps
    // the field editable.
    chkCategoriaClick();
    chkTipoServicoClick();
    chkFinalidadeEmissaoClick();
    chkRemetenteClick();
    chkDestinatarioClick();
    chkExpedidorClick();
    chkRecebedorClick();
    chkTomadorClick();
}

// Puts the destination back to "nothing entered": code 0 and list key 4. Running the category
// handler with code 0 also sets serie and especie back to the carrier's values when that box is
// unticked.
void TF_CteCopiar::Q_DadosCteAfterClose(db::Dataset&)
{
    edtCategoria->setText(QStringLiteral("0"));
    for (const Party& p : parties_)
        p.field->edit()->setText(QStringLiteral("0"));
    dbeTipoServico->setKeyValue(4);
    dbeFinalidadeEmissao->setKeyValue(4);
    chkCategoriaClick();
    chkTipoServicoClick();
    chkFinalidadeEmissaoClick();
    chkRemetenteClick();
    chkDestinatarioClick();
    chkExpedidorClick();
    chkRecebedorClick();
    chkTomadorClick();
}

// ---- check boxes

void TF_CteCopiar::toggleCode(ui::CheckBox* box, frame::LookupField* field, const char* sourceColumn,
                              void (TF_CteCopiar::*exit)())
{
    // A ticked box opens the field for input and leaves its content alone, so the user starts from
    // the source's value. An unticked one locks the field and discards what was typed. The exit
    // handler is passed in because the category has to read the series too, while a party only
    // needs its description.
    ui::MaskEdit* edit = field->edit();
    if (box->checked()) {
        edit->setReadOnly(false);
        edit->setColor(colour("clWindow"));
        field->button()->setEnabled(true);
        return;
    }
    edit->setReadOnly(true);
    edit->setColor(colour("clBtnFace"));
    field->button()->setEnabled(false);
    // the label shows the source's value again
    const db::Field* f = hasSource() ? Q_DadosCte->findField(QLatin1String(sourceColumn)) : nullptr;
    // Without a source, or with a null in the column, the code falls to "0". The exit handler that
    // follows then refreshes the description, which setText alone would leave at the old value.
    edit->setText(f && !f->isNull() ? f->asString() : QStringLiteral("0"));
    (this->*exit)();
}

// Only the look and the read-only state change here; the selected key stays as it is. Whether the
// selection counts for the copy is told by the flag that copiarCte sends with it.
void TF_CteCopiar::toggleList(ui::CheckBox* box, ui::DBLookupComboBox* list)
{
    list->setReadOnly(!box->checked());
    list->setColor(colour(box->checked() ? "clWindow" : "clBtnFace"));
}

void TF_CteCopiar::chkCategoriaClick()
{
    toggleCode(chkCategoria, categoryField_, "ID_CATEGORIA_CTE", &TF_CteCopiar::edtCategoriaExit);
}

void TF_CteCopiar::chkTipoServicoClick() { toggleList(chkTipoServico, dbeTipoServico); }

void TF_CteCopiar::chkFinalidadeEmissaoClick()
{
    // The finality governs the declaration date, so both its visibility and its enabled state are
    // worked out again after the list itself.
    toggleList(chkFinalidadeEmissao, dbeFinalidadeEmissao);
    mostraDataDeclaracao();
    habilitaDataDeclaracao();
}

void TF_CteCopiar::chkRemetenteClick()
{
    toggleCode(chkRemetente, parties_[Remetente].field, parties_[Remetente].sourceColumn,
               &TF_CteCopiar::edtRemetenteExit);
}

void TF_CteCopiar::chkDestinatarioClick()
{
    toggleCode(chkDestinatario, parties_[Destinatario].field, parties_[Destinatario].sourceColumn,
               &TF_CteCopiar::edtDestinatarioExit);
}

void TF_CteCopiar::chkExpedidorClick()
{
    toggleCode(chkExpedidor, parties_[Expedidor].field, parties_[Expedidor].sourceColumn,
               &TF_CteCopiar::edtExpedidorExit);
}

void TF_CteCopiar::chkRecebedorClick()
{
    toggleCode(chkRecebedor, parties_[Recebedor].field, parties_[Recebedor].sourceColumn,
               &TF_CteCopiar::edtRecebedorExit);
}

void TF_CteCopiar::chkTomadorClick()
{
    toggleCode(chkTomador, parties_[Tomador].field, parties_[Tomador].sourceColumn, &TF_CteCopiar::edtTomadorExit);
}

void TF_CteCopiar::dbeFinalidadeEmissaoClick()
{
    mostraDataDeclaracao();
    habilitaDataDeclaracao();
}

// Maps an empty selection to 4, the lists' own "no choice" code, so callers have a single value to
// test. Example: a null key and the row "Todas Finalidades" both give 4, and validaCopia refuses
// them alike.
int TF_CteCopiar::chosen(const ui::DBLookupComboBox* list) const
{
    const QVariant key = list->keyValue();
    return db::isNull(key) ? 4 : key.toInt();
}

// Visibility follows the finality shown in the list, even if it merely mirrors the source. The
// date of a source that is itself an annulment is thus displayed without the box being ticked.
void TF_CteCopiar::mostraDataDeclaracao()
{
    const bool annulment = chosen(dbeFinalidadeEmissao) == 2;
    lblDataDeclaracao->setVisible(annulment);
    edtDataDeclaracao->setVisible(annulment);
}

// Editing needs more than visibility: the finality must also be ticked. With the box unticked and
// finality 2 the date can be seen but not changed.
void TF_CteCopiar::habilitaDataDeclaracao()
{
    edtDataDeclaracao->setEnabled(chkFinalidadeEmissao->checked() && chosen(dbeFinalidadeEmissao) == 2);
}

// ---- category and series

void TF_CteCopiar::btnCategoriaClick()
{
    // The read-only state stands for an unticked box, as set by toggleCode, and such a category
    // must keep the source's value.
    if (edtCategoria->readOnly())
        return;
    const QVariant code = categoryField_->choose();
    // A search without a choice sets the code to "0", which edtCategoriaExit then treats as no
    // category and answers with the carrier's series.
    edtCategoria->setText(db::isNull(code) ? QStringLiteral("0") : db::variantToText(code));
    if (edtCategoria->canFocus())
        edtCategoria->setFocus();
    edtCategoriaExit();
}

void TF_CteCopiar::edtCategoriaKeyDown(int& Key) { frame::runSearchOnF3(Key, btnCategoria); }

void TF_CteCopiar::edtCategoriaExit()
{
    if (!categoryField_->hasCode()) {
        categoryField_->clearDescription();
        // no category: the carrier's series, as the copy takes it
        readSeries(QVariant());
        return;
    }
    // A successful lookup calls the found handler set in the constructor, and that is what reads
    // the series for this category.
    categoryField_->lookUp();
}

// Determines the series and species under which the copy will be numbered, and leaves them in
// serie and especie for validaCopia and copiarCte. Because an unticked category shows the source's
// code, the source's category decides the series in that case. Both are reset first so that
// nothing of the previous category remains.
void TF_CteCopiar::readSeries(const QVariant& idCategoria)
{
    serie = 0;
    especie.clear();
    if (!db::isNull(idCategoria)) {
        db::Query q;
        q.setSql(QStringLiteral("SELECT DOCUMENTO_MANUAL, SERIE, ESPECIE FROM TALMO_FIS.CATEGORIA_CTE "
                                "WHERE ID_CATEGORIA_CTE = :ID_CATEGORIA_CTE"));
        q.params().setValue(QStringLiteral("ID_CATEGORIA_CTE"), idCategoria);
        q.open();
        // Only a category marked DOCUMENTO_MANUAL = 1 brings its own series. Example: with the
        // mark and SERIE 5 the copy uses 5 and the category's ESPECIE; without the mark, serie
        // stays 0 and the carrier's series is taken below.
        if (!q.isEmpty() && q.fieldByName(QStringLiteral("DOCUMENTO_MANUAL")).asInteger() == 1) {
            serie = q.fieldByName(QStringLiteral("SERIE")).asFloat();
            especie = q.fieldByName(QStringLiteral("ESPECIE")).asString();
        }
    }
    // Series 0 means "none found", so a marked category whose SERIE is 0 or null ends here too,
    // and its species is replaced by "CTe". If the carrier has no series either, serie stays 0 and
    // validaCopia stops the copy.
    if (serie == 0) {
        especie = QStringLiteral("CTe");
        serie = frame::BuscaValorCampo(QStringLiteral("TALMO_VEN.TRANSPORTADORA"), QStringLiteral("SERIE_TRANSPORTE"),
                                       QStringLiteral("ID_ENTIDADE"), QString(), emitente())
                    .toDouble();
    }
}

// ---- parties

void TF_CteCopiar::partySearch(int parte)
{
    // Same rule as for the category: a read-only edit belongs to an unticked box and may not be
    // changed through the search.
    if (parties_[parte].field->edit()->readOnly())
        return;
    parties_[parte].field->search();
}

void TF_CteCopiar::partyExit(int parte) { parties_[parte].field->lookUp(); }

void TF_CteCopiar::btnRemetenteClick() { partySearch(Remetente); }
void TF_CteCopiar::btnDestinatarioClick() { partySearch(Destinatario); }
void TF_CteCopiar::btnExpedidorClick() { partySearch(Expedidor); }
void TF_CteCopiar::btnRecebedorClick() { partySearch(Recebedor); }
void TF_CteCopiar::btnTomadorClick() { partySearch(Tomador); }
void TF_CteCopiar::edtRemetenteExit() { partyExit(Remetente); }
void TF_CteCopiar::edtDestinatarioExit() { partyExit(Destinatario); }
void TF_CteCopiar::edtExpedidorExit() { partyExit(Expedidor); }
void TF_CteCopiar::edtRecebedorExit() { partyExit(Recebedor); }
void TF_CteCopiar::edtTomadorExit() { partyExit(Tomador); }
void TF_CteCopiar::edtRemetenteKeyDown(int& Key) { frame::runSearchOnF3(Key, btnRemetente); }
void TF_CteCopiar::edtDestinatarioKeyDown(int& Key) { frame::runSearchOnF3(Key, btnDestinatario); }
void TF_CteCopiar::edtExpedidorKeyDown(int& Key) { frame::runSearchOnF3(Key, btnExpedidor); }
void TF_CteCopiar::edtRecebedorKeyDown(int& Key) { frame::runSearchOnF3(Key, btnRecebedor); }
void TF_CteCopiar::edtTomadorKeyDown(int& Key) { frame::runSearchOnF3(Key, btnTomador); }

// Translates the typed CODIGO_ENTIDADE into the ID_ENTIDADE that the copy and EntidadeAtiva work
// with. Without a code the result is null, which callers must handle.
QVariant TF_CteCopiar::partyId(int parte) const
{
    const frame::LookupField* f = parties_[parte].field;
    if (!f->hasCode())
        return QVariant();
    return frame::BuscaValorCampo(QStringLiteral("TALMO_VEN.ENTIDADE"), QStringLiteral("ID_ENTIDADE"),
                                  QStringLiteral("CODIGO_ENTIDADE"), QString(), f->code());
}

// A party without an id does not count as inactive, so an empty or unknown code passes here; a
// missing code under a ticked box is reported by validaCopia instead.
bool TF_CteCopiar::inactive(int parte) const
{
    const QVariant id = partyId(parte);
    return !db::isNull(id) && frame::EntidadeAtiva(id.toDouble()) == 0;
}

// Does not return: the abort at the end leaves the running handler, and B_GravaClick relies on
// that to stop before the copy. Only the description is cleared; the code stays in the edit, which
// gets the focus for correction.
void TF_CteCopiar::refuseInactive(int parte)
{
    ui::messageDlg(QStringLiteral("Atenção! Esse ") + QString::fromUtf8(parties_[parte].role)
                       + QStringLiteral(" encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "),
                   ui::mtError, ui::mbOK);
    parties_[parte].field->clearDescription();
    if (parties_[parte].field->edit()->canFocus())
        parties_[parte].field->edit()->setFocus();
    ui::abort();
}

// ---- copy

void TF_CteCopiar::B_GravaClick()
{
    // Looks at each party that has a code, ticked or not, so a party taken over unchanged from the
    // source also blocks the copy if it has become inactive.
    for (int p = 0; p < 5; ++p)
        if (parties_[p].field->hasCode() && inactive(p))
            refuseInactive(p);
    // The order matters: a failed check leaves by abort and a failed copy by exception, so the
    // boxes are unticked only after a successful copy. On failure the user's input stays on the
    // form.
    validaCopia();
    copiarCte();
    desmarcaOpcoes(false);
}

void TF_CteCopiar::validaCopia()
{
    // Shows the message, moves the focus to the field at fault and aborts. The checks below depend
    // on it not returning, since each one may assume that the earlier ones have passed.
    const auto refuse = [](const QString& text, ui::Control* focus) {
        aviso(text);
        if (focus->canFocus())
            focus->setFocus();
        ui::abort();
    };
    // the copy reads the source's key: a number without an open source is no source
    if (number(cteEdit_) == 0 || !hasSource())
        refuse(QStringLiteral("Informe o CTe de Origem!"), cteEdit_);
    if (chkCategoria->checked() && !categoryField_->hasCode())
        refuse(QStringLiteral("Informe a Categoria!"), edtCategoria);
    if (chkTipoServico->checked() && chosen(dbeTipoServico) == 4)
        refuse(QStringLiteral("Informe o Tipo de Serviço!"), dbeTipoServico);
    if (chkFinalidadeEmissao->checked() && chosen(dbeFinalidadeEmissao) == 4)
        refuse(QStringLiteral("Informe a Finalidade de Emissão!"), dbeFinalidadeEmissao);
    for (int p = 0; p < 5; ++p)
        if (parties_[p].box->checked() && !parties_[p].field->hasCode())
            refuse(QStringLiteral("Informe o ") + QString::fromUtf8(parties_[p].role) + u'!',
                   parties_[p].field->edit());
    // Visible means that finality 2 is selected, for which the copy takes a date. In the other
    // cases the hidden field is not checked, and copiarCte passes null.
    if (edtDataDeclaracao->visible() && !edtDataDeclaracao->date().isValid())
        refuse(QStringLiteral("Informe a Data Emissão de Declaração ! Corresponde a \"Data Emissão Declaração do "
                              "Tomador Não Contribuinte  ICMS\""),
               edtDataDeclaracao);
    // no series, no number: refused as a new CTe is, before anything is drawn or created
    if (serie == 0) {
        db::Query transportadora;
        // The carrier's name for the message is built as sequence number, dash and name, for
        // example "12-" followed by the name. The coalesce is needed because joining a null with
        // || would make the whole text null and lose the name as well.
        transportadora.setSql(db::sqlLines(uR"sql(
            select coalesce(t.sequencial_transportadora::text, '') || '-' || e.nome nome
              from talmo_ven.transportadora t
              join talmo_ven.entidade e on e.id_entidade = t.id_entidade
             where t.id_entidade = :id_entidade
            )sql"));
        transportadora.paramByName(QStringLiteral("id_entidade")).setValue(emitente());
        transportadora.open();
        tellSeriesMissing(carrierSeriesMissing(transportadora.fieldByName(QStringLiteral("nome")).asString()));
        ui::abort();
    }
}

// Expects validaCopia to have passed: it reads the key from the open source row and uses serie
// without checking either. It draws a key and a number, calls the procedure, and then reports both
// and clears the source.
void TF_CteCopiar::copiarCte()
{
    // The transaction is opened on the connection that Q_Copiar is assigned to, so that the
    // procedure call falls within it.
    db::Connection& connection = db::Database::byName(Q_Copiar->databaseName).connection();
    double idCte = 0, numero = 0;
    try {
        // key, number and copy in one transaction: the counter's lock holds other draws until it ends
        std::optional<db::Transaction> transaction;
        // If a transaction is already running, the copy joins it under a savepoint and leaves the
        // final commit to whoever started it; otherwise it has its own. Both objects live inside
        // the try block, so after an exception they are destroyed before a catch clause runs,
        // without commit or release having been called.
        std::optional<db::Savepoint> savepoint;
        if (connection.inTransaction())
            savepoint.emplace(connection, "copiar_cte");
        else
            transaction.emplace(connection);

        idCte = frame::ProximoValorSequencia(QStringLiteral("talmo_fis.sq_cte"));
        // Closed before the parameters are set and again after the value is read, so that each
        // copy really runs the function again and does not meet a result left open by an earlier
        // one.
        Q_NumeroDocumento->close();
        Q_NumeroDocumento->params().setValue(QStringLiteral("EMITENTE"), emitente());
        Q_NumeroDocumento->params().setValue(QStringLiteral("SERIE"), serie);
        Q_NumeroDocumento->params().setValue(QStringLiteral("ESPECIE"), especie);
        Q_NumeroDocumento->open();
        numero = Q_NumeroDocumento->fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asFloat();
        Q_NumeroDocumento->close();

        db::Params& p = Q_Copiar->params();
        const auto flag = [](const ui::CheckBox* b) { return b->checked() ? 1 : 0; };
        // The key is taken from the source row because the edit holds the document number, which
        // need not be unique.
        p.paramByName(QStringLiteral("p_id_cte_origem"))
            .setAsInteger(Q_DadosCte->fieldByName(QStringLiteral("CHAVE")).asLargeInt());
        p.paramByName(QStringLiteral("p_id_cte")).setAsInteger(qint64(idCte));
        p.paramByName(QStringLiteral("p_numero_documento")).setAsInteger(qint64(numero));
        p.paramByName(QStringLiteral("p_categoria")).setAsInteger(flag(chkCategoria));
        p.paramByName(QStringLiteral("v_categoria")).setAsFloat(double(number(edtCategoria)));
        p.paramByName(QStringLiteral("p_tipo_servico")).setAsInteger(flag(chkTipoServico));
        p.paramByName(QStringLiteral("v_tipo_servico")).setAsFloat(chosen(dbeTipoServico));
        p.paramByName(QStringLiteral("p_finalidade")).setAsInteger(flag(chkFinalidadeEmissao));
        p.paramByName(QStringLiteral("v_finalidade")).setAsFloat(chosen(dbeFinalidadeEmissao));
        const char* const names[5][2] = {{"p_remetente", "v_remetente"},
                                         {"p_destinatario", "v_destinatario"},
                                         {"p_expedidor", "v_expedidor"},
                                         {"p_recebedor", "v_recebedor"},
                                         {"p_tomador", "v_tomador"}};
        // The edits hold codes while the procedure gets ids, hence partyId. An unticked party
        // sends flag 0 and value 0, which also saves the lookup; the category and the lists above
        // send their value in either case.
        for (int i = 0; i < 5; ++i) {
            const bool ticked = parties_[i].box->checked();
            p.paramByName(QLatin1String(names[i][0])).setAsFloat(ticked ? 1 : 0);
            p.paramByName(QLatin1String(names[i][1])).setAsFloat(ticked ? partyId(i).toDouble() : 0);
        }
        p.paramByName(QStringLiteral("p_veiculo")).setAsFloat(flag(chkVeiculo));
        // The date goes along only for finality 2. A date left in the field after another finality
        // was chosen is thus kept out of the new CTe, and the parameter is set to null explicitly
        // so that the value of an earlier copy does not stay in it.
        if (chosen(dbeFinalidadeEmissao) == 2 && edtDataDeclaracao->date().isValid())
            p.paramByName(QStringLiteral("p_data_declaracao")).setAsDate(edtDataDeclaracao->date());
        else
            p.paramByName(QStringLiteral("p_data_declaracao")).setValue(QVariant());
        Q_Copiar->execSql();

        if (transaction)
            transaction->commit();
        else
            savepoint->release();
    } catch (const db::DatabaseError& e) {
        // Puts the form's own text before the database message but keeps the SQL state and detail,
        // so a caller can still tell what kind of error it was.
        throw db::DatabaseError(QStringLiteral("Problemas ao Copiar CTe!") + QLatin1Char('\r') + e.message(),
                                e.sqlState(), e.detail());
    } catch (const ui::Abort&) {
        // An abort is no error to report, so it passes unchanged. This clause has to stand before
        // the one for std::exception, which could otherwise turn it into a database error.
        throw;
    } catch (const std::exception& e) {
        throw db::DatabaseError(QStringLiteral("Problemas ao Copiar CTe!") + QLatin1Char('\r')
                                + QString::fromUtf8(e.what()));
    }
    // Shown after the commit or release, and before the source is cleared: closing the source can
    // run readSeries again, and serie would then no longer be the one the copy was made with.
    ui::messageDlg(QStringLiteral("CTe Copiado com Sucesso! Foi Criado um novo documento com a Chave:")
                       + db::floatToString(idCte) + QStringLiteral(", Série:") + db::floatToString(serie)
                       + QStringLiteral(", Número Documento:") + db::floatToString(numero) + u'.',
                   ui::mtInformation, ui::mbOK);
    // Clearing the number and running the exit handler closes the source, so a second click on the
    // copy button is refused by validaCopia until a source is chosen again.
    cteEdit_->setText(QStringLiteral("0"));
    edtCTeExit();
}

} // namespace cte
