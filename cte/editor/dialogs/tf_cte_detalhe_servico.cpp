/*
 * Builds the dialog that edits one service component in the row behind the editor's
 * DS_CteServicoComponente. The code and the name beside it belong to one lookup field bound to
 * that row; the value has its own bound edit. Leaving the code field reads the material's name
 * from the database, while the button opens the search. Both statements join the transport
 * components, so the search offers the same materials that the exit accepts.
 */
#include "cte/editor/dialogs/tf_cte_detalhe_servico.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "frame/bases/lookup_field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"

namespace cte {

using namespace editor_detail;

TF_CteDetalheServico* F_CteDetalheServico = nullptr;

namespace {

frame::LookupEntity serviceItems()
{
    frame::LookupEntity e;
    // A material may belong to several components, so DISTINCT keeps one line for each code and
    // name; ORDER BY 1 sorts by the code.
    e.searchSql = db::sqlText(uR"sql(
        SELECT DISTINCT m.codigo_material "Código",
               m.nome "Descrição"
          FROM talmo_mat.material m
          JOIN talmo_fis.cte_componente_transporte ct ON ct.codigo_material = m.codigo_material
         ORDER BY 1
        )sql");
    return e;
}

} // namespace

TF_CteDetalheServico::TF_CteDetalheServico(TF_CteDetalhe& editor)
    : frame::TF_DetailGrid5(nullptr, QStringLiteral("F_CteDetalheServico"))
    , servico_(editor.DS_CteServicoComponente)
{
    setCaption(QStringLiteral("Detalhes CT-e Serviço"));
    pnlDados = new ui::Panel(this, QStringLiteral("pnlDados"));
    pnlDados->setAlign(ui::Align::Client);
    pnlDados->setBevelOuter(ui::Bevel::None);
    pnlDados->setMargins(8);

    lblServico = label(pnlDados, "lblServico", "Serviço");
    // The material's name is bound to the row's DESCRICAO_TIPO_DESPESA, not to a column named
    // after the material.
    material_ = new frame::LookupField(
        pnlDados, {QStringLiteral("edtServico"), QStringLiteral("btnPesquisaServico"), QStringLiteral("txtServico")},
        serviceItems(), {servico_, QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("DESCRICAO_TIPO_DESPESA")});
    // The casts here and for the label are unchecked: they count on the lookup field having built
    // a DBEdit and a DBText.
    edtServico = static_cast<ui::DBEdit*>(material_->edit());
    edtServico->setWidth(80);
    btnPesquisaServico = material_->button();
    txtServico = static_cast<ui::DBText*>(material_->label());
    txtServico->setWidth(300);
    edtServico->onExit = [this] { edtServicoExit(); };
    edtServico->onKeyDown = [this](int& key, ui::ShiftState) { edtServicoKeyDown(key); };
    btnPesquisaServico->onClick = [this] { btnPesquisaServicoClick(); };
    pnlDados->addSpace();

    pnlDados->newRow();
    lblValor = label(pnlDados, "lblValor", "Valor");
    edtValor = dbEdit(pnlDados, "edtValor", servico_, "VALOR", 120);
    pnlDados->addSpace();

    lblServico->setFocusControl(edtServico);
    lblValor->setFocusControl(edtValor);
    setActiveControl(edtServico);
    setSize(520, 150);
}

void TF_CteDetalheServico::edtServicoExit()
{
    // Without a code the previous name has to go as well, and no query is run.
    if (!material_->hasCode()) {
        material_->clearDescription();
        return;
    }
    db::Query q;
    q.setSql(db::sqlLines(uR"sql(
        SELECT m.nome
          FROM talmo_mat.material m
          JOIN talmo_fis.cte_componente_transporte ct ON ct.codigo_material = m.codigo_material
         WHERE m.codigo_material = :codigo_material
        )sql"));
    q.paramByName(QStringLiteral("codigo_material")).setValue(material_->code());
    q.open();
    // An unknown code loses its description but stays in the field, with no message and no abort.
    // A material with several components gives several rows, of which the first is read.
    if (q.isEmpty())
        material_->clearDescription();
    else
        material_->setDescription(q.field(0).value());
}

void TF_CteDetalheServico::edtServicoKeyDown(int& Key) { frame::runSearchOnF3(Key, btnPesquisaServico); }

void TF_CteDetalheServico::btnPesquisaServicoClick()
{
    // Set before the search opens, so SQL holds the statement even when no code is chosen.
    SQL = material_->entity().searchSql;
    material_->search();
}

} // namespace cte
