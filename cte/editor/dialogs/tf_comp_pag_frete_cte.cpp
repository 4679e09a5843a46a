/*
 * Edits one freight payment component: its type, value and description. The controls are bound to
 * the data source borrowed from the payment window, so the changes go into that window's current
 * row. The chosen type decides whether the description may be typed, and lcbTipoCloseUp applies
 * that rule both on showing the window and after each choice.
 */
#include "cte/editor/dialogs/tf_comp_pag_frete_cte.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/editor/dialogs/tf_pagamento_frete_cte_detalhe.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/types.h"
#include "platform/ui/panel.h"

namespace cte {

using namespace editor_detail;

TF_CompPagFreteCTe::TF_CompPagFreteCTe(TF_PagamentoFreteCTe_Detalhe& pagamento)
    : frame::TF_DetailGrid5(&pagamento, QStringLiteral("F_CompPagFreteCTe"))
    , componente_(pagamento.DS_ComponentesPagFrete)
{
    setCaption(QStringLiteral("Detalhes Componentes do Pagamento do Frete"));
    setBorderStyle(ui::BorderStyle::Dialog);
    setPosition(ui::Position::OwnerFormCenter);

    Q_TipoComponente = add(new db::Query(QStringLiteral("Q_TipoComponente")));
    // DESCRITIVO joins code and text for the list, while CODIGO is what the row stores.
    Q_TipoComponente->setSql(db::sqlLines(uR"sql(
        SELECT V.CODIGO, V.DESCRICAO, V.CODIGO || ' - ' || V.DESCRICAO DESCRITIVO
          FROM TALMO_FIS.V_TIPO_COMPONENTE_FRETE V
         ORDER BY V.CODIGO
        )sql"));
    DS_TipoComponente = add(new db::DataSource(QStringLiteral("DS_TipoComponente"), Q_TipoComponente));

    auto* p = new ui::Panel(this, QStringLiteral("pnlComponente"));
    p->setAlign(ui::Align::Client);
    p->setBevelOuter(ui::Bevel::None);
    label(p, "lblTipo", "Tipo")->setWidth(110);
    lcbTipo = codeBox(p, "lcbTipo", componente_, "TIPO_COMPONENTE", DS_TipoComponente, "CODIGO", "DESCRITIVO", 300);
    lcbTipo->onCloseUp = [this] { lcbTipoCloseUp(); };
    // Leaving the box applies the rule too, since a type can be changed by keyboard without the
    // list closing up.
    lcbTipo->onExit = [this] { lcbTipoCloseUp(); };
    p->addSpace();
    p->newRow();
    label(p, "lblValorComponente", "Valor Componente")->setWidth(110);
    edtValorComponente = dbEdit(p, "edtValorComponente", componente_, "VALOR_COMPONENTE", 120);
    p->addSpace();
    p->newRow();
    label(p, "lblDescricao", "Descrição")->setWidth(110);
    edtDescricao = dbEdit(p, "edtDescricao", componente_, "DESCRICAO", 300);
    edtDescricao->setMaxLength(60);
    p->addSpace();

    setActiveControl(lcbTipo);
    setSize(460, 170);
}

void TF_CompPagFreteCTe::FormShow()
{
    TF_DetailGrid5::FormShow();
    // Closing first makes each showing read the types afresh.
    Q_TipoComponente->close();
    Q_TipoComponente->open();
    // Sets the description for the row just loaded, before the user touches the type.
    lcbTipoCloseUp();
}

void TF_CompPagFreteCTe::lcbTipoCloseUp()
{
    db::Dataset& row = *componente_->dataSet();
    const bool outro = row.fieldByName(QStringLiteral("TIPO_COMPONENTE")).asString() == QLatin1String("99");
    edtDescricao->setEnabled(outro);
    edtDescricao->setReadOnly(!outro);
    edtDescricao->setColor(colour(outro ? "clWindow" : "clMenu"));
    db::Field& descricao = row.fieldByName(QStringLiteral("DESCRICAO"));
    // A row that is only being browsed is not altered, and an empty description is not cleared
    // again.
    if (!outro && !descricao.isNull() && row.state() != db::DatasetState::Browse)
        descricao.clear();
}

} // namespace cte
