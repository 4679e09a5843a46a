// The document-server manager's NFe batch, on copies of the demo sale 2001 (company 1), against the fake document
// server on 127.0.0.1.
#include "edoc/api/document_manager_factory.h"
#include "edoc/api/integracoes_faturamento.h"
#include "edoc/api/install_windows.h"
#include "edoc/server/tf_edoc.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/color_names.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/testing/scripted_session.h"
#include "tests/edoc/demo_cte_fixture.h"
#include "tests/edoc/status_entrada.h"
#include "tests/peers/fake_document_server.h"
#include "tests/support/lock_wait.h"
#include "tests/sys/test_files.h"
#include <gtest/gtest.h>
#include <thread>

namespace nfe_servidor_test {

using peers::FakeDocumentServer;
using Outcome = FakeDocumentServer::Outcome;
using Script = FakeDocumentServer::Script;
using namespace std::chrono_literals;

const QColor vermelho = ui::colorFromName(QStringLiteral("clRed"));
const char* const kSenha = "s3nh@-nfe";

// The demo sale is paid by card: its capture after a resolve answers "OK" here, as the checkout does when the
// order's integration does not enable the capture.
struct CheckoutDesligado : edoc::ICheckoutCartao {
    QString CapturarTransacao(const QString&, QString&) override { return QStringLiteral("OK"); }
    QString ConsultarPagamentoCheckoutOrderNumber(const QString&, QString&) override { return QStringLiteral("OK"); }
};

class NFeServidorTest : public edoctest::DemoCTeTest {
protected:
    void SetUp() override
    {
        oldSettings = qgetenv("CTE_INSTALLATION_SETTINGS");
        qputenv("CTE_INSTALLATION_SETTINGS",
                tests::writeFile(tmp.filePath(QStringLiteral("installation.ini")),
                                 "[DocumentServer]\r\nConnectTimeout=2\r\nReplyTimeout=2\r\n")
                    .toLocal8Bit());
        abrirBanco(QStringLiteral("edoc_nfe_servidor"));
        edoc::criacaoCheckoutCartao() = [] { return std::make_unique<CheckoutDesligado>(); };
        edoc::installWindows();
        abrirSessao();
        // The slips of the authorised notes are made; this station has no printer to print them on.
        session->dialogs.onUnexpected = [](const QString& problem) {
            if (!problem.contains(QStringLiteral("O boleto não pôde ser impresso")))
                ADD_FAILURE() << problem.toStdString();
        };
        servidor(QStringLiteral("|"));
    }
    void TearDown() override
    {
        fecharSessao();
        qputenv("CTE_INSTALLATION_SETTINGS", oldSettings);
        if (fake) {
            EXPECT_TRUE(fake->problems().isEmpty()) << fake->problems().join(u'\n').toStdString();
        }
        fake.reset();
        edoc::criacaoCheckoutCartao() = {};
        fecharBanco();
    }
    // The fake as company 1's account, replying with this delimiter; company 1 on the server's road.
    void servidor(const QString& delimitador)
    {
        fake = std::make_unique<FakeDocumentServer>(
            peers::ManagerAccount{QStringLiteral("11222333000181"), QStringLiteral("GRUPO1"), QStringLiteral("usuario.edoc"),
                                  QString::fromLatin1(kSenha)},
            delimitador);
        exec(QStringLiteral("UPDATE talmo_nfe.parametros SET mensageiro = 'M', edoc_host = '127.0.0.1', edoc_porta = %1,"
                            " edoc_grupo = 'GRUPO1', edoc_usuario = 'usuario.edoc', edoc_senha = '%2', edoc_delimitador = '%3'"
                            " WHERE codigo_empresa = 1")
                 .arg(fake->port())
                 .arg(QLatin1String(kSenha), delimitador));
    }
    // A copy of the demo sale in typing: id 98100 + n, number 6100 + n.
    int copia(int n)
    {
        const int id = 98100 + n;
        exec(QStringLiteral("SELECT demonstracao.copiar_nfe(2001, %1, %2)").arg(id).arg(6100 + n));
        return id;
    }
    QString nota(int id, const char* coluna)
    {
        return value(QStringLiteral("SELECT %1 FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal = %2").arg(QLatin1String(coluna)).arg(id));
    }
    QString chaveNFe(int id) { return nota(id, "chave_acesso"); }
    QString doServidor(int id, const char* campo)
    {
        for (const auto& [nome, valor] : fake->document(QStringLiteral("nfe"), chaveNFe(id)))
            if (nome == QLatin1String(campo))
                return valor;
        return {};
    }
    // The server window on the first note's NFe tab, these notes in list 1 and Q_NFeSelecionada; what the log
    // holds after the look is kept.
    void naJanela(const QList<int>& ids, const std::function<void(edoc::TF_eDoc&)>& look)
    {
        session->modal.once("TF_eDoc", [&](ui::Form& f) {
            auto& w = static_cast<edoc::TF_eDoc&>(f);
            edoctest::esperaStatusDaEntrada(w);
            frame::LimpaClausulaIn(1);
            QList<qint64> l(ids.begin(), ids.end());
            frame::InsereClausulaIn(1, l);
            w.Q_NFeSelecionada_->close();
            w.Q_NFeSelecionada_->open();
            look(w);
            log = w.RichProgresso_->lines();
            cores.clear();
            for (int i = 0; i < log.size(); ++i)
                cores.emplace_back(log[i], w.RichProgresso_->lineColor(i));
            w.B_SairClick();
        });
        edoc::criarGerenciadorEdoc(1)->gerenciarNFe(ids.first());
    }
    // The send of these notes as the command runs it.
    void envia(const QList<int>& ids)
    {
        naJanela(ids, [](edoc::TF_eDoc& w) { w.orquestrarEnvioNFe(*w.Q_NFeSelecionada_); });
    }
    // The notes sent and left in processing at the server, then resolved.
    void enviaEResolve(const QList<int>& ids)
    {
        naJanela(ids, [&](edoc::TF_eDoc& w) {
            w.orquestrarEnvioNFe(*w.Q_NFeSelecionada_);
            for (int id : ids)
                EXPECT_EQ(nota(id, "situacao"), QStringLiteral("P")) << id;
            fake->clearRequests();
            w.Q_NFeSelecionada_->close();
            w.Q_NFeSelecionada_->open();
            w.resolverNFeFacade(*w.Q_NFeSelecionada_);
        });
    }
    std::pair<QString, QColor> linhaDoLog(const QString& contem) const
    {
        for (const auto& [texto, cor] : cores)
            if (texto.contains(contem))
                return {texto, cor};
        return {};
    }
    QStringList posts(const char* operacao) const
    {
        QStringList out;
        for (const peers::ManagerRequest& r : fake->requests())
            if (r.problem.isEmpty() && r.kind == QLatin1String("nfe") && r.operation == QLatin1String(operacao))
                out << (r.method == QLatin1String("GET") ? r.target : r.fields.empty() ? QString() : r.fields.front().second);
        return out;
    }
    std::string todas() const { return log.join(u'\n').toStdString(); }

    QByteArray oldSettings;
    std::unique_ptr<FakeDocumentServer> fake;
    QStringList log;
    std::vector<std::pair<QString, QColor>> cores;
};

TEST_F(NFeServidorTest, EachNoteOfTheBatchTakesItsOutcomeWhateverTheDelimiter)
{
    int base = 0;
    for (const QString& delimitador : {QStringLiteral("|"), QStringLiteral(";")}) {
        SCOPED_TRACE(delimitador.toStdString());
        servidor(delimitador);
        const int autorizada = copia(base + 1), rejeitada = copia(base + 2), denegada = copia(base + 3),
                  processando = copia(base + 4);
        base += 10;
        fake->setOutcome(QStringLiteral("nfe"), chaveNFe(rejeitada), Outcome::rejected());
        fake->setOutcome(QStringLiteral("nfe"), chaveNFe(denegada), Outcome::denied());
        fake->setOutcome(QStringLiteral("nfe"), chaveNFe(processando), Outcome::processing());
        const QList<int> ids{autorizada, rejeitada, denegada, processando};
        envia(ids);

        EXPECT_EQ(nota(autorizada, "situacao"), QStringLiteral("A")) << todas();
        EXPECT_EQ(nota(autorizada, "numero_protocolo"), doServidor(autorizada, "nprotenvio"));
        EXPECT_FALSE(doServidor(autorizada, "xmldestinatario").isEmpty());
        EXPECT_EQ(nota(autorizada, "arquivo_nfe"), doServidor(autorizada, "xmldestinatario"));
        // rejected: discarded at the server first, back to typing in normal emission
        EXPECT_EQ(nota(rejeitada, "situacao"), QStringLiteral("D"));
        EXPECT_EQ(nota(rejeitada, "forma_emissao"), QStringLiteral("1"));
        EXPECT_TRUE(fake->document(QStringLiteral("nfe"), chaveNFe(rejeitada)).empty());
        EXPECT_EQ(fake->count(QStringLiteral("nfe"), QStringLiteral("descarta")), 1);
        EXPECT_EQ(nota(denegada, "situacao"), QStringLiteral("G"));
        EXPECT_EQ(nota(processando, "situacao"), QStringLiteral("P"));

        const QStringList enviados = posts("envia");
        ASSERT_EQ(enviados.size(), 1);
        const QString lote = enviados[0].section(QStringLiteral("\r\n"), 0, 0);
        ASSERT_TRUE(lote.startsWith(QStringLiteral("NumLote="))) << enviados[0].left(200).toStdString();
        EXPECT_TRUE(enviados[0].startsWith(lote + QStringLiteral("\r\nFormato=tx2\r\nINCLUIR\r\n")));
        for (int id : ids)
            EXPECT_EQ(fake->taken(QStringLiteral("nfe"), chaveNFe(id)), 1) << id;
        const QStringList consultas = posts("consulta");
        ASSERT_FALSE(consultas.isEmpty());
        EXPECT_TRUE(consultas.first().endsWith(QStringLiteral("&Visao=TspdNFe&Filtro=lote=") + lote.mid(8)))
            << consultas.first().toStdString();
        EXPECT_TRUE(consultas.first().contains(QStringLiteral(",nprotcanc,xmldestinatario&")));
    }
}

TEST_F(NFeServidorTest, WithTheServersNumberingOnNothingIsSentAndNoNoteChanges)
{
    const int id = copia(30);
    fake->setAutomaticNumbering(QStringLiteral("nfe"), QStringLiteral("1"));
    envia({id});
    const auto l = linhaDoLog(QStringLiteral("automática ativa no ManagerEdoc."));
    EXPECT_EQ(l.second, vermelho) << todas();
    EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("Atenção! Operação não permitida!"))) << todas();
    EXPECT_TRUE(posts("envia").isEmpty());
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("D"));
}

// Lines of another key are skipped; a note the consultation does not name stays in processing with its red line.
TEST_F(NFeServidorTest, ALineOfAnotherKeyIsSkippedAndAnUnansweredNoteStaysInProcessing)
{
    const int respondida = copia(40), calada = copia(41);
    const QString estranha = QString(44, u'7');
    fake->script(QStringLiteral("nfe"), QStringLiteral("consulta"),
                 Script::reply(QStringLiteral("1|%1|100|Autorizado o uso da NF-e|AUTORIZADA|0||||9|1||\r\n"
                                              "2|%2|301|Uso Denegado|DENEGADA|0||||6140|1||")
                                   .arg(estranha, chaveNFe(respondida))));
    envia({respondida, calada});
    EXPECT_EQ(nota(respondida, "situacao"), QStringLiteral("G")) << todas();
    EXPECT_EQ(nota(calada, "situacao"), QStringLiteral("P"));
    const auto l = linhaDoLog(QStringLiteral("NFe 6141 sem resposta do servidor"));
    EXPECT_EQ(l.second, vermelho) << todas();
    EXPECT_EQ(posts("envia").size(), 1);
}

// Another station took one note while this one sent: it is left out, the other note goes alone.
TEST_F(NFeServidorTest, ANoteAnotherConnectionTookIsLeftOut)
{
    const int tomada = copia(50), livre = copia(51);
    const QString banco = QStringLiteral("dbname=") + edoctest::bancoDemo(QStringLiteral("edoc_nfe_servidor"));
    db::Connection outra(banco);
    outra.execScript(QStringLiteral("BEGIN; UPDATE talmo_nfe.nota_fiscal SET situacao = 'P' WHERE id_nota_fiscal = %1").arg(tomada));
    std::thread libera([&] {
        tests::esperaUmaSessaoBloqueada(banco);
        outra.execScript(QStringLiteral("COMMIT"));
    });
    envia({tomada, livre});
    libera.join();
    EXPECT_EQ(linhaDoLog(QStringLiteral("NFe 6150 não entrou no lote")).second, vermelho) << todas();
    EXPECT_EQ(fake->taken(QStringLiteral("nfe"), chaveNFe(tomada)), 0);
    EXPECT_EQ(fake->taken(QStringLiteral("nfe"), chaveNFe(livre)), 1);
    EXPECT_EQ(nota(tomada, "situacao"), QStringLiteral("P"));
    EXPECT_EQ(nota(livre, "situacao"), QStringLiteral("A"));
}

struct CasoPerda {
    const char* nome;
    Script script;
    const char* situacao; // what the consultation after the lost reply leaves
};

TEST_F(NFeServidorTest, ALostSendReplyIsNeverPostedAgainTheConsultationIsApplied)
{
    const CasoPerda casos[] = {{"queda", Script::drop(), "A"},
                               {"demora", Script::stallFor(5s), "A"},
                               {"html", Script::afterEffect(Script::html()), "A"},
                               {"truncada", Script::truncated(), "A"},
                               {"html sem efeito", Script::html(), "P"}};
    int n = 60;
    for (const CasoPerda& c : casos) {
        SCOPED_TRACE(c.nome);
        fake->clearRequests();
        const int a = copia(n++), b = copia(n++);
        fake->script(QStringLiteral("nfe"), QStringLiteral("envia"), c.script);
        envia({a, b});
        EXPECT_EQ(fake->count(QStringLiteral("nfe"), QStringLiteral("envia")), 1);
        for (int id : {a, b})
            EXPECT_EQ(nota(id, "situacao"), QLatin1String(c.situacao)) << id << todas();
        if (QLatin1String(c.situacao) == QLatin1String("P")) {
            EXPECT_EQ(linhaDoLog(QStringLiteral(" sem resposta do servidor no lote ")).second, vermelho) << todas();
        }
        // the send ends with the failure in red
        EXPECT_EQ(cores.empty() ? QColor() : cores.back().second, vermelho) << todas();
    }
}

struct CasoXml {
    const char* nome;
    std::optional<Script> xml; // nfe/xml's reply: none, the server's stored one
    const char* antes;         // arquivo_nfe before the send
    bool doServidor;           // arquivo_nfe after: the server's XML, else this
    const char* depois;
};

TEST_F(NFeServidorTest, AnAuthorisationWithoutXmlFetchesItAndAnErrorWritesBlanksOnlyIntoAnEmptyColumn)
{
    const CasoXml casos[] = {{"buscado", std::nullopt, nullptr, true, nullptr},
                             {"erro, coluna vazia", Script::exception(QStringLiteral("EspdManXmlException"), QStringLiteral("indisponível")),
                              nullptr, false, "  "},
                             {"erro, coluna gravada", Script::exception(QStringLiteral("EspdManXmlException"), QStringLiteral("indisponível")),
                              "<nfeProc>guardado</nfeProc>", false, "<nfeProc>guardado</nfeProc>"}};
    int n = 80;
    for (const CasoXml& c : casos) {
        SCOPED_TRACE(c.nome);
        fake->clearRequests();
        const int id = copia(n++);
        if (c.antes)
            exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET arquivo_nfe = '%1' WHERE id_nota_fiscal = %2")
                     .arg(QLatin1String(c.antes))
                     .arg(id));
        fake->script(QStringLiteral("nfe"), QStringLiteral("consulta"),
                     Script::reply(QStringLiteral("150260000099|%1|100|Autorizado o uso da NF-e|AUTORIZADA|0||"
                                                  "|01/12/2026 10:00:00|%2|1||")
                                       .arg(chaveNFe(id))
                                       .arg(6100 + n - 1)));
        if (c.xml)
            fake->script(QStringLiteral("nfe"), QStringLiteral("xml"), *c.xml);
        envia({id});
        EXPECT_EQ(nota(id, "situacao"), QStringLiteral("A")) << todas();
        EXPECT_EQ(nota(id, "numero_protocolo"), QStringLiteral("150260000099"));
        const QStringList xml = posts("xml");
        ASSERT_EQ(xml.size(), 1) << todas();
        EXPECT_TRUE(xml[0].endsWith(QStringLiteral("nfe/xml?ChaveNota=") + chaveNFe(id))) << xml[0].toStdString();
        EXPECT_EQ(nota(id, "arquivo_nfe"), c.doServidor ? doServidor(id, "xmldestinatario") : QLatin1String(c.depois));
    }
}

struct CasoResolve {
    const char* nome;
    std::optional<Script> resolve; // the resolve's reply: none, the server's own
    const char* situacao;
    bool descartada;
    bool linhaVermelha;
};

TEST_F(NFeServidorTest, TheResolveDiscardsOnlyOnTheServersRefusalAndAppliesAFreshConsultationAfterALostReply)
{
    const CasoResolve casos[] = {
        {"autorizada", std::nullopt, "A", false, false},
        {"recusada", Script::exception(QStringLiteral("EspdManNFeException"), QStringLiteral("Rejeição: falha no schema")), "D",
         true, true},
        {"sem handle", Script::exception(QStringLiteral("EspdManNFeHandleNotFoundException"), QStringLiteral("handle ausente")),
         "D", false, true},
        {"certificado", Script::exception(QStringLiteral("ECertificado"), QStringLiteral("Certificado vencido em 01/12/2026")),
         "D", false, true},
        {"queda", Script::drop(), "A", false, true},
    };
    int n = 90;
    for (const CasoResolve& c : casos) {
        SCOPED_TRACE(c.nome);
        const int id = copia(n++);
        fake->setOutcome(QStringLiteral("nfe"), chaveNFe(id), Outcome::processing(), Outcome::authorised());
        if (c.resolve)
            fake->script(QStringLiteral("nfe"), QStringLiteral("resolve"), *c.resolve);
        enviaEResolve({id});
        EXPECT_EQ(fake->count(QStringLiteral("nfe"), QStringLiteral("resolve")), 1);
        EXPECT_EQ(nota(id, "situacao"), QLatin1String(c.situacao)) << todas();
        EXPECT_EQ(fake->count(QStringLiteral("nfe"), QStringLiteral("descarta")), c.descartada ? 1 : 0);
        EXPECT_EQ(fake->document(QStringLiteral("nfe"), chaveNFe(id)).empty(), c.descartada);
        if (QLatin1String(c.situacao) == QLatin1String("A")) {
            EXPECT_EQ(nota(id, "numero_protocolo"), doServidor(id, "nprotenvio"));
            EXPECT_EQ(nota(id, "arquivo_nfe"), doServidor(id, "xmldestinatario"));
        }
        bool vermelha = false;
        for (const auto& [texto, cor] : cores)
            vermelha = vermelha || (cor == vermelho && !texto.isEmpty());
        EXPECT_EQ(vermelha, c.linhaVermelha) << todas();
        fake->clearRequests();
    }
}

} // namespace nfe_servidor_test
