// The web service's operations against the fake over TLS: batch inclusion with its four reply cases,
// consultation with the stored PDF, the PDF of a set of titles, and the managers' slots.
#include "edoc/api/boletos_faturamento.h"
#include "finance/api/install_windows.h"
#include "finance/slips/plugboleto/plug_boleto.h"
#include "tests/finance/slips/plugboleto/plugboleto_fixture.h"
#include "platform/net/service_error.h"
#include "platform/sys/json.h"
#include "platform/ui/abort.h"
#include "platform/ui/rich_log.h"
#include <QDate>

using namespace finance::slips;
using Answer = peers::FakePlugBoleto::Answer;

namespace {

// The slip query of the tests' titles 26001-26003 (the demo's Itaú account).
const char* kSqlBoletosPlugBoleto = R"SQL(
SELECT T.SEQUENCIAL_TITULO_RECEBER, T.ID_INTEGRACAO_PLUGBOLETO, T.NUMERO_TITULO_BANCO,
       341::numeric AS SEQ_CONTA_CORRENTE_DEFAULT, CASE WHEN T.SEQUENCIAL_TITULO_RECEBER = %1 THEN %2 ELSE '53678' END::varchar AS CONTA_CORRENTE_DEFAULT,
       '9'::varchar AS DIGITO_CONTA_CORRENTE_DEFAULT, '341'::varchar AS CODIGO_BANCO, '341'::varchar AS ID_ESPECIE_COBRANCA,
       '11.222.333/0001-81'::varchar AS CNPJ_CLIENTE, 'CLIENTE DEMO'::varchar AS NOME_CLIENTE,
       T.VALOR::float8 AS VALOR, 0::numeric AS DESCONTO_ABATIMENTO, 2.5::float8 AS VALOR_MULTA,
       0::numeric AS DIAS_PROTESTO, '12.345.678/0001-90'::varchar AS CNPJ, '0'::varchar AS CONTA_HOMOLOGADA
  FROM TALMO_FIN.TITULO_RECEBER T
 WHERE T.SEQUENCIAL_TITULO_RECEBER BETWEEN 26001 AND 26003
 ORDER BY T.SEQUENCIAL_TITULO_RECEBER)SQL";

} // namespace

// Puts three titles, 26001 to 26003, in a known state before each test and reads back the traces
// an operation leaves: the title row, the history, the stored slip and the requests the fake
// received. Most checks compare these four, since an operation can succeed in one place and fail
// in another.
class PlugBoletoOperacoes : public PlugBoletoTest {
protected:
    void SetUp() override
    {
        // The base builds a new fake and points the settings at it, so each test starts with an
        // empty request list and identifiers counted from PB1 again.
        PlugBoletoTest::SetUp();
        // Rows with these fixed keys are removed before being inserted again, history first. The
        // titles start without an identifier, so the inclusion picks them up. The value follows
        // the key: 26002 is worth 100 + 26002 - 26000 = 102. The bank number is the key as text,
        // which is what the requests are checked against.
        exec(QStringLiteral(
            "DELETE FROM talmo_fin.historico_plugboleto WHERE sequencial_titulo_receber BETWEEN 26001 AND 26003;"
            "DELETE FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber BETWEEN 26001 AND 26003;"
            "UPDATE talmo_fin.conta_corrente SET tipo_remessa = 'P' WHERE sequencial_conta_corrente = 341;"
            "INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, "
            "  data_emissao, data_vencimento_original, data_vencimento, valor, numero_titulo, multa, mora_diaria, "
            "  origem, codigo_banco, id_especie_cobranca, sequencial_conta_corrente, sequencial_especie_titulo, "
            "  numero_titulo_banco, situacao_aprovacao, codigo_indice) "
            "SELECT g, 2, 1, current_date, current_date + 30, current_date + 30, 100 + g - 26000, 'PB-' || g, 2, 0.5, "
            "  'M', 341, 341, 341, 1, g::varchar, 'A', 1 FROM generate_series(26001, 26003) g"));
    }

    // Fills the two places of the slip query. The title semConta gets conta as its account and the
    // others keep 53678; the default 0 matches no title. The text of conta goes into the SQL as it
    // stands, so it must bring its own quotes: "''" is an empty account and "'99999'" is an
    // unknown one.
    std::unique_ptr<db::Query> boletos(qint64 semConta = 0, const char* conta = "''")
    {
        return consulta(QString::fromUtf8(kSqlBoletosPlugBoleto).arg(semConta).arg(QLatin1String(conta)));
    }
    // The accent in "até" matters: the inclusion test expects it to be gone from the message sent
    // to the service.
    std::unique_ptr<db::Query> observacao() { return consulta(QStringLiteral("SELECT 'Pagar até o vencimento.'::text AS OBSERVACAO_BOLETO")); }
    int historicos(qint64 titulo)
    {
        return value(QStringLiteral("SELECT count(*) FROM talmo_fin.historico_plugboleto WHERE sequencial_titulo_receber = %1").arg(titulo)).toInt();
    }
    // Reads one column of the title's latest history row, the one with the highest id. The column
    // name is put into the SQL as it stands, so pass a literal.
    QString historico(qint64 titulo, const char* coluna)
    {
        return value(QStringLiteral("SELECT %1 FROM talmo_fin.historico_plugboleto WHERE sequencial_titulo_receber = %2 "
                                    "ORDER BY id_historico_plugboleto DESC LIMIT 1").arg(QLatin1String(coluna)).arg(titulo));
    }
    // Joins the identifier and the remittance type with a bar, nulls read as empty. "PB1|P" is a
    // title linked by an inclusion, "JA1|" one with just the identifier, and "|" one with neither.
    QString idIntegracao(qint64 titulo)
    {
        return value(QStringLiteral("SELECT coalesce(id_integracao_plugboleto, '') || '|' || coalesce(tipo_remessa, '') "
                                    "FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = %1").arg(titulo));
    }
    // Filters by exact path and not by HTTP method, so it also finds the consultations at
    // /api/v1/boletos, and that path does not bring in /api/v1/boletos/lote.
    std::vector<peers::PlugBoletoRequest> posts(const char* caminho)
    {
        std::vector<peers::PlugBoletoRequest> r;
        for (const auto& q : fake->requests())
            if (q.path == QLatin1String(caminho))
                r.push_back(q);
        return r;
    }
    // The request query of the consultation and the PDF: the titles with their identifiers.
    std::unique_ptr<db::Query> requisicao()
    {
        // All three titles come back, linked or not, so a test that links one or two of them also
        // covers how the operation passes over the rest.
        return consulta(QStringLiteral(
            "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.ID_INTEGRACAO_PLUGBOLETO, T.VALOR::float8 AS VALOR, "
            "0::numeric(2) AS TIPO_IMPRESSAO_PLUGBOLETO, '12.345.678/0001-90'::varchar AS CNPJ "
            "FROM TALMO_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER BETWEEN 26001 AND 26003 ORDER BY 1"));
    }
    // Links both sides: the title row gets the identifier, and the fake learns a slip with that
    // identifier and the title's number. Tests that need an identifier the service does not know
    // update the row alone. The identifier goes into the SQL text, so it must hold no single quote
    // and no %1-style marker.
    void vincular(qint64 titulo, const QString& id)
    {
        exec(QStringLiteral("UPDATE talmo_fin.titulo_receber SET id_integracao_plugboleto = '%1' WHERE sequencial_titulo_receber = %2")
                 .arg(id).arg(titulo));
        fake->registrarBoleto(id, QString::number(titulo));
    }
    // Counts the PDFs stored for the title, which are kept in a table of their own, apart from the
    // history.
    int guardados(qint64 titulo)
    {
        return value(QStringLiteral("SELECT count(*) FROM talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = %1").arg(titulo)).toInt();
    }
};

TEST_F(PlugBoletoOperacoes, InclusionPassesOverARegisteredRowAndKeepsRowsAndSlipsAligned)
{
    // The middle row is the one already registered. If the operation counted rows and slips
    // separately, the reply for 26003 would land on 26002, and a skipped row at either end would
    // show less.
    exec(QStringLiteral("UPDATE talmo_fin.titulo_receber SET id_integracao_plugboleto = 'JA1' WHERE sequencial_titulo_receber = 26002"));
    auto b = boletos();
    auto o = observacao();
    IncluirBoletosPlugBoleto(*b, *o, nullptr);
    const auto enviados = posts("/api/v1/boletos/lote");
    // Two titles give two requests: each slip travels in its own POST, as the single element of a
    // JSON array, hence at(0) below.
    ASSERT_EQ(enviados.size(), 2u);
    EXPECT_EQ(sys::json::parse(enviados[0].body).at(0).find(QStringLiteral("TituloNossoNumero"))->text(), QStringLiteral("26001"));
    EXPECT_EQ(sys::json::parse(enviados[1].body).at(0).find(QStringLiteral("TituloNossoNumero"))->text(), QStringLiteral("26003"));
    // Accents are dropped in the text sent to the service, while the message kept in the history
    // below retains them.
    EXPECT_EQ(sys::json::parse(enviados[0].body).at(0).find(QStringLiteral("TituloMensagem01"))->text(),
              QStringLiteral("Pagar ate o vencimento."));
    // The header carries the CNPJ column of the slip query, punctuation included, and not the
    // CnpjCedentePadrao of the settings.
    EXPECT_EQ(enviados[0].headers.at(QStringLiteral("cnpj-cedente")), QStringLiteral("12.345.678/0001-90"));
    EXPECT_EQ(idIntegracao(26001), QStringLiteral("PB1|P"));
    EXPECT_EQ(idIntegracao(26002), QStringLiteral("JA1|"));
    // The fake numbers the slips it accepts, so 26003, the second one sent, gets PB2.
    EXPECT_EQ(idIntegracao(26003), QStringLiteral("PB2|P"));
    EXPECT_EQ(historicos(26001), 1);
    EXPECT_EQ(historicos(26002), 0);
    EXPECT_EQ(historicos(26003), 1);
    EXPECT_EQ(historico(26003, "resultado"), QStringLiteral("Sucesso"));
    EXPECT_EQ(historico(26003, "mensagem"), QStringLiteral("Boleto com título nosso número 26003 foi incluído."));
    EXPECT_TRUE(historico(26003, "json_envio").contains(QStringLiteral("\"TituloNossoNumero\":\"26003\"")));
    // The history row holds just its own title's request, not what was sent earlier in the batch.
    EXPECT_FALSE(historico(26003, "json_envio").contains(QStringLiteral("26001")));
}

TEST_F(PlugBoletoOperacoes, AFailureWithAnIdentifierLinksTheTitleAndAddsNoErrorLine)
{
    // The fake already holds number 26001 under another identifier, so it refuses the slip but its
    // reply names EXISTE7. The title is linked to that one, and the history still records the
    // refusal as "Erro".
    fake->registrarBoleto(QStringLiteral("EXISTE7"), QStringLiteral("26001"));
    auto b = boletos();
    auto o = observacao();
    auto f = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Progresso"));
    auto& log = *new ui::RichLog(f.get(), QStringLiteral("log"));
    IncluirBoletosPlugBoleto(*b, *o, &log);
    EXPECT_EQ(idIntegracao(26001), QStringLiteral("EXISTE7|P"));
    EXPECT_EQ(historico(26001, "resultado"), QStringLiteral("Erro"));
    EXPECT_EQ(historico(26001, "mensagem"), QStringLiteral("\"TituloNossoNumero\":\"Nosso número já registrado\""));
    // Only the two successes, in green.
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_EQ(log.lines()[0], QStringLiteral("Boleto com título nosso número 26002 foi incluído."));
    EXPECT_EQ(log.lineColor(0), QColor(Qt::darkGreen));
}

TEST_F(PlugBoletoOperacoes, AFailureWithoutIdentifierIsAnErrorLine)
{
    // Blanks the customer's CNPJ for all three rows by editing the query text. The replaced
    // fragment must match the query exactly, otherwise nothing changes and the test ends in its
    // "no error" failure.
    auto b = consulta(QString::fromUtf8(kSqlBoletosPlugBoleto).arg(0).arg(QLatin1String("''"))
                          .replace(QStringLiteral("'11.222.333/0001-81'::varchar"), QStringLiteral("''::varchar")));
    auto o = observacao();
    try {
        IncluirBoletosPlugBoleto(*b, *o, nullptr);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        const QStringList linhas = QString::fromStdString(e.what()).split(u'\n');
        // Three refused titles give three lines: without a log, the messages are gathered through
        // the whole batch and thrown together at the end. The history of 26003 checked below
        // confirms that the last title was still sent.
        ASSERT_EQ(linhas.size(), 3);
        EXPECT_EQ(linhas[0], QStringLiteral("Ocorreu um erro:\"SacadoCPFCNPJ\":\"Campo obrigatório\""));
    }
    EXPECT_EQ(idIntegracao(26001), QStringLiteral("|"));
    EXPECT_EQ(historicos(26003), 1);
}

TEST_F(PlugBoletoOperacoes, Status400WithoutABoxWarnsForThatTitleAndGoesOn)
{
    // Just 26002 goes out with an empty account, so the titles before and after it show whether
    // the batch carries on.
    auto b = boletos(26002, "''");
    auto o = observacao();
    // The answer must be queued before the call that opens the dialog. The zero pending answers
    // checked afterwards prove that the warning was really shown.
    session->dialogs.answer(ui::mrOk, QStringLiteral(" Boleto 26002 não Gerado, Verifique os campos Cedente Conta Número, "
                                                     "Cedente Código Banco e/ou Cedente Convenio Número. Campos Obrigatórios."));
    EXPECT_NO_THROW(IncluirBoletosPlugBoleto(*b, *o, nullptr));
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(posts("/api/v1/boletos/lote").size(), 3u);
    EXPECT_EQ(idIntegracao(26002), QStringLiteral("|"));
    EXPECT_EQ(historico(26002, "resultado"), QStringLiteral("Erro"));
    EXPECT_TRUE(historico(26002, "mensagem").contains(QStringLiteral("CedenteContaNumero")));
    // For this status the service's reply is kept in the message column, and the returned JSON
    // stays empty.
    EXPECT_EQ(historico(26002, "json_retorno"), QString());
    // The refused slip used up no identifier, so the third title gets PB2 and not PB3.
    EXPECT_EQ(idIntegracao(26003), QStringLiteral("PB2|P"));
}

TEST_F(PlugBoletoOperacoes, Status403WithABoxGivesTheTwoRedLines)
{
    // The fixture registers just account 53678 of bank 341 with the fake, so 99999 is refused for
    // the first title.
    auto b = boletos(26001, "'99999'");
    auto o = observacao();
    auto f = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Progresso"));
    auto& log = *new ui::RichLog(f.get(), QStringLiteral("log"));
    IncluirBoletosPlugBoleto(*b, *o, &log);
    // Two lines for the refused title and one for each of the two accepted: 2 + 1 + 1 = 4. With a
    // log given, the refusal goes there and no dialog answer is needed.
    ASSERT_EQ(log.lines().size(), 4);
    EXPECT_EQ(log.lines()[0], QStringLiteral("Boleto com título nosso número 26001 não foi incluído. "));
    EXPECT_EQ(log.lines()[1], QStringLiteral("Número do Banco, Conta e/ou Dígito Verificador Inválidos. "));
    EXPECT_EQ(log.lineColor(1), QColor(Qt::red));
    EXPECT_TRUE(log.lineBold(1));
    EXPECT_EQ(log.lineColor(2), QColor(Qt::darkGreen));
}

TEST_F(PlugBoletoOperacoes, ADroppedConnectionEndsTheBatchAfterThatTitlesHistory)
{
    // The answers are used in order: 26001 is handled normally and the connection drops on 26002.
    fake->setAnswers(QStringLiteral("POST /api/v1/boletos/lote"), {{Answer::Normal}, {Answer::Drop}});
    auto b = boletos();
    auto o = observacao();
    EXPECT_THROW(IncluirBoletosPlugBoleto(*b, *o, nullptr), net::ServiceError);
    EXPECT_EQ(posts("/api/v1/boletos/lote").size(), 2u);
    // The history of the failing title is written before the exception leaves the batch. 26003 is
    // not sent, and the link already made for 26001 stays.
    EXPECT_EQ(historico(26002, "resultado"), QStringLiteral("Erro"));
    EXPECT_EQ(historicos(26003), 0);
    EXPECT_EQ(idIntegracao(26001), QStringLiteral("PB1|P"));
}

TEST_F(PlugBoletoOperacoes, ConsultationInTheInvoiceContextStoresOnlyWhatIsMissing)
{
    vincular(26001, QStringLiteral("ID01"));
    vincular(26002, QStringLiteral("ID02"));
    // 26001 already has a stored slip, so in the E-DOC context its count must stay at 1, while
    // 26002 gets its first.
    exec(QStringLiteral("INSERT INTO talmo_fin.titulo_receber_boleto (id_titulo_receber_boleto, sequencial_titulo_receber, "
                        "nome_arquivo, boleto_impresso) VALUES (nextval('talmo_fin.sq_titulo_receber_boleto'), 26001, 'a.pdf', 'x')"));
    auto r = requisicao();
    ConsultarBoletoPlugBoleto(*r, QStringLiteral("FINANCEIRO"), QStringLiteral("E-DOC"), QStringLiteral("motivo"));
    EXPECT_EQ(guardados(26001), 1);
    EXPECT_EQ(guardados(26002), 1);
    // The stored name is made of the prefix, the current day and the identifier.
    const QString nome = QStringLiteral("pb_%1_ID02.pdf").arg(QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
    // The last argument of the call becomes the justification, and the value is the title's own,
    // 102.00 for 26002.
    EXPECT_EQ(value(QStringLiteral("SELECT nome_arquivo || '|' || origem || '|' || justificativa || '|' || valor_boleto "
                                   "FROM talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = 26002")),
              nome + QStringLiteral("|M|motivo|102.00"));
    const db::Result pdf = conn->exec(QStringLiteral("SELECT boleto_impresso FROM talmo_fin.titulo_receber_boleto "
                                                     "WHERE sequencial_titulo_receber = 26002"));
    EXPECT_EQ(pdf.value(0, 0).toByteArray(), peers::FakePlugBoleto::pdfDe({QStringLiteral("ID02")}));
    EXPECT_EQ(historico(26002, "resultado"), QStringLiteral("Sucesso"));
    // A consultation has no body to record, so the history keeps its full address in the column
    // for what was sent.
    EXPECT_TRUE(historico(26002, "json_envio").endsWith(QStringLiteral("/api/v1/boletos?IdIntegracao=ID02")));
    // The third title has no identifier: passed over, no history.
    EXPECT_EQ(historicos(26003), 0);
}

// A stored slip the database refuses: its message is shown, and the title's history says "Erro" with it.
TEST_F(PlugBoletoOperacoes, ARefusedStoreIsAnErrorInTheHistory)
{
    // The fake knows this slip, but no title 26999 is inserted here. The PDF is therefore obtained
    // and the foreign key refuses its storage, while the history row is still accepted.
    fake->registrarBoleto(QStringLiteral("SEMTITULO"), QStringLiteral("26999"));
    auto r = consulta(QStringLiteral("SELECT 26999::numeric AS SEQUENCIAL_TITULO_RECEBER, 'SEMTITULO'::varchar AS "
                                     "ID_INTEGRACAO_PLUGBOLETO, 10.0::float8 AS VALOR"));
    session->dialogs.answer(ui::mrOk, QStringLiteral("fk_titulo_receber_boleto"));
    ConsultarBoletoPlugBoleto(*r, QStringLiteral("FINANCEIRO"), QStringLiteral("TITULOS_RECEBER"), QString());
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(historico(26999, "resultado"), QStringLiteral("Erro"));
    EXPECT_TRUE(historico(26999, "mensagem").contains(QStringLiteral("fk_titulo_receber_boleto")));
    // The set-up clears just 26001 to 26003, so this test removes its own history row.
    exec(QStringLiteral("DELETE FROM talmo_fin.historico_plugboleto WHERE sequencial_titulo_receber = 26999"));
}

TEST_F(PlugBoletoOperacoes, AnEmptyConsultationStoresNothingAndSaysSuccess)
{
    // Set in the title row alone, so the fake has no such slip and the consultation comes back
    // empty. That counts as success: nothing is stored and no print is requested.
    exec(QStringLiteral("UPDATE talmo_fin.titulo_receber SET id_integracao_plugboleto = 'DESCONHECIDO' WHERE sequencial_titulo_receber = 26001"));
    auto r = requisicao();
    ConsultarBoletoPlugBoleto(*r, QStringLiteral("FINANCEIRO"), QStringLiteral("TITULOS_RECEBER"), QString());
    EXPECT_EQ(guardados(26001), 0);
    EXPECT_EQ(historico(26001, "resultado"), QStringLiteral("Sucesso"));
    EXPECT_EQ(fake->count(QStringLiteral("POST"), QStringLiteral("/api/v1/boletos/impressao/lote")), 0);
}

TEST_F(PlugBoletoOperacoes, APrintInProgressIsStillStored)
{
    vincular(26001, QStringLiteral("ID01"));
    // The fake reports the print as still being processed. The slip is stored all the same, and
    // the state goes into the history message instead of being raised as an error.
    fake->setProcessando(true);
    auto r = requisicao();
    ConsultarBoletoPlugBoleto(*r, QStringLiteral("FINANCEIRO"), QStringLiteral("TITULOS_RECEBER"), QString());
    EXPECT_EQ(guardados(26001), 1);
    EXPECT_EQ(historico(26001, "mensagem"), QStringLiteral("Impressão em processamento"));
    EXPECT_EQ(historico(26001, "resultado"), QStringLiteral("Sucesso"));
}

TEST_F(PlugBoletoOperacoes, AFailedSlipIsDiscardedWarnedAndRaised)
{
    vincular(26001, QStringLiteral("ID01"));
    vincular(26002, QStringLiteral("ID02"));
    // One slip in failure stops the run: it is discarded at the service, the user is warned, the
    // history gets "Erro", and an exception names the title and the reason.
    fake->marcarFalha(QStringLiteral("ID01"), QStringLiteral("Carteira inválida"));
    auto r = requisicao();
    session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! Boleto em situação de Falha, por favor, verifique os dados do título."));
    try {
        ConsultarBoletoPlugBoleto(*r, QStringLiteral("FINANCEIRO"), QStringLiteral("TITULOS_RECEBER"), QString());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(QStringLiteral("26001")));
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(QStringLiteral("Carteira inválida")));
    }
    EXPECT_EQ(fake->situacao(QStringLiteral("ID01")), QStringLiteral("DESCARTADO"));
    const auto descarte = posts("/api/v1/boletos/descarta/lote");
    ASSERT_EQ(descarte.size(), 1u);
    // The discard takes a JSON array of identifiers, here with the failed one alone, so 26002 is
    // not touched at the service.
    EXPECT_EQ(descarte[0].body, QByteArray("[\"ID01\"]"));
    EXPECT_EQ(historico(26001, "resultado"), QStringLiteral("Erro"));
    EXPECT_EQ(guardados(26001), 0);
    // The rest is not handled.
    EXPECT_EQ(historicos(26002), 0);
}

TEST_F(PlugBoletoOperacoes, AnIdentifierWithQuerySignsIsEncodedAndHarmlessInTheFileName)
{
    // The "&" would start a second parameter if sent raw, and the "/../" would lead out of the
    // folder if it reached the file name. Encoded, "&" becomes %26 and "/" becomes %2F, while the
    // dots stay.
    vincular(26001, QStringLiteral("a&b/../c"));
    auto r = requisicao();
    ConsultarBoletoPlugBoleto(*r, QStringLiteral("FINANCEIRO"), QStringLiteral("TITULOS_RECEBER"), QString());
    const auto consultas = posts("/api/v1/boletos");
    ASSERT_GE(consultas.size(), 1u);
    EXPECT_EQ(consultas[0].query, QStringLiteral("IdIntegracao=a&b/../c")); // one parameter, decoded by the fake
    EXPECT_TRUE(historico(26001, "json_envio").endsWith(QStringLiteral("?IdIntegracao=a%26b%2F..%2Fc")));
    const QString nome = value(QStringLiteral("SELECT nome_arquivo FROM talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = 26001"));
    EXPECT_FALSE(nome.contains(u'/'));
    EXPECT_TRUE(nome.endsWith(QStringLiteral(".pdf")));
}

TEST_F(PlugBoletoOperacoes, ThePdfReplacesTheFileAndGoesToThePrinter)
{
    vincular(26001, QStringLiteral("ID01"));
    vincular(26002, QStringLiteral("ID02"));
    const QString registro = gravarComandosDaAreaDeTrabalho();
    // A file with the expected name exists beforehand, so the test shows that its content is
    // replaced and the same path returned.
    const QString antigo = pdfDeTeste(QStringLiteral("BREVANTOPlugBoleto.pdf"));
    const QString pasta = QFileInfo(antigo).absolutePath() + u'/';
    // The query is handed over with its SQL set but not opened, unlike those that consulta
    // returns.
    db::Query q;
    q.setSql(QStringLiteral("SELECT T.SEQUENCIAL_TITULO_RECEBER, T.ID_INTEGRACAO_PLUGBOLETO FROM TALMO_FIN.TITULO_RECEBER T "
                            "WHERE T.SEQUENCIAL_TITULO_RECEBER BETWEEN 26001 AND 26003 ORDER BY 1"));
    const QString arquivo = SolicitarPdfPlugBoleto(q, QStringLiteral("Print"), nullptr, pasta);
    EXPECT_EQ(arquivo, antigo);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One PDF holds both linked titles, in query order; 26003, without an identifier, is left out.
    EXPECT_EQ(f.readAll(), peers::FakePlugBoleto::pdfDe({QStringLiteral("ID01"), QStringLiteral("ID02")}));
    QFile l(registro);
    ASSERT_TRUE(l.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(l.readAll()).trimmed(), QStringLiteral("print ") + arquivo);
    // Asking for the PDF of a set leaves no history, unlike inclusion and consultation.
    EXPECT_EQ(historicos(26001), 0);
}

TEST_F(PlugBoletoOperacoes, ThePdfRefusedWarnsAndAbortsSilently)
{
    vincular(26001, QStringLiteral("ID01"));
    // Forces the print request itself to fail although the slip is known to the fake. With no log,
    // the user gets the warning and the operation ends in ui::Abort, not in a runtime error with a
    // text of its own.
    fake->setAnswers(QStringLiteral("POST /api/v1/boletos/impressao/lote"), {{Answer::Status, 404, "{}"}});
    db::Query q;
    q.setSql(QStringLiteral("SELECT T.SEQUENCIAL_TITULO_RECEBER, T.ID_INTEGRACAO_PLUGBOLETO FROM TALMO_FIN.TITULO_RECEBER T "
                            "WHERE T.SEQUENCIAL_TITULO_RECEBER = 26001"));
    session->dialogs.answer(ui::mrOk, QStringLiteral("Ocorreu algum Erro ao Solicitar o Processo de Geração de Boletos. "));
    EXPECT_THROW(SolicitarPdfPlugBoleto(q, QStringLiteral("Open"), nullptr), ui::Abort);
    EXPECT_EQ(session->dialogs.pending(), 0);
}

TEST_F(PlugBoletoOperacoes, AnEmptyConsultationOfThePdfIsARedLineAndGoesOn)
{
    // The fake does not know this identifier. Unlike the consultation that stores slips, this
    // operation still sends the print request, writes one red line to the log and returns the path
    // of a file that exists.
    exec(QStringLiteral("UPDATE talmo_fin.titulo_receber SET id_integracao_plugboleto = 'NINGUEM' WHERE sequencial_titulo_receber = 26001"));
    db::Query q;
    q.setSql(QStringLiteral("SELECT T.SEQUENCIAL_TITULO_RECEBER, T.ID_INTEGRACAO_PLUGBOLETO FROM TALMO_FIN.TITULO_RECEBER T "
                            "WHERE T.SEQUENCIAL_TITULO_RECEBER = 26001"));
    auto f = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Progresso"));
    auto& log = *new ui::RichLog(f.get(), QStringLiteral("log"));
    const QString arquivo = SolicitarPdfPlugBoleto(q, QStringLiteral("Salvar"), &log);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Não foi possível solicitar os Boletos")});
    EXPECT_EQ(log.lineColor(0), QColor(Qt::red));
    EXPECT_EQ(fake->count(QStringLiteral("POST"), QStringLiteral("/api/v1/boletos/impressao/lote")), 1);
    EXPECT_TRUE(QFileInfo::exists(arquivo));
}

TEST_F(PlugBoletoOperacoes, TheManagersSlotsStoreTheInvoicingOrigin)
{
    // Done before either slot is used, so that the calls below go through the installed
    // operations.
    finance::installWindows();
    auto b = boletos();
    auto o = observacao();
    edoc::incluirBoletosPlugBoletoSlot().create(*b, *o, nullptr);
    // Opened after the inclusion, because it reads the identifiers that the inclusion has just
    // written to the titles.
    auto r = requisicao();
    edoc::consultarBoletoPlugBoletoSlot().create(*r, QStringLiteral("GESTAO_VENDAS"), QStringLiteral("E-DOC"), QString());
    // With GESTAO_VENDAS as the module the origin is A, against the M that FINANCEIRO gives in the
    // direct consultation. A missing origin would show as "-", and the three letters also prove
    // that all three slips were stored.
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(coalesce(origem, '-'), ',' ORDER BY sequencial_titulo_receber) "
                                   "FROM talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber BETWEEN 26001 AND 26003")),
              QStringLiteral("A,A,A"));
}
