/*
 * Scripts the CTe register and its modal editor, then reads the database to check what creating,
 * changing, deleting and the return and substitute operations really stored. Handlers and dialog
 * answers must be queued on the session before the action that triggers them, because a click
 * opening the editor returns after the editor has closed. Register and editor share MainTable, so
 * a queued handler writes into the register's current row and the editor's save button stores it.
 * Stored results are then read by SQL, apart from the dataset, so a value that stayed in memory
 * does not pass. The last test saves nothing: it takes the insert and modify statements apart as
 * text.
 */
#include "cte/editor/tf_cte_detalhe.h"
#include "platform/db/update_sql.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/cte_fixture.h"
#include <QRegularExpression>

namespace {

class CteRecordTest : public CteTest {
protected:
    // The editor's part in a scripted save: it sets the columns on the register's row and saves.
    void saveInEditor(cte::TF_Cte& w, const QMap<QString, QVariant>& values)
    {
        // This queues the work; it runs when the editor opens. The values are copied because
        // callers pass a temporary map that is gone by then, while the form is held by reference
        // and must still exist at that moment.
        session->modal.once<cte::TF_CteDetalhe>([&w, values](cte::TF_CteDetalhe& ed) {
            // Everything below writes through the register's dataset, which reaches the editor's
            // save only if both use the same object.
            EXPECT_EQ(ed.MainTable, w.MainTable);
            for (auto it = values.begin(); it != values.end(); ++it)
                w.MainTable->fieldByName(it.key()).setValue(it.value());
            // This follows the loop, so it works on a row that already holds the caller's values.
            makeSaveable(*w.MainTable);
            ed.B_Grava->click();
        });
    }
    // The expression is pasted into the SELECT, so one call can compare several columns through
    // concat, or a condition, which comes back as t. It must not contain a percent place marker
    // such as %1, since the second arg call would put the id there.
    static QString column(qint64 id, const QString& expression)
    {
        return value(QStringLiteral("SELECT %1 FROM talmo_fis.cte WHERE id_cte = %2").arg(expression).arg(id));
    }
    // The condition is pasted after WHERE; the default of true counts the whole table, which
    // allows a comparison before and after an action.
    static int count(const QString& where = QStringLiteral("true"))
    {
        return value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte WHERE ") + where).toInt();
    }
    // This is the key of the row the register stands on, so it identifies a new CTe after its save
    // without searching for it.
    static qint64 currentId(const cte::TF_Cte& w)
    {
        return w.MainTable->fieldByName(QStringLiteral("ID_CTE")).asInteger();
    }
};

} // namespace

// Values the editor script does not set must come from the register's own defaults, so the script
// supplies little more than emitter, series and number.
TEST_F(CteRecordTest, NovoStoresTheDefaultsOfANewCte)
{
    // no number given by the counter yet: the number typed is the CTe's
    exec(QStringLiteral("DELETE FROM talmo_fis.cte_numeracao"));
    auto w = openRegister();
    saveInEditor(*w, {{QStringLiteral("EMITENTE_ID_ENTIDADE"), fx::kEmitente1},
                      {QStringLiteral("SERIE"), 1},
                      {QStringLiteral("NUMERO_DOCUMENTO"), 4321}});
    // The click creates the row, opens the editor, lets the queued handler save and returns, so
    // the row can be queried straight afterwards.
    w->B_Novo->click();
    ASSERT_EQ(session->modal.shown(), QStringList{QStringLiteral("TF_CteDetalhe")});
    const qint64 id = currentId(*w);
    // Equality with last_value shows that the key came from the sequence and that nothing was
    // drawn after it.
    EXPECT_EQ(QString::number(id), value(QStringLiteral("SELECT last_value FROM talmo_fis.sq_cte")));
    // The server's date is formatted with a time part, which for current_date is 00:00:00. A
    // default holding the current time instead of the plain date would therefore fail, and the
    // client's clock plays no part.
    const QString hoje = value(QStringLiteral("SELECT to_char(current_date, 'YYYY-MM-DD HH24:MI:SS')"));
    // The keys are SQL expressions and the values their text results. Short codes are joined to
    // keep the table small: type 0, service 0, payment 0, emission 1 and printing 1 give 00011. As
    // concat treats null as empty text, a missing default shortens the result and fails the
    // comparison.
    const QMap<QString, QString> esperado{
        {QStringLiteral("codigo_empresa"), QStringLiteral("1")},
        {QStringLiteral("to_char(data_emissao, 'YYYY-MM-DD HH24:MI:SS')"), hoje},
        {QStringLiteral("to_char(data_saida, 'YYYY-MM-DD HH24:MI:SS')"), hoje},
        {QStringLiteral("to_char(data_prestacao_servico, 'YYYY-MM-DD HH24:MI:SS')"), hoje},
        {QStringLiteral("usuario_criacao = session_user::text"), QStringLiteral("t")},
        {QStringLiteral("data_criacao IS NOT NULL"), QStringLiteral("t")},
        {QStringLiteral("especie"), QStringLiteral("CTe")},
        {QStringLiteral("situacao"), QStringLiteral("D")},
        {QStringLiteral("fechado"), QStringLiteral("0")},
        {QStringLiteral("origem"), QStringLiteral("M")},
        {QStringLiteral("forma_calculo_difal"), QStringLiteral("U")},
        {QStringLiteral("icms_base_zero"), QStringLiteral("0")},
        {QStringLiteral("tipo_ambiente"), QStringLiteral("2")},
        {QStringLiteral("versao_modal"), QStringLiteral("4.00")},
        {QStringLiteral("modal"), QStringLiteral("01")},
        {QStringLiteral("modelo_documento_fiscal"), QStringLiteral("57")},
        {QStringLiteral("concat(tipo_cte, tipo_servico, forma_pagamento, forma_emissao, tipo_impressao)"),
         QStringLiteral("00011")},
        {QStringLiteral("concat_ws('/', processo_emissao_cte, processo_emissao_cte_versao)"), QStringLiteral("0/1.0")},
        {QStringLiteral("concat(ctesub_contribuinte, ctesub_chv_cte_emitido_tomador, ctesub_nao_contribuinte)"),
         QStringLiteral("110")},
        {QStringLiteral("remetente_modelo_documento"), QStringLiteral("55")},
        {QStringLiteral("concat(tomador_papel, remetente_tipo_endereco, retirada_diferente, mrodo_lotacao)"),
         QStringLiteral("0000")},
        {QStringLiteral("concat(desativar_validacao_cnd_remet, desativar_validacao_cnd_dest)"), QStringLiteral("00")},
        {QStringLiteral("numero_documento"), QStringLiteral("4321")},
    };
    // Expectations rather than assertions let the loop go on after a mismatch, and the expression
    // is printed to tell which default was wrong.
    for (auto it = esperado.begin(); it != esperado.end(); ++it)
        EXPECT_EQ(column(id, it.key()), it.value()) << it.key().toStdString();
}

TEST_F(CteRecordTest, ANewCteTakesTheReturnKeyAndASubstituteItsDefaults)
{
    auto w = openRegister();
    // A key set beforehand takes the place of the sequence number, so the next new CTe is stored
    // as 880001.
    w->setIdCTeRetorno(880001);
    saveInEditor(*w, {{QStringLiteral("EMITENTE_ID_ENTIDADE"), fx::kEmitente1}});
    w->B_Novo->click();
    EXPECT_EQ(count(QStringLiteral("id_cte = 880001")), 1);
    EXPECT_EQ(column(880001, QStringLiteral("tipo_cte")), QStringLiteral("0"));

    const QString chave = QStringLiteral("50240111222333000181570010000000011000000019");
    // The earlier handler was used up by the first save, so the second opening of the editor needs
    // its own.
    saveInEditor(*w, {{QStringLiteral("EMITENTE_ID_ENTIDADE"), fx::kEmitente1}});
    // the editor loads the source of the key, which no authorised CTe has here
    session->dialogs.answer(ui::mrOk, QStringLiteral("Chave de Acesso não encontrada"));
    // The call receives the key and id of the CTe being replaced, and 880002 as the id of the new
    // one. It opens the editor by itself, so both the handler and the answer have to be waiting
    // already.
    w->setarSubstituto(chave, 880001, 1, fx::kEmitente1, 880002);
    // No answer left over proves that the message about the key was really shown.
    EXPECT_EQ(session->dialogs.pending(), 0);
    // The form's own origin mark becomes S, while the stored origem checked below is still M; the
    // two are separate values.
    EXPECT_EQ(w->v_origem, QStringLiteral("S"));
    EXPECT_TRUE(w->emProcessoSubstituicao);
    // The access key is expected in three columns and the replaced id between them. One arg call
    // fills each %1 in the expected text, and concat_ws skips nulls, so an unfilled column would
    // make the result one part shorter.
    EXPECT_EQ(column(880002, QStringLiteral("concat_ws('|', tipo_cte, chave_acesso_referenciado, id_cte_substituido,"
                                            " ctesub_ch_acesso_cte_original, ctesub_ch_acesso_cte, origem)")),
              QStringLiteral("3|%1|880001|%1|%1|M").arg(chave));
}

// The refusal comes after a key has been drawn but before any row or editor exists, so nothing but
// the sequence may have moved.
TEST_F(CteRecordTest, ACompanyWithoutTransmissionEnvironmentCannotStartACte)
{
    auto w = openRegister();
    w->dblEmpresa->setKeyValue(2);
    // The close-up handler is called directly because no drop-down list is opened here. The
    // assertion after it makes sure the emitter followed the company before the real check begins.
    w->dblEmpresaCloseUp();
    ASSERT_EQ(w->edtEmitente->text(), QString::number(fx::kCodEmitente2));
    const int antes = count();
    // Drawing a number fixes the starting point for the last check. If this gives 50, the sequence
    // must stand at 51 or more after the failed click, which shows that Novo drew its key before
    // it refused.
    const qint64 sequencia = value(QStringLiteral("SELECT nextval('talmo_fis.sq_cte')")).toLongLong();
    session->dialogs.answer(ui::mrOk, QStringLiteral("Identificação Ambiente de Transmissão do CTe"));
    // Calling click on the button itself lets the exception reach the test. The ui::testing::click
    // used for deletions leaves errors in session->errors instead.
    EXPECT_THROW(w->B_Novo->click(), ui::Abort);
    EXPECT_EQ(session->dialogs.messages(),
              QStringList{QStringLiteral("Atenção! Não foi possível obter a Identificação Ambiente de Transmissão do "
                                         "CTe! Verifique nos parâmetros de NFe/CTe.")});
    EXPECT_EQ(session->dialogs.shown().at(0).kind, ui::MsgKind::Warning);
    EXPECT_TRUE(session->modal.shown().isEmpty());
    // A dataset left in insert state or with a pending row would carry the refused CTe into the
    // next save, so both are checked besides the stored count.
    EXPECT_EQ(w->MainTable->state(), db::DatasetState::Browse);
    EXPECT_FALSE(w->MainTable->updatesPending());
    EXPECT_EQ(count(), antes);
    EXPECT_GT(value(QStringLiteral("SELECT last_value FROM talmo_fis.sq_cte")).toLongLong(), sequencia);
}

TEST_F(CteRecordTest, WithoutEmitterTheCommandsAskForIt)
{
    addCte(9401);
    auto w = openRegister();
    // The text 0 counts as no emitter, so the commands must refuse it although the box is not
    // empty.
    w->edtEmitente->setText(QStringLiteral("0"));
    for (ui::SpeedButton* b : {w->B_Novo, w->B_Altera, w->btnCopiar, w->btnCartaCorrecaoCTe}) {
        SCOPED_TRACE(b->name().toStdString());
        // Messages pile up in the session. Clearing them for each button makes the size of one and
        // the entry at 0 belong to the command being tried.
        session->dialogs.clear();
        session->dialogs.answer(ui::mrOk, QStringLiteral("Informe o Emitente"));
        EXPECT_THROW(b->click(), ui::Abort);
        ASSERT_EQ(session->dialogs.shown().size(), 1u);
        EXPECT_EQ(session->dialogs.shown().at(0).text, QStringLiteral("Atenção! Informe o Emitente!"));
        EXPECT_EQ(session->dialogs.shown().at(0).kind, ui::MsgKind::Information);
    }
    // Checked after the loop, this covers the four commands together: none may have opened a
    // window before asking.
    EXPECT_TRUE(session->modal.shown().isEmpty());
}

// The editor writes into columns with different rules: some are left out of the update, some are
// computed by the server, two have a fallback for null, and the rest are stored as given.
TEST_F(CteRecordTest, AModifyKeepsOriginClosingSpeciesAndPisCofinsAndStoresDepartureAndTheNvlForms)
{
    // the server computes PIS and COFINS from the total and the rates (100.00, 1.65 and 7.60 %), whatever the
    // editor's row holds
    exec(
        QStringLiteral("INSERT INTO talmo_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, "
                       "codigo_tipo_tributacao, operacao) VALUES ('01', 'TRIBUTAVEL', 1, 'S') ON CONFLICT DO NOTHING"));
    addCte(9501, {{QStringLiteral("origem"), QStringLiteral("'V'")},
                  {QStringLiteral("valor_prestacao_servico_total"), QStringLiteral("100")},
                  {QStringLiteral("situacao_tributaria_pis_cofins"), QStringLiteral("'01'")},
                  {QStringLiteral("aliquota_pis"), QStringLiteral("1.65")},
                  {QStringLiteral("aliquota_cofins"), QStringLiteral("7.60")},
                  {QStringLiteral("base_calculo_pis"), QStringLiteral("100")},
                  {QStringLiteral("base_calculo_cofins"), QStringLiteral("100")},
                  {QStringLiteral("valor_pis"), QStringLiteral("1.65")},
                  {QStringLiteral("valor_cofins"), QStringLiteral("7.60")},
                  {QStringLiteral("forma_calculo_difal"), QStringLiteral("'D'")},
                  {QStringLiteral("icms_base_zero"), QStringLiteral("1")}});
    // A second CTe gives the reread list another row to stand on, so the position check at the end
    // has some meaning.
    addCte(9502);
    auto w = openRegister();
    gotoCte(*w, 9501);
    // ORIGEM, FECHADO and ESPECIE must be ignored, and the 999 and 9 amounts replaced by computed
    // ones. The two empty variants set null to reach the fallbacks, while product and departure
    // must arrive unchanged.
    saveInEditor(*w, {{QStringLiteral("ORIGEM"), QStringLiteral("I")},
                      {QStringLiteral("FECHADO"), 1},
                      {QStringLiteral("ESPECIE"), QStringLiteral("XX")},
                      {QStringLiteral("BASE_CALCULO_PIS"), 999},
                      {QStringLiteral("BASE_CALCULO_COFINS"), 999},
                      {QStringLiteral("VALOR_PIS"), 9},
                      {QStringLiteral("VALOR_COFINS"), 9},
                      {QStringLiteral("FORMA_CALCULO_DIFAL"), QVariant()},
                      {QStringLiteral("ICMS_BASE_ZERO"), QVariant()},
                      {QStringLiteral("PRODUTO_PREDOMINANTE"), QStringLiteral("SOJA EM GRAOS")},
                      {QStringLiteral("DATA_SAIDA"), QDateTime(QDate(2024, 5, 6), QTime(7, 0))}});
    w->B_Altera->click();
    // V is the origin the row was created with; I, 1 and XX from the editor have left no trace.
    EXPECT_EQ(column(9501, QStringLiteral("concat(origem, fechado, especie)")), QStringLiteral("V0CTe"));
    EXPECT_EQ(
        column(9501, QStringLiteral("concat_ws('/', base_calculo_pis, base_calculo_cofins, valor_pis, valor_cofins)")),
        QStringLiteral("100.00/100.00/1.65/7.60"));
    // The row held D and 1 before, so U and 0 show that null was turned into the fallback value,
    // not that the old value was kept.
    EXPECT_EQ(column(9501, QStringLiteral("concat_ws('|', produto_predominante, forma_calculo_difal, icms_base_zero)")),
              QStringLiteral("SOJA EM GRAOS|U|0"));
    // The hour is part of the check: a departure typed as 07:00 must not be cut to midnight, the
    // time a new CTe starts with.
    EXPECT_EQ(column(9501, QStringLiteral("to_char(data_saida, 'YYYY-MM-DD HH24:MI')")),
              QStringLiteral("2024-05-06 07:00"));
    // the list was read again and is back on the changed CTe
    EXPECT_EQ(currentId(*w), 9501);
    EXPECT_EQ(w->MainTable->fieldByName(QStringLiteral("PRODUTO_PREDOMINANTE")).asString(),
              QStringLiteral("SOJA EM GRAOS"));
}

TEST_F(CteRecordTest, DeleteTakesATypedCteWithItsDetailRowsRefusesAnAuthorisedOneAndNoKeepsIt)
{
    addCte(9601);
    // The number is given explicitly because the refusal message checked later quotes it as 602.
    addCte(9602, {{QStringLiteral("situacao"), QStringLiteral("'A'")},
                  {QStringLiteral("numero_documento"), QStringLiteral("602")}});
    addCte(9603);
    // One row in each detail table hangs on 9601, so the deletion has something to remove in all
    // four.
    exec(QStringLiteral(
        "INSERT INTO talmo_fis.cte_carga (id_cte_carga, id_cte, codigo_unidade_medida, quantidade) VALUES (1, 9601, '01', 10);"
        "INSERT INTO talmo_fis.cte_documento (id_cte_documento, id_cte, numero) VALUES (11, 9601, '12');"
        "INSERT INTO talmo_fis.cte_veiculo (id_cte_veiculo, id_cte, codigo_equipamento) VALUES (21, 9601, 300);"
        "INSERT INTO talmo_fis.cte_motorista (id_cte_motorista, id_cte, nome) VALUES (31, 9601, 'MOTORISTA');"));
    auto w = openRegister();

    gotoCte(*w, 9601);
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
    // The question is answered by the queued yes, and by the time the click returns the row must
    // be gone from table and list.
    ui::testing::click(w->B_Exclui);
    EXPECT_EQ(count(QStringLiteral("id_cte = 9601")), 0);
    for (const char* t : {"cte_carga", "cte_documento", "cte_veiculo", "cte_motorista"})
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.%1 WHERE id_cte = 9601").arg(QLatin1String(t))),
                  QStringLiteral("0"))
            << t;
    EXPECT_FALSE(idSet(*w).contains(9601));

    gotoCte(*w, 9602);
    // The flag is raised before the click that is meant to fail, so that the collected error
    // counts as part of the test.
    session->errorsExpected = true;
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
    ui::testing::click(w->B_Exclui);
    ASSERT_EQ(session->errors.size(), 1);
    EXPECT_TRUE(session->errors.at(0).contains(
        QStringLiteral("O CTe nº 602 (série 1) não pode ser excluído: sua situação é \"Autorizado\"")))
        << session->errors.at(0).toStdString();
    // A refused deletion must be undone on both sides. The row is still stored, the list shows it
    // again, and no deletion stays pending that a later apply would send once more.
    EXPECT_EQ(count(QStringLiteral("id_cte = 9602")), 1);
    EXPECT_TRUE(idSet(*w).contains(9602));
    EXPECT_FALSE(w->MainTable->updatesPending());

    gotoCte(*w, 9603);
    // Answering no must end the command before the dataset is touched, for a CTe that could
    // otherwise be deleted like 9601.
    session->dialogs.answer(ui::mrNo, QStringLiteral("Deseja excluir registro?"));
    ui::testing::click(w->B_Exclui);
    EXPECT_EQ(count(QStringLiteral("id_cte = 9603")), 1);
    EXPECT_TRUE(idSet(*w).contains(9603));
}

TEST_F(CteRecordTest, ObservationsAreTwoBlanksUntilTheCteExistsAndAreWrittenInTheCallersTransaction)
{
    auto w = openRegister();
    db::Query& obs = *w->Q_Observacoes;
    // Nothing is stored under 9701 yet. The query still has to return one row, with its ID_CTE
    // taken from this parameter and a single blank in each text, so there is a row to edit.
    obs.paramByName(QStringLiteral("ID_CTE")).setAsInteger(9701);
    obs.open();
    ASSERT_EQ(obs.recordCount(), 1);
    EXPECT_EQ(obs.fieldByName(QStringLiteral("OBSERVACOES_GERAIS")).asString(), QStringLiteral(" "));
    EXPECT_EQ(obs.fieldByName(QStringLiteral("OBSERVACOES_FISCO")).asString(), QStringLiteral(" "));
    EXPECT_EQ(obs.fieldByName(QStringLiteral("ID_CTE")).asInteger(), 9701);
    obs.close();

    addCte(9701, {{QStringLiteral("observacoes_gerais"), QStringLiteral("'antes'")}});
    db::Database& base = db::Database::byName(QStringLiteral("Data_Base"));
    // The order matters: rolling back first leaves the stored text at antes, which the second pass
    // expects to find again. With the commit first, the second pass would read Gerais and fail.
    for (const bool confirma : {false, true}) {
        SCOPED_TRACE(confirma ? "committed" : "rolled back");
        // Reopening drops what the previous pass left in the query's memory. After the rollback
        // that would still be the edited text, not the stored one.
        obs.close();
        obs.open();
        ASSERT_EQ(obs.recordCount(), 1);
        EXPECT_EQ(obs.fieldByName(QStringLiteral("OBSERVACOES_GERAIS")).asString(), QStringLiteral("antes"));
        base.startTransaction();
        obs.edit();
        obs.fieldByName(QStringLiteral("OBSERVACOES_GERAIS")).setAsString(QStringLiteral("Gerais"));
        obs.fieldByName(QStringLiteral("OBSERVACOES_FISCO")).setAsString(QStringLiteral("Fisco"));
        obs.post();
        // applied at once, inside the open transaction, which it leaves open
        EXPECT_TRUE(base.inTransaction());
        // The helper reads outside this transaction, so it sees the old text until the commit.
        // Reading the new one here would mean that the post had committed by itself.
        EXPECT_EQ(column(9701, QStringLiteral("observacoes_gerais")), QStringLiteral("antes"));
        if (confirma)
            base.commit();
        else
            base.rollback();
    }
    EXPECT_EQ(column(9701, QStringLiteral("concat_ws('|', observacoes_gerais, observacoes_fisco)")),
              QStringLiteral("Gerais|Fisco"));
}

TEST_F(CteRecordTest, ReturnCteOperationsOpenTheCteOrStartItAndFillTheReceivingParties)
{
    addCte(9801, {{QStringLiteral("codigo_empresa"), QStringLiteral("2")},
                  {QStringLiteral("emitente_id_entidade"), QString::number(fx::kEmitente2)},
                  {QStringLiteral("situacao"), QStringLiteral("'A'")}});
    auto w = openRegister();
    // an existing CTe opens in the editor, whatever the filters, with its own emitter (the emitter's data
    // copy is read again, so closing asks about the change)
    w->setCodigoEmitenteCteRetorno(fx::kCodEmitente1);
    session->modal.once<cte::TF_CteDetalhe>([&w](cte::TF_CteDetalhe& ed) {
        EXPECT_EQ(w->MainTable->state(), db::DatasetState::Edit);
        EXPECT_EQ(w->MainTable->fieldByName(QStringLiteral("ID_CTE")).asInteger(), 9801);
        EXPECT_EQ(w->MainTable->fieldByName(QStringLiteral("EMITENTE_CODIGO_ENTIDADE")).asInteger(), fx::kCodEmitente2);
        EXPECT_EQ(w->MainTable->fieldByName(QStringLiteral("EMITENTE_ID_ENTIDADE")).asInteger(), fx::kEmitente2);
        ed.close();
    });
    session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
    w->abrirCTeRetorno(2, fx::kEmitente2, 9801);
    // Opening the CTe moves the register to company 2, yet the emitter box keeps the code set
    // beforehand and the list holds the requested CTe alone.
    EXPECT_EQ(w->getCodigoEmpresa(), 2);
    EXPECT_EQ(w->Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 2);
    EXPECT_EQ(w->edtEmitente->text(), QString::number(fx::kCodEmitente1));
    EXPECT_EQ(idSet(*w), QSet<qint64>{9801});

    // the receiving party from its entity, through the party-data procedure; 0 clears it
    gotoCte(*w, 9801);
    w->setarDadosRecebedor(6001);
    // This reads the current row in memory. The party values below are not posted, so a database
    // query would not show them.
    const auto campo = [&w](const char* c) { return w->MainTable->fieldByName(QLatin1String(c)).asString(); };
    EXPECT_EQ(campo("RECEBEDOR_ID_ENTIDADE"), QString::number(fx::kRemetente));
    EXPECT_EQ(campo("RECEBEDOR_RAZAO_SOCIAL"), QStringLiteral("REMETENTE ENTIDADE"));
    EXPECT_EQ(campo("RECEBEDOR_ENDERECO"), QStringLiteral("RUA REM"));
    EXPECT_EQ(campo("RECEBEDOR_CIDADE"), QStringLiteral("CAMPO GRANDE"));
    EXPECT_EQ(campo("RECEBEDOR_CIDADE_CODIGO_IBGE"), QStringLiteral("5002704"));
    EXPECT_EQ(campo("RECEBEDOR_FONE"), QStringLiteral("6730001111"));
    EXPECT_EQ(campo("RECEBEDOR_UF"), QStringLiteral("MS"));
    w->setarDadosExpedidor(6003); // a person: CPF, no phone
    EXPECT_EQ(campo("EXPEDIDOR_CPF"), QStringLiteral("123.456.789-09"));
    // A missing phone must be null, not an empty text, which asString could not tell apart.
    EXPECT_TRUE(w->MainTable->fieldByName(QStringLiteral("EXPEDIDOR_FONE")).isNull());
    w->setarDadosRecebedor(0);
    EXPECT_TRUE(w->MainTable->fieldByName(QStringLiteral("RECEBEDOR_ID_ENTIDADE")).isNull());
    EXPECT_TRUE(w->MainTable->fieldByName(QStringLiteral("RECEBEDOR_RAZAO_SOCIAL")).isNull());
    session->dialogs.answer(ui::mrOk, QStringLiteral("não localizado"));
    // An unknown code is an error, unlike 0, which is a request to clear the party.
    EXPECT_THROW(w->setarDadosExpedidor(424242), ui::Abort);
    EXPECT_EQ(session->dialogs.messages().back(),
              QStringLiteral("Atenção! Expedidor não localizado com o código informado! Verifique"));
    // The party changes were for inspection only; cancelling discards them before the next call
    // starts a row of its own.
    w->MainTable->cancel();

    // no such CTe: a new one with the return key
    saveInEditor(*w, {{QStringLiteral("EMITENTE_ID_ENTIDADE"), fx::kEmitente1}});
    // As 9802 is not stored, the same call that edited 9801 now takes the insert path and uses the
    // given id as the new key.
    w->abrirCTeRetorno(1, fx::kEmitente1, 9802);
    EXPECT_EQ(count(QStringLiteral("id_cte = 9802 AND codigo_empresa = 1")), 1);
}

// The statements are written out by hand: each names the list's stored columns it must, each column with
// its own value.
TEST_F(CteRecordTest, TheStatementsWriteEachStoredColumnOfTheListWithItsOwnValueButTheOnesOthersOwn)
{
    auto w = openRegister();
    const QStringList tabela = tests::queryColumn(QStringLiteral(
        "SELECT column_name FROM information_schema.columns WHERE table_schema = 'talmo_fis' AND table_name = 'cte'"));
    QStringList guardadas; // stored columns the list reads, in list order
    // The list also reads fields that are not columns of the table. Matching names against the
    // catalogue drops them and keeps the list's order, which the later comparisons depend on.
    for (const db::Field* f : w->MainTable->fields())
        if (tabela.contains(f->fieldName().toLower()))
            guardadas << f->fieldName().toLower();
    // Without a lower limit, an empty field list or a failed catalogue match could let the
    // comparisons run over almost nothing.
    ASSERT_GT(guardadas.size(), 200);
    // These columns are read by the list but must stay out of both statements. Adding one to
    // either statement would let a save from this form overwrite a value that is kept elsewhere.
    const QStringList naoGravadas{"fechado",
                                  "especie",
                                  "data_criacao",
                                  "id_cte_viagem",
                                  "sequencial_nota_saida",
                                  "sequencial_nota_entrada",
                                  "numero_protocolo",
                                  "numero_protocolo_cancelamento",
                                  "data_autorizacao",
                                  "data_cancelamento",
                                  "usuario_cancelamento",
                                  "usuario_transmissao",
                                  "justificativa_cancelamento",
                                  "base_calculo_pis",
                                  "base_calculo_cofins",
                                  "valor_pis",
                                  "valor_cofins",
                                  "observacoes_gerais",
                                  "observacoes_fisco"};
    QStringList esperadas;
    for (const QString& c : guardadas)
        if (!naoGravadas.contains(c))
            esperadas << c;

    // Splitting is done on each comma, so a comma inside a function call must be masked first.
    // Simplifying removes the line breaks between the statement's parts.
    const auto lista = [](const QString& texto) {
        QStringList out;
        for (const QString& p : texto.split(QLatin1Char(',')))
            out << p.simplified();
        return out;
    };
    // This collects the names after a colon, so nvl(:X,0) gives X. Comparing the whole result with
    // a list of one name also rejects a value with no parameter or with two. A cast written as
    // ::text would be counted as a second name.
    const auto parametros = [](const QString& valor) {
        static const QRegularExpression re(QStringLiteral(":([A-Za-z0-9_]+)"));
        QStringList out;
        for (auto it = re.globalMatch(valor); it.hasNext();)
            out << it.next().captured(1);
        return out;
    };
    const QString insert = w->UPD_MainTable->insertSql.join(QLatin1Char('\n'));
    const int abre = int(insert.indexOf(QLatin1Char('('))), fecha = int(insert.indexOf(QStringLiteral(")\nVALUES")));
    ASSERT_TRUE(abre > 0 && fecha > abre) << insert.toStdString();
    const QStringList colunas = lista(insert.mid(abre + 1, fecha - abre - 1));
    // The text searched for above, a closing bracket, a line break and VALUES, is 8 characters
    // long. Starting at fecha + 8 therefore finds the bracket that opens the values, and chopping
    // one character removes the one that closes them.
    QString valoresTexto = insert.mid(insert.indexOf(QLatin1Char('('), fecha + 8) + 1);
    valoresTexto.chop(1);
    // the two nvl forms hold a comma of their own
    valoresTexto.replace(QStringLiteral("),'U')"), QStringLiteral(")~'U')"))
        .replace(QStringLiteral("),0)"), QStringLiteral(")~0)"));
    const QStringList valores = lista(valoresTexto);
    EXPECT_EQ(colunas, esperadas);
    ASSERT_EQ(valores.size(), colunas.size());
    // Columns and values are tied by position alone, so one swapped pair would store data in the
    // wrong column without any SQL error. Each position must name the parameter of its own column.
    for (int i = 0; i < colunas.size(); ++i)
        EXPECT_EQ(parametros(valores.at(i)), QStringList{colunas.at(i).toUpper()}) << colunas.at(i).toStdString();

    const QString modify = w->UPD_MainTable->modifySql.join(QLatin1Char('\n'));
    const int set = int(modify.indexOf(QStringLiteral(" SET "))),
              onde = int(modify.indexOf(QStringLiteral("\n where ")));
    ASSERT_TRUE(set > 0 && onde > set) << modify.toStdString();
    // The marker SET with its two blanks is 5 characters long, so the assignments run from set + 5
    // up to the where clause.
    QString atribuicoes = modify.mid(set + 5, onde - set - 5);
    atribuicoes.replace(QStringLiteral("),'U')"), QStringLiteral(")~'U')"))
        .replace(QStringLiteral("),0)"), QStringLiteral(")~0)"));
    QStringList alteradas;
    for (const QString& a : lista(atribuicoes)) {
        // Cutting at the first equals sign gives the column; the rest, including any later equals
        // sign, is the value.
        const QString coluna = a.section(QLatin1Char('='), 0, 0).trimmed();
        const QString valor = a.section(QLatin1Char('='), 1).trimmed();
        EXPECT_EQ(parametros(valor), QStringList{coluna.toUpper()}) << a.toStdString();
        alteradas << coluna;
    }
    QStringList semOrigem = esperadas;
    // The origin is written on insert and left out of the update, which is why a changed CTe keeps
    // the origin it was created with.
    semOrigem.removeAll(QStringLiteral("origem"));
    EXPECT_EQ(alteradas, semOrigem);
}
