// The document-server manager's CTe road, opened as the register's e&Doc press opens it for a company whose
// messenger is "M", on a demo database, against the fake document server on 127.0.0.1.
#include "edoc/api/document_manager_factory.h"
#include "edoc/api/install_windows.h"
#include "edoc/kinds/cte/cte_tx2_builder.h"
#include "edoc/server/consultas_servidor.h"
#include "edoc/conexao/respostas_servidor.h"
#include "edoc/server/tf_edoc.h"
#include "frame/print/tf_preview.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/db/query.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/sys/printers.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/testing/scripted_session.h"
#include "platform/ui/testing/user_actions.h"
#include "platform/sys/desktop.h"
#include "tests/edoc/abastecimento_janela.h"
#include "tests/edoc/demo_cte_fixture.h"
#include "tests/fiscal/print_output.h"
#include "tests/peers/fake_document_server.h"
#include "tests/peers/fake_document_server_print.h"
#include "tests/sys/test_files.h"
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace std::chrono_literals;
using edoc::TF_eDoc;
using peers::FakeDocumentServer;
using Outcome = FakeDocumentServer::Outcome;
using Script = FakeDocumentServer::Script;

// The window's log tells success and failure apart by the colour of the line, so the tests compare
// these two along with the text.
const QColor verdeServidor = ui::colorFromName(QStringLiteral("clGreen"));
const QColor vermelhoServidor = ui::colorFromName(QStringLiteral("clRed"));
const QString kCnpjServidor = QStringLiteral("11222333000181"); // the demo company's and its CTe's emitter
const QString kSenhaServidor = QStringLiteral("s3nh@-manager-cte");
const QString kCteServidor = QStringLiteral("cte");
// The last line the builder must write for the demo CTe: the billing addresses of its taker joined
// by a comma. The tests count it and look for it at the end of a text, so a change to the demo
// entity's addresses changes it too.
const QString kTomador = QStringLiteral("emaildestinatario=faturamento@boacarne.com.br,fiscal@boacarne.com.br");

// Joins the demo database, the fake server and a scripted session. A test scripts the fake by the
// CTe's key, presses a button of the real window and then compares three things: the log, the row
// in the database and the requests the fake recorded.
class ServidorCTeTest : public edoctest::DemoCTeTest {
protected:
    // The order matters: the fake must be listening before its port is written to the company's
    // parameters, and the parameters must be there before a session opens the manager.
    void SetUp() override
    {
        // Replies time out in 2 s here (a stalled server).
        instalacao();
        abrirBanco(QStringLiteral("edoc_servidor_cte"));
        // The account repeats what the UPDATE below stores for company 1, and the second argument
        // is the same delimiter as edoc_delimitador. Change one side only and the requests no
        // longer match the account or the replies no longer split.
        fake = std::make_unique<FakeDocumentServer>(
            peers::ManagerAccount{kCnpjServidor, QStringLiteral("GRUPO1"), QStringLiteral("usuario.edoc"), kSenhaServidor},
            QStringLiteral("|"));
        // A year ahead of the current date, so that no test depends on the day it runs.
        fake->setCertificateExpiry(QDateTime::currentDateTime().addDays(365), kCnpjServidor);
        // Layout 4.00 is the starting point, which sends one request per CTe; tests of the batch
        // road change it with layout() before they open the window.
        exec(QStringLiteral("UPDATE talmo_nfe.parametros SET mensageiro = 'M', edoc_host = '127.0.0.1', edoc_porta = %1,"
                            " edoc_grupo = 'GRUPO1', edoc_usuario = 'usuario.edoc', edoc_senha = '%2',"
                            " edoc_delimitador = '|', versao_cte_modal = '4.00' WHERE codigo_empresa = 1")
                 .arg(fake->port())
                 .arg(kSenhaServidor));
        edoc::installWindows();
        abrirSessao();
    }
    // The fake's own complaints are read before it is destroyed, and with EXPECT, so a complaint
    // does not stop the clean-up. The trigger is dropped while the database is still open; IF
    // EXISTS because just one test creates it.
    void TearDown() override
    {
        fecharSessao();
        desfazerInstalacao();
        EXPECT_TRUE(fake->problems().isEmpty()) << fake->problems().join(u'\n').toStdString();
        fake.reset();
        exec(QStringLiteral("DROP TRIGGER IF EXISTS tg_teste_servidor ON talmo_fis.cte"));
        fecharBanco();
    }

    QString situacao(int id) { return campo(id, "situacao"); }
    QString numero(int id) { return campo(id, "numero_documento"); }
    // Chooses the sending road: the tests use 4.00 for a request per CTe and 3.00 for one batch.
    // Call it before naJanela.
    void layout(const QString& versao)
    {
        exec(QStringLiteral("UPDATE talmo_nfe.parametros SET versao_cte_modal = '%1' WHERE codigo_empresa = 1").arg(versao));
    }
    // The manager of the register's press on these CTe, everything listed ticked; look at it, then close.
    void naJanela(std::initializer_list<int> ids, std::function<void(TF_eDoc&)> look)
    {
        DemoCTeTest::naJanela<TF_eDoc>(*session, "TF_eDoc", ids, std::move(look));
    }
    static void envia(TF_eDoc& w) { ui::testing::click(w.btnEnvia); }
    static void resolve(TF_eDoc& w) { ui::testing::click(w.btnResolve); }
    static QStringList linhas(TF_eDoc& w) { return w.RichProgresso_->lines(); }
    static QString todas(TF_eDoc& w) { return linhas(w).join(u'\n'); }
    // Gives the text and colour of a log line containing the given words. The text is empty when
    // there is no such line, which is how the tests check that something was not said.
    static std::pair<QString, QColor> linha(TF_eDoc& w, const QString& contem)
    {
        return DemoCTeTest::linha(*w.RichProgresso_, contem);
    }
    // The decoded texts of the envia requests that passed the fake's checks.
    QStringList textosEnviados() const
    {
        QStringList out;
        // Requests the fake objected to are left out here; they surface through problems() at the
        // end of the test.
        for (const peers::ManagerRequest& r : fake->requests())
            if (r.problem.isEmpty() && r.operation == QLatin1String("envia"))
                out << r.field(QStringLiteral("arquivo"));
        return out;
    }
    // Reads one field of the document the fake holds, so that a stored column can be compared with
    // what the server really had. A field that is not there gives an empty string.
    QString noServidor(const QString& k, const char* nome) const
    {
        for (const auto& [n, v] : fake->document(kCteServidor, k))
            if (n == QLatin1String(nome))
                return v;
        return {};
    }
    // Counts the CTe requests of one operation. Without a key the requests for any CTe count,
    // which is what a check for zero needs; with a key just those naming that CTe do.
    int pedidos(const char* operacao, const QString& k = {}) const
    {
        return k.isEmpty() ? fake->count(kCteServidor, QLatin1String(operacao)) : fake->count(kCteServidor, QLatin1String(operacao), k);
    }

    std::unique_ptr<FakeDocumentServer> fake;
};

// ---- one request per CTe (4.00)

struct CasoEnvio {
    const char* nome;
    Outcome resultado;
    // Written to the parameter exactly as given, blanks included, so a case can test how the
    // setting is read.
    const char* layout;
    const char* situacao; // the row's state afterwards
};
// Without this, a failing case would be printed by GoogleTest as the raw bytes of the struct.
void PrintTo(const CasoEnvio& c, std::ostream* os) { *os << c.nome; }

class EnvioPorCTe : public ServidorCTeTest, public ::testing::WithParamInterface<CasoEnvio> { };

// Traces one CTe from the press to the stored row. A rejected one, for example, is posted once,
// shows the server's answer and a red line pointing to the resolve button, and ends in P with no
// XML, no protocol and no XML request.
TEST_P(EnvioPorCTe, OnlyAnAuthorisationIsAppliedTheOthersStayInProcessingWithTheAnswerAndTheResolveLine)
{
    const CasoEnvio& c = GetParam();
    layout(QLatin1String(c.layout));
    const int id = copia();
    const QString k = chave(id);
    // The outcome is tied to the key, so the copy must exist first.
    fake->setOutcome(kCteServidor, k, c.resultado);
    naJanela({id}, [&](TF_eDoc& w) {
        envia(w);
        // These two lines are expected first and in this order, before any line with a result.
        EXPECT_EQ(linhas(w).mid(0, 2), (QStringList{QStringLiteral("CTe %1 enviado a SEFAZ.").arg(numero(id)),
                                                    QStringLiteral("CTe %1 aguardando retorno da SEFAZ").arg(numero(id))}))
            << todas(w).toStdString();
        const auto resultado = linha(w, QStringLiteral("Resultado"));
        // The expected state picks the branch: A means applied, and any other state in the table
        // means the answer is shown but the row keeps waiting for a resolve.
        if (QLatin1String(c.situacao) == QLatin1String("A")) {
            EXPECT_TRUE(resultado.first.endsWith(QStringLiteral(" : Resultado: 100  Autorizado o uso do CT-e")))
                << todas(w).toStdString();
            EXPECT_EQ(resultado.second, verdeServidor);
            EXPECT_TRUE(linha(w, QStringLiteral("Utilize o botão Resolver")).first.isEmpty());
        } else {
            // the server's answer, and the way on in red
            EXPECT_FALSE(resultado.first.isEmpty()) << todas(w).toStdString();
            EXPECT_TRUE(resultado.first.startsWith(QStringLiteral("CTe: %1 : Resultado: ").arg(numero(id))));
            const auto resolver = linha(w, QStringLiteral("Utilize o botão Resolver"));
            EXPECT_EQ(resolver.first, QStringLiteral("CTe %1 ficou em Processamento sem a autorização da SEFAZ. Utilize o "
                                                     "botão Resolver para consultá-lo; não o envie novamente.")
                                          .arg(numero(id)))
                << todas(w).toStdString();
            EXPECT_EQ(resolver.second, vermelhoServidor);
        }
        // the list read again: the row shows the state the database holds
        ASSERT_EQ(w.cxGridDBTCTeAvulso->rowCount(), 1);
        EXPECT_EQ(w.cxGridDBTCTeAvulso->rowValue(0, QStringLiteral("SITUACAO")).toString(), QLatin1String(c.situacao));
    });
    EXPECT_EQ(situacao(id), QLatin1String(c.situacao));
    // Counts what the server accepted rather than what was sent: the CTe must have reached it
    // exactly once whatever the answer was.
    EXPECT_EQ(fake->taken(kCteServidor, k), 1);
    const QStringList enviados = textosEnviados();
    // An ASSERT, since the lines below index the first element.
    ASSERT_EQ(enviados.size(), 1);
    // On this road the text opens directly with the format and the CTe. The batch road puts its
    // own header in front of them.
    EXPECT_TRUE(enviados[0].startsWith(QStringLiteral("Formato=tx2\r\nincluirCTe\r\n")));
    // The line breaks on both sides make this a match of the whole line, so a longer value
    // starting with the same key would fail.
    EXPECT_TRUE(enviados[0].contains(QStringLiteral("\r\nid_3=CTe") + k + QStringLiteral("\r\n")));
    // The e-mail line has to close the text, after the lines built for the CTe itself.
    EXPECT_TRUE(enviados[0].endsWith(kTomador + QStringLiteral("\r\n")));
    if (QLatin1String(c.situacao) == QLatin1String("A")) {
        // the consultation carries no XML: the XML request gives it
        EXPECT_EQ(pedidos("xml", k), 1);
        EXPECT_EQ(campo(id, "arquivo_cte"), noServidor(k, "xml"));
        EXPECT_EQ(campo(id, "numero_protocolo"), noServidor(k, "nprotenvio"));
        EXPECT_FALSE(campo(id, "data_autorizacao").isEmpty());
    } else {
        // Asked without a key: no XML is requested for any CTe when the answer is not an
        // authorisation.
        EXPECT_EQ(pedidos("xml"), 0);
        EXPECT_TRUE(campo(id, "arquivo_cte").isEmpty());
        EXPECT_TRUE(campo(id, "numero_protocolo").isEmpty());
    }
}

// The case with blanks around 4.00 must take the same road as the plain one, so the setting is
// trimmed before it is compared. Duplicity and denial end in P like a rejection, since a send
// applies nothing but an authorisation.
INSTANTIATE_TEST_SUITE_P(Table, EnvioPorCTe,
                         ::testing::Values(CasoEnvio{"autorizado", Outcome::authorised(), "4.00", "A"},
                                           CasoEnvio{"autorizadoComBrancos", Outcome::authorised(), " 4.00 ", "A"},
                                           CasoEnvio{"rejeitado", Outcome::rejected(), "4.00", "P"},
                                           CasoEnvio{"processando", Outcome::processing(), "4.00", "P"},
                                           CasoEnvio{"duplicidade", Outcome::duplicity(), "4.00", "P"},
                                           CasoEnvio{"denegado", Outcome::denied(), "4.00", "P"}),
                         [](const auto& info) { return std::string(info.param.nome); });

// The failing CTe goes first in the selection, so the test also shows that its error does not end
// the loop.
TEST_F(ServidorCTeTest, ACteFailingItsTagsIsNeitherPostedNorConsultedAndTheNextGoes)
{
    const int ruim = copia();
    const int bom = copia();
    // The missing calculation base is what makes the tag check fail; the key stays, and the error
    // line names it.
    exec(QStringLiteral("UPDATE talmo_fis.cte SET icms_base_calculo = NULL WHERE id_cte = %1").arg(ruim));
    naJanela({ruim, bom}, [&](TF_eDoc& w) {
        envia(w);
        const auto erro = linha(w, QStringLiteral("ERRO TAG CTe ") + chave(ruim));
        EXPECT_EQ(erro.second, vermelhoServidor) << todas(w).toStdString();
        EXPECT_EQ(linha(w, QStringLiteral("Resultado: 100")).second, verdeServidor);
    });
    EXPECT_EQ(situacao(ruim), QStringLiteral("D"));
    EXPECT_EQ(situacao(bom), QStringLiteral("A"));
    // The single post belongs to the good CTe. The bad one keeps state D, so it can be corrected
    // and sent again without a resolve.
    EXPECT_EQ(pedidos("envia"), 1);
    EXPECT_EQ(pedidos("consulta", chave(ruim)), 0);
}

// A CTe whose text cannot be built (no access key yet, as a fresh copy) is told and stays in typing: nothing
// was sent, so nothing is left to resolve.
TEST_F(ServidorCTeTest, ACteWhoseTextCannotBeBuiltStaysInTypingAndIsNotPosted)
{
    const int semChave = copia();
    // Without the key the text cannot be built at all, an earlier failure than the tag check of
    // the test above.
    exec(QStringLiteral("UPDATE talmo_fis.cte SET chave_acesso = NULL WHERE id_cte = %1").arg(semChave));
    naJanela({semChave}, [&](TF_eDoc& w) {
        envia(w);
        EXPECT_TRUE(todas(w).contains(QStringLiteral("A Chave de acesso não foi gerada corretamente!"))) << todas(w).toStdString();
    });
    EXPECT_EQ(situacao(semChave), QStringLiteral("D"));
    EXPECT_EQ(pedidos("envia"), 0);
}

// ---- one batch (other layouts)

TEST_F(ServidorCTeTest, ABatchCarriesItsHeaderAndTheCteThatPassAndItsLinesAreAppliedByKey)
{
    layout(QStringLiteral("3.00"));
    // The failing CTe stands third of four, so c proves that the batch goes on after leaving one
    // out.
    const int a = copia(), b = copia(), ruim = copia(), c = copia();
    exec(QStringLiteral("UPDATE talmo_fis.cte SET icms_base_calculo = NULL WHERE id_cte = %1").arg(ruim));
    fake->setOutcome(kCteServidor, chave(b), Outcome::rejected());
    // A CTe of another system in the same batch number: its line names a key this selection does not hold.
    const QString lote = value(QStringLiteral("SELECT last_value + CASE WHEN is_called THEN 1 ELSE 0 END"
                                              " FROM talmo_fis.sq_cte_numero_lote"));
    const QString estranha = QStringLiteral("50260111222333000181570010000099991100009999");
    // Carries the predicted batch number, so the consultation of that batch returns this line
    // among those of the CTe sent.
    fake->addDocument(kCteServidor, {{"chave", estranha}, {"lote", lote}, {"situacao", "AUTORIZADA"}, {"cstat", "100"},
                             {"xmotivo", "Autorizado o uso do CT-e"}, {"nct", "9999"}, {"serie", "1"}});
    naJanela({a, b, ruim, c}, [&](TF_eDoc& w) {
        envia(w);
        const QStringList l = linhas(w);
        // value(0) gives an empty string on an empty log, so the check fails with its message
        // instead of reading past the end.
        EXPECT_EQ(l.value(0), QStringLiteral("Montando lote de envio CTe...")) << todas(w).toStdString();
        EXPECT_TRUE(l.contains(QStringLiteral("CTe %1 adicionado ao lote.").arg(numero(a))));
        EXPECT_TRUE(l.contains(QStringLiteral("CTe %1 adicionado ao lote.").arg(numero(b))));
        EXPECT_FALSE(l.contains(QStringLiteral("CTe %1 adicionado ao lote.").arg(numero(ruim))));
        EXPECT_TRUE(l.contains(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ")));
        EXPECT_EQ(linha(w, QStringLiteral("Resultado: 100")).second, verdeServidor);
        EXPECT_EQ(linha(w, QStringLiteral("Resultado: 207")).second, vermelhoServidor);
        // Three results for a, b and c. The failed CTe was never in the batch, and the line with
        // the unknown key must add none, or there would be a fourth.
        EXPECT_EQ(l.filter(QStringLiteral("Resultado")).size(), 3) << todas(w).toStdString();
        // the list read again after the send and its endorsement pass: the CTe sent are ticked as before
        for (const int id : {a, b, ruim, c}) {
            // locate moves the query to the row, so the tick read next belongs to this CTe. The
            // one left out of the batch is expected to stay ticked as well.
            ASSERT_TRUE(w.Q_Cte->locate(QStringLiteral("ID_CTE"), id)) << id;
            EXPECT_EQ(w.Q_Cte->fieldByName(QStringLiteral("SEL")).asInteger(), 1) << id;
        }
        // Leaves a picture of the window in the build directory to look at; nothing compares it.
        ui::testing::grab(&w, QDir(QStringLiteral(CTE_BINARY_DIR)).filePath(QStringLiteral("gerenciador_servidor_lote.png")));
    });
    const QStringList enviados = textosEnviados();
    ASSERT_EQ(enviados.size(), 1);
    // The batch header comes before the first CTe, and idLote must be the predicted number, since
    // the consultation afterwards finds its lines by it.
    EXPECT_TRUE(enviados[0].startsWith(QStringLiteral("incluirenviCTe\r\nidLote=%1\r\nversao=3.00\r\nsalvarenviCTe\r\n"
                                                      "Formato=tx2\r\nincluirCTe\r\n")
                                           .arg(lote)));
    // three CTe texts: a body well above the few kilobytes a form usually carries
    EXPECT_TRUE(enviados[0].contains(chave(a)) && enviados[0].contains(chave(b)) && enviados[0].contains(chave(c)));
    EXPECT_FALSE(enviados[0].contains(chave(ruim)));
    // One e-mail line for each CTe in the batch, not one for the batch.
    EXPECT_EQ(enviados[0].count(kTomador), 3);
    EXPECT_EQ(situacao(a), QStringLiteral("A"));
    EXPECT_EQ(situacao(c), QStringLiteral("A"));
    // The rejection is applied to its own row alone: b waits in P while its neighbours in the same
    // batch are authorised.
    EXPECT_EQ(situacao(b), QStringLiteral("P"));
    EXPECT_EQ(situacao(ruim), QStringLiteral("D"));
    // The batch consultation carries the authorised XML: no XML request for it.
    EXPECT_EQ(pedidos("xml", chave(a)), 0);
    // The batch consultation names the authorised XML differently from the XML request, which the
    // single send compares with the field xml.
    EXPECT_EQ(campo(a, "arquivo_cte"), noServidor(chave(a), "xmlcteautorizado"));
    // The unknown line must not create a row either.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte WHERE chave_acesso = '%1'").arg(estranha)),
              QStringLiteral("0"));
}

// ---- the server numbering CTe itself

// The numbering setting of each kind, asked at the company's server by its upper-case name only.
TEST_F(ServidorCTeTest, TheAutomaticNumberingIsAskedPerKindAndOnlyByItsUpperCaseName)
{
    // Different answers per kind, so a request made for the wrong kind would bring back a wrong
    // value. The mdfe answer is empty on purpose, to tell an empty setting from a question never
    // asked.
    fake->setAutomaticNumbering(QStringLiteral("nfe"), QStringLiteral("1"));
    fake->setAutomaticNumbering(QStringLiteral("nfce"), QStringLiteral("0"));
    fake->setAutomaticNumbering(QStringLiteral("mdfe"), QString());
    fake->setAutomaticNumbering(QStringLiteral("cte"), QStringLiteral("1"));
    struct Caso {
        const char* tipo;
        const char* valor;
        const char* pedido; // the kind of the settings request, none when empty
    };
    // NFE brings 1 from a request to nfe, while nfe in lower case brings an empty value and no
    // request. MDFE is empty too but does ask, so only the number of requests separates the two.
    const Caso casos[] = {
        {"NFE", "1", "nfe"}, {"NFCE", "0", "nfce"}, {"MDFE", "", "mdfe"}, {"CTE", "1", "cte"},
        {"nfe", "", ""},     {"NFSE", "", ""},      {"", "", ""},
    };
    naJanela({copia()}, [&](TF_eDoc& w) {
        for (const Caso& c : casos) {
            const size_t antes = fake->requests().size();
            // A leftover value, to show that the method clears its output even when it asks
            // nothing.
            QString valor = QStringLiteral("antigo");
            w.consultarNumeroAutomaticoManager(QLatin1String(c.tipo), valor);
            EXPECT_EQ(valor, QLatin1String(c.valor)) << c.tipo;
            // A copy of the list, taken after the call: the difference from the size before gives
            // the requests of this case alone.
            const std::vector<peers::ManagerRequest> r = fake->requests();
            ASSERT_EQ(r.size() - antes, *c.pedido ? 1u : 0u) << c.tipo;
            if (*c.pedido) {
                EXPECT_EQ(r.back().kind, QLatin1String(c.pedido));
                EXPECT_EQ(r.back().operation, QStringLiteral("modo"));
                EXPECT_EQ(r.back().param(QStringLiteral("GetConfig")), QStringLiteral("1"));
                // The cookie must be the one of the company's account, which shows that the
                // question used the credentials stored in the parameters.
                EXPECT_EQ(r.back().header(QStringLiteral("Cookie")), fake->account().cookie());
            }
        }
    });
}

// Only the answer 1 stops the send; 0 and an empty answer let it through. A fresh CTe is made for
// each value, since the one sent before is no longer in typing.
TEST_F(ServidorCTeTest, AServerNumberingCteItselfRefusesBeforeAnythingIsBuilt)
{
    for (const char* numeracao : {"1", "0", ""}) {
        fake->setAutomaticNumbering(kCteServidor, QLatin1String(numeracao));
        const int id = copia();
        naJanela({id}, [&](TF_eDoc& w) {
            envia(w);
            const auto recusa = linha(w, QStringLiteral("Atenção! Operação não permitida!"));
            if (QLatin1String(numeracao) == QLatin1String("1")) {
                // one line of the log per line of the message
                EXPECT_TRUE(todas(w).contains(QStringLiteral("Atenção! Operação não permitida!\n    O ducumento CT-e "
                                                             "está com numeração\n      automática ativa no ManagerEdoc.")))
                    << todas(w).toStdString();
                EXPECT_EQ(recusa.second, vermelhoServidor);
            } else {
                EXPECT_TRUE(recusa.first.isEmpty()) << numeracao;
            }
        });
        // Refused leaves the row in D; the other two values end in A under the fake's answer to a
        // plain send.
        EXPECT_EQ(situacao(id), QLatin1String(*numeracao == '1' ? "D" : "A")) << numeracao;
        // Compares two truths: the stored text is empty exactly when the numbering is 1. The
        // refusal therefore comes before the text is built, not just before it is posted.
        EXPECT_TRUE(campo(id, "arquivo_tx2").isEmpty() == (*numeracao == '1')) << numeracao;
    }
    // The passes with 0 and with the empty answer posted one CTe each.
    EXPECT_EQ(pedidos("envia"), 2);
    // Every settings request went to the company's server.
    for (const peers::ManagerRequest& r : fake->requests())
        if (r.operation == QLatin1String("modo") && r.param(QStringLiteral("GetConfig")) == QLatin1String("1")) {
            EXPECT_EQ(r.header(QStringLiteral("Cookie")), fake->account().cookie());
        }
}

// ---- a reply lost after the server took the CTe

struct CasoPerdaServidor {
    const char* nome;
    // What happens to the reply of the envia request; in the table of these cases the server has
    // already taken the CTe by then.
    Script perda;
    const char* layout;
};
void PrintTo(const CasoPerdaServidor& c, std::ostream* os) { *os << c.nome; }

class RespostaPerdida : public ServidorCTeTest, public ::testing::WithParamInterface<CasoPerdaServidor> { };

// A lost reply says nothing about whether the CTe was taken, so the window must find out by
// consulting. Posting again would risk a second copy at the server.
TEST_P(RespostaPerdida, TheConsultationIsAppliedAndTheCteIsNeverPostedAgain)
{
    const CasoPerdaServidor& c = GetParam();
    layout(QLatin1String(c.layout));
    const int id = copia();
    const QString k = chave(id);
    // Set for the operation, not for a key, so it meets the batch request as well as the single
    // one.
    fake->script(kCteServidor, QStringLiteral("envia"), c.perda);
    naJanela({id}, [&](TF_eDoc& w) {
        envia(w);
        // The green line can come from the consultation alone, as the reply to the send never
        // arrived whole.
        EXPECT_EQ(linha(w, QStringLiteral("Resultado: 100")).second, verdeServidor) << todas(w).toStdString();
    });
    EXPECT_EQ(situacao(id), QStringLiteral("A"));
    // One taking at the server, even though the client saw a failure.
    EXPECT_EQ(fake->taken(kCteServidor, k), 1);
    EXPECT_FALSE(campo(id, "arquivo_cte").isEmpty());
    // Sent again: refused by the selection check, nothing posted.
    naJanela({id}, [&](TF_eDoc& w) {
        session->dialogs.answer(ui::mrOk, QStringLiteral("Somente é permitido enviar CTe fechado e em Digitação"));
        envia(w);
    });
    // Counted over both windows, so the second press added nothing.
    EXPECT_EQ(pedidos("envia"), 1);
    // Zero pending shows that the expected box did open and took its answer.
    EXPECT_EQ(session->dialogs.pending(), 0);
}

// Each kind of loss is tried on both roads. The 5 s stall outlasts the 2 s reply limit set for the
// tests, and afterEffect lets the server take the CTe before it answers with the page.
INSTANTIATE_TEST_SUITE_P(
    Table, RespostaPerdida,
    ::testing::Values(CasoPerdaServidor{"queda", Script::drop(), "4.00"}, CasoPerdaServidor{"demora", Script::stallFor(5s), "4.00"},
                      CasoPerdaServidor{"html", Script::afterEffect(Script::html()), "4.00"},
                      CasoPerdaServidor{"truncada", Script::truncated(), "4.00"}, CasoPerdaServidor{"quedaLote", Script::drop(), "3.00"},
                      CasoPerdaServidor{"demoraLote", Script::stallFor(5s), "3.00"},
                      CasoPerdaServidor{"htmlLote", Script::afterEffect(Script::html()), "3.00"},
                      CasoPerdaServidor{"truncadaLote", Script::truncated(), "3.00"}),
    [](const auto& info) { return std::string(info.param.nome); });

// The counterpart of the cases above: the same HTML page, but the server holds no CTe, so the
// consultation finds nothing to apply. The row stays in P, because from here a lost CTe and a slow
// one look alike.
TEST_F(ServidorCTeTest, ALostReplyOfACteTheServerNeverGotLeavesItInProcessingWithARedLine)
{
    const int id = copia();
    // The proxy answered without passing the request on.
    fake->script(kCteServidor, QStringLiteral("envia"), Script::html());
    naJanela({id}, [&](TF_eDoc& w) {
        envia(w);
        EXPECT_EQ(linha(w, QStringLiteral("Utilize o botão Resolver")).second, vermelhoServidor) << todas(w).toStdString();
        // The reason for the failure gets its own red line besides the one pointing to the resolve
        // button.
        EXPECT_EQ(linha(w, QStringLiteral("página HTML")).second, vermelhoServidor);
    });
    EXPECT_EQ(situacao(id), QStringLiteral("P"));
    EXPECT_EQ(fake->taken(kCteServidor, chave(id)), 0);
}

// ---- resolve

struct CasoResolve {
    const char* nome;
    // May script further answers of the fake. It runs between the two windows, so it cannot
    // disturb the send; an empty function is skipped.
    std::function<void(FakeDocumentServer&, const QString& chave)> preparar; // after the send
    std::optional<Outcome> envio;                                            // none: never sent to the server
    const char* situacao;
    // The descarta requests expected, counted even when the server answers them with an error.
    int descartes;
    const char* linhaLog; // a red line of the log, when given
};
void PrintTo(const CasoResolve& c, std::ostream* os) { *os << c.nome; }

class Resolve : public ServidorCTeTest, public ::testing::WithParamInterface<CasoResolve> { };

// Opens the manager twice: once to bring the CTe to P and once to press resolve, as a user coming
// back to it later would. The table gives the final state, the discards and the red line.
TEST_P(Resolve, EachAnswerLeavesItsState)
{
    const CasoResolve& c = GetParam();
    const int id = copia();
    const QString k = chave(id);
    // Two ways into P: a send whose answer is not an authorisation, or the state written straight
    // to the row, which leaves the server knowing nothing of the CTe.
    if (c.envio) {
        // The second outcome is given by the name of the case, so renaming either of these two
        // rows in the table changes what the fake is told. The duplicity case ends authorised
        // without it.
        fake->setOutcome(kCteServidor, k, *c.envio,
                         QLatin1String(c.nome) == QLatin1String("processandoDepoisAutorizado")
                                 || QLatin1String(c.nome) == QLatin1String("respostaPerdida")
                             ? std::optional<Outcome>(Outcome::authorised())
                             : std::nullopt);
        naJanela({id}, [&](TF_eDoc& w) { envia(w); });
        // Stops here if the send did not leave the CTe in P, since the resolve would then test
        // something else.
        ASSERT_EQ(situacao(id), QStringLiteral("P"));
    } else {
        exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'P' WHERE id_cte = %1").arg(id));
    }
    if (c.preparar)
        c.preparar(*fake, k);
    naJanela({id}, [&](TF_eDoc& w) {
        resolve(w);
        EXPECT_EQ(linhas(w).value(0), QStringLiteral("Consultando CTe ...")) << todas(w).toStdString();
        if (*c.linhaLog) {
            EXPECT_EQ(linha(w, QString::fromUtf8(c.linhaLog)).second, vermelhoServidor) << todas(w).toStdString();
        }
    });
    EXPECT_EQ(situacao(id), QLatin1String(c.situacao));
    EXPECT_EQ(pedidos("descarta"), c.descartes);
    // Still one after the resolve: settling a CTe must not post it again.
    EXPECT_EQ(fake->taken(kCteServidor, k), c.envio ? 1 : 0);
    if (QLatin1String(c.situacao) == QLatin1String("D")) {
        // A CTe that goes back to typing must have the normal emission form, ready for a new send.
        EXPECT_EQ(campo(id, "forma_emissao"), QStringLiteral("1"));
    }
    if (QLatin1String(c.situacao) == QLatin1String("A")) {
        EXPECT_EQ(campo(id, "arquivo_cte"), noServidor(k, "xml"));
    }
}

// Makes the fake refuse the resolve with an error other than the missing handle, the road that
// leads to a discard. Shared by the cases below that then vary the discard's answer.
const auto excecaoResolve = [](FakeDocumentServer& f, const QString&) {
    f.script(kCteServidor, QStringLiteral("resolve"), Script::exception(QStringLiteral("EspdManCTeException"),
                                                               QStringLiteral("Falha na consulta do recibo")));
};

// A stopped service or a refusal discards the CTe at the server and returns it to D. A missing
// handle returns it to D with no discard. When the resolve's reply is lost, nothing is discarded
// and the CTe still ends in A.
INSTANTIATE_TEST_SUITE_P(
    Table, Resolve,
    ::testing::Values(
        CasoResolve{"processandoDepoisAutorizado", {}, Outcome::processing(), "A", 0, ""},
        CasoResolve{"duplicidadeReconciliada", {}, Outcome::duplicity(), "A", 0, ""},
        CasoResolve{"paralisado108", {}, Outcome::paralysed(108), "D", 1, "SEFAZ: Serviço paralizado Momentaneamente"},
        CasoResolve{"paralisado109", {}, Outcome::paralysed(109), "D", 1, "SEFAZ: Serviço paralizado sem Previsão"},
        CasoResolve{"semHandle", {}, std::nullopt, "D", 0, "EspdManCTeHandleNotFoundException"},
        CasoResolve{"outraRecusa", excecaoResolve, Outcome::processing(), "D", 1, "Falha na consulta do recibo"},
        CasoResolve{"respostaPerdida",
                    [](FakeDocumentServer& f, const QString&) { f.script(kCteServidor, QStringLiteral("resolve"), Script::drop()); },
                    Outcome::processing(), "A", 0, "a conexão foi encerrada"},
        CasoResolve{"descarteNaoEncontrado",
                    [](FakeDocumentServer& f, const QString& k) {
                        excecaoResolve(f, k);
                        // A discard answered with not found counts as done, since the server no
                        // longer holds the document: the row goes to D.
                        f.script(kCteServidor, QStringLiteral("descarta"),
                                 Script::exception(QStringLiteral("EspdManDescartaException"),
                                                   QStringLiteral("O documento %1 não foi encontrado").arg(k)));
                    },
                    Outcome::processing(), "D", 1, "Falha na consulta do recibo"},
        CasoResolve{"outroErroDeDescarte",
                    [](FakeDocumentServer& f, const QString& k) {
                        excecaoResolve(f, k);
                        // Any other failure of the discard may leave the document at the server,
                        // so the row keeps P. Going back to typing would allow a second send of a
                        // CTe the server still has.
                        f.script(kCteServidor, QStringLiteral("descarta"),
                                 Script::exception(QStringLiteral("EBanco"), QStringLiteral("banco indisponível")));
                    },
                    Outcome::processing(), "P", 1, "Problemas ao descartar CTe do Manager e-Doc!EBanco banco indisponível"}),
    [](const auto& info) { return std::string(info.param.nome); });

// The row passes from P to C in one resolve and must end with two files: the CTe's own XML and the
// cancellation event.
TEST_F(ServidorCTeTest, ACancelledAnswerStoresTheCancellationEventAndItsDate)
{
    const int id = copia();
    const QString k = chave(id);
    fake->setOutcome(kCteServidor, k, Outcome::cancelled());
    naJanela({id}, [&](TF_eDoc& w) { envia(w); });
    ASSERT_EQ(situacao(id), QStringLiteral("P")); // a send applies only an authorisation
    naJanela({id}, [&](TF_eDoc& w) {
        resolve(w);
        EXPECT_EQ(linha(w, QStringLiteral("Resultado: ")).second, verdeServidor) << todas(w).toStdString();
    });
    EXPECT_EQ(situacao(id), QStringLiteral("C"));
    EXPECT_EQ(campo(id, "xml_cancelamento"), noServidor(k, "xmlctecancelamento"));
    // Ends exactly at the closing tag, so nothing that wraps the event in the reply is stored with
    // it.
    EXPECT_TRUE(campo(id, "xml_cancelamento").endsWith(QStringLiteral("</procEventoCTe>")));
    EXPECT_FALSE(campo(id, "data_cancelamento").isEmpty());
    EXPECT_EQ(campo(id, "arquivo_cte"), noServidor(k, "xml"));
    // The consultation already gave a final answer, so the resolve request itself was not needed.
    EXPECT_EQ(pedidos("resolve"), 0);
}

TEST_F(ServidorCTeTest, TheResolveIsRefusedOutsideTheNormalMode)
{
    const int id = copia();
    // The state is written directly, so the fake has seen no request for this CTe and the zero
    // counts below belong to the resolve alone.
    exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'P' WHERE id_cte = %1").arg(id));
    naJanela({id}, [&](TF_eDoc& w) {
        w.comboModo->setItemIndex(2); // SVC-RS
        // Queued before the press, because the box opens inside it and would otherwise wait for an
        // answer.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"));
        resolve(w);
    });
    // The mode is checked before the server is asked anything, the consultation included.
    EXPECT_EQ(pedidos("consulta"), 0);
    EXPECT_EQ(pedidos("resolve"), 0);
    EXPECT_EQ(situacao(id), QStringLiteral("P"));
    EXPECT_EQ(session->dialogs.pending(), 0);
}

// ---- the authorised XML's store

TEST_F(ServidorCTeTest, AnErrorAnswersBlanksGoOnlyIntoAnEmptyColumn)
{
    // One CTe for each situation: an empty column and no XML, a filled column and no XML, a filled
    // column and a new XML.
    const int vazio = copia(), guardado = copia(), consultado = copia();
    exec(QStringLiteral("UPDATE talmo_fis.cte SET arquivo_cte = '<cteProc>autorizado</cteProc>' WHERE id_cte IN (%1, %2)")
             .arg(guardado)
             .arg(consultado));
    naJanela({vazio}, [&](TF_eDoc& w) {
        // Calls the storing method directly with a hand-made answer. An empty xmlDestinatario
        // makes it ask the server for the XML, and a filled one is stored as it is.
        const auto grava = [&](int id, const QString& xml) {
            frame::TRetornoManager r;
            r.id_documento = id;
            r.chaveAcesso = chave(id);
            r.xmlDestinatario = xml;
            w.gravarXMLCTeManager(r);
        };
        // the server holds no XML of these two: its answer is an error
        grava(vazio, {});
        grava(guardado, {});
        // an XML in the reply needs no request and takes the column's place
        grava(consultado, QStringLiteral("<cteProc>da consulta</cteProc>"));
    });
    // Two blanks, not an empty text: an error answer is stored so when there was nothing to lose,
    // while the filled column in the next check keeps its XML.
    EXPECT_EQ(campo(vazio, "arquivo_cte"), QStringLiteral("  "));
    EXPECT_EQ(campo(guardado, "arquivo_cte"), QStringLiteral("<cteProc>autorizado</cteProc>"));
    EXPECT_EQ(campo(consultado, "arquivo_cte"), QStringLiteral("<cteProc>da consulta</cteProc>"));
    // One request for each of the two without an XML in the answer; the third needed none.
    EXPECT_EQ(pedidos("xml"), 2);
}

// The server authorises, but the database refuses the change to A. An XML kept beside state P
// would describe an authorisation the row does not show, so neither is stored.
TEST_F(ServidorCTeTest, AFailingStateSetterLeavesNoXml)
{
    // Raises just when the new state is A, so the step into P goes through. OR REPLACE because
    // only the trigger is dropped after the test and the function may still be there.
    exec(QStringLiteral("CREATE OR REPLACE FUNCTION talmo_fis.tg_teste_servidor() RETURNS trigger LANGUAGE plpgsql AS"
                        " $$ BEGIN IF NEW.situacao = 'A' THEN RAISE EXCEPTION 'autorização recusada pelo teste'; END IF;"
                        " RETURN NEW; END $$;"
                        "CREATE TRIGGER tg_teste_servidor BEFORE UPDATE ON talmo_fis.cte FOR EACH ROW"
                        " EXECUTE FUNCTION talmo_fis.tg_teste_servidor()"));
    const int id = copia();
    naJanela({id}, [&](TF_eDoc& w) {
        envia(w);
        EXPECT_EQ(linha(w, QStringLiteral("Problemas ao setar a CTe para Autorizada")).second, vermelhoServidor)
            << todas(w).toStdString();
    });
    EXPECT_EQ(situacao(id), QStringLiteral("P"));
    EXPECT_TRUE(campo(id, "arquivo_cte").isEmpty());
}

// ---- the taker's e-mail line

TEST_F(ServidorCTeTest, TheTakersBillingAddressesByItsRole)
{
    // The second address of entity 3 differs from the first by its blanks alone, so it counts as a
    // duplicate once trimmed. The one of entity 4 hides a line break before a word that opens a
    // CTe in this text format.
    exec(QStringLiteral(
        "INSERT INTO talmo_ven.entidade_email (id_entidade, tipo_mail, email) VALUES"
        " (3, 'FA', 'um@paulista.com.br'), (3, 'FA', ' um@paulista.com.br '), (3, 'FA', 'dois@paulista.com.br'),"
        " (3, 'NF', 'outro@paulista.com.br'), (4, 'FA', 'a@campinas.com.br\r\nincluirCTe'), (5, 'FA', '   ')"
        " ON CONFLICT DO NOTHING"));
    // roles: 0 sender (2: two), 1 shipper (6: none), 2 receiver (4: a line break), 3 addressee (3: a duplicate
    // and an address of another type), 4 other taker (5: one and a blank one); no role: no party
    const struct {
        // Goes into the SQL as written, so the text NULL becomes a real null.
        const char* papel;
        const char* linha;
        QStringList vermelhas;
    } casos[] = {
        {"0", "emaildestinatario=faturamento@boacarne.com.br,fiscal@boacarne.com.br", {}},
        {"1", "emaildestinatario=",
         {"Email não enviado ao Expedidor", "Informe o email do tipo Faturamento no cadastro de Entidade - Aba \"Email\"",
          "Expedidor: 6 - JOAO DA SILVA"}},
        {"2", "emaildestinatario=a@campinas.com.br incluirCTe", {}},
        {"3", "emaildestinatario=dois@paulista.com.br,um@paulista.com.br", {}},
        {"4", "emaildestinatario=nfe@atacuri.com.br",
         {"Email não enviado ao Tomador", "Informe o email do tipo Faturamento no cadastro de Entidade - Aba \"Email\"",
          "Tomador: 5 - ATACADO CURITIBA LTDA"}},
        {"NULL", "emaildestinatario=", {}},
    };
    // One CTe serves the whole table: the loop changes its taker's role and the parties, then
    // calls the method again in the same window.
    const int id = copia();
    naJanela({id}, [&](TF_eDoc& w) {
        for (const auto& c : casos) {
            exec(QStringLiteral("UPDATE talmo_fis.cte SET tomador_papel = %1, expedidor_id_entidade = 6,"
                                " recebedor_id_entidade = 4, destinatario_id_entidade = 3, tomador_id_entidade = 5"
                                " WHERE id_cte = %2")
                     .arg(QLatin1String(c.papel))
                     .arg(id));
            // Clears the lines of the case before, since the whole log is compared below.
            w.RichProgresso_->clear();
            edoc::TCTe cte;
            cte.id_cte = id;
            // A line already in the text, to show that the method adds exactly one line after it
            // and leaves the rest alone.
            cte.CTe = QStringList{QStringLiteral("salvarObsCont")};
            w.incluirEmailDestinatarioCTe(cte);
            // The line is written even with no address to put in it. A line break inside an
            // address becomes a blank, so it cannot start a new line of the text; entity 3 gives
            // dois before um although it was inserted later.
            EXPECT_EQ(cte.CTe.join(u'|').toStdString(), "salvarObsCont|" + std::string(c.linha)) << c.papel;
            // Role 4 has one good and one blank address: the good one is written and the blank one
            // still warns. A CTe without a role has no party to name, so it warns of nothing.
            EXPECT_EQ(todas(w).toStdString(), c.vermelhas.join(u'\n').toStdString()) << c.papel;
            for (int i = 0; i < linhas(w).size(); ++i)
                EXPECT_EQ(w.RichProgresso_->lineColor(i), vermelhoServidor);
        }
    });
}

// ---- the server's answers and the lookups

TEST(RespostasServidor, ParalysedServiceCancellationEventAndBatchLineKey)
{
    // The event is cut out from its opening tag to the first closing tag, without the CDATA around
    // it. A second event after it is ignored, and one that never closes gives an empty text.
    const struct {
        const char* resposta;
        const char* xml;
    } cancelamentos[] = {
        {"<![CDATA[<procEventoCTe><a/></procEventoCTe>]]>", "<procEventoCTe><a/></procEventoCTe>"},
        {"<![CDATA[<procEventoCTe><a/></procEventoCTe><procEventoCTe/>]]>", "<procEventoCTe><a/></procEventoCTe>"},
        {"<![CDATA[<procEventoCTe><a/>]]>", ""},
        {"", ""},
    };
    for (const auto& c : cancelamentos) {
        // Filled beforehand, so the empty results prove that the output is overwritten when
        // nothing is found.
        QString xml = QStringLiteral("antes");
        edoc::extrairXMLCancelamentoCTe(QString::fromUtf8(c.resposta), xml);
        EXPECT_EQ(xml, QString::fromUtf8(c.xml)) << c.resposta;
    }
    // The key is the second field: 123|3526|100|ok gives 3526. A line that ends with the key gives
    // nothing, and the delimiter may be longer than one character.
    EXPECT_EQ(edoc::chaveDaLinhaConsulta(QStringLiteral("123|3526|100|ok"), QStringLiteral("|")), QStringLiteral("3526"));
    EXPECT_EQ(edoc::chaveDaLinhaConsulta(QStringLiteral("123|3526"), QStringLiteral("|")), QString());
    EXPECT_EQ(edoc::chaveDaLinhaConsulta(QStringLiteral("123;;3526;;1"), QStringLiteral(";;")), QStringLiteral("3526"));
    // The name is matched whatever its case and the value loses its blanks: numeroautomatico= 1
    // answers NumeroAutomatico with 1.
    EXPECT_EQ(edoc::valorDaLinha(QStringLiteral("ModoOperacao=Normal\r\nnumeroautomatico= 1 \r\n"),
                                 QStringLiteral("NumeroAutomatico")),
              QStringLiteral("1"));
}

TEST_F(ServidorCTeTest, ParalysedServiceNotices)
{
    // The code at the start decides, in any case and with or without accents in the text. The
    // third reply has 108 inside its key and the fourth has the word but another code, and neither
    // may count as a stopped service.
    const struct {
        const char* resposta;
        bool paralisado;
        const char* aviso;
    } casos[] = {
        {"108|Servico Paralisado Momentaneamente", true, "SEFAZ: Serviço paralizado Momentaneamente"},
        {"109|serviço paralisado sem previsão", true, "SEFAZ: Serviço paralizado sem Previsão"},
        {"Documento resolvido|35261011222333000181571080000010811000010809|ENVIADA", false, ""},
        {"107|Servico em Operacao, nada PARALISADO", false, ""},
    };
    const int id = copia();
    naJanela({id}, [&](TF_eDoc& w) {
        for (const auto& c : casos) {
            w.RichProgresso_->clear();
            EXPECT_EQ(w.verificarServicoParalisado(QString::fromUtf8(c.resposta)), c.paralisado) << c.resposta;
            // The method both answers and writes its notice to the log, so a service that is
            // running must leave the log empty.
            EXPECT_EQ(linhas(w), *c.aviso ? QStringList{QString::fromUtf8(c.aviso)} : QStringList()) << c.resposta;
        }
    });
}

TEST_F(ServidorCTeTest, LookupsAndTheWithheldIcmsReversal)
{
    // The new category is a copy of the one CTe 2 uses with just its id and flag replaced, so the
    // test need not know the table's other columns. The categories of the point of sale and of
    // sales come from different tables, hence the two ids 71 and 72.
    exec(QStringLiteral(
        "INSERT INTO talmo_fis.categoria_cte SELECT (jsonb_populate_record(c, jsonb_build_object("
        " 'id_categoria_cte', 9901, 'documento_emitido_fora_sistema', 1))).* FROM talmo_fis.categoria_cte c"
        " WHERE c.id_categoria_cte = (SELECT id_categoria_cte FROM talmo_fis.cte WHERE id_cte = 2);"
        "INSERT INTO talmo_pdv.categoria_pedido VALUES (71, 'PDV', '12345678000195', 'PERFIL-PDV');"
        "INSERT INTO talmo_pdv.cupom (id_cupom, codigo_empresa, sequencial_categoria_pedido) VALUES (81, 1, 71);"
        "INSERT INTO talmo_ven.categoria_pedido (sequencial_categoria_pedido, descricao, cnpj_intermediador,"
        " identificacao_perfil) VALUES (72, 'MARKETPLACE', '98765432000110', 'LOJA-X');"
        "INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, categoria) VALUES (91, 1, 72);"
        "INSERT INTO talmo_ven.layout_arquivo_exp_rec VALUES (61, 'CLIENTE', 'JSON');"
        "INSERT INTO talmo_mat.item_entrada VALUES (501, 11, 100), (502, 12, 10);"
        // note 901 used 30 of entry 501 and 5 of 502; note 902 used 50 of 501; nothing else used 502
        "INSERT INTO talmo_ven.controle_icmsst_retido VALUES (1, 501, 901, 11, 30, 0), (2, 501, 902, 11, 50, 0),"
        " (3, 501, 903, 11, 15, 0), (4, 502, 901, 12, 5, 0)"));
    const int fora = copia();
    exec(QStringLiteral("UPDATE talmo_fis.cte SET id_categoria_cte = 9901 WHERE id_cte = %1").arg(fora));
    EXPECT_EQ(edoc::TF_eDoc_Base::documentoEmitidoForaSistemaCTe(fora), 1);
    EXPECT_EQ(edoc::TF_eDoc_Base::documentoEmitidoForaSistemaCTe(2), 0);
    // An id with no row answers 0 instead of failing, the same as a CTe of an ordinary category.
    EXPECT_EQ(edoc::TF_eDoc_Base::documentoEmitidoForaSistemaCTe(999999), 0);
    EXPECT_EQ(edoc::retornarCategoriaCupom(81), QStringLiteral("71"));
    EXPECT_EQ(edoc::retornarCNPJIntermediadorPDV(71), QStringLiteral("12345678000195"));
    EXPECT_EQ(edoc::retornarPerfilCategoriaPDV(71), QStringLiteral("PERFIL-PDV"));
    EXPECT_EQ(edoc::retornarCNPJIntermediadorNFe(91), QStringLiteral("98765432000110"));
    EXPECT_EQ(edoc::retornarPerfilCategoriaNFe(91), QStringLiteral("LOJA-X"));
    EXPECT_EQ(edoc::retornarFormatoLayoutArquivo(61), QStringLiteral("JSON"));
    EXPECT_EQ(edoc::retornarFormatoLayoutArquivo(62), QString());
    // Note 901's own use is given back. Entry 501 had 100 and the others keep 50 + 15 = 65, so 35
    // is available, written to row 2, the first that is not of note 901. Row 3 keeps its 0, and
    // nobody else used entry 502, so row 4 is untouched.
    edoc::estornarControleICMSSTRetido(QStringLiteral("901"));
    // entry 501: 100 less the 65 the other notes used, on their first row; entry 502: nobody else, kept
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(id_controle_icmsst_retido || '=' || unidades_disponiveis::numeric(15,0),"
                                   " ',' ORDER BY id_controle_icmsst_retido) FROM talmo_ven.controle_icmsst_retido")),
              QStringLiteral("1=0,2=35,3=0,4=0"));
    // Removes what was inserted above. The CTe goes back to the category of CTe 2 before category
    // 9901 is deleted, so that no row is left pointing to it.
    exec(QStringLiteral("DELETE FROM talmo_ven.controle_icmsst_retido; DELETE FROM talmo_mat.item_entrada;"
                        "DELETE FROM talmo_ven.layout_arquivo_exp_rec; DELETE FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal = 91;"
                        "DELETE FROM talmo_ven.categoria_pedido WHERE sequencial_categoria_pedido = 72;"
                        "DELETE FROM talmo_pdv.cupom WHERE id_cupom = 81; DELETE FROM talmo_pdv.categoria_pedido;"
                        "UPDATE talmo_fis.cte SET id_categoria_cte = (SELECT id_categoria_cte FROM talmo_fis.cte"
                        " WHERE id_cte = 2) WHERE id_categoria_cte = 9901;"
                        "DELETE FROM talmo_fis.categoria_cte WHERE id_categoria_cte = 9901"));
}

} // namespace

// ---- the DACTE

namespace {

QString grupos(const QString& chave)
{
    QStringList g;
    for (int i = 0; i < chave.size(); i += 4)
        g << chave.mid(i, 4);
    return g.join(QLatin1Char(' '));
}

} // namespace

// "Preview" and "Imprime" ask the server, which holds the CTe, not the file stored here: the preview fetches the
// PDF of each CTe and opens them merged as "Dactes…pdf" (a CTe the server does not hold is its red line and is
// named in the closing box); the print goes to the server's default printer.
TEST_F(ServidorCTeTest, PreviewAndPrintAskTheServerForTheCteItHolds)
{
    const int id = copia();
    naJanela({id}, [&](TF_eDoc& w) { envia(w); });
    ASSERT_EQ(situacao(id), QStringLiteral("A"));
    const QString k = chave(id);
    // Authorised in the database but never sent, so the server does not hold it.
    const int alheio = copia();
    exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'A', arquivo_cte = NULL WHERE id_cte = %1").arg(alheio));
    // Adds PDF and print answers to the same fake and records the jobs, so it must be made after
    // the fake and go before it.
    peers::FakeImpressao impressao(*fake);
    edoctest::abastecimento::abridorDeTeste(tmp.path());
    edoctest::abastecimento::impressoraDeTeste(tmp.path());
    // The open and print commands are static settings that outlive the test, so they are reset on
    // any way out, a failed ASSERT included.
    const auto limpa = qScopeGuard([] {
        sys::Desktop::setOpenCommand({});
        sys::Desktop::setPrintCommand({});
    });
    QStringList vermelhas;
    naJanela({id, alheio}, [&](TF_eDoc& w) {
        // Names just the CTe that failed; the other one is still opened, so one failure does not
        // cost the user the whole preview.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Os Documentos %1 não foram gerados: veja o Progresso!\rOS outros "
                                                         "Documentos Selecionados foram visualizados!")
                                              .arg(numero(alheio)));
        ui::testing::click(w.btnPreview);
        // Collected inside the callback, as the log belongs to the window and goes with it.
        for (int i = 0; i < linhas(w).size(); ++i)
            if (w.RichProgresso_->lineColor(i) == vermelhoServidor)
                vermelhas << linhas(w)[i];
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    ASSERT_EQ(vermelhas.size(), 1) << vermelhas.join(u'|').toStdString();
    EXPECT_TRUE(vermelhas[0].startsWith(QStringLiteral("DACTE do CTe %1 não gerado: ").arg(numero(alheio))))
        << vermelhas[0].toStdString();
    EXPECT_TRUE(tests::readFile(tmp.filePath(QStringLiteral("abertos"))).contains("/Dactes"));
    // Two CTe were selected, but one page comes out: the merged file holds just the one the server
    // had.
    EXPECT_EQ(edoctest::abastecimento::paginasPdf(tmp.filePath(QStringLiteral("aberto.pdf"))), 1);
    EXPECT_TRUE(edoctest::abastecimento::textoPdf(tmp.filePath(QStringLiteral("aberto.pdf"))).contains(QStringLiteral("CTE ") + k));
    EXPECT_EQ(impressao.pdfs(QStringLiteral("cte")), 1);

    naJanela({id}, [&](TF_eDoc& w) {
        session->dialogs.answer(ui::mrOk, QStringLiteral("Documentos impressos na impressora padrão!"));
        ui::testing::click(w.btnImprime);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    const auto trabalhos = impressao.trabalhos();
    ASSERT_EQ(trabalhos.size(), 1u);
    EXPECT_EQ(trabalhos[0].chave, k);
    // An empty printer name is how the request asks for the server's default printer.
    EXPECT_EQ(trabalhos[0].impressora, QString());
    EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("impresso.pdf")))); // nothing drawn here
}

namespace {

// A CTe not yet authorised: the print warns naming the CTe and why, nothing asked of the server; the preview
// shows its conference copy. (An authorised one is the server's to print, its file here or not: the test above.)
struct CasoSemDacte {
    const char* nome;
    const char* situacao;
    // The text after "pois" in the warning, so it must read on from there.
    const char* motivo;
    bool conferencia;
};
void PrintTo(const CasoSemDacte& c, std::ostream* os) { *os << c.nome; }

class SemDacte : public ServidorCTeTest, public ::testing::WithParamInterface<CasoSemDacte> { };

} // namespace

// The two buttons part ways for the same row: the preview draws a copy for checking, while the
// print refuses, since what it prints is meant to be a valid DACTE.
TEST_P(SemDacte, ThePrintRefusesWithTheReasonAndThePreviewShowsTheConferenceCopyOfOneNotAuthorised)
{
    const CasoSemDacte& c = GetParam();
    const int id = copia();
    exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = '%1', arquivo_cte = NULL WHERE id_cte = %2")
             .arg(QLatin1String(c.situacao))
             .arg(id));
    const QString aviso = QStringLiteral("Os Documentos %1 não serão impressos pois %2!").arg(numero(id), QString::fromUtf8(c.motivo));
    QStringList conferencia;
    // Registered before the press because the preview is modal: without the handler the click
    // would not return. It copies the texts while the form exists and then closes it.
    session->modal.on("TF_Preview", [&](ui::Form& f) {
        conferencia = static_cast<frame::TF_Preview&>(f).document().texts();
        f.close();
    });
    naJanela({id}, [&](TF_eDoc& w) {
        if (!c.conferencia)
            session->dialogs.answer(ui::mrOk, aviso);
        ui::testing::click(w.btnPreview);
        // Queued after the preview has run, so in these cases the one answer can be used only by
        // the print.
        session->dialogs.answer(ui::mrOk, aviso);
        ui::testing::click(w.btnImprime);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    // One warning when the preview shows its copy, two when the case expects the preview to refuse
    // as well.
    EXPECT_EQ(session->dialogs.messages().filter(QStringLiteral("não serão impressos")).size(), c.conferencia ? 1 : 2);
    EXPECT_EQ(!conferencia.isEmpty(), c.conferencia);
    if (c.conferencia) {
        // Matches whole texts of the drawn document, not parts of them, so the title and the
        // number must each stand as a text of their own.
        EXPECT_TRUE(conferencia.contains(QStringLiteral("DACTE")));
        EXPECT_TRUE(conferencia.contains(QStringLiteral("Valor Fiscal")));
        EXPECT_TRUE(conferencia.contains(numero(id)));
    }
}

// Typing and processing give the same reason and the same copy, so the check is on being
// authorised, cancelled or denied and not on one state.
INSTANTIATE_TEST_SUITE_P(Table, SemDacte,
                         ::testing::Values(CasoSemDacte{"emDigitacao", "D", "não se encontram Autorizados, Cancelados ou Denegados", true},
                                           CasoSemDacte{"emProcessamento", "P", "não se encontram Autorizados, Cancelados ou Denegados", true}),
                         [](const auto& info) { return std::string(info.param.nome); });
