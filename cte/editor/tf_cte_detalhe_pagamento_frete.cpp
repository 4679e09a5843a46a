// The page "Pagamento de Frete" of "Transporte": the CTe's freight payments, their update object,
// defaults and checks, and the payment window they open.
#include "cte/editor/detail_list.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/editor/dialogs/tf_pagamento_frete_cte_detalhe.h"
#include "cte/register/tf_cte.h"
#include "frame/routines/database_routines.h"
#include "platform/db/decimal.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/update_sql.h"
#include "platform/sys/finally.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include <QScopeGuard>

namespace cte {

using namespace editor_detail;

namespace {

// A field holding only spaces counts as empty, so blanks typed into bank, agency or key do not
// satisfy a check.
bool vazio(const db::Field& f) { return f.isNull() || f.asString().trimmed().isEmpty(); }

// Does not return: after the message, abort leaves the running operation. The checks that call it
// need no else, and the first one that fails is the only one shown.
[[noreturn]] void erro(const QString& text)
{
    ui::messageDlg(text, ui::mtError, ui::mbOK);
    ui::abort();
}

} // namespace

// Must finish before Q_PagamentoFrete is first opened, because the afterOpen handler set here uses
// buttons that are created further down.
void TF_CteDetalhe::setUpFreightPayments()
{
    // The five amounts and flags are stored with null as 0, as the list reads them.
    UPD_PagamentoFrete = add(new db::UpdateSql(QStringLiteral("UPD_PagamentoFrete")));
    // ANTECIPACAO_PARCELA gets the text '0' where the other four get the number 0;
    // Q_PagamentoFreteAfterInsert makes the same distinction.
    UPD_PagamentoFrete->insertSql = {
        QStringLiteral("INSERT INTO TALMO_FIS.CTE_PAGAMENTO_FRETE (ID_CTE_PAGAMENTO_FRETE, ID_CTE, "
                       "ID_RESPONSAVEL_PAGAMENTO, TIPO_PAGAMENTO, VALOR_TOTAL_FRETE, CNPJ_EPEF, CODIGO_BANCO, AGENCIA, "
                       "DIGITO_AGENCIA, CHAVE_PIX, VALOR_CONTRATO, VALOR_ADIANTAMENTO, TRANSPORTE_ALTO_DESEMPENHO, "
                       "PERMITE_ANTECIPAR_ADIANTAMENTO, ANTECIPACAO_PARCELA)"),
        QStringLiteral(
            "VALUES (:ID_CTE_PAGAMENTO_FRETE, :ID_CTE, :ID_RESPONSAVEL_PAGAMENTO, :TIPO_PAGAMENTO, "
            ":VALOR_TOTAL_FRETE, :CNPJ_EPEF, :CODIGO_BANCO, :AGENCIA, :DIGITO_AGENCIA, :CHAVE_PIX, "
            "COALESCE(:VALOR_CONTRATO, 0), COALESCE(:VALOR_ADIANTAMENTO, 0), COALESCE(:TRANSPORTE_ALTO_DESEMPENHO, 0), "
            "COALESCE(:PERMITE_ANTECIPAR_ADIANTAMENTO, 0), COALESCE(:ANTECIPACAO_PARCELA, '0'))")};
    // The row is found by the OLD_ value, the key as it was read, and the key itself is not among
    // the columns set. A column added to the insert has to be added here too, or changes to it are
    // not stored.
    UPD_PagamentoFrete->modifySql = {
        QStringLiteral("UPDATE TALMO_FIS.CTE_PAGAMENTO_FRETE SET ID_CTE = :ID_CTE, ID_RESPONSAVEL_PAGAMENTO = "
                       ":ID_RESPONSAVEL_PAGAMENTO, TIPO_PAGAMENTO = :TIPO_PAGAMENTO, VALOR_TOTAL_FRETE = "
                       ":VALOR_TOTAL_FRETE, CNPJ_EPEF = :CNPJ_EPEF, CODIGO_BANCO = :CODIGO_BANCO, AGENCIA = :AGENCIA, "
                       "DIGITO_AGENCIA = :DIGITO_AGENCIA, CHAVE_PIX = :CHAVE_PIX, VALOR_CONTRATO = "
                       "COALESCE(:VALOR_CONTRATO, 0), VALOR_ADIANTAMENTO = COALESCE(:VALOR_ADIANTAMENTO, 0), "
                       "TRANSPORTE_ALTO_DESEMPENHO = COALESCE(:TRANSPORTE_ALTO_DESEMPENHO, 0), "
                       "PERMITE_ANTECIPAR_ADIANTAMENTO = COALESCE(:PERMITE_ANTECIPAR_ADIANTAMENTO, 0), "
                       "ANTECIPACAO_PARCELA = COALESCE(:ANTECIPACAO_PARCELA, '0')"),
        QStringLiteral("WHERE ID_CTE_PAGAMENTO_FRETE = :OLD_ID_CTE_PAGAMENTO_FRETE")};
    // Removes the payment row alone. Its component and instalment rows are removed beforehand
    // through the beforeDelete handler.
    UPD_PagamentoFrete->deleteSql = {QStringLiteral("DELETE FROM TALMO_FIS.CTE_PAGAMENTO_FRETE"),
                                     QStringLiteral("WHERE ID_CTE_PAGAMENTO_FRETE = :OLD_ID_CTE_PAGAMENTO_FRETE")};
    Q_PagamentoFrete->updateObject = UPD_PagamentoFrete;
    Q_PagamentoFrete->afterInsert = [this](db::Dataset& ds) { Q_PagamentoFreteAfterInsert(ds); };
    Q_PagamentoFrete->beforePost = [this](db::Dataset& ds) { Q_PagamentoFreteBeforePost(ds); };
    Q_PagamentoFrete->beforeDelete = [this](db::Dataset& ds) { Q_PagamentoFreteBeforeDelete(ds); };
    // Runs at each open, and so also after every payment window, since the list is closed and
    // opened again then. This is what switches Alter and Delete off once the last payment is gone.
    Q_PagamentoFrete->afterOpen = [this](db::Dataset& ds) {
        for (const char* f : {"VALOR_TOTAL_FRETE", "VALOR_CONTRATO", "VALOR_ADIANTAMENTO"})
            ds.fieldByName(QLatin1String(f)).displayFormat = QStringLiteral(",0.00");
        ds.fieldByName(QStringLiteral("CNPJ_EPEF")).editMask = MASK_CNPJ;
        B_ModPagFrete->setEnabled(!ds.isEmpty());
        B_ExcluiPagFrete->setEnabled(!ds.isEmpty());
    };

    auto* bar = new ui::Panel(TBS_PagamentoFrete, QStringLiteral("pnlBotoesPagamentoFrete"));
    bar->setAlign(ui::Align::Top);
    bar->setBevelOuter(ui::Bevel::None);
    B_AddPagFrete = new ui::SpeedButton(bar, QStringLiteral("B_AddPagFrete"), QStringLiteral("Adicionar"));
    B_ModPagFrete = new ui::SpeedButton(bar, QStringLiteral("B_ModPagFrete"), QStringLiteral("Alterar"));
    B_ExcluiPagFrete = new ui::SpeedButton(bar, QStringLiteral("B_ExcluiPagFrete"), QStringLiteral("Excluir"));
    for (ui::SpeedButton* b : {B_AddPagFrete, B_ModPagFrete, B_ExcluiPagFrete})
        b->setWidth(100);
    bar->addSpace();
    grdPagamentoFrete = new ui::GridView(TBS_PagamentoFrete, QStringLiteral("grdPagamentoFrete"));
    grdPagamentoFrete->setAlign(ui::Align::Client);
    grdPagamentoFrete->setDataSource(DS_PagamentoFrete);
    // The grid only displays; rows are changed in the payment window.
    grdPagamentoFrete->setEditing(false);
    grdPagamentoFrete->addColumn(QStringLiteral("FANTASIA"), QStringLiteral("Responsável Pagamento"))->setWidth(300);
    grdPagamentoFrete->addColumn(QStringLiteral("DESC_PAGAMENTO"), QStringLiteral("Tipo Pagamento"))->setWidth(160);
    grdPagamentoFrete->addColumn(QStringLiteral("VALOR_TOTAL_FRETE"), QStringLiteral("Valor Frete"))->setWidth(120);

    pagamentosFrete = new DetailList(*this, {B_AddPagFrete, B_ModPagFrete, B_ExcluiPagFrete}, DetailList::Insert);
    ppPagamentoFrete = pagamentosFrete->attachGrid(grdPagamentoFrete, QStringLiteral("ppPagamentoFrete"));
    // The payment window is made for one operation; the list is read again and the window freed however it
    // ends. Alter and delete do nothing on an empty list (an edit there would start a new row).
    const auto run = [this](const std::function<void(TF_PagamentoFreteCTe_Detalhe&)>& op) {
        auto* w = ui::createForm<TF_PagamentoFreteCTe_Detalhe>(*this);
        // Locals are destroyed in reverse order, so the list is read again first and the window is
        // freed after that, also when op leaves by an exception such as the one from abort.
        auto freeWindow = qScopeGuard([w] { w->free(); });
        auto again = sys::finally([this] {
            Q_PagamentoFrete->close();
            Q_PagamentoFrete->open();
        });
        op(*w);
    };
    // run is captured by value because it is a local of this method, while the stored handler is
    // called long after the method has ended.
    pagamentosFrete->onInsert = [this, run] {
        run([this](TF_PagamentoFreteCTe_Detalhe& w) { w.NovoRegistro(Q_PagamentoFrete); });
    };
    pagamentosFrete->onAlter = [this, run] {
        if (Q_PagamentoFrete->active() && !Q_PagamentoFrete->isEmpty())
            run([this](TF_PagamentoFreteCTe_Detalhe& w) { w.AlteraRegistro(Q_PagamentoFrete); });
    };
    pagamentosFrete->onDelete = [this, run] {
        if (Q_PagamentoFrete->active() && !Q_PagamentoFrete->isEmpty())
            run([this](TF_PagamentoFreteCTe_Detalhe& w) { w.ExcluiRegistro(Q_PagamentoFrete, true, 0); });
    };
}

// The three click methods go through the DetailList, so a click runs the same handlers that were
// attached to it above.
void TF_CteDetalhe::B_AddPagFreteClick() { pagamentosFrete->insert(); }

void TF_CteDetalhe::B_ModPagFreteClick() { pagamentosFrete->alter(); }

void TF_CteDetalhe::B_ExcluiPagFreteClick() { pagamentosFrete->remove(); }

void TF_CteDetalhe::Q_PagamentoFreteAfterInsert(db::Dataset& DataSet)
{
    // The key is drawn when the row is started, not when it is posted, so a cancelled insert
    // leaves a gap in the sequence.
    DataSet.fieldByName(QStringLiteral("ID_CTE_PAGAMENTO_FRETE"))
        .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("TALMO_FIS.SQ_CTE_PAGAMENTO_FRETE"))));
    DataSet.fieldByName(QStringLiteral("ID_CTE")).setValue(field("ID_CTE").value());
    // The emitter of the CTe is only a default for who pays; Q_PagamentoFreteBeforePost merely
    // requires that someone is filled in.
    DataSet.fieldByName(QStringLiteral("ID_RESPONSAVEL_PAGAMENTO")).setValue(field("EMITENTE_ID_ENTIDADE").value());
    // The contract value starts at 0, which Q_PagamentoFreteBeforePost refuses, so the user has to
    // enter an amount before the payment can be stored.
    for (const char* f :
         {"VALOR_CONTRATO", "VALOR_ADIANTAMENTO", "TRANSPORTE_ALTO_DESEMPENHO", "PERMITE_ANTECIPAR_ADIANTAMENTO"})
        DataSet.fieldByName(QLatin1String(f)).setValue(0);
    DataSet.fieldByName(QStringLiteral("ANTECIPACAO_PARCELA")).setAsString(QStringLiteral("0"));
}

// Three ways of paying pass: bank and agency without a PIX key; a PIX key with at least one of
// bank and agency; or a valid CNPJ with a PIX key, as long as bank and agency are not both filled.
// The order of the checks decides which message appears when several rules are broken.
void TF_CteDetalhe::Q_PagamentoFreteBeforePost(db::Dataset& DataSet)
{
    const auto f = [&DataSet](const char* name) -> db::Field& { return DataSet.fieldByName(QLatin1String(name)); };
    // an IPEF CNPJ without a digit is the mask's literals alone: no CNPJ
    db::Field& cnpjField = f("CNPJ_EPEF");
    const bool cnpj = TF_PagamentoFreteCTe_Detalhe::cnpjPreenchido(cnpjField.asString());
    if (!cnpj && !cnpjField.isNull())
        cnpjField.clear();
    // These flags are taken once, after the CNPJ has been cleaned, and all the combination rules
    // below use them instead of reading the fields again.
    const bool banco = !vazio(f("CODIGO_BANCO"));
    const bool agencia = !vazio(f("AGENCIA"));
    const bool pix = !vazio(f("CHAVE_PIX"));

    if (f("ID_RESPONSAVEL_PAGAMENTO").isNull())
        erro(QStringLiteral("É necessário informar o Responsável Pagamento. Por favor, verifique!"));
    if (f("TIPO_PAGAMENTO").isNull())
        erro(QStringLiteral("É necessário informar o Tipo do Pagamento. Por favor, verifique!"));
    if (f("VALOR_TOTAL_FRETE").isNull())
        erro(QStringLiteral("É necessário informar o Valor Total do Frete. Por favor, verifique!"));
    // A PIX key alone is not enough: with bank, agency and CNPJ all empty the post stops here even
    // if the key is filled.
    if (!banco && !agencia && !cnpj)
        erro(QStringLiteral("É necessário informar o CNPJ da IPEF. Por favor, verifique!"));
    if (banco && agencia && cnpj)
        erro(QStringLiteral("Atenção! O Campo \"CNPJ da IPEF\" só deverá ser informado quando os campo \"Banco\" e "
                            "\"Agencia\" não forem informados. "));
    // Without a PIX key and a CNPJ both bank and agency are required: bank filled and agency blank
    // passes the first test and stops at the second.
    if (!pix) {
        if (!banco && !cnpj)
            erro(QStringLiteral("É obrigatório informar o Código do Banco. Por favor, verifique!"));
        if (!agencia && !cnpj)
            erro(QStringLiteral("É obrigatório informar a Agência. Por favor, verifique!"));
    }
    // A CNPJ without a PIX key passes the block above, because both tests there exempt it, and is
    // stopped here.
    if (cnpj && !pix)
        erro(QStringLiteral("Atenção! Quando o campo \"CNPJ da IPEF\" for informado é necessário informar o campo "
                            "\"Chave PIX\"."));
    // The number is checked only after the combination rules, so a missing field is reported
    // before an invalid CNPJ.
    if (cnpj && !frame::CNPJValido(cnpjField.asString()))
        erro(QStringLiteral("CNPJ Inválido. Por favor, verifique!"));
    const db::Field& contrato = f("VALOR_CONTRATO");
    if (contrato.isNull())
        erro(QStringLiteral("É necessário informar o Valor Contrato. Por favor, verifique!"));
    // The sign is taken from the decimal value: 0 and negative amounts are refused, 0.01 passes.
    // The null test comes first so that an empty field gets its own message.
    if (contrato.asDecimal().sign() <= 0)
        erro(QStringLiteral("É necessário que o Valor Contrato seja Maior que Zero. Por favor, verifique!"));
}

// Runs before the payment row goes, while its key can still be read. The dependent rows point to
// the payment by that key and would otherwise stay behind or block the delete.
void TF_CteDetalhe::Q_PagamentoFreteBeforeDelete(db::Dataset& DataSet)
{
    excluiDetalhesPagamentoFrete(DataSet.fieldByName(QStringLiteral("ID_CTE_PAGAMENTO_FRETE")).value());
}

// Clears two tables that refer to the payment. A payment without such rows is no error, as the
// deletes then match nothing. No transaction is opened or committed in this method.
void TF_CteDetalhe::excluiDetalhesPagamentoFrete(const QVariant& idPagamento)
{
    db::Query q;
    q.setSql(db::sqlLines(uR"sql(
        DELETE FROM TALMO_FIS.CTE_COMPONENTES_PAG_FRETE WHERE ID_CTE_PAGAMENTO_FRETE = :ID_PAGAMENTO
        )sql"));
    q.paramByName(QStringLiteral("ID_PAGAMENTO")).setValue(idPagamento);
    q.execSql();
    q.setSql(db::sqlLines(uR"sql(
        DELETE FROM TALMO_FIS.CTE_PAGAMENTO_PRAZO WHERE ID_CTE_PAGAMENTO_FRETE = :ID_PAGAMENTO
        )sql"));
    // The parameter is set again because setSql has replaced the statement it belonged to.
    q.paramByName(QStringLiteral("ID_PAGAMENTO")).setValue(idPagamento);
    q.execSql();
}

} // namespace cte
