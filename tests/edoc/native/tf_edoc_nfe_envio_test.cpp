// The native manager's NFe send and resolve through its NFe component, on a demo database (company 1, MS, the test
// A1; copies of the demo sale 2001), against the fake tax authority on 127.0.0.1 (TLS), the waits shortened.
#include "edoc/control/nfe_setters.h"
#include "frame/routines/database_routines.h"
#include "platform/db/query.h"
#include "platform/fiscal/tspd_nfe.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/memo.h"
#include "platform/xml/document.h"
#include "tests/edoc/native/envio_cte_fixture.h"
#include "tests/support/lock_wait.h"
#include <thread>

namespace envio_nfe_test {

using edoc::TF_eDoc_Nativo;
using edoctest::EnvioCTeTest;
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

class EnvioNFeTest : public EnvioCTeTest {
protected:
    QString nomeBanco() const override { return QStringLiteral("edoc_envio_nfe"); }
    void SetUp() override
    {
        EnvioCTeTest::SetUp();
        ambiente->configurarNFe(fake.baseUrl());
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
    fiscal::TspdNFe emissor;
    emissor.LoadConfig(ambiente->caminho("nfeConfig.ini"));
    emissor.setCNPJ(QStringLiteral("11222333000181"));
    emissor.setUF(QStringLiteral("MS"));
    emissor.setCaminhoCertificado(ambiente->certificado());
    emissor.setSenhaCertificado(QString::fromLatin1(edoctest::senhaA1Envio));
    // the event went and its answer did not come back
    fake.setEventReplyLoss(Fake::ReplyLoss::Drop);
    EXPECT_ANY_THROW(emissor.CancelarNFeEvento(chave, nota(id, "numero_protocolo"), QStringLiteral("Nota emitida com erro de digitacao"),
                                               QDateTime::currentDateTime().addSecs(-60).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), 1,
                                               QStringLiteral("-04:00"), QStringLiteral("1")));
    fake.setEventReplyLoss(Fake::ReplyLoss::None);
    ASSERT_EQ(fake.events(chave).size(), 1);
    exec(QStringLiteral("DELETE FROM pkg_nota_fiscal.chamada_cancelar_nfe WHERE id_nota_fiscal = %1;"
                        "UPDATE talmo_nfe.nota_fiscal SET situacao = 'P' WHERE id_nota_fiscal = %1").arg(id));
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

} // namespace envio_nfe_test
