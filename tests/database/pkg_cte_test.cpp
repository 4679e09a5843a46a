// The CTe package: captions, status-box colours, release and reopening, party data.
#include "tests/database/cte_fixture.h"
#include "tests/database/raw_connection.h"
#include <gtest/gtest.h>

using tests::RawConnection;

namespace {

// Shared by the two caption suites. The code is text in both; the emission form query casts it to
// numeric.
struct Caption {
    const char* code; // nullptr: null
    const char* text;
};

// An empty class, but needed: the suite takes its name from it, and INSTANTIATE_TEST_SUITE_P ties
// its cases to that name. EmissionFormCaption is separate so that its codes do not run through
// this query.
class SituationCaption : public ::testing::TestWithParam<Caption> { };

TEST_P(SituationCaption, NamesTheLetter)
{
    RawConnection conn;
    const Caption c = GetParam();
    // The caption is read through substr and trim, so blanks around it would not fail the case.
    EXPECT_EQ(conn.value("select trim(substr(pkg_cte.descricao_situacao($1), 1, 100))",
                         {c.code ? QString::fromLatin1(c.code) : QString()}),
              QString::fromUtf8(c.text));
}

// A null letter must read the same as D: a CTe without a situation counts as being typed.
INSTANTIATE_TEST_SUITE_P(Cases, SituationCaption,
                         ::testing::Values(Caption{"A", "Autorizado"}, Caption{"C", "Cancelado"},
                                           Caption{"G", "Denegado"}, Caption{"D", "Digitação"},
                                           Caption{nullptr, "Digitação"}, Caption{"P", "Processamento"},
                                           Caption{"E", "Encerrado"}));

class EmissionFormCaption : public ::testing::TestWithParam<Caption> { };

TEST_P(EmissionFormCaption, NamesTheForm)
{
    RawConnection conn;
    const Caption c = GetParam();
    // A null code gives an empty text here, with no default form, unlike the null situation above.
    EXPECT_EQ(conn.value("select pkg_cte.descricao_forma_emissao($1::numeric)",
                         {c.code ? QString::fromLatin1(c.code) : QString()}),
              QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(Cases, EmissionFormCaption,
                         ::testing::Values(Caption{"1", "Normal"}, Caption{"2", "EPEC"}, Caption{"3", "NFF"},
                                           Caption{"5", "FS-DA"}, Caption{"7", "SVC-RS"}, Caption{"8", "SVC-SP"},
                                           Caption{nullptr, ""}));

// A status letter with the caption and the colour name expected for it. The colour is compared as
// plain text, such as "clBlue".
struct StatusBox {
    const char* letter;
    const char* caption;
    const char* colour;
};

class StatusBoxes : public ::testing::TestWithParam<StatusBox> { };

TEST_P(StatusBoxes, GiveCaptionAndColourName)
{
    RawConnection conn;
    const StatusBox c = GetParam();
    // CALL returns the procedure's output parameters as a single row, read here by parameter name;
    // renaming situacao or cor_label in the procedure would break these lookups. The null only
    // holds the place of the second argument.
    const auto row = conn.row("call pkg_cte.descricao_situacao_telas($1, null)", {QString::fromLatin1(c.letter)});
    EXPECT_EQ(row.value("situacao"), QString::fromUtf8(c.caption));
    EXPECT_EQ(row.value("cor_label"), QString::fromLatin1(c.colour));
}

// "Denegado" belongs to the letter R here, while descricao_situacao is tested with G for the same
// caption.
INSTANTIATE_TEST_SUITE_P(Cases, StatusBoxes,
                         ::testing::Values(StatusBox{"D", "Digitação", "clBlack"},
                                           StatusBox{"A", "Autorizado", "clBlue"}, StatusBox{"C", "Cancelado", "clRed"},
                                           StatusBox{"R", "Denegado", "clPurple"}));

} // namespace

// One procedure does both jobs: fechado goes from 0 to 1 on the first call and back to 0 on the
// second. Only reopening is refused for the authorized CTe.
TEST(PkgCte, FecharReabrirTogglesATypedCteAndKeepsASentOneClosed)
{
    RawConnection conn;
    tests::insertCte(conn, 1201, "D", 0);
    // Called once with a named argument and a cast, then by position with a plain literal, so both
    // the parameter name p_id_cte and the implicit conversion are covered.
    conn.exec("call pkg_cte.fechar_reabrir_cte(p_id_cte => $1::numeric)", {"1201"});
    EXPECT_EQ(conn.value("select fechado from talmo_fis.cte where id_cte = 1201"), "1");
    conn.exec("call pkg_cte.fechar_reabrir_cte(1201)");
    EXPECT_EQ(conn.value("select fechado from talmo_fis.cte where id_cte = 1201"), "0");

    tests::insertCte(conn, 1202, "A", 1);
    EXPECT_TRUE(conn.error("call pkg_cte.fechar_reabrir_cte(1202)")
                    .contains("O CTe nº 1202 não pode ser reaberto: sua situação é \"Autorizado\"."));
    // The refusal must leave the flag as it was; the message alone would not show that.
    EXPECT_EQ(conn.value("select fechado from talmo_fis.cte where id_cte = 1202"), "1");
    EXPECT_TRUE(conn.error("call pkg_cte.fechar_reabrir_cte(99999)").contains("CTe 99999 não encontrado."));
}

TEST(PkgCte, DescricaoEquipamentoGivesDescriptionAndPlate)
{
    RawConnection conn;
    // There is no "on conflict" here, so 951 and 952 must not exist yet. 953 is left out to test
    // an unknown key.
    conn.exec("insert into talmo_fro.equipamento (codigo_equipamento, descricao, numero_placa) "
              "values (951, 'CAVALO MECANICO', 'ABC1D23'), (952, 'EMPILHADEIRA', null)");
    EXPECT_EQ(conn.value("select substr(talmo_fro.descricao_equipamento(951), 1, 30)"), "CAVALO MECANICO - ABC1D23");
    // Without a plate the separator " - " goes too. The unknown key below gives null, which
    // coalesce turns into a word that cannot be mistaken for an empty text.
    EXPECT_EQ(conn.value("select talmo_fro.descricao_equipamento(952)"), "EMPILHADEIRA");
    EXPECT_EQ(conn.value("select coalesce(talmo_fro.descricao_equipamento(953), 'null')"), "null");
}

namespace {

// Parties with a main address, a delivery place and a rural property.
void insertParties(const RawConnection& conn)
{
    // Cities come first, then entities, clients, and last the places and the property that refer
    // to them. "on conflict do nothing" lets the function run again over rows that are already
    // there.
    conn.exec("insert into talmo_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge) values "
              "(961, 961, 'DOURADOS', 'MS', 5003702), (962, 962, 'CAMPINAS', 'SP', 3509502) on conflict do nothing");
    // The first name is padded to 80 characters so that the cut to 60 can be seen. 961 is a
    // company with a CNPJ and 962 a person with a CPF, both kept in the same cpf_cnpj column.
    conn.exec(
        "insert into talmo_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, tipo_pessoa, cpf_cnpj, "
        "rg_inscricao, endereco, numero, bairro, id_cidade, cep, telefone, email) values "
        "(961, 961, rpad('SUPERMERCADOS PAULISTA LTDA ', 80, 'X'), 'PAULISTA', 'J', '36.789.123/0001-09', "
        "'110042490114', 'RUA A', '10', 'CENTRO', 961, '79800-000', '(67) 3422-1000', 'compras@paulista.com.br'), "
        "(962, 962, 'JOAO DA SILVA', null, 'F', '123.456.789-09', '1234567', 'RUA B', '20', 'VILA', 961, "
        "'79800-001', '(67) 99876-5432', null) on conflict do nothing");
    conn.exec("insert into talmo_fin.cliente (codigo_cliente, id_entidade) values (961, 961), (962, 962) "
              "on conflict do nothing");
    conn.exec(
        "insert into talmo_fin.local_entrega (sequencial_local_entrega, codigo_cliente, cep, endereco, numero, "
        "bairro, cidade, uf, codigo_cidade, telefone) values "
        "(961, 961, '13010-000', 'RUA BARAO DE JAGUARA', '1450', 'CENTRO', 'CAMPINAS', 'SP', 962, '1932319000'), "
        "(962, 962, '13010-001', 'RUA OUTRA', '1', 'CENTRO', 'CAMPINAS', 'SP', 962, null) on conflict do nothing");
    // The property belongs to entity 962 and is inserted without a phone, which is what brings out
    // the fallback to the entity's number.
    conn.exec(
        "insert into talmo_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, inscricao_produtor, "
        "cep, endereco, numero, bairro, id_cidade) values "
        "(961, 962, 'FAZENDA SANTA RITA', '283999888', '79800-900', 'RODOVIA MS-156 KM 12', 'S/N', 'ZONA RURAL', 961) "
        "on conflict do nothing");
}

// Calls the procedure with blanks in the places of the values it fills and returns them keyed by
// parameter name. kind is 0 for the main address, 1 for a delivery place and 2 for a rural
// property; a null QString means no place or property was chosen. The arguments go by position, so
// a parameter added to the procedure must be added here and in the direct call for entity 969.
QHash<QString, QString> partyData(const RawConnection& conn, const QString& entity, const QString& kind,
                                  const QString& place, const QString& property)
{
    return conn.row("call pkg_cte.buscadadosentidade($1::numeric, '', '', '', '', '', '', '', '', '', '', '', '', '', "
                    "'', '', '', '', '', $2::numeric, $3::numeric, $4::numeric, '')",
                    {entity, kind, place, property});
}

} // namespace

TEST(PkgCte, BuscaDadosEntidadeGivesTheAddressOfTheKindAsked)
{
    RawConnection conn;
    insertParties(conn);

    auto main = partyData(conn, "961", "0", QString(), QString());
    EXPECT_EQ(main.value("p_razaosocial").size(), 60); // cut to the layout's width
    EXPECT_EQ(main.value("p_cnpj"), "36.789.123/0001-09");
    // The document goes to the output that fits the type of person and the other stays blank;
    // entity 962 below shows the reverse.
    EXPECT_EQ(main.value("p_cpf"), "");
    EXPECT_EQ(main.value("p_inscricao"), "110042490114");
    EXPECT_EQ(main.value("p_endereco"), "RUA A");
    EXPECT_EQ(main.value("p_nomecidade"), "DOURADOS");
    EXPECT_EQ(main.value("p_uf"), "MS");
    EXPECT_EQ(main.value("p_cidade_ibge"), "5003702");
    // Agrees with the first two digits of the municipality code 5003702, which in IBGE codes stand
    // for the state.
    EXPECT_EQ(main.value("p_uf_ibge"), "50");
    EXPECT_EQ(main.value("p_nome_pais"), "BRASIL");
    EXPECT_EQ(main.value("p_pais_ibge"), "1058");
    // Only the digits are left of "(67) 3422-1000".
    EXPECT_EQ(main.value("p_fone"), "6734221000");
    EXPECT_EQ(main.value("p_email"), "compras@paulista.com.br");
    EXPECT_EQ(main.value("p_tipo_endereco"), "0");
    // No place was passed, and the id comes back as 0 instead of null.
    EXPECT_EQ(main.value("p_id_local_entrega"), "0");

    auto place = partyData(conn, "961", "1", "961", QString());
    EXPECT_EQ(place.value("p_endereco"), "RUA BARAO DE JAGUARA");
    EXPECT_EQ(place.value("p_numero"), "1450");
    EXPECT_EQ(place.value("p_cep"), "13010-000");
    // The city comes from the place's own city, 962, and not from the entity's, which is DOURADOS.
    EXPECT_EQ(place.value("p_nomecidade"), "CAMPINAS");
    EXPECT_EQ(place.value("p_uf"), "SP");
    EXPECT_EQ(place.value("p_cidade_ibge"), "3509502");
    EXPECT_EQ(place.value("p_fone"), "1932319000");
    EXPECT_EQ(place.value("p_tipo_endereco"), "1");
    EXPECT_EQ(place.value("p_id_local_entrega"), "961");

    // A place of another customer (or none chosen yet) gives the main address; the kind stays.
    auto foreign = partyData(conn, "961", "1", "962", QString());
    EXPECT_EQ(foreign.value("p_endereco"), "RUA A");
    EXPECT_EQ(foreign.value("p_tipo_endereco"), "1");
    // 0 and not the 962 that was asked for, so the id returned agrees with the main address given.
    EXPECT_EQ(foreign.value("p_id_local_entrega"), "0");

    auto farm = partyData(conn, "962", "2", QString(), "961");
    EXPECT_EQ(farm.value("p_cpf"), "123.456.789-09");
    EXPECT_EQ(farm.value("p_cnpj"), "");
    EXPECT_EQ(farm.value("p_inscricao"), "283999888"); // the producer's registration
    EXPECT_EQ(farm.value("p_rg"), "1234567");
    EXPECT_EQ(farm.value("p_endereco"), "RODOVIA MS-156 KM 12");
    EXPECT_EQ(farm.value("p_cep"), "79800-900");
    EXPECT_EQ(farm.value("p_fone"), "67998765432"); // the entity's phone when the property has none
    EXPECT_EQ(farm.value("p_id_propriedade_rural"), "961");

    // An unknown entity raises an error; it does not return a row of blanks.
    EXPECT_TRUE(conn.error("call pkg_cte.buscadadosentidade(969, '', '', '', '', '', '', '', '', '', '', '', '', '', "
                           "'', '', '', '', '', 0, null, null, '')")
                    .contains("Entidade 969 não cadastrada."));
}
