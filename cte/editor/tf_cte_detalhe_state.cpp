// Which tabs and inputs of the CTe editor are open: by finality, category, service type, release state and
// origin; and the check of the taker document's CNPJ.
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "frame/routines/database_routines.h"
#include "platform/db/query.h"
#include "platform/ui/custom_calc_edit.h"
#include "platform/ui/custom_edit.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"

namespace cte {

using namespace editor_detail;

namespace {

// A flag of the CTe's category (0 for no category).
int categoryFlag(const char* column, const QVariant& category)
{
    // A result that is null or not a number becomes 0 through toInt, so the callers' comparison
    // with 1 keeps the tab closed unless the flag is exactly 1.
    return frame::BuscaValorCampo(QStringLiteral("TALMO_FIS.CATEGORIA_CTE"), QLatin1String(column),
                                  QStringLiteral("ID_CATEGORIA_CTE"), QString(), category)
        .toInt();
}

} // namespace

// Runs on both the close-up and the exit of the finality box, so it has to give the same result
// when repeated. The finality picks the tabs, the category then decides about the billing tab, and
// the referenced key is shown or hidden last. For example, finality 2 shows just the annulment tab
// of the four and hides the subcontracting and referenced-key inputs.
void TF_CteDetalhe::aplicaFinalidadeEmissao()
{
    const int finalidade = int(field("TIPO_CTE").asInteger());
    const auto show = [this](bool normal, bool substituicao, bool complemento, bool anulacao) {
        tbsCteNormal->setTabVisible(normal);
        tbsCteSubstituicao->setTabVisible(substituicao);
        tbsCteComplementoValores->setTabVisible(complemento);
        tbsCteAnulacaoValores->setTabVisible(anulacao);
    };
    switch (finalidade) {
    case 0:
        show(true, false, false, false);
        exibeAbaSubContratacao();
        break;
    case 1:
        show(false, false, true, false);
        habilitaPartesComplemento();
        exibeAbaSubContratacao();
        break;
    case 2:
        show(false, false, false, true);
        tbsDespesaSubContratacao->setTabVisible(false);
        break;
    case 3:
        show(true, true, false, false);
        tbsDespesaSubContratacao->setTabVisible(false);
        break;
    default: break;
    }
    // A substitute is made only by the register's substitution process.
    if (finalidade == 3 && F_Cte.v_origem != QLatin1String("S")) {
        const db::Field& tipo = field("TIPO_CTE");
        // A new row counts as changed whatever it held. In edit state a stored 3 that is still 3
        // passes, while a change from 0 to 3 is refused. In other states nothing is refused.
        const bool changed =
            inserting()
            || (F_Cte.MainTable->state() == db::DatasetState::Edit && tipo.value().toInt() != tipo.oldValue().toInt());
        if (changed) {
            warn(QStringLiteral("Atenção! Esta operação é Permitida Somente no Cadastro de Viagem."));
            // The reset must come before the abort, which does not return.
            field("TIPO_CTE").setValue(0);
            ui::abort();
        }
    }
    TabSheetCobranca->setTabVisible(categoryFlag("GERAR_CONTAS_RECEBER", field("ID_CATEGORIA_CTE").value()) == 1);
    // An annulment takes its key on its own tab, and mirrorKey copies it into the hidden
    // referenced column.
    exibeChaveAcessoReferenciada(finalidade != 2);
}

void TF_CteDetalhe::dbeFinalidadeEmissaoCloseUp() { aplicaFinalidadeEmissao(); }

void TF_CteDetalhe::dbeFinalidadeEmissaoExit() { aplicaFinalidadeEmissao(); }

void TF_CteDetalhe::exibeAbaSubContratacao()
{
    // Called for finalities 0 and 1, where the category decides. Finalities 2 and 3 close the tab
    // without asking the category.
    tbsDespesaSubContratacao->setTabVisible(
        categoryFlag("GERAR_CONTA_CORRENTE_ENTIDADE", field("ID_CATEGORIA_CTE").value()) == 1);
}

void TF_CteDetalhe::exibeChaveAcessoReferenciada(bool visible)
{
    lblChaveAcessoReferenciada->setVisible(visible);
    dbeChaveAcessoReferenciada->setVisible(visible);
}

void TF_CteDetalhe::bloqueiaControles(ui::Control* Container, bool open)
{
    if (!Container)
        return;
    const QColor face = colour(open ? "clWhite" : "clMenu");
    for (ui::Control* child : Container->controls()) {
        // Tag 1 exempts a control from opening, not from closing. The continue also skips its
        // children, so a tagged container keeps its whole content as it was.
        if (open && child->tag == 1)
            continue;
        // Children are handled before their container. A plain panel matches no case below and
        // stays enabled itself, while the inputs inside it change.
        if (child->controlCount() > 0)
            bloqueiaControles(child, open);
        switch (child->kind()) {
        case ui::ControlKind::Edit:
        case ui::ControlKind::DBEdit:
        case ui::ControlKind::DateEdit:
            child->setEnabled(open);
            // A read-only edit keeps its own colour, so one made by shownEdit stays in menu colour
            // even when the window opens.
            if (!child->readOnly())
                child->setColor(face);
            break;
        case ui::ControlKind::Button:
        case ui::ControlKind::SpeedButton:
        case ui::ControlKind::RadioGroup:
        case ui::ControlKind::CheckBox:
        case ui::ControlKind::RadioButton:
        case ui::ControlKind::DBCheckBox:
        case ui::ControlKind::DBRadioGroup:
        case ui::ControlKind::DBDateEdit:
        case ui::ControlKind::DBLookupComboBox: child->setEnabled(open); break;
        default:
            // memos and number edits
            if (dynamic_cast<ui::CustomEdit*>(child) || dynamic_cast<ui::CustomCalcEdit*>(child))
                child->setEnabled(open);
            break;
        }
    }
}

void TF_CteDetalhe::atualizaEstadoFechado()
{
    const bool fechado = field("FECHADO").asInteger() == 1;
    b_Fechar->setCaption(fechado ? QStringLiteral("Retornar Digitação") : QStringLiteral("Liberar Emissão"));
    // This pass may enable the parties' inputs, so the complement's locking has to follow it.
    bloqueiaControles(pnlPrincipal, openForInput());
    // opening the window keeps a complement CTe's parties locked
    if (openForInput() && finalidadeDaLista() == 1)
        habilitaPartesComplemento();
}

void TF_CteDetalhe::dbeTipoServicoCloseUp() { showPreviousDocumentsTab(); }

void TF_CteDetalhe::dbeCNPJEmitenteExit()
{
    db::Field& cnpj = field("CTESUB_CNPJ");
    QString typed, digits;
    // Letters count as typed but not as digits: "12.345.678/0001" has 12 digits and is refused,
    // and so is "AB12", while a mask with nothing but points, slash and blanks passes.
    for (const QChar c : cnpj.asString()) {
        if (c.isLetterOrNumber())
            typed += c;
        if (c.isDigit())
            digits += c;
    }
    // a masked field keeps its literals and blanks: nothing typed is nothing to check
    if (typed.isEmpty() || digits.size() >= 14)
        return;
    // Cleared first, because refuse never returns.
    cnpj.clear();
    refuse(QStringLiteral("É necessário informar um CNPJ válido com 14 digitos! Por favor verifique!"));
}

} // namespace cte
