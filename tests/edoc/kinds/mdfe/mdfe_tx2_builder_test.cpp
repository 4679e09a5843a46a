/*
 * Checks the TX2 text that edoc::gerarTX2MDFe builds for the demo manifests 601 and 602, and what
 * the MDFe component makes of it. A test passes a manifest id to build, which returns the text as
 * a list of lines; the small search helpers then pick fields, groups and order out of that list.
 * Where the XML matters, the lines go on through converter, and for the schema checks through
 * assinado, which signs before it validates. The tests share the fixture's connection and one open
 * transaction, so a case that changes demo rows is undone with a savepoint. The last tests cover
 * refusals: what is raised, what stays unstored and what remains of the caller's transaction.
 */
#include "edoc/kinds/mdfe/mdfe_tx2_builder.h"
#include "edoc/control/tx2_text.h"
#include "platform/db/connection.h"
#include "platform/db/transaction.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/mdfe/tspd_mdfe.h"
#include "platform/xml/document.h"
#include "platform/xml/schema.h"
#include "platform/xml/signature.h"
#include "tests/edoc/demo_cte_fixture.h"
#include "tests/peers/a1_certificate.h"
#include "tests/support/reference_files.h"
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace mdfetx2test {

// A failed open ends only this function, because ASSERT_TRUE returns from it; the caller goes on.
// WriteOnly truncates, so writing the same path twice leaves just the second content.
void gravar(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The MDFe component with the shipped server list and the published schemas.
class Componente {
public:
    // Builds a private configuration folder for one component. The server list is named without a
    // path in the configuration, so its copy lies beside mdfeConfig.ini, and both files must be
    // written before LoadConfig reads them.
    Componente()
    {
        QFile lista(QStringLiteral(CTE_SOURCE_DIR "/platform/fiscal/mdfe/mdfe-servidores.ini"));
        // EXPECT and not ASSERT: the return statement inside ASSERT does not compile in a
        // constructor.
        EXPECT_TRUE(lista.open(QIODevice::ReadOnly));
        gravar(dir.filePath(QStringLiteral("servidores.ini")), lista.readAll());
        gravar(dir.filePath(QStringLiteral("mdfeConfig.ini")),
               "[Componente]\r\nAmbiente=1\r\nDiretorioEsquemas=" + tests::mdfeSchemaDir().toUtf8()
                   + "\r\nArquivoServidores=servidores.ini\r\n");
        mdfe.LoadConfig(dir.filePath(QStringLiteral("mdfeConfig.ini")));
    }
    // Declared before the component, so it is destroyed after it and the folder outlives its user.
    QTemporaryDir dir;
    fiscal::TspdMDFe mdfe;
};

// The lines that open or close a group, in order.
QStringList palavras(const QStringList& lines)
{
    // A line without an equals sign is a group word; a field line has one even when its value is
    // empty.
    QStringList words;
    for (const QString& line : lines)
        if (!line.contains(u'='))
            words << line;
    return words;
}

// All values of a field in text order. The equals sign is part of the match, so asking for versao
// does not also return versao_2=3.00; the comparison is case sensitive.
QStringList valores(const QStringList& lines, const QString& name)
{
    QStringList found;
    for (const QString& line : lines)
        if (line.startsWith(name + u'='))
            found << line.mid(name.size() + 1);
    return found;
}

// The value of the first field line of a name; null when there is none.
QString valor(const QStringList& lines, const QString& name)
{
    // A field written with an empty value gives an empty string that is not null, so the isNull
    // checks in the tests prove that the line is absent, not merely blank.
    const QStringList found = valores(lines, name);
    return found.isEmpty() ? QString() : found.first();
}

// The lines of the n-th occurrence of a group (opening word as written), without its words.
QStringList bloco(const QStringList& lines, const QString& abre, const QString& fecha, int n = 0)
{
    // Only a matching line reaches n--, because of the short circuit. With n = 1 the first match
    // sees 1 > 0 and is skipped, the second sees 0 > 0 and is taken. Groups nested inside are
    // returned with their words; without a closing word the block runs to the end of the text, and
    // an absent group gives an empty list.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i] != abre || n-- > 0)
            continue;
        QStringList inner;
        for (qsizetype j = i + 1; j < lines.size() && lines[j] != fecha; ++j)
            inner << lines[j];
        return inner;
    }
    return {};
}

// The words and municipality codes from the first unloading municipality to the last one's end.
QString descargas(const QStringList& lines)
{
    // Reduces the unloading part to a one-line shape that can be compared whole. Collecting starts
    // at the first municipality and stops at the seals or the road group, whichever comes first.
    QStringList shape;
    bool dentro = false;
    for (const QString& line : lines) {
        dentro = dentro || line == QLatin1String("incluirinfMunDescarga");
        if (dentro && (!line.contains(u'=') || line.startsWith(QLatin1String("cMunDescarga_46="))))
            shape << line;
        if (line == QLatin1String("incluirlacres") || line == QLatin1String("incluirRodo"))
            break;
    }
    // The word that stopped the loop has already been added, so the tail is cut back to the last
    // closing word. With no municipality at all the result is an empty string.
    while (!shape.isEmpty() && shape.last() != QLatin1String("salvarinfMunDescarga"))
        shape.removeLast();
    return shape.join(u' ');
}

// Opens a database of its own name and keeps a transaction open during the test, which the
// SAVEPOINT commands need: PostgreSQL accepts them only inside a transaction block.
class MdfeTx2Test : public edoctest::DemoCTeTest {
public:
    using DemoCTeTest::exec;
    using DemoCTeTest::value;
    // The connection has to be open before the transaction is created on it.
    void SetUp() override
    {
        abrirBanco(QStringLiteral("edoc_mdfe_tx2"));
        tx = std::make_unique<db::Transaction>(*conn);
    }
    // Reverse order of SetUp: the transaction refers to the connection and must end before that is
    // closed. A test that has already reset tx can pass here again without effect.
    void TearDown() override
    {
        tx.reset();
        fecharBanco();
    }
    // Only the id is filled in; the generator reads the rest from the database and fills
    // chave_acesso and MDFe. Batch 77 comes back as idLote=77 in the header test. The default
    // caption goes with the technical notes stored under ambiente 'H': the case that deletes those
    // rows loses the PIX field. An exception passes through and fails the test.
    edoc::TMDFe build(int id, const QString& ambiente = QStringLiteral("Homologação"))
    {
        edoc::TMDFe mdfe;
        mdfe.id_mdfe = id;
        edoc::gerarTX2MDFe(mdfe, 77, ambiente);
        return mdfe;
    }
    // For manifests that must be refused: returns the message and checks that no line was handed
    // out before the error. If nothing is thrown, it records a failure and returns a null string,
    // so the caller's own checks still run.
    QString erroAoGerar(int id)
    {
        edoc::TMDFe mdfe;
        mdfe.id_mdfe = id;
        try {
            edoc::gerarTX2MDFe(mdfe, 1, QStringLiteral("Homologação"));
        } catch (const std::exception& e) {
            EXPECT_TRUE(mdfe.MDFe.isEmpty());
            return QString::fromUtf8(e.what());
        }
        ADD_FAILURE() << "no error";
        return {};
    }

    // Null while no transaction of the test's own is open.
    std::unique_ptr<db::Transaction> tx;
};

// Uses a fresh component per call, so nothing carries over from one conversion to the next. The
// format line has to precede the text. A refusal leaves as an exception, which the changed key
// test catches.
QString converter(const QStringList& lines)
{
    Componente c;
    return c.mdfe.ConverterTx2ParaXml(QStringLiteral("Formato=tx2\r\n") + edoc::textoTX2(lines));
}

// Signed with the test A1, the manifest passes the MDFe schema as sent, and its road part the road schema.
xml::Document assinado(const QString& mdfe)
{
    // Signed first, because what is validated below is the manifest together with its signature,
    // over the infMDFe element.
    const QByteArray bytes = xml::signElement(mdfe.toUtf8(), QStringLiteral("infMDFe"),
                                              peers::testClientCertificate().pair);
    xml::Schemas::validate(bytes, tests::mdfeSchemaDir() + QStringLiteral("/mdfe_v3.00.xsd"), QStringLiteral("MDFe"));
    xml::Document doc = xml::Document::parse(bytes, QStringLiteral("MDFe"));
    // A second pass, since the rules for the rodo element are in a schema file of their own.
    xml::Schemas::validateElement(doc.root().find(QStringLiteral("rodo")),
                                  tests::mdfeSchemaDir() + QStringLiteral("/mdfeModalRodoviario_v3.00.xsd"),
                                  QStringLiteral("rodo"));
    return doc;
}

// One row of the table below. An empty preparo means no SQL; it must not be null, as the loop
// reads its first character.
struct Caso {
    const char* nome;
    int id;
    const char* preparo; // SQL run first
    std::function<void(const QStringList&)> confere;
};

// Table of small variations on the two demo manifests. A row names its manifest, changes the data
// if needed and inspects the built lines; a new edge case normally needs only a new row.
TEST_F(MdfeTx2Test, EdgeCasesOfTheText)
{
    // Taken from the database's current_date and not from the local clock, which may be in another
    // zone or already on the next day.
    const QString hoje15 = value(QStringLiteral("SELECT to_char(current_date + 15, 'YYYY-MM-DD')"));
    const Caso casos[] = {
        {"two municipalities in ascending code order, each with its own documents", 601, "",
         [](const QStringList& l) {
             // Comparing the whole shape also catches a document placed under the wrong
             // municipality or a missing closing word: the NF-e belongs to 3509502 and the CT-e to
             // 3550308.
             EXPECT_EQ(descargas(l), "incluirinfMunDescarga cMunDescarga_46=3509502 incluirinfNFe salvarinfNFe "
                                     "salvarinfMunDescarga incluirinfMunDescarga cMunDescarga_46=3550308 "
                                     "incluirinfCTe salvarinfCTe salvarinfMunDescarga");
         }},
        {"zero totals are left out, a weight of 1000 is 1000.0001", 601,
         "UPDATE talmo_fis.mdfe SET qtd_nfe = 0, total_peso_bruto_carga = 1000 WHERE id_mdfe = 601",
         [](const QStringList& l) {
             // The count that is not zero stays, while the zero ones must have no line at all
             // instead of a line with 0.
             EXPECT_EQ(valor(l, "qCTe_69"), "1");
             for (const char* f : {"qCT_70", "qNFe_71", "qNF_72"})
                 EXPECT_TRUE(valor(l, f).isNull()) << f;
             // The weight carries four decimals, so 1000 plus 0.0001 is visible; the cargo value
             // beside it has two and gets no such addition.
             EXPECT_EQ(valor(l, "qCarga_75"), "1000.0001");
             EXPECT_EQ(valor(l, "vCarga_73"), "338500.00");
         }},
        {"a complete CIOT writes no contractor", 601,
         "INSERT INTO talmo_fis.mdfe_contratante (id_mdfe_contratante, id_mdfe, cnpj_contratante, nome_contratante) "
         "VALUES (901, 601, '24567890000186', 'BOA CARNE')",
         [](const QStringList& l) {
             // The SQL inserts a contractor on purpose: its absence from the text is then due to
             // the CIOT and not to a lack of rows.
             EXPECT_EQ(valores(l, "CIOT_rodo_3"), QStringList{"123456789012"});
             EXPECT_FALSE(l.contains("INCLUIRINFCONTRATANTE"));
         }},
        {"a toll voucher without CIOT writes disp and no contractor", 602, "",
         [](const QStringList& l) {
             // This manifest does have contractors. The next case deletes the voucher and gets two
             // of them from the same demo data, so it is the voucher that keeps them out here.
             EXPECT_EQ(valores(l, "vValePed_rodo_71"), QStringList{"186.40"});
             EXPECT_FALSE(l.contains("INCLUIRINFCIOT"));
             EXPECT_FALSE(l.contains("INCLUIRINFCONTRATANTE"));
         }},
        {"neither: the contractors, also beside a CIOT row without its registry", 602,
         "DELETE FROM talmo_fis.mdfe_vale_pedagio WHERE id_mdfe = 602; "
         "INSERT INTO talmo_fis.mdfe_ciot (id_mdfe_ciot, id_mdfe, registro_ciot, cnpj_responsavel_ciot) "
         "VALUES (902, 602, NULL, '11222333000181')",
         [](const QStringList& l) {
             // A CIOT row whose registry is NULL counts as no CIOT: it opens no group and does not
             // hold back the contractors.
             EXPECT_FALSE(l.contains("INCLUIRINFCIOT"));
             EXPECT_EQ(l.count("INCLUIRINFCONTRATANTE"), 2);
             // One contractor has a CNPJ and the other a CPF, and each is written under its own
             // field. Only one contract number and value appear for the two.
             EXPECT_EQ(valores(l, "CNPJ_rodo_173"), QStringList{"24567890000186"});
             EXPECT_EQ(valores(l, "CPF_rodo_172"), QStringList{"52998224725"});
             EXPECT_EQ(valores(l, "NroContrato_219"), QStringList{"CT-602"});
             EXPECT_EQ(valores(l, "vContratoGlobal_220"), QStringList{"5100.00"});
             // The vehicle category goes away with the voucher; with the voucher in place the same
             // manifest writes 06, as a later case shows.
             EXPECT_TRUE(valor(l, "CATEGCOMBVEIC_RODO_213").isNull());
         }},
        {"a blank endorsement is left out, insurance responsible 4 is 1", 601, "",
         [](const QStringList& l) {
             // Looks only inside the first insurance group. The single NAVER pair shows that the
             // blank endorsement leaves no empty group behind either.
             const QStringList seg = bloco(l, "incluirseg", "salvarseg");
             EXPECT_EQ(valor(seg, "respSeg_153"), "1");
             EXPECT_EQ(palavras(seg), (QStringList{"INCLUIRNAVER", "SALVARNAVER"}));
             EXPECT_EQ(valores(seg, "nAver_159"), QStringList{"06010000000000000001"});
         }},
        {"insurance responsible 5 is 2", 601, "UPDATE talmo_fis.mdfe_seguro SET responsavel_seguro = 5",
         [](const QStringList& l) { EXPECT_EQ(valor(l, "respSeg_153"), "2"); }},
        {"trailers 2 and 4, in that order, the owner only where another one owns it", 601, "",
         [](const QStringList& l) {
             EXPECT_EQ(l.count("incluirveicReboque"), 2);
             // The last argument counts from zero: 0 is the first trailer written, 1 the second.
             const QStringList r2 = bloco(l, "incluirveicReboque", "salvarveicReboque", 0);
             const QStringList r4 = bloco(l, "incluirveicReboque", "salvarveicReboque", 1);
             EXPECT_EQ(valor(r2, "placa_rodo_17"), "DEF4G56");
             // No owner type means the trailer is the company's own; the second trailer, owned by
             // another, has the full owner data.
             EXPECT_TRUE(valor(r2, "tpProp_42").isNull());
             EXPECT_EQ(valor(r4, "placa_rodo_17"), "HIJ7K89");
             EXPECT_EQ(valor(r4, "CNPJ_rodo_38"), "71567890000166");
             EXPECT_TRUE(valor(r4, "CPF_rodo_37").isNull());
             EXPECT_EQ(valor(r4, "RNTRC_rodo_22"), "87654321");
             EXPECT_EQ(valor(r4, "tpProp_42"), "2");
             // The road block encloses the trailers as well, so the traction vehicle is checked
             // through its own fields: tpProp_33 is the vehicle's, tpProp_42 the trailer's.
             const QStringList rodo = bloco(l, "incluirRodo", "salvarRodo");
             EXPECT_TRUE(valor(rodo, "tpProp_33").isNull());
             EXPECT_EQ(valor(rodo, "tpRod_rodo_34"), "03");
         }},
        {"the traction vehicle's owner, a person", 601,
         "UPDATE talmo_fis.mdfe SET veiculo1_outro_proprietario = 1, veiculo1_proprietario_tipo = 'F', "
         "veiculo1_proprietario_cpf_cnpj = '529.982.247-25', veiculo1_proprietario_rntc = '123', "
         "veiculo1_proprietario_nome = 'JOAO', veiculo1_proprietario_ie = 'ISENTO', veiculo1_proprietario_uf = 'MS' "
         "WHERE id_mdfe = 601",
         [](const QStringList& l) {
             // The owner type F selects the CPF field and leaves the CNPJ one out. The document
             // loses its punctuation, 529.982.247-25 becoming 52998224725, and the registry 123 is
             // filled with zeros to eight digits, 00000123.
             const QStringList rodo = bloco(l, "incluirRodo", "salvarRodo");
             EXPECT_EQ(valor(rodo, "CPF_rodo_28"), "52998224725");
             EXPECT_TRUE(valor(rodo, "CNPJ_rodo_29").isNull());
             EXPECT_EQ(valor(rodo, "RNTRC_rodo_11"), "00000123");
             EXPECT_EQ(valor(rodo, "tpProp_33"), "2");
         }},
        {"PIX under NT 2021.001 drops bank, agency and IPEF; components and instalments after all payments", 601, "",
         [hoje15](const QStringList& l) {
             // With the note in force and a PIX key present, the key takes the place of the bank
             // fields. The next case builds the same payment without the note and gets the bank
             // and agency back.
             EXPECT_EQ(valor(l, "PIX_215"), "fiscal@transdemo.com.br");
             for (const char* f : {"codBanco_191", "codAgencia_192", "CNPJIPEF_193"})
                 EXPECT_TRUE(valor(l, f).isNull()) << f;
             EXPECT_EQ(valor(l, "vAdiant_216"), "1000.00");
             EXPECT_EQ(valor(l, "indAntecipaAdiant_217"), "1");
             EXPECT_EQ(valor(l, "tpAntecip_218"), "0");
             const QStringList w = palavras(l);
             // Everything after the last closed payment is compared, so a component or instalment
             // written between payments, or in the other order, fails the test.
             const qsizetype fim = w.lastIndexOf("salvarinfPag");
             EXPECT_EQ(w.mid(fim + 1), (QStringList{"incluirComp", "salvarComp", "incluirComp", "salvarComp",
                                                    "incluirinfPrazo", "salvarinfPrazo", "incluirinfPrazo",
                                                    "salvarinfPrazo"}));
             EXPECT_EQ(valores(l, "nParcela_197"), (QStringList{"001", "002"}));
             EXPECT_EQ(valor(l, "dVenc_198"), hoje15);
             EXPECT_EQ(valores(l, "vComp_195"), (QStringList{"120.00", "4200.00"}));
             // The first component's description; it comes from the view v_tipo_componente_frete,
             // which the failing query test replaces.
             EXPECT_EQ(valor(l, "xComp_196"), "Vale Pedágio");
         }},
        {"a note starting exactly on 01/01/2021 is not in force", 601,
         "UPDATE talmo_pdv.nota_tecnica_vigencia SET data_inicio = DATE '2021-01-01' WHERE modelo = '58'",
         [](const QStringList& l) {
             // The start date must lie after 01/01/2021; the day itself does not count. Without
             // the note the PIX and advance fields disappear and the bank fields return.
             EXPECT_TRUE(valor(l, "PIX_215").isNull());
             EXPECT_EQ(valor(l, "codBanco_191"), "001");
             EXPECT_EQ(valor(l, "codAgencia_192"), "12345");
             EXPECT_TRUE(valor(l, "vAdiant_216").isNull());
             EXPECT_TRUE(valor(l, "tpAntecip_218").isNull());
         }},
        {"a note starting tomorrow is not in force", 602,
         "UPDATE talmo_pdv.nota_tecnica_vigencia SET data_inicio = current_date + 1 WHERE modelo = '58'",
         [](const QStringList& l) {
             // The upper limit: a start date of current_date + 1 is still in the future, so this
             // manifest loses its voucher type and vehicle category.
             EXPECT_TRUE(valor(l, "tpValePed_rodo_212").isNull());
             EXPECT_TRUE(valor(l, "CATEGCOMBVEIC_RODO_213").isNull());
             EXPECT_EQ(valor(l, "codBanco_191"), "237");
         }},
        {"a note without a start date is not in force", 602,
         "DELETE FROM talmo_pdv.nota_tecnica_vigencia WHERE modelo = '58'",
         [](const QStringList& l) { EXPECT_TRUE(valor(l, "tpValePed_rodo_212").isNull()); }},
        {"a note in force writes its fields", 602, "",
         [](const QStringList& l) {
             // The counterpart of the two cases above, with the demo data untouched. It also shows
             // that the note alone does not remove the bank fields: this manifest has no PIX key
             // and keeps its agency.
             EXPECT_EQ(valor(l, "tpValePed_rodo_212"), "01");
             EXPECT_EQ(valor(l, "CATEGCOMBVEIC_RODO_213"), "06");
             EXPECT_TRUE(valor(l, "PIX_215").isNull());
             EXPECT_EQ(valor(l, "codAgencia_192"), "04561");
         }},
        {"the notes of the caption's environment", 601,
         "DELETE FROM talmo_pdv.nota_tecnica_vigencia WHERE modelo = '58' AND ambiente = 'H'",
         [](const QStringList& l) { EXPECT_TRUE(valor(l, "PIX_215").isNull()); }},
        {"no CSRT hash when the company does not send it", 601,
         "UPDATE talmo_nfe.parametros SET envia_hash_resp_tecnico = NULL, id_csrt_resp_tecnico = 1",
         [](const QStringList& l) {
             // A NULL switch counts as no, even though an identifier is set.
             EXPECT_TRUE(valor(l, "idCSRT_183").isNull());
             EXPECT_TRUE(valor(l, "hashCSRT_184").isNull());
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Undoes both the row's SQL and the text that build stores, so the cases do not depend on
        // their order. Failed EXPECT checks let the loop go on, but an exception ends it and the
        // remaining rows do not run.
        exec(QStringLiteral("SAVEPOINT caso"));
        if (*caso.preparo)
            exec(QString::fromUtf8(caso.preparo));
        caso.confere(build(caso.id).MDFe);
        exec(QStringLiteral("ROLLBACK TO SAVEPOINT caso"));
    }
}

TEST_F(MdfeTx2Test, TheHeaderWritesTheBatchTheKeyAndTheLayout)
{
    const QString chave = value(QStringLiteral("SELECT chave_acesso FROM talmo_fis.mdfe WHERE id_mdfe = 601"));
    const edoc::TMDFe mdfe = build(601);
    EXPECT_EQ(mdfe.chave_acesso, chave);
    // Exact comparison of the opening lines, order included; 77 is the batch number that build
    // passes.
    EXPECT_EQ(mdfe.MDFe.mid(0, 5),
              (QStringList{"incluirenviMDFe", "idLote=77", "versao=3.00", "versao_2=3.00", "id_3=MDFe" + chave}));
    const QStringList header = bloco(mdfe.MDFe, "incluirenviMDFe", "salvarenviMDFe");
    // The demo key is generated with the manifest id as its code, and the field shows it in eight
    // digits: 601 becomes 00000601. The check digit below is the last digit of the key.
    EXPECT_EQ(valor(header, "cMDF_11"), "00000601");
    EXPECT_EQ(valor(header, "cDV_12"), chave.right(1));
    EXPECT_EQ(valor(header, "cMun_35"), "5002704");
    EXPECT_EQ(valor(header, "CEP_37"), "79002000");
    EXPECT_EQ(valor(header, "NCM_203"), "02013000");
    EXPECT_EQ(valor(header, "tpCarga_200"), "05");
    // The demo company does not send the CSRT hash (envia_hash_resp_tecnico 0).
    EXPECT_EQ(value(QStringLiteral("SELECT envia_hash_resp_tecnico FROM talmo_nfe.parametros WHERE codigo_empresa = 1")),
              "0");
    EXPECT_TRUE(valor(header, "idCSRT_183").isNull());
    EXPECT_TRUE(valor(header, "hashCSRT_184").isNull());
    // The header group is closed before the first loading municipality opens, and documents open
    // inside their unloading municipality.
    EXPECT_EQ(palavras(mdfe.MDFe).mid(0, 6), (QStringList{"incluirenviMDFe", "salvarenviMDFe", "incluirinfMunCarrega",
                                                          "salvarinfMunCarrega", "incluirinfMunDescarga",
                                                          "incluirinfNFe"}));
}

TEST_F(MdfeTx2Test, TheEmissionTimeCarriesTheSessionsOffsetAlsoForAZoneName)
{
    // A fixed local timestamp keeps the expected strings constant: only the offset may change
    // between zones, never the clock time.
    exec(QStringLiteral("UPDATE talmo_fis.mdfe SET data_emissao = TIMESTAMP '2026-07-10 14:05:09' WHERE id_mdfe = 601"));
    const struct {
        const char* zona;
        const char* esperado;
    } zonas[] = {{"SET TIME ZONE 'America/Sao_Paulo'", "2026-07-10T14:05:09-03:00"},
                 {"SET TIME ZONE INTERVAL '-03:00' HOUR TO MINUTE", "2026-07-10T14:05:09-03:00"},
                 {"SET TIME ZONE 'Asia/Kolkata'", "2026-07-10T14:05:09+05:30"},
                 {"SET TIME ZONE 'UTC'", "2026-07-10T14:05:09+00:00"}};
    // Covers a zone name, a plain interval, an offset with half an hour and zero, which is written
    // +00:00 and not Z. The zone is changed on the same session that build reads from.
    for (const auto& z : zonas) {
        SCOPED_TRACE(z.zona);
        exec(QString::fromLatin1(z.zona));
        EXPECT_EQ(valor(build(601).MDFe, "dhEmi_14"), QLatin1String(z.esperado));
    }
}

TEST_F(MdfeTx2Test, EachDemoManifestIsStoredAndConvertsIntoASchemaValidManifest)
{
    for (int id : {601, 602}) {
        SCOPED_TRACE(id);
        const edoc::TMDFe mdfe = build(id);
        // What is stored must be the same text that the caller receives.
        EXPECT_EQ(value(QStringLiteral("SELECT arquivo_tx2 FROM talmo_fis.mdfe WHERE id_mdfe = %1").arg(id)),
                  edoc::textoTX2(mdfe.MDFe));
        const QString xml = converter(mdfe.MDFe);
        const xml::Document doc = assinado(xml);
        EXPECT_EQ(doc.root().find(QStringLiteral("infMDFe")).attribute(QStringLiteral("Id")), "MDFe" + mdfe.chave_acesso);
        EXPECT_EQ(doc.root().find(QStringLiteral("infModal")).attribute(QStringLiteral("versaoModal")), "3.00");
        // The address ends in tpAmb=2 because build uses the caption Homologação by default.
        EXPECT_EQ(doc.root().find(QStringLiteral("qrCodMDFe")).text(),
                  "https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=" + mdfe.chave_acesso + "&tpAmb=2");
    }
    // The structure checks need no signature, so the converted XML is parsed directly.
    const xml::Document doc = xml::Document::parse(converter(build(601).MDFe).toUtf8(), QStringLiteral("MDFe"));
    const xml::Node infDoc = doc.root().find(QStringLiteral("infDoc"));
    EXPECT_EQ(infDoc.children(QStringLiteral("infMunDescarga")).size(), 2u);
    EXPECT_EQ(doc.root().find(QStringLiteral("infCTe")).find(QStringLiteral("chCTe")).text(),
              value(QStringLiteral("SELECT chave_acesso FROM talmo_fis.cte WHERE id_cte = 2")));
    EXPECT_EQ(doc.root().find(QStringLiteral("seg")).children(QStringLiteral("nAver")).size(), 1u);
    // In the text the components and instalments follow the last payment, yet after conversion
    // they must be children of infPag.
    EXPECT_EQ(doc.root().find(QStringLiteral("infPag")).children(QStringLiteral("Comp")).size(), 2u);
    EXPECT_EQ(doc.root().find(QStringLiteral("infPag")).children(QStringLiteral("infPrazo")).size(), 2u);
}

// Both fields repeat a digit of the access key, so changing one alone makes the text contradict
// its key.
TEST_F(MdfeTx2Test, AChangedKeyFieldIsRefusedNamingIt)
{
    const QStringList linhas = build(601).MDFe;
    for (const char* campo : {"cDV_12", "tpEmis_15"}) {
        SCOPED_TRACE(campo);
        QStringList mudado = linhas;
        // The replacement always differs from the old digit: a value ending in 2 becomes 3, and
        // others become 2. An emission form of 1 is therefore sent as 2.
        for (QString& l : mudado)
            if (l.startsWith(QLatin1String(campo) + u'='))
                l = QLatin1String(campo) + QStringLiteral("=") + (l.endsWith(u'2') ? QStringLiteral("3")
                                                                                    : QStringLiteral("2"));
        try {
            converter(mudado);
            ADD_FAILURE() << "no error";
        } catch (const fiscal::FiscalError& e) {
            // The message is expected to use the tag name without its number, so cDV_12 is
            // searched for as cDV.
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(campo).section(u'_', 0, 0))) << e.message().toStdString();
        }
    }
}

TEST_F(MdfeTx2Test, TheCsrtHashOfThePublishedVectorAndACompanyWithoutCsrt)
{
    // The hash function is tried alone first, without database or settings, so that a failure
    // further down points to the lookup or the text.
    EXPECT_EQ(edoc::hashCSRT(QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"),
                             QStringLiteral("41180678393592000146558900000006041028190697")),
              QStringLiteral("aWv6LeEM4X6u4+qBI2OYZ8grigw="));
    exec(QStringLiteral("UPDATE talmo_nfe.parametros SET envia_hash_resp_tecnico = 1, id_csrt_resp_tecnico = 7, "
                        "cnpj_resp_tecnico = '11222333000181', nome_resp_tecnico = 'SUPORTE', "
                        "email_resp_tecnico = 'suporte@transdemo.com.br', fone_resp_tecnico = '6733210000' "
                        "WHERE codigo_empresa = 1"));
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("installation.ini"));
    qputenv("CTE_INSTALLATION_SETTINGS", settings.toUtf8());
    // The variable belongs to the whole process and would reach later tests. The guard removes it
    // on every way out of the test, and before dir deletes the folder, since it was declared
    // later.
    const auto restore = qScopeGuard([] { qunsetenv("CTE_INSTALLATION_SETTINGS"); });

    // The entries are keyed by company number. The manifest belongs to company 1 and only company
    // 2 has an entry, so the build must fail, name company 1 and not show the other company's
    // value.
    gravar(settings, "[CSRT]\r\n2=OUTRA\r\n");
    const QString erro = erroAoGerar(601);
    EXPECT_TRUE(erro.contains(QStringLiteral("empresa 1"))) << erro.toStdString();
    EXPECT_FALSE(erro.contains(QStringLiteral("OUTRA")));
    EXPECT_TRUE(value(QStringLiteral("SELECT arquivo_tx2 FROM talmo_fis.mdfe WHERE id_mdfe = 601")).isNull());

    // Replaces the whole file; the next build has to pick up the new content within the same
    // process.
    gravar(settings, "[CSRT]\r\n1=G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO\r\n");
    const edoc::TMDFe mdfe = build(601);
    // The identifier comes from the company parameters, where it is 7, and is written with three
    // digits; the 1 in the settings file is the company number.
    EXPECT_EQ(valor(mdfe.MDFe, "idCSRT_183"), "007");
    EXPECT_EQ(valor(mdfe.MDFe, "hashCSRT_184"),
              edoc::hashCSRT(QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"), mdfe.chave_acesso));
    const xml::Document doc = assinado(converter(mdfe.MDFe));
    EXPECT_EQ(doc.root().find(QStringLiteral("hashCSRT")).text(), valor(mdfe.MDFe, "hashCSRT_184"));
}

TEST_F(MdfeTx2Test, WithoutKeyOrCompanyParametersNothingIsBuiltNorStored)
{
    const char* const preparos[] = {"UPDATE talmo_fis.mdfe SET chave_acesso = '  ' WHERE id_mdfe = 601",
                                    "UPDATE talmo_fis.mdfe SET codigo_empresa = 98 WHERE id_mdfe = 601"};
    // A key of blanks and a company without parameters end in the same message and store nothing.
    // The savepoint restores the manifest between the two.
    for (const char* preparo : preparos) {
        SCOPED_TRACE(preparo);
        exec(QStringLiteral("SAVEPOINT caso"));
        exec(QString::fromLatin1(preparo));
        EXPECT_EQ(erroAoGerar(601), QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));
        EXPECT_TRUE(value(QStringLiteral("SELECT arquivo_tx2 FROM talmo_fis.mdfe WHERE id_mdfe = 601")).isNull());
        exec(QStringLiteral("ROLLBACK TO SAVEPOINT caso"));
    }
    // An id with no manifest gets the same message; nothing was changed, so no savepoint is
    // needed.
    EXPECT_EQ(erroAoGerar(999), QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));
}

TEST_F(MdfeTx2Test, AFailingTagQueryRaisesAndLeavesNoQueryOpen)
{
    // Outside a transaction of the test's own: a query left open would keep its cursor and block open.
    tx.reset();
    // Set up before the view is replaced, because without a transaction no rollback would bring it
    // back. The view is restored first and the function dropped afterwards: PostgreSQL refuses to
    // drop a function that a view still uses.
    const auto restaura = qScopeGuard([this] {
        exec(QStringLiteral("CREATE OR REPLACE VIEW talmo_fis.v_tipo_componente_frete (codigo, descricao) AS "
                            "VALUES ('01'::varchar, 'Vale Pedágio'::varchar), ('02', 'Impostos, taxas e contribuições'), "
                            "('03', 'Despesas (bancárias, meios de pagamento, outras)'), ('99', 'Outros'); "
                            "DROP FUNCTION talmo_fis.mdfe_teste_recusa()"));
    });
    // The function raises only when a row is read, so creating the view succeeds and the error
    // strikes while the generator is reading the component descriptions.
    exec(QStringLiteral(R"sql(
        CREATE FUNCTION talmo_fis.mdfe_teste_recusa() RETURNS varchar LANGUAGE plpgsql AS $$
        BEGIN RAISE EXCEPTION 'componente recusado'; END $$;
        CREATE OR REPLACE VIEW talmo_fis.v_tipo_componente_frete (codigo, descricao) AS
          SELECT v.c, talmo_fis.mdfe_teste_recusa() FROM (VALUES ('01'::varchar)) v (c);
    )sql"));
    const QString erro = erroAoGerar(601);
    EXPECT_TRUE(erro.contains(QStringLiteral("componente recusado"))) << erro.toStdString();
    // The generator must have closed the block it opened itself, and pg_cursors, which lists the
    // session's open cursors, must show none of its own.
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM pg_cursors WHERE name LIKE 'db_cursor%'")), "0");
    EXPECT_TRUE(value(QStringLiteral("SELECT arquivo_tx2 FROM talmo_fis.mdfe WHERE id_mdfe = 601")).isNull());
}

TEST_F(MdfeTx2Test, StoringInsideTheCallersTransactionKeepsItsWork)
{
    // The trigger fires only for updates that name arquivo_tx2, so the change of informacao_fisco
    // passes and just the storing of the text is refused.
    exec(QStringLiteral(R"sql(
        CREATE FUNCTION pg_temp.recusa() RETURNS trigger LANGUAGE plpgsql AS $$
        BEGIN RAISE EXCEPTION 'gravação recusada'; END $$;
        CREATE TRIGGER tg_recusa BEFORE UPDATE OF arquivo_tx2 ON talmo_fis.mdfe
          FOR EACH ROW EXECUTE FUNCTION pg_temp.recusa();
        UPDATE talmo_fis.mdfe SET informacao_fisco = 'na transação' WHERE id_mdfe = 601;
    )sql"));
    // The refused storing does not reach the caller as an exception: the lines are returned all
    // the same.
    const edoc::TMDFe mdfe = build(601);
    EXPECT_EQ(palavras(mdfe.MDFe).first(), "incluirenviMDFe");
    EXPECT_TRUE(conn->inTransaction());
    // In PostgreSQL an error blocks the transaction until it is rolled back, at least to a
    // savepoint. That this query runs and still sees the uncommitted value shows that only the
    // failed storing was undone.
    EXPECT_EQ(value(QStringLiteral("SELECT informacao_fisco FROM talmo_fis.mdfe WHERE id_mdfe = 601")), "na transação");
    EXPECT_TRUE(value(QStringLiteral("SELECT arquivo_tx2 FROM talmo_fis.mdfe WHERE id_mdfe = 601")).isNull());
}

} // namespace mdfetx2test
