/*
 * Builds the dialog that edits one toll voucher in the row behind the editor's DS_CteValePedagio.
 * Its edits and combo boxes are bound straight to that row, so no code here copies values. The
 * form has two queries of its own that feed the combo boxes; the constructor sets their SQL, and
 * FormShow opens them each time the dialog is shown.
 */
#include "cte/editor/dialogs/tf_cte_detalhe_vale_pedagio.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/ui/panel.h"

namespace cte {

using namespace editor_detail;

TF_CteDetalheValePedagio* F_CteDetalheValePedagio = nullptr;

TF_CteDetalheValePedagio::TF_CteDetalheValePedagio(TF_CteDetalhe& editor)
    : frame::TF_DetailGrid5(nullptr, QStringLiteral("F_CteDetalheValePedagio"))
{
    setCaption(QStringLiteral("Detalhes CT-e Vale Pedagio"));
    Q_TipoValePedagio = add(new db::Query(QStringLiteral("Q_TipoValePedagio")));
    // TIPO joins code and description into the text for the list: code 2 with description ABC
    // gives "2 - ABC". Sorting is by CODIGO, not by that text.
    Q_TipoValePedagio->setSql(db::sqlLines(uR"sql(
        SELECT CODIGO, DESCRICAO, CODIGO || ' - ' || DESCRICAO TIPO
          FROM TALMO_FIS.V_TIPO_VALE_PEDAGIO
         ORDER BY CODIGO
        )sql"));
    DS_TipoValePedagio = add(new db::DataSource(QStringLiteral("DS_TipoValePedagio"), Q_TipoValePedagio));
    Q_CombinacaoVeicular = add(new db::Query(QStringLiteral("Q_CombinacaoVeicular")));
    Q_CombinacaoVeicular->setSql(db::sqlLines(uR"sql(
        SELECT CODIGO, DESCRICAO, CODIGO || ' - ' || DESCRICAO TIPO
          FROM TALMO_FIS.V_COMBINACAO_VEICULAR
         ORDER BY CODIGO
        )sql"));
    DS_CombinacaoVeicular = add(new db::DataSource(QStringLiteral("DS_CombinacaoVeicular"), Q_CombinacaoVeicular));

    db::DataSource* row = editor.DS_CteValePedagio;
    pnlDados = new ui::Panel(this, QStringLiteral("pnlDados"));
    pnlDados->setAlign(ui::Align::Client);
    pnlDados->setBevelOuter(ui::Bevel::None);
    pnlDados->setMargins(8);
    // Builds a label with its upper-case edit and links the two for focus. The label comes back
    // through the reference parameter and the edit as the result, so one call sets both members.
    // The controls are laid out in the order of the calls.
    const auto upper = [this, row](const char* labelName, const char* caption, const char* name, const char* column,
                                   int width, ui::Label*& lbl) {
        lbl = label(pnlDados, labelName, caption);
        ui::DBEdit* e = dbEdit(pnlDados, name, row, column, width);
        e->setCharCase(ui::CharCase::Upper);
        lbl->setFocusControl(e);
        return e;
    };
    edtCnpjFornecedor =
        upper("lblCnpjFornecedor", "CNPJ Fornecedor", "edtCnpjFornecedor", "CNPJ_FORNECEDOR", 150, lblCnpjFornecedor);
    edtNumeroComprovante = upper("lblNumeroComprovante", "Número Comprovante", "edtNumeroComprovante",
                                 "NUMERO_COMPROVANTE", 170, lblNumeroComprovante);
    pnlDados->addSpace();
    pnlDados->newRow();
    edtCnpjPagamento = upper("lblCnpjPagamento", "CNPJ Responsável Pagamento", "edtCnpjPagamento", "CNPJ_PAGAMENTO",
                             150, lblCnpjPagamento);
    edtValorValePedagio = upper("lblValorValePedagio", "Valor Vale Pedágio", "edtValorValePedagio",
                                "VALOR_VALE_PEDAGIO", 110, lblValorValePedagio);
    pnlDados->addSpace();
    pnlDados->newRow();
    lblTipo = label(pnlDados, "lblTipo", "Tipo");
    // Two columns named TIPO meet here: the first is the voucher row's column, which takes the
    // code, and the last is the list's joined text. CODIGO links them.
    lcbTipo = codeBox(pnlDados, "lcbTipo", row, "TIPO", DS_TipoValePedagio, "CODIGO", "TIPO", 170);
    lblTipo->setFocusControl(lcbTipo);
    lblCombinacaoVeicular = label(pnlDados, "lblCombinacaoVeicular", "Combinação Veicular");
    // Works as the type box does, but stores its code in COMBINACAO_VEICULAR.
    lcbCombinacaoVeicular = codeBox(pnlDados, "lcbCombinacaoVeicular", row, "COMBINACAO_VEICULAR",
                                    DS_CombinacaoVeicular, "CODIGO", "TIPO", 260);
    lblCombinacaoVeicular->setFocusControl(lcbCombinacaoVeicular);
    pnlDados->addSpace();

    setActiveControl(edtCnpjFornecedor);
    setSize(640, 180);
}

void TF_CteDetalheValePedagio::FormShow()
{
    TF_DetailGrid5::FormShow();
    for (db::Query* q : {Q_TipoValePedagio, Q_CombinacaoVeicular}) {
        // Closing first makes the open run the SELECT again, so a code added since the dialog was
        // last shown appears in the list. The constructor opens neither query, so without this
        // loop the boxes would have no entries.
        q->close();
        q->open();
    }
}

} // namespace cte
