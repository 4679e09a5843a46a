// A further driver of an authorised manifest, posted from the native manager to the fake document server on
// 127.0.0.1 over the window's one connection, set up from the manifest company's parameters.
#include "frame/search/tf_pesquisa_global5.h"
#include "tests/edoc/kinds/mdfe/envio_mdfe_fixture.h"
#include "tests/peers/fake_document_server.h"
#include "tests/peers/fake_document_server_mdfe.h"
#include <QRegularExpression>

namespace {

using edoc::TF_eDoc_Nativo;
using edoctest::EnvioMDFeTest;
using edoctest::verde;
using edoctest::vermelho;
using peers::FakeDocumentServer;
using Script = FakeDocumentServer::Script;

// The '&' and '@' are characters that form encoding has to escape, so a login that sends them raw
// would not match the account. The same constant goes to the fake server's account and into a
// quoted SQL literal, so it must stay Latin-1 and hold no single quote.
const char* const kSenhaCondutor = "s3nh@&servidor";

// Fixture for the driver tests. SetUp starts the fake server and points company 1's parameters at
// it, then autorizados() brings manifests to the state a test starts from. escolhe() queues the
// answer to the next search, and inclusoes() and condutores() show the outcome on the wire and in
// the table.
class CondutorMDFeTest : public EnvioMDFeTest {
protected:
    void SetUp() override
    {
        EnvioMDFeTest::SetUp();
        // Rows above id 2 belong to the tests. condutores() filters on the same limit, so what it
        // returns was written during the current test.
        exec(QStringLiteral("DELETE FROM talmo_fis.mdfe_motorista WHERE id_mdfe_motorista > 2"));
        // Another test renames employee 13, so the name is put back before each test.
        exec(QStringLiteral("UPDATE talmo_rh.funcionario SET nome = 'PEDRO LIMA' WHERE codigo_funcionario = 13"));
        // The server must exist before the parameters are written, because its port is known only
        // from the running object.
        servidor = std::make_unique<FakeDocumentServer>(
            peers::ManagerAccount{QStringLiteral("11222333000181"), QStringLiteral("GRUPO1"), QStringLiteral("usuario.edoc"),
                                  QString::fromLatin1(kSenhaCondutor)},
            QStringLiteral("|"));
        // Group, user, password and delimiter must equal those given to the fake server above.
        exec(QStringLiteral("UPDATE talmo_nfe.parametros SET edoc_host = '127.0.0.1', edoc_porta = %1, edoc_grupo = 'GRUPO1',"
                            " edoc_usuario = 'usuario.edoc', edoc_senha = '%2', edoc_delimitador = '|'"
                            " WHERE codigo_empresa = 1")
                 .arg(servidor->port())
                 .arg(QLatin1String(kSenhaCondutor)));
        pesquisa = ui::makeForm<frame::TF_PesquisaGlobal5>();
        // The global is a plain pointer to the form; ownership stays with pesquisa.
        frame::F_PesquisaGlobal5 = pesquisa.get();
    }
    void TearDown() override
    {
        // Cleared before the form is destroyed, so the global never points at a dead object.
        // Resetting servidor is harmless when a test has already dropped it.
        frame::F_PesquisaGlobal5 = nullptr;
        pesquisa.reset();
        servidor.reset();
        EnvioMDFeTest::TearDown();
    }
    // Sent and authorised at the tax authority, and known to the document server with its protocol.
    void autorizados(std::initializer_list<int> ids)
    {
        naJanelaMDFe(ids, [](TF_eDoc_Nativo& w) { ui::testing::click(w.btnEnvia); });
        for (int id : ids) {
            // A failed ASSERT here leaves only this helper, not the calling test.
            ASSERT_EQ(mdfe(id, "situacao"), QStringLiteral("A"));
            // Done after the sending, because the protocol number is read back from the manifest's
            // row.
            servidor->mdfe().addManifesto(chaveMDFe(id), mdfe(id, "numero_protocolo"));
        }
    }
    // The search picks the driver of the code (or is cancelled with 0), after the codes it listed were noted.
    void escolhe(qint64 codigo, QList<qint64>* listados = nullptr, QStringList* colunas = nullptr)
    {
        // This only registers a handler for one search, so it must be called before the click that
        // opens the search, and again for each further click. Parameters are captured by copy
        // because the handler runs after escolhe() has returned; the lists behind the pointers
        // must still be alive then.
        session->modal.once<frame::TF_PesquisaGlobal5>([=](frame::TF_PesquisaGlobal5& s) {
            for (s.Query->first(); !s.Query->eof(); s.Query->next()) {
                if (listados)
                    *listados << s.Query->field(0).asInteger();
            }
            if (colunas)
                for (int i = 0; i < s.Query->fieldCount(); ++i)
                    *colunas << s.Query->field(i).fieldName();
            if (codigo == 0) {
                s.B_CancelaClick();
                return;
            }
            // The loop above left the query at its end, so locate must move it to the wanted row
            // before OK takes the choice.
            ASSERT_TRUE(s.Query->locate(QStringLiteral("Código"), codigo));
            s.B_OKClick();
        });
    }
    // Returns copies of the driver posts in order of arrival, leaving out other kinds and
    // operations. It needs a live servidor.
    std::vector<peers::ManagerRequest> inclusoes() const
    {
        std::vector<peers::ManagerRequest> out;
        for (const peers::ManagerRequest& r : servidor->requests())
            if (r.kind == QLatin1String("mdfe") && r.operation == QLatin1String("inccond"))
                out.push_back(r);
        return out;
    }
    // Gives one text per manifest, as name/CPF/entity/state joined by ';' in id order, such as
    // "CARLOS PEREIRA/987.654.321-00/7/-", where '-' stands for NULL. Entity and state need
    // COALESCE because a NULL inside || would make the whole row vanish from string_agg. Without
    // rows the aggregate is NULL, which the tests read as empty.
    QString condutores(int id)
    {
        return value(QStringLiteral("SELECT string_agg(nome || '/' || cpf || '/' || COALESCE(id_entidade::text, '-') || '/'"
                                    " || COALESCE(situacao_inclusao, '-'), ';' ORDER BY id_mdfe_motorista)"
                                    " FROM talmo_fis.mdfe_motorista WHERE id_mdfe = %1 AND id_mdfe_motorista > 2")
                         .arg(id));
    }

    // Null while a test plays an unreachable server, so code that may run then has to check it
    // first.
    std::unique_ptr<FakeDocumentServer> servidor;
    ui::FormPtr<frame::TF_PesquisaGlobal5> pesquisa;
};

TEST_F(CondutorMDFeTest, TheChosenDriverIsRegisteredAtTheServerThenKeptWithTheManifest)
{
    autorizados({601});
    QList<qint64> listados;
    QStringList colunas;
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        escolhe(10, &listados, &colunas);
        w.btnInserirCondutorClick();
        EXPECT_EQ(linha(w, QStringLiteral("Condutor CARLOS PEREIRA incluído no MDFe 601.")).second, verde)
            << linhas(w).join('\n').toStdString();
        EXPECT_FALSE(linha(w, QStringLiteral("Carregando dados Condutor...")).first.isEmpty());
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    // Only the employees of the drivers' function, by code, under the three captions.
    EXPECT_EQ(listados, (QList<qint64>{10, 11, 12, 13}));
    EXPECT_EQ(colunas, (QStringList{QStringLiteral("Código"), QStringLiteral("CPF"), QStringLiteral("Nome")}));
    EXPECT_TRUE(servidor->problems().isEmpty()) << servidor->problems().join('\n').toStdString();
    const auto pedidos = inclusoes();
    // Must be an ASSERT, since front() on an empty vector is undefined.
    ASSERT_EQ(pedidos.size(), 1u);
    const peers::ManagerRequest& r = pedidos.front();
    EXPECT_EQ(r.field(QStringLiteral("ChaveNota")), chaveMDFe(601));
    EXPECT_EQ(r.field(QStringLiteral("NumProtocolo")), mdfe(601, "numero_protocolo"));
    EXPECT_EQ(r.field(QStringLiteral("NomeCondutor")), QStringLiteral("CARLOS PEREIRA"));
    EXPECT_EQ(r.field(QStringLiteral("CPFCondutor")), QStringLiteral("987.654.321-00"));
    // Only the date part is compared, taken from the database's clock; the time of day is left
    // open.
    EXPECT_TRUE(r.field(QStringLiteral("DHEvento")).startsWith(value(QStringLiteral("SELECT to_char(current_date, 'YYYY-MM-DD')"))))
        << r.field(QStringLiteral("DHEvento")).toStdString();
    QStringList nomes;
    for (const auto& [nome, valor] : r.fields)
        nomes << nome;
    // Compares the whole list, so a missing, extra or reordered field fails.
    EXPECT_EQ(nomes, (QStringList{"ChaveNota", "DHEvento", "NumProtocolo", "SequenciaEvento", "Documento", "NomeCondutor",
                                  "CPFCondutor"}));
    ASSERT_EQ(servidor->mdfe().condutores(chaveMDFe(601)).size(), 1u);
    // The final '-' means the inclusion state is NULL, as it is once the server has confirmed; a
    // post with a lost answer leaves 'P' instead.
    EXPECT_EQ(condutores(601), QStringLiteral("CARLOS PEREIRA/987.654.321-00/7/-"));
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("A")) << "the manifest keeps its letter";
}

TEST_F(CondutorMDFeTest, ANameWithFormCharactersArrivesAsOneField)
{
    autorizados({601});
    exec(QStringLiteral("UPDATE talmo_rh.funcionario SET nome = 'PEDRO & FILHOS=LIMA+1' WHERE codigo_funcionario = 13"));
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        escolhe(13);
        w.btnInserirCondutorClick();
    });
    EXPECT_TRUE(servidor->problems().isEmpty()) << servidor->problems().join('\n').toStdString();
    ASSERT_EQ(inclusoes().size(), 1u);
    // Seven is the field count of an ordinary post. An unescaped '&' in the name would split it
    // and raise the count, and a raw '+' would be decoded as a space.
    EXPECT_EQ(inclusoes().front().fields.size(), 7u);
    EXPECT_EQ(inclusoes().front().field(QStringLiteral("NomeCondutor")), QStringLiteral("PEDRO & FILHOS=LIMA+1"));
    EXPECT_EQ(condutores(601), QStringLiteral("PEDRO & FILHOS=LIMA+1/987.654.321-00/7/-"));
}

TEST_F(CondutorMDFeTest, AnEmployeeGoneSinceTheSearchIsReportedInRedAndNothingIsSent)
{
    autorizados({601});
    exec(QStringLiteral("INSERT INTO talmo_rh.funcionario (codigo_funcionario, id_entidade, nome, codigo_empresa, codigo_funcao)"
                        " VALUES (97, 9, 'MOTORISTA DEMITIDO', 1, 5)"));
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        session->modal.once<frame::TF_PesquisaGlobal5>([this](frame::TF_PesquisaGlobal5& s) {
            ASSERT_TRUE(s.Query->locate(QStringLiteral("Código"), 97));
            // The deletion falls between finding the row and confirming it: the search still hands
            // over code 97, but the employee is no longer in the table when the window looks it
            // up.
            exec(QStringLiteral("DELETE FROM talmo_rh.funcionario WHERE codigo_funcionario = 97"));
            s.B_OKClick();
        });
        w.btnInserirCondutorClick();
        EXPECT_EQ(linha(w, QStringLiteral("Condutor 97não localizado...")).second, vermelho)
            << linhas(w).join('\n').toStdString();
    });
    EXPECT_TRUE(inclusoes().empty());
    EXPECT_TRUE(condutores(601).isEmpty());
}

TEST_F(CondutorMDFeTest, ACancelledSearchSendsNothing)
{
    autorizados({601});
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        escolhe(0);
        // Empties the log first, so the check below sees only what the click wrote.
        w.RichProgresso_->clear();
        w.btnInserirCondutorClick();
        EXPECT_TRUE(linhas(w).join(QString()).trimmed().isEmpty()) << linhas(w).join('\n').toStdString();
    });
    EXPECT_TRUE(inclusoes().empty());
    EXPECT_TRUE(condutores(601).isEmpty());
}

TEST_F(CondutorMDFeTest, AFirstTickedManifestNotAuthorisedIsWarnedTheLogClearedAndTheSecondNotReached)
{
    autorizados({601, 602});
    // Both manifests were authorised; only the first is moved to another state, so 602 would
    // qualify if the loop went on to it.
    exec(QStringLiteral("UPDATE talmo_fis.mdfe SET situacao = 'E' WHERE id_mdfe = 601"));
    naJanelaMDFe({601, 602}, [&](TF_eDoc_Nativo& w) {
        escolhe(10);
        session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! Somente é permitido inserir um novo condutor para uma "
                                                        "MDFe na situação \"Autorizada\"!"));
        w.btnInserirCondutorClick();
        EXPECT_TRUE(linhas(w).join(QString()).trimmed().isEmpty()) << linhas(w).join('\n').toStdString();
    });
    // Zero pending answers proves the warning was really shown.
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_TRUE(inclusoes().empty());
    EXPECT_TRUE(condutores(601).isEmpty());
    EXPECT_TRUE(condutores(602).isEmpty());
}

// A failed post keeps no row; one that may have arrived keeps it in processing and is never posted again.
TEST_F(CondutorMDFeTest, ARefusedPostKeepsNoRowAndALostAnswerIsNeverPostedAgain)
{
    const struct {
        const char* caso;
        std::function<void()> prepara;
        const char* mensagem;
        const char* linhaFinal; // the driver's rows after
        // Drivers the server holds afterwards. A non-zero value also turns on the second attempt
        // further down.
        size_t registradosNoServidor;
    } casos[] = {
        {"server refusal",
         [this] {
             servidor->script(QStringLiteral("mdfe"), QStringLiteral("inccond"),
                                Script::exception(QStringLiteral("EspdManMDFeEventoException"),
                                                  QStringLiteral("Rejeicao: condutor nao habilitado")));
         },
         "Rejeicao: condutor nao habilitado", "", 0},
        {"unknown to the server",
         [this] {
             // Changes character 44 of the key in the table only, so the server, which knows the
             // old key, does not find the manifest.
             exec(QStringLiteral("UPDATE talmo_fis.mdfe SET chave_acesso = overlay(chave_acesso placing '9' from 44)"
                                   " WHERE id_mdfe = 601"));
         },
         "MDFe não encontrado", "", 0},
        {"server unreachable", [this] { servidor.reset(); }, "", "", 0},
        {"reply dropped",
         [this] { servidor->script(QStringLiteral("mdfe"), QStringLiteral("inccond"), Script::drop()); },
         "pode ter sido registrada", "CARLOS PEREIRA/987.654.321-00/7/P", 1},
        {"html after the effect",
         [this] {
             // The server records the driver and then answers with a page instead of a proper
             // reply, so the client cannot tell whether the post counted.
             servidor->script(QStringLiteral("mdfe"), QStringLiteral("inccond"), Script::afterEffect(Script::html()));
         },
         "pode ter sido registrada", "CARLOS PEREIRA/987.654.321-00/7/P", 1},
    };
    autorizados({601});
    // Saved before any case alters the key, so each round can restore it.
    const QString chave = chaveMDFe(601);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        exec(QStringLiteral("DELETE FROM talmo_fis.mdfe_motorista WHERE id_mdfe_motorista > 2"));
        exec(QStringLiteral("UPDATE talmo_fis.mdfe SET chave_acesso = '%1' WHERE id_mdfe = 601").arg(chave));
        // Each round ends without a server, so from the second round on a new one is built, with a
        // new port and the manifest registered again.
        if (!servidor) {
            servidor = std::make_unique<FakeDocumentServer>(
                peers::ManagerAccount{QStringLiteral("11222333000181"), QStringLiteral("GRUPO1"),
                                      QStringLiteral("usuario.edoc"), QString::fromLatin1(kSenhaCondutor)},
                QStringLiteral("|"));
            exec(QStringLiteral("UPDATE talmo_nfe.parametros SET edoc_porta = %1 WHERE codigo_empresa = 1").arg(servidor->port()));
            servidor->mdfe().addManifesto(chave, mdfe(601, "numero_protocolo"));
        }
        // Read before prepara(), which may destroy the server.
        int porta = servidor->port();
        c.prepara();
        if (!servidor)
            exec(QStringLiteral("UPDATE talmo_nfe.parametros SET edoc_porta = %1 WHERE codigo_empresa = 1").arg(porta));
        QString mensagem;
        naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
            escolhe(10);
            try {
                w.btnInserirCondutorClick();
                ADD_FAILURE() << "no failure";
            } catch (const std::exception& e) {
                mensagem = QString::fromUtf8(e.what());
            }
            // Only the text before the first carriage return is looked up, because linha()
            // searches for a single log line.
            EXPECT_EQ(linha(w, mensagem.section(u'\r', 0, 0)).second, vermelho) << linhas(w).join('\n').toStdString();
            EXPECT_TRUE(linha(w, QStringLiteral("incluído no MDFe")).first.isEmpty());
            if (servidor && c.registradosNoServidor) {
                // The same driver again: refused here, the server not asked.
                const int antes = int(inclusoes().size());
                escolhe(10);
                EXPECT_THROW(w.btnInserirCondutorClick(), std::runtime_error);
                EXPECT_EQ(int(inclusoes().size()), antes);
                EXPECT_FALSE(linha(w, QStringLiteral("confira no servidor")).first.isEmpty())
                    << linhas(w).join('\n').toStdString();
            }
        });
        EXPECT_TRUE(mensagem.contains(QString::fromUtf8(c.mensagem))) << mensagem.toStdString();
        EXPECT_EQ(condutores(601), QLatin1String(c.linhaFinal));
        if (servidor) {
            EXPECT_EQ(servidor->mdfe().condutores(chaveMDFe(601)).size(), c.registradosNoServidor);
            // Exactly one post per round, even where the driver was tried twice; the server is new
            // each round, so earlier posts do not count.
            EXPECT_EQ(inclusoes().size(), 1u);
            servidor.reset();
        }
        EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("A"));
        // Drops leftover dialog answers so they cannot serve the next case.
        session->dialogs.clear();
    }
}

TEST_F(CondutorMDFeTest, ADriverAlreadyInTheManifestIsRefusedWithoutAPost)
{
    autorizados({601});
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        escolhe(10);
        w.btnInserirCondutorClick();
        // The handler serves one search only, so the second click needs its own.
        escolhe(10);
        EXPECT_THROW(w.btnInserirCondutorClick(), std::runtime_error);
        EXPECT_EQ(linha(w, QStringLiteral("O condutor CARLOS PEREIRA já está incluído no MDFe 601.")).second, vermelho)
            << linhas(w).join('\n').toStdString();
    });
    // Two clicks, one post: the second was stopped by the confirmed row already in the table.
    EXPECT_EQ(inclusoes().size(), 1u);
    EXPECT_EQ(condutores(601), QStringLiteral("CARLOS PEREIRA/987.654.321-00/7/-"));
}

} // namespace
