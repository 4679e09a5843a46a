/*
 * Runs the NF-e writers against a real demo database and reads the stored row back after each
 * call. The fixture opens the database, offers one helper that reads a column of a note and one
 * that turns an exception into text, and puts notes 2001 to 2003 back to typing afterwards. The
 * tests cover the columns written, the error texts, competition between two connections, and how
 * the writers behave with and without a transaction opened by the caller. Transactions left
 * uncommitted at the end of a scope are what undo changes in several tests.
 */
#include "edoc/kinds/nfe/nfe_setters.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "tests/edoc/demo_cte_fixture.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

// The demo database; the writers commit by themselves, so each test puts back what it changed.
class NfeSettersTest : public edoctest::DemoCTeTest {
public:
    // The same name is passed to bancoDemo when a test opens a second connection, so both places
    // must change together.
    void SetUp() override { abrirBanco(QStringLiteral("nfe_setters")); }
    void TearDown() override
    {
        // Restores just these columns and these three notes. A test that touches another column or
        // note must extend this statement or clean up itself. It has to run before fecharBanco,
        // while the connection is still open.
        exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'D', usuario_transmissao = NULL, "
                            "numero_protocolo = NULL, data_autorizacao = NULL, numero_recibo = NULL, "
                            "arquivo_nfe = NULL, forma_emissao = 1, contingencia_data = NULL, "
                            "contingencia_justificativa = NULL WHERE id_nota_fiscal BETWEEN 2001 AND 2003"));
        fecharBanco();
    }
    // The column text is pasted into the SQL unquoted, so a whole expression works too, as with
    // the to_char call on data_autorizacao. NULL comes back as an empty string, so the result
    // can't tell NULL from empty text.
    QString nota(const char* coluna, int id = 2001)
    {
        return value(QStringLiteral("SELECT coalesce(%1::text, '') FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal = %2")
                         .arg(QLatin1String(coluna))
                         .arg(id));
    }
    // Gives an empty string when nothing is thrown, so a prefix check on the result also fails if
    // the writer unexpectedly succeeds. The message is read as UTF-8 because some prefixes hold
    // accented letters.
    QString erro(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
};

TEST_F(NfeSettersTest, EachWriterWritesItsColumns)
{
    edoc::setarSituacaoNFeProcessamento(2001);
    EXPECT_EQ(nota("situacao"), "P");
    // Compared with the login of the session itself, so the test does not depend on a particular
    // database user.
    EXPECT_EQ(nota("usuario_transmissao"), value(QStringLiteral("SELECT trim(session_user)")));

    edoc::setarSituacaoNFeAutorizada(QStringLiteral("150260000012345"), QStringLiteral("02/12/2026 10:11:12"),
                                     QStringLiteral("P"), 2001);
    EXPECT_EQ(nota("situacao"), "P"); // only an "A" is written
    edoc::setarSituacaoNFeAutorizada(QStringLiteral("150260000012345"), QStringLiteral("02/12/2026 10:11:12"),
                                     QStringLiteral("A"), 2001);
    EXPECT_EQ(nota("situacao"), "A");
    EXPECT_EQ(nota("numero_protocolo"), "150260000012345");
    // The date goes in day first: 02/12/2026 must be stored as 2 December, not 12 February.
    EXPECT_EQ(nota("to_char(data_autorizacao, 'YYYY-MM-DD HH24:MI:SS')"), "2026-12-02 10:11:12");

    edoc::setarXMLNFe(2001, {});
    EXPECT_EQ(nota("arquivo_nfe"), "");
    edoc::setarXMLNFe(2001, {QStringLiteral("<nfeProc>"), QStringLiteral("</nfeProc>")});
    // The list items are joined by CR LF, with none after the last item.
    EXPECT_EQ(nota("arquivo_nfe"), "<nfeProc>\r\n</nfeProc>");

    edoc::setarReciboNFe(2001, QStringLiteral("501000012345678"));
    EXPECT_EQ(nota("numero_recibo"), "501000012345678");
    EXPECT_EQ(value(QStringLiteral("SELECT pkg_rpl.em_replicacao()::text")), "false");

    edoc::setarSituacaoNFeDenegada(2002);
    EXPECT_EQ(nota("situacao", 2002), "G");
    edoc::setarSituacaoNFeDigitacao(2002);
    EXPECT_EQ(nota("situacao", 2002), "D");

    // The contingency date is not an argument; the writer fills it in, so the test can only check
    // that it is present.
    edoc::setarFormaEmissaoNFe(2003, 4, QStringLiteral("SEFAZ FORA DO AR"));
    EXPECT_EQ(nota("forma_emissao", 2003), "4");
    EXPECT_EQ(nota("contingencia_justificativa", 2003), "SEFAZ FORA DO AR");
    EXPECT_FALSE(nota("contingencia_data", 2003).isEmpty());

    const QString chamadas = QStringLiteral("SELECT count(*) FROM pkg_nota_fiscal.chamada_regra_transportadora "
                                            "WHERE id_nota_fiscal = 2001");
    // Counted before the call because the table may already hold rows for this note; what matters
    // is the increase of exactly one.
    const int antes = value(chamadas).toInt();
    edoc::validarRegraTransportadora(2001);
    EXPECT_EQ(value(chamadas).toInt(), antes + 1);
    // TearDown does not touch this table, so its rows are removed here.
    exec(QStringLiteral("DELETE FROM pkg_nota_fiscal.chamada_regra_transportadora"));
}

// A writer inside the caller's transaction is undone with it.
TEST_F(NfeSettersTest, WritersJoinTheCallersTransaction)
{
    {
        // Never committed: leaving the inner block rolls it back, which is why the final checks
        // stand outside the block.
        db::Transaction tx(*conn);
        edoc::setarSituacaoNFeProcessamento(2001);
        edoc::setarReciboNFe(2001, QStringLiteral("1"));
        EXPECT_EQ(nota("situacao"), "P");
    }
    EXPECT_EQ(nota("situacao"), "D");
    EXPECT_EQ(nota("numero_recibo"), "");
}

// Failures: the writer's prefix, a carriage return (none after the emission form's) and the database's text;
// the receipt's replication mode is off again.
TEST_F(NfeSettersTest, FailuresNameTheWriter)
{
    // The trigger and the replaced procedure below exist only inside this transaction and vanish
    // with it, before TearDown runs its own update.
    db::Transaction tx(*conn);
    // Rejects any update of a note, so each writer in the table fails at its first write to a row.
    exec(QStringLiteral(R"sql(
        CREATE FUNCTION pg_temp.recusa() RETURNS trigger LANGUAGE plpgsql AS $$
        BEGIN RAISE EXCEPTION 'gravacao recusada'; END $$;
        CREATE TRIGGER tg_recusa BEFORE UPDATE ON talmo_nfe.nota_fiscal FOR EACH ROW EXECUTE FUNCTION pg_temp.recusa();
    )sql"));
    struct Case {
        const char* nome;
        std::function<void()> f;
        QString prefixo;
    };
    const Case casos[] = {
        {"processing", [] { edoc::setarSituacaoNFeProcessamento(2001); },
         QStringLiteral("Problemas ao setar a NFe em processamento\r")},
        {"typing", [] { edoc::setarSituacaoNFeDigitacao(2001); },
         QStringLiteral("Problemas ao setar a NFe em digitação\r")},
        {"authorised",
         [] { edoc::setarSituacaoNFeAutorizada(QStringLiteral("1"), QStringLiteral("01/12/2026 10:00:00"),
                                               QStringLiteral("A"), 2001); },
         QStringLiteral("Problemas ao setar a NFe para Autorizada\r")},
        {"denied", [] { edoc::setarSituacaoNFeDenegada(2001); },
         QStringLiteral("Problemas ao setar a situação da NFe para Denegada!\r")},
        {"xml", [] { edoc::setarXMLNFe(2001, {QStringLiteral("<x/>")}); },
         QStringLiteral("Problemas ao setar o XML na NFe!\r")},
        {"receipt", [] { edoc::setarReciboNFe(2001, QStringLiteral("1")); },
         QStringLiteral("Problemas ao setar o recibo na NFe! \r")},
        {"emission form", [] { edoc::setarFormaEmissaoNFe(2001, 4, QStringLiteral("x")); },
         QStringLiteral("Problemas ao setar a forma de Emissão para Contingência! ")},
    };
    for (const Case& c : casos) {
        // After an error PostgreSQL refuses further commands until a rollback. Returning to a
        // savepoint for each case keeps the transaction usable, so the next case meets the
        // trigger's error and not one about an aborted transaction.
        db::Savepoint sp(*conn, "caso");
        const QString e = erro(c.f);
        EXPECT_TRUE(e.startsWith(c.prefixo)) << c.nome << ": " << e.toStdString();
        EXPECT_TRUE(e.contains(QStringLiteral("gravacao recusada"))) << c.nome;
        // This prefix ends in a space, and startsWith alone would still accept a carriage return
        // after it, so its absence is checked separately.
        if (QLatin1String(c.nome) == QLatin1String("emission form"))
            EXPECT_FALSE(e.mid(c.prefixo.size()).startsWith(u'\r'));
        sp.rollback();
    }
    exec(QStringLiteral("DROP TRIGGER tg_recusa ON talmo_nfe.nota_fiscal"));
    exec(QStringLiteral("CREATE OR REPLACE PROCEDURE pkg_nota_fiscal.validaregratransportadora(p_id_nota numeric) "
                        "LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'transportadora sem regra'; END $$"));
    const QString e = erro([] { edoc::validarRegraTransportadora(2001); });
    EXPECT_TRUE(e.startsWith(QStringLiteral("Problemas na Validação\r"))) << e.toStdString();
}

// Two stations send the same note: only the first takes it from typing; the other leaves it alone.
TEST_F(NfeSettersTest, OnlyOneStationTakesANoteForSending)
{
    // A second session on the same database plays the other station.
    db::Connection outra(QStringLiteral("dbname=") + edoctest::bancoDemo(QStringLiteral("nfe_setters")));
    EXPECT_TRUE(edoc::tomarNFeParaEnvio(2001));
    db::Connection* primeira = conn.get();
    // The edoc functions take no connection argument; binding another handle decides which station
    // makes the next calls.
    database->bindHandle(&outra);
    EXPECT_FALSE(edoc::tomarNFeParaEnvio(2001));
    EXPECT_TRUE(edoc::tomarNFeParaEnvio(2002));
    // Must happen before the test ends, as outra is a local and the database would otherwise stay
    // bound to a destroyed connection. The next call checks the reverse direction: the first
    // station is refused 2002, which the second has taken.
    database->bindHandle(primeira);
    EXPECT_FALSE(edoc::tomarNFeParaEnvio(2002));
    EXPECT_EQ(nota("situacao"), "P");
    EXPECT_EQ(nota("situacao", 2002), "P");
}

// One note's answer is stored whole or not at all: a failure of its last writer leaves the row as it was,
// without the receipt and the XML written before it.
TEST_F(NfeSettersTest, ANotesAnswerIsStoredWholeOrNotAtAll)
{
    // Starting from "P" gives the failed store a state to return to that differs from both "D" and
    // "A".
    edoc::setarSituacaoNFeProcessamento(2001);
    edoc::RetornoNFe r;
    r.recibo = QStringLiteral("501000000000777");
    r.xml = {QStringLiteral("<nfeProc/>")};
    r.situacao = QStringLiteral("A");
    r.protocolo = QStringLiteral("150260000000777");
    r.dataAutorizacao = QStringLiteral("02/12/2026 10:11:12");
    // Fires only when the new status is "A", so the receipt and XML updates pass and the failure
    // comes at the authorisation.
    exec(QStringLiteral(R"sql(
        CREATE FUNCTION pg_temp.recusa_autorizacao() RETURNS trigger LANGUAGE plpgsql AS $$
        BEGIN IF NEW.situacao = 'A' THEN RAISE EXCEPTION 'autorizacao recusada'; END IF; RETURN NEW; END $$;
        CREATE TRIGGER tg_recusa_autorizacao BEFORE UPDATE ON talmo_nfe.nota_fiscal FOR EACH ROW
            EXECUTE FUNCTION pg_temp.recusa_autorizacao();
    )sql"));
    const QString e = erro([&] { edoc::gravarRetornoNFe(2001, r); });
    // No outer transaction is open here, so the trigger would stay on the table and block the
    // second attempt below.
    exec(QStringLiteral("DROP TRIGGER tg_recusa_autorizacao ON talmo_nfe.nota_fiscal"));
    EXPECT_TRUE(e.startsWith(QStringLiteral("Problemas ao setar a NFe para Autorizada\r"))) << e.toStdString();
    EXPECT_EQ(nota("situacao"), "P");
    EXPECT_EQ(nota("numero_recibo"), "");
    EXPECT_EQ(nota("arquivo_nfe"), "");
    EXPECT_EQ(nota("numero_protocolo"), "");

    // The same answer is stored again without the trigger, showing that the failed attempt leaves
    // nothing in the way of a retry.
    edoc::gravarRetornoNFe(2001, r);
    EXPECT_EQ(nota("situacao"), "A");
    EXPECT_EQ(nota("numero_recibo"), "501000000000777");
    EXPECT_EQ(nota("arquivo_nfe"), "<nfeProc/>");
    EXPECT_EQ(nota("numero_protocolo"), "150260000000777");

    // a rejection: typing again, normal emission
    edoc::setarFormaEmissaoNFe(2002, 4, QStringLiteral("SEFAZ fora do ar"));
    // Only the status is set. Note 2002 was just put into form 4, so reading 1 afterwards proves
    // that storing a "D" resets the emission form.
    edoc::RetornoNFe d;
    d.situacao = QStringLiteral("D");
    edoc::gravarRetornoNFe(2002, d);
    EXPECT_EQ(nota("situacao", 2002), "D");
    EXPECT_EQ(nota("forma_emissao", 2002), "1");
}

// Inside the caller's transaction the answer is part of it.
TEST_F(NfeSettersTest, ANotesAnswerJoinsTheCallersTransaction)
{
    {
        // gravarRetornoNFe must not commit on its own here: the receipt is visible inside the
        // block, then gone with the status once the transaction is dropped.
        db::Transaction tx(*conn);
        edoc::RetornoNFe r;
        r.recibo = QStringLiteral("501000000000778");
        r.situacao = QStringLiteral("P");
        edoc::gravarRetornoNFe(2001, r);
        EXPECT_EQ(nota("numero_recibo"), "501000000000778");
    }
    EXPECT_EQ(nota("numero_recibo"), "");
    EXPECT_EQ(nota("situacao"), "D");
}

} // namespace
