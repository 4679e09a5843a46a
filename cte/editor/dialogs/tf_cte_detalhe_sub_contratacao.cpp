/*
 * Builds the dialog for one sub-contracting expense and keeps the carrier's code, id and name in
 * step in the row behind the given data source. The user types or searches a code; leaving the
 * field looks it up among the carriers and writes the id and the name into the row. An empty or
 * unknown code clears the three columns together. The check for an inactive entity comes last and
 * is a free function, so that other code can use it with its own id field.
 */
#include "cte/editor/dialogs/tf_cte_detalhe_sub_contratacao.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "cte/lookups/cte_lookups.h"

namespace cte {

using namespace editor_detail;

TF_CteDetalheSubContratacao* F_CteDetalheSubContratacao = nullptr;

TF_CteDetalheSubContratacao::TF_CteDetalheSubContratacao(ui::Form* owner, db::DataSource* despesa)
    : frame::TF_DetailGrid5(owner, QStringLiteral("F_CteDetalheSubContratacao"))
    , despesa_(despesa)
{
    setCaption(QStringLiteral("Detalhes CT-e Despesas de Sub-Contratação"));
    pnlDados = new ui::Panel(this, QStringLiteral("pnlDados"));
    pnlDados->setAlign(ui::Align::Client);
    pnlDados->setBevelOuter(ui::Bevel::None);
    ui::Panel* p = pnlDados;

    lblEntidade = label(p, "lblEntidade", "Entidade");
    // The lookup field binds the code and the name. ID_ENTIDADE has no control here:
    // edtCodigoEntidadeExit fills it and clearEntity empties it.
    entidade_ = new frame::LookupField(
        p,
        {QStringLiteral("edtCodigoEntidade"), QStringLiteral("btnPesquisaEntidade"), QStringLiteral("txtNomeEntidade")},
        lookups::carrier(false), {despesa, QStringLiteral("CODIGO_ENTIDADE"), QStringLiteral("NOME_ENTIDADE")});
    edtCodigoEntidade = static_cast<ui::DBEdit*>(entidade_->edit());
    edtCodigoEntidade->setWidth(70);
    btnPesquisaEntidade = entidade_->button();
    txtNomeEntidade = static_cast<ui::DBText*>(entidade_->label());
    txtNomeEntidade->setWidth(330);
    edtCodigoEntidade->onExit = [this] { edtCodigoEntidadeExit(); };
    edtCodigoEntidade->onKeyDown = [this](int& key, ui::ShiftState) { edtCodigoEntidadeKeyDown(key); };
    btnPesquisaEntidade->onClick = [this] { btnPesquisaEntidadeClick(); };
    lblEntidade->setFocusControl(edtCodigoEntidade);
    p->addSpace();

    p->newRow();
    lblValor = label(p, "lblValor", "Valor");
    edtValor = dbEdit(p, "edtValor", despesa, "VALOR", 110);
    lblData = label(p, "lblData", "Data");
    edtData = shownEdit(p, "edtData", despesa, "DATA", 90);
    lblDocumento = label(p, "lblDocumento", "Documento");
    edtDocumento = shownEdit(p, "edtDocumento", despesa, "DOCUMENTO", 90);
    p->addSpace();

    p->newRow();
    lblEspecieComissao = label(p, "lblEspecieComissao", "Espécie Comissão");
    edtEspecieComissao = shownEdit(p, "edtEspecieComissao", despesa, "NOME_ESPECIE_COMISSAO", 200);
    lblTipoDespesa = label(p, "lblTipoDespesa", "Tipo Despesa");
    edtTipoDespesa = shownEdit(p, "edtTipoDespesa", despesa, "DESC_TIPO_DESPESA", 200);
    p->addSpace();

    p->newRow();
    lblObservacao = label(p, "lblObservacao", "Observação");
    p->newRow();
    memObservacao = new ui::DBMemo(p, QStringLiteral("memObservacao"));
    memObservacao->setDataSource(despesa);
    memObservacao->setDataField(QStringLiteral("OBSERVACAO"));
    memObservacao->setSize(560, 90);
    p->addSpace();

    setActiveControl(edtCodigoEntidade);
    setSize(620, 300);
}

db::Field& TF_CteDetalheSubContratacao::field(const char* name) const
{
    // The field is looked up by name at each call, so the dialog keeps no field pointers that
    // would have to follow the data set.
    return despesa_->dataSet()->fieldByName(QLatin1String(name));
}

void TF_CteDetalheSubContratacao::btnPesquisaEntidadeClick()
{
    // The method is public and can be called without a click, so a disabled button has to stop the
    // search here too.
    if (!btnPesquisaEntidade->enabled())
        return;
    entidade_->search();
}

void TF_CteDetalheSubContratacao::edtCodigoEntidadeKeyDown(int& Key) { frame::runSearchOnF3(Key, btnPesquisaEntidade); }

void TF_CteDetalheSubContratacao::clearEntity()
{
    // The three columns describe one carrier and are emptied together; an id left behind would tie
    // the expense to the previous carrier while the screen shows none.
    for (const char* name : {"ID_ENTIDADE", "CODIGO_ENTIDADE", "NOME_ENTIDADE"})
        field(name).clear();
}

void TF_CteDetalheSubContratacao::edtCodigoEntidadeExit()
{
    const db::Field& codigo = field("CODIGO_ENTIDADE");
    // Zero counts as no code: typing 0 clears the entity at once, without a query or a message.
    if (codigo.isNull() || codigo.asFloat() == 0) {
        clearEntity();
        return;
    }
    db::Query q;
    // The join with TRANSPORTADORA limits the result to carriers, so an entity that exists but is
    // not a carrier gives no row and gets the same message as an unknown code.
    q.setSql(db::sqlLines(uR"sql(
        SELECT E.ID_ENTIDADE, E.NOME
          FROM TALMO_VEN.V_ENTIDADE E
          JOIN TALMO_VEN.TRANSPORTADORA T ON T.ID_ENTIDADE = E.ID_ENTIDADE
         WHERE E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE
        )sql"));
    q.paramByName(QStringLiteral("CODIGO_ENTIDADE")).setValue(codigo.value());
    q.open();
    if (q.isEmpty()) {
        ui::messageDlg(QStringLiteral("ATENÇÃO: Entidade não cadastrada!"), ui::mtInformation, ui::mbOK);
        // Clearing empties the code too, so leaving the field again without typing takes the quiet
        // branch above instead of repeating the message.
        clearEntity();
        if (edtCodigoEntidade->canFocus())
            edtCodigoEntidade->setFocus();
        return;
    }
    // The id has to be in the row before the last call, which reads it from there. For an inactive
    // entity the id and the name are therefore already written when the abort comes.
    field("ID_ENTIDADE").setValue(q.fieldByName(QStringLiteral("ID_ENTIDADE")).value());
    field("NOME_ENTIDADE").setValue(q.fieldByName(QStringLiteral("NOME")).value());
    refuseInactiveEntity(field("ID_ENTIDADE"));
}

void refuseInactiveEntity(const db::Field& idEntidade)
{
    // Zero is the refusing answer; a result other than zero lets the caller go on.
    if (frame::EntidadeAtiva(idEntidade.asFloat()) != 0)
        return;
    ui::messageDlg(QStringLiteral("Atenção! Essa Entidade encontra-se inativada no Sistema. Verificar o Cadastro de "
                                  "Entidades! "),
                   ui::mtError, ui::mbOK);
    // The abort comes after the message, so the user has read the reason before the running action
    // is stopped.
    ui::abort();
}

} // namespace cte
