// The freight letters of the demo trip CTe 1009 (sub-contracted to INTERTRANS) through the native manager:
// the letter's texts with and without a CIOT registration, the balance, the emission record kept only with
// the print, the reprint rules, and two stations printing one letter.
#include "edoc/dialogs/tf_reimpressao_carta_frete.h"
#include "edoc/printing/carta_frete.h"
#include "frame/print/tf_preview.h"
#include "platform/db/query.h"
#include "platform/report/document.h"
#include "platform/report/document_output.h"
#include "platform/ui/check_box.h"
#include "platform/ui/label.h"
#include "platform/ui/speed_button.h"
#include "tests/edoc/native/envio_cte_fixture.h"
#include "tests/support/lock_wait.h"
#include <thread>

namespace {

using edoc::TF_eDoc_Nativo;
using edoctest::EnvioCTeTest;

// This is the row id (id_cte), not the printed number 1009. The SQL in the tests writes the same 9
// out literally, so the two must change together.
constexpr int kCte1009 = 9;

// Each test prepares rows with exec, opens the window through naJanela, queues answers for the
// modal forms, and only then calls imprimeCartaFrete, which runs those forms before it returns.
class CartaFreteTest : public EnvioCTeTest {
protected:
    QString nomeBanco() const override { return QStringLiteral("edoc_carta_frete"); }
    void SetUp() override
    {
        // The base set-up comes first; the statements after it put back what tests here change on
        // the CTe and the parameters and drop old emissions, so the counts start from zero.
        EnvioCTeTest::SetUp();
        exec(QStringLiteral("DELETE FROM talmo_fis.cte_carta_frete_emissao;"
                            "UPDATE talmo_fis.cte SET situacao = 'A', forma_emissao = 1, registro_ciot = '123456789012'"
                            " WHERE id_cte = 9;"
                            "UPDATE talmo_ven.parametros SET retirar_cabecalho_carta_frete = 0"));
    }
    // Counts the rows of every letter, not just those of CTe 1009, so a test that seeds an
    // emission must add it to the number it expects.
    int emissoes() { return value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte_carta_frete_emissao")).toInt(); }
    // The letters' texts the preview was given; the preview closed.
    QStringList previa(TF_eDoc_Nativo& w)
    {
        QStringList textos;
        // Queued before the print because the preview opens inside imprimeCartaFrete. The texts
        // are copied before the form closes, and the list stays empty if no preview opens.
        session->modal.once("F_Preview", [&textos](ui::Form& f) {
            textos = static_cast<frame::TF_Preview&>(f).document().texts();
            f.close();
        });
        w.imprimeCartaFrete(false);
        return textos;
    }
    // The reprint dialog answered: OK or Cancela, the draft box as given.
    void respondeReimpressao(bool sim, bool rascunho, QString* mensagem = nullptr)
    {
        // Captures by value because this method returns before the dialog opens. Only the pointer
        // is copied for mensagem, so the caller's string must outlive the print.
        session->modal.once("TF_ReimpressaoCartaFrete", [=](ui::Form& f) {
            auto& d = static_cast<edoc::TF_ReimpressaoCartaFrete&>(f);
            if (mensagem)
                *mensagem = d.lblMensagem->caption();
            // The draft box has to come up ticked; this is checked before the case's own value is
            // set, and the picture shows that initial state too.
            EXPECT_TRUE(d.chkRascunho->checked());
            ui::testing::grab(&d, QStringLiteral(CTE_BINARY_DIR "/reimpressao_carta_frete.png"));
            d.chkRascunho->setChecked(rascunho);
            ui::testing::click(sim ? d.SpeedButton2 : d.SpeedButton1);
        });
    }
};

TEST_F(CartaFreteTest, WithoutCiotACartaFreteWithTheThreeNoticesInCopyOrder)
{
    exec(QStringLiteral("UPDATE talmo_fis.cte SET registro_ciot = NULL WHERE id_cte = 9"));
    QStringList textos;
    naJanela({kCte1009}, [&](TF_eDoc_Nativo& w) { textos = previa(w); });
    const QString tudo = textos.join('\n');
    // count on a string list matches whole items, so 3 means the title stands alone once in each
    // of the three copies. The checks on the joined text look for substrings instead.
    EXPECT_EQ(textos.count(QStringLiteral("CARTA FRETE")), 3);
    EXPECT_FALSE(tudo.contains(QStringLiteral("CONTRATO DE TRANSPORTES")));
    const QStringList avisos = {QStringLiteral("VALIDO PARA TROCA EM POSTOS DE COMBUSTÍVEIS"),
                                QStringLiteral("NO PAGAMENTO DE ADIANTAMENTO CHECAR NOTA FISCAL,"),
                                QStringLiteral("NÃO VALE PARA RECEBIMENTO DE FRETE")};
    // Starting at -1 lets a notice at position 0 pass, while a missing one fails: indexOf then
    // gives -1, which is never greater than the previous position.
    qsizetype antes = -1;
    for (const QString& a : avisos) {
        const qsizetype onde = tudo.indexOf(a);
        EXPECT_GT(onde, antes) << a.toStdString();
        antes = onde;
    }
    EXPECT_TRUE(tudo.contains(QStringLiteral("INTERTRANS")) || tudo.contains(QStringLiteral("TRANSPORTES INTERESTADUAL")));
    EXPECT_FALSE(tudo.contains(QStringLiteral("Sem Valor")));
    // A preview counts as a print: passing false still records the emission.
    EXPECT_EQ(emissoes(), 1);
}

TEST_F(CartaFreteTest, WithCiotAContractWithTheRegistrationInEachCopyAndTheBalance)
{
    QStringList textos;
    std::vector<edoc::CartaFrete> cartas;
    naJanela({kCte1009}, [&](TF_eDoc_Nativo& w) {
        textos = previa(w);
        // Read while the window is still open, because the query belongs to it; the letters are
        // kept for the checks after it closes.
        cartas = edoc::cartasFrete(*w.Q_CartaFrete);
    });
    EXPECT_EQ(textos.count(QStringLiteral("CONTRATO DE TRANSPORTES")), 3);
    // filter matches substrings, so the registration may be part of a longer text; three items
    // means one for each copy.
    EXPECT_EQ(textos.filter(QStringLiteral("REGISTRO NO CIOT: 123456789012")).size(), 3);
    ASSERT_EQ(cartas.size(), 1u);
    // 1850,00 - INSS 40,70 - SEST/SENAT 5,55 - advance 500,00 - toll 84,30 - IRRF 0 - insurance 27,75
    db::Decimal esperado;
    // Step by step the balance runs 1809,30, 1803,75, 1303,75, 1219,45 and, after the insurance,
    // 1191,70. parse takes a decimal point, whereas the letter shows the Brazilian form checked
    // below.
    ASSERT_TRUE(db::Decimal::parse(u"1191.70", esperado));
    EXPECT_EQ(cartas[0].saldoReceber(), esperado);
    EXPECT_TRUE(textos.join('\n').contains(QStringLiteral("1.191,70")));
    EXPECT_EQ(cartas[0].numero.size(), 13);
    // The picture is for looking at; no check compares it.
    report::DocumentOutput::pageImage(edoc::documentoCartaFrete(cartas, true, {}).pages.at(0), 100)
        .save(QStringLiteral(CTE_BINARY_DIR "/carta_frete_ciot.png"));
}

TEST_F(CartaFreteTest, TheCarriersHeaderRuleHidesTheIssuerAndWithoutCiotTheTitle)
{
    // The rule needs both parts: the flag on, and the carrier in the parameters being the issuer
    // of this very CTe.
    exec(QStringLiteral("UPDATE talmo_ven.parametros SET retirar_cabecalho_carta_frete = 1,"
                        " sequencial_transportadora = (SELECT emitente_id_entidade FROM talmo_fis.cte WHERE id_cte = 9)"));
    // ciot is pasted into the SQL as it stands, so it carries its own quotes or is NULL; the two
    // flags say whether the issuer and a title are expected.
    struct Caso {
        const char* ciot;
        bool emitente, titulo;
    };
    for (const Caso& c : {Caso{"'123456789012'", true, false}, Caso{"NULL", false, false}}) {
        exec(QStringLiteral("UPDATE talmo_fis.cte SET registro_ciot = %1 WHERE id_cte = 9").arg(QLatin1String(c.ciot)));
        // The first case records an emission. Left there, it would turn the second case into a
        // reprint.
        exec(QStringLiteral("DELETE FROM talmo_fis.cte_carta_frete_emissao"));
        QStringList textos;
        QString emitente;
        naJanela({kCte1009}, [&](TF_eDoc_Nativo& w) {
            textos = previa(w);
            emitente = edoc::cartasFrete(*w.Q_CartaFrete).at(0).emitente;
        });
        // With an empty name, the check that the issuer is absent would prove nothing about the
        // header.
        ASSERT_FALSE(emitente.isEmpty());
        EXPECT_EQ(textos.contains(emitente), c.emitente) << c.ciot;
        EXPECT_EQ(textos.contains(QStringLiteral("CARTA FRETE")) || textos.contains(QStringLiteral("CONTRATO DE TRANSPORTES")),
                  c.titulo)
            << c.ciot;
    }
}

TEST_F(CartaFreteTest, NotAuthorisedOrOwnFleetPrintsNothingAndRecordsNothing)
{
    exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'D' WHERE id_cte = 9"));
    naJanela({kCte1009}, [&](TF_eDoc_Nativo& w) {
        // The refusal is queued with its exact text; no pending answer afterwards shows that the
        // message really came up.
        session->dialogs.answer(ui::mrOk, QStringLiteral("O CT-e 1009 Não esta com situação Autorizada! Por favor Verifique."));
        w.imprimeCartaFrete(false);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(emissoes(), 0);
    // The sub-contractor's tax number is a company's: the own fleet.
    exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'A' WHERE id_cte = 9;"
                        "UPDATE talmo_ven.entidade SET cpf_cnpj = (SELECT cgc FROM talmo_fis.empresa WHERE codigo_empresa = 1)"
                        " WHERE id_entidade = 11"));
    // No answer is queued here: for the own fleet the print ends without a message being expected.
    naJanela({kCte1009}, [&](TF_eDoc_Nativo& w) { w.imprimeCartaFrete(false); });
    // SetUp does not restore this tax number, so it is put back here, or later tests on the same
    // database would still see the own fleet.
    exec(QStringLiteral("UPDATE talmo_ven.entidade SET cpf_cnpj = '83.456.789/0001-17' WHERE id_entidade = 11"));
    EXPECT_EQ(emissoes(), 0);
}

TEST_F(CartaFreteTest, TwoDriversAndTwoCargoLinesMakeOneLetterAndOneEmission)
{
    // If the drivers and cargo lines were simply joined, two of each would give 2 x 2 = 4 rows for
    // the one letter, which must still print and be recorded once.
    exec(QStringLiteral("INSERT INTO talmo_fis.cte_motorista (id_cte_motorista, id_cte, codigo_motorista, cpf, nome)"
                        " VALUES (9901, 9, 11, '123.456.789-09', 'SEGUNDO MOTORISTA');"
                        "INSERT INTO talmo_fis.cte_carga (id_cte_carga, id_cte, codigo_unidade_medida, tipo_medida, quantidade)"
                        " VALUES (9901, 9, '03', 'CAIXAS', 120)"));
    QStringList textos;
    naJanela({kCte1009}, [&](TF_eDoc_Nativo& w) { textos = previa(w); });
    // Removed before the checks, since SetUp does not touch these two tables.
    exec(QStringLiteral("DELETE FROM talmo_fis.cte_motorista WHERE id_cte_motorista = 9901;"
                        "DELETE FROM talmo_fis.cte_carga WHERE id_cte_carga = 9901"));
    EXPECT_EQ(textos.count(QStringLiteral("CONTRATO DE TRANSPORTES")), 3) << "one letter, three copies";
    EXPECT_EQ(textos.filter(QStringLiteral("SEGUNDO MOTORISTA")).size(), 3);
    EXPECT_EQ(emissoes(), 1);
}

TEST_F(CartaFreteTest, APrintThatFailsLeavesNoEmission)
{
    // No printer here: the print to the default printer fails.
    naJanela({kCte1009}, [&](TF_eDoc_Nativo& w) { EXPECT_ANY_THROW(w.imprimeCartaFrete(true)); });
    EXPECT_EQ(emissoes(), 0);
}

TEST_F(CartaFreteTest, TheReprintByUserAndAnswer)
{
    // The first three flags set up the case: the user is in the reprint list, answers OK, and
    // leaves the draft box ticked. The rest is what must follow.
    struct Caso {
        const char* nome;
        bool listado, sim, rascunho;
        bool previa, semValor;
        int novasEmissoes;
    };
    // For the user not listed, sim and rascunho are not used, since no dialog is answered; for
    // "No", semValor is not checked, since no preview opens.
    const std::vector<Caso> casos = {{"user not listed: a draft, nothing asked", false, false, false, true, true, 0},
                                     {"draft ticked", true, true, true, true, true, 0},
                                     {"draft unticked", true, true, false, true, false, 1},
                                     {"No", true, false, true, false, false, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The seeded emission for letter 2, by another user, is what makes this print a reprint.
        // The list holds the database login, hence session_user.
        exec(QStringLiteral("DELETE FROM talmo_fis.cte_carta_frete_emissao;"
                            "INSERT INTO talmo_fis.cte_carta_frete_emissao VALUES (9900, 2, 'outro', localtimestamp(0));"
                            "DELETE FROM talmo_fis.parametros_usuario_2via;")
             + (c.listado ? QStringLiteral("INSERT INTO talmo_fis.parametros_usuario_2via VALUES (session_user)") : QString()));
        QString mensagem;
        QStringList textos;
        // Set by the preview itself, so that a preview that never opened can be told from one
        // without texts.
        bool mostrada = false;
        naJanela({kCte1009}, [&](TF_eDoc_Nativo& w) {
            if (c.listado)
                respondeReimpressao(c.sim, c.rascunho, &mensagem);
            if (c.previa)
                session->modal.once("F_Preview", [&](ui::Form& f) {
                    mostrada = true;
                    textos = static_cast<frame::TF_Preview&>(f).document().texts();
                    f.close();
                });
            w.imprimeCartaFrete(false);
        });
        if (c.listado)
            EXPECT_EQ(mensagem, QStringLiteral("Carta Frete  Nº [5002] já impressa.\rDeseja reimprimir?"));
        EXPECT_EQ(mostrada, c.previa);
        if (c.previa)
            EXPECT_EQ(textos.contains(QStringLiteral("Sem Valor")), c.semValor);
        // The 1 is the seeded emission. Only the reprint with the draft unticked adds another,
        // giving 2; a draft or a refusal leaves it at 1.
        EXPECT_EQ(emissoes(), 1 + c.novasEmissoes);
    }
}

// A CTe with two letters, one of them printed: the question offers that one alone and the other goes out
// as a first print, whichever of the two was printed.
TEST_F(CartaFreteTest, TheReprintOffersOnlyTheLettersThatWerePrinted)
{
    // impressa is the key of the letter already printed, numeros the number the question must
    // show: key 2 goes with 5002, key 9902 with 5099.
    struct Caso {
        const char* nome;
        int impressa;
        const char* numeros;
    };
    const std::vector<Caso> casos = {{"the first letter printed", 2, "5002"}, {"the second letter printed", 9902, "5099"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The second letter is deleted and inserted again, so each pass starts with the same two
        // letters and one emission.
        exec(QStringLiteral("DELETE FROM talmo_fis.cte_carta_frete_emissao;"
                            "DELETE FROM talmo_fis.cte_carta_frete WHERE sequencial_carta_frete = 9902;"
                            "INSERT INTO talmo_fis.cte_carta_frete (sequencial_carta_frete, id_cte, numero_carta_frete,"
                            " data_emissao, valor_carta_frete) VALUES (9902, 9, 5099, current_date, 1200.00);"
                            "DELETE FROM talmo_fis.parametros_usuario_2via;"
                            "INSERT INTO talmo_fis.parametros_usuario_2via VALUES (session_user);"
                            "INSERT INTO talmo_fis.cte_carta_frete_emissao VALUES (9900, %1, 'outro', localtimestamp(0))")
                 .arg(c.impressa));
        QString mensagem;
        QString erro;
        naJanela({kCte1009}, [&](TF_eDoc_Nativo& w) {
            session->modal.once("F_Preview", [](ui::Form& f) { f.close(); });
            // Answering No keeps the printed letter out; the preview queued above is for the other
            // letter, which needs no question.
            respondeReimpressao(false, true, &mensagem);
            try {
                w.imprimeCartaFrete(false);
            } catch (const std::exception& e) {
                erro = QString::fromUtf8(e.what());
            }
        });
        EXPECT_EQ(erro, QString());
        EXPECT_EQ(mensagem, QStringLiteral("Carta Frete  Nº [%1] já impressa.\rDeseja reimprimir?").arg(QLatin1String(c.numeros)));
        // the letter never printed has its first emission now
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte_carta_frete_emissao"
                                       " WHERE id_cte_carta_frete <> %1").arg(c.impressa)).toInt(), 1);
        // The seeded emission plus the first print of the other letter; a third would mean the
        // refused letter had been recorded again.
        EXPECT_EQ(emissoes(), 2);
    }
    // SetUp does not remove letters, so this one would otherwise join the prints of later tests.
    exec(QStringLiteral("DELETE FROM talmo_fis.cte_carta_frete WHERE sequencial_carta_frete = 9902"));
}

// Two stations print the same letter at once: the second waits for the first's lock and then prints
// nothing as a first print; one emission stands.
TEST_F(CartaFreteTest, TwoStationsFirstPrintingOneLetterRecordOneEmission)
{
    db::Connection outra(QStringLiteral("dbname=") + edoctest::bancoDemo(nomeBanco()));
    // The transaction stays open: it holds the lock on letter 2, and its emission is invisible to
    // other sessions until the commit, so the window still takes the letter as never printed.
    outra.execScript(QStringLiteral("BEGIN;"
                                    "SELECT 1 FROM talmo_fis.cte_carta_frete WHERE sequencial_carta_frete = 2 FOR UPDATE;"
                                    "INSERT INTO talmo_fis.cte_carta_frete_emissao VALUES (9800, 2, 'estacao2', localtimestamp(0))"));
    // A thread is needed because the print blocks this one. It commits only once a session is seen
    // waiting; an earlier commit would make the letter an ordinary reprint.
    std::thread libera([&] {
        tests::esperaUmaSessaoBloqueada(QStringLiteral("dbname=") + edoctest::bancoDemo(nomeBanco()));
        outra.execScript(QStringLiteral("COMMIT"));
    });
    QString erro;
    naJanela({kCte1009}, [&](TF_eDoc_Nativo& w) {
        // Caught here so that the test reaches the join; destroying a thread that is still
        // joinable ends the whole program.
        try {
            w.imprimeCartaFrete(false);
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
    });
    libera.join();
    EXPECT_TRUE(erro.contains(QStringLiteral("acabou de ser impressa em outra estação"))) << erro.toStdString();
    // The one row is the other station's 9800; the print that waited added none.
    EXPECT_EQ(emissoes(), 1);
}

} // namespace
