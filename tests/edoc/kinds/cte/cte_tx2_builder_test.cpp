/*
 * Checks how a CTe row of the demo database becomes TX2 text, how that text is stored back in the
 * row, and whether the fiscal component turns it into XML that passes the schemas. The usual path
 * is to change rows with SQL, call build, and pick lines out of the result with groupWords, field,
 * fieldsOf or group; some tests pass the same lines on to signedXml. Two parameterised suites hold
 * the variations as rows of SQL plus expectation: ChangedCase for the built text, CheckCase for
 * the report of validarTagsCTe. The database tests share one connection and transaction per test,
 * so the SQL must run before the build that is meant to see it.
 */
#include "edoc/kinds/cte/cte_tx2_builder.h"
#include "edoc/control/tx2_text.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/xml/document.h"
#include "platform/xml/signature.h"
#include "tests/peers/a1_certificate.h"
#include "tests/support/reference_files.h"
#include "tests/support/test_database.h"
#include "tests/edoc/demo_cte_fixture.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

// A void function of its own because ASSERT_TRUE returns from the enclosing function, which a
// constructor such as Component's does not allow. A failed open therefore ends only this helper:
// the test is marked failed but the caller goes on. The destructor of f closes and flushes the
// file, so its content can be read as soon as the call returns.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The CTe component of a company of MS in homologation, with a test A1 and the published schemas.
class Component {
public:
    // The order matters: the two INI files are on disk before LoadConfig reads them, and the
    // certificate file before its path is handed over. ArquivoServidores is given as a bare name,
    // while the schema directory comes from the test support and lies outside the temporary
    // directory.
    Component()
    {
        // The password given to pkcs12 must be the one passed to setSenhaCertificado below, or the
        // component cannot open the key it signs with.
        writeFile(path("a1.pfx"), peers::pkcs12(peers::testClientCertificate(), QStringLiteral("senha")));
        writeFile(path("servidores.ini"), "[UF]\r\nMS=MS\r\n[MS.2]\r\nQRCode=https://qrcode.example/ms/cte/qrCode\r\n");
        writeFile(path("cteConfig.ini"),
                  "[Componente]\r\nAmbiente=1\r\nDiretorioEsquemas=" + tests::cteSchemaDir().toUtf8()
                      + "\r\nArquivoServidores=servidores.ini\r\n");
        cte.LoadConfig(path("cteConfig.ini"));
        cte.setCNPJ(QString::fromLatin1(peers::testCnpj));
        cte.setUF(QStringLiteral("MS"));
        cte.setCaminhoCertificado(path("a1.pfx"));
        cte.setSenhaCertificado(QStringLiteral("senha"));
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Declared before cte on purpose: members are destroyed in reverse order, so the component is
    // gone before the directory with its certificate and settings is deleted.
    QTemporaryDir dir;
    fiscal::TspdCTe cte;
};

// The demo database; each test runs in a transaction that is rolled back.
class CteTx2Test : public edoctest::DemoCTeTest {
public:
    using DemoCTeTest::exec;
    using DemoCTeTest::value;
    // The connection has to be open before the transaction can begin on it. What exec, value and
    // the code under test do over conn then happens inside tx.
    void SetUp() override
    {
        abrirBanco(QStringLiteral("edoc_tx2"));
        tx = std::make_unique<db::Transaction>(*conn);
    }
    // The transaction goes first because it works on the connection that fecharBanco closes.
    // Nothing here commits, so the changed rows, and even the trigger one test creates, do not
    // reach the next test.
    void TearDown() override
    {
        tx.reset();
        fecharBanco();
    }
    // Builds the text of one CTe the way most tests need it: the id and the stored key go into the
    // struct, gerarTX2CTe fills cte.CTe and also writes the text to the row. Exceptions are not
    // caught here, so tests that expect a refusal call gerarTX2CTe themselves.
    edoc::TCTe build(int id)
    {
        edoc::TCTe cte;
        cte.id_cte = id;
        cte.chave_acesso = value(QStringLiteral("SELECT chave_acesso FROM talmo_fis.cte WHERE id_cte = %1").arg(id));
        edoc::gerarTX2CTe(cte);
        return cte;
    }

    std::unique_ptr<db::Transaction> tx;
};

// The group words of a text, in order.
QStringList groupWords(const QStringList& lines)
{
    // A line without '=' counts as a group word, so both the opening "incluir..." and the closing
    // "salvar..." lines are returned. This lets a test compare the whole group structure in one go
    // without naming the fields inside.
    QStringList words;
    for (const QString& line : lines)
        if (!line.contains(u'='))
            words << line;
    return words;
}

// The value of the first field line of a name, or null when there is none.
QString field(const QStringList& lines, const QString& name)
{
    // The '=' is part of the match, so a name that is only the beginning of another one does not
    // hit it. The search covers the whole list it is given; pass the result of group to keep it
    // within one block. A field written with nothing after '=' gives an empty but not null string,
    // so isNull tells "not written" from "written empty".
    for (const QString& line : lines)
        if (line.startsWith(name + u'='))
            return line.mid(name.size() + 1);
    return {};
}

// Collects the values of a field that repeats over several groups, in text order. Results for two
// fields of the same repeated group can be compared by index, as long as each group writes both.
QStringList fieldsOf(const QStringList& lines, const QString& name)
{
    QStringList values;
    for (const QString& line : lines)
        if (line.startsWith(name + u'='))
            values << line.mid(name.size() + 1);
    return values;
}

// The lines of the n-th group of a word, without its words.
QStringList group(const QStringList& lines, const QString& word, int n = 0)
{
    // Because of the short circuit, n is decremented only on a line that opens the wanted group.
    // With n = 1, the first match is skipped and leaves n at 0, and the second is taken. The inner
    // lines keep the words of nested groups, as the emiDocAnt case needs, and end at the first
    // "salvar" of the same word, or at the end of the list when there is none. Too few groups give
    // an empty list.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i] != QStringLiteral("incluir") + word || n-- > 0)
            continue;
        QStringList inner;
        for (qsizetype j = i + 1; j < lines.size() && lines[j] != QStringLiteral("salvar") + word; ++j)
            inner << lines[j];
        return inner;
    }
    return {};
}

// The signed XML of a text, checked against the schemas.
QByteArray signedXml(const QStringList& lines)
{
    // Uses a new component for each call, so no state passes from one text to the next. The format
    // line is put in front here because the built and stored text does not carry it. Signing comes
    // before validation, so the schemas are applied to the signed document. Several callers drop
    // the returned bytes: for them the check is that conversion, signing and validation throw
    // nothing.
    Component c;
    const QString xml = c.cte.GerarXMLporTX2(QStringLiteral("Formato=tx2\r\n") + edoc::textoTX2(lines));
    const QByteArray signedBytes = c.cte.AssinarCT(xml).toUtf8();
    c.cte.validarCTe(signedBytes);
    return signedBytes;
}

// The reference case: row 2 unchanged. The other tests on this row change one thing and can be
// read against the values expected here.
TEST_F(CteTx2Test, TheReleasedDemoCteIsWrittenStoredAndPassesTheSchemas)
{
    const QString key = value(QStringLiteral("SELECT chave_acesso FROM talmo_fis.cte WHERE id_cte = 2"));
    ASSERT_EQ(key.size(), 44);
    const edoc::TCTe cte = build(2);
    // The order of the groups is part of the expectation, not just their number. The three ObsCont
    // groups at the end are the two plates and the driver whose contents are checked further down.
    EXPECT_EQ(groupWords(cte.CTe),
              (QStringList{"incluirCTe", "salvarCTe", "incluirInfNFe", "salvarInfNFe", "incluirComp", "salvarComp",
                           "incluirComp", "salvarComp", "incluirinfQ", "salvarinfQ", "incluirinfQ", "salvarinfQ",
                           "incluirObsCont", "salvarObsCont", "incluirObsCont", "salvarObsCont", "incluirObsCont",
                           "salvarObsCont"}));
    // Restricts the field checks to the main block, so a field that strayed into one of the later
    // groups would not satisfy them.
    const QStringList main = group(cte.CTe, QStringLiteral("CTe"));
    EXPECT_EQ(cte.chave_acesso, key);
    EXPECT_EQ(field(main, "id_3"), "CTe" + key);
    EXPECT_EQ(field(main, "versao_2"), "4.00");
    // the stored emission (the database's zone) as the same instant in the state's zone (MS, -04:00)
    const qint64 emissao = value(QStringLiteral("SELECT CAST(extract(epoch FROM CAST(data_emissao AS timestamptz)) AS bigint)"
                                                " FROM talmo_fis.cte WHERE id_cte = 2"))
                               .toLongLong();
    // The epoch makes the comparison independent of the session's time zone. It is shown at -4 *
    // 3600 = -14400 seconds from UTC; the format string prints no offset, so it is appended by
    // hand.
    EXPECT_EQ(field(main, "dhEmi_13"),
              QDateTime::fromSecsSinceEpoch(emissao, QTimeZone(-4 * 3600)).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"))
                  + "-04:00");
    // The taker of the demo row is expected as 1. Among the changed rows, ' isento ' gives 2 in
    // spite of its blanks and lower case, and nao_contribuinte_icms = 1 gives 9.
    EXPECT_EQ(field(main, "indIEToma_1406"), "1");
    EXPECT_EQ(field(main, "cnpj_95"), "11222333000181");
    EXPECT_EQ(field(main, "vTPrest_228"), "4320.00");
    EXPECT_EQ(field(main, "cst_609"), "00");
    EXPECT_EQ(field(main, "vBC_610"), "4320.00");
    EXPECT_EQ(field(main, "pICMS_611"), "12.00");
    // Agrees with the two fields above: 12% of 4320.00 is 518.40.
    EXPECT_EQ(field(main, "vICMS_612"), "518.40");
    // The CST has a field name per tax group: 00 goes to cst_609, while 20 goes to cst_613, as the
    // Cst20 row shows. Checking for null makes sure the second group was not started as well.
    EXPECT_TRUE(field(main, "cst_613").isNull());
    EXPECT_TRUE(field(main, "idCSRT_475").isNull());
    EXPECT_TRUE(field(main, "hashCSRT_476").isNull());
    EXPECT_TRUE(field(main, "forpag_9").isNull());
    EXPECT_EQ(fieldsOf(cte.CTe, "xTexto_90"), (QStringList{"ABC1D23", "DEF4G56", "CARLOS PEREIRA"}));
    EXPECT_EQ(fieldsOf(cte.CTe, "xCampo_89"), (QStringList{"PLACA", "PLACA", "MOTORISTA"}));
    EXPECT_FALSE(cte.CTe.contains(QStringLiteral("Formato=tx2")));
    // The stored text has to be exactly the joined lines, including the line ends that textoTX2
    // adds.
    EXPECT_EQ(value(QStringLiteral("SELECT arquivo_tx2 FROM talmo_fis.cte WHERE id_cte = 2")), edoc::textoTX2(cte.CTe));

    // Follows the key and the tax value through to the signed XML, so a line that the component
    // ignored or put elsewhere would show up here even though the text itself looks right.
    const xml::Document doc = xml::Document::parse(signedXml(cte.CTe), QStringLiteral("CTe"));
    EXPECT_EQ(doc.root().find(QStringLiteral("infCte")).attribute(QStringLiteral("Id")), "CTe" + key);
    EXPECT_EQ(doc.root().find(QStringLiteral("ICMS00")).find(QStringLiteral("vICMS")).text(), "518.40");
}

// Row 10 complements row 4, so the expected key is read from row 4 and not from the row being
// built.
TEST_F(CteTx2Test, TheComplementDemoCteWritesTheComplementedKeyInAGroupOfItsOwn)
{
    const QString complemented = value(QStringLiteral("SELECT chave_acesso FROM talmo_fis.cte WHERE id_cte = 4"));
    const edoc::TCTe cte = build(10);
    EXPECT_EQ(groupWords(cte.CTe),
              (QStringList{"incluirCTe", "salvarCTe", "incluirinfCTeComp", "salvarinfCTeComp", "incluircompComp",
                           "salvarcompComp", "incluirinfCTeComp", "salvarinfCTeComp"}));
    // The word infCTeComp opens two groups in this text; index 1 takes the second, which must hold
    // the complemented key and nothing else.
    EXPECT_EQ(group(cte.CTe, QStringLiteral("infCTeComp"), 1), QStringList{"chCTE_1414=" + complemented});
    EXPECT_EQ(group(cte.CTe, QStringLiteral("compComp")), (QStringList{"xNome_471=ESTADIA", "vComp_472=350.00"}));
    const QStringList main = group(cte.CTe, QStringLiteral("CTe"));
    EXPECT_EQ(field(main, "tpCTE_18"), "1");
    // The key must not also appear in the main block. That is where the 3.00 layout puts it, as a
    // row of the changed cases checks.
    EXPECT_TRUE(field(main, "chCTE_1414").isNull());
    EXPECT_TRUE(field(main, "vCarga_671").isNull());
    EXPECT_EQ(value(QStringLiteral("SELECT arquivo_tx2 FROM talmo_fis.cte WHERE id_cte = 10")),
              edoc::textoTX2(cte.CTe));

    const xml::Document doc = xml::Document::parse(signedXml(cte.CTe), QStringLiteral("CTe"));
    EXPECT_EQ(doc.root().find(QStringLiteral("infCteComp")).find(QStringLiteral("chCTe")).text(), complemented);
}

// One row of the table below: the SQL prepares the data, the build runs, and check judges the
// lines. A new case needs no new test body.
struct ChangedCase {
    // Becomes the suffix of the test's name, so it has to be unique in the suite and made of
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    int id;
    const char* sql; // run before the build
    // Gets the fixture as well as the lines, so that a check can query the database, as the 3.00
    // complement does with t.value. The lambdas are not members of the fixture, which is why it
    // republishes exec and value with using declarations in its public part.
    std::function<void(CteTx2Test& t, const QStringList& lines)> check;
};

// GoogleTest finds this by argument lookup and prints the case's name; otherwise it would dump the
// bytes of the struct in its messages.
void PrintTo(const ChangedCase& c, std::ostream* os) { *os << c.name; }

class CteTx2Changed : public CteTx2Test, public ::testing::WithParamInterface<ChangedCase> { };

// The SQL runs first, on the same connection and transaction, because the build reads the changed
// rows. An error in the SQL or the build leaves the check unrun.
TEST_P(CteTx2Changed, Builds)
{
    exec(QString::fromUtf8(GetParam().sql));
    const edoc::TCTe cte = build(GetParam().id);
    GetParam().check(*this, cte.CTe);
}

// Four earlier documents for CTe 2. The keys of rows 1 and 3 contain the CNPJ 48123456000175, that
// of row 2 contains 24567890000186, and row 4 has no key. The case that uses it expects a single
// emitter group under the first CNPJ with all three keys in row order, and nothing for the row
// without one.
const char* const kDoisEmissores = R"sql(
INSERT INTO talmo_fis.cte_docanterior (id_cte_docanterior, id_cte, chave_acesso) VALUES
  (1, 2, '50261248123456000175570010000000011000000011'),
  (2, 2, '50261224567890000186570010000000021000000022'),
  (3, 2, '50261248123456000175570010000000031000000033'),
  (4, 2, NULL);
)sql";

// The SQL of a row may hold several statements. Note that the inserts without a column list depend
// on the column order of the table: in the multimodal row the key comes second and the CTe's id
// last, unlike the named columns of kDoisEmissores.
INSTANTIATE_TEST_SUITE_P(
    Rows, CteTx2Changed,
    ::testing::Values(
        ChangedCase{"FiveVehiclesGiveFour", 2,
                    "INSERT INTO talmo_fis.cte_veiculo (id_cte_veiculo, id_cte, placa_veiculo, uf) VALUES "
                    "(101, 2, 'AAA0001', 'MS'), (102, 2, 'AAA0002', 'MS'), (103, 2, 'AAA0003', 'MS');",
                    [](CteTx2Test&, const QStringList& lines) {
                        // The demo row has two vehicles and the SQL adds three. Four plates are
                        // written, so AAA0003 is left out, while the driver still follows: the
                        // limit applies to the vehicles and not to the observations as a whole.
                        EXPECT_EQ(fieldsOf(lines, "xTexto_90"),
                                  (QStringList{"ABC1D23", "DEF4G56", "AAA0001", "AAA0002", "CARLOS PEREIRA"}));
                    }},
        ChangedCase{"TwoEmittersGiveOneGroupWithEveryKey", 2, kDoisEmissores,
                    [](CteTx2Test&, const QStringList& lines) {
                        EXPECT_EQ(lines.count(QStringLiteral("incluiremiDocAnt")), 1);
                        EXPECT_EQ(group(lines, QStringLiteral("emiDocAnt")),
                                  (QStringList{
                                      "CNPJ_284=48123456000175", "IE_286=244123456117", "UF_287=SP",
                                      "xNome_288=DISTRIBUIDORA CAMPINAS LTDA", "incluiridDocAntEle",
                                      "chCTe_1410=50261248123456000175570010000000011000000011", "salvaridDocAntEle",
                                      "incluiridDocAntEle", "chCTe_1410=50261224567890000186570010000000021000000022",
                                      "salvaridDocAntEle", "incluiridDocAntEle",
                                      "chCTe_1410=50261248123456000175570010000000031000000033", "salvaridDocAntEle"}));
                        // The word list begins as in the unchanged row: the first salvarinfQ
                        // stands at index 9 and the second at 11. Searching from 10 skips the
                        // first, so the emitter group is expected at 12, right behind the last
                        // quantity.
                        EXPECT_EQ(groupWords(lines).indexOf("incluiremiDocAnt"),
                                  groupWords(lines).indexOf("salvarinfQ", 10) + 1);
                    }},
        ChangedCase{"TheTripOrdersRoleNamesTheEmitter", 8,
                    "INSERT INTO talmo_fis.viagem_pedido_docanterior VALUES "
                    "(1, 8, '50261248123456000175570010000000011000000011');",
                    [](CteTx2Test&, const QStringList& lines) {
                        // The key of the inserted document contains 48123456000175, yet the group
                        // must name 24567890000186. So here the emitter comes from the party of
                        // the trip's order and is not read out of the key.
                        const QStringList g = group(lines, QStringLiteral("emiDocAnt"));
                        EXPECT_EQ(field(g, "CNPJ_284"), "24567890000186");
                        EXPECT_EQ(field(g, "xNome_288"), "FRIGORIFICO BOA CARNE S/A");
                        EXPECT_EQ(fieldsOf(g, "chCTe_1410"),
                                  QStringList{"50261248123456000175570010000000011000000011"});
                    }},
        ChangedCase{"ProductionWritesEachPartysName", 2, "UPDATE talmo_fis.cte SET tipo_ambiente = 1 WHERE id_cte = 2;",
                    [](CteTx2Test&, const QStringList& lines) {
                        EXPECT_EQ(field(lines, "xNome_97"), "TRANSPORTES DEMONSTRACAO LTDA");
                        EXPECT_EQ(field(lines, "xNome_202"), "DISTRIBUIDORA CAMPINAS LTDA");
                        // The unchanged row has no dispatcher, and production does not make one
                        // appear: the field stays unwritten instead of being written empty.
                        EXPECT_TRUE(field(lines, "xNome_168").isNull());
                    }},
        ChangedCase{"Layout200WritesVehicleAndDriverGroups", 2,
                    "UPDATE talmo_fis.cte SET versao_modal = '2.00' WHERE id_cte = 2;"
                    "UPDATE talmo_fis.cte_veiculo SET tipo_rodado = NULL WHERE id_cte_veiculo = 4;",
                    [](CteTx2Test&, const QStringList& lines) {
                        const QStringList words = groupWords(lines);
                        // In the 2.00 layout the vehicles and the driver have groups of their own,
                        // so the observations that carry them in the 4.00 text must be gone;
                        // writing both would repeat the data.
                        EXPECT_EQ(words.count(QStringLiteral("incluirveic")), 2);
                        EXPECT_EQ(words.count(QStringLiteral("incluirmoto")), 1);
                        EXPECT_EQ(words.count(QStringLiteral("incluirObsCont")), 0);
                        EXPECT_EQ(words.count(QStringLiteral("incluirseg")), 1);
                        EXPECT_EQ(field(lines, "versao_2"), "2.00");
                        EXPECT_EQ(field(lines, "forpag_9"), "0");
                        EXPECT_EQ(field(lines, "xNome_97"),
                                  "CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
                        // The offset belongs to the later layouts only; 3.00 and 4.00 are both
                        // expected to end in -04:00.
                        EXPECT_FALSE(field(lines, "dhEmi_13").endsWith("-04:00"));
                        EXPECT_TRUE(field(lines, "indIEToma_1406").isNull());
                        // the vehicle without wheel type counts as a towing one and comes first
                        EXPECT_EQ(fieldsOf(lines, "placa_334"), (QStringList{"DEF4G56", "ABC1D23"}));
                        // These lists run parallel to the plates: index 0 is DEF4G56, whose wheel
                        // type the SQL set to NULL, giving type 1 and wheel type 00; index 1 is
                        // ABC1D23 with 0 and 03. A change of the vehicle order has to move all
                        // five lists together.
                        EXPECT_EQ(fieldsOf(lines, "tpVeic_339"), (QStringList{"1", "0"}));
                        EXPECT_EQ(fieldsOf(lines, "tpRod_340"), (QStringList{"00", "03"}));
                        EXPECT_EQ(fieldsOf(lines, "renavam_333"), (QStringList{"098765432", "012345678"}));
                        EXPECT_EQ(fieldsOf(lines, "capKG_336"), (QStringList{"27000", "30000"}));
                        EXPECT_EQ(group(lines, QStringLiteral("moto")),
                                  (QStringList{"xNome_354=CARLOS PEREIRA", "CPF_355=98765432100"}));
                    }},
        ChangedCase{"ContributorMarks", 2,
                    "UPDATE talmo_ven.entidade SET rg_inscricao = ' isento ' WHERE id_entidade = 2;"
                    "UPDATE talmo_fis.cte SET remetente_inscricao_estadual = ' isento ' WHERE id_cte = 2;",
                    [](CteTx2Test&, const QStringList& lines) { EXPECT_EQ(field(lines, "indIEToma_1406"), "2"); }},
        ChangedCase{"NotAContributor", 2,
                    "UPDATE talmo_ven.entidade SET nao_contribuinte_icms = 1 WHERE id_entidade = 2;",
                    [](CteTx2Test&, const QStringList& lines) { EXPECT_EQ(field(lines, "indIEToma_1406"), "9"); }},
        ChangedCase{
            "Cst20", 2,
            "UPDATE talmo_fis.cte SET icms_cst = '20', icms_aliquota_reducao = 33.33, icms_valor_desonerado = 1.5,"
            " icms_codigo_beneficio = 'MS800001' WHERE id_cte = 2;",
            [](CteTx2Test&, const QStringList& lines) {
                EXPECT_TRUE(field(lines, "cst_609").isNull());
                EXPECT_EQ(field(lines, "cst_613"), "20");
                EXPECT_EQ(field(lines, "pRedBC_614"), "33.33");
                // The base stays at the stored 4320.00 although the row now has a reduction of
                // 33.33: the builder writes the stored values and does not apply the reduction to
                // them again.
                EXPECT_EQ(field(lines, "vBC_615"), "4320.00");
                EXPECT_EQ(field(lines, "vICMSDeson_522"), "1.50");
                EXPECT_EQ(field(lines, "cBenef_523"), "MS800001");
                signedXml(lines);
            }},
        ChangedCase{"Layout300ComplementKeepsTheKeyInTheMainBlock", 10,
                    "UPDATE talmo_fis.cte SET versao_modal = '3.00' WHERE id_cte = 10;",
                    [](CteTx2Test& t, const QStringList& lines) {
                        const QString complemented =
                            t.value(QStringLiteral("SELECT chave_acesso FROM talmo_fis.cte WHERE id_cte = 4"));
                        EXPECT_EQ(field(group(lines, QStringLiteral("CTe")), "chCTE_1414"), complemented);
                        EXPECT_EQ(field(lines, "versao_2"), "3.00");
                        EXPECT_TRUE(field(lines, "dhEmi_13").endsWith("-04:00"));
                        // Only one infCTeComp group here, against two in the 4.00 text, since the
                        // key has moved to the main block.
                        EXPECT_EQ(groupWords(lines),
                                  (QStringList{"incluirCTe", "salvarCTe", "incluirinfCTeComp", "salvarinfCTeComp",
                                               "incluircompComp", "salvarcompComp"}));
                    }},
        ChangedCase{"SubstituteOfAnotherTaker", 2,
                    "UPDATE talmo_fis.cte SET tipo_cte = 3, id_cte_substituido = 4, tomador_papel = 3,"
                    " ctesub_ch_acesso_cte_original = '50261211222333000181570010000010041100000044',"
                    " ctesub_contribuinte = 1, ctesub_chv_cte_emitido_tomador = 1, ctesub_chv_nfe_emitido_tomador = 1,"
                    " ctesub_ch_acesso_cte = '1', ctesub_ch_acesso_nfe = '50261224567890000186550010000123421200000021'"
                    " WHERE id_cte = 2;",
                    [](CteTx2Test&, const QStringList& lines) {
                        EXPECT_EQ(field(lines, "chcte_452"), "50261211222333000181570010000010041100000044");
                        EXPECT_EQ(field(lines, "indAlteraToma_1412"), "1");
                        // The SQL switches on both the CTe and the NFe reference. The NFe key has
                        // its 44 digits and is written; the CTe key is just '1' and must leave no
                        // refCTe_463 line.
                        EXPECT_EQ(field(lines, "refNFe_454"), "50261224567890000186550010000123421200000021");
                        EXPECT_TRUE(field(lines, "refCTe_463").isNull());
                        EXPECT_EQ(field(lines, "toma_36"), "3");
                        // A substitute still carries its cargo value, unlike the complement, for
                        // which this field is not written.
                        EXPECT_EQ(field(lines, "vCarga_671"), "152500.00");
                    }},
        ChangedCase{"SubstituteOfTheSameTaker", 2,
                    "UPDATE talmo_fis.cte SET tipo_cte = 3, id_cte_substituido = 4, ctesub_contribuinte = 0,"
                    " ctesub_chv_nfe_emitido_tomador = 1, ctesub_ch_acesso_nfe = '1' WHERE id_cte = 2;",
                    [](CteTx2Test&, const QStringList& lines) {
                        // With the taker unchanged, the mark of another taker is left out
                        // altogether and not written as 0. The one-character NFe key leaves no
                        // line either, though its flag is set.
                        EXPECT_TRUE(field(lines, "indAlteraToma_1412").isNull());
                        EXPECT_TRUE(field(lines, "refNFe_454").isNull());
                    }},
        ChangedCase{
            "MultimodalWritesItsKeysAndNoDocuments", 2,
            "UPDATE talmo_fis.cte SET tipo_servico = 4 WHERE id_cte = 2;"
            "INSERT INTO talmo_fis.cte_docanterior VALUES (1, '50261248123456000175570010000000011000000011', 2);",
            [](CteTx2Test&, const QStringList& lines) {
                EXPECT_EQ(group(lines, QStringLiteral("infCTeMultimodal")),
                          QStringList{"ChCTeMultimodal_1415=50261248123456000175570010000000011000000011"});
                // The earlier document's key takes the place of the cargo documents, so the InfNFe
                // group of the unchanged row must disappear.
                EXPECT_EQ(groupWords(lines).count(QStringLiteral("incluirInfNFe")), 0);
            }},
        ChangedCase{
            "RateDifferenceOnlyAboveZero", 2,
            "UPDATE talmo_fis.cte SET difa_aliquota_uf_destino = 18, difa_base_calc_uf_destino = 4320,"
            " difa_aliquota_interestadual = 12, difa_percentual_partilha = 100, difa_valor_icms_uf_destino = 259.2,"
            " difa_valor_icms_uf_inicio = 0, difa_percentual_combate_pobre = 2, difa_valor_combate_pobreza = 86.4"
            " WHERE id_cte = 2;",
            [](CteTx2Test&, const QStringList& lines) {
                EXPECT_EQ(field(lines, "vBCUFFim_676"), "4320.00");
                EXPECT_EQ(field(lines, "pICMSUFFim_677"), "18.00");
                // The stored values fit together: 18 - 12 = 6% of 4320 is 259.20, and the 2% for
                // the poverty fund is 86.40. The start state's share is 0 and is still written as
                // 0.00, so a zero inside the group does not drop its line.
                EXPECT_EQ(field(lines, "vICMSUFFim_680"), "259.20");
                EXPECT_EQ(field(lines, "vICMSUFIni_681"), "0.00");
                EXPECT_EQ(field(lines, "vFCPUFFim_683"), "86.40");
                signedXml(lines);
            }},
        ChangedCase{"SimplesNacional", 2, "UPDATE talmo_fis.cte SET icms_simples_nacional = 1 WHERE id_cte = 2;",
                    [](CteTx2Test&, const QStringList& lines) {
                        // With the Simples mark set, indSN_635 replaces the CST field, even though
                        // the row still has its CST stored.
                        EXPECT_TRUE(field(lines, "cst_609").isNull());
                        EXPECT_EQ(field(lines, "indSN_635"), "1");
                    }}),
    [](const ::testing::TestParamInfo<ChangedCase>& info) { return std::string(info.param.name); });

// Only id_cte is set here, not the key, and the build is still expected to succeed.
TEST_F(CteTx2Test, TheCallersLinesAreStoredAfterTheDrivers)
{
    edoc::TCTe cte;
    cte.id_cte = 2;
    // The callback has to run after the driver's last group and before the text is stored. Its
    // line is therefore expected both at the end of cte.CTe and at the end of the column, where
    // each line closes with CR LF.
    edoc::gerarTX2CTe(cte, [](edoc::TCTe& c) { c.CTe << QStringLiteral("emaildestinatario=a@b.com.br"); });
    EXPECT_EQ(cte.CTe.last(), "emaildestinatario=a@b.com.br");
    EXPECT_EQ(cte.CTe[cte.CTe.size() - 2], "salvarObsCont");
    EXPECT_TRUE(value(QStringLiteral("SELECT arquivo_tx2 FROM talmo_fis.cte WHERE id_cte = 2"))
                    .endsWith("salvarObsCont\r\nemaildestinatario=a@b.com.br\r\n"));
}

TEST_F(CteTx2Test, WithoutAKeyNothingIsBuiltNorStored)
{
    // 'antes' is a marker: had the failing call stored an empty or partial text, the last check
    // would find something else.
    exec(QStringLiteral("UPDATE talmo_fis.cte SET chave_acesso = NULL, arquivo_tx2 = 'antes' WHERE id_cte = 2"));
    edoc::TCTe cte;
    cte.id_cte = 2;
    // A try block instead of EXPECT_THROW, because the exact message matters too. FAIL covers the
    // case that nothing is thrown.
    try {
        edoc::gerarTX2CTe(cte);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));
    }
    EXPECT_EQ(value(QStringLiteral("SELECT arquivo_tx2 FROM talmo_fis.cte WHERE id_cte = 2")), "antes");
}

TEST_F(CteTx2Test, AFailingStoreKeepsTheTextAndTheTransaction)
{
    // The trigger fires only for updates that name arquivo_tx2, so the UPDATE of observacoes_fisco
    // in the same script passes and leaves a value to look for afterwards. The function lives in
    // pg_temp and disappears with the rollback at the latest.
    exec(QStringLiteral(R"sql(
        CREATE FUNCTION pg_temp.recusa() RETURNS trigger LANGUAGE plpgsql AS $$
        BEGIN RAISE EXCEPTION 'gravação recusada'; END $$;
        CREATE TRIGGER tg_recusa BEFORE UPDATE OF arquivo_tx2 ON talmo_fis.cte
          FOR EACH ROW EXECUTE FUNCTION pg_temp.recusa();
        UPDATE talmo_fis.cte SET observacoes_fisco = 'na transação' WHERE id_cte = 2;
    )sql"));
    // The refused update must not come out of build as an exception: the caller still gets the
    // finished lines.
    const edoc::TCTe cte = build(2);
    EXPECT_EQ(groupWords(cte.CTe).first(), "incluirCTe");
    // PostgreSQL refuses further commands in a transaction after an error until it is rolled back,
    // wholly or to a savepoint. That the next query works and finds the earlier change shows that
    // only the failed store was undone.
    EXPECT_TRUE(conn->inTransaction());
    EXPECT_EQ(value(QStringLiteral("SELECT observacoes_fisco FROM talmo_fis.cte WHERE id_cte = 2")), "na transação");
    EXPECT_TRUE(value(QStringLiteral("SELECT arquivo_tx2 FROM talmo_fis.cte WHERE id_cte = 2")).isEmpty());
}

TEST_F(CteTx2Test, TheCsrtHashFollowsThePublishedRule)
{
    // A fixed input and result come first. The check near the end compares the built field with
    // hashCSRT itself, which proves something only once the function has been tied to a known
    // value.
    EXPECT_EQ(edoc::hashCSRT(QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"),
                             QStringLiteral("41180678393592000146558900000006041028190697")),
              QStringLiteral("aWv6LeEM4X6u4+qBI2OYZ8grigw="));

    exec(QStringLiteral("UPDATE talmo_nfe.parametros SET envia_hash_resp_tecnico = 1, id_csrt_resp_tecnico = 1 "
                        "WHERE codigo_empresa = 1"));
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("installation.ini"));
    qputenv("CTE_INSTALLATION_SETTINGS", settings.toUtf8());
    // Runs on any exit from the test, including an exception, so that later tests in the same
    // process do not look for settings in a directory that has been deleted. It clears the
    // variable and does not bring back an earlier value.
    const auto restore = qScopeGuard([] { qunsetenv("CTE_INSTALLATION_SETTINGS"); });

    // The company's parameter asks for id 1 and the file has only id 2. The build must fail and
    // name the CSRT, but the message must not show the value stored under the other id.
    writeFile(settings, "[CSRT]\r\n2=OUTRA\r\n");
    edoc::TCTe semCsrt;
    semCsrt.id_cte = 2;
    try {
        edoc::gerarTX2CTe(semCsrt);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("CSRT"))) << e.what();
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QStringLiteral("OUTRA")));
    }
    // The refusal comes before any line is handed out, so the caller is not left with half a text.
    EXPECT_TRUE(semCsrt.CTe.isEmpty());

    // The same path is written again within the same process and the next build must succeed, so
    // the settings cannot be kept from the failed attempt.
    writeFile(settings, "[CSRT]\r\n1=G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO\r\n");
    const edoc::TCTe cte = build(2);
    // The stored id 1 is written with three digits, padded with zeros.
    EXPECT_EQ(field(cte.CTe, "idCSRT_475"), "001");
    EXPECT_EQ(field(cte.CTe, "hashCSRT_476"),
              edoc::hashCSRT(QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"), cte.chave_acesso));
    const xml::Document doc = xml::Document::parse(signedXml(cte.CTe), QStringLiteral("CTe"));
    EXPECT_EQ(doc.root().find(QStringLiteral("hashCSRT")).text(), field(cte.CTe, "hashCSRT_476"));
}

// The party names by environment and layout: in homologation the 4.00 layout asks the published literal of
// sender, dispatcher, receiver and addressee (the authority refuses any other name with 646 to 649) and keeps
// the emitter's own name; the 3.00 layout has its own literal, also for the emitter. A party without the
// group writes no name.
TEST_F(CteTx2Test, PartyNamesFollowTheEnvironmentAndTheLayout)
{
    // The two literals differ only in "CTE" against "CT-E", which is easy to miss when one is
    // changed.
    const QString l4 = QStringLiteral("CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
    const QString l3 = QStringLiteral("CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
    const QString emitente = QStringLiteral("TRANSPORTES DEMONSTRACAO LTDA");
    const QString exped = QStringLiteral("EXPEDIDORA LTDA"), receb = QStringLiteral("RECEBEDORA LTDA");
    const QString rem = QStringLiteral("FRIGORIFICO BOA CARNE S/A"), dest = QStringLiteral("DISTRIBUIDORA CAMPINAS LTDA");
    // Five names in the order emitter, sender, dispatcher, receiver, addressee. An empty entry
    // matches the null string that field returns for a line that was not written.
    struct Case {
        int ambiente;
        const char* versao;
        bool intermediarios; // dispatcher and receiver present
        QStringList names;   // xNome_97, _115, _168, _185, _202 (empty: not written)
    };
    const Case cases[] = {
        {2, "4.00", true, {emitente, l4, l4, l4, l4}},
        {2, "4.00", false, {emitente, l4, {}, {}, l4}},
        {2, "3.00", true, {l3, l3, l3, l3, l3}},
        {2, "3.00", false, {l3, l3, {}, {}, l3}},
        {1, "4.00", true, {emitente, rem, exped, receb, dest}},
        {1, "3.00", false, {emitente, rem, {}, {}, dest}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("tpAmb %1, %2, %3").arg(c.ambiente).arg(QLatin1String(c.versao))
                         .arg(c.intermediarios ? "with dispatcher and receiver" : "without")
                         .toStdString());
        // All six columns are set in every round, to NULL where there is no party, because the
        // rounds share one transaction and would otherwise inherit the dispatcher and receiver of
        // the round before. The last arg call fills %3 to %6 in one pass, so text from one name is
        // not searched for the next marker.
        exec(QStringLiteral("UPDATE talmo_fis.cte SET tipo_ambiente = %1, versao_modal = '%2', "
                            "expedidor_cnpj = %3, expedidor_razao_social = %4, recebedor_cpf = %5, "
                            "recebedor_razao_social = %6 WHERE id_cte = 2;")
                 .arg(c.ambiente)
                 .arg(QLatin1String(c.versao))
                 .arg(c.intermediarios ? QStringLiteral("'48.123.456/0001-75'") : QStringLiteral("NULL"),
                      c.intermediarios ? "'" + exped + "'" : QStringLiteral("NULL"),
                      c.intermediarios ? QStringLiteral("'123.456.789-09'") : QStringLiteral("NULL"),
                      c.intermediarios ? "'" + receb + "'" : QStringLiteral("NULL")));
        const QStringList main = group(build(2).CTe, QStringLiteral("CTe"));
        QStringList names;
        for (const char* name : {"xNome_97", "xNome_115", "xNome_168", "xNome_185", "xNome_202"})
            names << field(main, QString::fromLatin1(name));
        EXPECT_EQ(names, c.names);
    }
}

// The demo made in an earlier month: moving its CTe to today makes the released CTe's key again, so the
// component (which checks the key against the fields) converts it; an authorised CTe keeps its key.
TEST_F(CteTx2Test, TheReleasedDemoCteMovedToAnotherMonthGetsAKeyOfItsNewDate)
{
    // Forty days is longer than any month, so the shifted date falls in a different month. The
    // keys of 2 and 10 are then made to match the old date; row 4 is moved but keeps its key, as
    // the authorised CTe whose key has to survive.
    exec(QStringLiteral(
        "UPDATE talmo_fis.cte SET data_emissao = data_emissao - interval '40 days' WHERE id_cte IN (2, 4, 10);"
        "UPDATE talmo_fis.cte SET chave_acesso = demonstracao.chave_acesso(50, data_emissao::date, emitente_cnpj, 57, "
        "serie::integer, numero_documento::bigint, forma_emissao::integer, 10000000 + id_cte) WHERE id_cte IN (2, 10);"));
    const QString before = value(QStringLiteral("SELECT chave_acesso FROM talmo_fis.cte WHERE id_cte = 2"));
    const QString authorised = value(QStringLiteral("SELECT chave_acesso FROM talmo_fis.cte WHERE id_cte = 4"));
    exec(QStringLiteral("CALL demonstracao.mover_para_hoje();"));
    const QString after = value(QStringLiteral("SELECT chave_acesso FROM talmo_fis.cte WHERE id_cte = 2"));
    EXPECT_NE(after, before);
    // Characters 2 to 5 of the key, counted from 0, are the year and month of emission. The
    // database's current date is used, the same clock the procedure runs on.
    EXPECT_EQ(after.mid(2, 4), value(QStringLiteral("SELECT to_char(current_date, 'YYMM')")));
    // left(2) with mid(6, 37) covers characters 0 to 1 and 6 to 42. Of the 44 that leaves out the
    // four of the date and the last one, the check digit, which changes with them.
    EXPECT_EQ(after.left(2) + after.mid(6, 37), before.left(2) + before.mid(6, 37)); // only the month and digit
    // The digit is also stored in a column of its own and has to follow the new key.
    EXPECT_EQ(value(QStringLiteral("SELECT chave_acesso_dv::text FROM talmo_fis.cte WHERE id_cte = 2")), after.right(1));
    EXPECT_EQ(value(QStringLiteral("SELECT chave_acesso FROM talmo_fis.cte WHERE id_cte = 4")), authorised);
    const edoc::TCTe moved = build(2);
    EXPECT_EQ(moved.chave_acesso, after);
    EXPECT_NO_THROW(signedXml(moved.CTe)); // with the old key the component refuses today's text
}

// One call of the report callback. The equality operator is what lets two vectors of these be
// compared as a whole, so the order, number and colour of the lines all count.
struct Logged {
    QString line;
    edoc::CorLog cor;
    bool operator==(const Logged& o) const { return line == o.line && cor == o.cor; }
};

void PrintTo(const Logged& l, std::ostream* os)
{
    *os << (l.cor == edoc::CorLog::Vermelho ? "red: " : "black: ") << l.line.toStdString();
}

// The result and the lines are separate expectations: a notice may be reported while the check
// still passes, as in the case without a vehicle.
struct CheckCase {
    const char* name;
    const char* sql;
    bool ok;
    std::vector<QString> lines; // after "ERRO TAG CTe <key>"; a line starting with "!" is written as it is
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class CteTagChecks : public CteTx2Test, public ::testing::WithParamInterface<CheckCase> { };

// The layout is set in front of the case's own SQL, so a case can override it; the relief cases go
// back to 4.00 this way.
TEST_P(CteTagChecks, Report)
{
    // the 2.00 layout writes the vehicle's fields that the checks read
    exec(QStringLiteral("UPDATE talmo_fis.cte SET versao_modal = '2.00' WHERE id_cte = 2;")
         + QString::fromUtf8(GetParam().sql));
    std::vector<Logged> log;
    const bool ok = edoc::validarTagsCTe(QStringLiteral("CHAVE"), 2, [&](const QString& line, edoc::CorLog cor) {
        log.push_back({line, cor});
    });
    // Turns the short form of the table into full log entries. An empty string stays an empty red
    // line, ".O campo X" becomes "ERRO TAG CTe CHAVE.O campo X" in red, and a leading "!" is cut
    // off and the rest expected in black without the prefix.
    std::vector<Logged> expected;
    for (const QString& l : GetParam().lines) {
        if (l.startsWith(u'!'))
            expected.push_back({l.mid(1), edoc::CorLog::Preto});
        else
            expected.push_back({l.isEmpty() ? l : QStringLiteral("ERRO TAG CTe CHAVE") + l, edoc::CorLog::Vermelho});
    }
    EXPECT_EQ(ok, GetParam().ok);
    EXPECT_EQ(log, expected);
}

// The rows come in pairs around a limit: a capacity of 999999 has six characters and passes,
// 1000000 has seven and fails; a reduction of 0 counts as not filled, 0.01 is enough. Relief value
// and benefit code must come together, and whichever is present is quoted in the message about the
// other. Failing reports open with one empty line, followed by one line per problem in a fixed
// order, so a new check placed between existing ones changes what the combined cases expect.
INSTANTIATE_TEST_SUITE_P(
    Cases, CteTagChecks,
    ::testing::Values(
        CheckCase{"TheDemoPasses", "", true, {}},
        CheckCase{"SixCharactersOfCapacityPass",
                  "UPDATE talmo_fis.cte_veiculo SET capacidade_kg = 999999 WHERE id_cte = 2;",
                  true,
                  {}},
        CheckCase{"SevenFail",
                  "UPDATE talmo_fis.cte_veiculo SET capacidade_kg = 1000000 WHERE id_cte_veiculo = 4;",
                  false,
                  {"", ".O campo Capacidade (KG) do Veículo DEF4G56 ultrapassou 6 caracteres."}},
        CheckCase{"UfsOfPlateAndOwner",
                  "UPDATE talmo_fis.cte_veiculo SET uf = 'XX' WHERE id_cte_veiculo = 3;"
                  "UPDATE talmo_fis.cte_veiculo SET tipo_propriedade_veiculo = 'T', tipo_proprietario = 'J', "
                  "uf_proprietario = 'P' WHERE id_cte_veiculo = 4;",
                  false,
                  {"", ".O campo UF Placa do Veículo ABC1D23 está incorreto.",
                   ".O campo UF do Proprietário do Veículo DEF4G56 está incorreto."}},
        CheckCase{"Cst00Empties",
                  "UPDATE talmo_fis.cte SET icms_base_calculo = NULL, icms_valor = NULL WHERE id_cte = 2;",
                  false,
                  {"", ".O campo Base de Cálculo ICMS deverá ser preenchido.",
                   ".O campo Valor Imposto ICMS deverá ser preenchido."}},
        CheckCase{
            "Cst20ReductionZero",
            "UPDATE talmo_fis.cte SET icms_cst = '20', icms_aliquota_reducao = 0, icms_aliquota = NULL WHERE id_cte = 2;",
            false,
            {"", ".O campo Alíquota Redução ICMS deverá ser preenchido.",
             ".O campo Alíquota ICMS deverá ser preenchido."}},
        CheckCase{"Cst20ReductionOneCent",
                  "UPDATE talmo_fis.cte SET icms_cst = '20', icms_aliquota_reducao = 0.01 WHERE id_cte = 2;",
                  true,
                  {}},
        CheckCase{"Cst60Empties",
                  "UPDATE talmo_fis.cte SET icms_cst = '60', icms_aliquota = NULL WHERE id_cte = 2;",
                  false,
                  {"", ".O campo Alíquota ICMS deverá ser preenchido."}},
        // The ICMS45 group's CSTs and the relief pairs (4.00 layout, which writes the relief fields).
        CheckCase{"Cst45IsNoCstOfItsGroup",
                  "UPDATE talmo_fis.cte SET versao_modal = '4.00', icms_cst = '45' WHERE id_cte = 2;",
                  false,
                  {"", ".O CST 45 do ICMS não pertence ao grupo de isenção, não tributação ou diferimento (CST 40, 41 "
                       "ou 51)."}},
        CheckCase{"Cst40WithReliefAndBenefitPasses",
                  "UPDATE talmo_fis.cte SET versao_modal = '4.00', icms_cst = '40', icms_valor_desonerado = 518.40, "
                  "icms_codigo_beneficio = 'MS800001' WHERE id_cte = 2;",
                  true,
                  {}},
        CheckCase{"Cst51WithoutReliefPasses",
                  "UPDATE talmo_fis.cte SET versao_modal = '4.00', icms_cst = '51' WHERE id_cte = 2;",
                  true,
                  {}},
        CheckCase{"ReliefWithoutBenefit",
                  "UPDATE talmo_fis.cte SET versao_modal = '4.00', icms_cst = '41', icms_valor_desonerado = 518.40 "
                  "WHERE id_cte = 2;",
                  false,
                  {"", ".O campo Código de Benefício Fiscal deverá ser preenchido com o Valor do ICMS Desonerado "
                       "518.40."}},
        CheckCase{"BenefitWithoutRelief",
                  "UPDATE talmo_fis.cte SET versao_modal = '4.00', icms_cst = '20', icms_aliquota_reducao = 10, "
                  "icms_codigo_beneficio = 'MS800001' WHERE id_cte = 2;",
                  false,
                  {"", ".O campo Valor do ICMS Desonerado deverá ser preenchido com o Código de Benefício Fiscal "
                       "MS800001."}},
        CheckCase{"ReliefPairInTheOtherStatesGroup",
                  "UPDATE talmo_fis.cte SET versao_modal = '4.00', icms_cst = '90', id_cidade_inicio_prestacao = 3, "
                  "icms_valor_desonerado = 10 WHERE id_cte = 2;",
                  false,
                  {"", ".O campo Código de Benefício Fiscal deverá ser preenchido com o Valor do ICMS Desonerado "
                       "10.00."}},
        CheckCase{"NoVehicleIsANotice",
                  "DELETE FROM talmo_fis.cte_veiculo WHERE id_cte = 2;",
                  true,
                  {"!ERRO CTE: CHAVE. É necessário informar um veículo."}}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST(ValidarUF, KeepsThePairRule)
{
    // Needs no database, since the function takes just the text. Empty input passes and case does
    // not matter. A single letter is not refused as such: "S" passes while "P" fails, and so does
    // the reversed "PS". The owner's state in UfsOfPlateAndOwner relies on this, as its 'P' has to
    // be reported.
    const std::vector<std::pair<const char*, bool>> cases = {{"", true},   {"SP", true}, {"sp", true},
                                                             {"FN", true}, {"RO", true}, {"XX", false},
                                                             {"S", true},  {"P", false}, {"PS", false}};
    for (const auto& [uf, ok] : cases)
        EXPECT_EQ(edoc::validarUF(QString::fromLatin1(uf)), ok) << uf;
}

} // namespace
