// The native manager's XML-trip hooks over the real SOAP trip provider, against its fake: a pass over many
// pending trips (one outcome line each, the window's timers still running) and the cancellation of sent ones.
#include "edoc/api/integracoes_faturamento.h"
#include "integrations/trips/integracao_monitoramento.h"
#include "platform/ui/color_names.h"
#include "platform/ui/rich_log.h"
#include "tests/edoc/native/native_manager_fixture.h"
#include "tests/peers/fake_ravex_soap.h"
#include <QTimer>

namespace viagem_soap_gerenciador_test {

using edoc::TF_eDoc_Nativo;

// Runs the native manager's two trip hooks inside its real window and checks three places for each
// result: the coloured progress lines, the requests the fake service received, and the trips' rows
// in the database. SetUp points company 901 at the fake's address and installs the trip provider,
// viagens() writes the trips and their notes, and passe() opens the window, runs a hook and
// returns the lines. Answers have to be scripted on the fake before passe(), because the hook
// talks to it during that call. Trips start at this number, so fifty of them take 97320 to 97369.
constexpr int kPrimeira = 97320;
constexpr int kViagens = 50;
// Has to lie inside the range viagens() creates: 97333 is the fourteenth of the fifty, so accepted
// trips come both before and after the refusal.
constexpr int kRecusada = 97333;

class ViagemSoapNoGerenciador : public edoctest::NativeManagerTest {
protected:
    void SetUp() override
    {
        // The base goes first, since the statements below update rows of company 901 and refer to
        // entity 97001.
        NativeManagerTest::SetUp();
        frame::LimpaClausulaIn(1);
        // The fake's address fills %1, so the company's service URL leads to the fake and not to a
        // real host. The inserts tolerate rows left by an earlier test (ON CONFLICT), which
        // matters for the city, as TearDown does not delete it.
        tests::execSql(QStringLiteral(
                           "INSERT INTO talmo_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge) VALUES"
                           " (97320, 97320, 'CAMPO GRANDE', 'MS', 5002704) ON CONFLICT DO NOTHING;"
                           "INSERT INTO talmo_fin.cep (cep, logradouro, codigo_cidade, bairro) VALUES"
                           " ('79320-973', 'RUA DO GALPAO', 97320, 'CENTRO') ON CONFLICT DO NOTHING;"
                           "UPDATE talmo_fis.empresa SET cep = '79320973' WHERE codigo_empresa = 901;"
                           "UPDATE talmo_ven.parametros SET utiliza_monitoramento_viagem = 1, layout_integracao = 'R',"
                           " web_service_url = '%1/sivirafull/Service.asmx', web_service_usuario = 'usuario.sv',"
                           " web_service_senha = 'senha-sv', codigo_cancelamento = 'CANC' WHERE codigo_empresa = 901;"
                           "INSERT INTO talmo_ven.regiao_venda (sequencial_regiao_venda, descricao) VALUES (97320, 'REGIAO')"
                           " ON CONFLICT DO NOTHING;"
                           "INSERT INTO talmo_ven.transportadora (id_entidade, utiliza_sistema_monitoramento) VALUES (97001, 1)"
                           " ON CONFLICT (id_entidade) DO UPDATE SET utiliza_sistema_monitoramento = 1")
                           .arg(fake_.address()));
        integrations::instalarViagemRavex();
        // A document for the manager to manage.
        cte(97320, QStringLiteral("D"), 1);
        lista(15, {97320});
    }
    void TearDown() override
    {
        // The two services are process-wide and were set by the installation in SetUp; emptying
        // them keeps later tests from reaching a fake that no longer exists.
        edoc::servicoEnvioViagemRavex() = {};
        edoc::servicoCancelamentoViagemRavex() = {};
        frame::LimpaClausulaIn(1);
        // Trips are detached from region 97320 before the region is deleted, so that no row still
        // refers to it.
        tests::execSql(QStringLiteral("DELETE FROM talmo_ven.transportadora WHERE id_entidade = 97001;"
                                      "UPDATE talmo_ven.romaneio SET sequencial_regiao_venda = NULL"
                                      " WHERE sequencial_regiao_venda = 97320;"
                                      "DELETE FROM talmo_ven.regiao_venda WHERE sequencial_regiao_venda = 97320;"
                                      "DELETE FROM talmo_fin.cep WHERE cep = '79320-973'"));
        NativeManagerTest::TearDown();
    }

    // Trips from kPrimeira in that progress, each with an issued exit note in list 1 (the note's situation given).
    static void viagens(int quantas, const char* status, const char* situacaoNota, int protocolo = 0)
    {
        for (int id = kPrimeira; id < kPrimeira + quantas; ++id) {
            tests::execSql(QStringLiteral("INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, id_transportadora,"
                                          " sequencial_regiao_venda, status_monitoramento, protocolo_envio_moni, transbordo_carga)"
                                          " VALUES (%1, 901, 97001, 97320, '%2', %3, 0)")
                               .arg(id)
                               .arg(QLatin1String(status))
                               .arg(protocolo ? QString::number(protocolo + id - kPrimeira) : QStringLiteral("NULL")));
            // Comes before the exit note, whose id_nota_fiscal points to it.
            nota(id, 901);
            tests::execSql(QStringLiteral("INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida,"
                                          " id_nota_fiscal, sequencial_romaneio, situacao, id_entidade)"
                                          " VALUES (%1, 901, %1, %1, %1, '%2', 97001)")
                               .arg(id)
                               .arg(QLatin1String(situacaoNota)));
            // Puts the note into the selection the manager works on; without it the trip would
            // exist but not be chosen.
            frame::InsereClausulaIn(1, id);
        }
    }
    // The lines of one pass, each after its colour's initial (p, v, r); whether a timer started before the pass
    // fired while it ran.
    QStringList passe(std::function<void(TF_eDoc_Nativo&)> hook, bool* timerDisparou = nullptr)
    {
        QStringList linhas;
        // Registers the callback and does not run it yet: the window is opened by gerenciarCTe()
        // at the end, and the callback fills linhas while that call lasts. The registration must
        // therefore stay ahead of the call.
        whileShown([&](TF_eDoc_Nativo& w) {
            // Drops what opening the window may have written, so the lines returned belong to the
            // hook.
            w.RichProgresso_->clear();
            bool disparou = false;
            QTimer::singleShot(0, &w, [&] { disparou = true; });
            hook(w);
            // Read as soon as the hook returns. A zero timer needs the event loop to fire, so true
            // means the hook itself let events through while it worked.
            if (timerDisparou)
                *timerDisparou = disparou;
            const QColor verde = ui::colorFromName(QStringLiteral("clGreen"));
            const QColor vermelho = ui::colorFromName(QStringLiteral("clRed"));
            const QStringList l = w.RichProgresso_->lines();
            for (int i = 0; i < l.size(); ++i)
                linhas << (w.RichProgresso_->lineColor(i) == verde      ? QStringLiteral("v ")
                           : w.RichProgresso_->lineColor(i) == vermelho ? QStringLiteral("r ")
                                                                        : QStringLiteral("p "))
                              + l[i];
        });
        manager()->gerenciarCTe();
        return linhas;
    }
    // Summarises one column over the fifty trip numbers as value:count pairs sorted by value, with
    // NULL shown as '-'. Forty-nine trips in A and one in P give "A:49,P:1". The column name is
    // spliced into the SQL, so pass a literal.
    static QString contagem(const char* coluna)
    {
        return tests::queryValue(QStringLiteral("SELECT string_agg(s || ':' || n, ',' ORDER BY s) FROM (SELECT COALESCE(%1::text, '-') s,"
                                                " count(*) n FROM talmo_ven.romaneio WHERE sequencial_romaneio"
                                                " BETWEEN %2 AND %3 GROUP BY 1) x")
                                     .arg(QLatin1String(coluna))
                                     .arg(kPrimeira)
                                     .arg(kPrimeira + kViagens - 1));
    }

    // The credentials must equal those SetUp writes into parametros; change both together. As a
    // member it exists before SetUp asks for its address, and each test gets a new one, so
    // requests() starts empty.
    peers::FakeRavexSoap fake_{QStringLiteral("usuario.sv"), QStringLiteral("senha-sv")};
};

TEST_F(ViagemSoapNoGerenciador, APassOverFiftyPendingTripsWritesEachOutcomeAndKeepsTheWindowAlive)
{
    viagens(kViagens, "P", "I");
    fake_.script(QString::number(kRecusada), peers::FakeRavexSoap::Answer::refuse(QStringLiteral("Placa sem rastreador")));
    bool disparou = false;
    const QStringList linhas = passe([](TF_eDoc_Nativo& w) { w.enviarXMLViagemMonitoramento(); }, &disparou);
    const std::string texto = linhas.join(u'\n').toStdString();
    EXPECT_TRUE(disparou) << "the window's events did not run during the pass";
    EXPECT_EQ(linhas.filter(QStringLiteral("p Iniciando o envio do XML da Viagem... Romaneio: ")).size(), kViagens) << texto;
    // count() compares whole lines, unlike filter(), which finds the text anywhere in a line.
    EXPECT_EQ(linhas.count(QStringLiteral("v Envio do XML Concluído!")), kViagens - 1) << texto;
    // Comparing the entire filtered list also proves that no second error was written. Since
    // filter() matches inside lines too, a new progress message containing "r " would break this
    // check.
    EXPECT_EQ(linhas.filter(QStringLiteral("r ")), (QStringList{QStringLiteral("r Erro: 0 - Placa sem rastreador")})) << texto;
    // The refused trip's outcome stands right after its own start line.
    const qsizetype inicio = linhas.indexOf(QStringLiteral("p Iniciando o envio do XML da Viagem... Romaneio: %1").arg(kRecusada));
    ASSERT_GE(inicio, 0) << texto;
    EXPECT_EQ(linhas.value(inicio + 1), QStringLiteral("r Erro: 0 - Placa sem rastreador"));
    EXPECT_EQ(fake_.requests().size(), size_t(kViagens));
    // Acceptance moves a trip from P to A, while the refused one stays in P and can be sent again.
    EXPECT_EQ(contagem("status_monitoramento"), QStringLiteral("A:49,P:1"));
    // The refused trip gets no protocol, yet the service's reply is stored. Were that reply NULL,
    // the whole concatenation would be NULL and the comparison would fail.
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT COALESCE(status_monitoramento, '-') || '|' ||"
                                               " COALESCE(protocolo_envio_moni::text, '-') || '|' || (xml_retorno_monitoramento <> '')"
                                               " FROM talmo_ven.romaneio WHERE sequencial_romaneio = %1")
                                    .arg(kRecusada)),
              QStringLiteral("P|-|true"));
    // A second pass sends only the trip still pending.
    passe([](TF_eDoc_Nativo& w) { w.enviarXMLViagemMonitoramento(); });
    // Fifty requests from the first pass plus one: the trips already in A are not sent again.
    EXPECT_EQ(fake_.requests().size(), size_t(kViagens + 1));
    EXPECT_EQ(fake_.requests().back().identificador, QString::number(kRecusada));
}

TEST_F(ViagemSoapNoGerenciador, TheCancellationOfSentTripsReachesTheServiceWithTheirProtocols)
{
    // Already sent trips (A) with cancelled notes (C) and protocols 700 to 702.
    viagens(3, "A", "C", 700);
    // The service cancels only the trips it imported.
    for (int i = 0; i < 3; ++i)
        fake_.hold(QString::number(kPrimeira + i), 700 + i);
    fake_.script(QString::number(kPrimeira + 1), peers::FakeRavexSoap::Answer::refuse(QStringLiteral("Viagem em andamento")));
    const QStringList linhas = passe([](TF_eDoc_Nativo& w) { w.cancelarIntegracaoViagem(); });
    const std::string texto = linhas.join(u'\n').toStdString();
    EXPECT_EQ(linhas.filter(QStringLiteral("v Integração Viagem Cancelada! ")).size(), 2) << texto;
    EXPECT_EQ(linhas.filter(QStringLiteral("r ")), (QStringList{QStringLiteral("r Erro: 0 - Viagem em andamento")})) << texto;
    QStringList enviados;
    for (const peers::RavexSoapRequest& r : fake_.requests()) {
        EXPECT_EQ(r.operacao, QStringLiteral("CancelarViagem"));
        // The tag "<IdViagem>" is ten characters long, so the three characters after it are the
        // protocol. The fixed length fits the three-digit protocols used here; longer ones would
        // be cut.
        enviados << r.identificador + QLatin1Char('=')
                        + QString::fromUtf8(r.body.mid(r.body.indexOf("<IdViagem>") + 10, 3));
    }
    // Sorted so that the check does not depend on the order in which the trips were cancelled.
    enviados.sort();
    EXPECT_EQ(enviados, (QStringList{QStringLiteral("97320=700"), QStringLiteral("97321=701"), QStringLiteral("97322=702")}));
    // Accepted cancellations end in C, while the refused trip's status reads '-', which is how
    // COALESCE writes NULL. Without COALESCE the NULL would make string_agg drop that trip from
    // the result.
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT string_agg(sequencial_romaneio || ':' || COALESCE(status_monitoramento, '-'),"
                                               " ',' ORDER BY sequencial_romaneio) FROM talmo_ven.romaneio"
                                               " WHERE sequencial_romaneio BETWEEN %1 AND %2")
                                    .arg(kPrimeira)
                                    .arg(kPrimeira + 2)),
              QStringLiteral("97320:C,97321:-,97322:C"));
}

} // namespace viagem_soap_gerenciador_test
