// The insurance and sub-contracting lists of the editor as they are read: every holder code named, and an
// expense whose category gave no commission species or expense type still listed.
#include "tests/cte/editor/cte_editor_fixture.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"

namespace {

class CteEditorInsuranceTest : public CteEditorTest {};

TEST_F(CteEditorInsuranceTest, TheInsuranceListNamesEveryHolder)
{
    addCte(9851);
    exec(QStringLiteral("INSERT INTO talmo_fis.seguradora (id_seguradora, nome) VALUES (9851, 'SEGURADORA T') "
                        "ON CONFLICT DO NOTHING;"
                        "INSERT INTO talmo_fis.cte_seguro (id_cte_seguro, id_cte, responsavel_seguro, id_seguradora) "
                        "SELECT 98510 + h, 9851, h, 9851 FROM generate_series(0, 5) h"));
    const QStringList expected{QStringLiteral("Remetente"), QStringLiteral("Expedidor"), QStringLiteral("Recebedor"),
                               QStringLiteral("Destinatário"), QStringLiteral("Emitente do CT-e"),
                               QStringLiteral("Tomador de Serviço")};
    auto w = openRegister();
    altera(*w, 9851, [&](cte::TF_CteDetalhe& ed) {
        QStringList names;
        for (ed.Q_CteSeguro->first(); !ed.Q_CteSeguro->eof(); ed.Q_CteSeguro->next())
            names << ed.Q_CteSeguro->fieldByName(QStringLiteral("DESCRICAO_RESPONSAVEL")).asString();
        EXPECT_EQ(names, expected);
        closeEditor(ed);
    });
}

TEST_F(CteEditorInsuranceTest, AnExpenseWithoutSpeciesOrExpenseTypeIsStillListed)
{
    addCte(9852);
    exec(QStringLiteral("INSERT INTO talmo_ven.conta_corrente_entidade (id_conta_corrente_entidade, id_entidade, "
                        "valor, id_cte, origem, tipo) VALUES (98521, %1, 150.25, 9852, 'G', 'FV')")
             .arg(value(QStringLiteral("SELECT emitente_id_entidade FROM talmo_fis.cte WHERE id_cte = 9852"))));
    auto w = openRegister();
    altera(*w, 9852, [&](cte::TF_CteDetalhe& ed) {
        ASSERT_EQ(ed.Q_SubContratacao->recordCount(), 1);
        EXPECT_EQ(ed.Q_SubContratacao->fieldByName(QStringLiteral("ID_CONTA_CORRENTE_ENTIDADE")).asInteger(), 98521);
        EXPECT_TRUE(ed.Q_SubContratacao->fieldByName(QStringLiteral("NOME_ESPECIE_COMISSAO")).isNull());
        EXPECT_TRUE(ed.Q_SubContratacao->fieldByName(QStringLiteral("DESC_TIPO_DESPESA")).isNull());
        closeEditor(ed);
    });
}

} // namespace

namespace {

class CteEditorInsurancePostTest : public CteEditorTest {
protected:
    void SetUp() override
    {
        CteEditorTest::SetUp();
        exec(QStringLiteral(
            "INSERT INTO talmo_fis.seguradora (id_seguradora, nome) VALUES (9861, 'COM CONTRATO'), (9862, 'SEM CONTRATO') "
            "ON CONFLICT DO NOTHING;"
            "UPDATE talmo_ven.transportadora SET sequencial_transportadora = 70101 WHERE id_entidade = 101;"
            "DELETE FROM talmo_ven.transportadora_seguro;"
            "INSERT INTO talmo_ven.transportadora_seguro (id_transportadora_seguro, sequencial_transportadora, "
            " id_seguradora, data_validade, valor_limite_apolice) VALUES "
            " (1, 70101, 9861, current_date, 1500.00), (2, 70101, 9862, current_date - 1, 999999)"));
        addCte(9860, {{QStringLiteral("valor_total_carga"), QStringLiteral("1500.01")}});
    }
    static int rows() { return count(QStringLiteral("talmo_fis.cte_seguro WHERE id_cte = 9860")); }
    static QString stored(const char* column)
    {
        return value(QStringLiteral("SELECT %1 FROM talmo_fis.cte_seguro WHERE id_cte = 9860").arg(column));
    }
    // A new row of the list as its dialog posts it.
    static void postRow(cte::TF_CteDetalhe& ed, const QVariant& holder, int insurer)
    {
        db::Query& q = *ed.Q_CteSeguro;
        q.append();
        if (holder.isValid())
            q.fieldByName(QStringLiteral("RESPONSAVEL_SEGURO")).setValue(holder);
        if (insurer)
            q.fieldByName(QStringLiteral("ID_SEGURADORA")).setValue(insurer);
        q.post();
    }
};

TEST_F(CteEditorInsurancePostTest, AnUnchangedHolderIsTheSenderAuthorisedAndTheRowIsStoredOnce)
{
    auto w = openRegister();
    altera(*w, 9860, [&](cte::TF_CteDetalhe& ed) {
        postRow(ed, {}, 9862);
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(stored("responsavel_seguro || '|' || autorizado || '|' || origem_averbacao"), "0|1|M");
        EXPECT_EQ(ed.Q_CteSeguro->fieldByName(QStringLiteral("DESCRICAO_RESPONSAVEL")).asString(), "Remetente");
        ed.Q_CteSeguro->applyUpdates();   // a dialog's save afterwards writes nothing again
        EXPECT_EQ(rows(), 1);
        closeEditor(ed);
    });
}

TEST_F(CteEditorInsurancePostTest, TheCarrierAsHolderNeedsAValidContractAndIsWarnedOverItsLimit)
{
    auto w = openRegister();
    altera(*w, 9860, [&](cte::TF_CteDetalhe& ed) {
        session->dialogs.answer(ui::mrOk, QStringLiteral("É Necessário Informar a Seguradora!"));
        EXPECT_THROW(postRow(ed, 4, 0), ui::Abort);
        ed.Q_CteSeguro->cancel();
        session->dialogs.answer(ui::mrOk, QStringLiteral("Não existe nenhum Contrato de Seguro vigente"));
        EXPECT_THROW(postRow(ed, 4, 9862), ui::Abort);   // its contract expired yesterday
        ed.Q_CteSeguro->cancel();
        EXPECT_EQ(rows(), 0);

        session->dialogs.answer(ui::mrOk, QStringLiteral("limite de garantia do seguro 1.500,00! Para manifestar"));
        postRow(ed, 4, 9861);
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(stored("autorizado"), "0");
        closeEditor(ed);
    });
}

TEST_F(CteEditorInsurancePostTest, TheCarrierAsHolderWithinItsLimitIsAuthorised)
{
    exec(QStringLiteral("UPDATE talmo_fis.cte SET valor_total_carga = 1500.00 WHERE id_cte = 9860"));
    auto w = openRegister();
    altera(*w, 9860, [&](cte::TF_CteDetalhe& ed) {
        postRow(ed, 4, 9861);
        EXPECT_EQ(stored("autorizado"), "1");
        closeEditor(ed);
    });
}

} // namespace
