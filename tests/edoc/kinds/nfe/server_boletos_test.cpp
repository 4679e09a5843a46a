// The slips of an invoicing on the document server's window: the return-invoice rule of the company's material
// parameters on the demo's NFe 2251 (company 1, account 2251 of the slip engine), with the slip window replaced by
// a recording stand-in; the native window as the rule's counterpart.
#include "edoc/api/boletos_faturamento.h"
#include "edoc/api/document_manager_factory.h"
#include "edoc/api/install_windows.h"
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
    JanelaBoletos(ui::Form* owner, std::vector<Pedido>& pedidos)
        : ui::Form(owner, QStringLiteral("F_eDocImpressaoBoleto"))
        , pedidos_(pedidos)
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
    bool ImprimeBoletoGerado(double, bool) override { return true; }
    ui::Form& window() override { return *this; }

private:
    std::vector<Pedido>& pedidos_;
    int devolucao_ = 0;
};

class BoletosServidorTest : public edoctest::DemoCTeTest {
protected:
    void SetUp() override
    {
        ajustesServidorCurtos();
        abrirBanco(QStringLiteral("edoc_boletos_servidor"));
        abrirSessao();
        exec(QStringLiteral("CALL pkg_talmo.set_empresa(1)"));
        edoc::installWindows();
        finance::installWindows();
        edoc::boletosFaturamentoCreation().install(
            [this](ui::Form* owner) -> edoc::BoletosFaturamento* { return ui::createForm<JanelaBoletos>(owner, pedidos); });
        mensageiro = value(QStringLiteral("SELECT mensageiro FROM talmo_nfe.parametros WHERE codigo_empresa = 1"));
    }
    void TearDown() override
    {
        exec(QStringLiteral("UPDATE talmo_nfe.parametros SET mensageiro = NULLIF('%1', '') WHERE codigo_empresa = 1")
                 .arg(mensageiro));
        edoc::boletosFaturamentoCreation().install({});
        finance::installWindows();
        fecharSessao();
        restaurarAjustes();
        fake.reset();
        fecharBanco();
    }
    // Company 1 on the document server's road.
    void servidor()
    {
        fake = std::make_unique<peers::FakeDocumentServer>(
            peers::ManagerAccount{QStringLiteral("11222333000181"), QStringLiteral("GRUPO1"), QStringLiteral("usuario.edoc"),
                                  QString::fromLatin1(kSenha)},
            QStringLiteral("|"));
        exec(QStringLiteral("UPDATE talmo_nfe.parametros SET mensageiro = 'M', edoc_host = '127.0.0.1', edoc_porta = %1,"
                            " edoc_grupo = 'GRUPO1', edoc_usuario = 'usuario.edoc', edoc_senha = '%2', edoc_delimitador = '|'"
                            " WHERE codigo_empresa = 1")
                 .arg(fake->port())
                 .arg(QLatin1String(kSenha)));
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
    exec(QStringLiteral("DELETE FROM talmo_mat.parametro_materiais WHERE codigo_empresa IN (1, 2)"));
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
        frame::LimpaClausulaIn(14);
        frame::InsereClausulaIn(14, 6571);
        if (!c.servidor)
            session->dialogs.answer(ui::mrOk, QStringLiteral("certificado digital"));
        session->modal.once(c.servidor ? "TF_eDoc" : "TF_eDoc_Nativo", [&](ui::Form& f) {
            auto& w = static_cast<edoc::TF_eDoc_Base&>(f);
            edoctest::esperaStatusDaEntrada(w);
            db::Query& q = *w.Q_Romaneio;
            for (q.first(); !q.eof(); q.next()) {
                q.edit();
                q.fieldByName(QStringLiteral("SEL")).setAsInteger(q.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger() == 6572);
                q.post();
            }
            ui::testing::click(w.btnDocumentos);
            EXPECT_EQ(session->dialogs.pending(), 0);
            w.B_SairClick();
        });
        edoc::criarGerenciadorEdoc(1)->gerenciarRomaneio();
        ui::testing::processEvents();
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
    exec(QStringLiteral("DELETE FROM talmo_mat.parametro_materiais WHERE codigo_empresa IN (1, 2);"
                        "UPDATE talmo_nfe.nota_fiscal SET origem = NULL WHERE id_nota_fiscal = 6572"));
}

} // namespace boletos_servidor_test
