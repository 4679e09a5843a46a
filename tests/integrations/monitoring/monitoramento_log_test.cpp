// What the trip-monitoring window's operations share: the member search of the replies and the log writer
// (its rows, the 2000-character cut, the pointer rule), on a test database.
#include "integrations/monitoring/monitoramento_log.h"
#include "integrations/registry/registro_integracoes.h"
#include "tests/integrations/data_base_suite.h"
#include <gtest/gtest.h>

using namespace integrations;

TEST(MonitoramentoJson, TheFirstMemberInDocumentOrder)
{
    struct Caso {
        const char* json;
        const char* nome;
        QString esperado;
    };
    // Names are compared trimmed and without regard to case, so " id " answers to "ID", and 12.50
    // keeps its last zero because it is read as text. With "itens" the first element has no id,
    // the second is not looked at, and the search goes on to "C" outside.
    const std::vector<Caso> casos{
        {R"({"data":{"result":{"success":true}}})", "success", QStringLiteral("true")},
        {R"({"Token":"abc"})", "token", QStringLiteral("abc")},
        {R"({" id ":12.50})", "ID", QStringLiteral("12.50")},
        // an empty array met first ends the search
        {R"({"lista":[],"id":"7"})", "id", QString()},
        {R"({"lista":[1,2],"id":"7"})", "id", QString()},
        // arrays through their first element only
        {R"({"itens":[{"codigo":"A"},{"id":"B"}],"id":"C"})", "id", QStringLiteral("C")},
        {R"({"itens":[{"id":"A"},{"id":"B"}]})", "id", QStringLiteral("A")},
        // an empty match inside goes on outside; an empty match at a level ends that level
        {R"({"a":{"id":""},"id":"fora"})", "id", QStringLiteral("fora")},
        {R"({"id":"","outro":{"id":"x"}})", "id", QString()},
        {R"({"nome":"São José"})", "nome", QStringLiteral("São José")},
        {R"([{"id":"1"}])", "id", QString()},
        {"não é json", "id", QString()},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(getCamposJsonString(QString::fromUtf8(c.json), QLatin1String(c.nome)), c.esperado) << c.json;
}

TEST(MonitoramentoStatus, ClientErrorsRaiseTheirTextsAndOtherStatusesPass)
{
    const QString url = QStringLiteral("Falha de Comunicação, verifique a URL no Cadastro de API");
    // 400 and 404 share one text, 401 and 403 have their own, and the remaining rows, up to the
    // edge at 499, show the general text for other client errors.
    const std::vector<std::pair<int, QString>> casos{
        {400, url},
        {404, url},
        {401, QStringLiteral("Acesso não Autorizado, verifique as Credenciais no Cadastro de API")},
        {403, QStringLiteral("Falha de Comunicação, verifique as regras de Acesso a Internet")},
        {402, QStringLiteral("Falha de Comunicação")},
        {405, QStringLiteral("Falha de Comunicação")},
        {499, QStringLiteral("Falha de Comunicação")},
    };
    for (const auto& [status, texto] : casos) {
        try {
            ValidaStatusRetorno(status);
            ADD_FAILURE() << status << " passed";
        } catch (const FalhaIntegracao& e) {
            EXPECT_EQ(e.mensagem(), texto) << status;
        }
    }
    // 399 and 500 are the neighbours of the client range. A server error or a status of 0 passes
    // too, so a caller cannot take a quiet return as success.
    for (const int status : {0, 200, 202, 302, 399, 500, 999})
        EXPECT_NO_THROW(ValidaStatusRetorno(status)) << status;
}

namespace {

// The resources stay in the database between tests, so SetUp clears their log rows and sets the
// pointers back to one fixed old value. A test can then tell a moved pointer from an untouched one
// by comparing with that value.
class LogMonitoramento : public integrationstest::DataBaseSuite {
protected:
    void SetUp() override
    {
        tests::execSql(QStringLiteral(
            "delete from talmo_mat.integracao_log where id_integracao_recurso in (select id_integracao_recurso"
            " from talmo_mat.integracao_recurso where id_integracao_api = 40);"
            "insert into talmo_mat.integracao_api (id_integracao_api, nome, url) values (40, 'PathFind', 'http://x')"
            " on conflict do nothing;"
            "insert into talmo_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)"
            " values (401, 40, 'confirmarCarregamento', '/c'), (402, 40, 'obterRotas', '/r'), (403, 40, 'Authenticate', '/a')"
            " on conflict do nothing;"
            "update talmo_mat.integracao_recurso set ponteiro_integracao = '01/01/2020 00:00:00' where id_integracao_api = 40"));
    }
    // value(0) gives an empty string when the query finds no row, so a missing row fails a
    // comparison and does not stop the run.
    static QString valor(const QString& sql) { return tests::queryColumn(sql).value(0); }
    static QString ponteiro(int recurso)
    {
        return valor(QStringLiteral("select ponteiro_integracao from talmo_mat.integracao_recurso where id_integracao_recurso = %1")
                         .arg(recurso));
    }
    // Takes an SQL expression, not just a column, and reads it from the newest row, the one with
    // the highest id, of the three resources.
    static QString ultima(const char* colunas)
    {
        return valor(QStringLiteral("select %1 from talmo_mat.integracao_log where id_integracao_recurso in"
                                    " (401, 402, 403) order by id_integracao_log desc limit 1")
                         .arg(QLatin1String(colunas)));
    }
};

} // namespace

TEST_F(LogMonitoramento, OneRowPerCallWithTheReplyCutAndThePointerMoved)
{
    LinhaLogMonitoramento l;
    l.recurso = QStringLiteral("CONFIRMARCARREGAMENTO"); // compared in upper case
    l.identificador = QStringLiteral("Confirmar Carregamento");
    // 2500 characters are more than a log column takes here, so both the reply and the message
    // made from it must come out at 2000.
    l.retorno = QString(2500, u'x');
    l.envio = QStringLiteral("[{\"idRoute\":\"9\"}]");
    l.chave = QStringLiteral("1234");
    l.status = 400;
    l.idApi = 40;
    ASSERT_TRUE(GravarLogIntegracaoMonitoramento(l));
    EXPECT_EQ(ultima("identificador || '|' || chave || '|' || situacao || '|' || resolve_integracao || '|' || json_envio"),
              QStringLiteral("Confirmar Carregamento INCLUSÃO|1234|Integração Pendente (Cliente)|1|[{\"idRoute\":\"9\"}]"));
    EXPECT_EQ(ultima("length(json_retorno) || ' ' || length(mensagem_retorno)"), QStringLiteral("2000 2000"));
    // The row and the pointer carry the same moment as the same text, so the pointer always leads
    // back to the row that moved it.
    EXPECT_EQ(ultima("timestamp_log"), ponteiro(401));
    EXPECT_NE(ponteiro(401), QStringLiteral("01/01/2020 00:00:00"));

    // The risk-management provider's message, a success status.
    l.status = 200;
    // Operation 2 is written as CONSULTA where the first call got INCLUSÃO. With the identifier
    // cleared the word stands alone, without a leading blank. mensagemTrafegus takes precedence
    // over retorno, which still holds the 2500 characters.
    l.operacao = 2;
    l.identificador.clear();
    l.mensagemTrafegus = QStringLiteral("Sucesso");
    ASSERT_TRUE(GravarLogIntegracaoMonitoramento(l));
    EXPECT_EQ(ultima("identificador || '|' || situacao || '|' || resolve_integracao || '|' || mensagem_retorno"),
              QStringLiteral("CONSULTA|Integração Concluida|0|Sucesso"));
}

TEST_F(LogMonitoramento, ThePointerRuleAndAnUnknownResource)
{
    LinhaLogMonitoramento l;
    l.idApi = 40;
    l.status = 999;
    // Status 999 is the same in both calls, so the spelling alone decides: "obterRotas" finds its
    // resource and writes a row but leaves the pointer, while "OBTERROTAS" moves it. Changing the
    // case of a name in a caller therefore changes what the pointer shows.
    l.recurso = QStringLiteral("obterRotas");
    ASSERT_TRUE(GravarLogIntegracaoMonitoramento(l));
    EXPECT_EQ(ponteiro(402), QStringLiteral("01/01/2020 00:00:00"));
    EXPECT_EQ(ultima("situacao"), QStringLiteral("Integração Pendente (Falha)"));
    l.recurso = QStringLiteral("OBTERROTAS");
    ASSERT_TRUE(GravarLogIntegracaoMonitoramento(l));
    EXPECT_NE(ponteiro(402), QStringLiteral("01/01/2020 00:00:00"));
    // A failed token request dates no token.
    l.recurso = QStringLiteral("Authenticate");
    l.moverPonteiro = false;
    ASSERT_TRUE(GravarLogIntegracaoMonitoramento(l));
    EXPECT_EQ(ponteiro(403), QStringLiteral("01/01/2020 00:00:00"));
    // No such resource of the API: no row.
    const QString antes = valor(QStringLiteral("select count(*) from talmo_mat.integracao_log"));
    // First a name the API does not have, then a known name under API 41, which does not have it.
    // The second shows that the resource is looked up within its API. The unchanged count proves
    // that false means nothing was written.
    l.recurso = QStringLiteral("liberarViagem");
    EXPECT_FALSE(GravarLogIntegracaoMonitoramento(l));
    l.recurso = QStringLiteral("confirmarCarregamento");
    l.idApi = 41;
    EXPECT_FALSE(GravarLogIntegracaoMonitoramento(l));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from talmo_mat.integracao_log")), antes);
}
