/*
 * Lists the return reasons of one state, active or inactive, and passes each insertion, change and
 * deletion to a detail form that works on this same query. Q_MotivoDevolucao runs with cached
 * updates, and UpdateSQL1 supplies the statements that write its rows. The state is bound as ATIVO
 * whenever the query opens, so a new choice takes effect only through Reabre. The detail form is
 * created in FormCreate and freed in FormDestroy, and the button handlers do nothing while it is
 * null.
 */
#include "finance/receivable/tf_motivo_devolucao.h"
#include "finance/receivable/tf_motivo_devolucao_detalhe.h"
#include "frame/routines/database_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/update_sql.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"

namespace finance {

namespace {

// Must give the same words as the CASE expressions of the select; otherwise a row would read one
// way after posting and another after the list is reopened.
QString simNao(const db::Field& f) { return f.asInteger() != 0 ? QStringLiteral("Sim") : QStringLiteral("Não"); }

} // namespace

TF_MotivoDevolucao::TF_MotivoDevolucao(ui::Form* owner)
    : frame::TF_EntryGrid2(owner, QStringLiteral("F_MotivoDevolucao"))
{
    setCaption(QStringLiteral("Motivo Devolução"));

    Q_MotivoDevolucao = add(new db::Query(QStringLiteral("Q_MotivoDevolucao")));
    // The columns from GERA_ENTRADA_ESTOQUE to INSTRUCAO_COBRANCA_SEM_ENVIO are only read: neither
    // the insert nor the update statement below names them, so a value set in them here would not
    // reach the table.
    Q_MotivoDevolucao->setSql(db::sqlLines(uR"sql(
        SELECT /*PRG#5134*/ M.CODIGO_MOTIVO_DEVOLUCAO_VENDA, M.DESCRICAO, M.QUEBRA_PESO,
               CASE WHEN M.QUEBRA_PESO = 0 THEN 'Não' ELSE 'Sim' END DESCRICAO_QUEBRA_PESO,
               M.CONFIRMAR_MOTIVO,
               CASE WHEN M.CONFIRMAR_MOTIVO = 0 THEN 'Não' ELSE 'Sim' END DESCRICAO_CONFIRMAR,
               M.ID_SETOR_OCORRENCIA_DEVOLUCAO, M.ATIVO, M.GERA_ENTRADA_ESTOQUE, M.EFETUA_ABATIMENTO_TITULO,
               M.CODIGO_BAIXA_DEVOLUCAO, M.DEDUZIR_COTA_VENDA, M.GERA_DEBITO_COMISSAO_AGENTE,
               M.INSTRUCAO_COBRANCA_COM_ENVIO, M.INSTRUCAO_COBRANCA_SEM_ENVIO
          FROM TALMO_VEN.MOTIVO_DEVOLUCAO_VENDA M
         WHERE M.ATIVO = :ATIVO
        /* Clausula ORDER BY */
         ORDER BY M.CODIGO_MOTIVO_DEVOLUCAO_VENDA
        )sql"));
    // upd_ owns the object; UpdateSQL1 and the query's updateObject are plain pointers to it and
    // must not outlive it.
    upd_ = std::make_unique<db::UpdateSql>(QStringLiteral("UpdateSQL1"));
    UpdateSQL1 = upd_.get();
    UpdateSQL1->insertSql = db::sqlLines(uR"sql(
        INSERT /*PRG#5134*/ INTO TALMO_VEN.MOTIVO_DEVOLUCAO_VENDA
          (CODIGO_MOTIVO_DEVOLUCAO_VENDA, DESCRICAO, QUEBRA_PESO, CONFIRMAR_MOTIVO, ID_SETOR_OCORRENCIA_DEVOLUCAO, ATIVO)
        VALUES
          (:CODIGO_MOTIVO_DEVOLUCAO_VENDA, :DESCRICAO, :QUEBRA_PESO, :CONFIRMAR_MOTIVO, :ID_SETOR_OCORRENCIA_DEVOLUCAO,
           :ATIVO)
        )sql");
    // The row is found by its OLD_ key and the key is absent from the SET list, so an edit cannot
    // change the code of a reason.
    UpdateSQL1->modifySql = db::sqlLines(uR"sql(
        UPDATE /*PRG#5134*/ TALMO_VEN.MOTIVO_DEVOLUCAO_VENDA
           SET DESCRICAO = :DESCRICAO, QUEBRA_PESO = :QUEBRA_PESO, CONFIRMAR_MOTIVO = :CONFIRMAR_MOTIVO,
               ID_SETOR_OCORRENCIA_DEVOLUCAO = :ID_SETOR_OCORRENCIA_DEVOLUCAO, ATIVO = :ATIVO
         WHERE CODIGO_MOTIVO_DEVOLUCAO_VENDA = :OLD_CODIGO_MOTIVO_DEVOLUCAO_VENDA
        )sql");
    UpdateSQL1->deleteSql = {QStringLiteral("DELETE /*PRG#5134*/ FROM TALMO_VEN.MOTIVO_DEVOLUCAO_VENDA "
                                            "WHERE CODIGO_MOTIVO_DEVOLUCAO_VENDA = :OLD_CODIGO_MOTIVO_DEVOLUCAO_VENDA")};
    Q_MotivoDevolucao->setCachedUpdates(true);
    Q_MotivoDevolucao->updateObject = UpdateSQL1;
    // Bound in beforeOpen, so each opening takes the radio group's current choice, whoever asks
    // for it.
    Q_MotivoDevolucao->beforeOpen = [this](db::Dataset&) {
        Q_MotivoDevolucao->params().setValue(QStringLiteral("ATIVO"), ativoEscolhido());
    };
    Q_MotivoDevolucao->afterInsert = [this](db::Dataset& d) { Q_MotivoDevolucaoAfterInsert(d); };
    Q_MotivoDevolucao->beforePost = [this](db::Dataset& d) { Q_MotivoDevolucaoBeforePost(d); };
    MainTable = Q_MotivoDevolucao;
    DS_MotivoDevolucao = add(new db::DataSource(QStringLiteral("DS_MotivoDevolucao"), Q_MotivoDevolucao));

    pnlFiltro = new ui::Panel(this, QStringLiteral("pnlFiltro"));
    pnlFiltro->setAlign(ui::Align::Top);
    pnlFiltro->setBevelOuter(ui::Bevel::None);
    rdgAtivos = new ui::RadioGroup(pnlFiltro, QStringLiteral("rdgAtivos"), QStringLiteral("Situação"));
    rdgAtivos->setItems({QStringLiteral("Ativo"), QStringLiteral("Inativo")});
    rdgAtivos->setColumns(2);
    rdgAtivos->setItemIndex(0);
    rdgAtivos->setWidth(220);
    rdgAtivos->onClick = [this] { rdgAtivosClick(); };
    pnlFiltro->addSpace();

    DBGrid1 = new ui::DBGrid(this, QStringLiteral("DBGrid1"));
    DBGrid1->setAlign(ui::Align::Client);
    DBGrid1->setDataSource(DS_MotivoDevolucao);
    DBGrid1->setEditing(false);
    const std::pair<const char*, const char*> colunas[] = {{"CODIGO_MOTIVO_DEVOLUCAO_VENDA", "Código"},
                                                           {"DESCRICAO", "Descrição"},
                                                           {"DESCRICAO_QUEBRA_PESO", "Quebra de Peso"},
                                                           {"DESCRICAO_CONFIRMAR", "Confirmar Motivo"}};
    for (const auto& [campo, titulo] : colunas)
        DBGrid1->addColumn(QLatin1String(campo), QString::fromUtf8(titulo))->setReadOnly(true);
    DBGrid1->onTitleClick = [this](ui::GridColumn& c) { OnCliqueTitulo(&c); };
    // The grid does not edit in place; a double click goes through B_AlteraClick and its test for
    // an empty list.
    DBGrid1->onCellDblClick = [this](int, ui::GridColumn&) { B_AlteraClick(); };
    Grid = DBGrid1;
    B_Print->setEnabled(true);
    setSize(620, 420);
}

// Defined here and not in the header, because unique_ptr needs the complete UpdateSql to delete it
// and the header only declares that class.
TF_MotivoDevolucao::~TF_MotivoDevolucao() = default;

void TF_MotivoDevolucao::FormCreate()
{
    TF_EntryGrid2::FormCreate();
    // If the detail form cannot be built, the list still opens for reading: the pointer stays null
    // and the handlers for new, change and delete test it first.
    try {
        F_MotivoDevolucaoDetalhe = ui::createForm<TF_MotivoDevolucaoDetalhe>(this);
    } catch (...) {
        F_MotivoDevolucaoDetalhe = nullptr;
    }
}

void TF_MotivoDevolucao::FormShow()
{
    TF_EntryGrid2::FormShow();
    Reabre();
}

void TF_MotivoDevolucao::FormDestroy()
{
    TF_EntryGrid2::FormDestroy();
    if (F_MotivoDevolucaoDetalhe) {
        F_MotivoDevolucaoDetalhe->free();
        F_MotivoDevolucaoDetalhe = nullptr;
    }
}

// Only index 1, "Inativo", gives 0. Index 0 gives 1, and so would -1, when nothing is chosen.
int TF_MotivoDevolucao::ativoEscolhido() const { return rdgAtivos->itemIndex() == 1 ? 0 : 1; }

// The close is needed because ATIVO is bound only when the query opens. The detail form calls this
// too once its own close is final, so the list shows what was saved.
void TF_MotivoDevolucao::Reabre()
{
    Q_MotivoDevolucao->close();
    Q_MotivoDevolucao->open();
}

void TF_MotivoDevolucao::rdgAtivosClick()
{
    Reabre();
    if (DBGrid1->canFocus())
        DBGrid1->setFocus();
}

void TF_MotivoDevolucao::B_NovoClick()
{
    if (F_MotivoDevolucaoDetalhe)
        F_MotivoDevolucaoDetalhe->NovoRegistro(Q_MotivoDevolucao);
}

void TF_MotivoDevolucao::B_AlteraClick()
{
    // A closed or empty list has no current row to hand over.
    if (F_MotivoDevolucaoDetalhe && Q_MotivoDevolucao->active() && !Q_MotivoDevolucao->isEmpty())
        F_MotivoDevolucaoDetalhe->AlteraRegistro(Q_MotivoDevolucao);
}

void TF_MotivoDevolucao::B_ExcluiClick()
{
    if (F_MotivoDevolucaoDetalhe && Q_MotivoDevolucao->active() && !Q_MotivoDevolucao->isEmpty())
        F_MotivoDevolucaoDetalhe->ExcluiRegistro(Q_MotivoDevolucao);
}

void TF_MotivoDevolucao::Q_MotivoDevolucaoAfterInsert(db::Dataset&)
{
    db::Query& q = *Q_MotivoDevolucao;
    // The key is drawn when the row is inserted, not when it is saved, so a cancelled insertion
    // leaves a gap in the codes.
    q.fieldByName(QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_VENDA"))
        .setValue(frame::ProximoValorSequencia(QStringLiteral("TALMO_VEN.SQ_MOTIVO_DEVOLUCAO_VENDA")));
    q.fieldByName(QStringLiteral("QUEBRA_PESO")).setValue(0);
    q.fieldByName(QStringLiteral("CONFIRMAR_MOTIVO")).setValue(1);
    // Both texts are set to match the flags above: CONFIRMAR_MOTIVO 1 reads "Sim", QUEBRA_PESO 0
    // reads "Não".
    q.fieldByName(QStringLiteral("DESCRICAO_CONFIRMAR")).setValue(QStringLiteral("Sim"));
    q.fieldByName(QStringLiteral("DESCRICAO_QUEBRA_PESO")).setValue(QStringLiteral("Não"));
    // A new reason starts active even while the inactive ones are listed; unless the user clears
    // the flag, it is missing from that list after the next Reabre.
    q.fieldByName(QStringLiteral("ATIVO")).setValue(1);
}

void TF_MotivoDevolucao::Q_MotivoDevolucaoBeforePost(db::Dataset&)
{
    db::Query& q = *Q_MotivoDevolucao;
    // Derived again at each post: a flag changed from 0 to 1 would otherwise still read "Não" in
    // its row.
    q.fieldByName(QStringLiteral("DESCRICAO_QUEBRA_PESO")).setValue(simNao(q.fieldByName(QStringLiteral("QUEBRA_PESO"))));
    q.fieldByName(QStringLiteral("DESCRICAO_CONFIRMAR"))
        .setValue(simNao(q.fieldByName(QStringLiteral("CONFIRMAR_MOTIVO"))));
}

} // namespace finance
