// The coupon's TX2 text on the demo point of sale: the order of its groups, the rules that are easy to get
// wrong, the environment each query receives, the status text it falls back on, and the NFCe converted by the
// NFe component against the published schema.
#include "edoc/conexao/conexao_manager.h"
#include "edoc/conexao/conexao_pdv.h"
#include "edoc/kinds/nfce/nfce_tx2_builder.h"
#include "edoc/kinds/nfce/status_nfce.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/nfe/nfe_tx2.h"
#include "platform/ui/abort.h"
#include "platform/xml/document.h"
#include "platform/xml/element.h"
#include "platform/xml/schema.h"
#include "platform/xml/signature.h"
#include "platform/xml/xml_error.h"
#include "tests/edoc/kinds/nfe/nfe_tx2_fixture.h"
#include "tests/peers/a1_certificate.h"
#include "tests/peers/fake_document_server.h"
#include "tests/support/reference_files.h"
#include "tests/edoc/kinds/nfce/pdv_na_conexao.h"
#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Runs gerarTX2NFCe on coupons of a demo database and checks the list of text lines it leaves in
// TNFCe. The fixture opens the database, starts a transaction and adjusts the demo rows; a test
// may then change more rows with exec or edit the context from contexto(), and build() hands both
// to the generator. Small helpers read the lines back by name, item or part, so a test can check
// one value without fixing the whole text. Messages sent to the context's log land in the
// fixture's vector. ValidarStatusNFCe is tested apart, on plain strings, without the database.
const QString kHomologacao = QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
// Differs from the item text only in its first words. The buyer's name takes this one and the
// first item's description the other, so the exact comparisons also catch the two being swapped.
const QString kDestinatarioHomologacao =
    QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

// The CNPJ is the issuer's one found inside the access keys the tests expect, after the first six
// digits.
peers::ManagerAccount contaDemo()
{
    return {QStringLiteral("11222333000181"), QStringLiteral("DEMO"), QStringLiteral("demo.edoc"),
            QStringLiteral("demo-edoc-2026")};
}

// The demo database, "conexaoPDV" on the test's connection; each test in a transaction rolled back. The
// technical note 2020.006 of the consumer notes is in force in homologation only, so a query that gets "P"
// instead of "H" shows.
class NfceTx2Test : public edoctest::DemoCTeTest {
public:
    // The order matters: the connection must exist before the point of sale and the transaction
    // are built on it, and the transaction must be open before the updates so that they end with
    // it. The rules test also calls this by hand, once per case.
    void SetUp() override
    {
        abrirBanco(QStringLiteral("nfce_tx2"));
        pdv = std::make_unique<nfcetest::PdvNaConexao>(*conn);
        tx = std::make_unique<db::Transaction>(*conn);
        // Only the "P" row of model 65 is moved to 2099. Category 77 uses an intermediary and is
        // tied to coupon 3101, so with "H" that coupon gets the intermediary lines and with "P" it
        // gets none.
        exec(QStringLiteral("UPDATE talmo_pdv.nota_tecnica_vigencia SET data_inicio = DATE '2099-01-01'"
                            " WHERE modelo = '65' AND ambiente = 'P';"
                            "INSERT INTO talmo_pdv.categoria_pedido (sequencial_categoria_pedido, descricao,"
                            " cnpj_intermediador, identificacao_perfil, utiliza_intermediador)"
                            " VALUES (77, 'MARKETPLACE', '44555666000199', 'LOJA-DEMO', 1);"
                            "UPDATE talmo_pdv.cupom SET sequencial_categoria_pedido = 77 WHERE id_cupom = 3101"));
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the transaction and the point of sale both hold on to the
        // connection, so they must be gone before the database closes.
        tx.reset();
        pdv.reset();
        fecharBanco();
    }
    // The default context: homologation label, version 4.00 for both document types, and a
    // printer. statusServidor stays unset, so a test that wants the server asked must supply it.
    edoc::ContextoTX2NFCe contexto(const QString& rotulo = QStringLiteral("Homologação"))
    {
        edoc::ContextoTX2NFCe c;
        c.rotuloAmbiente = rotulo;
        c.versaoXmlNfce = QStringLiteral("4.00");
        c.versaoXml = QStringLiteral("4.00");
        c.formaImpressao = QStringLiteral("E");
        c.impressora = QStringLiteral("CAIXA01");
        // The lambda captures the fixture, so a context must not outlive it. Lines pile up over
        // several builds in one test; clear the vector before checking a later build.
        c.log = [this](const QString& linha, edoc::CorLog cor) { log.emplace_back(linha, cor); };
        return c;
    }
    // The generator fills d in place, both the lines and the access key. If it throws, the partly
    // filled d is lost with this call, so a test that needs it afterwards calls gerarTX2NFCe
    // itself.
    edoc::TNFCe build(double id, const edoc::ContextoTX2NFCe& c, edoc::TTipoEnvioNFCe tipo = edoc::teNFCE)
    {
        edoc::TNFCe d;
        d.id_NFCe = id;
        d.TipoEnvio = tipo;
        edoc::gerarTX2NFCe(d, c);
        return d;
    }
    edoc::TNFCe build(double id = 3101) { return build(id, contexto()); }

    std::unique_ptr<nfcetest::PdvNaConexao> pdv;
    std::unique_ptr<db::Transaction> tx;
    std::vector<std::pair<QString, edoc::CorLog>> log;
};

using nfetest::partes;
using nfetest::valores;

// Gives the first value under the name, or a null QString when there is none. Qt compares a null
// string equal to an empty one, so this cannot tell a missing line from a blank one; use tem or
// look for the raw line for that.
QString valor(const QStringList& lines, const QString& name) { return valores(lines, name).value(0); }
bool tem(const QStringList& lines, const QString& name) { return !valores(lines, name).isEmpty(); }

// The lines without "=" that open or close a group, with the setting lines and ValorTroco by name.
QStringList estrutura(const QStringList& lines)
{
    // Data lines such as CUF_B02=50 are dropped, part markers are kept whole with their letters,
    // and the listed settings shrink to their name, so Impressora=CAIXA01 becomes Impressora.
    // ValorTroco is in the list so that a stray one in a 4.00 text would break the comparison.
    QStringList s;
    for (const QString& line : lines) {
        // For a line without "=", section returns the whole line, so this is harmless for the bare
        // group words.
        const QString nome = line.section(u'=', 0, 0);
        if (!line.contains(u'=') || nome.startsWith(QLatin1String("INCLUIRPARTE"))
            || nome.startsWith(QLatin1String("SALVARPARTE")))
            s << line;
        else if (QStringList{"Impressora", "EmailDestinatario", "Assunto", "Texto", "AnexaPDF", "ValorTroco"}.contains(nome))
            s << nome;
    }
    return s;
}

// Returns the lines of each item group in their order, without the two marker words, so that names
// repeated in every item can be looked up per item.
std::vector<QStringList> itens(const QStringList& lines)
{
    std::vector<QStringList> out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i] != QLatin1String("INCLUIRITEM"))
            continue;
        QStringList inner;
        for (++i; i < lines.size() && lines[i] != QLatin1String("SALVARITEM"); ++i)
            inner << lines[i];
        out.push_back(inner);
    }
    return out;
}

TEST_F(NfceTx2Test, TheDemoNFCeInItsOrderWithCashChangeCardPrinterAndEmail)
{
    const edoc::TNFCe d = build();
    const QStringList& t = d.NFCe;
    // Compares the full sequence, so an added, missing or moved group fails; the whole text is
    // printed then, since the reduced list alone rarely shows the cause.
    EXPECT_EQ(estrutura(t), (QStringList{"INCLUIR", "INCLUIRITEM", "SALVARITEM", "INCLUIRITEM", "SALVARITEM",
                                         "INCLUIRPARTE=YA", "SALVARPARTE=YA", "INCLUIRPARTE=YA", "SALVARPARTE=YA",
                                         "INCLUIRPARTE=YB", "SALVARPARTE=YB", "Impressora", "EmailDestinatario",
                                         "Assunto", "Texto", "AnexaPDF", "SALVAR"}))
        << t.join(u'\n').toStdString();
    // Reads as state 50, year and month 2612, the issuer's CNPJ, model 65, series 001, number
    // 000003101, emission type 1, code 10003101 and check digit 0. That last digit must equal
    // CDV_B23 below.
    EXPECT_EQ(d.chave_acesso, QStringLiteral("50261211222333000181650010000031011100031010"));
    EXPECT_EQ(valor(t, "ID_A03"), QStringLiteral("NFCE") + d.chave_acesso);
    EXPECT_EQ(valor(t, "CDV_B23"), "0");
    EXPECT_EQ(valor(t, "CUF_B02"), "50");
    EXPECT_EQ(valor(t, "NATOP_B04"), "5102 VENDA DE MERCADORIA");
    EXPECT_EQ(valor(t, "MOD_B06"), "65");
    EXPECT_EQ(valores(t, "MOD_B06").size(), 1); // the query's second, null column writes nothing
    EXPECT_EQ(valor(t, "FONE_C16"), "06733210000");
    EXPECT_EQ(valor(t, "CEP_C13"), "79002000");
    EXPECT_EQ(valor(t, "indIntermed_b25c"), "1");
    // The buyer is identified by CPF or by CNPJ, one excluding the other; the rural property case
    // further down covers the reverse.
    EXPECT_EQ(valor(t, "CPF_E03"), "12345678909");
    EXPECT_FALSE(tem(t, "CNPJ_E02"));
    EXPECT_EQ(valor(t, "XNOME_E04"), kDestinatarioHomologacao);
    EXPECT_EQ(valor(t, "NRO_E07"), "S/N");
    EXPECT_EQ(valor(t, "XMUN_E11"), "Campo Grande");
    EXPECT_EQ(valor(t, "INDIEDEST_E16A"), "9");
    EXPECT_FALSE(tem(t, "IE_E17"));
    EXPECT_EQ(valor(t, "VNF_W16"), "130.00");
    EXPECT_EQ(valor(t, "VBC_W03"), "99.88");

    const auto it = itens(t);
    ASSERT_EQ(it.size(), 2u);
    EXPECT_EQ(valor(it[0], "NITEM_H02"), "1");
    // In homologation only the first item's description is replaced by the fixed words; the second
    // keeps its own, as the next check shows.
    EXPECT_EQ(valor(it[0], "XPROD_I04"), kHomologacao);
    EXPECT_EQ(valor(it[1], "XPROD_I04"), "LINGUICA TOSCANA");
    EXPECT_TRUE(it[0].contains(QStringLiteral("CEAN_I03="))); // one blank: the line with an empty value
    EXPECT_EQ(valor(it[0], "NCM_I05"), "02013000");
    EXPECT_EQ(valor(it[1], "CEST_I05c"), "1707700");
    EXPECT_EQ(valor(it[0], "CST_N12"), "00");
    EXPECT_EQ(valor(it[0], "VICMS_N17"), "11.99");
    // CST 60 means the tax was already charged earlier in the chain, so this item carries no
    // calculation base line.
    EXPECT_EQ(valor(it[1], "CST_N12"), "60");
    EXPECT_FALSE(tem(it[1], "VBC_N15"));
    EXPECT_FALSE(tem(it[0], "CENQ_O06")); // no IPI on an NFCe
    // Quantities are written with four decimals, amounts of money with two.
    EXPECT_EQ(valor(it[0], "QCOM_I10"), "1.2500");

    const auto ya = partes(t, QStringLiteral("YA"));
    // An assertion, not an expectation, because the checks below index both parts.
    ASSERT_EQ(ya.size(), 2u);
    EXPECT_EQ(valor(ya[0], "tPag_YA02"), "01");
    EXPECT_EQ(valor(ya[0], "vPag_YA03"), "80.00"); // 60.00 and the change
    // The amounts balance with the total: 80.00 in cash plus 70.00 by card, less 20.00 of change,
    // is the 130.00 of VNF_W16. The change belongs to the cash part alone.
    EXPECT_EQ(valor(ya[0], "vTroco_YA09"), "20.00");
    EXPECT_FALSE(tem(ya[0], "tBand_YA06"));
    EXPECT_EQ(valor(ya[1], "tPag_YA02"), "03");
    EXPECT_EQ(valor(ya[1], "vPag_YA03"), "70.00");
    EXPECT_FALSE(tem(ya[1], "vTroco_YA09"));
    EXPECT_EQ(valor(ya[1], "tBand_YA06"), "02");
    EXPECT_EQ(valor(ya[1], "cAut_YA07"), "123456");
    EXPECT_EQ(valor(ya[1], "CNPJ_YA05"), "44555666000199"); // the intermediary's, the category sending it
    const auto yb = partes(t, QStringLiteral("YB"));
    ASSERT_EQ(yb.size(), 1u);
    EXPECT_EQ(yb[0], (QStringList{"CNPJ_YB02=44555666000199", "idCadIntTran_YB03=LOJA-DEMO"}));

    EXPECT_EQ(valor(t, "Impressora"), "CAIXA01");
    EXPECT_EQ(valor(t, "EmailDestinatario"), "maria.silva@example.com");
    EXPECT_EQ(valor(t, "Assunto"), QStringLiteral(" Você recebeu uma NFC-e!"));
    EXPECT_EQ(valor(t, "Texto"), QStringLiteral("Segue em anexo o XML e o PDF da NFC-e"));
    EXPECT_TRUE(log.empty());
}

// Each case changes the demo, builds a coupon and looks at its text.
TEST_F(NfceTx2Test, TheRulesThatAreEasyToGetWrong)
{
    // One row of the rules table. sql runs after a fresh SetUp, muda edits the default context,
    // and confere checks the result.
    struct Caso {
        const char* nome;
        // Use an empty string when no change is needed, not a null pointer: the loop reads the
        // first character to decide.
        const char* sql;
        double id;
        edoc::TTipoEnvioNFCe tipo;
        // May be left empty with {}, and the default context is then used as it stands.
        std::function<void(edoc::ContextoTX2NFCe&)> muda;
        std::function<void(const edoc::TNFCe&)> confere;
    };
    const std::vector<Caso> casos{
        {"point-of-sale NFe of version 3.00: no payment parts", "", 3102, edoc::TeNFE,
         [](auto& c) { c.versaoXml = QStringLiteral("3.00"); },
         [](const edoc::TNFCe& d) {
             // Only versaoXml was set to 3.00 while versaoXmlNfce stayed at 4.00, so this also
             // shows that an NFe follows versaoXml.
             EXPECT_TRUE(partes(d.NFCe, QStringLiteral("YA")).empty());
             // Same layout as the NFCe key, now with model 55, series 002 and number 000003102.
             EXPECT_EQ(d.chave_acesso, QStringLiteral("50261211222333000181550020000031021100031020"));
             EXPECT_EQ(valor(d.NFCe, "ID_A03"), QStringLiteral("NFE") + d.chave_acesso);
             EXPECT_EQ(valor(d.NFCe, "SERIE_B07"), "2");
             EXPECT_EQ(valor(d.NFCe, "TPIMP_B21"), "1");
             EXPECT_EQ(valor(d.NFCe, "DEMI_B09"), "2026-12-01T10:30:00"); // neither 3.10 nor 4.00
             EXPECT_FALSE(tem(d.NFCe, "DHEMI_B09"));
             EXPECT_FALSE(tem(d.NFCe, "Impressora")); // only an NFCe prints at the server
         }},
        {"point-of-sale NFe 4.00: payments, the NFe's e-mail words", "UPDATE talmo_pdv.cupom SET email = 'a@b.example' WHERE id_cupom = 3102",
         3102, edoc::TeNFE, {},
         [](const edoc::TNFCe& d) {
             EXPECT_EQ(partes(d.NFCe, QStringLiteral("YA")).size(), 1u);
             EXPECT_EQ(valor(d.NFCe, "Assunto"), QStringLiteral(" Você recebeu uma NF-e!"));
             EXPECT_EQ(valor(d.NFCe, "Texto"), QStringLiteral("Segue em anexo o XML e o PDF da NF-e"));
             EXPECT_EQ(valor(d.NFCe, "INDIEDEST_E16A"), "9");
             EXPECT_EQ(valor(itens(d.NFCe)[0], "XPROD_I04"), kHomologacao);
         }},
        {"ALELO is Alelo's code, not Elo's", "UPDATE talmo_pdv.cupom_recebimento SET id_operadora_cartao = 2 WHERE id_cupom_recebimento = 3102",
         3101, edoc::teNFCE, {},
         [](const edoc::TNFCe& d) { EXPECT_EQ(valor(partes(d.NFCe, QStringLiteral("YA"))[1], "tBand_YA06"), "10"); }},
        {"ELO", "UPDATE talmo_pdv.cupom_recebimento SET id_operadora_cartao = 3 WHERE id_cupom_recebimento = 3102",
         3101, edoc::teNFCE, {},
         [](const edoc::TNFCe& d) { EXPECT_EQ(valor(partes(d.NFCe, QStringLiteral("YA"))[1], "tBand_YA06"), "06"); }},
        {"HIPERCARD by the administrator's name, not HIPER",
         "UPDATE talmo_pdv.cupom_recebimento SET id_operadora_cartao = NULL, id_rede_cartao = NULL,"
         " administradora = 'hipercard' WHERE id_cupom_recebimento = 3102",
         3101, edoc::teNFCE, {},
         [](const edoc::TNFCe& d) {
             const QStringList ya = partes(d.NFCe, QStringLiteral("YA"))[1];
             // Both card ids are null, so only the lower-case administrator's name is left to go
             // by: matching ignores case, and the longer name must win over the HIPER it contains.
             EXPECT_EQ(valor(ya, "tBand_YA06"), "07");
             EXPECT_EQ(valor(ya, "CNPJ_YA05"), "44555666000199");
         }},
        {"the network's operator named by the administrator",
         "UPDATE talmo_pdv.cupom_recebimento SET id_operadora_cartao = NULL, administradora = 'Alelo'"
         " WHERE id_cupom_recebimento = 3102; UPDATE talmo_pdv.categoria_pedido SET utiliza_intermediador = 0",
         3101, edoc::teNFCE, {},
         [](const edoc::TNFCe& d) {
             const QStringList ya = partes(d.NFCe, QStringLiteral("YA"))[1];
             // With the category's intermediary switched off, the CNPJ comes from the card
             // operator found through the network instead of from the category.
             EXPECT_EQ(valor(ya, "CNPJ_YA05"), "04740876000125");
             // The note is in force, so the line is still written, with "0". Compare the next
             // case, where the line is missing altogether.
             EXPECT_EQ(valor(d.NFCe, "indIntermed_b25c"), "0");
             EXPECT_TRUE(partes(d.NFCe, QStringLiteral("YB")).empty());
         }},
        {"note 2020.006 not yet in force: no intermediary",
         "UPDATE talmo_pdv.nota_tecnica_vigencia SET data_inicio = DATE '2099-01-01' WHERE modelo = '65'", 3101,
         edoc::teNFCE, {},
         [](const edoc::TNFCe& d) {
             // This case moves the start date for both environments, not just "P" as SetUp does,
             // so even homologation falls outside the note.
             EXPECT_FALSE(tem(d.NFCe, "indIntermed_b25c"));
             EXPECT_TRUE(partes(d.NFCe, QStringLiteral("YB")).empty());
             EXPECT_FALSE(tem(partes(d.NFCe, QStringLiteral("YA"))[1], "CNPJ_YA05"));
         }},
        {"note in force but its start date not after 2021: the line goes",
         "UPDATE talmo_pdv.nota_tecnica_vigencia SET data_inicio = DATE '2020-12-01' WHERE modelo = '65'", 3101,
         edoc::teNFCE, {},
         [](const edoc::TNFCe& d) {
             // "Goes" in the case's name means the line is left out: the note is already in force
             // here, yet neither the indicator nor the YB part is written.
             EXPECT_FALSE(tem(d.NFCe, "indIntermed_b25c"));
             EXPECT_TRUE(partes(d.NFCe, QStringLiteral("YB")).empty());
         }},
        {"3.10: no items, the change after SALVAR",
         "UPDATE talmo_pdv.parametros SET versao_xml = '3.10', versao_xml_nfce = '3.10'", 3101, edoc::teNFCE,
         [](auto& c) { c.versaoXml = c.versaoXmlNfce = QStringLiteral("3.10"); },
         [](const edoc::TNFCe& d) {
             EXPECT_TRUE(itens(d.NFCe).empty());
             // In 3.10 the change is a setting line after the closing word, so the position is
             // checked as well as the value.
             EXPECT_EQ(d.NFCe.mid(d.NFCe.size() - 2), (QStringList{"SALVAR", "ValorTroco=20.00"}));
             EXPECT_EQ(valor(d.NFCe, "INDPAG_B05"), "0");
             EXPECT_FALSE(tem(d.NFCe, "VFCP_W04H"));
             const QStringList ya = partes(d.NFCe, QStringLiteral("YA"))[0];
             // The bare 60.00 received; in 4.00 the same receipt is sent as 80.00 because the
             // change is added to it.
             EXPECT_EQ(valor(ya, "vPag_YA03"), "60.00");
             EXPECT_FALSE(tem(ya, "vTroco_YA09"));
         }},
        {"a consumer without CPF: no buyer", "", 3103, edoc::teNFCE, {},
         [](const edoc::TNFCe& d) {
             for (const char* f : {"CNPJ_E02", "CPF_E03", "XNOME_E04", "XLGR_E06", "INDIEDEST_E16A", "CPAIS_E14"})
                 EXPECT_FALSE(tem(d.NFCe, QString::fromLatin1(f))) << f;
         }},
        {"a rural property: its CNPJ and address", "", 3104, edoc::teNFCE, {},
         [](const edoc::TNFCe& d) {
             EXPECT_EQ(valor(d.NFCe, "CNPJ_E02"), "33444555000181");
             EXPECT_FALSE(tem(d.NFCe, "CPF_E03"));
             EXPECT_EQ(valor(d.NFCe, "XLGR_E06"), "RODOVIA MS 162 KM 12");
             EXPECT_EQ(valor(d.NFCe, "NRO_E07"), "S/N");
             EXPECT_EQ(valor(d.NFCe, "XMUN_E11"), "Sidrolandia");
             EXPECT_EQ(valor(d.NFCe, "CEP_E13"), "79170000");
         }},
        {"production parameters: the customer's own name", "UPDATE talmo_pdv.parametros SET identificacao_ambiente_nfce = 1",
         3101, edoc::teNFCE, [](auto& c) { c.rotuloAmbiente = QStringLiteral("Produção"); },
         [](const edoc::TNFCe& d) {
             // The stored parameter and the label were both switched to production, so the fixed
             // homologation words no longer replace the name.
             EXPECT_EQ(valor(d.NFCe, "XNOME_E04"), "MARIA DA SILVA");
             EXPECT_EQ(valor(d.NFCe, "TPAMB_B24"), "1");
         }},
        {"no printer: no printer line", "", 3101, edoc::teNFCE, [](auto& c) { c.impressora.clear(); },
         [](const edoc::TNFCe& d) { EXPECT_FALSE(tem(d.NFCe, "Impressora")); }},
        {"print form L: no printer line", "", 3101, edoc::teNFCE, [](auto& c) { c.formaImpressao = QStringLiteral("L"); },
         [](const edoc::TNFCe& d) { EXPECT_FALSE(tem(d.NFCe, "Impressora")); }},
        {"an unknown coupon: the group words only (and the terminal's printer)", "", 999999, edoc::teNFCE, {},
         [](const edoc::TNFCe& d) {
             // An id with no rows raises no error. The printer line remains because it comes from
             // the context, not from the coupon.
             EXPECT_EQ(d.NFCe, (QStringList{"INCLUIR", "Impressora=CAIXA01", "SALVAR"}));
             EXPECT_TRUE(d.chave_acesso.isEmpty());
         }},
        {"a receipt of another origin is not sent", "UPDATE talmo_pdv.cupom_recebimento SET origem = 'T' WHERE id_cupom_recebimento = 3102",
         3101, edoc::teNFCE, {},
         [](const edoc::TNFCe& d) { EXPECT_EQ(partes(d.NFCe, QStringLiteral("YA")).size(), 1u); }},
    };
    for (const Caso& c : casos) {
        // The framework has already run SetUp once, so each case first closes that state and then
        // opens a new one. This keeps one case's updates from reaching the next, and the
        // framework's own TearDown closes the last.
        TearDown();
        SetUp();
        if (*c.sql)
            exec(QString::fromUtf8(c.sql));
        edoc::ContextoTX2NFCe ctx = contexto();
        if (c.muda)
            c.muda(ctx);
        SCOPED_TRACE(c.nome);
        try {
            c.confere(build(c.id, ctx, c.tipo));
        } catch (const std::exception& e) {
            // Reported as a failure of this case only, so the remaining rows still run.
            ADD_FAILURE() << e.what();
        }
    }
}

// The emission time in the state's zone with its true offset, whatever the server's zone.
TEST_F(NfceTx2Test, TheEmissionTimeIsTheInstantInTheStatesZone)
{
    // The same stored time, 10:15, is read in the session's zone and then written at -04:00. From
    // UTC, 10:15 becomes 06:15; from Sao Paulo at -03:00 it is 13:15 UTC, hence 09:15.
    for (const auto& [zona, esperado] : {std::pair{"America/Campo_Grande", "2026-12-01T10:15:00-04:00"},
                                         std::pair{"UTC", "2026-12-01T06:15:00-04:00"},
                                         std::pair{"America/Sao_Paulo", "2026-12-01T09:15:00-04:00"}}) {
        // SET LOCAL lasts until the transaction ends, so each pass overrides the last and the
        // rollback clears it.
        exec(QStringLiteral("SET LOCAL TIME ZONE '%1'").arg(QLatin1String(zona)));
        EXPECT_EQ(valor(build().NFCe, "DHEMI_B09"), QString::fromLatin1(esperado)) << zona;
    }
}

// Every query of one coupon gets the one environment letter: the label's, else the status text's.
TEST_F(NfceTx2Test, EveryQueryGetsTheEnvironmentOfTheLabelOrOfTheServersStatus)
{
    peers::FakeDocumentServer servidor(contaDemo(), QStringLiteral("|"));
    // Must come before the connection is set up below, so that its requests reach the port the
    // fake server was given.
    exec(QStringLiteral("UPDATE talmo_pdv.parametros SET edoc_porta = %1").arg(servidor.port()));
    edoc::DocumentServerSettings s;
    s.timeouts = {1000ms, 1500ms};
    edoc::ConexaoManager conexao(s);
    conexao.setarParametrosEDocNFCe(1, edoc::tcDBE, edoc::oePDV, 1);

    // In the first two rows the server reports the opposite of the label (1 is production, 2
    // homologation), so asking it by mistake would flip the result. The last row has neither
    // source and falls back to production.
    const struct {
        const char* nome;
        QString rotulo;
        int ambienteServidor; // 0: no server
        bool homologacao;
        // One at most: the status is asked a single time and its answer serves the header, item
        // and payment queries alike.
        int pedidosStatus;
    } casos[] = {
        {"label Homologação", QStringLiteral("Homologação"), 1, true, 0},
        {"label Produção", QStringLiteral("Produção"), 2, false, 0},
        {"empty label, server in homologation", QString(), 2, true, 1},
        {"empty label, server in production", QString(), 1, false, 1},
        {"empty label, no server", QString(), 0, false, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        servidor.clearRequests();
        // The row without a server still needs some value here; it has no effect because
        // statusServidor stays unset.
        servidor.setEnvironment(c.ambienteServidor ? c.ambienteServidor : 1);
        edoc::ContextoTX2NFCe ctx = contexto(c.rotulo);
        if (c.ambienteServidor)
            ctx.statusServidor = [&conexao] { return conexao.get(QStringLiteral("/ManagerAPIWeb/nfce/status")); };
        const edoc::TNFCe d = build(3101, ctx);
        // These checks cover separate groups of the text, so a query that received the wrong
        // letter shows up in its own group while the others still pass.
        EXPECT_EQ(tem(d.NFCe, "indIntermed_b25c"), c.homologacao);                               // header
        EXPECT_EQ(valor(itens(d.NFCe)[0], "XPROD_I04") == kHomologacao, c.homologacao);         // items
        EXPECT_EQ(tem(partes(d.NFCe, QStringLiteral("YA"))[1], "CNPJ_YA05"), c.homologacao);   // payments
        EXPECT_EQ(partes(d.NFCe, QStringLiteral("YB")).size(), c.homologacao ? 1u : 0u);
        EXPECT_EQ(servidor.count(QStringLiteral("nfce"), QStringLiteral("status")), c.pedidosStatus);
    }
    EXPECT_TRUE(servidor.problems().isEmpty()) << servidor.problems().join(u';').toStdString();
}

// Codes 16 to 19 before the note's start date: the red line and a silent abort.
TEST_F(NfceTx2Test, PaymentCodes16To19BeforeTheNotesStartAbortWithARedLine)
{
    // The date is relative, so the case does not expire. current_date is fixed at the start of the
    // transaction in PostgreSQL, so the text read below matches the update even around midnight.
    exec(QStringLiteral("UPDATE talmo_pdv.cupom_recebimento SET codigo_forma_pagamento = 16 WHERE id_cupom_recebimento = 3101;"
                        "UPDATE talmo_pdv.nota_tecnica_vigencia SET data_inicio = current_date + 10"
                        " WHERE modelo = '65' AND codigo = '2020.006' AND versao = '1'"));
    const QString inicio = value(QStringLiteral("SELECT to_char(current_date + 10, 'DD/MM/YYYY')"));
    // Built by hand instead of through build(), since d is examined after the exception.
    edoc::TNFCe d;
    d.id_NFCe = 3101;
    EXPECT_THROW(edoc::gerarTX2NFCe(d, contexto()), ui::Abort);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].first, QStringLiteral("Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão "
                                           "válidos a partir do dia %1 para o ambiente de Homologação.")
                                .arg(inicio));
    EXPECT_EQ(log[0].second, edoc::CorLog::Vermelho);
    // Compares whole lines, so it means the closing word was never written: the abort leaves an
    // unfinished text.
    EXPECT_FALSE(d.NFCe.contains(QStringLiteral("SALVAR")));

    // from the start date on, the code goes
    log.clear();
    // The boundary itself: a start date equal to today already counts as in force.
    exec(QStringLiteral("UPDATE talmo_pdv.nota_tecnica_vigencia SET data_inicio = current_date"
                        " WHERE modelo = '65' AND codigo = '2020.006'"));
    EXPECT_EQ(valor(partes(build().NFCe, QStringLiteral("YA"))[0], "tPag_YA02"), "16");
    EXPECT_TRUE(log.empty());
}

TEST(ValidarStatusNFCe, ReadsTheStatusTextsMarkers)
{
    // The expected fields run environment, SCAN situation, normal situation, mode. The situations
    // lose their leading code, so "107 Serviço em Operação" gives "Serviço em Operação".
    const struct {
        const char* nome;
        QString texto;
        // The mode held before the call. Rows with a recognised mode start from a different
        // number, which proves it was written; SVCRS, EPEC and the error text must hand the
        // earlier number back.
        int modoAntes;
        edoc::TStatusNFCe esperado;
    } casos[] = {
        {"the fake document server's text",
         QStringLiteral("[Status]\r\nAMBIENTE=Homologação|MODOATUAL=Normal|SCAN=107 Serviço SVC em operação|"
                        "NORMAL=107 Serviço em Operação|[Estatística]\r\nEnviados=0"),
         7, {QStringLiteral("Homologação"), QStringLiteral("Serviço SVC em operação"), QStringLiteral("Serviço em Operação"), 0}},
        {"line breaks and bars inside", QStringLiteral("AMBIENTE=Produção\r\n|MODOATUAL=FSDA;|SCAN=108 Paralisado|\r\nNORMAL=109 Fora;de|operação|[Estatística]"),
         0, {QStringLiteral("Produção"), QStringLiteral("Paralisado"), QStringLiteral("Fora de operação"), 1}},
        {"FS", QStringLiteral("AMBIENTE=Produção|MODOATUAL=FS|SCAN=107 a|NORMAL=107 b|[Estatística]"), 0,
         {QStringLiteral("Produção"), QStringLiteral("a"), QStringLiteral("b"), 1}},
        {"DPEC", QStringLiteral("AMBIENTE=P|MODOATUAL=DPEC|SCAN=107 a|NORMAL=107 b|[Estatística]"), 0,
         {QStringLiteral("P"), QStringLiteral("a"), QStringLiteral("b"), 2}},
        {"SCAN", QStringLiteral("AMBIENTE=P|MODOATUAL=SCAN|SCAN=107 a|NORMAL=107 b|[Estatística]"), 0,
         {QStringLiteral("P"), QStringLiteral("a"), QStringLiteral("b"), 3}},
        {"SVCRS leaves the mode", QStringLiteral("AMBIENTE=P|MODOATUAL=SVCRS|SCAN=107 a|NORMAL=107 b|[Estatística]"), 2,
         {QStringLiteral("P"), QStringLiteral("a"), QStringLiteral("b"), 2}},
        {"EPEC leaves the mode", QStringLiteral("AMBIENTE=P|MODOATUAL=EPEC|SCAN=107 a|NORMAL=107 b|[Estatística]"), 3,
         {QStringLiteral("P"), QStringLiteral("a"), QStringLiteral("b"), 3}},
        {"no SCAN section", QStringLiteral("AMBIENTE=P|MODOATUAL=Normal|NORMAL=107 b|[Estatística]"), 1,
         {QStringLiteral("P"), QString(), QStringLiteral("b"), 0}},
        {"no AMBIENTE marker", QStringLiteral("MODOATUAL=Normal|SCAN=107 a|NORMAL=107 b|[Estatística]"), 1,
         {QString(), QStringLiteral("a"), QStringLiteral("b"), 0}},
        {"an error text", QStringLiteral("EXCEPTION|EspdManNFCeException|falhou"), 4, {QString(), QString(), QString(), 4}},
    };
    for (const auto& c : casos) {
        edoc::TStatusNFCe antes;
        antes.Modo = c.modoAntes;
        const edoc::TStatusNFCe s = edoc::ValidarStatusNFCe(c.texto, antes);
        EXPECT_EQ(s.Ambiente, c.esperado.Ambiente) << c.nome;
        EXPECT_EQ(s.SitScan, c.esperado.SitScan) << c.nome;
        EXPECT_EQ(s.SitSefaz, c.esperado.SitSefaz) << c.nome;
        EXPECT_EQ(s.Modo, c.esperado.Modo) << c.nome;
    }
}

// The document part of the demo NFCe, converted as model 65 by the NFe component, passes nfe_v4.00.xsd.
TEST_F(NfceTx2Test, TheDemoNFCeConvertsIntoAValidNFe)
{
    const edoc::TNFCe d = build();
    std::vector<fiscal::NfeConvertida> notas;
    try {
        // The converter takes one text, so the lines are joined by CRLF. The printer and e-mail
        // settings are still among them and must not disturb the conversion.
        notas = fiscal::convertNfeTx2Batch(d.NFCe.join(QStringLiteral("\r\n")));
    } catch (const fiscal::FiscalError& e) {
        FAIL() << e.message().toStdString();
    }
    ASSERT_EQ(notas.size(), 1u);
    // The key that comes out of the conversion must agree with the one the builder stored on its
    // own.
    EXPECT_EQ(notas[0].chave, d.chave_acesso);
    // The schema requires a signature inside NFe, so the note is signed with the test certificate
    // first. The declaration is added for signing and removed from the result.
    const QByteArray assinada = xml::withoutDeclaration(
        xml::signElement(xml::declaration + notas[0].nfe, QStringLiteral("infNFe"), peers::testClientCertificate().pair));
    try {
        xml::Schemas::validate(assinada, tests::nfeSchemaDir() + QStringLiteral("/nfe_v4.00.xsd"), QStringLiteral("NFe"));
    } catch (const xml::XmlError& e) {
        // Prints the unsigned note beside the schema message and lets the two checks below run as
        // well.
        ADD_FAILURE() << e.message().toStdString() << "\n" << notas[0].nfe.toStdString();
    }
    EXPECT_TRUE(notas[0].nfe.contains("<mod>65</mod>"));
    EXPECT_TRUE(notas[0].nfe.contains("<vTroco>20.00</vTroco>"));
}

} // namespace
