// The native manager's NFe send and resolve through its NFe component, on a demo database (company 1, MS, the test
// A1; copies of the demo sale 2001), against the fake tax authority on 127.0.0.1 (TLS), the waits shortened.
#include "edoc/api/integracoes_faturamento.h"
#include "edoc/kinds/nfe/nfe_setters.h"
#include "frame/routines/database_routines.h"
#include "frame/print/tf_preview.h"
#include "platform/db/query.h"
#include "platform/ui/testing/cut_texts.h"
#include "platform/fiscal/nfe/tspd_nfe.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/db_text.h"
#include "platform/ui/memo.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/fiscal/print/fiscal_print.h"
#include "platform/xml/document.h"
#include "platform/sys/desktop.h"
#include "tests/edoc/abastecimento_janela.h"
#include "tests/edoc/native/envio_cte_fixture.h"
#include "integrations/checkout/cielo_checkout.h"
#include "tests/peers/fake_checkout_service.h"
#include "tests/peers/fake_smtp_server.h"
#include "tests/peers/test_ca.h"
#include "tests/support/lock_wait.h"
#include "tests/sys/test_files.h"
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <thread>

namespace envio_nfe_test {

using edoc::TF_eDoc_Nativo;
using edoctest::EnvioCTeTest;
namespace ab = edoctest::abastecimento;
using edoctest::preto;
using edoctest::verde;
using edoctest::vermelho;
using Fake = peers::FakeTaxAuthority;

const QString kFora = QStringLiteral("Atenção! Somente é permitido enviar NFe em Digitação!\r"
                                     "Utilize o botão resolver caso tenha NFe em Processamento.");
const QString kForaResolve = QStringLiteral("Atenção! Somente é permitido resolver NFe em Processamento!\r"
                                            "Utilize o botão enviar caso tenha NFe em Digitação.");
const QString kTodoRecibo =
    QStringLiteral("Deseja resolver todos os documentos em \"Processamento\" deste mesmo Lote/Recibo?");

// The demo sale is paid by card: its capture after a resolve answers "OK" here, as the checkout does when the
// order's integration does not enable the capture.
struct CheckoutDesligado : edoc::ICheckoutCartao {
    QString CapturarTransacao(const QString&, QString&) override { return QStringLiteral("OK"); }
    QString ConsultarPagamentoCheckoutOrderNumber(const QString&, QString&) override { return QStringLiteral("OK"); }
};

class EnvioNFeTest : public EnvioCTeTest {
protected:
    QString nomeBanco() const override { return QStringLiteral("edoc_envio_nfe"); }
    void SetUp() override
    {
        EnvioCTeTest::SetUp();
        ambiente->configurarNFe(fake.baseUrl());
        edoc::criacaoCheckoutCartao() = [] { return std::make_unique<CheckoutDesligado>(); };
        exec(QStringLiteral(
            "UPDATE talmo_ven.parametros SET utiliza_nfe = 1 WHERE codigo_empresa = 1;"
            // the recipient gets no e-mail here (the mail after a send has its own tests)
            "DELETE FROM talmo_ven.entidade_email WHERE id_entidade = 2 AND tipo_mail = 'FA';"
            "DELETE FROM pkg_nota_fiscal.chamada_regra_transportadora;"
            "DROP TRIGGER IF EXISTS tg_teste_envio_nfe ON talmo_nfe.nota_fiscal;"
            "DELETE FROM pkg_nota_fiscal.chamada_cancelar_nfe WHERE id_nota_fiscal BETWEEN 97000 AND 97999;"
            "DELETE FROM talmo_mat.nota_saida WHERE sequencial_nota_saida BETWEEN 97000 AND 97999;"
            "DELETE FROM talmo_nfe.nota_fiscal_duplicata WHERE id_nota_fiscal BETWEEN 97000 AND 97999;"
            "DELETE FROM talmo_nfe.item_nota WHERE id_nota_fiscal BETWEEN 97000 AND 97999;"
            "DELETE FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal BETWEEN 97000 AND 97999"));
    }
    void TearDown() override
    {
        exec(QStringLiteral("DROP TRIGGER IF EXISTS tg_teste_envio_nfe ON talmo_nfe.nota_fiscal"));
        edoc::criacaoCheckoutCartao() = {};
        EnvioCTeTest::TearDown();
    }

    // A copy of the demo sale: id 97000 + n, number 5000 + n, in typing; its id.
    int copia(int n)
    {
        const int id = 97000 + n;
        exec(QStringLiteral("SELECT demonstracao.copiar_nfe(2001, %1, %2)").arg(id).arg(5000 + n));
        return id;
    }
    QString nota(int id, const char* coluna)
    {
        return value(QStringLiteral("SELECT %1 FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal = %2").arg(QLatin1String(coluna)).arg(id));
    }
    int recepcoes() const { return fake.requests(QStringLiteral("NFeAutorizacao4")); }
    int recibos() const { return fake.requests(QStringLiteral("NFeRetAutorizacao4")); }
    int consultasNFe() const { return fake.requests(QStringLiteral("NFeConsultaProtocolo4")); }

    // The manager on the note of the first id (the NFe tab), its waits shortened; the others of ids join it in
    // selection list 1 as the shipment tab would tick them. Look, then leave as "&Sair" does.
    void naJanelaNFe(QList<int> ids, const std::function<void(TF_eDoc_Nativo&)>& look)
    {
        session->modal.once("TF_eDoc_Nativo", [look](ui::Form& f) {
            auto& w = static_cast<TF_eDoc_Nativo&>(f);
            edoctest::esperaStatusDaEntrada(w);
            w.FEsperaPrimeiraConsultaNFe = 0;
            w.FIntervaloConsultaSefaz = 0;
            look(w);
            w.B_SairClick();
        });
        edoc::criarGerenciadorEdoc(1)->gerenciarNFe(ids.first());
    }
    // Selection list 1 holding these notes, Q_NFeSelecionada reopened on them.
    static db::Query& selecao(TF_eDoc_Nativo& w, const QList<int>& ids)
    {
        frame::LimpaClausulaIn(1);
        QList<qint64> l(ids.begin(), ids.end());
        frame::InsereClausulaIn(1, l);
        w.Q_NFeSelecionada_->close();
        w.Q_NFeSelecionada_->open();
        return *w.Q_NFeSelecionada_;
    }
    // The send of those notes as the command runs it (its checks, the batch, the hooks).
    static void enviaNotas(TF_eDoc_Nativo& w, const QList<int>& ids) { w.orquestrarEnvioNFe(selecao(w, ids)); }
    static void resolveNotas(TF_eDoc_Nativo& w, const QList<int>& ids) { w.resolverNFeFacade(selecao(w, ids)); }

    // The note's cancellation registered at the authority with its answer lost on the way, the note left in
    // processing as the window leaves it then.
    void canceladaSemResposta(int id)
    {
        fiscal::TspdNFe emissor;
        emissor.LoadConfig(ambiente->caminho("nfeConfig.ini"));
        emissor.setCNPJ(QStringLiteral("11222333000181"));
        emissor.setUF(QStringLiteral("MS"));
        emissor.setCaminhoCertificado(ambiente->certificado());
        emissor.setSenhaCertificado(QString::fromLatin1(edoctest::senhaA1Envio));
        fake.setEventReplyLoss(Fake::ReplyLoss::Drop);
        EXPECT_ANY_THROW(emissor.CancelarNFeEvento(
            nota(id, "chave_acesso"), nota(id, "numero_protocolo"), QStringLiteral("Nota emitida com erro de digitacao"),
            QDateTime::currentDateTimeUtc().addSecs(-60).toOffsetFromUtc(-4 * 3600).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), 1,
            QStringLiteral("-04:00"), QStringLiteral("1")));
        fake.setEventReplyLoss(Fake::ReplyLoss::None);
        exec(QStringLiteral("DELETE FROM pkg_nota_fiscal.chamada_cancelar_nfe WHERE id_nota_fiscal = %1;"
                            "UPDATE talmo_nfe.nota_fiscal SET situacao = 'P' WHERE id_nota_fiscal = %1").arg(id));
    }

    void expectAutorizada(int id)
    {
        const QString chave = nota(id, "chave_acesso");
        EXPECT_EQ(nota(id, "situacao"), QStringLiteral("A")) << id;
        EXPECT_FALSE(nota(id, "numero_protocolo").isEmpty());
        EXPECT_FALSE(nota(id, "data_autorizacao").isEmpty());
        const QByteArray gravado = nota(id, "arquivo_nfe").toUtf8();
        ASSERT_FALSE(gravado.isEmpty()) << id;
        EXPECT_EQ(gravado, tests::readFile(QDir(ambiente->pastaXml()).filePath(chave + "-nfe.xml")));
        EXPECT_NO_THROW(xml::Schemas::validate(gravado, tests::nfeSchemaDir() + QStringLiteral("/procNFe_v4.00.xsd"),
                                               QStringLiteral("nfeProc")));
        const xml::Document doc = xml::Document::parse(gravado, QStringLiteral("nfeProc"));
        EXPECT_EQ(doc.root().child(QStringLiteral("protNFe")).findText(QStringLiteral("nProt")), nota(id, "numero_protocolo"));
    }
};

// ---- the send

TEST_F(EnvioNFeTest, EnviaAuthorisesTheDemoSaleWithOneReceptionAndOneReceiptQuery)
{
    naJanelaNFe({2001}, [&](TF_eDoc_Nativo& w) {
        ui::testing::click(w.b_SelecionarTodos);
        envia(w);
        const QStringList l = linhas(w);
        const std::string todas = l.join('\n').toStdString();
        const QStringList esperadas = {QStringLiteral("Montando lote de envio NFe..."), QStringLiteral("NFe 1001 adicionado ao lote."),
                                       QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"),
                                       QStringLiteral("Processando retorno...")};
        int antes = -1;
        for (const QString& e : esperadas) {
            const int i = int(l.indexOf(e));
            EXPECT_GT(i, antes) << e.toStdString() << "\n" << todas;
            EXPECT_EQ(w.RichProgresso_->lineColor(i), preto) << e.toStdString();
            antes = i;
        }
        EXPECT_EQ(linha(w, QStringLiteral("NFe: 000001001 : ")).second, verde) << todas;
        // the wait before the receipt's consultation has its line, naming the receipt, before the answer
        const auto espera = linha(w, QStringLiteral("aguardando o processamento na SEFAZ"));
        EXPECT_EQ(espera.first, QStringLiteral("Lote recebido (recibo %1): aguardando o processamento na SEFAZ...")
                                    .arg(nota(2001, "numero_recibo")))
            << todas;
        EXPECT_EQ(espera.second, preto);
        EXPECT_GT(l.indexOf(espera.first), l.indexOf(QStringLiteral("Processando retorno...")));
        EXPECT_LT(l.indexOf(espera.first), l.indexOf(linha(w, QStringLiteral("NFe: 000001001 : ")).first));
        ui::testing::grab(&w, QDir(QStringLiteral(CTE_BINARY_DIR)).filePath(QStringLiteral("gerenciador_envio_nfe.png")));
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
    EXPECT_EQ(recepcoes(), 1);
    EXPECT_EQ(recibos(), 1);
    expectAutorizada(2001);
    EXPECT_EQ(nota(2001, "usuario_transmissao"), value(QStringLiteral("SELECT TRIM(SESSION_USER)")));
    EXPECT_FALSE(nota(2001, "numero_recibo").isEmpty());
    EXPECT_TRUE(nota(2001, "arquivo_tx2").startsWith(QStringLiteral("INCLUIR")));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM pkg_nota_fiscal.chamada_regra_transportadora WHERE id_nota_fiscal = 2001")),
              QStringLiteral("1"));
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'D', numero_protocolo = NULL, data_autorizacao = NULL,"
                        " arquivo_nfe = NULL, numero_recibo = NULL WHERE id_nota_fiscal = 2001"));
}

// Once the demo sale 2001 is authorised, shipment 2011 still holds a note in typing, and its send authorises it.
TEST_F(EnvioNFeTest, TheDemoLeavesAShipmentToSendAfterTheFirstSale)
{
    const QString emDigitacao = QStringLiteral(
        "SELECT string_agg(n.id_nota_fiscal::text, ',' ORDER BY n.id_nota_fiscal) FROM talmo_nfe.nota_fiscal n"
        " JOIN talmo_mat.nota_saida s ON s.id_nota_fiscal = n.id_nota_fiscal"
        " WHERE n.codigo_empresa = 1 AND n.situacao = 'D' AND n.chave_acesso IS NOT NULL AND s.sequencial_romaneio IS NOT NULL");
    naJanelaNFe({2001}, [&](TF_eDoc_Nativo& w) {
        ui::testing::click(w.b_SelecionarTodos);
        envia(w);
    });
    expectAutorizada(2001);
    EXPECT_EQ(value(emDigitacao), QStringLiteral("2011"));
    naJanelaNFe({2011}, [&](TF_eDoc_Nativo& w) {
        ui::testing::click(w.b_SelecionarTodos);
        envia(w);
        EXPECT_EQ(linha(w, QStringLiteral("NFe: 000001011 : ")).second, verde) << linhas(w).join('\n').toStdString();
    });
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
    expectAutorizada(2011);
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'D', numero_protocolo = NULL, data_autorizacao = NULL,"
                        " arquivo_nfe = NULL, numero_recibo = NULL WHERE id_nota_fiscal IN (2001, 2011)"));
}

// ---- the selection's checks

// Each refusal warns and leaves every note as it was; nothing reaches the authority.
TEST_F(EnvioNFeTest, TheSelectionChecksRefuseBeforeAnyNoteChanges)
{
    const int d = copia(1);
    const int p = copia(2);
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'P' WHERE id_nota_fiscal = %1").arg(p));
    QList<int> muitas;
    for (int n = 10; n < 61; ++n)
        muitas << copia(n);
    struct Caso {
        const char* nome;
        QList<int> ids;
        bool resolve;
        const char* modo;
        QStringList avisos;
    };
    const Caso casos[] = {
        {"empty", {}, false, "Normal", {QStringLiteral("Atenção! Selecione uma nota para prosseguir! ")}},
        {"51 notes", muitas, false, "Normal", {QStringLiteral("Atenção! Envio não permitido, selecione no máximo 50 NFe´s")}},
        {"a note in processing", {d, p}, false, "Normal", {kFora}},
        {"a note in typing resolved", {d, p}, true, "Normal", {kForaResolve}},
        {"contingency without its reason", {d}, false, "EPEC", {QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! ")}},
        {"empty in contingency", {}, false, "EPEC",
         {QStringLiteral("Atenção! Selecione uma nota para prosseguir! "), QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! ")}},
        {"resolve outside Normal", {p}, true, "EPEC", {QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!")}},
    };
    naJanelaNFe({d}, [&](TF_eDoc_Nativo& w) {
        for (const Caso& c : casos) {
            w.comboModo->setText(QLatin1String(c.modo));
            w.ComboBoxMotivoContingencia->setItemIndex(-1);
            for (const QString& a : c.avisos)
                session->dialogs.answer(ui::mrOk, a);
            c.resolve ? resolveNotas(w, c.ids) : enviaNotas(w, c.ids);
            EXPECT_EQ(session->dialogs.pending(), 0) << c.nome;
        }
        w.comboModo->setText(QStringLiteral("Normal"));
    });
    EXPECT_EQ(recepcoes() + recibos() + consultasNFe(), 0);
    EXPECT_EQ(nota(d, "situacao"), QStringLiteral("D"));
    EXPECT_EQ(nota(p, "situacao"), QStringLiteral("P"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal BETWEEN 97010 AND 97060"
                                   " AND situacao = 'D' AND numero_recibo IS NULL AND forma_emissao = 1")),
              QStringLiteral("51"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM pkg_nota_fiscal.chamada_regra_transportadora")), QStringLiteral("0"));
}

// At most 50 notes go in one batch: one conversion, one reception, one receipt, every note authorised with its file.
TEST_F(EnvioNFeTest, FiftyNotesGoInOneBatch)
{
    QList<int> ids;
    for (int n = 100; n < 150; ++n)
        ids << copia(n);
    naJanelaNFe({ids.first()}, [&](TF_eDoc_Nativo& w) { enviaNotas(w, ids); });
    EXPECT_EQ(recepcoes(), 1);
    EXPECT_EQ(recibos(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT count(DISTINCT numero_recibo) || '/' || count(*) FROM talmo_nfe.nota_fiscal"
                                   " WHERE id_nota_fiscal BETWEEN 97100 AND 97149 AND situacao = 'A'")),
              QStringLiteral("1/50"));
    expectAutorizada(ids.first());
    expectAutorizada(ids.last());
}

// The remittance on account and order without the acquirer's sale key is refused in red before any note changes.
TEST_F(EnvioNFeTest, ARemittanceOnAccountAndOrderWithoutTheAcquirersKeyIsNotSent)
{
    exec(QStringLiteral("INSERT INTO talmo_ven.categoria_pedido (sequencial_categoria_pedido, descricao, exigir_chave_adiquirente_roman)"
                        " VALUES (97001, 'REMESSA CONTA E ORDEM', 1);"
                        "UPDATE talmo_ven.pedido SET categoria = 97001 WHERE sequencial_pedido = 2001;"
                        "INSERT INTO talmo_ven.nota_venda_adquirente VALUES (97001, 2001, NULL);"
                        "UPDATE talmo_ven.romaneio SET data_fechamento_remessa = localtimestamp(0) WHERE sequencial_romaneio = 2001"));
    const auto desfaz = qScopeGuard([&] {
        exec(QStringLiteral("DELETE FROM talmo_ven.nota_venda_adquirente WHERE id_nota_venda_adquirente = 97001;"
                            "UPDATE talmo_ven.pedido SET categoria = NULL WHERE sequencial_pedido = 2001;"
                            "DELETE FROM talmo_ven.categoria_pedido WHERE sequencial_categoria_pedido = 97001;"
                            "UPDATE talmo_ven.romaneio SET data_fechamento_remessa = NULL WHERE sequencial_romaneio = 2001"));
    });
    naJanelaNFe({2001}, [&](TF_eDoc_Nativo& w) {
        EXPECT_FALSE(w.remessaContaOrdemPendente(97999));
        EXPECT_TRUE(w.remessaContaOrdemPendente(2001));
        // the key given: ready
        exec(QStringLiteral("UPDATE talmo_ven.nota_venda_adquirente SET chave_acesso_nota_venda = '%1' WHERE id_nota_venda_adquirente = 97001")
                 .arg(nota(2001, "chave_acesso")));
        EXPECT_FALSE(w.remessaContaOrdemPendente(2001));
        // the remittance not closed: not ready
        exec(QStringLiteral("UPDATE talmo_ven.romaneio SET data_fechamento_remessa = NULL WHERE sequencial_romaneio = 2001"));
        EXPECT_TRUE(w.remessaContaOrdemPendente(2001));
        // on the shipment tab the send stops there
        w.TabSheetRomaneio_->setTabVisible(true);
        w.Q_Romaneio->close();
        frame::LimpaClausulaIn(14);
        frame::InsereClausulaIn(14, QVariant(2001));
        w.Q_Romaneio->open();
        enviaNotas(w, {2001});
        const auto l = linha(w, QStringLiteral("Remessa por Conta e Ordem"));
        EXPECT_EQ(l.second, vermelho) << linhas(w).join('\n').toStdString();
        w.TabSheetRomaneio_->setTabVisible(false);
    });
    EXPECT_EQ(recepcoes() + recibos() + consultasNFe(), 0);
    EXPECT_EQ(nota(2001, "situacao"), QStringLiteral("D"));
}

// ---- the receipt

TEST_F(EnvioNFeTest, TheReceiptIsConsultedUntilProcessedAtMostTheTriesAfterTheFirst)
{
    struct Caso {
        const char* nome;
        int processando; // receipt queries the fake answers 105
        int tentativas;
        bool receiptDown;
        int consultas;
        const char* situacao;
    };
    const Caso casos[] = {
        {"105, 105, 104", 2, 2, false, 3, "A"},
        {"no further try", 1, 0, false, 1, "P"},
        {"tries used up", 5, 2, false, 3, "P"},
        {"receipt query failing, no further try", 0, 0, true, 1, "P"},
        {"receipt query failing once, then answered", 0, 2, true, 2, "A"},
    };
    int n = 200;
    for (const Caso& c : casos) {
        const int id = copia(n++);
        fake.setReceiptProcessing(c.processando);
        fake.setServiceDownAfter(QStringLiteral("NFeRetAutorizacao4"), c.receiptDown ? 0 : -1);
        const int antes = recibos();
        naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) {
            w.FNumeroTentativas = c.tentativas;
            enviaNotas(w, {id});
            if (c.processando > 0 && QLatin1String(c.situacao) == QLatin1String("P")) {
                // the receipt's reason, in black
                const auto l = linha(w, QStringLiteral("processamento"));
                EXPECT_EQ(l.second, preto) << c.nome << "\n" << linhas(w).join('\n').toStdString();
            }
            EXPECT_TRUE(linha(w, QStringLiteral("Problemas")).first.isEmpty()) << c.nome;
        });
        EXPECT_EQ(recibos() - antes, c.consultas) << c.nome;
        EXPECT_EQ(nota(id, "situacao"), QLatin1String(c.situacao)) << c.nome;
        EXPECT_FALSE(nota(id, "numero_recibo").isEmpty()) << c.nome;
    }
    fake.setServiceDownAfter(QStringLiteral("NFeRetAutorizacao4"), -1);
    EXPECT_EQ(recepcoes(), 5);
}

// ---- the outcomes

TEST_F(EnvioNFeTest, EachNoteTakesTheOutcomeOfItsProtocolCode)
{
    struct Caso {
        int codigo;
        const char* situacao;
        bool xml;
    };
    const Caso casos[] = {{100, "A", true}, {150, "A", true}, {110, "G", true}, {301, "G", true}, {207, "D", false}};
    QList<int> ids;
    int n = 300;
    for (const Caso& c : casos) {
        const int id = copia(n++);
        ids << id;
        if (c.codigo != 100)
            fake.setNfeAnswer(nota(id, "chave_acesso"), c.codigo);
    }
    // the rejected one went in EPEC form before: back to normal emission
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET contingencia_justificativa = 'X' WHERE id_nota_fiscal = %1").arg(ids.last()));
    naJanelaNFe({ids.first()}, [&](TF_eDoc_Nativo& w) {
        enviaNotas(w, ids);
        EXPECT_EQ(linha(w, QStringLiteral(": Código 207")).second, vermelho) << linhas(w).join('\n').toStdString();
        EXPECT_EQ(linha(w, QStringLiteral(": Código 110")).second, vermelho);
    });
    EXPECT_EQ(recepcoes(), 1);
    for (int i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(nota(ids[i], "situacao"), QLatin1String(casos[i].situacao)) << casos[i].codigo;
        EXPECT_EQ(!nota(ids[i], "arquivo_nfe").isEmpty(), casos[i].xml) << casos[i].codigo;
        EXPECT_FALSE(nota(ids[i], "numero_recibo").isEmpty()) << casos[i].codigo;
    }
    expectAutorizada(ids[1]);
    EXPECT_EQ(nota(ids.last(), "forma_emissao"), QStringLiteral("1"));
    EXPECT_TRUE(nota(ids.last(), "contingencia_justificativa").isEmpty());
}

// The authority holds the key already (204): consulted at once and authorised, never received again.
TEST_F(EnvioNFeTest, ADuplicateKeyIsConsultedAndAppliedNotSentAgain)
{
    const int id = copia(400);
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) { enviaNotas(w, {id}); });
    const QString protocolo = nota(id, "numero_protocolo");
    ASSERT_FALSE(protocolo.isEmpty());
    // the row lost its answer (as an older station would leave it) and goes again
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'D', numero_protocolo = NULL, data_autorizacao = NULL,"
                        " arquivo_nfe = NULL WHERE id_nota_fiscal = %1").arg(id));
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) {
        enviaNotas(w, {id});
        EXPECT_FALSE(linha(w, QStringLiteral("Código 204")).first.isEmpty()) << linhas(w).join('\n').toStdString();
        EXPECT_FALSE(linha(w, QStringLiteral("Consultando NFe ...")).first.isEmpty());
    });
    EXPECT_EQ(consultasNFe(), 1);
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("A"));
    EXPECT_EQ(nota(id, "numero_protocolo"), protocolo);
}

// The number is authorised under another key (539): the note stays in processing, the other key and its state in red.
TEST_F(EnvioNFeTest, ANumberHeldUnderAnotherKeyStaysInProcessingNamingThatKey)
{
    const int primeira = copia(500);
    naJanelaNFe({primeira}, [&](TF_eDoc_Nativo& w) { enviaNotas(w, {primeira}); });
    ASSERT_EQ(nota(primeira, "situacao"), QStringLiteral("A"));
    const int segunda = copia(501);
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET numero_documento = 5500, senha_chave_acesso = 40000000, chave_acesso = demonstracao.chave_acesso(50,"
                        " data_emissao::date, '11.222.333/0001-81', 55, 1, 5500, 1, 40000000) WHERE id_nota_fiscal = %1")
             .arg(segunda));
    naJanelaNFe({segunda}, [&](TF_eDoc_Nativo& w) {
        enviaNotas(w, {segunda});
        const auto l = linha(w, nota(primeira, "chave_acesso"));
        EXPECT_EQ(l.second, vermelho) << linhas(w).join('\n').toStdString();
        EXPECT_TRUE(l.first.contains(QStringLiteral("100"))) << l.first.toStdString();
    });
    EXPECT_EQ(nota(segunda, "situacao"), QStringLiteral("P"));
    EXPECT_TRUE(nota(segunda, "numero_protocolo").isEmpty());
    EXPECT_FALSE(nota(segunda, "numero_recibo").isEmpty());
}

// ---- never lost, never sent twice

// Two stations send the same note at once: the second waits for the first's row and then leaves it out.
TEST_F(EnvioNFeTest, TwoStationsSendingOneNoteSendItOnce)
{
    const int id = copia(600);
    const QString banco = QStringLiteral("dbname=") + edoctest::bancoDemo(nomeBanco());
    db::Connection outra(banco);
    outra.execScript(QStringLiteral("BEGIN; UPDATE talmo_nfe.nota_fiscal SET situacao = 'P' WHERE id_nota_fiscal = %1").arg(id));
    std::thread libera([&] {
        tests::esperaUmaSessaoBloqueada(banco);
        outra.execScript(QStringLiteral("COMMIT"));
    });
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) {
        enviaNotas(w, {id});
        EXPECT_EQ(linha(w, QStringLiteral("não entrou no lote")).second, vermelho) << linhas(w).join('\n').toStdString();
    });
    libera.join();
    EXPECT_EQ(recepcoes(), 0);
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("P"));
    EXPECT_TRUE(nota(id, "numero_recibo").isEmpty());
}

// Two stations: a resolve while another station's send of the note is in flight (it took the note moments ago, or its
// batch has a receipt) finds the key unknown (217): the note stays in processing and the kept signed copy stays
// for that batch. Once nothing can bring it, the resolve puts it back in typing and drops the copy, so that the
// note can be sent again.
TEST_F(EnvioNFeTest, AResolveDuringAnotherStationsSendKeepsTheNoteInProcessing)
{
    const int id = copia(620);
    const QString copiaAssinada = QDir(ambiente->pastaXml()).filePath(nota(id, "chave_acesso") + "-nfe-assinado.xml");
    db::Connection outra(QStringLiteral("dbname=") + edoctest::bancoDemo(nomeBanco()));
    outra.execScript(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'P', usuario_transmissao = 'ESTACAO2',"
                                    " data_transmissao = current_timestamp WHERE id_nota_fiscal = %1")
                         .arg(id));
    tests::writeFile(copiaAssinada, "<NFe/>");
    const struct {
        const char* nome;
        const char* estado; // the other station's row
        const char* situacao;
        const char* linhaVermelha;
    } casos[] = {
        {"taken moments ago", "", "P", "foi tomada para envio há pouco"},
        {"in a batch with a receipt", ", numero_recibo = '351000000009999', data_transmissao = current_timestamp - interval '1 hour'",
         "P", "está no lote do recibo 351000000009999"},
        {"taken long ago, no receipt", ", numero_recibo = NULL, data_transmissao = current_timestamp - interval '1 hour'", "D", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        outra.execScript(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'P'%1 WHERE id_nota_fiscal = %2")
                             .arg(QLatin1String(c.estado))
                             .arg(id));
        naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) {
            resolveNotas(w, {id});
            if (c.linhaVermelha)
                EXPECT_EQ(linha(w, QString::fromUtf8(c.linhaVermelha)).second, vermelho) << linhas(w).join('\n').toStdString();
        });
        EXPECT_EQ(nota(id, "situacao"), QLatin1String(c.situacao));
        EXPECT_EQ(QFileInfo::exists(copiaAssinada), QLatin1String(c.situacao) == QLatin1String("P"));
    }
    EXPECT_EQ(recepcoes(), 0);
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) { enviaNotas(w, {id}); });
    expectAutorizada(id);
    EXPECT_EQ(value(QStringLiteral("SELECT abs(extract(epoch FROM current_timestamp - data_transmissao)) < 60"
                                   " FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal = %1").arg(id)),
              QStringLiteral("t"));
}

// The reception's reply is lost after the authority took the batch: the notes stay in processing without a receipt;
// the resolve consults each key and stores the authorisation with its file; one reception in all.
TEST_F(EnvioNFeTest, ALostReceptionReplyIsResolvedByConsultingEachKey)
{
    const QList<int> ids = {copia(700), copia(701)};
    fake.setReplyLoss(Fake::ReplyLoss::Drop);
    naJanelaNFe({ids.first()}, [&](TF_eDoc_Nativo& w) {
        enviaNotas(w, ids);
        EXPECT_EQ(linha(w, QStringLiteral("ficaram em Processamento")).second, vermelho) << linhas(w).join('\n').toStdString();
    });
    fake.setReplyLoss(Fake::ReplyLoss::None);
    for (int id : ids) {
        EXPECT_EQ(nota(id, "situacao"), QStringLiteral("P"));
        EXPECT_TRUE(nota(id, "numero_recibo").isEmpty());
    }
    // a second press does not send them again
    naJanelaNFe({ids.first()}, [&](TF_eDoc_Nativo& w) {
        session->dialogs.answer(ui::mrOk, kFora);
        enviaNotas(w, ids);
    });
    naJanelaNFe({ids.first()}, [&](TF_eDoc_Nativo& w) {
        resolveNotas(w, ids);
        EXPECT_EQ(linhas(w).count(QStringLiteral("Consultando NFe ...")), 2) << linhas(w).join('\n').toStdString();
    });
    EXPECT_EQ(recepcoes(), 1);
    EXPECT_EQ(consultasNFe(), 2);
    for (int id : ids)
        expectAutorizada(id);
}

// The receipt's reply is lost: both notes keep the receipt; the resolve asks about the whole receipt: Yes applies its
// answers, No consults the notes one by one. Either way each ends authorised with its file.
TEST_F(EnvioNFeTest, ALostReceiptIsResolvedWholeOrNoteByNote)
{
    int n = 800;
    for (const bool todos : {true, false}) {
        const QList<int> ids = {copia(n), copia(n + 1)};
        n += 2;
        fake.setServiceDownAfter(QStringLiteral("NFeRetAutorizacao4"), 0);
        naJanelaNFe({ids.first()}, [&](TF_eDoc_Nativo& w) {
            w.FNumeroTentativas = 0;
            enviaNotas(w, ids);
        });
        fake.setServiceDownAfter(QStringLiteral("NFeRetAutorizacao4"), -1);
        ASSERT_EQ(nota(ids[0], "numero_recibo"), nota(ids[1], "numero_recibo"));
        ASSERT_EQ(nota(ids[0], "situacao"), QStringLiteral("P"));
        const int consultas = consultasNFe();
        naJanelaNFe({ids.first()}, [&](TF_eDoc_Nativo& w) {
            session->dialogs.answer(todos ? ui::mrYes : ui::mrNo, kTodoRecibo);
            resolveNotas(w, ids);
        });
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_EQ(consultasNFe() - consultas, todos ? 0 : 2) << todos;
        for (int id : ids)
            expectAutorizada(id);
    }
    EXPECT_EQ(recepcoes(), 2);
}

// An authorisation whose file could not be written leaves the note in processing, never "A" without its nfeProc;
// the resolve pairs the kept signed copy and stores it. A note left "A" without its file (its store lost) is taken
// by the resolve too, which stores the file the folder holds.
TEST_F(EnvioNFeTest, ANoteIsNeverAuthorisedWithoutItsFileAndTheResolveStoresIt)
{
    const int id = copia(930);
    const QString arquivo = QDir(ambiente->pastaXml()).filePath(nota(id, "chave_acesso") + "-nfe.xml");
    ASSERT_TRUE(QDir().mkpath(arquivo)); // a folder where the file goes: its write fails after the 100
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) {
        enviaNotas(w, {id});
        const auto l = linha(w, QStringLiteral("fica em Processamento até o seu XML ser gravado"));
        EXPECT_EQ(l.second, vermelho) << linhas(w).join('\n').toStdString();
        EXPECT_TRUE(l.first.contains(QStringLiteral("não foi gravado"))) << l.first.toStdString();
    });
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("P"));
    EXPECT_TRUE(nota(id, "arquivo_nfe").isEmpty());
    ASSERT_TRUE(QDir().rmdir(arquivo));
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) { resolveNotas(w, {id}); });
    expectAutorizada(id);

    // "A" without its file, the folder holding it
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET arquivo_nfe = NULL WHERE id_nota_fiscal = %1").arg(id));
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) { resolveNotas(w, {id}); });
    EXPECT_EQ(session->dialogs.pending(), 0);
    expectAutorizada(id);
    EXPECT_EQ(recepcoes(), 1);
}

// A batch with notes refused before the post: one without key (the TX2 builder's refusal) and one whose key is not
// the composition of its fields (the conversion's): each goes back to typing, named in red with why; the third is
// sent and authorised.
TEST_F(EnvioNFeTest, NotesRefusedBeforeThePostGoBackToTypingAndTheOthersAreSent)
{
    const QList<int> ids = {copia(940), copia(941), copia(942)};
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET chave_acesso = NULL WHERE id_nota_fiscal = %1;"
                        "UPDATE talmo_nfe.nota_fiscal SET senha_chave_acesso = senha_chave_acesso + 1 WHERE id_nota_fiscal = %2")
             .arg(ids[0])
             .arg(ids[1]));
    naJanelaNFe({ids.first()}, [&](TF_eDoc_Nativo& w) {
        enviaNotas(w, ids);
        const std::string todas = linhas(w).join('\n').toStdString();
        const auto semChave = linha(w, QStringLiteral("NFe 5940 não foi enviada"));
        EXPECT_EQ(semChave.second, vermelho) << todas;
        EXPECT_TRUE(semChave.first.contains(QStringLiteral("A Chave de acesso não foi gerada corretamente!"))) << todas;
        const auto digito = linha(w, QStringLiteral("NFe 5941 não foi enviada"));
        EXPECT_EQ(digito.second, vermelho) << todas;
        EXPECT_TRUE(digito.first.endsWith(QStringLiteral("A NFe voltou para Digitação."))) << todas;
        EXPECT_TRUE(linha(w, QStringLiteral("NFe 5942 não foi enviada")).first.isEmpty()) << todas;
    });
    EXPECT_EQ(nota(ids[0], "situacao"), QStringLiteral("D"));
    EXPECT_EQ(nota(ids[1], "situacao"), QStringLiteral("D"));
    expectAutorizada(ids[2]);
    EXPECT_EQ(recepcoes(), 1);
    EXPECT_EQ(fake.lastMessage(QStringLiteral("NFeAutorizacao4")).count("<NFe "), 1);
}

// A note in processing that never got its key goes back to typing.
TEST_F(EnvioNFeTest, ResolvingANoteWithoutKeyPutsItBackInTyping)
{
    const int id = copia(900);
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'P', chave_acesso = NULL WHERE id_nota_fiscal = %1").arg(id));
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) {
        resolveNotas(w, {id});
        EXPECT_FALSE(linha(w, QStringLiteral("NFe Resolvida!!")).first.isEmpty()) << linhas(w).join('\n').toStdString();
    });
    EXPECT_EQ(recepcoes() + recibos() + consultasNFe(), 0);
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("D"));
}

// A note's store fails (a trigger refuses its authorisation): that note keeps processing without protocol, the batch
// ends in red, the notes before it are applied, those after it stay in processing until a resolve applies them.
TEST_F(EnvioNFeTest, AFailingStoreUndoesThatNoteAndTheResolveAppliesTheRest)
{
    const QList<int> ids = {copia(950), copia(951), copia(952)};
    exec(QStringLiteral("CREATE OR REPLACE FUNCTION public.recusa_nfe_teste() RETURNS trigger LANGUAGE plpgsql AS $$"
                        " BEGIN RAISE EXCEPTION 'gravacao recusada'; END $$;"
                        "CREATE TRIGGER tg_teste_envio_nfe BEFORE UPDATE OF numero_protocolo ON talmo_nfe.nota_fiscal"
                        " FOR EACH ROW WHEN (NEW.id_nota_fiscal = %1 AND NEW.numero_protocolo IS NOT NULL)"
                        " EXECUTE FUNCTION public.recusa_nfe_teste()")
             .arg(ids[1]));
    naJanelaNFe({ids.first()}, [&](TF_eDoc_Nativo& w) {
        enviaNotas(w, ids);
        EXPECT_EQ(linha(w, QStringLiteral("gravacao recusada")).second, vermelho) << linhas(w).join('\n').toStdString();
    });
    EXPECT_EQ(nota(ids[0], "situacao"), QStringLiteral("A"));
    EXPECT_EQ(nota(ids[1], "situacao"), QStringLiteral("P"));
    EXPECT_TRUE(nota(ids[1], "numero_protocolo").isEmpty());
    EXPECT_TRUE(nota(ids[1], "arquivo_nfe").isEmpty());
    EXPECT_TRUE(nota(ids[1], "numero_recibo").isEmpty());
    EXPECT_EQ(nota(ids[2], "situacao"), QStringLiteral("P"));
    exec(QStringLiteral("DROP TRIGGER tg_teste_envio_nfe ON talmo_nfe.nota_fiscal; DROP FUNCTION public.recusa_nfe_teste()"));
    naJanelaNFe({ids[1]}, [&](TF_eDoc_Nativo& w) { resolveNotas(w, {ids[1], ids[2]}); });
    expectAutorizada(ids[1]);
    expectAutorizada(ids[2]);
    EXPECT_EQ(recepcoes(), 1);
}

// A cancellation whose answer was lost left the note in processing: the resolve's consultation lists the registered
// event and the note is cancelled with the event's file, through the note package.
TEST_F(EnvioNFeTest, ALostCancellationIsResolvedAsCancelled)
{
    const int id = copia(990);
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) { enviaNotas(w, {id}); });
    ASSERT_EQ(nota(id, "situacao"), QStringLiteral("A"));
    const QString chave = nota(id, "chave_acesso");
    canceladaSemResposta(id);
    ASSERT_EQ(fake.events(chave).size(), 1);
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) {
        resolveNotas(w, {id});
        EXPECT_EQ(linha(w, QStringLiteral("NFe: 000005990")).second, verde) << linhas(w).join('\n').toStdString();
    });
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("C"));
    EXPECT_EQ(nota(id, "numero_protocolo_cancelamento"), fake.events(chave).value(0).nProt);
    const QByteArray guardado = nota(id, "xml_cancelamento").toUtf8();
    EXPECT_EQ(guardado, tests::readFile(QDir(ambiente->pastaXml()).filePath(chave + "-caneve.xml")));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM pkg_nota_fiscal.chamada_cancelar_nfe WHERE id_nota_fiscal = %1").arg(id)),
              QStringLiteral("1"));
    EXPECT_EQ(fake.events(chave).size(), 1);
}

// ---- contingency

// In EPEC a note of normal emission takes form 4 and the reason; its EPEC answer (124) leaves it in processing and
// it goes exactly once more to the authoriser with "ignorarmodo=true", whose answer is applied. A note of form 5
// keeps it and goes to the authoriser.
TEST_F(EnvioNFeTest, EpecSendsTheEventThenResendsTheNoteOnceAndFormFiveKeepsItsForm)
{
    const QString motivo = QStringLiteral("Falha de comunicação com a SEFAZ do estado");
    const int epec = copia(1100);
    const int fsda = copia(1101);
    edoc::setarFormaEmissaoNFe(fsda, 5, motivo);
    fake.setEpecShared(true);
    naJanelaNFe({epec}, [&](TF_eDoc_Nativo& w) {
        w.comboModo->setText(QStringLiteral("EPEC"));
        w.spdNFe_.setModoOperacao(fiscal::moEPEC);
        w.ComboBoxMotivoContingencia->addItem(motivo);
        w.ComboBoxMotivoContingencia->setItemIndex(w.ComboBoxMotivoContingencia->items().size() - 1);
        enviaNotas(w, {epec});
        EXPECT_EQ(linhas(w).count(QStringLiteral("Envio NFe...")), 1) << linhas(w).join('\n').toStdString();
        EXPECT_EQ(linha(w, QStringLiteral("NFe emitida em Contingência EPEC")).second, verde);
        enviaNotas(w, {fsda});
        w.spdNFe_.setModoOperacao(fiscal::moNormal);
        w.comboModo->setText(QStringLiteral("Normal"));
    });
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
    EXPECT_EQ(fake.requests(QStringLiteral("NFeRecepcaoEvento4")), 1);
    EXPECT_FALSE(fake.registeredEpec(nota(epec, "chave_acesso")).isEmpty());
    EXPECT_EQ(recepcoes(), 2); // the resend and the form-5 note
    EXPECT_EQ(nota(epec, "forma_emissao"), QStringLiteral("4"));
    EXPECT_EQ(nota(epec, "chave_acesso").mid(34, 1), QStringLiteral("4"));
    EXPECT_EQ(nota(epec, "contingencia_justificativa"), motivo);
    expectAutorizada(epec);
    EXPECT_EQ(nota(fsda, "forma_emissao"), QStringLiteral("5"));
    expectAutorizada(fsda);
}

// The EPEC batch of stored signed notes: sent as they are stored, without a new conversion or signature.
TEST_F(EnvioNFeTest, TheEpecBatchSendsTheStoredSignedNotesUnchanged)
{
    const int id = copia(1200);
    edoc::setarFormaEmissaoNFe(id, 4, QStringLiteral("Falha de comunicação"));
    const QString chave = nota(id, "chave_acesso");
    QByteArray assinada;
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) {
        // the EPEC registered by an earlier send: the signed note left in the folder and stored
        edoc::TNFe nfe;
        nfe.id_nota = id;
        edoc::gerarTX2NFe(nfe, {});
        w.spdNFe_.setModoOperacao(fiscal::moEPEC);
        w.spdNFe_.EnviarNF(QStringLiteral("1"), w.spdNFe_.AssinarNota(w.spdNFe_.ConverterLoteParaXml(
                                                      nfe.NFe.join(QStringLiteral("\r\n")), fiscal::lkTXTDataSet, QStringLiteral("pl_009o"))));
        w.spdNFe_.setModoOperacao(fiscal::moNormal);
        assinada = tests::readFile(QDir(ambiente->pastaXml()).filePath(chave + "-nfe.xml"));
        ASSERT_FALSE(assinada.isEmpty());
        edoc::setarXMLNFe(id, {QString::fromUtf8(assinada)});
        exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'P' WHERE id_nota_fiscal = %1").arg(id));
        fake.setEpecShared(true);
        db::Query q;
        q.setSql(QStringLiteral("SELECT id_nota_fiscal, chave_acesso, arquivo_nfe FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal = %1").arg(id));
        q.open();
        w.enviar_nfeEpec_completo(q);
    });
    EXPECT_EQ(recepcoes(), 1);
    expectAutorizada(id);
    // the authority holds the very signed note that was stored
    const xml::Document enviada = xml::Document::parse(fake.authorisedNfe(chave), QStringLiteral("NFe"));
    const xml::Document guardada = xml::Document::parse(assinada, QStringLiteral("NFe"));
    EXPECT_EQ(enviada.root().findText(QStringLiteral("SignatureValue")), guardada.root().findText(QStringLiteral("SignatureValue")));
}

// A note sent through SVC-RS is consulted there by the resolve, the component's mode put back.
TEST_F(EnvioNFeTest, ANoteSentThroughSvcIsConsultedAtItsSvc)
{
    const int id = copia(1300);
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) {
        w.comboModo->setText(QStringLiteral("SVC-RS"));
        w.spdNFe_.setModoOperacao(fiscal::moSVCRS);
        w.ComboBoxMotivoContingencia->addItem(QStringLiteral("SEFAZ fora do ar"));
        w.ComboBoxMotivoContingencia->setItemIndex(w.ComboBoxMotivoContingencia->items().size() - 1);
        fake.setReplyLoss(Fake::ReplyLoss::Drop);
        enviaNotas(w, {id});
        fake.setReplyLoss(Fake::ReplyLoss::None);
        w.spdNFe_.setModoOperacao(fiscal::moNormal);
        w.comboModo->setText(QStringLiteral("Normal"));
        ASSERT_EQ(nota(id, "situacao"), QStringLiteral("P"));
        const int svc = fake.requestsAt(QStringLiteral("SVC-RS"));
        resolveNotas(w, {id});
        EXPECT_EQ(fake.requestsAt(QStringLiteral("SVC-RS")), svc + 1);
        EXPECT_EQ(fake.lastPath(), QStringLiteral("/SVC-RS-2/NFeConsultaProtocolo4.asmx"));
        EXPECT_EQ(w.spdNFe_.ModoOperacao(), fiscal::moNormal);
    });
    EXPECT_EQ(nota(id, "forma_emissao"), QStringLiteral("7"));
    expectAutorizada(id);
}

// ---- the DANFE

// "Preview" on the notes' tab: the DANFE of an authorised note drawn from its stored file (its key in groups, number,
// series, protocol, recipient, homologation mark); a note in typing has none: its conference copy instead.
TEST_F(EnvioNFeTest, PreviewShowsTheDanfeOfTheAuthorisedNoteAndTheConferenceCopyOfANoteInTyping)
{
    const int id = copia(1400);
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) { enviaNotas(w, {id}); });
    ASSERT_EQ(nota(id, "situacao"), QStringLiteral("A"));
    const QString chave = nota(id, "chave_acesso");
    QTemporaryDir pasta;
    ab::abridorDeTeste(pasta.path());
    const auto limpa = qScopeGuard([] { sys::Desktop::setOpenCommand({}); });
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) { ui::testing::click(w.btnPreview); });
    const QString aberto = QDir(pasta.path()).filePath(QStringLiteral("aberto.pdf"));
    ab::paginaPng(aberto, QDir(QStringLiteral(CTE_BINARY_DIR)).filePath(QStringLiteral("gerenciador_danfe_nfe")));
    EXPECT_TRUE(tests::readFile(QDir(pasta.path()).filePath(QStringLiteral("abertos"))).contains("/Danfe"));
    const QString todos = ab::textoPdf(aberto).simplified();
    QStringList grupos;
    for (int i = 0; i < 44; i += 4)
        grupos << chave.mid(i, 4);
    EXPECT_TRUE(todos.contains(grupos.join(QLatin1Char(' ')))) << todos.toStdString();
    EXPECT_TRUE(todos.contains(nota(id, "numero_protocolo"))) << todos.toStdString();
    EXPECT_TRUE(todos.contains(QStringLiteral("SEM VALOR FISCAL"))) << todos.toStdString();
    EXPECT_TRUE(todos.contains(QStringLiteral("DANFE")));

    // a note in typing (normal emission): the preview shows its conference copy, the print names it
    const int digitacao = copia(1401);
    QStringList conferencia;
    naJanelaNFe({digitacao}, [&](TF_eDoc_Nativo& w) {
        session->modal.once("F_Preview", [&](ui::Form& f) {
            conferencia = static_cast<frame::TF_Preview&>(f).document().texts();
            EXPECT_FALSE(w.btnPreview->enabled()); // the buttons off while the copy shows
            f.close();
        });
        ui::testing::click(w.btnPreview);
        EXPECT_TRUE(w.btnPreview->enabled());
        session->dialogs.answer(ui::mrOk, QStringLiteral("Os Documentos 6401 não serão impressos pois não se encontram "
                                                         "Autorizados, Cancelados ou Denegados!"));
        ui::testing::click(w.btnImprime);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    ASSERT_FALSE(conferencia.isEmpty());
    EXPECT_TRUE(conferencia.contains(QStringLiteral("Conferência"))) << conferencia.join('|').toStdString();
    EXPECT_TRUE(conferencia.contains(QStringLiteral("para")));
    EXPECT_TRUE(conferencia.join(QLatin1Char('\n')).contains(QStringLiteral("6401"))) << conferencia.join('|').toStdString();
    EXPECT_FALSE(conferencia.contains(QStringLiteral("SEM VALOR FISCAL")));

    // in contingency (form 6) it is no pending note: its DANFE is asked for, and without its XML both name it in red
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET forma_emissao = 6 WHERE id_nota_fiscal = %1").arg(digitacao));
    int copias = 0;
    QStringList vermelhas;
    naJanelaNFe({digitacao}, [&](TF_eDoc_Nativo& w) {
        session->modal.on("F_Preview", [&](ui::Form& f) {
            ++copias;
            f.close();
        });
        for (int i = 0; i < 2; ++i)
            session->dialogs.answer(ui::mrOk, QStringLiteral("Os Documentos 6401 não foram gerados: veja o Progresso!"));
        w.RichProgresso_->clear();
        ui::testing::click(w.btnPreview);
        ui::testing::click(w.btnImprime);
        for (int i = 0; i < w.RichProgresso_->lines().size(); ++i)
            if (w.RichProgresso_->lineColor(i) == edoctest::vermelho)
                vermelhas << w.RichProgresso_->lines()[i];
    });
    EXPECT_EQ(copias, 0);
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(vermelhas, QStringList(2, QStringLiteral("XML do documento 6401 não encontrado")));
}

// "Imprime" in direct mode: the DANFE of each authorised note on the window's printer; a cancelled note whose row
// asks for the stamp reaches no DANFE but counts as printed, and when it is the last one its conference copy is
// printed stamped "Documento", " ", "Cancelado". In PDF mode (IMPRIME_DOCUMENTO_PDF) the DANFEs are merged into
// "Danfe" + ddMMyyyyhhmmss + ".pdf" for the print command on the default printer; with every note pending the
// warning names none.
TEST_F(EnvioNFeTest, TheDirectAndThePdfModesPrintTheAuthorisedNotesAndTheLastCancelledOneStamped)
{
    const int cancelada = copia(1430), a = copia(1431), b = copia(1432);
    naJanelaNFe({a, b}, [&](TF_eDoc_Nativo& w) { enviaNotas(w, {a, b}); });
    ASSERT_EQ(nota(a, "situacao"), QStringLiteral("A"));
    ASSERT_EQ(nota(b, "situacao"), QStringLiteral("A"));
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'C', nfe_tarja_cancelada = 1 WHERE id_nota_fiscal = %1")
             .arg(cancelada));
    QTemporaryDir pasta;
    ab::impressoraDeTeste(pasta.path());
    const auto limpa = qScopeGuard([] { sys::Desktop::setPrintCommand({}); });
    const QString registro = QDir(pasta.path()).filePath(QStringLiteral("registro"));
    const QString impresso = QDir(pasta.path()).filePath(QStringLiteral("impresso.pdf"));
    // the notes on one shipment of their own, ticked on the shipment page (the notes' page takes the current row)
    exec(QStringLiteral("INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa) VALUES (97990, 1)"));
    const auto semRomaneio = qScopeGuard([this] {
        exec(QStringLiteral("UPDATE talmo_mat.nota_saida SET sequencial_romaneio = NULL WHERE sequencial_romaneio = 97990;"
                            "DELETE FROM talmo_ven.romaneio WHERE sequencial_romaneio = 97990"));
    });
    const auto imprime = [&](QList<int> ids, const QString& mensagem) {
        QFile::remove(registro);
        QFile::remove(impresso);
        QStringList lista;
        for (int id : ids)
            lista << QString::number(id);
        exec(QStringLiteral("UPDATE talmo_mat.nota_saida SET sequencial_romaneio = NULL WHERE sequencial_romaneio = 97990;"
                            "UPDATE talmo_mat.nota_saida SET sequencial_romaneio = 97990 WHERE id_nota_fiscal IN (%1)")
                 .arg(lista.join(u',')));
        frame::LimpaClausulaIn(14);
        frame::InsereClausulaIn(14, 97990);
        session->modal.once("TF_eDoc_Nativo", [&](ui::Form& f) {
            auto& w = static_cast<TF_eDoc_Nativo&>(f);
            edoctest::esperaStatusDaEntrada(w);
            w.FNomeImpressora = QStringLiteral("HP");
            w.b_SelecionarTodosClick();
            session->dialogs.answer(ui::mrOk, mensagem);
            ui::testing::click(w.btnImprime);
            w.B_SairClick();
        });
        edoc::criarGerenciadorEdoc(1)->gerenciarRomaneio();
        EXPECT_EQ(session->dialogs.pending(), 0);
        return ab::textoPdf(impresso);
    };
    const QString impressos = QStringLiteral("Documentos impressos na impressora padrão!");

    // the cancelled one alone: its stamped copy, no DANFE
    const QString carimbada = imprime({cancelada}, impressos);
    EXPECT_TRUE(carimbada.contains(QStringLiteral("Cancelado"))) << carimbada.toStdString();
    EXPECT_FALSE(carimbada.contains(QStringLiteral("DOCUMENTO AUXILIAR"))) << carimbada.toStdString();
    EXPECT_TRUE(QString::fromUtf8(tests::readFile(registro)).startsWith(QStringLiteral("-d|HP|")));

    // the cancelled one, then an authorised one: that DANFE only, the last row decides the stamp
    const QString danfe = imprime({cancelada, a}, impressos);
    EXPECT_EQ(ab::paginasPdf(impresso), 1);
    EXPECT_TRUE(danfe.contains(nota(a, "numero_protocolo"))) << danfe.toStdString();
    EXPECT_FALSE(danfe.contains(QStringLiteral("Cancelado")));
    EXPECT_EQ(QString::fromUtf8(tests::readFile(registro)).count(QStringLiteral("-d|HP|")), 1);

    // PDF mode: the two merged, on the default printer
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET imprime_documento_pdf = 1 WHERE id_nota_fiscal IN (%1, %2, %3)")
             .arg(cancelada).arg(a).arg(b));
    const QString unido = imprime({a, b}, impressos);
    EXPECT_EQ(ab::paginasPdf(impresso), 2);
    EXPECT_TRUE(unido.contains(nota(b, "numero_protocolo"))) << unido.toStdString();
    const QStringList argumentos = QString::fromUtf8(tests::readFile(registro)).split(u'|', Qt::SkipEmptyParts);
    ASSERT_EQ(argumentos.size(), 1) << argumentos.join(u'|').toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/Danfe\\d{14}\\.pdf$")).match(argumentos[0]).hasMatch())
        << argumentos[0].toStdString();

    // PDF mode, every note pending: nothing printed, the warning's list empty
    const int digitacao = copia(1433);
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET imprime_documento_pdf = 1 WHERE id_nota_fiscal = %1").arg(digitacao));
    imprime({digitacao}, QStringLiteral("Os Documentos  não serão impressos pois não se encontram Autorizados, Cancelados ou "
                                        "Denegados!"));
    EXPECT_FALSE(QFile::exists(registro));
}

// A received NFe on the purchase-note entry's DFe tab: "Exporta" writes the XML the authority handed out to the file
// chosen (a cancelled dialog writes nothing and says nothing); "Preview" shows its DANFE in the merged "Danfe…pdf";
// with an empty stored XML the component's own file of the key is drawn and stored on the note; a key the authority
// has not handed out yet is said so.
TEST_F(EnvioNFeTest, AReceivedNoteIsExportedToTheChosenFileAndPreviewedAsItsDanfe)
{
    const int id = copia(1420);
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) { enviaNotas(w, {id}); });
    ASSERT_EQ(nota(id, "situacao"), QStringLiteral("A"));
    const QString chave = nota(id, "chave_acesso");
    const QString xml = nota(id, "arquivo_nfe");
    exec(QStringLiteral("INSERT INTO talmo_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, especie,"
                        " id_nota_fiscal, importada, situacao, chave_acesso_nfe) VALUES (98420, 1, 1420, 'NFe', %1, 1, 'F', '%2');"
                        "INSERT INTO talmo_fis.mde_xmlnfe (chave, arquivo_zip_nome, arquivo_xml)"
                        " SELECT '%2', 'NFe%2', arquivo_nfe FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal = %1")
             .arg(id)
             .arg(chave));
    const auto semRecebida = qScopeGuard([this] {
        exec(QStringLiteral("DELETE FROM talmo_mat.nota_entrada WHERE sequencial_nota_entrada = 98420;"
                            "DELETE FROM talmo_fis.mde_xmlnfe"));
    });
    QTemporaryDir pasta;
    ab::abridorDeTeste(pasta.path());
    const auto limpa = qScopeGuard([] { sys::Desktop::setOpenCommand({}); });
    const auto naRecebida = [&](const std::function<void(TF_eDoc_Nativo&)>& look) {
        QStringList linhas;
        session->modal.once("TF_eDoc_Nativo", [&](ui::Form& f) {
            auto& w = static_cast<TF_eDoc_Nativo&>(f);
            edoctest::esperaStatusDaEntrada(w);
            look(w);
            linhas = w.RichProgresso_->lines();
            w.B_SairClick();
        });
        edoc::IImplementsEdocRef m = edoc::criarGerenciadorEdoc(1);
        m->fncSetIdentificador(QStringLiteral("Ex_F_Nota_Entrada_Novo"));
        m->gerenciarNFe(id);
        return linhas;
    };
    const QString destino = QDir(pasta.path()).filePath(QStringLiteral("recebida.xml"));
    QStringList linhas = naRecebida([&](TF_eDoc_Nativo& w) {
        session->dialogs.answerSaveFile(destino);
        ui::testing::click(w.btnExporta);
    });
    EXPECT_EQ(QString::fromUtf8(tests::readFile(destino)), xml);
    EXPECT_EQ(linhas, QStringList{QStringLiteral("Documento eletrônico salvo na pasta selecionada...")});
    QFile::remove(destino);
    linhas = naRecebida([&](TF_eDoc_Nativo& w) {
        session->dialogs.answerSaveFile(QString());
        ui::testing::click(w.btnExporta);
    });
    EXPECT_FALSE(QFile::exists(destino));
    EXPECT_TRUE(linhas.join(QString()).isEmpty()) << linhas.join(u'|').toStdString();

    linhas = naRecebida([&](TF_eDoc_Nativo& w) { ui::testing::click(w.btnPreview); });
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("Buscando documentos eletrônicos..."),
                                   QStringLiteral("Realizando download da NF-e 1420 ..."),
                                   QStringLiteral("Donwload realizado com sucesso, abrindo arquivo ...")}));
    const QString aberto = QDir(pasta.path()).filePath(QStringLiteral("aberto.pdf"));
    EXPECT_TRUE(ab::textoPdf(aberto).contains(nota(id, "numero_protocolo")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/Danfe\\d{14}\\.pdf\\n$"))
                    .match(QString::fromUtf8(tests::readFile(QDir(pasta.path()).filePath(QStringLiteral("abertos")))))
                    .hasMatch());

    // the stored XML empty: the component's file of the key, stored on the note
    exec(QStringLiteral("UPDATE talmo_fis.mde_xmlnfe SET arquivo_xml = '';"
                        "UPDATE talmo_nfe.nota_fiscal SET arquivo_nfe = NULL WHERE id_nota_fiscal = %1").arg(id));
    QFile::remove(aberto);
    naRecebida([&](TF_eDoc_Nativo& w) { ui::testing::click(w.btnImprime); });
    EXPECT_TRUE(ab::textoPdf(aberto).contains(nota(id, "numero_protocolo")));
    EXPECT_EQ(nota(id, "arquivo_nfe"), QString::fromUtf8(tests::readFile(QDir(ambiente->pastaXml()).filePath(chave + "-nfe.xml"))));

    // not handed out yet
    exec(QStringLiteral("DELETE FROM talmo_fis.mde_xmlnfe"));
    linhas = naRecebida([&](TF_eDoc_Nativo& w) {
        session->dialogs.answer(ui::mrOk, QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"));
        ui::testing::click(w.btnPreview);
        ui::testing::click(w.btnExporta);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(linhas, QStringList{QStringLiteral("Documento eletrônico ainda não disponibilizado pela Sefaz...")});
}

// A note whose DANFE cannot be drawn (its stored file is no NFe): a red line names it and its cause, and the
// closing words say it was not drawn instead of counting it as shown (the loop going on: the CTe's test).
TEST_F(EnvioNFeTest, ANoteWhoseDanfeFailsIsARedLineNamingIt)
{
    const int ruim = copia(1403);
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'A', arquivo_nfe = '<nfeProc>quebrado</nfeProc>'"
                        " WHERE id_nota_fiscal = %1").arg(ruim));
    const QString numero = nota(ruim, "numero_documento");
    QStringList vermelhas;
    naJanelaNFe({ruim}, [&](TF_eDoc_Nativo& w) {
        session->dialogs.answer(ui::mrOk, QStringLiteral("Os Documentos %1 não foram gerados: veja o Progresso!").arg(numero));
        w.RichProgresso_->clear();
        ui::testing::click(w.btnPreview);
        for (int i = 0; i < w.RichProgresso_->lines().size(); ++i)
            if (w.RichProgresso_->lineColor(i) == edoctest::vermelho)
                vermelhas << w.RichProgresso_->lines()[i];
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    ASSERT_EQ(vermelhas.size(), 1) << vermelhas.join('|').toStdString();
    const QString inicio = QStringLiteral("DANFE da NF-e %1 não gerado: ").arg(numero);
    EXPECT_TRUE(vermelhas[0].startsWith(inicio)) << vermelhas[0].toStdString();
    EXPECT_GT(vermelhas[0].size(), inicio.size()); // the cause
}

// One zone for the protocol's time: the notes' list and the DANFE show it in the emitter state's zone (MS, -04:00),
// the server in UTC and the authority answering in -03:00.
TEST_F(EnvioNFeTest, TheListShowsTheProtocolTimeInTheStatesZone)
{
    exec(QStringLiteral("SET TIME ZONE 'UTC'"));
    const auto zona = qScopeGuard([this] { exec(QStringLiteral("RESET TIME ZONE")); });
    const int id = copia(1410);
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) { enviaNotas(w, {id}); });
    expectAutorizada(id);
    const QString dhRecbto = xml::Document::parse(nota(id, "arquivo_nfe").toUtf8(), QStringLiteral("nfeProc"))
                                 .root()
                                 .child(QStringLiteral("protNFe"))
                                 .findText(QStringLiteral("dhRecbto"));
    ASSERT_TRUE(dhRecbto.endsWith(QStringLiteral("-03:00"))) << dhRecbto.toStdString();
    const QString esperado =
        nota(id, "numero_protocolo") + QStringLiteral(" - ")
        + QDateTime::fromString(dhRecbto, Qt::ISODate).toOffsetFromUtc(-4 * 3600).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    QString protocolo;
    QStringList danfe;
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) {
        protocolo = w.Q_NFe->fieldByName(QStringLiteral("PROTOCOLO")).asString();
        danfe = fiscal::danfeDocument(nota(id, "arquivo_nfe").toUtf8(), w.spdNFe_.DanfeSettings()).texts();
    });
    EXPECT_EQ(protocolo, esperado);
    EXPECT_TRUE(danfe.contains(esperado)) << danfe.join('\n').toStdString();
}

// ---- the mail after the send

// After the batch only the notes now authorised are e-mailed to their recipient, with no log line; a rejected note
// of the same batch gets none.
TEST_F(EnvioNFeTest, AfterTheBatchOnlyTheAuthorisedNotesAreMailedSilently)
{
    peers::TestCa ca;
    peers::FakeSmtpServer smtp(ca, QStringLiteral("nfe@transdemo.example"), QStringLiteral("Smtp-envio-nfe!"));
    ca.writeCertificate(tmp.filePath(QStringLiteral("smtp-ca.pem")));
    exec(QStringLiteral("INSERT INTO talmo_ven.entidade_email (id_entidade, tipo_mail, email) VALUES (2, 'FA', 'compras@boacarne.example');"
                        "UPDATE talmo_nfe.parametros SET servidor_smtp = '127.0.0.1', porta_smtp = %1, email_remetente ="
                        " 'nfe@transdemo.example', usuario_aut_smtp = 'nfe@transdemo.example', senha_email = 'Smtp-envio-nfe!'"
                        " WHERE codigo_empresa = 1")
             .arg(smtp.port()));
    const auto desfaz = qScopeGuard([&] {
        exec(QStringLiteral("DELETE FROM talmo_ven.entidade_email WHERE id_entidade = 2 AND tipo_mail = 'FA';"
                            "UPDATE talmo_nfe.parametros SET porta_smtp = 18025 WHERE codigo_empresa = 1"));
    });
    const int autorizada = copia(1500);
    const int rejeitada = copia(1501);
    fake.setNfeAnswer(nota(rejeitada, "chave_acesso"), 207);
    naJanelaNFe({autorizada}, [&](TF_eDoc_Nativo& w) {
        w.spdNFe_.EmailSettings().ArquivoCertificadosAC = tmp.filePath(QStringLiteral("smtp-ca.pem"));
        enviaNotas(w, {autorizada, rejeitada});
        for (const QString& l : linhas(w))
            EXPECT_FALSE(l.contains(QStringLiteral("mail"), Qt::CaseInsensitive)) << l.toStdString();
    });
    ASSERT_EQ(smtp.messages().size(), 1u);
    const peers::ReceivedMail m = smtp.messages().front();
    EXPECT_EQ(m.recipients, QStringList{QStringLiteral("compras@boacarne.example")});
    EXPECT_TRUE(m.tls);
    EXPECT_TRUE(m.data.contains((nota(autorizada, "chave_acesso") + ".xml").toUtf8()));
    EXPECT_FALSE(m.data.contains(nota(rejeitada, "chave_acesso").toUtf8()));
    EXPECT_EQ(nota(rejeitada, "situacao"), QStringLiteral("D"));
}

// ---- the Supplier Pay and card hooks

// The card checkout's slot filled by a recorder: each call ("consultar <order>", "capturar <order>") and its answer.
struct CheckoutGravador : edoc::ICheckoutCartao {
    QStringList* chamadas;
    QString resposta;
    CheckoutGravador(QStringList* c, QString r)
        : chamadas(c)
        , resposta(std::move(r))
    {
    }
    QString CapturarTransacao(const QString& pedido, QString&) override
    {
        *chamadas << QStringLiteral("capturar ") + pedido;
        return resposta;
    }
    QString ConsultarPagamentoCheckoutOrderNumber(const QString& pedido, QString&) override
    {
        *chamadas << QStringLiteral("consultar ") + pedido;
        return resposta;
    }
};

class IntegracoesNFeTest : public EnvioNFeTest {
protected:
    void SetUp() override
    {
        EnvioNFeTest::SetUp();
        exec(QStringLiteral("DELETE FROM pkg_supplier_pay.chamada;"
                            "UPDATE talmo_fin.cliente SET forma_analise_credito = 2 WHERE id_entidade = 2;"
                            "DELETE FROM talmo_fin.tipo_analise_credito;"
                            "INSERT INTO talmo_fin.tipo_analise_credito VALUES (2, 'SUPPLIER PAY', 0);"
                            "UPDATE talmo_ven.historico_transacao_cartao SET status = 7, valor = 15250.00,"
                            " vigencia_autorizacao = localtimestamp(0) + interval '5 days' WHERE sequencial_pedido = 2001"));
        edoc::criacaoCheckoutCartao() = [this] { return std::make_unique<CheckoutGravador>(&cartao, respostaCartao); };
    }
    void TearDown() override
    {
        edoc::criacaoCheckoutCartao() = {};
        exec(QStringLiteral("UPDATE talmo_fin.cliente SET forma_analise_credito = NULL WHERE id_entidade = 2;"
                            "CALL pkg_nota_fiscal.validaregratransportadora(0);"));
        exec(QString::fromUtf8(tests::readFile(QStringLiteral(CTE_SOURCE_DIR "/database/packages/523_pkg_supplier_pay.sql"))));
        EnvioNFeTest::TearDown();
    }
    QStringList chamadasSupplier()
    {
        QStringList l;
        const QString t = value(QStringLiteral("SELECT string_agg(procedimento || ' ' || id_nota_fiscal, ',' ORDER BY data)"
                                               " FROM pkg_supplier_pay.chamada"));
        return t.isEmpty() ? l : t.split(QLatin1Char(','));
    }
    // The send of the shipment tab (its hooks) over those notes.
    static void enviaRomaneio(TF_eDoc_Nativo& w, const QList<int>& ids)
    {
        w.TabSheetRomaneio_->setTabVisible(true);
        enviaNotas(w, ids);
        w.TabSheetRomaneio_->setTabVisible(false);
    }
    QStringList cartao;
    QString respostaCartao = QStringLiteral("OK");
};

// The hooks keep their order around the batch on the shipment tab: pre-authorisation, the batch, invoicing, slips,
// the card capture, the empty line; the card check before the batch finds no authorised note yet.
TEST_F(IntegracoesNFeTest, TheShipmentSendRunsTheHooksInTheirOrderAroundTheBatch)
{
    const int id = copia(1600);
    QStringList l;
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) {
        enviaRomaneio(w, {id});
        l = linhas(w);
    });
    const QString doc = QStringLiteral("NFE 6600");
    const QStringList ordem = {QStringLiteral("Supplier Pay - Validando Pré-Autorizações...") + doc,
                               QStringLiteral("Supplier Pay - Pré-Autorizações - Ok"),
                               QStringLiteral("Montando lote de envio NFe..."),
                               QStringLiteral("NFe: 000006600 : Autorizado o uso da NF-e"),
                               QStringLiteral("Supplier Pay - Enviando Faturamento ...") + doc,
                               QStringLiteral("Supplier Pay - Faturamento OK"),
                               QStringLiteral("Supplier Pay - Solicitando Boletos ...") + doc,
                               QStringLiteral("Supplier Pay - Boletos Ok"),
                               QStringLiteral("Integração Vendas Cartão - Atualizando valor da transação ...") + doc,
                               QStringLiteral("Integração Vendas Cartão - Transação OK")};
    int antes = -1;
    for (const QString& e : ordem) {
        const int i = int(l.indexOf(e));
        EXPECT_GT(i, antes) << e.toStdString() << "\n" << l.join('\n').toStdString();
        antes = i;
    }
    EXPECT_EQ(l.value(antes + 1), QString()); // the empty line before the bank slips
    EXPECT_EQ(chamadasSupplier(), (QStringList{QStringLiteral("revalidarpreautorizacao %1").arg(id),
                                               QStringLiteral("enviarfaturamento %1").arg(id),
                                               QStringLiteral("solicitarboletos %1").arg(id)}));
    EXPECT_EQ(cartao, QStringList{QStringLiteral("capturar 2001")});
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("A"));
}

// Two notes of one batch, the first cancelled with its answer lost (left in processing): the resolve takes it by its
// key's consultation whether the whole receipt is resolved ("Sim") or note by note ("Não"); it ends cancelled with
// the event, its batch-mate stays authorised, and no card capture runs again.
TEST_F(IntegracoesNFeTest, ACancellationLeftInProcessingIsResolvedByItsKeyOnEitherAnswer)
{
    int n = 1850;
    for (const bool todos : {true, false}) {
        SCOPED_TRACE(todos ? "Sim" : "Não");
        const QList<int> ids = {copia(n), copia(n + 1)};
        n += 2;
        naJanelaNFe({ids.first()}, [&](TF_eDoc_Nativo& w) { enviaNotas(w, ids); });
        ASSERT_EQ(nota(ids[0], "numero_recibo"), nota(ids[1], "numero_recibo"));
        ASSERT_EQ(nota(ids[0], "situacao"), QStringLiteral("A"));
        const QString chave = nota(ids[0], "chave_acesso");
        canceladaSemResposta(ids[0]);
        ASSERT_EQ(fake.events(chave).size(), 1);
        cartao.clear();
        naJanelaNFe({ids[0]}, [&](TF_eDoc_Nativo& w) {
            session->dialogs.answer(todos ? ui::mrYes : ui::mrNo, kTodoRecibo);
            resolveNotas(w, {ids[0]});
        });
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_EQ(nota(ids[0], "situacao"), QStringLiteral("C"));
        EXPECT_EQ(nota(ids[0], "numero_protocolo_cancelamento"), fake.events(chave).value(0).nProt);
        EXPECT_EQ(nota(ids[0], "xml_cancelamento").toUtf8(),
                  tests::readFile(QDir(ambiente->pastaXml()).filePath(chave + "-caneve.xml")));
        expectAutorizada(ids[1]);
        EXPECT_TRUE(cartao.filter(QStringLiteral("capturar")).isEmpty()) << cartao.join(',').toStdString();
        EXPECT_EQ(fake.events(chave).size(), 1);
    }
}

// A card capture that fails after a resolve: the note keeps the authorisation the authority gave it, with its file,
// and the list shows what the row holds.
TEST_F(IntegracoesNFeTest, AFailedCardCaptureAfterAResolveLeavesTheNoteAsTheAuthorityGaveIt)
{
    const int id = copia(1950);
    fake.setReplyLoss(Fake::ReplyLoss::Drop);
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) { enviaNotas(w, {id}); });
    fake.setReplyLoss(Fake::ReplyLoss::None);
    ASSERT_EQ(nota(id, "situacao"), QStringLiteral("P"));
    cartao.clear();
    respostaCartao = QStringLiteral("Transação não autorizada pela operadora");
    QString naLista;
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) {
        resolveNotas(w, {id});
        EXPECT_EQ(linha(w, respostaCartao).second, vermelho) << linhas(w).join('\n').toStdString();
        db::Query* lista = w.consultaAtiva();
        ASSERT_TRUE(lista && lista->locate(QStringLiteral("ID_NOTA_FISCAL"), id));
        naLista = lista->fieldByName(QStringLiteral("SITUACAO")).asString();
    });
    EXPECT_EQ(cartao, QStringList{QStringLiteral("capturar 2001")});
    expectAutorizada(id);
    EXPECT_EQ(naLista, QStringLiteral("A"));
}

// A failing pre-authorisation stops the send before its batch: its translated message in red, nothing sent, the
// note untouched.
TEST_F(IntegracoesNFeTest, AFailingPreAuthorisationStopsTheSendBeforeTheBatch)
{
    const int id = copia(1700);
    exec(QStringLiteral("CREATE OR REPLACE PROCEDURE pkg_supplier_pay.revalidarpreautorizacao(p_id_nota_fiscal numeric)"
                        " LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'Pré-autorização do cliente vencida'; END $$"));
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) {
        enviaRomaneio(w, {id});
        EXPECT_EQ(linha(w, QStringLiteral("Pré-autorização do cliente vencida")).second, vermelho) << linhas(w).join('\n').toStdString();
        EXPECT_TRUE(linha(w, QStringLiteral("Montando lote")).first.isEmpty());
    });
    EXPECT_EQ(recepcoes(), 0);
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("D"));
    EXPECT_TRUE(cartao.isEmpty());
}

// Which notes reach Supplier Pay's invoicing: a Supplier Pay client's notes authorised, an FS-DA note by its credit
// type; a client analysed otherwise never.
TEST_F(IntegracoesNFeTest, SupplierPayInvoicingTakesTheNotesItsRulesAllow)
{
    struct Caso {
        const char* nome;
        const char* situacao;
        int forma;
        int fsda;
        int analise;
        bool enviada;
    };
    const Caso casos[] = {
        {"authorised", "A", 1, 0, 2, true},       {"in typing", "D", 1, 0, 2, false},
        {"FS-DA authorised", "A", 5, 0, 2, true}, {"FS-DA in processing", "P", 5, 0, 2, false},
        {"FS-DA authorised, FS-DA first", "A", 5, 1, 2, true},
        {"FS-DA in processing, FS-DA first", "P", 5, 1, 2, true},
        {"another analysis", "A", 1, 0, 1, false},
    };
    const int id = copia(1800);
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) {
        for (const Caso& c : casos) {
            exec(QStringLiteral("DELETE FROM pkg_supplier_pay.chamada;"
                                "UPDATE talmo_nfe.nota_fiscal SET situacao = '%1', forma_emissao = %2 WHERE id_nota_fiscal = %3;"
                                "UPDATE talmo_fin.tipo_analise_credito SET supplier_envio_nfe_fsda = %4;"
                                "UPDATE talmo_fin.cliente SET forma_analise_credito = %5 WHERE id_entidade = 2")
                     .arg(QLatin1String(c.situacao))
                     .arg(c.forma)
                     .arg(id)
                     .arg(c.fsda)
                     .arg(c.analise));
            selecao(w, {id});
            w.enviarFaturamentoSupplierPay(*w.Q_NFeSelecionada_);
            EXPECT_EQ(chamadasSupplier().size(), c.enviada ? 1 : 0) << c.nome;
        }
    });
}

// A failing invoicing marks the note in processing with its red line; a failing slip request only writes it.
TEST_F(IntegracoesNFeTest, AFailingInvoicingMarksTheNoteAFailingSlipRequestOnlyTellsIt)
{
    const int id = copia(1900);
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal = %1;"
                        "CREATE OR REPLACE PROCEDURE pkg_supplier_pay.enviarfaturamento(p_id_nota_fiscal numeric)"
                        " LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'Faturamento recusado'; END $$;"
                        "CREATE OR REPLACE PROCEDURE pkg_supplier_pay.solicitarboletos(p_id_nota_fiscal numeric)"
                        " LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'Boletos recusados'; END $$")
             .arg(id));
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) {
        selecao(w, {id});
        w.solicitarBoletosSupplierPay(*w.Q_NFeSelecionada_);
        EXPECT_EQ(linha(w, QStringLiteral("Boletos recusados")).second, vermelho);
        EXPECT_EQ(nota(id, "situacao"), QStringLiteral("A"));
        w.enviarFaturamentoSupplierPay(*w.Q_NFeSelecionada_);
        EXPECT_EQ(linha(w, QStringLiteral("Faturamento recusado")).second, vermelho);
    });
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("P"));
}

// The card pre-authorisation of an authorised note: expired, refused by status, a total above it (both amounts with
// Brazilian separators), a module answer other than "OK" each mark the note in processing with its red line; an
// authorised one of the same total passes silently.
TEST_F(IntegracoesNFeTest, TheCardCheckMarksEachRefusedPreAuthorisation)
{
    struct Caso {
        const char* nome;
        const char* historico; // the order's pre-authorisation, SQL; empty: none
        double total;
        const char* resposta;
        const char* linha; // empty: silent
    };
    const Caso casos[] = {
        {"no pre-authorisation", "", 15250.00, "OK", "A Pré Autorização do Cartão de Crédito do Pedido 2001 expirou!"},
        {"expired", "localtimestamp(0) - interval '1 minute', 15250.00, 7", 15250.00, "OK",
         "A Pré Autorização do Cartão de Crédito do Pedido 2001 expirou!"},
        {"refused", "localtimestamp(0) + interval '1 day', 15250.00, 3", 15250.00, "OK",
         "A Pré Autorização do Cartão de Crédito do Pedido 2001 está com status (Negado)"},
        {"authorised, same total", "localtimestamp(0) + interval '1 day', 15250.00, 7", 15250.00, "OK", ""},
        {"paid, one cent more", "localtimestamp(0) + interval '1 day', 15250.00, 2", 15250.01, "OK",
         "O Valor da Nota Fiscal (15.250,01) ultrapassa o valor Pré Autorizado no Cartão de Crédito (15.250,00)"},
        {"the module refuses", "localtimestamp(0) + interval '1 day', 15250.00, 7", 15250.00, "Pedido não encontrado",
         "Pedido não encontrado"},
    };
    const int id = copia(2000);
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) {
        for (const Caso& c : casos) {
            respostaCartao = QString::fromUtf8(c.resposta);
            exec(QStringLiteral("DELETE FROM talmo_ven.historico_transacao_cartao WHERE sequencial_pedido = 2001;"
                                "UPDATE talmo_nfe.nota_fiscal SET situacao = 'A', valor_total = %1 WHERE id_nota_fiscal = %2")
                     .arg(c.total, 0, 'f', 2)
                     .arg(id));
            if (*c.historico)
                exec(QStringLiteral("INSERT INTO talmo_ven.historico_transacao_cartao (id_historico_transacao_cartao,"
                                    " sequencial_pedido, operacao, data, vigencia_autorizacao, valor, status)"
                                    " VALUES (2001, 2001, 'F', localtimestamp(0), %1)")
                         .arg(QLatin1String(c.historico)));
            w.RichProgresso_->clear();
            selecao(w, {id});
            w.consultarPreAutorizacaoCartao(*w.Q_NFeSelecionada_);
            const QStringList l = linhas(w);
            EXPECT_EQ(l.value(0), QStringLiteral("Integração Vendas Cartão - Consultando Pagamento ...NFE 7000")) << c.nome;
            if (*c.linha) {
                EXPECT_EQ(linha(w, QString::fromUtf8(c.linha)).second, vermelho) << c.nome << "\n" << l.join('\n').toStdString();
                EXPECT_EQ(nota(id, "situacao"), QStringLiteral("P")) << c.nome;
            } else {
                EXPECT_EQ(l.size(), 1) << c.nome << "\n" << l.join('\n').toStdString();
                EXPECT_EQ(nota(id, "situacao"), QStringLiteral("A")) << c.nome;
            }
        }
    });
    exec(QStringLiteral("DELETE FROM talmo_ven.historico_transacao_cartao WHERE sequencial_pedido = 2001;"
                        "INSERT INTO talmo_ven.historico_transacao_cartao (id_historico_transacao_cartao, sequencial_pedido,"
                        " operacao, data, valor, status, bandeira, codigo_autorizacao) VALUES (2001, 2001, 'F',"
                        " TIMESTAMP '2026-12-01 09:00:00', 15250.00, 2, 'MASTERCARD', '123456')"));
    EXPECT_EQ(cartao.size(), 6);
}

// Without a card module the capture of each card note fails as that note's, with the slot's message; the note
// stays authorised.
TEST_F(IntegracoesNFeTest, WithoutTheCardModuleTheCaptureFailsPerNote)
{
    edoc::criacaoCheckoutCartao() = {};
    const int id = copia(2100);
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal = %1").arg(id));
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) {
        selecao(w, {id});
        w.capturarTransacaoCartao(*w.Q_NFeSelecionada_);
        EXPECT_EQ(linha(w, QStringLiteral("O serviço de checkout do cartão não está disponível.")).second, vermelho)
            << linhas(w).join('\n').toStdString();
    });
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("A"));
}

// The card module itself behind the slot, against the fake checkout service: the demo sale's order captured
// for the note ("OK", green, the capture in the order's history), then a capture the service does not authorise
// written red as the note's failure, the note still authorised.
TEST_F(IntegracoesNFeTest, TheCardCaptureOfTheDemoOrderAtTheCheckoutService)
{
    peers::FakeCheckoutService servico(QStringLiteral("cielo.demo"), QStringLiteral("demo-checkout-2026"));
    peers::FakeCheckoutService::Order ordem;
    ordem.orderNumber = QStringLiteral("ORD-2001");
    ordem.unitPrice = QStringLiteral("1525000");
    servico.addOrder(ordem);
    exec(QStringLiteral("UPDATE talmo_mat.integracao_api SET url = '%1', token = NULL, validade_token = NULL"
                        " WHERE id_integracao_api = 450").arg(servico.address()));
    integrations::instalarCheckoutCartao();
    // The module opens a connection of its own from "Data_Base"'s parameters: this demo database.
    db::Database& base = db::Database::byName(QStringLiteral("Data_Base"));
    db::Connection* handle = base.handle();
    const QStringList parametros = base.params();
    base.bindHandle(nullptr);
    base.setParams({QStringLiteral("SERVER NAME=") + tests::conninfo() + QStringLiteral(" dbname=")
                    + value(QStringLiteral("SELECT current_database()"))});
    base.bindHandle(handle);
    const int id = copia(2150);
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal = %1").arg(id));
    const QString historico = QStringLiteral("SELECT string_agg(operacao || ' ' || status || ' ' || valor, ',' ORDER BY"
                                             " id_historico_transacao_cartao) FROM talmo_ven.historico_transacao_cartao"
                                             " WHERE sequencial_pedido = 2001");
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) {
        selecao(w, {id});
        // Not authorised by the service: red, the note's failure, nothing in the history.
        ordem.captureStatus = 3;
        servico.addOrder(ordem);
        w.capturarTransacaoCartao(*w.Q_NFeSelecionada_);
        EXPECT_EQ(linha(w, QStringLiteral("Erro ao capturar a transação: Transação não autorizada")).second, vermelho)
            << linhas(w).join('\n').toStdString();
        EXPECT_EQ(value(historico), QStringLiteral("F 7 15250.00"));

        // Authorised again at the authority (its resolve), the capture goes and is taken.
        exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal = %1").arg(id));
        ordem.captureStatus = 2;
        servico.addOrder(ordem);
        w.RichProgresso_->clear();
        w.capturarTransacaoCartao(*w.Q_NFeSelecionada_);
        EXPECT_EQ(linha(w, QStringLiteral("Integração Vendas Cartão - Transação OK")).second, verde)
            << linhas(w).join('\n').toStdString();
        EXPECT_EQ(value(historico), QStringLiteral("F 7 15250.00,V 2 15250.00"));

        // Every later send or resolve of the note: the order's history ends in the capture, nothing goes.
        w.RichProgresso_->clear();
        w.capturarTransacaoCartao(*w.Q_NFeSelecionada_);
        EXPECT_EQ(linha(w, QStringLiteral("Integração Vendas Cartão - Transação OK")).second, verde)
            << linhas(w).join('\n').toStdString();
        EXPECT_EQ(value(historico), QStringLiteral("F 7 15250.00,V 2 15250.00"));
    });
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("A"));
    const std::vector<peers::CheckoutRequest> r = servico.requests();
    // The token, the refused capture and the capture.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r.at(1).path, QStringLiteral("/api/public/v2/orders/ORD-2001/capture"));
    EXPECT_EQ(r.at(2).path, QStringLiteral("/api/public/v2/orders/ORD-2001/capture"));
    EXPECT_TRUE(r.at(1).query.isEmpty());
    base.bindHandle(nullptr);
    base.setParams(parametros);
    base.bindHandle(handle);
    exec(QStringLiteral("DELETE FROM talmo_ven.historico_transacao_cartao WHERE sequencial_pedido = 2001 AND operacao = 'V';"
                        "UPDATE talmo_mat.integracao_api SET url = 'http://127.0.0.1:8102/', token = NULL,"
                        " validade_token = NULL WHERE id_integracao_api = 450"));
}

// The Supplier Pay cancellation of a cancelled note of a Supplier Pay transaction: once, in its transaction; a
// failure marks the note in processing and raises the message; a note without a transaction is left alone.
TEST_F(IntegracoesNFeTest, TheSupplierPayCancellationRunsOnceForACancelledNote)
{
    const int id = copia(2200);
    exec(QStringLiteral("UPDATE talmo_ven.pedido SET supplier_codigo_transacao = 'SP-2001' WHERE sequencial_pedido = 2001;"
                        "UPDATE talmo_nfe.nota_fiscal SET situacao = 'C', data_cancelamento = localtimestamp(0)"
                        " WHERE id_nota_fiscal = %1")
             .arg(id));
    const auto desfaz = qScopeGuard([&] {
        exec(QStringLiteral("UPDATE talmo_ven.pedido SET supplier_codigo_transacao = NULL WHERE sequencial_pedido = 2001"));
    });
    naJanelaNFe({id}, [&](TF_eDoc_Nativo& w) {
        w.cancelarFaturamentoSupplierPay(id);
        EXPECT_EQ(linha(w, QStringLiteral("Supplier Pay - Cancelamento Ok")).second, verde);
        w.cancelarFaturamentoSupplierPay(id); // already cancelled there: nothing
        EXPECT_EQ(chamadasSupplier(), QStringList{QStringLiteral("cancelarfaturamento %1").arg(id)});
        exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET supplier_pay_data_cancelada = NULL WHERE id_nota_fiscal = %1;"
                            "CREATE OR REPLACE PROCEDURE pkg_supplier_pay.cancelarfaturamento(p_id_nota_fiscal numeric)"
                            " LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'Cancelamento recusado'; END $$")
                 .arg(id));
        try {
            w.cancelarFaturamentoSupplierPay(id);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Cancelamento recusado"))) << e.what();
        }
    });
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("P"));
}

} // namespace envio_nfe_test

namespace envio_nfe_test {

// The manager on the NFe tab, at its size, shows each caption whole on every page (the note's key, times and
// labels included).
TEST_F(EnvioNFeTest, TheNfeTabShowsItsCaptionsWhole)
{
    // a protocol and its date and time, as an authorised note shows them
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET numero_protocolo = '135240000000101',"
                        " data_autorizacao = TIMESTAMP '2026-12-18 00:15:42' WHERE id_nota_fiscal = 2001"));
    QStringList cortados;
    QString protocolo;
    naJanelaNFe({2001}, [&](TF_eDoc_Nativo& w) {
        cortados = ui::testing::cutTextsOnEveryPage(&w);
        if (auto* t = w.find<ui::DBText>(QStringLiteral("NFeDBPROTOCOLO")))
            protocolo = t->caption();
    });
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET numero_protocolo = NULL, data_autorizacao = NULL"
                        " WHERE id_nota_fiscal = 2001"));
    EXPECT_TRUE(protocolo.startsWith(QStringLiteral("135240000000101 - "))) << protocolo.toStdString();
    EXPECT_EQ(cortados, QStringList()) << cortados.join(u'|').toStdString();
}

} // namespace envio_nfe_test
