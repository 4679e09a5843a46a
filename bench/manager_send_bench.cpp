// The native manager's CTe send ("Envia" of the real window, offscreen) against the bare sum of the same steps,
// timed in one run against the fake tax authority on 127.0.0.1 (TLS, the test A1) and a stand-in mail server.
// Builds a demo database ("create-db --demo") of its own and, per round, 2 × N released copies of the demo CTe
// 1002 with their own numbers and keys: N go through the window's "Envia" (with its after-send e-mail to the
// taker's two addresses, and the endorsement, whose service is not there), N through the bare steps per document:
//   the row and tag queries (tag checks, the "P" update, the TX2 text and its store), the conversion, the
//   signing, the schema check and the send (EnviarCTSincrono), the reply read (with the situation's words
//   from the database) and stored (one UPDATE with the authorised file), the taker's e-mail addresses, the XML
//   file and the DACTE's PDF, one message per address.
// A few documents of each side go first, untimed (first uses). Prints per round and in all: each side's time,
// the ratio manager / bare, the SQL round trips (statements and cursor fetches) per document on the main
// connection and the e-mails each side sent (the same count, or the run stops). The goal: the manager ≤ 1.3 ×
// the bare sum.
// Run: build/bin/bench_manager_send_bench [documents [rounds]]   (libpq variables point at the server)
#include "bench/bench_run.h"
#include "edoc/api/component_setup.h"
#include "edoc/api/document_manager_factory.h"
#include "edoc/api/install_windows.h"
#include "edoc/api/reply_readers.h"
#include "edoc/kinds/cte/cte_tx2_builder.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "edoc/control/tx2_text.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/traffic.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/sys/printers.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/testing/scripted_session.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/edoc/native/envio_cte_ambiente.h"
#include "tests/peers/fake_smtp_server.h"
#include "tests/peers/fake_tax_authority.h"
#include "tests/peers/test_ca.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <unistd.h>

namespace {

void die(const QString& what)
{
    std::fprintf(stderr, "manager_send_bench: %s\n", qPrintable(what));
    std::exit(1);
}

struct Medida {
    double ms = 0;
    double idasPorDocumento = 0; // statements + fetches per document
    int autorizados = 0;
};

int autorizados(db::Connection& c, int de, int ate)
{
    return c.exec(QStringLiteral("SELECT count(*) FROM talmo_fis.cte WHERE id_cte BETWEEN %1 AND %2 AND situacao = 'A'"
                                 " AND arquivo_cte IS NOT NULL")
                      .arg(de)
                      .arg(ate))
        .value(0, 0)
        .toInt();
}

// The window's "Envia" over ids [de, ate], all ticked.
Medida peloGerenciador(db::Connection& c, ui::testing::ScriptedSession& session, const QString& caSmtp, int de, int ate)
{
    frame::LimpaClausulaIn(15);
    for (int id = de; id <= ate; ++id)
        frame::InsereClausulaIn(15, id);
    Medida m;
    session.modal.once("TF_eDoc_Nativo", [&](ui::Form& f) {
        auto& w = static_cast<edoc::TF_eDoc_Nativo&>(f);
        w.spdCTe_.EmailSettings().ArquivoCertificadosAC = caSmtp;
        w.b_SelecionarTodosClick();
        const db::Traffic antes = db::traffic(c);
        QElapsedTimer t;
        t.start();
        ui::testing::click(w.btnEnvia);
        m.ms = t.nsecsElapsed() / 1e6;
        m.idasPorDocumento = double(db::traffic(c).roundTrips() - antes.roundTrips()) / (ate - de + 1);
        w.B_SairClick();
    });
    edoc::criarGerenciadorEdoc(1)->gerenciarCTe();
    m.autorizados = autorizados(c, de, ate);
    return m;
}

// The same steps by hand, one document after the other.
Medida aMao(db::Connection& c, fiscal::TspdCTe& cte, const QString& pastaAnexos, int de, int ate)
{
    Medida m;
    const db::Traffic antes = db::traffic(c);
    QElapsedTimer t;
    t.start();
    for (int id = de; id <= ate; ++id) {
        const db::Result row =
            c.exec(QStringLiteral("SELECT numero_documento, chave_acesso FROM talmo_fis.cte WHERE id_cte = $1"), {id});
        const QString chave = row.value(0, 1).toString();
        if (!edoc::validarTagsCTe(chave, id, [](const QString&, edoc::CorLog) {}))
            die(QStringLiteral("tag checks of %1").arg(id));
        c.exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'P', forma_emissao = 1 WHERE id_cte = $1"), {id});
        edoc::TCTe doc;
        doc.id_cte = id;
        doc.chave_acesso = chave;
        edoc::gerarTX2CTe(doc);
        const QString retorno = cte.EnviarCTSincrono(
            cte.AssinarCT(cte.GerarXMLporTX2(QStringLiteral("Formato=tx2\r\n") + edoc::textoTX2(doc.CTe))));
        const frame::TRetornoManager r = edoc::lerRetornoConsultaRecibo(retorno);
        // the reply's situation in words, as the manager's reading of a reply asks the database
        c.exec(QStringLiteral("SELECT talmo_nfe.descricao_situacao($1) descricao FROM talmo.dual"),
               {edoc::situacaoPorCStat(r.situacao.toInt())});
        QFile arquivo(cte.UltimoArquivoAutorizado().arquivo);
        if (!arquivo.open(QIODevice::ReadOnly))
            die(QStringLiteral("no authorised file for %1 (%2): %3").arg(id).arg(cte.UltimoArquivoAutorizado().erro, retorno));
        const QByteArray autorizado = arquivo.readAll();
        c.exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'A', numero_protocolo = $1, data_autorizacao = "
                              "TO_TIMESTAMP($2, 'dd/MM/YYYY HH24:MI:ss'), arquivo_cte = $3 WHERE id_cte = $4"),
               {r.protocolo, r.dataAutorizacao, QString::fromUtf8(autorizado), id});
        // the after-send e-mail: the taker's "FA" addresses with the company's mail server; for a taker with
        // addresses the XML file and the DACTE's PDF, then one message per address
        const db::Result enderecos = c.exec(
            QStringLiteral("SELECT EE.EMAIL, P.SERVIDOR_SMTP, P.PORTA_SMTP, P.EMAIL_REMETENTE, P.USUARIO_AUT_SMTP,"
                           " P.SENHA_EMAIL FROM TALMO_VEN.ENTIDADE_EMAIL EE JOIN TALMO_NFE.PARAMETROS P"
                           " ON P.CODIGO_EMPRESA = 1 WHERE EE.TIPO_MAIL = 'FA' AND EE.ID_ENTIDADE = (SELECT CASE"
                           " C.TOMADOR_PAPEL WHEN 0 THEN C.REMETENTE_ID_ENTIDADE WHEN 1 THEN C.EXPEDIDOR_ID_ENTIDADE"
                           " WHEN 2 THEN C.RECEBEDOR_ID_ENTIDADE WHEN 3 THEN C.DESTINATARIO_ID_ENTIDADE ELSE"
                           " C.TOMADOR_ID_ENTIDADE END FROM TALMO_FIS.CTE C WHERE C.ID_CTE = $1) ORDER BY EE.EMAIL"),
            {id});
        if (enderecos.rowCount() == 0)
            continue;
        const QString xmlAnexo = pastaAnexos + chave + QStringLiteral(".xml"), pdf = pastaAnexos + chave + QStringLiteral(".pdf");
        QFile anexo(xmlAnexo);
        if (!anexo.open(QIODevice::WriteOnly) || anexo.write(autorizado) != autorizado.size())
            die(QStringLiteral("cannot write %1").arg(xmlAnexo));
        anexo.close();
        cte.ExportarDACTEParaPDF(QString::fromUtf8(autorizado), QString(), 1, pdf);
        for (int i = 0; i < enderecos.rowCount(); ++i) {
            fiscal::TEmailSettings& e = cte.EmailSettings();
            e.EmailDestinatario = enderecos.value(i, 0).toString();
            e.ServidorSmtp = enderecos.value(i, 1).toString();
            e.Porta = enderecos.value(i, 2).toInt();
            e.EmailRemetente = enderecos.value(i, 3).toString();
            e.Usuario = enderecos.value(i, 4).toString();
            e.Senha = enderecos.value(i, 5).toString();
            e.Assunto = QStringLiteral("Envio de Conhecimento Transporte Eletrônico CT-e: ") + row.value(0, 0).toString();
            e.Mensagem = QStringLiteral("Segue em anexo o XML e o PDF do Conhecimento Transporte Eletrônico");
            cte.EnviarConhecimentoTomadorAnexos(xmlAnexo, pdf);
        }
    }
    m.ms = t.nsecsElapsed() / 1e6;
    m.idasPorDocumento = double(db::traffic(c).roundTrips() - antes.roundTrips()) / (ate - de + 1);
    m.autorizados = autorizados(c, de, ate);
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = bench::size(argc, argv, 1, 100, 1);
    const int rodadas = bench::size(argc, argv, 2, 1, 1);

    const QString banco = QStringLiteral("bench_envio_%1").arg(getpid());
    const bench::DemoDatabase demo(banco);
    if (!demo.ok())
        die(QStringLiteral("the demo database could not be made"));

    peers::FakeTaxAuthority fake;
    edoctest::AmbienteEnvio ambiente(fake.baseUrl(), 30);
    db::Connection c(QStringLiteral("dbname=") + banco);
    db::Database database(QStringLiteral("Data_Base"));
    database.bindHandle(&c);
    c.execScript(ambiente.sqlEmpresa());
    // the company's mail server: a stand-in on 127.0.0.1 (STARTTLS, login) that both sides' e-mails reach
    peers::TestCa ca;
    peers::FakeSmtpServer smtp(ca, QStringLiteral("cte@transdemo.com.br"), QStringLiteral("Smtp-s3nh@!"));
    QTemporaryDir pastaBench;
    const QString caSmtp = pastaBench.filePath(QStringLiteral("smtp-ca.pem"));
    const QString pastaAnexos = pastaBench.path() + QStringLiteral("/");
    ca.writeCertificate(caSmtp);
    c.exec(QStringLiteral("UPDATE talmo_nfe.parametros SET servidor_smtp = '127.0.0.1', porta_smtp = $1, usuario_aut_smtp ="
                          " 'cte@transdemo.com.br', senha_email = 'Smtp-s3nh@!' WHERE codigo_empresa = 1"),
           {smtp.port()});
    edoc::setPastaConfiguracaoComponentes(ambiente.pasta());
    edoc::installWindows();
    sys::setPrinterNamesSource([] { return QStringList(); });
    ui::testing::ScriptedSession session([](const QString& p) { std::fprintf(stderr, "unexpected: %s\n", qPrintable(p)); });

    // the bare side's component: the same configuration, company and certificate
    fiscal::TspdCTe cte;
    cte.LoadConfig(ambiente.caminho("cteConfig.ini"));
    cte.setCNPJ(c.exec(QStringLiteral("SELECT talmo.so_numero(cgc) FROM talmo_fis.empresa WHERE codigo_empresa = 1")).value(0, 0).toString());
    cte.setUF(QStringLiteral("MS"));
    cte.setCaminhoCertificado(ambiente.certificado());
    cte.setSenhaCertificado(QString::fromLatin1(edoctest::senhaA1Envio));
    cte.EmailSettings().ArquivoCertificadosAC = caSmtp;

    double totalGerenciador = 0, totalMao = 0, idasGerenciador = 0, idasMao = 0;
    int proximo = 1000;
    // first uses (schemas, certificate, TLS, the window's statements) on a few documents of each side, untimed
    {
        constexpr int aquecimento = 5;
        for (int id = proximo + 1; id <= proximo + 2 * aquecimento; ++id)
            c.exec(QStringLiteral("SELECT demonstracao.copiar_cte(2, $1, $2)"), {id, 20000 + id});
        peloGerenciador(c, session, caSmtp, proximo + 1, proximo + aquecimento);
        aMao(c, cte, pastaAnexos, proximo + aquecimento + 1, proximo + 2 * aquecimento);
        proximo += 2 * aquecimento;
    }
    for (int rodada = 1; rodada <= rodadas; ++rodada) {
        const int g0 = proximo + 1, m0 = proximo + n + 1;
        for (int id = g0; id < g0 + 2 * n; ++id)
            c.exec(QStringLiteral("SELECT demonstracao.copiar_cte(2, $1, $2)"), {id, 20000 + id});
        proximo += 2 * n;
        Medida g, m;
        std::size_t mensagensG = 0, mensagensM = 0;
        const auto gerenciador = [&] {
            const std::size_t antes = smtp.messages().size();
            g = peloGerenciador(c, session, caSmtp, g0, g0 + n - 1);
            mensagensG = smtp.messages().size() - antes;
        };
        const auto mao = [&] {
            const std::size_t antes = smtp.messages().size();
            m = aMao(c, cte, pastaAnexos, m0, m0 + n - 1);
            mensagensM = smtp.messages().size() - antes;
        };
        // the order alternates between rounds
        if (rodada % 2) {
            gerenciador();
            mao();
        } else {
            mao();
            gerenciador();
        }
        if (g.autorizados != n || m.autorizados != n)
            die(QStringLiteral("authorised: manager %1, bare %2 of %3").arg(g.autorizados).arg(m.autorizados).arg(n));
        if (mensagensG != mensagensM || mensagensG == 0)
            die(QStringLiteral("e-mails: manager %1, bare %2").arg(mensagensG).arg(mensagensM));
        std::printf("round %d: %zu e-mails each side\n", rodada, mensagensG);
        std::printf("round %d: manager %.0f ms (%.1f ms/CTe, %.1f round trips/CTe), bare %.0f ms (%.1f ms/CTe, %.1f round "
                    "trips/CTe), ratio %.2f\n",
                    rodada, g.ms, g.ms / n, g.idasPorDocumento, m.ms, m.ms / n, m.idasPorDocumento, g.ms / m.ms);
        totalGerenciador += g.ms;
        totalMao += m.ms;
        idasGerenciador += g.idasPorDocumento;
        idasMao += m.idasPorDocumento;
    }
    std::printf("all: %d CTe x %d rounds; manager %.0f ms, bare %.0f ms, ratio %.2f (goal <= 1.30); round trips/CTe "
                "manager %.1f, bare %.1f; fake faults: %d\n",
                n, rodadas, totalGerenciador, totalMao, totalGerenciador / totalMao, idasGerenciador / rodadas,
                idasMao / rodadas, int(fake.faults().size()));
    database.bindHandle(nullptr);
    return 0;
}
