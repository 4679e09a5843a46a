// A further driver of an authorised manifest from the document-server manager: the same routine as the native
// window's, over the connection the window set up at its entry, against the fake document server on 127.0.0.1.
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/ui/rich_log.h"
#include "tests/edoc/server/servidor_fixture.h"
#include "tests/peers/fake_document_server_mdfe.h"

namespace {

using edoctest::ServerManagerTest;
using edoc::TF_eDoc;

// One authorised manifest is set up twice, in the database and in the fake document server, and
// the server window is asked to add a driver to it, once accepted and once refused. The driver is
// picked in the global search form, which the test creates and answers. Each case then compares
// the exception, the request sent, the rows stored and the drivers the fake server holds.
const char* const kChaveCondutor = "50261211222333000181580010000971501000971505";

class ServidorCondutorMDFe : public ServerManagerTest {
protected:
    // The manifest row has to exist before it is marked authorised. The driver's function code 5
    // matches the one written to the configuration, and the employee row points to the entity
    // inserted just before it.
    void SetUp() override
    {
        ServerManagerTest::SetUp();
        servidorDaEmpresa();
        mdfe(97150);
        tests::execSql(QStringLiteral("UPDATE talmo_fis.mdfe SET situacao = 'A', chave_acesso = '%1',"
                                      " numero_protocolo = '950260000012345' WHERE id_mdfe = 97150")
                           .arg(QLatin1String(kChaveCondutor)));
        // The fake server gets the same key and protocol as the database row, so that both sides
        // know the same manifest.
        fake->mdfe().addManifesto(QLatin1String(kChaveCondutor), QStringLiteral("950260000012345"));
        tests::execSql(QStringLiteral(
            "UPDATE talmo.config_talmo SET codigo_funcao_motorista = 5;"
            "INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj) VALUES"
            " (97020, 97020, 'MOTORISTA DA FILIAL', '529.982.247-25') ON CONFLICT DO NOTHING;"
            "INSERT INTO talmo_rh.funcionario (codigo_funcionario, id_entidade, nome, codigo_empresa, codigo_funcao)"
            " VALUES (97020, 97020, 'MOTORISTA DA FILIAL', 901, 5) ON CONFLICT DO NOTHING"));
        pesquisa = ui::makeForm<frame::TF_PesquisaGlobal5>();
        // The global only borrows the form; pesquisa owns it and must outlive its use by the
        // window.
        frame::F_PesquisaGlobal5 = pesquisa.get();
    }
    // The global is cleared before the form is destroyed, so it never points to a dead object.
    // Drivers are deleted before the manifest they belong to.
    void TearDown() override
    {
        frame::F_PesquisaGlobal5 = nullptr;
        pesquisa.reset();
        tests::execSql(QStringLiteral("DELETE FROM talmo_fis.mdfe_motorista WHERE id_mdfe = 97150;"
                                      "DELETE FROM talmo_fis.mdfe WHERE id_mdfe = 97150;"
                                      "DELETE FROM talmo_rh.funcionario WHERE codigo_funcionario = 97020"));
        ServerManagerTest::TearDown();
    }
    // Missing values are shown as "-", as in the accepted case, which ends in "/97020/-". With no
    // rows string_agg gives NULL, which reads as an empty string and matches the refused case.
    QString condutores()
    {
        return tests::queryValue(QStringLiteral(
            "SELECT string_agg(nome || '/' || cpf || '/' || COALESCE(id_entidade::text, '-') || '/'"
            " || COALESCE(situacao_inclusao, '-'), ';') FROM talmo_fis.mdfe_motorista WHERE id_mdfe = 97150"));
    }
    ui::FormPtr<frame::TF_PesquisaGlobal5> pesquisa;
};

TEST_F(ServidorCondutorMDFe, TheServerWindowRegistersTheDriverOverItsOwnConnection)
{
    const struct {
        const char* caso;
        bool recusa;
        const char* condutores;
    } casos[] = {
        {"accepted", false, "MOTORISTA DA FILIAL/529.982.247-25/97020/-"},
        {"refused by the server", true, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The database rows and the recorded requests are cleared between cases, but the fake
        // server's drivers are kept, which is why their count must still be 1 after the refusal.
        tests::execSql(QStringLiteral("DELETE FROM talmo_fis.mdfe_motorista WHERE id_mdfe = 97150"));
        fake->clearRequests();
        if (c.recusa)
            fake->script(QStringLiteral("mdfe"), QStringLiteral("inccond"),
                         peers::FakeDocumentServer::Script::exception(QStringLiteral("EspdManMDFeEventoException"),
                                                                      QStringLiteral("Rejeicao: evento nao permitido")));
        bool falhou = false;
        QStringList log;
        whileServerShown([&](TF_eDoc& w) {
            w.b_SelecionarTodosClick();
            // The search is modal and opens during the button's click, so its handler is armed
            // first. If the driver is not found, the handler ends without accepting a choice.
            session->modal.once<frame::TF_PesquisaGlobal5>([](frame::TF_PesquisaGlobal5& s) {
                ASSERT_TRUE(s.Query->locate(QStringLiteral("Código"), 97020));
                s.B_OKClick();
            });
            // The exception is caught inside the callback so that the progress log can still be
            // read from the open window in both cases.
            try {
                w.btnInserirCondutorClick();
            } catch (const std::runtime_error&) {
                falhou = true;
            }
            log = w.RichProgresso_->lines();
        });
        lista(16, {97150});
        manager()->gerenciarMDFe();
        EXPECT_EQ(falhou, c.recusa) << log.join('\n').toStdString();
        EXPECT_TRUE(fake->problems().isEmpty()) << fake->problems().join('\n').toStdString();
        // One request is expected in the refused case too: the refusal comes from the server's
        // answer, not from a check made before sending.
        const QStringList pedidos = targets(QStringLiteral("mdfe"), QStringLiteral("inccond"));
        EXPECT_EQ(pedidos, QStringList{QStringLiteral("/ManagerAPIWeb/mdfe/inccond")});
        EXPECT_EQ(condutores(), QLatin1String(c.condutores));
        // the first case's registration only: the refusal added none
        EXPECT_EQ(fake->mdfe().condutores(QLatin1String(kChaveCondutor)).size(), 1u);
        if (c.recusa)
            EXPECT_TRUE(log.join('\n').contains(QStringLiteral("Rejeicao: evento nao permitido"))) << log.join('\n').toStdString();
        // Dialog state left by this case is dropped so that it cannot reach the next.
        session->dialogs.clear();
    }
}

} // namespace
