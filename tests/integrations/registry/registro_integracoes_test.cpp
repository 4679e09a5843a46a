// The registry's rules: operation letters, labels, the status rule of each log writer, the error document
// and the pointer's text.
#include "integrations/registry/registro_integracoes.h"
#include "platform/sys/json.h"
#include <gtest/gtest.h>

using namespace integrations;

// A wrong index and a wrong label fail separately, because RotuloOperacao gets the expected index
// from the table and not the one IndiceOperacao returned.
TEST(RegistroIntegracoes, OperationLettersLabelsAndBodyWords)
{
    struct Caso {
        QString letra;
        int indice;
        QString rotulo, operacao;
    };
    // Index 4 is also where unknown and empty letters land: X and the empty string give the same
    // label and word as P. G has an index and label of its own but shares the word update, so the
    // word cannot be derived from the label.
    const std::vector<Caso> casos{
        {QStringLiteral("I"), 0, QStringLiteral("INCLUSÃO"), QStringLiteral("insert")},
        {QStringLiteral("inclui"), 0, QStringLiteral("INCLUSÃO"), QStringLiteral("insert")},
        {QStringLiteral("U"), 1, QStringLiteral("ALTERAÇÃO"), QStringLiteral("update")},
        {QStringLiteral("G"), 2, QStringLiteral("CONSULTA"), QStringLiteral("update")},
        {QStringLiteral("D"), 3, QStringLiteral("EXCLUSÃO"), QStringLiteral("delete")},
        {QStringLiteral("P"), 4, QStringLiteral("PATCH"), QStringLiteral("update")},
        {QStringLiteral("X"), 4, QStringLiteral("PATCH"), QStringLiteral("update")},
        {QString(), 4, QStringLiteral("PATCH"), QStringLiteral("update")},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(IndiceOperacao(c.letra), c.indice) << c.letra.toStdString();
        EXPECT_EQ(RotuloOperacao(c.indice), c.rotulo);
        EXPECT_EQ(RetornaOperacao(c.letra), c.operacao) << c.letra.toStdString();
    }
    // Text and label are joined by one space. With an empty text the space goes too, so index 3
    // gives exactly EXCLUSÃO.
    EXPECT_EQ(IdentificadorLog(0, QStringLiteral("Atualização Token")), QStringLiteral("Atualização Token INCLUSÃO"));
    EXPECT_EQ(IdentificadorLog(3, QString()), QStringLiteral("EXCLUSÃO"));
}

TEST(RegistroIntegracoes, StatusRuleOfEachWriter)
{
    const QString concluida = QStringLiteral("Integração Concluida"), cliente = QStringLiteral("Integração Pendente (Cliente)"),
                  servidor = QStringLiteral("Integração Pendente (Servidor)"),
                  recusada = QStringLiteral("Conexão Recusada (Servidor não está online)"),
                  falha = QStringLiteral("Integração Pendente (Falha)"), desconhecido = QStringLiteral("ERRO DESCONHECIDO");
    const QString ok = QStringLiteral("Integração OK"), pendencias = QStringLiteral("Integração com pendências"),
                  nenhuma = QStringLiteral("Não Houve Integração");
    struct Caso {
        int status;
        SituacaoIntegracao webhook, checkout, viagens;
    };
    // The rows sit on the edges of the ranges: 299/300, 414/415, 499/500 and 511/512. 415 to 499
    // is tested as unknown, although it still lies in the 4xx class. The three writers agree up to
    // 512 and part in the last two rows: 999 is a failure for the trips writer alone, and 10061 is
    // a refused connection for the other two but unknown to the trips writer.
    const std::vector<Caso> casos{
        {200, {concluida, ok, false}, {concluida, ok, false}, {concluida, ok, false}},
        {299, {concluida, ok, false}, {concluida, ok, false}, {concluida, ok, false}},
        {300, {cliente, pendencias, true}, {cliente, pendencias, true}, {cliente, pendencias, true}},
        {404, {cliente, pendencias, true}, {cliente, pendencias, true}, {cliente, pendencias, true}},
        {414, {cliente, pendencias, true}, {cliente, pendencias, true}, {cliente, pendencias, true}},
        {415, {desconhecido, pendencias, true}, {desconhecido, pendencias, true}, {desconhecido, pendencias, true}},
        {499, {desconhecido, pendencias, true}, {desconhecido, pendencias, true}, {desconhecido, pendencias, true}},
        {500, {servidor, pendencias, true}, {servidor, pendencias, true}, {servidor, pendencias, true}},
        {511, {servidor, pendencias, true}, {servidor, pendencias, true}, {servidor, pendencias, true}},
        {512, {desconhecido, pendencias, true}, {desconhecido, pendencias, true}, {desconhecido, pendencias, true}},
        {999, {desconhecido, pendencias, true}, {desconhecido, pendencias, true}, {falha, pendencias, true}},
        {10061, {recusada, nenhuma, true}, {recusada, nenhuma, true}, {desconhecido, pendencias, true}},
    };
    // Compares field by field and yields a bare bool, so a failure prints the status and the
    // expression, not the differing texts.
    const auto igual = [](const SituacaoIntegracao& a, const SituacaoIntegracao& b) {
        return a.situacao == b.situacao && a.ultimaMensagem == b.ultimaMensagem && a.pendente == b.pendente;
    };
    for (const Caso& c : casos) {
        EXPECT_TRUE(igual(situacaoIntegracao(c.status, EscritorLog::Webhook), c.webhook)) << c.status;
        EXPECT_TRUE(igual(situacaoIntegracao(c.status, EscritorLog::Checkout), c.checkout)) << c.status;
        EXPECT_TRUE(igual(situacaoIntegracao(c.status, EscritorLog::MonitoramentoViagens), c.viagens)) << c.status;
    }
}

TEST(RegistroIntegracoes, ErrorDocumentAndPointerText)
{
    // The whole document is compared as text, so the order of the keys, the code as a string and
    // the escaped quotes are all part of the contract.
    EXPECT_EQ(MontarJsonErro(QStringLiteral("Falha \"x\"")),
              QStringLiteral(R"({"errorCode":"404","status":"Erro","message":"Falha \"x\""})"));
    // One-digit day, month, hour, minute and second show the zero padding, and 7 March shows that
    // the day comes first.
    const QDateTime momento(QDate(2026, 3, 7), QTime(9, 5, 1));
    EXPECT_EQ(textoPonteiro(momento), QStringLiteral("07/03/2026 09:05:01"));
    EXPECT_EQ(lerPonteiro(QStringLiteral("07/03/2026 09:05:01")), momento);
    // Text in another layout gives an invalid QDateTime, so a caller has to test isValid() before
    // using the result.
    EXPECT_FALSE(lerPonteiro(QStringLiteral("2026-03-07")).isValid());
}
