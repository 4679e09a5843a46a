/*
 * Edits one cargo quantity, a unit code and an amount, in the row supplied by the CT-e editor. The
 * unit is typed or picked from a fixed list; leaving the edit brings the code to two digits and
 * shows the matching name. The lookup field ties edit, button and name together, and the handlers
 * here work through it.
 */
#include "cte/editor/dialogs/tf_cte_detalhe_carga.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "frame/bases/lookup_field.h"
#include "platform/db/dataset.h"
#include "platform/db/sql_text.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"

namespace cte {

using namespace editor_detail;

TF_CteDetalheCarga* F_CteDetalheCarga = nullptr;

namespace {

// The units come from literals selected from DUAL, so no table is read. Only searchSql is set;
// names for typed codes come from nomeUnidadeMedida, and the two must agree when a unit is added.
frame::LookupEntity unitsOfMeasure()
{
    frame::LookupEntity e;
    e.searchSql = db::sqlText(uR"sql(
        SELECT '00' "Código", 'M3' "Descrição" FROM DUAL
        UNION ALL SELECT '01', 'KG' FROM DUAL
        UNION ALL SELECT '02', 'TON' FROM DUAL
        UNION ALL SELECT '03', 'UNIDADE' FROM DUAL
        UNION ALL SELECT '04', 'LITROS' FROM DUAL
        UNION ALL SELECT '05', 'MMBTU' FROM DUAL
        )sql");
    return e;
}

// "00" formatting of a whole number; false for a text that is none.
bool twoDigits(const QString& text, QString& formatted)
{
    bool ok = false;
    // Fails for texts such as "KG", which the caller then leaves as typed.
    const qlonglong n = text.toLongLong(&ok);
    if (!ok)
        return false;
    // The sign is set apart so that the padding counts digits only: "5" gives "05", "-5" gives
    // "-05", and "123" stays "123".
    formatted = QStringLiteral("%1").arg(qAbs(n), 2, 10, QLatin1Char('0'));
    if (n < 0)
        formatted.prepend(u'-');
    return true;
}

} // namespace

TF_CteDetalheCarga::TF_CteDetalheCarga(TF_CteDetalhe& editor)
    : frame::TF_DetailGrid5(nullptr, QStringLiteral("F_CteDetalheCarga"))
    , carga_(editor.DS_CteCarga)
{
    setCaption(QStringLiteral("Detalhe CT-e Carga"));
    pnlDados = new ui::Panel(this, QStringLiteral("pnlDados"));
    pnlDados->setAlign(ui::Align::Client);
    pnlDados->setBevelOuter(ui::Bevel::None);
    pnlDados->setMargins(8);

    lblUnidadeMedida = label(pnlDados, "lblUnidadeMedida", "Unidade Medida");
    unidade_ = new frame::LookupField(
        pnlDados,
        {QStringLiteral("edtUnidadeMedida"), QStringLiteral("btnPesquisaUnidadeMedida"),
         QStringLiteral("txtUnidadeMedida")},
        unitsOfMeasure(),
        {carga_, QStringLiteral("CODIGO_UNIDADE_MEDIDA"), QStringLiteral("DESCRICAO_UNIDADE_MEDIDA")});
    // The cast relies on the lookup field building a data-bound edit, as the column names passed
    // above ask for.
    edtUnidadeMedida = static_cast<ui::DBEdit*>(unidade_->edit());
    edtUnidadeMedida->setWidth(50);
    edtUnidadeMedida->setCharCase(ui::CharCase::Upper);
    // The listed codes are all two characters long.
    edtUnidadeMedida->setMaxLength(2);
    btnPesquisaUnidadeMedida = unidade_->button();
    txtUnidadeMedida = static_cast<ui::DBText*>(unidade_->label());
    txtUnidadeMedida->setWidth(160);
    edtUnidadeMedida->onExit = [this] { edtUnidadeMedidaExit(); };
    edtUnidadeMedida->onKeyDown = [this](int& key, ui::ShiftState) { edtUnidadeMedidaKeyDown(key); };
    btnPesquisaUnidadeMedida->onClick = [this] { btnPesquisaUnidadeMedidaClick(); };
    pnlDados->addSpace();

    pnlDados->newRow();
    lblQuantidade = label(pnlDados, "lblQuantidade", "Quantidade");
    edtQuantidade = dbEdit(pnlDados, "edtQuantidade", carga_, "QUANTIDADE", 130);
    pnlDados->addSpace();

    lblUnidadeMedida->setFocusControl(edtUnidadeMedida);
    lblQuantidade->setFocusControl(edtQuantidade);
    setActiveControl(edtUnidadeMedida);
    setSize(420, 150);
}

void TF_CteDetalheCarga::FormShow()
{
    TF_DetailGrid5::FormShow();
    if (edtUnidadeMedida->canFocus())
        edtUnidadeMedida->setFocus();
}

void TF_CteDetalheCarga::edtUnidadeMedidaExit()
{
    // The exit can fire while no row is open, and then there is nothing to format.
    db::Dataset* row = carga_->dataSet();
    if (!row || !row->active())
        return;
    const QString typed = row->fieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).asString().trimmed();
    if (typed.isEmpty())
        return;
    QString codigo;
    if (!twoDigits(typed, codigo)) {
        // The name is removed so that the one of an earlier code does not stand beside a text that
        // is no number.
        unidade_->clearDescription();
        return;
    }
    // Writes only when the text differs: "5" becomes "05", but "05" is not set again, so passing
    // through the edit does not change the row.
    if (codigo != row->fieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).asString())
        unidade_->setCode(codigo);
    const QString nome = TF_CteDetalhe::nomeUnidadeMedida(codigo);
    // A number outside the list, such as "07", keeps its code but shows no name.
    if (nome.isEmpty())
        unidade_->clearDescription();
    else
        unidade_->setDescription(nome);
}

void TF_CteDetalheCarga::edtUnidadeMedidaKeyDown(int& Key) { frame::runSearchOnF3(Key, btnPesquisaUnidadeMedida); }

void TF_CteDetalheCarga::btnPesquisaUnidadeMedidaClick()
{
    // Keeps the statement in SQL before the search opens.
    SQL = unidade_->entity().searchSql;
    unidade_->search();
}

} // namespace cte
