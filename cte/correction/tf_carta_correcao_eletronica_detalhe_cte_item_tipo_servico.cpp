// The item editor's service type: the CTe's beside the new one from the fixed list, and its row.
#include "cte/correction/tf_carta_correcao_eletronica_cte.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/label.h"
#include "platform/ui/placed_panel.h"

namespace cte {

namespace {

// A control where the panel puts it, at its own size (the kit fixes a control's set size).
void poeTipoServico(ui::Control* c, int left, int top, int width, int height)
{
    c->setSize(width, height);
    ui::place(c, left, top, width, height);
}

} // namespace

// Builds both sides of the service type group. pnlTipoServicoAtual and pnlTipoServicoNovo must
// already exist, and preparaTipoServicoCCe needs the query and the combo box made here.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::construirTipoServico()
{
    // The list is made of constants in the SQL and reads no table, so a new service type has to be
    // added here.
    Q_TipoServicoNovo = add(new db::Query(QStringLiteral("Q_TipoServicoNovo"), QStringLiteral("Data_Base")));
    Q_TipoServicoNovo->setSql(db::sqlLines(uR"sql(
        SELECT T.CODIGO_SERVICO, T.DESCRICAO_SERVICO
          FROM (VALUES (0, 'Normal'),
                       (1, 'Subcontratação'),
                       (2, 'Redespacho'),
                       (3, 'Redespacho Intermediário'),
                       (4, 'Vinculado a Multimodal')) T (CODIGO_SERVICO, DESCRICAO_SERVICO)
         ORDER BY T.CODIGO_SERVICO
        )sql"));
    DS_TipoServicoNovo = add(new db::DataSource(QStringLiteral("DS_TipoServicoNovo"), Q_TipoServicoNovo));

    auto* atual = new ui::PlacedPanel(pnlTipoServicoAtual, QStringLiteral("pnlTipoServicoAtualCampos"));
    atual->setBevelOuter(ui::Bevel::None);
    atual->setAlign(ui::Align::Client);
    poeTipoServico(new ui::Label(atual, QString(), QStringLiteral("Tipo do Serviço")), 6, 11, 100, 18);
    cbb_tiposervicoatual = new ui::ComboBox(atual, QStringLiteral("cbb_tiposervicoatual"));
    // For display only: the value that is compared comes from rTipoServicoAtual, not from this
    // box's text.
    cbb_tiposervicoatual->setEnabled(false);
    cbb_tiposervicoatual->setFontColor(QColor(Qt::gray));
    poeTipoServico(cbb_tiposervicoatual, 110, 8, 240, 23);

    auto* novo = new ui::PlacedPanel(pnlTipoServicoNovo, QStringLiteral("pnlTipoServicoNovoCampos"));
    novo->setBevelOuter(ui::Bevel::None);
    novo->setAlign(ui::Align::Client);
    poeTipoServico(new ui::Label(novo, QString(), QStringLiteral("Tipo do Serviço")), 6, 11, 100, 18);
    dblkcbb_tiposerviconovo = new ui::DBLookupComboBox(novo, QStringLiteral("dblkcbb_tiposerviconovo"));
    // The user sees the description while the row is identified by its code. DS_TipoServicoNovo
    // must therefore be created before this point.
    dblkcbb_tiposerviconovo->setListSource(DS_TipoServicoNovo);
    dblkcbb_tiposerviconovo->setKeyField(QStringLiteral("CODIGO_SERVICO"));
    dblkcbb_tiposerviconovo->setListField(QStringLiteral("DESCRICAO_SERVICO"));
    poeTipoServico(dblkcbb_tiposerviconovo, 110, 8, 240, 23);
    dblkcbb_tiposerviconovo->onExit = [this] { dblkcbb_tiposerviconovoExit(); };
}

// Needs Q_CTe open on the CTe being corrected, since both the text shown and the current code are
// read from its row.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::preparaTipoServicoCCe()
{
    // Closed first so that the list is read afresh each time the group is prepared.
    Q_TipoServicoNovo->close();
    Q_TipoServicoNovo->open();
    cbb_tiposervicoatual->setText(
        F_CartaCorrecaoEletronicaCTe.Q_CTe->fieldByName(QStringLiteral("DESCRICAO_TIPO_SERVICO")).asString());
    carregaTipoServicoAtual();
}

void TF_CartaCorrecaoEletronicaDetalheCTeItem::carregaTipoServicoAtual()
{
    rTipoServicoAtual.idServico =
        F_CartaCorrecaoEletronicaCTe.Q_CTe->fieldByName(QStringLiteral("TIPO_SERVICO")).asFloat();
}

// Takes the code from the row Q_TipoServicoNovo stands on, not from the lookup box itself, so the
// query must be open and on the chosen row.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::carregaNovoTipoServico()
{
    rTipoServicoNovo.idServico = Q_TipoServicoNovo->fieldByName(QStringLiteral("CODIGO_SERVICO")).asFloat();
}

void TF_CartaCorrecaoEletronicaDetalheCTeItem::dblkcbb_tiposerviconovoExit() { carregaNovoTipoServico(); }

void TF_CartaCorrecaoEletronicaDetalheCTeItem::gravaTipoServico()
{
    // Read again at saving, so the record does not depend on the lookup's exit having run after
    // the last choice.
    carregaNovoTipoServico();
    // The 1 and the 0 stand where gravaVeiculo passes the item number and the row key. The service
    // type is a single column of the CTe's own row, so there is no numbered child row to point to.
    gravaSubCampo(QStringLiteral("TIPO_SERVICO"), cce_item::Tipo::Numero, rTipoServicoAtual.idServico,
                  rTipoServicoNovo.idServico, 1, 0);
}

} // namespace cte
