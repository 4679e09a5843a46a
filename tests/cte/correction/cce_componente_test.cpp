// The correction letter through the fiscal component, against the fake tax authority (TLS, the test A1)
// and the fake mail server: the CTe is authorised there first, then its letters go from the editor.
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte.h"
#include "edoc/api/component_setup.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/fiscal/tspd_cte.h"
#include "platform/sys/desktop.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/speed_button.h"
#include "platform/xml/document.h"
#include "platform/xml/schema.h"
#include "platform/xml/signature.h"
#include "tests/cte/correction/cce_fixture.h"
#include "tests/fiscal/fiscal_fixture.h"
#include "tests/peers/a1_certificate.h"
#include "tests/peers/fake_smtp_server.h"
#include "tests/peers/fake_tax_authority.h"
#include "tests/peers/test_ca.h"
#include "tests/support/reference_files.h"
#include "tests/sys/test_files.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

namespace {

using Letters = cte::TF_CartaCorrecaoEletronicaCTe;
using Editor = cte::TF_CartaCorrecaoEletronicaDetalheCTe;

const QString kSucesso = QStringLiteral("Carta de Correção enviada com sucesso! ");
const char* const kSmtpUser = "cce@transportadora.example";
const char* const kSmtpSenha = "smtp-s3nh@";

class CceComponenteTest : public CceTest {
protected:
    CceComponenteTest()
        : setup(fake.baseUrl())
        , smtp(ca, QString::fromLatin1(kSmtpUser), QString::fromLatin1(kSmtpSenha))
    {
    }

    void SetUp() override
    {
        CceTest::SetUp();
        ca.writeCertificate(setup.path(QStringLiteral("smtp-ca.pem")));
        exec(QStringLiteral("UPDATE talmo_fis.tag_cce_cte SET campo_cte = 'OBSERVACOES_GERAIS' WHERE id_tag_cce_cte = 1"));
        edoc::setPastaConfiguracaoComponentes(QFileInfo(setup.path(QStringLiteral("cteConfig.ini"))).absolutePath());
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        exec(QStringLiteral("UPDATE talmo_nfe.parametros SET caminho_certificado = '%1', senha_certificado = '%2',"
                            " servidor_smtp = '127.0.0.1', porta_smtp = %3, email_remetente = '%4',"
                            " usuario_aut_smtp = '%4', senha_email = '%5' WHERE codigo_empresa = 1;"
                            "DELETE FROM talmo_ven.entidade_email WHERE id_entidade = 111;"
                            "INSERT INTO talmo_ven.entidade_email (id_entidade, tipo_mail, email) VALUES"
                            " (111, 'FA', 'fiscal@remetente.example'), (111, 'FA', 'contas@remetente.example'),"
                            " (111, 'CO', 'comercial@remetente.example')")
                 .arg(setup.certificateFile(), QString::fromLatin1(fiscaltest::testPassword))
                 .arg(smtp.port())
                 .arg(QString::fromLatin1(kSmtpUser), QString::fromLatin1(kSmtpSenha)));
    }

    void TearDown() override
    {
        exec(QStringLiteral("DROP TRIGGER IF EXISTS tg_teste_registro ON talmo_fis.cte_cce;"
                            "DROP FUNCTION IF EXISTS public.teste_recusa_registro();"
                            "DELETE FROM talmo_ven.entidade_email WHERE id_entidade = 111;"
                            "UPDATE talmo_nfe.parametros SET caminho_certificado = NULL, senha_certificado = NULL,"
                            " servidor_smtp = NULL, porta_smtp = NULL, email_remetente = NULL, usuario_aut_smtp = NULL,"
                            " senha_email = NULL WHERE codigo_empresa = 1"));
        qputenv("TMPDIR", oldTmp);
        edoc::setPastaConfiguracaoComponentes({});
        CceTest::TearDown();
    }

    // A CTe authorised at the fake (its number) and stored authorised here, its taker the sender 111.
    QString cteAutorizado(int id, int numero)
    {
        fiscal::TspdCTe& c = setup.cte();
        const QString reply = c.EnviarCTSincrono(c.AssinarCT(c.GerarXMLporTX2(fiscaltest::normalCte(numero).text())));
        EXPECT_TRUE(reply.contains(QLatin1String("<cStat>100</cStat>"))) << reply.toStdString();
        const QString chave = fiscaltest::normalCte(numero).key();
        addAuthorisedCte(id, {{QStringLiteral("chave_acesso"), QLatin1Char('\'') + chave + QLatin1Char('\'')},
                              {QStringLiteral("remetente_id_entidade"), QStringLiteral("111")},
                              {QStringLiteral("remetente_razao_social"), QStringLiteral("'REMETENTE ENTIDADE'")}});
        return chave;
    }

    // A new letter of the CTe with one correction of the observations, "&OK" pressed; the log lines
    // and whether the editor stayed open. `antes` acts in the register first.
    struct Envio {
        QStringList linhas;
        QList<QColor> cores;
        bool aberto = false;
        double carta = 0;
    };
    Envio enviaCarta(int idCte, const QString& valor, int idCarta = 0,
                     const std::function<void(Letters&)>& antes = {})
    {
        Envio r;
        naCarta(
            idCte, idCarta,
            [&](Letters& l, Editor& e) {
                if (antes)
                    antes(l);
                l.componenteCTe().EmailSettings().ArquivoCertificadosAC = setup.path(QStringLiteral("smtp-ca.pem"));
                r.carta = e.idCTeCCe;
                if (idCarta == 0)
                    adicionaItem(e, 1, valor);
                e.B_Grava->click();
                r.linhas = e.logProgresso->lines();
                for (int i = 0; i < r.linhas.size(); ++i)
                    r.cores << e.logProgresso->lineColor(i);
            },
            &r.aberto, QStringLiteral("N"));
        return r;
    }

    QString carta(double id, const char* coluna)
    {
        return value(QStringLiteral("SELECT %1 FROM talmo_fis.cte_cce WHERE id_cte_cce = %2")
                         .arg(QLatin1String(coluna))
                         .arg(qint64(id)));
    }

public: // the tables' arrangements reach them
    peers::FakeTaxAuthority fake;
    fiscaltest::ComponentSetup setup;
    peers::TestCa ca;
    peers::FakeSmtpServer smtp;
    QTemporaryDir tmp;
    QByteArray oldTmp;
};

TEST_F(CceComponenteTest, ALetterIsSignedRegisteredStoredAndMailedToEachFaAddress)
{
    const QString chave = cteAutorizado(9300, 301);
    session->dialogs.answer(ui::mrOk, kSucesso);
    const Envio envio = enviaCarta(9300, QStringLiteral("ENTREGA AGENDADA\r\nPORTARIA 2"));
    EXPECT_FALSE(envio.aberto) << envio.linhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join(QLatin1Char('\n')).toStdString();

    // the event as it reached the authority: signed, the letter's number, the cleaned value
    const QByteArray evento = fake.lastMessage(QStringLiteral("CTeRecepcaoEventoV4"));
    QString why;
    EXPECT_TRUE(xml::verifySignatures(evento, &why)) << why.toStdString();
    const xml::Document enviado = xml::Document::parse(evento, QStringLiteral("evento"));
    EXPECT_EQ(enviado.root().child(QStringLiteral("infEvento")).attribute(QStringLiteral("Id")),
              QStringLiteral("ID110110") + chave + QStringLiteral("001"));
    EXPECT_EQ(enviado.root().findText(QStringLiteral("valorAlterado")), QStringLiteral("ENTREGA AGENDADA  PORTARIA 2"));

    // stored: number, the authority's protocol and registration time, the procEventoCTe file, TX2
    const xml::Document resposta =
        xml::Document::parse(fake.lastReply(QStringLiteral("CTeRecepcaoEventoV4")), QStringLiteral("resposta"));
    const QString protocolo = resposta.root().findText(QStringLiteral("nProt"));
    const QString registro = resposta.root().findText(QStringLiteral("dhRegEvento"));
    EXPECT_EQ(carta(envio.carta, "sequencial_evento"), QStringLiteral("1"));
    EXPECT_EQ(carta(envio.carta, "numero_protocolo"), protocolo);
    EXPECT_EQ(carta(envio.carta, "to_char(data_registro_evento, 'YYYY-MM-DD\"T\"HH24:MI:SS')"), registro.left(19));
    const QString xmlGravado = carta(envio.carta, "xml");
    EXPECT_EQ(xmlGravado.toUtf8(), tests::readFile(QDir(setup.xmlFolder()).filePath(chave + QStringLiteral("-cce.xml"))));
    EXPECT_TRUE(xmlGravado.contains(QLatin1String("<procEventoCTe")));
    EXPECT_TRUE(carta(envio.carta, "tx2").startsWith(QLatin1String("INCLUIR\r\ndescEvento_1=Carta de Correcao\r\n")));
    EXPECT_EQ(value(QStringLiteral("SELECT observacoes_gerais FROM talmo_fis.cte WHERE id_cte = 9300")),
              QStringLiteral("ENTREGA AGENDADA\r\nPORTARIA 2"));

    // one message per "FA" address, with the letter's XML and PDF
    const auto mensagens = smtp.messages();
    ASSERT_EQ(mensagens.size(), 2u);
    QStringList destinos;
    for (const auto& m : mensagens) {
        destinos << m.recipients;
        EXPECT_TRUE(m.tls);
        EXPECT_TRUE(m.data.contains(chave.toUtf8() + ".xml"));
        EXPECT_TRUE(m.data.contains(chave.toUtf8() + ".pdf"));
        EXPECT_TRUE(m.data.contains("Subject: Envio de CTe"));
    }
    destinos.sort();
    EXPECT_EQ(destinos, (QStringList{QStringLiteral("contas@remetente.example"), QStringLiteral("fiscal@remetente.example")}));
    EXPECT_TRUE(envio.linhas.contains(QStringLiteral("    > XML enviado para fiscal@remetente.example")))
        << envio.linhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(carta(envio.carta, "data_ultimo_email").isEmpty());
    EXPECT_EQ(carta(envio.carta, "usuario_ultimo_email"), value(QStringLiteral("SELECT session_user")));
}

TEST_F(CceComponenteTest, MailFailuresAreARedLineAndTheLetterStaysRegistered)
{
    const struct {
        const char* caso;
        std::function<void(CceComponenteTest&)> arranjo;
        QString linha;
    } casos[] = {
        {"refused recipient", [](CceComponenteTest& t) { t.smtp.refuseRecipient(QStringLiteral("contas@remetente.example")); },
         QStringLiteral("Falha no envio de Email. Erro: ")},
        {"no FA address",
         [](CceComponenteTest& t) { t.exec(QStringLiteral("DELETE FROM talmo_ven.entidade_email WHERE tipo_mail = 'FA'")); },
         QStringLiteral("Falha no envio de Email. Erro: Não Existe Emails Cadastrados para o Destinatário.")},
    };
    int numero = 310;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (&c != casos)
            restart();
        cteAutorizado(9310, ++numero);
        c.arranjo(*this);
        session->dialogs.answer(ui::mrOk, kSucesso);
        const Envio envio = enviaCarta(9310, QStringLiteral("NOVA OBSERVACAO"));
        EXPECT_FALSE(envio.aberto);
        qsizetype i = -1;
        for (qsizetype k = 0; k < envio.linhas.size(); ++k)
            if (envio.linhas[k].startsWith(c.linha))
                i = k;
        ASSERT_GE(i, 0) << envio.linhas.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(envio.cores[int(i)], QColor(Qt::red));
        EXPECT_FALSE(envio.linhas[i].contains(QLatin1String(kSmtpSenha)));
        EXPECT_FALSE(carta(envio.carta, "numero_protocolo").isEmpty());
        EXPECT_TRUE(carta(envio.carta, "data_ultimo_email").isEmpty());
    }
}

TEST_F(CceComponenteTest, ACteTheAuthorityDoesNotHoldIsRefusedAndTheLetterStaysOpen)
{
    addAuthorisedCte(9320, {{QStringLiteral("chave_acesso"), QLatin1Char('\'') + fiscaltest::normalCte(320).key() + QLatin1Char('\'')}});
    const Envio envio = enviaCarta(9320, QStringLiteral("NOVA OBSERVACAO"));
    EXPECT_TRUE(envio.aberto);
    ASSERT_FALSE(envio.linhas.isEmpty());
    EXPECT_EQ(envio.linhas.last(), QStringLiteral("CTe não localizado na Sefaz. Por favor verifique! "));
    EXPECT_EQ(envio.cores.last(), QColor(Qt::red));
    EXPECT_EQ(fake.requests(QStringLiteral("CTeRecepcaoEventoV4")), 0);
    EXPECT_EQ(carta(envio.carta, "sequencial_evento || ' ' || (numero_protocolo IS NULL)"), QStringLiteral("0 true"));
    EXPECT_EQ(value(QStringLiteral("SELECT coalesce(observacoes_gerais, '-') FROM talmo_fis.cte WHERE id_cte = 9320")),
              QStringLiteral("-"));
}

} // namespace
