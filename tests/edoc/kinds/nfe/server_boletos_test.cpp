// The slips of an invoicing on the document server's window: the return-invoice rule of the company's material
// parameters on the demo's NFe 2251 (company 1, account 2251 of the slip engine), with the slip window replaced by
// a recording stand-in; the native window as the rule's counterpart.
#include "edoc/api/boletos_faturamento.h"
#include "edoc/api/document_manager_factory.h"
#include "edoc/api/install_windows.h"
#include "edoc/api/rotinas_duplicata.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "edoc/server/tf_edoc.h"
#include "finance/api/install_windows.h"
#include "frame/routines/database_routines.h"
#include "platform/db/query.h"
#include "platform/ui/form.h"
#include "platform/ui/button.h"
#include "platform/ui/testing/user_actions.h"
#include "platform/ui/testing/scripted_session.h"
#include "tests/edoc/demo_cte_fixture.h"
#include "tests/edoc/status_entrada.h"
#include "tests/peers/fake_document_server.h"
#include "tests/peers/fake_plugboleto.h"
#include "tests/peers/test_ca.h"
#include "tests/sys/test_files.h"
#include <gtest/gtest.h>

namespace boletos_servidor_test {

using edoc::TOperacaoBoleto;

const char* const kSenha = "s3nh@-boletos";

// What the slip window was given.
struct Pedido {
    int notaDevolucao = 0;
    QString operacao;
    QList<qint64> lista7;
    QList<qint64> lista9;
};

using edoctest::numerosDaLista;

class JanelaBoletos : public ui::Form, public edoc::BoletosFaturamento {
public:
    JanelaBoletos(ui::Form* owner, std::vector<Pedido>& pedidos, QList<qint64>& previas)
        : ui::Form(owner, QStringLiteral("F_eDocImpressaoBoleto"))
        , pedidos_(pedidos)
        , previas_(previas)
    {
    }
    void setEmpresa(double) override {}
    void setEnviaBoletoApenasSeNaoExistir(int) override {}
    void setNotaDevolucao(int valor) override { devolucao_ = valor; }
    bool GerenciarGeracaoBoleto(TOperacaoBoleto operacao, bool, bool) override
    {
        pedidos_.push_back({devolucao_,
                            operacao == TOperacaoBoleto::opVisualizar ? QStringLiteral("visualizar")
                            : operacao == TOperacaoBoleto::opReenviar ? QStringLiteral("reenviar")
                                                                      : QStringLiteral("enviar"),
                            numerosDaLista(7), numerosDaLista(9)});
        return true;
    }
    void imprimirDuplicatas() override {}
    bool ImprimeBoletoGerado(double titulo, bool) override
    {
        previas_ << qint64(titulo);
        return true;
    }
    ui::Form& window() override { return *this; }

private:
    std::vector<Pedido>& pedidos_;
    QList<qint64>& previas_;
    int devolucao_ = 0;
};

class BoletosServidorTest : public edoctest::DemoCTeTest {
protected:
    void SetUp() override
    {
        instalacao();
        abrirBanco(QStringLiteral("edoc_boletos_servidor"));
        abrirSessao();
        exec(QStringLiteral("CALL pkg_talmo.set_empresa(1)"));
        edoc::installWindows();
        finance::installWindows();
        edoc::boletosFaturamentoCreation().install(
            [this](ui::Form* owner) -> edoc::BoletosFaturamento* { return ui::createForm<JanelaBoletos>(owner, pedidos, previas); });
        mensageiro = value(QStringLiteral("SELECT mensageiro FROM talmo_nfe.parametros WHERE codigo_empresa = 1"));
    }
    void TearDown() override
    {
        regraDoDemo();
        exec(QStringLiteral("UPDATE talmo_nfe.parametros SET mensageiro = NULLIF('%1', '') WHERE codigo_empresa = 1")
                 .arg(mensageiro));
        edoc::boletosFaturamentoCreation().install({});
        finance::installWindows();
        fecharSessao();
        desfazerInstalacao();
        fake.reset();
        fecharBanco();
    }
    // Company 1 on the document server's road.
    // The company (1, or 2 of the CNPJ ending 0002-62) on the document server's road.
    void servidor(int empresa = 1)
    {
        fake = std::make_unique<peers::FakeDocumentServer>(
            peers::ManagerAccount{empresa == 2 ? QStringLiteral("11222333000262") : QStringLiteral("11222333000181"),
                                  QStringLiteral("GRUPO1"), QStringLiteral("usuario.edoc"), QString::fromLatin1(kSenha)},
            QStringLiteral("|"));
        exec(QStringLiteral("UPDATE talmo_nfe.parametros SET mensageiro = 'M', edoc_host = '127.0.0.1', edoc_porta = %1,"
                            " edoc_grupo = 'GRUPO1', edoc_usuario = 'usuario.edoc', edoc_senha = '%2', edoc_delimitador = '|'"
                            " WHERE codigo_empresa = %3")
                 .arg(fake->port())
                 .arg(QLatin1String(kSenha))
                 .arg(empresa));
    }
    // The company's rule: a row with this value, or none.
    void regra(const char* valor)
    {
        exec(QStringLiteral("DELETE FROM talmo_mat.parametro_materiais WHERE codigo_empresa IN (1, 2)"));
        if (valor)
            exec(QStringLiteral("INSERT INTO talmo_mat.parametro_materiais (codigo_empresa, devolucao_entrada_boleto)"
                                " VALUES (1, %1), (2, %2)")
                     .arg(QLatin1String(valor))
                     .arg(QLatin1String(valor) == QLatin1String("1") ? 0 : 1));
    }
    // The demo's rows back: company 1's 0, company 2's 1.
    void regraDoDemo()
    {
        exec(QStringLiteral("DELETE FROM talmo_mat.parametro_materiais WHERE codigo_empresa IN (1, 2);"
                            "INSERT INTO talmo_mat.parametro_materiais (codigo_empresa, devolucao_entrada_boleto)"
                            " VALUES (1, 0), (2, 1)"));
    }
    // A case: no slip request yet, the company's rule, company 1 on the server's road or on its own messenger.
    void caso(const char* valor, bool naServidor)
    {
        pedidos.clear();
        regra(valor);
        if (naServidor)
            servidor();
        else
            exec(QStringLiteral("UPDATE talmo_nfe.parametros SET mensageiro = NULLIF('%1', '') WHERE codigo_empresa = 1")
                     .arg(mensageiro));
    }
    // "Documentos" on the shipment tab of the company's shipment with those notes ticked (the others not).
    void documentosDaRemessa(int empresa, int remessa, const QList<qint64>& marcadas, bool naServidor)
    {
        frame::LimpaClausulaIn(14);
        frame::InsereClausulaIn(14, remessa);
        if (!naServidor)
            session->dialogs.answer(ui::mrOk, QStringLiteral("certificado digital"));
        session->modal.once(naServidor ? "TF_eDoc" : "TF_eDoc_Nativo", [&](ui::Form& f) {
            auto& w = static_cast<edoc::TF_eDoc_Base&>(f);
            edoctest::esperaStatusDaEntrada(w);
            db::Query& q = *w.Q_Romaneio;
            for (q.first(); !q.eof(); q.next()) {
                q.edit();
                q.fieldByName(QStringLiteral("SEL"))
                    .setAsInteger(marcadas.contains(q.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).value().toLongLong()));
                q.post();
            }
            ui::testing::click(w.btnDocumentos);
            EXPECT_EQ(session->dialogs.pending(), 0);
            w.B_SairClick();
        });
        edoc::criarGerenciadorEdoc(empresa)->gerenciarRomaneio();
        ui::testing::processEvents();
    }
    // The slips of a caller's selection (situation, NFe, company, origin rows) on the window the company takes.
    void fatura(const QString& linhas, bool naServidor)
    {
        const auto acao = [&](edoc::TF_eDoc_Base& w) {
            edoctest::esperaStatusDaEntrada(w);
            db::Query sel;
            sel.setSql(QStringLiteral("SELECT * FROM (VALUES %1) s (SITUACAO, ID_NOTA_FISCAL, CODIGO_EMPRESA, ORIGEM,"
                                      " LINHA_DIGITAVEL)")
                           .arg(linhas));
            sel.open();
            w.gerarBoletosFaturamento(sel);
            logFatura.clear();
            for (int i = 0; i < w.RichProgresso_->lines().size(); ++i)
                logFatura << w.RichProgresso_->lineColor(i).name() + u' ' + w.RichProgresso_->lines().at(i);
            parametrosAbertos = w.Q_ParametrosPlugBoleto->active() || w.Q_SolicitaPlugBoleto->active();
            opcaoValor = w.Q_ParametrosPlugBoleto->paramByName(QStringLiteral("OPCAO_VALOR")).value();
            dataBase = w.Q_ParametrosPlugBoleto->paramByName(QStringLiteral("DATA_BASE")).value();
            w.B_SairClick();
        };
        if (!naServidor)
            session->dialogs.answer(ui::mrOk, QStringLiteral("certificado digital"));
        session->modal.once(naServidor ? "TF_eDoc" : "TF_eDoc_Nativo",
                            [&](ui::Form& f) { acao(static_cast<edoc::TF_eDoc_Base&>(f)); });
        edoc::criarGerenciadorEdoc(1)->gerenciarNFe(2251);
        ui::testing::processEvents();
    }

    QString mensageiro;
    std::unique_ptr<peers::FakeDocumentServer> fake;
    std::vector<Pedido> pedidos;
    QList<qint64> previas;    // the titles the slip window previewed
    QStringList logFatura;    // the window's log after the slips: colour and text
    bool parametrosAbertos = true;
    QVariant opcaoValor, dataBase; // the slip query's parameters as the run left them
};

// A return invoice (2252, ORIGEM "DE") beside the demo's NFe 2251, first or last: by the company's rule it takes
// slips or not; last and taking them, the slip window shows them as return slips. The rule is the company's of
// the row the selection stands on (company 2's row says the opposite). The native window has no rule.
TEST_F(BoletosServidorTest, AReturnInvoiceTakesSlipsByTheCompanysRule)
{
    // the selection stands on its first row when the slips start, company 1's; the other row is company 2's
    const QString devolucaoPorUltimo = QStringLiteral("('A', 2251, 1, 'A', NULL::varchar), ('A', 2252, 2, 'DE', NULL::varchar)");
    const QString devolucaoPrimeiro = QStringLiteral("('A', 2252, 1, 'DE', NULL::varchar), ('A', 2251, 2, 'A', NULL::varchar)");
    const struct {
        const char* nome;
        const char* regra;
        bool devolucaoPorUltimo;
        bool servidor;
        QList<qint64> lista7;
        int notaDevolucao;
        const char* operacao;
    } casos[] = {
        {"0, devolução por último", "0", true, true, {2251}, 0, "enviar"},
        {"0, devolução primeiro", "0", false, true, {2251}, 0, "enviar"},
        {"sem linha, devolução por último", nullptr, true, true, {2251}, 0, "enviar"},
        {"1, devolução por último", "1", true, true, {2251, 2252}, 1, "visualizar"},
        {"1, devolução primeiro", "1", false, true, {2251, 2252}, 0, "enviar"},
        {"janela nativa, 1, devolução por último", "1", true, false, {2251, 2252}, 0, "enviar"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        caso(c.regra, c.servidor);
        fatura(c.devolucaoPorUltimo ? devolucaoPorUltimo : devolucaoPrimeiro, c.servidor);
        ASSERT_EQ(pedidos.size(), 1u);
        EXPECT_EQ(pedidos[0].lista7, c.lista7);
        EXPECT_EQ(pedidos[0].notaDevolucao, c.notaDevolucao);
        EXPECT_EQ(pedidos[0].operacao, QLatin1String(c.operacao));
        for (int l : {7, 9})
            EXPECT_TRUE(numerosDaLista(l).isEmpty()) << "list " << l;
    }
    regraDoDemo();
}

// "Documentos" on the server window's shipment tab of the demo's shipment 6571 with its NFe 6572 (a bank title)
// made a return invoice: with the rule 0 it is not in list 7 (no exit note, no slip); with 1 its slips are shown
// as return slips; with no rule row as with 0. Natively the rule is none: its slips, never as return slips.
TEST_F(BoletosServidorTest, DocumentosOfAShipmentWithAReturnInvoiceByTheCompanysRule)
{
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET origem = 'DE' WHERE id_nota_fiscal = 6572"));
    session->modal.on("TF_Preview", [](ui::Form& f) { f.close(); });
    const struct {
        const char* nome;
        const char* regra;
        bool servidor;
        size_t pedidos;
        int notaDevolucao;
    } casos[] = {
        {"0", "0", true, 0, 0},
        {"sem linha", nullptr, true, 0, 0},
        {"1", "1", true, 1, 1},
        {"janela nativa, 1", "1", false, 1, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        caso(c.regra, c.servidor);
        documentosDaRemessa(1, 6571, {6572}, c.servidor);
        ASSERT_EQ(pedidos.size(), c.pedidos);
        if (c.pedidos) {
            EXPECT_EQ(pedidos[0].lista7, QList<qint64>{6572});
            EXPECT_EQ(pedidos[0].lista9, QList<qint64>{6572});
            EXPECT_EQ(pedidos[0].notaDevolucao, c.notaDevolucao);
            EXPECT_EQ(pedidos[0].operacao, QLatin1String("visualizar"));
        }
        for (int l : {7, 8, 9})
            EXPECT_TRUE(numerosDaLista(l).isEmpty()) << "list " << l;
    }
    regraDoDemo();
    exec(QStringLiteral(
                        "UPDATE talmo_nfe.nota_fiscal SET origem = NULL WHERE id_nota_fiscal = 6572"));
}

// The demo's shipment 5161 of company 2 (the document server's company): its return invoice 5161 (exit note
// 5161, the last row of the financial documents) and its sale 5162 ticked; "Documentos" on the server window's
// shipment tab. Company 2's demo rule (1): both notes' slips, shown as return slips; with 0 only the sale's.
TEST_F(BoletosServidorTest, TheDemosReturnShipmentOfCompany2TakesItsSlipsByTheDemosRule)
{
    EXPECT_EQ(value(QStringLiteral("SELECT devolucao_entrada_boleto FROM talmo_mat.parametro_materiais WHERE codigo_empresa = 2")),
              QStringLiteral("1"));
    session->modal.on("TF_Preview", [](ui::Form& f) { f.close(); });
    exec(QStringLiteral("CALL pkg_talmo.set_empresa(2)"));
    servidor(2);
    for (const char* valor : {"1", "0"}) {
        SCOPED_TRACE(valor);
        pedidos.clear();
        exec(QStringLiteral("UPDATE talmo_mat.parametro_materiais SET devolucao_entrada_boleto = %1 WHERE codigo_empresa = 2")
                 .arg(QLatin1String(valor)));
        documentosDaRemessa(2, 5161, {5161, 5162}, true);
        const bool regra = QLatin1String(valor) == QLatin1String("1");
        ASSERT_EQ(pedidos.size(), 1u);
        EXPECT_EQ(pedidos[0].lista7, regra ? QList<qint64>({5161, 5162}) : QList<qint64>{5162});
        EXPECT_EQ(pedidos[0].lista9, regra ? QList<qint64>({5161, 5162}) : QList<qint64>{5162});
        EXPECT_EQ(pedidos[0].notaDevolucao, regra ? 1 : 0);
    }
    regraDoDemo();
    exec(QStringLiteral("CALL pkg_talmo.set_empresa(1)"));
}

// "Documentos" of the demo's shipment 6571 with its portfolio NFe 6571 ticked, the installation's duplicate
// layout a customer routine: the routine receives the server window, with the note's exit note in list 8.
TEST_F(BoletosServidorTest, TheCustomerDuplicateRoutineReceivesTheServerWindow)
{
    const QString nome = QStringLiteral("EX_EDOC_IMPRESSAO_DUPLICATA_DRAVEMONTE");
    const QString anterior = value(QStringLiteral("SELECT imprime_duplicata FROM talmo.config_talmo"));
    exec(QStringLiteral("UPDATE talmo.config_talmo SET imprime_duplicata = '%1'").arg(nome));
    edoc::TF_eDoc* visto = nullptr;
    QList<qint64> lista8;
    edoc::rotinasDuplicata()[nome] = [&](edoc::GerenciadorDuplicatas& g) {
        visto = dynamic_cast<edoc::TF_eDoc*>(&g.janela());
        lista8 = numerosDaLista(8);
    };
    session->modal.on("TF_Preview", [](ui::Form& f) { f.close(); });
    servidor();
    documentosDaRemessa(1, 6571, {6571}, true);
    edoc::rotinasDuplicata().clear();
    exec(QStringLiteral("UPDATE talmo.config_talmo SET imprime_duplicata = NULLIF('%1', '')").arg(anterior));
    EXPECT_NE(visto, nullptr);
    EXPECT_EQ(lista8, QList<qint64>{6571});
    EXPECT_TRUE(pedidos.empty()); // a portfolio note has no slip
}

// The web service's path ("PG" on the default account 2251) through the server window against the PlugBoleto
// fake: the three titles of NFe 2251 without bank numbers all numbered, each included (the third refused by the
// service: its red lines), the first previewed; lists 9, 10, 12, 13 empty and the queries closed afterwards.
TEST_F(BoletosServidorTest, TheWebServicePathNumbersIncludesAndPreviewsThroughTheServerWindow)
{
    using Answer = peers::FakePlugBoleto::Answer;
    const QString cnpjSh = QStringLiteral("11222333000181");
    const QString tokenSh = QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    peers::TestCa ca;
    ca.writeCertificate(tmp.filePath(QStringLiteral("ca.pem")));
    peers::FakePlugBoleto plug(cnpjSh, tokenSh, &ca);
    plug.addConta(QStringLiteral("341"), QStringLiteral("53679"));
    plug.setAnswers(QStringLiteral("POST /api/v1/boletos/lote"),
                    {{}, {}, {Answer::Status, 400, QByteArrayLiteral(R"({"_status":"erro","_mensagem":"CedenteContaNumero"})")}});
    tests::writeFile(tmp.filePath(QStringLiteral("installation.ini")),
                     QStringLiteral("[DocumentServer]\r\nConnectTimeout=2\r\nReplyTimeout=2\r\n"
                                    "[PlugBoleto]\r\nHostProducao=%1\r\nHostHomologacao=%1\r\nHostImpressaoProducao=%2\r\n"
                                    "HostImpressaoHomologacao=%2\r\nCaFile=ca.pem\r\nCnpjSoftwareHouse=%3\r\n"
                                    "TokenSoftwareHouse=%4\r\nCnpjCedentePadrao=99888777000166\r\nReplyTimeout=5\r\n")
                         .arg(plug.host(), plug.hostImpressao(), cnpjSh, tokenSh)
                         .toUtf8());
    exec(QStringLiteral("UPDATE talmo_fin.conta_corrente SET tipo_remessa = 'PG' WHERE sequencial_conta_corrente = 2251"));
    caso(nullptr, true);
    fatura(QStringLiteral("('A', 2251, 1, 'F', NULL::varchar)"), true);

    QStringList numeros;
    for (int t : {22511, 22512, 22513}) {
        numeros << value(QStringLiteral("SELECT numero_titulo_banco FROM talmo_fin.titulo_receber"
                                        " WHERE sequencial_titulo_receber = %1").arg(t));
        EXPECT_FALSE(numeros.last().isEmpty()) << t;
    }
    EXPECT_EQ(plug.count(QStringLiteral("POST"), QStringLiteral("/api/v1/boletos/lote")), 3);
    const QString preto = QColor(Qt::black).name();
    const QString verde = QColor(Qt::darkGreen).name();
    const QString vermelho = QColor(Qt::red).name();
    EXPECT_TRUE(logFatura.contains(preto + QStringLiteral(" Incluindo Boletos no PlugBoleto. Por Favor, Aguarde...")))
        << logFatura.join(u'\n').toStdString();
    for (int i : {0, 1})
        EXPECT_TRUE(logFatura.contains(verde + QStringLiteral(" Boleto com título nosso número %1 foi incluído.").arg(numeros[i])))
            << logFatura.join(u'\n').toStdString();
    EXPECT_FALSE(logFatura.filter(QStringLiteral("título nosso número %1 não foi incluído.").arg(numeros[2])).isEmpty())
        << logFatura.join(u'\n').toStdString();
    EXPECT_TRUE(logFatura.contains(vermelho + QStringLiteral(" Verifique os campos Cedente Conta Número, Cedente Código Banco"
                                                             " e/ou Cedente Convenio Número. Campos Obrigatórios. ")))
        << logFatura.join(u'\n').toStdString();
    EXPECT_EQ(previas, QList<qint64>{22511});
    EXPECT_EQ(opcaoValor.toInt(), 0);
    EXPECT_EQ(dataBase.toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_TRUE(pedidos.empty());
    EXPECT_FALSE(parametrosAbertos);
    for (int l : {7, 9, 10, 12, 13})
        EXPECT_TRUE(numerosDaLista(l).isEmpty()) << "list " << l;
    exec(QStringLiteral("UPDATE talmo_fin.conta_corrente SET tipo_remessa = 'SM' WHERE sequencial_conta_corrente = 2251"));
}

} // namespace boletos_servidor_test
