// The parties of an imported CTe: each one not on file is registered once, as the register keeps it, and
// a new emitter gets its carrier row in the same transaction.
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/import/cte_xml_fixture.h"
#include "tests/support/lock_wait.h"
#include "tests/support/test_database.h"
#include <functional>
#include <thread>

using importfx::CteXml;

namespace {

// Runs whole CTe files through the import against a PostgreSQL database and checks which parties
// end up in entidade and transportadora. A CteXml describes the file, importfx::cteProc builds it,
// and estagia or importa runs it; the tests then compare row counts with those taken just before
// and read single rows back as joined text. The database is the shared state: rows registered by
// an import carry importado = 1, which is how the table test clears them between cases. The other
// two tests make the carrier insert fail and let a second connection register the same party
// first.
class CteImportacaoPartesTest : public CteImportTest {
protected:
    static void apagaRegistradas()
    {
        // Carrier rows go first: they are found through the entities they belong to, so deleting
        // the entities first would leave nothing to select them by. Rows a case inserts beforehand
        // are flagged importado = 1 too, and go with the rest.
        exec(QStringLiteral("DELETE FROM talmo_ven.transportadora WHERE id_entidade IN"
                            " (SELECT id_entidade FROM talmo_ven.entidade WHERE importado = 1);"
                            "DELETE FROM talmo_ven.entidade WHERE importado = 1;"));
    }
};

// The register's columns of the entity with that CPF_CNPJ, joined by "|" ("-" for null).
QString entidade(const QString& cpfCnpj)
{
    // concat_ws leaves nulls out without a trace, which would shift the columns after them. The
    // coalesce to "-" keeps each optional column in its place. The CPF or CNPJ must be given with
    // its punctuation, as the register stores it.
    return tests::queryValue(
        QStringLiteral("SELECT concat_ws('|', nome, coalesce(fantasia, '-'), endereco, numero, coalesce(complemento, '-'),"
                       " bairro, cidade, uf, coalesce(cep, '-'), coalesce(telefone, '-'), coalesce(email, '-'),"
                       " tipo_pessoa, coalesce(rg_inscricao, '-'), id_pais)"
                       " FROM talmo_ven.entidade WHERE cpf_cnpj = '%1'")
            .arg(cpfCnpj));
}

// Reads the carrier through its entity, so a carrier row not linked to the party with that
// document gives no text at all. The sequence number differs from run to run, so only its being
// above zero is compared, which prints as "t".
QString transportadora(const QString& cpfCnpj)
{
    return tests::queryValue(
        QStringLiteral("SELECT concat_ws('|', t.gerar_conhecimento_transporte, t.placa_veiculo,"
                       " t.sequencial_transportadora > 0, t.cgc, t.inscricao_estadual, t.razao_social, t.endereco,"
                       " t.numero, t.bairro, t.cidade, t.cep, t.uf, t.telefone)"
                       " FROM talmo_ven.transportadora t JOIN talmo_ven.entidade e ON e.id_entidade = t.id_entidade"
                       " WHERE e.cpf_cnpj = '%1'")
            .arg(cpfCnpj));
}

// The files carry these numbers as bare digits, 06539526000392 and 06539526000120; the punctuated
// form is what the import must write.
const QString kRemetente = QStringLiteral("06.539.526/0003-92");
const QString kDestinatario = QStringLiteral("06.539.526/0001-20");
// What the sender's row must hold after an import, in the column order of entidade(): the postal
// code has gained its hyphen, the person type is J for a CNPJ, and the e-mail stays in lower case.
const QString kRemetenteNoArquivo =
    QStringLiteral("REMETENTE DA CARGA LTDA|REMETENTE|RUA DO REMETENTE|290|SALA 04|JARDIM|CAMPO GRANDE|MS|79002-100|"
                   "6730001111|rem@example.com|J|9057800426|1");
// The recipient has no fantasy name, complement or e-mail on file, hence the three "-".
const QString kDestinatarioNoArquivo =
    QStringLiteral("DESTINATARIO DA CARGA LTDA|-|RODOVIA DO DESTINATARIO|7000|-|VILA|SAO PAULO|SP|13308-200|"
                   "1148869000|-|J|387171890111|1");
// Takes the place of the toma3 element, turning the taker into a fourth party with its own data.
// Names, street, city and state are in mixed or lower case on purpose, so that the row shows the
// change to upper case, while the e-mail must come through unchanged.
const QString kToma4Partes = QStringLiteral(
    "<toma4><toma>4</toma><CNPJ>44555666000177</CNPJ><IE>123456789</IE><xNome>Tomador do Servico Ltda</xNome>"
    "<xFant>Tomador</xFant><fone>1130001111</fone><enderToma><xLgr>Av do Tomador</xLgr><nro>50</nro>"
    "<xBairro>Centro</xBairro><cMun>3550308</cMun><xMun>Sao Paulo</xMun><CEP>01001000</CEP><UF>sp</UF>"
    "<cPais>1058</cPais><xPais>BRASIL</xPais></enderToma><email>toma@example.com</email></toma4>");

TEST_F(CteImportacaoPartesTest, EachPartyNotOnFileIsRegisteredOnceAsTheRegisterKeepsIt)
{
    using Troca = std::pair<QString, QString>;
    // One import and what it must leave behind; each case runs once per layout version.
    struct Caso {
        const char* nome;
        QString cnpjEmitente;   // empty: company 1's carrier, on file
        QList<Troca> trocas;    // in the CTe before it is signed
        // For parties that must be on file already. It runs before the counts are taken, so its
        // rows are not mistaken for new ones.
        QString antes;          // SQL run before the import
        // Rows the import must add, not totals. A sender and a recipient not on file make 2 and 0;
        // a new emitter adds an entity and a carrier row, making 3 and 1; a separate new taker
        // adds only an entity, making 3 and 0.
        int entidades, transportadoras;
        // The first text may also be one of four words, remetente, destinatario, emitente or
        // transportadora, which the loop turns into a call of the helper for that party.
        QList<std::pair<QString, QString>> esperado; // SQL -> its value
    };
    // 118 characters, longer than both columns: the entity keeps the first 100 and the carrier row
    // the first 60, so the closing "yyy" must appear in neither.
    const QString nomeLongo = QStringLiteral("transportadora ") + QString(100, u'x') + QStringLiteral("yyy");
    // 47 characters, as is the city below; both tables keep 30 of each.
    const QString bairroLongo = QStringLiteral("bairro ") + QString(40, u'b');
    const QString cidadeLonga = QStringLiteral("cidade ") + QString(40, u'c');
    // 36 characters, of which both tables keep 20. Its letters are upper case already, so the
    // expected text is only cut.
    const QString numeroLongo = QStringLiteral("KM 12 ") + QString(30, u'9');
    // The pairs in trocas replace text in the generated file and so must match its markup exactly.
    // Some cases turn on a single detail: a CPF gives person type F, one party in two roles gives
    // one row, code 639 gives country 2 while the unknown 9999 falls back to 1, and a postal code
    // of six characters is stored without a hyphen.
    const std::vector<Caso> casos = {
        {"emitter on file, new sender and recipient: entities only", {}, {}, {}, 2, 0,
         {{QStringLiteral("SELECT count(*) FROM talmo_ven.entidade WHERE talmo.so_numero(cpf_cnpj) = '11222333000181'"),
           QStringLiteral("1")},
          {QStringLiteral("remetente"), kRemetenteNoArquivo},
          {QStringLiteral("destinatario"), kDestinatarioNoArquivo}}},
        {"new sender with a CPF only", {},
         {{QStringLiteral("<rem><CNPJ>06539526000392</CNPJ>"), QStringLiteral("<rem><CPF>52998224725</CPF>")}}, {}, 2, 0,
         {{QStringLiteral("SELECT tipo_pessoa || ' ' || nome FROM talmo_ven.entidade WHERE cpf_cnpj = '529.982.247-25'"),
           QStringLiteral("F REMETENTE DA CARGA LTDA")}}},
        {"new emitter: entity of type J and its carrier row", QStringLiteral("33444555000166"), {}, {}, 3, 1,
         {{QStringLiteral("emitente"),
           QStringLiteral("TRANSPORTADORA EMITENTE LTDA|EMITENTE|RUA DO EMITENTE|100|-|CENTRO|CAMPO GRANDE|MS|79002-000|"
                          "6733210000|-|J|283456789|1")},
          {QStringLiteral("transportadora"),
           QStringLiteral("1|AAA 0000|t|33.444.555/0001-66|283456789|TRANSPORTADORA EMITENTE LTDA|RUA DO EMITENTE|100|"
                          "CENTRO|CAMPO GRANDE|79002-000|MS|6733210000")}}},
        {"new toma4: taker with e-mail and fantasy name", {},
         {{QStringLiteral("<toma3><toma>3</toma></toma3>"), kToma4Partes}}, {}, 3, 0,
         {{QStringLiteral("SELECT concat_ws('|', nome, fantasia, email, endereco, cidade, uf, cep, telefone) FROM"
                          " talmo_ven.entidade WHERE cpf_cnpj = '44.555.666/0001-77'"),
           QStringLiteral("TOMADOR DO SERVICO LTDA|TOMADOR|toma@example.com|AV DO TOMADOR|SAO PAULO|SP|01001-000|"
                          "1130001111")}}},
        {"same party as sender and recipient", {},
         {{QStringLiteral("<dest><CNPJ>06539526000120</CNPJ>"), QStringLiteral("<dest><CNPJ>06539526000392</CNPJ>")}},
         {}, 1, 0,
         {{QStringLiteral("SELECT count(*) FROM talmo_ven.entidade WHERE cpf_cnpj = '06.539.526/0003-92'"),
           QStringLiteral("1")}}},
        {"country codes: known, unknown; CEP of 6 characters", {},
         {{QStringLiteral("<cPais>1058</cPais><xPais>BRASIL</xPais></enderReme>"),
           QStringLiteral("<cPais>639</cPais><xPais>ARGENTINA</xPais></enderReme>")},
          {QStringLiteral("<cPais>1058</cPais><xPais>BRASIL</xPais></enderDest>"),
           QStringLiteral("<cPais>9999</cPais><xPais>LUGAR NENHUM</xPais></enderDest>")},
          {QStringLiteral("<CEP>13308200</CEP>"), QStringLiteral("<CEP>133082</CEP>")}},
         {}, 2, 0,
         {{QStringLiteral("SELECT id_pais FROM talmo_ven.entidade WHERE cpf_cnpj = '06.539.526/0003-92'"),
           QStringLiteral("2")},
          {QStringLiteral("SELECT id_pais || ' ' || cep FROM talmo_ven.entidade WHERE cpf_cnpj = '06.539.526/0001-20'"),
           QStringLiteral("1 133082")}}},
        {"long names and texts: upper case and cut", QStringLiteral("33444555000166"),
         {{QStringLiteral("<xNome>TRANSPORTADORA EMITENTE LTDA</xNome>"), QStringLiteral("<xNome>%1</xNome>").arg(nomeLongo)},
          {QStringLiteral("<nro>100</nro><xBairro>CENTRO</xBairro><cMun>5002704</cMun><xMun>CAMPO GRANDE</xMun>"),
           QStringLiteral("<nro>%1</nro><xBairro>%2</xBairro><cMun>5002704</cMun><xMun>%3</xMun>")
               .arg(numeroLongo, bairroLongo, cidadeLonga)}},
         {}, 3, 1,
         {{QStringLiteral("SELECT concat_ws('|', nome, bairro, cidade, numero) FROM talmo_ven.entidade"
                          " WHERE cpf_cnpj = '33.444.555/0001-66'"),
           QStringList{nomeLongo.left(100).toUpper(), bairroLongo.left(30).toUpper(), cidadeLonga.left(30).toUpper(),
                       numeroLongo.left(20)}
               .join(u'|')},
          {QStringLiteral("SELECT concat_ws('|', razao_social, bairro, cidade, numero) FROM talmo_ven.transportadora"
                          " WHERE cgc = '33.444.555/0001-66'"),
           QStringList{nomeLongo.left(60).toUpper(), bairroLongo.left(30).toUpper(), cidadeLonga.left(30).toUpper(),
                       numeroLongo.left(20)}
               .join(u'|')}}},
        {"parties on file under their formatted CNPJ", {}, {},
         QStringLiteral("INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, importado) VALUES"
                        " (961, 9961, 'REMETENTE JA CADASTRADO', '06.539.526/0003-92', 1),"
                        " (962, 9962, 'DESTINATARIO JA CADASTRADO', '06.539.526/0001-20', 1)"),
         0, 0,
         {{QStringLiteral("SELECT count(*) FROM talmo_ven.entidade WHERE talmo.so_numero(cpf_cnpj) IN"
                          " ('06539526000392', '06539526000120')"),
           QStringLiteral("2")}}},
        {"emitter with a CPF: registered by its CPF", {},
         {{QStringLiteral("<emit><CNPJ>11222333000181</CNPJ>"), QStringLiteral("<emit><CPF>52998224725</CPF>")}}, {}, 3,
         1,
         {{QStringLiteral("SELECT tipo_pessoa || ' ' || nome FROM talmo_ven.entidade WHERE cpf_cnpj = '529.982.247-25'"),
           QStringLiteral("F TRANSPORTADORA EMITENTE LTDA")},
          {QStringLiteral("SELECT cgc FROM talmo_ven.transportadora t JOIN talmo_ven.entidade e USING (id_entidade)"
                          " WHERE e.cpf_cnpj = '529.982.247-25'"),
           QStringLiteral("529.982.247-25")}}},
    };
    // Every case must give the same rows in both layout versions.
    for (const char* versao : {"3.00", "4.00"}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(versao) + ": " + c.nome);
            // Each case starts without the parties registered by the one before; otherwise the
            // import would find them on file and add nothing.
            apagaRegistradas();
            // Has to follow the clean-up, which would delete these rows because they are flagged
            // importado = 1. Their ids, 961 and 962, lie below the 100000 from which the later
            // check of the registration columns starts, so that check passes over them.
            if (!c.antes.isEmpty())
                exec(c.antes);
            CteXml x;
            x.versao = QString::fromLatin1(versao);
            // Left alone, the emitter is the one already on file, which is why most cases add no
            // carrier row.
            if (!c.cnpjEmitente.isEmpty())
                x.cnpjEmitente = c.cnpjEmitente;
            x.antesDeAssinar = c.trocas;
            const QByteArray arquivo = importfx::cteProc(x);
            // Counted after the case's own SQL and right before the import, so that the
            // differences below are the import's work alone.
            const int entidades0 = entidades(), transportadoras0 = carriers();
            estagia(arquivo);
            EXPECT_EQ(entidades() - entidades0, c.entidades);
            EXPECT_EQ(carriers() - transportadoras0, c.transportadoras);
            for (const auto& [consulta, valor] : c.esperado) {
                // Despite its name, sql holds the value read back: the four words go to the
                // helpers with the punctuated CNPJ, and any other text is run as a query.
                const QString sql = consulta == QLatin1String("remetente")      ? entidade(kRemetente)
                                    : consulta == QLatin1String("destinatario") ? entidade(kDestinatario)
                                    : consulta == QLatin1String("emitente")     ? entidade(QStringLiteral("33.444.555/0001-66"))
                                    : consulta == QLatin1String("transportadora")
                                        ? transportadora(QStringLiteral("33.444.555/0001-66"))
                                        : value(consulta);
                EXPECT_EQ(sql, valor) << consulta.toStdString();
            }
            // What every registration writes.
            EXPECT_EQ(value(QStringLiteral(
                          "SELECT count(*) FROM talmo_ven.entidade WHERE importado = 1 AND id_entidade >= 100000 AND NOT"
                          " (data_cadastro = current_date AND aprovacao = 'S' AND usuario = session_user AND ativa = 1"
                          "  AND codigo_entidade = id_entidade AND gravar_senha_autenticacao_mail = 0"
                          "  AND documento_temporario = 0 AND simples_nacional = 0 AND inscricao_municipal IS NULL"
                          "  AND nao_contribuinte_icms = 0 AND parte_relacionada = 0)")),
                      QStringLiteral("0"));
            // The staging points at the parties on file.
            EXPECT_EQ(naBase(QStringLiteral(
                          "SELECT count(*) FROM talmo_fis.temp_cte t"
                          " JOIN talmo_ven.entidade em ON em.id_entidade = t.emitente_id_entidade"
                          " JOIN talmo_ven.entidade re ON re.id_entidade = t.remetente_id_entidade"
                          " JOIN talmo_ven.entidade de ON de.id_entidade = t.destinatario_id_entidade")),
                      QStringLiteral("1"));
            // The same file again registers nothing.
            const int entidades1 = entidades(), transportadoras1 = carriers();
            // The same bytes a second time, with the parties now on file from the first import;
            // both counts must stand still.
            estagia(arquivo);
            EXPECT_EQ(entidades(), entidades1);
            EXPECT_EQ(carriers(), transportadoras1);
        }
    }
    // The loop cleans up before each case, not after, so the rows of the last one are still there
    // and would be left to later tests.
    apagaRegistradas();
}

TEST_F(CteImportacaoPartesTest, AFailingCarrierInsertLeavesNeitherRowAndStagesNothing)
{
    // The trigger lets the entity insert through and refuses the carrier insert that follows,
    // which shows whether the two share a transaction. The function uses OR REPLACE because only
    // the trigger is dropped afterwards, so the function may still exist when the test runs again.
    exec(QStringLiteral(R"SQL(
CREATE OR REPLACE FUNCTION talmo_ven.teste_recusa_transportadora() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'transportadora recusada pelo teste'; END $$;
CREATE TRIGGER tg_teste_recusa_transportadora BEFORE INSERT ON talmo_ven.transportadora
  FOR EACH ROW EXECUTE FUNCTION talmo_ven.teste_recusa_transportadora();
)SQL"));
    CteXml c;
    // An emitter not on file, since only a new emitter leads to a carrier insert.
    c.cnpjEmitente = QStringLiteral("33444555000166");
    const QString caminho = escreve(QStringLiteral("novo_emitente.xml"), importfx::cteProc(c));
    const int entidades0 = entidades(), transportadoras0 = carriers();
    // Tells the session that an error is coming, so that it is collected for the checks below; it
    // is switched off again before the import that must succeed.
    session->errorsExpected = true;
    const Resultado r = importa(caminho, 2);
    // Dropped before the first ASSERT, which would leave the test on failure and keep the trigger
    // refusing carriers for whatever runs next.
    exec(QStringLiteral("DROP TRIGGER tg_teste_recusa_transportadora ON talmo_ven.transportadora;"));
    // The size is asserted because the next check reads the first error.
    ASSERT_EQ(session->errors.size(), 1);
    EXPECT_TRUE(session->errors.front().contains(QStringLiteral("transportadora recusada pelo teste")))
        << session->errors.front().toStdString();
    EXPECT_FALSE(r.revisaoMostrada);
    // Not even the sender and the recipient may remain: the count must equal the one taken before
    // the import, not merely lack the emitter.
    EXPECT_EQ(entidades(), entidades0);
    EXPECT_EQ(carriers(), transportadoras0);
    EXPECT_EQ(linhasEstagiadas(), 0);

    // The next import registers the emitter with its carrier row (and its other parties).
    session->errorsExpected = false;
    // The same file again, now without the trigger. The callback clicks B_Sair on the review
    // window, which would otherwise wait for a user.
    const Resultado outra = importa(caminho, 2, [](cte::TF_CteImportarArquivoXMLDetalhe& d, cte::TF_CteImportarArquivoXML&) {
        ui::testing::click(d.B_Sair);
    });
    EXPECT_TRUE(outra.revisaoMostrada);
    // Emitter, sender and recipient, measured from the count before the failed import: nothing
    // from that attempt was kept or counted twice.
    EXPECT_EQ(entidades() - entidades0, 3);
    // The first eleven characters cover the first two columns, enough to show that a linked
    // carrier row exists.
    EXPECT_EQ(transportadora(QStringLiteral("33.444.555/0001-66")).left(11), QStringLiteral("1|AAA 0000|"));
    EXPECT_EQ(linhasEstagiadas(), 1);
}

// Station B registers the file's new emitter while station A imports the same file: A waits for B's lock
// on the document's digits and finds B's party; one row.
TEST_F(CteImportacaoPartesTest, TwoStationsImportingOneNewPartyRegisterItOnce)
{
    CteXml c;
    c.cnpjEmitente = QStringLiteral("33444555000166");
    const QString caminho = escreve(QStringLiteral("duas_estacoes.xml"), importfx::cteProc(c));
    // Counts by digits alone, so a row would be found whether its CNPJ was stored with or without
    // punctuation.
    const QString conta =
        QStringLiteral("select count(*) from talmo_ven.entidade where talmo.so_numero(cpf_cnpj) = '33444555000166'");
    // Without this the final count of 1 could come from a row left by something else.
    ASSERT_EQ(value(conta), QStringLiteral("0"));
    db::Connection b(tests::conninfo());
    // The transaction is left open on purpose. The advisory lock lasts until it ends, and the
    // inserted row stays invisible to other sessions until the commit. The lock text is built from
    // the digits, so the import has to build the same text in order to wait on it.
    b.execScript(QStringLiteral(
        "BEGIN; SELECT pg_advisory_xact_lock(hashtext('TALMO_VEN.ENTIDADE ' || talmo.so_numero('33444555000166')));"
        "INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, importado) VALUES"
        " (97990, 97990, 'EMITENTE DA ESTACAO B', '33.444.555/0001-66', 1)"));
    // The import blocks the main thread while it waits for the lock, so the commit has to come
    // from another one. It is sent only once a session is seen waiting, which makes the overlap
    // certain and not a matter of timing. The commit releases the lock and makes the row visible
    // together. From here to the join, only this thread uses b.
    std::thread confirma([&] {
        tests::esperaUmaSessaoBloqueada(tests::conninfo());
        b.execScript(QStringLiteral("COMMIT"));
    });
    const Resultado r = importa(caminho, 2, [](cte::TF_CteImportarArquivoXMLDetalhe& d, cte::TF_CteImportarArquivoXML&) {
        ui::testing::click(d.B_Sair);
    });
    // The thread works on b by reference, so it must have finished before the test goes on to its
    // checks and b goes out of scope.
    confirma.join();
    EXPECT_TRUE(r.revisaoMostrada);
    // The one row is the one station B committed; a second would mean the import had not looked
    // again after getting the lock.
    EXPECT_EQ(value(conta), QStringLiteral("1"));
}

} // namespace
