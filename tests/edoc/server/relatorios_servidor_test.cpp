// The fuel orders of the "Documentos" dialog through the document-server manager: the same report as the
// native window's, previewed and printed.
#include "tests/edoc/abastecimento_janela.h"
#include "tests/edoc/server/servidor_fixture.h"

namespace relatoriosservidortest {

namespace ab = edoctest::abastecimento;

class RelatoriosServidorTest : public edoctest::ServerManagerTest {
protected:
    void SetUp() override
    {
        ServerManagerTest::SetUp();
        ab::limpa();
        ab::impressoraDeTeste(tmp.path());
    }
    void TearDown() override
    {
        sys::Desktop::setPrintCommand({});
        ab::limpa();
        ServerManagerTest::TearDown();
    }
};

TEST_F(RelatoriosServidorTest, TheDocumentosDialogPreviewsAndPrintsTheTripsFuelOrders)
{
    ab::cenario(97009); // the account's carrier
    lista(15, {ab::kCte});
    ab::Resultado r;
    whileServerShown([&](edoc::TF_eDoc& w) {
        statusDaEntradaLido(w);
        r = ab::pelaJanela(w, *session, tmp.path());
    });
    manager()->gerenciarCTe();
    EXPECT_EQ(r.previa.count(QStringLiteral("ORDEM DE ABASTECIMENTO")), 2);
    EXPECT_TRUE(r.previa.contains(QStringLiteral("COMPLETAR O TANQUE")));
    EXPECT_TRUE(r.impresso.contains(QStringLiteral("120 LITROS")));
    EXPECT_TRUE(session->errors.isEmpty());
}

} // namespace relatoriosservidortest
