// The web service's client: the address catalogue, the identification headers as the fake sees them, the
// protocol error, the field maps' conversion, the bodies with their instruction messages, escape decoding
// and the history.
#include "finance/slips/plugboleto/de_dados_para_json.h"
#include "tests/finance/slips/plugboleto/plugboleto_fixture.h"
#include "platform/net/service_error.h"
#include "platform/sys/json.h"
#include "platform/ui/rich_log.h"
#include <QColor>

using namespace finance::slips;

namespace {

// Gives the four hosts different names, so an address built on the wrong host can't pass for the
// right one. Only the hosts and the protocol are set, because the catalogue tests compare
// addresses and send nothing.
PlugBoletoSettings ajustesCatalogo(bool https = true)
{
    PlugBoletoSettings s;
    s.hostProducao = QStringLiteral("api.prod");
    s.hostHomologacao = QStringLiteral("api.homolog");
    s.hostImpressaoProducao = QStringLiteral("pdf.prod");
    s.hostImpressaoHomologacao = QStringLiteral("pdf.homolog");
    s.https = https;
    return s;
}

// Returns whatever the text parses to, not just an object: the slip body arrives here as an array.
sys::json::Value objetoDe(const QByteArray& texto) { return sys::json::parse(texto); }

// The marker "<ausente>" keeps a missing member apart from one holding an empty text. A comparison
// with QString() therefore passes only if the member is there and empty.
QString membro(const sys::json::Value& o, const char* nome)
{
    const sys::json::Value* v = o.find(QString::fromLatin1(nome));
    return v ? v->text() : QStringLiteral("<ausente>");
}

} // namespace

// Runs the address functions through member pointers, so a new service needs only one more row in
// the table. Each row is checked under four values of Producao.
TEST(PlugBoletoCatalogo, HostsByEnvironmentAndPaths)
{
    struct Caso {
        QString (TServicosPlugBoleto::*funcao)() const;
        bool impressao;  // the print-file host
        // When false, the homologation host is expected whatever Producao holds.
        bool escolhido;  // follows Producao
        const char* caminho;
    };
    // The two flags are independent. ProtocoloPDF uses the print host and follows Producao;
    // AlteraConvenioConta uses the print host but is pinned to pdf.homolog even under "1". A path
    // ending in a slash is compared with that slash, since callers append an identifier straight
    // after it.
    const std::vector<Caso> casos{
        {&TServicosPlugBoleto::IncluiServicoBoleto, false, true, "/api/v1/boletos/lote"},
        {&TServicosPlugBoleto::ConsultaBoleto, false, true, "/api/v1/boletos"},
        {&TServicosPlugBoleto::SolicitandoPDF, false, true, "/api/v1/boletos/impressao/lote"},
        {&TServicosPlugBoleto::ProtocoloPDF, true, true, "/api/v1/boletos/impressao/lote/"},
        {&TServicosPlugBoleto::DescartaServicoBoleto, false, true, "/api/v1/boletos/descarta/lote"},
        {&TServicosPlugBoleto::GeraArquivoRemessa, false, false, "/api/v1/remessas/lote"},
        {&TServicosPlugBoleto::GeraArquivoRemessaAlteracao, false, false, "/api/v1/boletos/altera/lote"},
        {&TServicosPlugBoleto::GeraArquivoRemessaBaixa, false, false, "/api/v1/boletos/baixa/lote"},
        {&TServicosPlugBoleto::ConsultaRemessaAlteracao, false, false, "/api/v1/boletos/altera/lote/"},
        {&TServicosPlugBoleto::ConsultaRemessaBaixa, false, false, "/api/v1/boletos/baixa/lote/"},
        {&TServicosPlugBoleto::IncluiContaCorrente, false, false, "/api/v1/cedentes/contas"},
        {&TServicosPlugBoleto::AlteraContaCorrente, false, false, "/api/v1/cedentes/contas/"},
        {&TServicosPlugBoleto::IncluiConvenioConta, false, false, "/api/v1/cedentes/contas/convenios"},
        {&TServicosPlugBoleto::AlteraConvenioConta, true, false, "/api/v1/cedentes/contas/convenios/"},
        {&TServicosPlugBoleto::UploadArquivoRetornoRemessa, false, false, "/api/v1/retornos"},
        {&TServicosPlugBoleto::ConsultaArquivoRetornoRemessa, false, false, "/api/v1/retornos/"},
    };
    for (const char* producao : {"1", "0", "", "x"}) {
        TServicosPlugBoleto s(ajustesCatalogo());
        s.Producao = QString::fromLatin1(producao);
        for (const Caso& c : casos) {
            const bool prod = c.escolhido && s.Producao == QLatin1String("1");
            const QString host = QString::fromLatin1(c.impressao ? (prod ? "pdf.prod" : "pdf.homolog")
                                                                 : (prod ? "api.prod" : "api.homolog"));
            EXPECT_EQ((s.*c.funcao)(), QStringLiteral("https://") + host + QLatin1String(c.caminho))
                << "Producao \"" << producao << "\" " << c.caminho;
        }
    }
}

// Turning https off changes the protocol of the inclusion and print addresses, while the discard
// address keeps https under the same settings object.
TEST(PlugBoletoCatalogo, PlainHttpOnlyWhenTheInstallationSaysSoAndTheDiscardStaysHttps)
{
    TServicosPlugBoleto s(ajustesCatalogo(false));
    s.Producao = QStringLiteral("1");
    EXPECT_EQ(s.IncluiServicoBoleto(), QStringLiteral("http://api.prod/api/v1/boletos/lote"));
    EXPECT_EQ(s.DescartaServicoBoleto(), QStringLiteral("https://api.prod/api/v1/boletos/descarta/lote"));
    // The download address takes the protocol directly.
    EXPECT_EQ(s.ProtocoloPDF() + QStringLiteral("P77"), QStringLiteral("http://pdf.prod/api/v1/boletos/impressao/lote/P77"));
}

// Writes the same file twice and reads it by path each time, first with most keys left out and
// then with a value that is refused.
TEST(PlugBoletoAjustes, DefaultsAndRefusals)
{
    QTemporaryDir d;
    const QString caminho = d.filePath(QStringLiteral("i.ini"));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Sets only one host and the token, so the https flag and both timeouts checked below have to
    // come from the defaults. The colon in "a:1" must survive as part of the host value.
    f.write("[PlugBoleto]\nHostProducao=a:1\nTokenSoftwareHouse=segredo\n");
    // Closing flushes the buffered text to disk; fromFile opens the path on its own and could
    // otherwise read an empty file.
    f.close();
    const PlugBoletoSettings s = PlugBoletoSettings::fromFile(caminho);
    EXPECT_TRUE(s.https);
    EXPECT_EQ(s.hostProducao, QStringLiteral("a:1"));
    EXPECT_EQ(s.tokenSoftwareHouse, QStringLiteral("segredo"));
    EXPECT_EQ(s.timeouts.connect, std::chrono::milliseconds(10'000));
    EXPECT_EQ(s.timeouts.reply, std::chrono::milliseconds(30'000));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // After the truncation this is the file's only key. Loading it must throw instead of quietly
    // falling back to a default.
    f.write("[PlugBoleto]\nHttps=sim\n");
    f.close();
    EXPECT_THROW(PlugBoletoSettings::fromFile(caminho), std::invalid_argument);
}

// Checks the identification headers on both sides: in the client's own list and in the request the
// fake received.
TEST_F(PlugBoletoTest, HeadersAsTheServiceSeesThem)
{
    struct Caso {
        const char* sql;
        const char* cedente;
    };
    // An empty cnpj and a missing cnpj column are different cases. The empty one is sent as empty;
    // only the missing column brings in the fallback 99888777000166. A formatted number keeps its
    // punctuation.
    const std::vector<Caso> casos{
        {"SELECT '12.345.678/0001-90'::varchar AS cnpj", "12.345.678/0001-90"},
        {"SELECT ''::varchar AS cnpj", ""},
        {"SELECT 1 AS outra", "99888777000166"},
    };
    for (const Caso& c : casos) {
        // Drops the previous case's request, so that the count of one below belongs to this case
        // alone.
        fake->clearRequests();
        auto q = consulta(QString::fromLatin1(c.sql));
        auto cliente = CriarHttpPlugBoleto(*q);
        TServicosPlugBoleto s;
        DefinirAmbientePlugBoleto(*q, s);
        cliente->post(s.IncluiServicoBoleto(), "[]");
        const auto r = fake->requests();
        // Stops the test here if nothing arrived, because the lines below index r[0].
        ASSERT_EQ(r.size(), 1u) << c.sql;
        EXPECT_EQ(r[0].status, 200);
        EXPECT_EQ(r[0].headers.at(QStringLiteral("cnpj-sh")), QLatin1String(kCnpjSh));
        EXPECT_EQ(r[0].headers.at(QStringLiteral("token-sh")), QLatin1String(kToken));
        // The beneficiary header is expected last in the client's list. This is where the empty
        // case is really proved, since the fake can't show a header sent empty.
        EXPECT_EQ(cliente->cabecalhos().back(), std::make_pair(QByteArray("cnpj-cedente"), QByteArray(c.cedente)));
        // The fake's HTTP library leaves out a header sent empty ("cnpj-cedente:" on the wire).
        const auto cedente = r[0].headers.find(QStringLiteral("cnpj-cedente"));
        // A header the fake doesn't report reads as an empty text, so one comparison serves the
        // empty case and the filled ones.
        EXPECT_EQ(cedente == r[0].headers.end() ? QString() : cedente->second, QLatin1String(c.cedente)) << c.sql;
        if (*c.cedente)
            EXPECT_NE(cedente, r[0].headers.end()) << c.sql;
        EXPECT_EQ(r[0].headers.at(QStringLiteral("content-type")), QStringLiteral("application/json; charset=utf-8"));
        EXPECT_EQ(r[0].headers.count(QStringLiteral("authorization")), 0u);
    }
}

// Covers the column holding "1", holding "0" and missing. PostgreSQL folds the unquoted
// CONTA_HOMOLOGADA to lower case, so the second query delivers the same column name as the first.
TEST_F(PlugBoletoTest, EnvironmentFromTheApprovedAccountColumn)
{
    TServicosPlugBoleto s;
    DefinirAmbientePlugBoleto(*consulta(QStringLiteral("SELECT '1'::varchar AS conta_homologada")), s);
    EXPECT_EQ(s.Producao, QStringLiteral("1"));
    DefinirAmbientePlugBoleto(*consulta(QStringLiteral("SELECT '0'::varchar AS CONTA_HOMOLOGADA")), s);
    EXPECT_EQ(s.Producao, QStringLiteral("0"));
    // Starts from "1", so the "0" expected next proves that a missing column overwrites the
    // environment and doesn't just leave the earlier value.
    s.Producao = QStringLiteral("1");
    DefinirAmbientePlugBoleto(*consulta(QStringLiteral("SELECT 1 AS outra")), s);
    EXPECT_EQ(s.Producao, QStringLiteral("0"));
}

TEST_F(PlugBoletoTest, AWrongTokenIsTheProtocolErrorWithoutTheTokenInAnyText)
{
    // The service echoes what it got: the client's texts must not show it.
    fake->setAnswers(QStringLiteral("POST /api/v1/boletos/lote"),
                     {{peers::FakePlugBoleto::Answer::Status, 401,
                       QByteArray("{\"_mensagem\":\"token-sh ") + kToken + " recusado\"}"}});
    auto q = consulta(QStringLiteral("SELECT 1 AS outra"));
    auto cliente = CriarHttpPlugBoleto(*q);
    try {
        cliente->post(TServicosPlugBoleto().IncluiServicoBoleto(), "[]");
        // Reached only if the post returned normally; without it a client that ignored the 401
        // would pass.
        FAIL() << "no error";
    } catch (const PlugBoletoErroProtocolo& e) {
        EXPECT_EQ(e.status(), 401);
        // The token is looked for in each text the exception offers: the body, the message and
        // what(). A text added to the exception needs the same check.
        EXPECT_FALSE(e.corpo().contains(QLatin1String(kToken)));
        EXPECT_FALSE(e.mensagem().contains(QLatin1String(kToken)));
        EXPECT_FALSE(QString::fromStdString(e.what()).contains(QLatin1String(kToken)));
        // The rest of the service's answer must still be there. This shows that the token was
        // taken out of the body and not that the whole body was dropped.
        EXPECT_TRUE(e.corpo().contains(QStringLiteral("recusado")));
    }

    // The real refusal of a wrong token.
    PlugBoletoSettings s = PlugBoletoSettings::installation();
    // Only the token differs from the installation's settings. The scripted answer above is for
    // the POST, so the 401 to this GET comes from the fake's own handling of the request.
    s.tokenSoftwareHouse = QStringLiteral("ffffffffffffffffffffffffffffffff");
    auto errado = CriarHttpPlugBoleto(*q, s);
    try {
        errado->get(TServicosPlugBoleto(s).ConsultaBoleto() + QStringLiteral("?IdIntegracao=x"));
        FAIL() << "no error";
    } catch (const PlugBoletoErroProtocolo& e) {
        EXPECT_EQ(e.status(), 401);
        EXPECT_FALSE(e.mensagem().contains(s.tokenSoftwareHouse));
    }
}

// In HTTP a CR LF ends a header line, so the text after it would be read as a header of its own.
// The refusal comes when the client is created, before there is any request to send.
TEST_F(PlugBoletoTest, ABeneficiaryWithALineBreakNeverReachesAHeader)
{
    // The doubled backslashes leave \r\n in the SQL text, and PostgreSQL's E'' string turns them
    // into the two real control characters.
    auto q = consulta(QStringLiteral("SELECT E'12345678000190\\r\\nX-Injetado: 1'::varchar AS cnpj"));
    EXPECT_THROW(CriarHttpPlugBoleto(*q), net::ServiceError);
    EXPECT_TRUE(fake->requests().empty());
}

TEST_F(PlugBoletoTest, AStalledServiceEndsAtTheReplyTimeout)
{
    // The short timeout is written before the client is created and keeps the test from waiting
    // out the 30-second default.
    escreverAjustes(QStringLiteral("ReplyTimeout=1\n"));
    fake->setAnswers(QStringLiteral("GET /api/v1/boletos"), {{peers::FakePlugBoleto::Answer::Stall}});
    auto q = consulta(QStringLiteral("SELECT 1 AS outra"));
    auto cliente = CriarHttpPlugBoleto(*q);
    try {
        cliente->get(TServicosPlugBoleto().ConsultaBoleto() + QStringLiteral("?IdIntegracao=a"));
        FAIL() << "no error";
    } catch (const net::ServiceError& e) {
        // The kind is compared because other failures also arrive as ServiceError; a refused
        // connection must not pass as a timeout.
        EXPECT_EQ(e.kind(), net::ServiceError::Kind::Timeout) << e.message().toStdString();
    }
}

// Converts one row field by field and compares the JSON produced for each pairing of column and
// type, including missing columns, empty values and types that don't fit.
TEST_F(PlugBoletoTest, ConversionPerType)
{
    // One row serves all the cases. PostgreSQL returns these names in lower case while most cases
    // ask in upper case, so the column lookup has to ignore case. FALTA is deliberately not
    // selected.
    auto q = consulta(QStringLiteral(
        "SELECT 'Ágata Ávila'::varchar AS nome, 'ágata'::varchar AS minuscula, to_date('05/03/2027','DD/MM/YYYY') AS dia, "
        "1250.5::float8 AS dobro, 1250.5::numeric(15,2) AS decimal, 7::int AS inteiro, 'x'::varchar AS texto, "
        "'true'::varchar AS verdade, true AS logico, ''::varchar AS vazio, "
        "to_timestamp('05/03/2027 14:30:15','DD/MM/YYYY HH24:MI:SS')::timestamp(0) AS momento, 'abc'::varchar AS ruim"));
    struct Caso {
        const char* coluna;
        TJSONTipoCampo tipo;
        // A nullptr expects the member to be left out, whereas the text "null" expects the member
        // to be present with a JSON null.
        const char* esperado; // the member's JSON text; nullptr: no member
    };
    using T = TJSONTipoCampo;
    // A missing column still yields a member: "" for text, 0 for money and numbers, false for
    // booleans, null for dates. Money is a string with a point for thousands, 1250.5 giving
    // "1.250,50", but the missing one is the number 0. An integer column asked as money, or a text
    // asked as numeric, gives no member. In text fields the capital Á loses its accent and the
    // lower-case á keeps it.
    const std::vector<Caso> casos{
        {"NOME", T::tpString, "\"Agata Avila\""},
        {"minuscula", T::tpString, "\"ágata\""},
        {"DIA", T::tpString, "\"05/03/2027\""},
        {"MOMENTO", T::tpString, "\"05/03/2027 14:30:15\""},
        {"FALTA", T::tpString, "\"\""},
        {"DOBRO", T::tpMoney, "\"1.250,50\""},
        {"DECIMAL", T::tpMoney, "\"1.250,50\""},
        {"INTEIRO", T::tpMoney, nullptr},
        {"FALTA", T::tpMoney, "0"},
        {"INTEIRO", T::tpNumeric, "7"},
        {"TEXTO", T::tpNumeric, nullptr},
        {"FALTA", T::tpNumeric, "0"},
        {"INTEIRO", T::tpInteger, "7"},
        {"FALTA", T::tpInteger, "0"},
        {"VERDADE", T::tpBoolean, "true"},
        {"LOGICO", T::tpBoolean, "true"},
        {"FALTA", T::tpBoolean, "false"},
        {"DIA", T::tpDate, "\"05-03-2027\""},
        {"VAZIO", T::tpDate, "null"},
        {"FALTA", T::tpDate, "null"},
        {"MOMENTO", T::tpDateTime, "\"05-03-2027T14:30:15.000\""},
        {"FALTA", T::tpDateTime, "null"},
    };
    for (const Caso& c : casos) {
        // A map with a single entry and a fresh object isolate the case, so no other field can
        // supply the member "m".
        MapaCamposPlugBoleto mapa{{QString::fromLatin1(c.coluna),
                                   TDeDadosParaJSON(QString::fromLatin1(c.coluna), QStringLiteral("m"), c.tipo)}};
        sys::json::Value o = sys::json::Value::object();
        ConverterLinhaPlugBoleto(*q, mapa, o);
        const sys::json::Value* m = o.find(QStringLiteral("m"));
        if (!c.esperado) {
            EXPECT_EQ(m, nullptr) << c.coluna << " " << int(c.tipo);
            continue;
        }
        // Must stop the test on a null pointer, since the next line dereferences it.
        ASSERT_NE(m, nullptr) << c.coluna << " " << int(c.tipo);
        // Comparing the written JSON also checks the type: the number 0 and the string "0" would
        // have the same text but are written differently.
        EXPECT_EQ(sys::json::write(*m), QByteArray(c.esperado)) << c.coluna << " " << int(c.tipo);
    }
    // A text that is no integer, truth value or date: the dataset's conversion error.
    for (T tipo : {T::tpInteger, T::tpBoolean, T::tpDate}) {
        // Here the conversion raises, unlike tpNumeric above, where a text that is no number just
        // leaves the member out.
        MapaCamposPlugBoleto mapa{{QStringLiteral("RUIM"), TDeDadosParaJSON(QStringLiteral("RUIM"), QStringLiteral("m"), tipo)}};
        sys::json::Value o = sys::json::Value::object();
        EXPECT_ANY_THROW(ConverterLinhaPlugBoleto(*q, mapa, o)) << int(tipo);
    }
}

// Pins entries by position, so inserting or removing a field in the middle of the map shifts the
// indexes checked here and fails the test.
TEST_F(PlugBoletoTest, TheSlipMapInOrder)
{
    const MapaCamposPlugBoleto& m = CamposBoletoPlugBoleto();
    // Has to hold before the indexing below, which goes up to 58, the last of 59 entries.
    ASSERT_EQ(m.size(), 59u);
    EXPECT_EQ(m[22].campo.NomeColunaAPI(), QStringLiteral("TituloValor"));
    EXPECT_EQ(m[22].campo.TipoDoCampoJSON(), TJSONTipoCampo::tpMoney);
    EXPECT_EQ(m[37].campo.NomeColunaAPI(), QStringLiteral("titulocodprotesto"));
    // This entry has no dataset column behind it; its column name is empty.
    EXPECT_TRUE(m[25].campo.NomeColunaDataSet().isEmpty());
    EXPECT_EQ(m[58].campo.TipoDoCampoJSON(), TJSONTipoCampo::tpBoolean);
    EXPECT_EQ(CamposCedentePlugBoleto().size(), 11u);
    EXPECT_EQ(CamposContaPlugBoleto().size(), 10u);
    EXPECT_EQ(CamposConvenioPlugBoleto().size(), 15u);
    // In these three maps the entries carry a key but neither a dataset column nor an API name.
    // Filling one in makes this check fail and print the key.
    for (const auto* mapa : {&CamposCedentePlugBoleto(), &CamposContaPlugBoleto(), &CamposConvenioPlugBoleto()})
        for (const EntradaMapaPlugBoleto& e : *mapa)
            EXPECT_TRUE(e.campo.NomeColunaDataSet().isEmpty() && e.campo.NomeColunaAPI().isEmpty()) << qPrintable(e.chave);
}

// Builds the whole body for one slip per case and checks the converted fields together with the
// instruction messages cut from the slip's note.
TEST_F(PlugBoletoTest, TheInclusionBodyWithItsMessages)
{
    struct Caso {
        const char* observacao;
        std::vector<const char*> mensagens;
    };
    // 89 letters and a period make 90 characters. The period is the last one, so the cut to 70
    // loses it and leaves only letters.
    const QString noventa = QString(89, u'x') + u'.';
    // A message is a sentence closed by a period: the unclosed tail "Sem ponto final" is dropped,
    // and a text without periods gives none. At most eight are kept, so "Nove." is lost. With zero
    // protest days the marker vanishes, giving "Antes depois.". The query below selects no
    // invoice, order or customer number, so 5001 and 2 must be found through title 20001. Unlike
    // the text fields, the messages lose lower-case accents too, "Não" becoming "Nao".
    const std::vector<Caso> casos{
        {"Não receber após o vencimento. Multa de R$ <valor_multa>. Sem ponto final", {"Nao receber apos o vencimento.", "Multa de R$ 12,50."}},
        {"Um. Dois. Três. Quatro. Cinco. Seis. Sete. Oito. Nove.", {"Um.", "Dois.", "Tres.", "Quatro.", "Cinco.", "Seis.", "Sete.", "Oito."}},
        {"Sem frase alguma", {}},
        {"", {}},
        {"Antes <dias protesto>depois.", {"Antes depois."}},
        {"Nota <numero nota> pedido <numero pedido> cliente <codigo cliente>.", {"Nota 5001 pedido 5001 cliente 2."}},
    };
    for (const Caso& c : casos) {
        // Created anew for each case, because building the body reads the dataset to its end.
        auto boletos = consulta(QStringLiteral(
            "SELECT 20001::numeric AS sequencial_titulo_receber, 'Ágata Transportes'::varchar AS nome_cliente, "
            "1250.5::float8 AS valor, 12.5::float8 AS valor_multa, 0::numeric AS dias_protesto, "
            "0::numeric AS desconto_abatimento, '53678'::varchar AS conta_corrente_default"));
        db::Query observacao;
        // The cast gives the parameter a definite type in PostgreSQL. The query is only prepared
        // here and not opened; that is left to MontarJsonBoletos.
        observacao.setSql(QStringLiteral("SELECT CAST(:OBS AS text) AS observacao_boleto"));
        // Binding the note as a parameter lets it hold quotes or any other character without
        // touching the SQL.
        observacao.paramByName(QStringLiteral("OBS")).setValue(QString::fromUtf8(c.observacao));
        const sys::json::Value lista = objetoDe(MontarJsonBoletos(*boletos, CamposBoletoPlugBoleto(), observacao));
        ASSERT_TRUE(lista.isArray());
        ASSERT_EQ(lista.size(), 1);
        const sys::json::Value& o = lista.at(0);
        EXPECT_TRUE(boletos->eof());
        EXPECT_EQ(membro(o, "SacadoNome"), QStringLiteral("Agata Transportes"));
        EXPECT_EQ(membro(o, "TituloValor"), QStringLiteral("1.250,50"));
        // The query has no column for this field, yet the member must be present and empty; a
        // missing one would read "<ausente>".
        EXPECT_EQ(membro(o, "SacadoEnderecoNumero"), QString());
        EXPECT_EQ(membro(o, "CedenteContaNumero"), QStringLiteral("53678"));
        // Checks only that the member is a boolean; its value is not compared.
        EXPECT_EQ(o.find(QStringLiteral("hibrido"))->isBool(), true);
        for (int i = 0; i < 8; ++i) {
            // Width 2 with zero padding names the members TituloMensagem01 to TituloMensagem08, so
            // i = 0 gives 01.
            const QString nome = QStringLiteral("TituloMensagem%1").arg(i + 1, 2, 10, QChar(u'0'));
            // Past the expected messages the member must be absent, not empty.
            if (size_t(i) < c.mensagens.size())
                EXPECT_EQ(membro(o, nome.toLatin1().constData()), QString::fromUtf8(c.mensagens[size_t(i)])) << c.observacao;
            else
                EXPECT_FALSE(o.contains(nome)) << c.observacao << " " << qPrintable(nome);
        }
    }
    // A 90-character sentence goes as its first 70 characters.
    EXPECT_EQ(MensagensInstrucaoPlugBoleto(noventa), QStringList{QString(70, u'x')});
}

TEST_F(PlugBoletoTest, SubstitutionsOfAmountsAndDays)
{
    EXPECT_EQ(SubstituirValorAbatimento(QStringLiteral("A<valor abatimento>."), 120.5),
              QStringLiteral("A Conceder Abatimento de R$120,50 sobre o Valor do Título."));
    // A zero amount removes the marker with no sentence in its place, so "A<valor abatimento>."
    // becomes "A.".
    EXPECT_EQ(SubstituirValorAbatimento(QStringLiteral("A<valor abatimento>."), 0), QStringLiteral("A."));
    EXPECT_EQ(SubstituirDiasProtesto(QStringLiteral("<dias protesto>"), 5),
              QStringLiteral("Sujeito a Protesto após 5 dias do Vencimento"));
    // Both occurrences are replaced. The amount has a decimal comma but no thousands point:
    // 1234,50, where a money field would show 1.234,50.
    EXPECT_EQ(SubstituirValorMulta(QStringLiteral("<valor_multa> e <valor_multa>"), 1234.5),
              QStringLiteral("1234,50 e 1234,50"));
    // No link: empty.
    EXPECT_EQ(SubstituirNumeroNota(QStringLiteral("[<numero nota>]"), 999999), QStringLiteral("[]"));
}

TEST_F(PlugBoletoTest, ThePrintRequest)
{
    auto q = consulta(QStringLiteral("SELECT 2::numeric(2) AS tipo_impressao_plugboleto"));
    // The two identifiers differ in form: Hk7a is bare and must come back as a JSON string, while
    // the second carries its own quotes and must come back as the number 123 without them.
    const sys::json::Value o =
        objetoDe(MontarJsonImpressao(*q, CamposImpressaoPlugBoleto(), {QStringLiteral("Hk7a"), QStringLiteral("\"123\"")}));
    EXPECT_EQ(sys::json::write(*o.find(QStringLiteral("TipoImpressao"))), QByteArray("2"));
    const sys::json::Value* b = o.find(QStringLiteral("Boletos"));
    // The pointer is tested first, so a missing list fails the check instead of being
    // dereferenced.
    ASSERT_TRUE(b && b->isArray());
    ASSERT_EQ(b->size(), 2);
    EXPECT_TRUE(b->at(0).isString());
    EXPECT_EQ(b->at(0).text(), QStringLiteral("Hk7a"));
    EXPECT_TRUE(b->at(1).isNumber());
    EXPECT_EQ(b->at(1).text(), QStringLiteral("123"));
    // Without the column: 0.
    const sys::json::Value sem = objetoDe(MontarJsonImpressao(*consulta(QStringLiteral("SELECT 1 AS outra")),
                                                               CamposImpressaoPlugBoleto(), {}));
    // With no print type column and no identifiers the member is still written, as the number 0.
    EXPECT_EQ(sys::json::write(*sem.find(QStringLiteral("TipoImpressao"))), QByteArray("0"));
}

TEST(PlugBoletoEscapes, DecodedToWholeCharacters)
{
    EXPECT_EQ(DecodificarEscapesPlugBoleto(QStringLiteral("{\"n\":\"Jo\\u00e3o \\u00e3\"}")),
              QStringLiteral("{\"n\":\"João ã\"}"));
    EXPECT_EQ(DecodificarEscapesPlugBoleto(QStringLiteral("{\"n\":\"sem escape\"}")), QStringLiteral("{\"n\":\"sem escape\"}"));
    // Characters beyond U+FFFF come as two escapes that have to be joined. From d83d and de00:
    // 0x3D * 0x400 + 0x200 + 0x10000 = 0x1F600, one character.
    EXPECT_EQ(DecodificarEscapesPlugBoleto(QStringLiteral("a\\ud83d\\ude00b")), QStringLiteral("a\U0001F600b"));
    EXPECT_EQ(DecodificarEscapesPlugBoleto(QStringLiteral("\\u4e2d")), QStringLiteral("中"));
    // Without four hex digits it is no escape, and the text stays as it was.
    EXPECT_EQ(DecodificarEscapesPlugBoleto(QStringLiteral("\\uZZZZ")), QStringLiteral("\\uZZZZ"));
}

TEST_F(PlugBoletoTest, HistoryRowsAndFailuresSwallowed)
{
    // Counted first, so the test doesn't depend on how many rows the table already holds.
    const QString antes = value(QStringLiteral("SELECT count(*) FROM talmo_fin.historico_plugboleto"));
    GravarHistoricoPlugBoleto(QStringLiteral("[{\"a\":1}]"), QStringLiteral("{\"r\":2}"), 20001, QStringLiteral("Sucesso"),
                              QStringLiteral("Boleto incluído"));
    // The highest id is taken as the row just written. In PostgreSQL || gives NULL if any part is
    // NULL, so this one comparison also requires all five columns to be filled.
    EXPECT_EQ(value(QStringLiteral("SELECT json_envio || '|' || json_retorno || '|' || sequencial_titulo_receber || '|' || "
                                   "resultado || '|' || mensagem FROM talmo_fin.historico_plugboleto "
                                   "ORDER BY id_historico_plugboleto DESC LIMIT 1")),
              QStringLiteral("[{\"a\":1}]|{\"r\":2}|20001|Sucesso|Boleto incluído"));

    // A failing insert without a transaction open: nothing raised, nothing written.
    EXPECT_NO_THROW(GravarHistoricoPlugBoleto(QString(), QString(), 1e30, QString(), QString()));
    // One more than before: the first call's row is there and the failing call added none.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.historico_plugboleto")).toInt(), antes.toInt() + 1);

    // The package gone, inside the caller's transaction: swallowed, and the caller's transaction goes on.
    conn->execScript(QStringLiteral("BEGIN; RESET ROLE; DROP PROCEDURE pkg_historico_plugboleto.inserir_log"));
    EXPECT_NO_THROW(GravarHistoricoPlugBoleto(QStringLiteral("x"), QString(), 20001, QString(), QString()));
    // PostgreSQL refuses further statements in a transaction once one has failed. This query only
    // works if the failed insert was undone on its own, leaving the caller's transaction usable.
    EXPECT_EQ(conn->exec(QStringLiteral("SELECT 1")).rowCount(), 1);
    // Both steps matter to what runs later on this connection: the rollback restores the
    // procedure, and SET ROLE puts the test's role back.
    conn->execScript(QStringLiteral("ROLLBACK; SET ROLE talmo_user"));
    // Confirms that the dropped procedure exists again, since later history writes depend on it.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname = 'inserir_log'")), QStringLiteral("1"));
}

TEST_F(PlugBoletoTest, ProgressLinesBoldUnlessBlack)
{
    auto f = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Progresso"));
    auto& log = *new ui::RichLog(f.get(), QStringLiteral("log"));
    ExibirMensagemPlugBoleto(&log, QStringLiteral("falhou"), Qt::red);
    // A line break inside one message must give two log lines.
    ExibirMensagemPlugBoleto(&log, QStringLiteral("passo\nsegundo"), Qt::black);
    // Must hold before the lines are read by index; the two calls give three lines in call order.
    ASSERT_EQ(log.lines(), (QStringList{QStringLiteral("falhou"), QStringLiteral("passo"), QStringLiteral("segundo")}));
    EXPECT_EQ(log.lineColor(0), QColor(Qt::red));
    EXPECT_TRUE(log.lineBold(0));
    // Black is the ordinary colour and stays in normal weight, while the red line above is bold.
    EXPECT_FALSE(log.lineBold(1));
}
