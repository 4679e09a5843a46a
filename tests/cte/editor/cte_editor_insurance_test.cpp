// The insurance and sub-contracting lists of the editor as they are read: every holder code named, and an
// expense whose category gave no commission species or expense type still listed.
#include "tests/cte/editor/cte_editor_fixture.h"
#include "platform/db/query.h"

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
