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

} // namespace envio_nfe_test
