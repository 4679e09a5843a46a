// The batch instructions' rules apart from the window: Truncar, the presets of a return (instruction and
// complement), the interest and fine of a species change, and the search line bound over the real database.
#include "finance/receivable/instrucao_titulo_regras.h"
#include "finance/receivable/tf_instrucao_titulo_conta_corrente.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "tests/finance/finance_fixture.h"

namespace {

using finance::DevolucaoEstado;

// Parses the amount from text, so that a value such as 2.345 is exact and does not pass through a
// binary double, which could move a half cent to either side. A text that does not parse fails the
// test and is named in the message.
db::Decimal decInstrucao(const char* texto)
{
    db::Decimal d;
    EXPECT_TRUE(db::Decimal::parse(QString::fromLatin1(texto), d)) << texto;
    return d;
}

TEST(InstrucaoTituloRegras, TruncarRoundsHalvesUpAtTheCent)
{
    // Despite its name the function rounds: 2.345 gives 2.35 and 0.005 gives 0.01. 2.3449 must
    // give 2.34, which shows a single rounding step; going through 2.345 first would end at 2.35.
    // The result keeps two decimals, so 10 becomes 10.00.
    const std::pair<const char*, const char*> casos[] = {
        {"2.345", "2.35"}, {"2.344", "2.34"}, {"2.3449", "2.34"}, {"0.005", "0.01"}, {"10", "10.00"}, {"1234.565", "1234.57"}};
    for (const auto& [valor, esperado] : casos)
        EXPECT_EQ(finance::Truncar(decInstrucao(valor)).toString(), QLatin1String(esperado)) << valor;
}

// Gives the eight settings different codes, so that the number returned tells which setting was
// read.
DevolucaoEstado devolucaoComCodigos()
{
    DevolucaoEstado d;
    d.codigoInstrucaoParcial = 11;
    d.instrucaoParcialDeposito = 12;
    d.codigoInstrucaoIntegral = 21;
    d.instrucaoIntegralDeposito = 22;
    d.classificacaoComEnvio = 61;
    d.classificacaoSemEnvio = 62;
    d.devolucaoOutraVendaCEnvio = 81;
    d.devolucaoOutraVendaSEnvio = 82;
    return d;
}

TEST(InstrucaoTituloRegras, TheReturnsInstructionFollowsItsKindExtentAndTheElectronicCollection)
{
    struct Caso {
        int tipo, extensao;
        bool quebra;
        int semEnvio, comEnvio; // 0: no instruction
    };
    // For kinds 0 and 1 the extent chooses between the partial codes 11/12 and the integral codes
    // 21/22. A weight break takes 61/62 even with extent 1, and so does kind 6 with either extent.
    // Kind 8 takes 81/82, and kinds 2, 3 and 7 give no instruction. Within a pair, the first code
    // goes with electronic collection: kind 1 with extent 1 gives 21 with it and 22 without.
    const Caso casos[] = {
        {0, 0, false, 12, 11}, {1, 0, false, 12, 11}, {0, 1, false, 22, 21}, {1, 1, false, 22, 21},
        {0, 1, true, 62, 61},  {6, 0, false, 62, 61}, {6, 1, false, 62, 61}, {8, 1, false, 82, 81},
        {2, 0, false, 0, 0},   {3, 1, false, 0, 0},   {7, 0, false, 0, 0},
    };
    for (const Caso& c : casos) {
        DevolucaoEstado d = devolucaoComCodigos();
        d.tipo = c.tipo;
        d.extensao = c.extensao;
        d.quebraPeso = c.quebra;
        const QVariant sem = finance::instrucaoDaDevolucao(d, false), com = finance::instrucaoDaDevolucao(d, true);
        // A null result means no instruction and is mapped to the table's 0, a number that none of
        // the settings uses.
        EXPECT_EQ(sem.isNull() ? 0 : sem.toInt(), c.semEnvio) << c.tipo << "/" << c.extensao << "/" << c.quebra;
        EXPECT_EQ(com.isNull() ? 0 : com.toInt(), c.comEnvio) << c.tipo << "/" << c.extensao << "/" << c.quebra;
    }
}

TEST(InstrucaoTituloRegras, TheReturnsComplementByComposicaoGroupingAndExtent)
{
    struct Caso {
        const char* nome;
        QString composicao;
        int agrupado, tipo, extensao;
        const char *valor, *abatimento, *aberto;
        const char* esperado;
    };
    // totals: general 500, discount 120, discount 2 1000, ICMS ST 234.5, over-price 7.125
    const Caso casos[] = {
        {"sobrepreço", QStringLiteral("O"), 0, 0, 1, "900", "0", "900", "7,13"},
        {"integral, aberto cobre", QString(), 0, 0, 1, "2000", "0", "1500", "1.234,50"},
        {"integral, aberto menor", QString(), 0, 0, 1, "2000", "0", "1000.5", "1000,5"},
        {"bonificação", QString(), 0, 3, 0, "2000", "0", "1500", "1.234,50"},
        {"parcial", QString(), 0, 0, 0, "2000", "0", "1500", "500"},
        {"agrupado, valor menor", QString(), 1, 0, 1, "150", "40", "150", "110"},
        {"agrupado, valor maior", QString(), 1, 0, 1, "200", "40", "200", "120"},
    };
    for (const Caso& c : casos) {
        DevolucaoEstado d;
        d.composicao = c.composicao;
        d.pedidoAgrupado = c.agrupado;
        d.tipo = c.tipo;
        d.extensao = c.extensao;
        d.totalGeral = decInstrucao("500");
        d.totalDesconto = decInstrucao("120");
        d.totalDesconto2 = decInstrucao("1000");
        d.totalValorIcmsSt = decInstrucao("234.5");
        d.descontoSobrepreco = decInstrucao("7.125");
        EXPECT_EQ(finance::complementoDaDevolucao(d, decInstrucao(c.valor), decInstrucao(c.abatimento), decInstrucao(c.aberto)),
                  QLatin1String(c.esperado))
            << c.nome;
    }
}

TEST(InstrucaoTituloRegras, InterestAndFineOfASpeciesChangeByTheTwoSettings)
{
    struct Caso {
        const char* mora;
        const char* multa;
        const char* origem;
        int bancoTitulo, bancoEspecie;
        bool altera;
        const char *moraEsperada, *multaEsperada;
    };
    // title value 200, species interest 0.5 and fine 2
    const Caso casos[] = {
        {"METODO_C", "METODO_A", "D", 341, 237, true, "0.5", "2"},
        {"metodo_a", "METODO_C", "D", 341, 237, true, "1", "4"},
        {"METODO_C", "METODO_C", "D", 341, 237, true, "0.5", "4"},
        {"", "", "D", 341, 237, true, "1", "2"},
        {"METODO_C", "METODO_C", "D", 341, 341, false, "0", "0"}, // same bank
        {"METODO_C", "METODO_C", "M", 341, 237, false, "0", "0"}, // not an invoice's title
    };
    for (const Caso& c : casos) {
        const finance::MoraMulta r = finance::moraMultaTrocaEspecie(
            QLatin1String(c.origem), QStringLiteral("CO"), c.bancoTitulo, c.bancoEspecie, decInstrucao("200"), decInstrucao("0.5"), decInstrucao("2"),
            QLatin1String(c.mora), QLatin1String(c.multa));
        EXPECT_EQ(r.altera, c.altera) << c.mora << "/" << c.multa << "/" << c.origem;
        // Without a change the two amounts are not compared, so the zeros in the last two rows of
        // the table are only fillers.
        if (r.altera) {
            EXPECT_EQ(r.moraDiaria, decInstrucao(c.moraEsperada)) << c.mora << "/" << c.multa;
            EXPECT_EQ(r.multa, decInstrucao(c.multaEsperada)) << c.mora << "/" << c.multa;
        }
    }
    // Origin D and two different banks are not enough: a species of type CA changes nothing, while
    // the CO used in the loop does.
    EXPECT_FALSE(finance::moraMultaTrocaEspecie(QStringLiteral("D"), QStringLiteral("CA"), 341, 237, decInstrucao("200"), decInstrucao("0.5"),
                                                decInstrucao("2"), {}, {})
                     .altera);
}

// The search line over a query of its own rows: the value is bound, whatever it holds.
class PesquisaInstrucaoTest : public TitulosTest {
protected:
    // Runs one search over four rows made with VALUES, so no table is needed, and returns the keys
    // found. An unknown operator or column raises an error instead of giving a result.
    static QStringList favorecidos(const QString& operador, const QString& valor, const QString& coluna = QStringLiteral("favorecido"))
    {
        db::Query q;
        const QString base = QStringLiteral(
            "SELECT * FROM (SELECT v.chave \"Chave\", v.nome \"Favorecido\" FROM (VALUES (1, 'ACME 10% OFF'),"
            " (2, 'O''BRIEN & CIA'), (3, 'PONTO -- TRACO'), (4, 'OUTRO')) v (chave, nome)) X");
        q.setSql(base);
        // The first opening only collects the column names, which linhaPesquisa needs to check the
        // requested column.
        q.open();
        QStringList campos;
        for (const db::Field* f : q.fields())
            campos << f->fieldName();
        q.close();
        const finance::CondicaoPesquisa c = finance::Predicado(operador, valor, QStringLiteral("valor"));
        q.setSql(QStringList{base, QStringLiteral("/* Clausula WHERE */"), finance::linhaPesquisa(campos, coluna, c),
                             QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY 1")});
        // The parameter has the name given to Predicado, and it receives the value that Predicado
        // returned, not the raw argument.
        q.paramByName(QStringLiteral("valor")).setAsString(c.valor);
        q.open();
        QStringList r;
        for (q.first(); !q.eof(); q.next())
            r << q.fieldByName(QStringLiteral("Chave")).asString();
        return r;
    }
};

TEST_F(PesquisaInstrucaoTest, SearchesOnFavorecidoBindTheirValue)
{
    struct Caso {
        const char* operador;
        const char* valor;
        QStringList chaves;
    };
    // Quotes and dashes in a value are plain text: "--" finds the name that contains it, and the
    // last value, which looks like a condition, equals no name and finds nothing. An empty text
    // under "Contendo" finds the four rows.
    const Caso casos[] = {
        {"Contendo", "10%", {QStringLiteral("1")}},
        {"Contendo", "O'BRIEN", {QStringLiteral("2")}},
        {"Contendo", "--", {QStringLiteral("3")}},
        {"Contendo", "", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}},
        {"Iniciado", "O", {QStringLiteral("2"), QStringLiteral("4")}},
        {"Finalizado", "TRACO", {QStringLiteral("3")}},
        {"=", "O'BRIEN & CIA", {QStringLiteral("2")}},
        {"<>", "OUTRO", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
        {"=", "x' OR '1'='1", {}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(favorecidos(QLatin1String(c.operador), QString::fromUtf8(c.valor)), c.chaves) << c.operador << " " << c.valor;
}

TEST_F(PesquisaInstrucaoTest, OnlyTheQuerysOwnColumnsAndTheKnownOperatorsAreTaken)
{
    // The column is matched without regard to case, but the line is written with the query's own
    // spelling in quotes, because PostgreSQL compares quoted names exactly.
    EXPECT_EQ(finance::linhaPesquisa({QStringLiteral("Chave"), QStringLiteral("Favorecido")}, QStringLiteral("FAVORECIDO"),
                                     finance::Predicado(QStringLiteral("="), {}, QStringLiteral("v"))),
              QStringLiteral("WHERE \"Favorecido\" = :v"));
    EXPECT_THROW(favorecidos(QStringLiteral("="), QStringLiteral("1"), QStringLiteral("\"Chave\" = 1 OR \"Chave\"")),
                 std::runtime_error);
    // Here the operator is refused by Predicado itself, before a search line exists.
    EXPECT_THROW(finance::Predicado(QStringLiteral("= 1 OR 1 ="), QStringLiteral("1"), QStringLiteral("v")), std::runtime_error);
}

TEST_F(PesquisaInstrucaoTest, TheChosenAccountIsReadWithItsBankAndAgencyAndClearedWhenGone)
{
    tests::execSql(QStringLiteral(
        "INSERT INTO talmo_fin.banco (codigo_banco, nome_banco) VALUES (9941, 'BANCO DAS INSTRUCOES');"
        "INSERT INTO talmo_fin.agencia (sequencial_agencia, codigo_banco, numero_agencia, nome_agencia)"
        " VALUES (99411, 9941, '0810', 'CENTRO');"
        "INSERT INTO talmo_fin.conta_corrente (sequencial_conta_corrente, codigo_empresa, codigo_banco, sequencial_agencia,"
        " numero_conta, nome_conta) VALUES (994111, 1, 9941, 99411, '53678-1', 'CONTA COBRANCA')"));
    finance::TContaCorrente conta;
    conta.carregaDados(994111);
    EXPECT_EQ(conta.getSequencialContaCorrente(), 994111);
    EXPECT_EQ(conta.codigoBanco, 9941);
    EXPECT_EQ(conta.numeroConta, QStringLiteral("53678-1"));
    EXPECT_EQ(conta.descricaoConta, QStringLiteral("CONTA COBRANCA"));
    EXPECT_EQ(conta.nomeBanco, QStringLiteral("BANCO DAS INSTRUCOES"));
    EXPECT_EQ(conta.codigoAgencia, QStringLiteral("0810"));
    EXPECT_EQ(conta.nomeAgencia, QStringLiteral("CENTRO"));
    // No account has this key. Loading it into the object that still holds 994111 shows that the
    // old number, bank and agency are cleared and not left over.
    conta.carregaDados(994112);
    EXPECT_EQ(conta.getSequencialContaCorrente(), 0);
    EXPECT_EQ(conta.codigoBanco, 0);
    EXPECT_TRUE(conta.numeroConta.isEmpty() && conta.nomeBanco.isEmpty() && conta.nomeAgencia.isEmpty());
    // Deletes in the reverse order of the inserts, so that the account goes before the agency and
    // the bank it refers to.
    tests::execSql(QStringLiteral("DELETE FROM talmo_fin.conta_corrente WHERE sequencial_conta_corrente = 994111;"
                                  "DELETE FROM talmo_fin.agencia WHERE sequencial_agencia = 99411;"
                                  "DELETE FROM talmo_fin.banco WHERE codigo_banco = 9941"));
}

} // namespace
