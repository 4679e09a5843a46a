/*
 * Opens the document window for a user and checks which preferences row it shows and which NFe
 * printer it takes from it. Each test first sets the stored row through SQL, then mostrar()
 * registers a look at the window, runs gerenciarCTe and hands the values back as plain strings.
 * The look must be registered before the manager runs, because it is called while the window is
 * up.
 */
#include "edoc/native/tf_edoc_nativo.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "tests/edoc/native/native_manager_fixture.h"
#include "tests/support/test_database.h"
#include <gtest/gtest.h>

namespace {

using edoc::TF_eDoc_Nativo;
using edoctest::NativeManagerTest;

struct Visto {
    bool linha = false;
    QString entidade, chave, impressora, nfe;
};

class PreferenciasTest : public NativeManagerTest {
public:
    Visto mostrar()
    {
        // A test may call mostrar() twice, as the printer test does; the flag keeps the second
        // call from inserting CTe 97003 again.
        if (!criado) {
            cte(97003, QStringLiteral("D"), 1);
            criado = true;
        }
        lista(15, {97003});
        Visto v;
        whileShown([&](TF_eDoc_Nativo& w) {
            db::Query& q = *w.Q_UsuarioPreferencias;
            // True needs both an open query and at least one row, so a query that was not opened
            // counts as no row.
            v.linha = q.active() && !q.isEmpty();
            v.entidade = q.fieldByName(QStringLiteral("id_entidade")).asString();
            v.chave = q.fieldByName(QStringLiteral("sq_usuario_preferencias")).asString();
            v.impressora = q.fieldByName(QStringLiteral("impressora")).asString();
            v.nfe = w.impressoraEdocNFe();
        });
        manager()->gerenciarCTe();
        return v;
    }
    bool criado = false;
};

// A user without preferences: a new row in the window, its key drawn at once, nothing stored.
TEST_F(PreferenciasTest, AUserWithoutPreferencesGetsANewRowThatIsNeverStored)
{
    tests::execSql(QStringLiteral("UPDATE talmo_rh.funcionario SET id_entidade = 97001 WHERE codigo_funcionario = 997001;"
                                  "DELETE FROM talmo.usuario_preferencias WHERE id_entidade = 97001"));
    const Visto v = mostrar();
    EXPECT_EQ(v.entidade, "97001"); // the started row, in the dataset only
    EXPECT_GT(v.chave.toLongLong(), 0);
    EXPECT_TRUE(v.nfe.isEmpty());
    // Counts in the table itself, since the dataset shows the started row whether or not it was
    // posted.
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT count(*) FROM talmo.usuario_preferencias WHERE id_entidade = 97001")),
              "0");
}

// The user's printer goes into the NFe text only for a preference other than 0 and 1.
TEST_F(PreferenciasTest, TheStoredPreferenceChoosesTheNfePrinter)
{
    tests::execSql(QStringLiteral("UPDATE talmo_rh.funcionario SET id_entidade = 97001 WHERE codigo_funcionario = 997001;"
                                  "INSERT INTO talmo.usuario_preferencias (id_entidade, utiliza_impressao_edoc, impressora)"
                                  " VALUES (97001, 2, 'HP LASERJET')"));
    const Visto dois = mostrar();
    EXPECT_TRUE(dois.linha);
    EXPECT_EQ(dois.impressora, "HP LASERJET");
    EXPECT_EQ(dois.nfe, "HP LASERJET");
    // Same row and printer, preference changed from 2 to 1: the NFe text must now be empty.
    tests::execSql(QStringLiteral("UPDATE talmo.usuario_preferencias SET utiliza_impressao_edoc = 1 WHERE id_entidade = 97001"));
    EXPECT_TRUE(mostrar().nfe.isEmpty());
    tests::execSql(QStringLiteral("DELETE FROM talmo.usuario_preferencias WHERE id_entidade = 97001"));
}

} // namespace
