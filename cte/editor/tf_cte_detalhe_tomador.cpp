// The tab "Tomador": who takes the service, the taker's data and address.
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "frame/bases/lookup_field.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"

namespace cte {

using namespace editor_detail;

// Builds the taker tab and keeps it in step with the chosen role. The radio group is bound to
// TOMADOR_PAPEL of the main row, and buildParty fills the panel whose entity edit and search
// button are then hooked to the handlers below. Those handlers pass the Tomador party, or its
// button, on to routines of the form and of F_Cte. A change of role locks or frees the panel and,
// for the two roles without a taker of their own, clears the taker's columns in the row being
// edited.
void TF_CteDetalhe::buildTabTomador()
{
    rdgPapelTomador =
        new ui::DBRadioGroup(tbsTomador, QStringLiteral("rdgPapelTomador"), QStringLiteral("Tomador do Serviço"));
    rdgPapelTomador->setItems({QStringLiteral("Remetente"), QStringLiteral("Expedidor"), QStringLiteral("Recebedor"),
                               QStringLiteral("Destinatário"), QStringLiteral("Outros")});
    // Pairs with the captions by position, so both lists must keep the same order: "Recebedor" is
    // third and stores "2".
    rdgPapelTomador->values = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                               QStringLiteral("4")};
    rdgPapelTomador->setColumns(5);
    rdgPapelTomador->setDataSource(F_Cte.DS_MainTable);
    rdgPapelTomador->setDataField(QStringLiteral("TOMADOR_PAPEL"));
    rdgPapelTomador->setAlign(ui::Align::Top);
    rdgPapelTomador->onChange = [this] { rdgPapelTomadorPropertiesChange(); };

    pnlDadosTomador = new ui::Panel(tbsTomador, QStringLiteral("pnlDadosTomador"));
    pnlDadosTomador->setAlign(ui::Align::Client);
    pnlDadosTomador->setBevelOuter(ui::Bevel::None);
    // Must come before the three handlers below, which need the party's edit and button to exist.
    buildParty(pnlDadosTomador, Tomador);
    edtTomadorEntidade->onExit = [this] { edtTomadorEntidadeExit(); };
    edtTomadorEntidade->onKeyDown = [this](int& key, ui::ShiftState) { edtTomadorEntidadeKeyDown(key); };
    btnPesquisaTomadorEntidade->onClick = [this] { btnPesquisaTomadorEntidadeClick(); };
}

void TF_CteDetalhe::btnPesquisaTomadorEntidadeClick()
{
    // SQL is a member of the form, so it is set to this party's statement before each search.
    SQL = partyField_[Tomador]->entity().searchSql;
    partyField_[Tomador]->search();
}

void TF_CteDetalhe::edtTomadorEntidadeKeyDown(int& Key) { F_Cte.ApertaF3(Key, btnPesquisaTomadorEntidade); }

void TF_CteDetalhe::edtTomadorEntidadeExit() { parteExit(Tomador); }

void TF_CteDetalhe::rdgTomadorEndTipoPropertiesChange() { tipoEnderecoChange(Tomador); }

// Sender or dispatcher as taker: no taker of its own (its code, name and address cleared, the panel locked).
// Any other role opens the panel and leaves the data.
void TF_CteDetalhe::rdgPapelTomadorPropertiesChange()
{
    // Outside an edit or insert the role also changes when another row is shown; leaving here
    // keeps that from clearing stored data.
    const db::DatasetState state = F_Cte.MainTable->state();
    if (!visible() || (state != db::DatasetState::Edit && state != db::DatasetState::Insert))
        return;
    // The null and blank tests come first so that an unset role is not read as 0, which is
    // "Remetente" and would lock the panel.
    const db::Field& papel = field("TOMADOR_PAPEL");
    const bool semTomador =
        !papel.isNull() && !papel.asString().trimmed().isEmpty() && (papel.asInteger() == 0 || papel.asInteger() == 1);
    pnlDadosTomador->setEnabled(!semTomador);
    edtTomadorEntidade->setReadOnly(semTomador);
    edtTomadorEntidade->setColor(colour(semTomador ? "clMenu" : "clWindow"));
    if (!semTomador)
        return;
    for (const char* column :
         {"TOMADOR_CODIGO_ENTIDADE", "NOME_TOMADOR_ENT", "TOMADOR_CEP", "TOMADOR_LOGRADOURO", "TOMADOR_NUMERO",
          "TOMADOR_BAIRRO", "TOMADOR_CIDADE", "TOMADOR_UF", "TOMADOR_PAIS", "TOMADOR_ID_ENTIDADE"}) {
        // only what holds a value, so that an unchanged row stays unchanged
        db::Field& f = field(column);
        if (!f.isNull())
            f.clear();
    }
}

} // namespace cte
