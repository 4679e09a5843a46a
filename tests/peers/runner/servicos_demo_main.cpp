// The local stand-ins the demo database's settings point at, for ./run:
//   servicos-demo --pasta FOLDER [--banco CONNINFO] [--tempo S] [--porta-servidor 18089] [--porta-smtp 18025] [--porta-webhook 8094]
//                 [--porta-seguradora 8095] [--porta-monitoramento 8096] [--porta-viagem-soap 8099]
//                 [--porta-safetrace 8093] [--porta-checkout 8102] [--porta-apisul 8104] [--respostas-apisul FILE]
//                 [--correio FOLDER] [scripts] [-- PROGRAM ARGS]
// Starts the tax authority (homologation, an ephemeral TLS port), the document server (company 2's account, plain
// HTTP), the mail server (company 1's login, STARTTLS), the webhook service (the demo API's login), the
// insurer (the demo insurer's login), the trip-monitoring providers (PathFind, Ravex, Trafegus), the SOAP trip
// service, the SafeTrace service, the card checkout and the SMP service (the demo integrations' logins and token)
// on 127.0.0.1, and writes the demo installation's settings into FOLDER: installation.ini (the insurer's and the
// SMP service's addresses, Trafegus's application code), the components' cteConfig.ini, nfeConfig.ini, mdfeConfig.ini, the
// authority's server list and CA, the mail server's CA (smtp-ca.pem), the demo companies' A1 (a1.pfx, the
// demo's password, valid for a year), the import's trusted roots (confiaveis/, the CA of that A1), the folder
// of the authorised files (xml/). The authority, the document server and the insurer keep what they took and
// the numbers they gave in FOLDER/estado/ (autoridade.dat, servidor-documentos.dat, seguradora.dat), so a
// restarted demo resolves earlier documents as before and numbers on. With --banco (the demo database), the
// document server also serves the companies that send through it (their accounts) and holds, from the start,
// the manifests the database has sent it (in processing, authorised, cancelled, closed). The mail server writes each message it takes to --correio's folder as
// mail-N.eml (default FOLDER/correio). With a PROGRAM, runs it with
// CTE_INSTALLATION_SETTINGS naming FOLDER/installation.ini, and stops the stand-ins when it ends (its exit
// status is this program's); SIGINT or SIGTERM ends the program first. Without one, runs until SIGINT or
// SIGTERM. The scripts of runner/opcoes.h (the authority's, the document server's and the mail server's) shape
// what the stand-ins answer. On the way out, prints what each stand-in saw.
#include "tests/edoc/native/envio_cte_ambiente.h"
#include "tests/peers/a1_certificate.h"
#include "tests/peers/fake_apisul_smp.h"
#include "tests/peers/fake_checkout_service.h"
#include "tests/peers/fake_document_server.h"
#include "tests/peers/fake_document_server_mdfe.h"
#include "tests/peers/fake_insurer.h"
#include "tests/peers/fake_ravex_soap.h"
#include "tests/peers/fake_safetrace_service.h"
#include "tests/peers/fake_smtp_server.h"
#include "tests/peers/fake_tax_authority.h"
#include "tests/peers/fake_trip_monitoring.h"
#include "tests/peers/fake_webhook_service.h"
#include "tests/peers/runner/opcoes.h"
#include "tests/peers/test_ca.h"
#include "tests/sys/test_files.h"
#include "platform/db/connection.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// What the demo database's files hold (database/demo/060_demo_servicos.sql).
const char* const senhaA1 = "demo-a1-2026";
const char* const usuarioSmtp = "cte@transdemo.com.br";
const char* const senhaSmtp = "demo-smtp-2026";
const char* const cnpjServidor = "11222333000181"; // the emitter of the demo CTe
const char* const grupoServidor = "DEMO";
const char* const usuarioServidor = "demo.edoc";
const char* const senhaServidor = "demo-edoc-2026";
// database/demo/401_integracao_registro.sql and 400_cte_averbacao.sql
const char* const usuarioWebhook = "brevanto.demo";
const char* const senhaWebhook = "demo-webhook-2026";
const char* const usuarioSeguradora = "averbacao.demo";
const char* const senhaSeguradora = "demo-averba-2026";
const char* const codigoSeguradora = "ATM-DEMO-01";
// 404_integracao_monitoramento.sql, 407_integracao_trafegus.sql, 408_integracao_ravex_viagem.sql
const char* const operadorPathFind = "OPER-DEMO";
const char* const usuarioPathFind = "pathfind.demo";
const char* const uuidPathFind = "demo-pathfind-uuid-2026";
const char* const usuarioRavex = "ravex.demo";
const char* const senhaRavex = "demo-ravex-2026";
const char* const usuarioTrafegus = "trafegus.demo";
const char* const senhaTrafegus = "demo-trafegus-2026";
const char* const aplicacaoTrafegus = "101";
// 431_integracao_viagem_soap.sql, 470_integracao_rastreabilidade.sql, 450_integracao_checkout.sql
const char* const usuarioViagemSoap = "viagem.demo";
const char* const senhaViagemSoap = "demo-viagem-2026";
const char* const usuarioSafeTrace = "safetrace.demo";
const char* const senhaSafeTrace = "Rastro-Demo-47";
const char* const clienteCheckout = "cielo.demo";
const char* const senhaCheckout = "demo-checkout-2026";

void falhar(const QString& texto) { std::fprintf(stderr, "servicos-demo: %s\n", qPrintable(texto)); }

// The program run with the installation's settings; its pid, or -1. Everything the child needs is made before
// the fork (the stand-ins' threads may hold the allocator's lock at that moment).
pid_t iniciar(const QStringList& comando, const QString& instalacao)
{
    std::vector<QByteArray> textos;
    for (const QString& a : comando)
        textos.push_back(a.toLocal8Bit());
    const std::size_t nArgs = textos.size();
    textos.push_back("CTE_INSTALLATION_SETTINGS=" + instalacao.toLocal8Bit());
    for (char** e = environ; *e; ++e)
        if (qstrncmp(*e, "CTE_INSTALLATION_SETTINGS=", 26) != 0)
            textos.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (std::size_t i = 0; i < textos.size(); ++i)
        (i < nArgs ? argv : envp).push_back(textos[i].data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const pid_t pai = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The child: the signals as a program expects them, and gone with this process.
    sigset_t todos;
    sigfillset(&todos);
    pthread_sigmask(SIG_UNBLOCK, &todos, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != pai)
        _exit(128 + SIGTERM);
    // None of the stand-ins' sockets: a server the program starts would hold their ports after them.
    close_range(3, ~0U, 0);
    execvpe(argv[0], argv.data(), envp.data());
    static const char falha[] = "servicos-demo: cannot run the program\n";
    [[maybe_unused]] const auto n = write(2, falha, sizeof falha - 1);
    _exit(127);
}

// Waits for the child to end, or for SIGINT/SIGTERM, which it hands on; the child's exit status.
int aguardar(pid_t filho)
{
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGINT);
    sigaddset(&sinais, SIGTERM);
    sigaddset(&sinais, SIGCHLD);
    for (;;) {
        int estado = 0;
        if (waitpid(filho, &estado, WNOHANG) == filho)
            return WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
        int sinal = 0;
        sigwait(&sinais, &sinal);
        if (sinal != SIGCHLD)
            kill(filho, SIGTERM);
    }
}

// What the document server holds of the demo database's companies that send through it (this stand-in's host
// and port): each company's account (its CNPJ and the login its parameters give) and its A1 (the demo's, expiring
// on validade), and their manifests sent and
// not discarded, in processing, authorised, cancelled or closed, with the keys, protocols, dates and files the
// database keeps. Manifests are not kept across restarts, so each start reads them again; a key it holds
// already is left as it is. How many manifests were added.
int semearDoBanco(peers::FakeDocumentServer& servidor, db::Connection& banco, const QDateTime& validade)
{
    const db::Result contas = banco.exec(
        QStringLiteral("SELECT DISTINCT regexp_replace(e.cgc, '[^0-9]', '', 'g'), p.edoc_grupo, p.edoc_usuario, p.edoc_senha "
                       "  FROM talmo_nfe.parametros p JOIN talmo_fis.empresa e ON e.codigo_empresa = p.codigo_empresa "
                       " WHERE p.mensageiro = 'M' AND p.edoc_host = $1 AND p.edoc_porta = $2"),
        {servidor.host(), servidor.port()});
    for (int i = 0; i < contas.rowCount(); ++i) {
        const peers::ManagerAccount conta{contas.value(i, 0).toString(), contas.value(i, 1).toString(),
                                          contas.value(i, 2).toString(), contas.value(i, 3).toString()};
        if (conta.cookie() != servidor.account().cookie())
            servidor.addAccount(conta);
        servidor.setCertificateExpiry(validade, conta.cnpj);
    }
    const db::Result r = banco.exec(
        QStringLiteral(
            "SELECT m.chave_acesso, CASE m.situacao WHEN 'P' THEN 'ENVIADA' WHEN 'A' THEN 'AUTORIZADA' "
            "       WHEN 'C' THEN 'CANCELADA' ELSE 'ENCERRADA' END, coalesce(m.numero_protocolo, ''), "
            "       coalesce(to_char(m.data_autorizacao, 'DD/MM/YYYY HH24:MI:SS'), ''), "
            "       coalesce(btrim(m.arquivo_mdfe), ''), coalesce(m.numero_protocolo_cancelamento, ''), "
            "       coalesce(to_char(m.data_cancelamento, 'DD/MM/YYYY HH24:MI:SS'), ''), "
            "       coalesce(btrim(m.xml_cancelamento), ''), "
            "       coalesce(to_char(m.data_encerramento, 'DD/MM/YYYY HH24:MI:SS'), ''), "
            "       coalesce(m.numero_protocolo_encerramento, '') "
            "  FROM talmo_fis.mdfe m JOIN talmo_nfe.parametros p ON p.codigo_empresa = m.codigo_empresa "
            " WHERE p.mensageiro = 'M' AND p.edoc_host = $1 AND p.edoc_porta = $2 "
            "   AND m.situacao IN ('P', 'A', 'C', 'E') AND m.chave_acesso ~ '^[0-9]{44}$' "
            " ORDER BY m.id_mdfe"),
        {servidor.host(), servidor.port()});
    static const char* const nomes[] = {"dtautorizacao", "xml", "nprotcanc", "dtcancelamento", "xmlcancdestinatario",
                                        "dtencerramento", "nprotenc"};
    int n = 0;
    for (int i = 0; i < r.rowCount(); ++i) {
        const QString chave = r.value(i, 0).toString();
        if (servidor.mdfe().tem(chave))
            continue;
        std::vector<std::pair<QString, QString>> campos;
        for (int c = 0; c < int(std::size(nomes)); ++c)
            if (const QString v = r.value(i, 3 + c).toString(); !v.isEmpty())
                campos.emplace_back(QLatin1String(nomes[c]), v);
        servidor.mdfe().addManifesto(chave, r.value(i, 2).toString(), r.value(i, 1).toString(), campos);
        ++n;
    }
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The demo's local stand-ins"));
    parser.addHelpOption();
    const QCommandLineOption pasta(QStringLiteral("pasta"), QStringLiteral("Folder of the installation's settings."),
                                   QStringLiteral("folder"));
    const QCommandLineOption tempo(QStringLiteral("tempo"), QStringLiteral("Components' time-outs (s)."),
                                   QStringLiteral("seconds"), QStringLiteral("10"));
    const QCommandLineOption portaServidor(QStringLiteral("porta-servidor"),
                                           QStringLiteral("Document server's port (company 2's edoc_porta)."),
                                           QStringLiteral("port"), QStringLiteral("18089"));
    const QCommandLineOption portaSmtp(QStringLiteral("porta-smtp"),
                                       QStringLiteral("Mail server's port (company 1's porta_smtp)."),
                                       QStringLiteral("port"), QStringLiteral("18025"));
    const QCommandLineOption portaWebhook(QStringLiteral("porta-webhook"),
                                          QStringLiteral("Webhook service's port (the demo API's url)."),
                                          QStringLiteral("port"), QStringLiteral("8094"));
    const QCommandLineOption portaSeguradora(QStringLiteral("porta-seguradora"),
                                             QStringLiteral("Insurer's port (installation.ini's address)."),
                                             QStringLiteral("port"), QStringLiteral("8095"));
    const QCommandLineOption portaMonitoramento(QStringLiteral("porta-monitoramento"),
                                                QStringLiteral("Trip-monitoring providers' port (the APIs' urls)."),
                                                QStringLiteral("port"), QStringLiteral("8096"));
    const QCommandLineOption portaViagemSoap(QStringLiteral("porta-viagem-soap"),
                                             QStringLiteral("SOAP trip service's port (company 1's web_service_url)."),
                                             QStringLiteral("port"), QStringLiteral("8099"));
    const QCommandLineOption portaSafeTrace(QStringLiteral("porta-safetrace"),
                                            QStringLiteral("SafeTrace service's port (company 1's url_safe_trace)."),
                                            QStringLiteral("port"), QStringLiteral("8093"));
    const QCommandLineOption portaCheckout(QStringLiteral("porta-checkout"),
                                           QStringLiteral("Card checkout's port (the \"Cielo Checkout\" API's url)."),
                                           QStringLiteral("port"), QStringLiteral("8102"));
    const QCommandLineOption correio(QStringLiteral("correio"),
                                     QStringLiteral("Folder of the mail server's messages (default: FOLDER/correio)."),
                                     QStringLiteral("folder"));
    const QCommandLineOption portaApisul(QStringLiteral("porta-apisul"),
                                         QStringLiteral("SMP service's port (installation.ini's [Apisul] Address)."),
                                         QStringLiteral("port"), QStringLiteral("8104"));
    const QCommandLineOption respostasApisul(
        QStringLiteral("respostas-apisul"),
        QStringLiteral("SMP service's answers by truck plate, a tab between: aceita, aviso, semsucesso, recusa, "
                       "falha TEXT, parado, parado1 (the first send only), queda, malformada."),
        QStringLiteral("file"));
    const QCommandLineOption banco(
        QStringLiteral("banco"),
        QStringLiteral("The demo database (a libpq connection string or a name): the document server serves the "
                       "companies that send through it and starts holding the manifests it would hold of them."),
        QStringLiteral("conninfo"));
    parser.addOptions({pasta, banco, correio, tempo, portaServidor, portaSmtp, portaWebhook, portaSeguradora, portaMonitoramento,
                       portaViagemSoap, portaSafeTrace, portaCheckout, portaApisul, respostasApisul});
    runner::adicionarAutoridade(parser);
    runner::adicionarServidor(parser);
    runner::adicionarSmtp(parser);
    parser.addPositionalArgument(QStringLiteral("program"), QStringLiteral("Program to run (after --)."));
    parser.process(app);
    if (!parser.isSet(pasta)) {
        falhar(QStringLiteral("--pasta is required"));
        return 2;
    }
    const QDir dir(parser.value(pasta));
    if (!QDir().mkpath(dir.path())) {
        falhar(QStringLiteral("cannot make %1").arg(dir.path()));
        return 2;
    }

    // Blocked before any stand-in's thread starts, so that only the wait below takes them.
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGINT);
    sigaddset(&sinais, SIGTERM);
    sigaddset(&sinais, SIGCHLD);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);

    try {
        peers::FakeTaxAuthority autoridade;
        peers::TestCa caSmtp;
        peers::FakeSmtpServer smtp(caSmtp, QString::fromLatin1(usuarioSmtp), QString::fromLatin1(senhaSmtp),
                                   parser.value(portaSmtp).toInt());
        const QString pastaCorreio =
            parser.isSet(correio) ? parser.value(correio) : dir.filePath(QStringLiteral("correio"));
        smtp.keepMessagesIn(pastaCorreio);
        peers::FakeDocumentServer servidor(
            peers::ManagerAccount{QString::fromLatin1(cnpjServidor), QString::fromLatin1(grupoServidor),
                                  QString::fromLatin1(usuarioServidor), QString::fromLatin1(senhaServidor)},
            QStringLiteral("|"), nullptr, parser.value(portaServidor).toInt());
        // the server holds the company's A1, the one the demo installs: it reports that certificate's expiry
        servidor.setCertificateExpiry(peers::testClientCertificate().notAfter);
        peers::FakeWebhookService webhook(QString::fromLatin1(usuarioWebhook), QString::fromLatin1(senhaWebhook),
                                          nullptr, parser.value(portaWebhook).toInt());
        webhook.addPath(QStringLiteral("/reclassificacao"));
        peers::FakeInsurer seguradora(QString::fromLatin1(usuarioSeguradora), QString::fromLatin1(senhaSeguradora),
                                      QString::fromLatin1(codigoSeguradora), nullptr,
                                      parser.value(portaSeguradora).toInt());
        peers::FakeTripMonitoring monitoramento({QString::fromLatin1(operadorPathFind),
                                                 QString::fromLatin1(usuarioPathFind),
                                                 QString::fromLatin1(uuidPathFind)},
                                                {QString::fromLatin1(usuarioRavex), QString::fromLatin1(senhaRavex)},
                                                nullptr, parser.value(portaMonitoramento).toInt());
        monitoramento.setTrafegus({QString::fromLatin1(usuarioTrafegus), QString::fromLatin1(senhaTrafegus),
                                   QString::fromLatin1(aplicacaoTrafegus)});
        peers::FakeRavexSoap viagemSoap(QString::fromLatin1(usuarioViagemSoap), QString::fromLatin1(senhaViagemSoap),
                                        nullptr, parser.value(portaViagemSoap).toInt());
        peers::FakeSafeTraceService safeTrace(QString::fromLatin1(usuarioSafeTrace),
                                              QString::fromLatin1(senhaSafeTrace),
                                              parser.value(portaSafeTrace).toInt());
        peers::FakeCheckoutService checkout(QString::fromLatin1(clienteCheckout), QString::fromLatin1(senhaCheckout),
                                            nullptr, parser.value(portaCheckout).toInt());
        runner::prepararCheckoutDemo(checkout);
        peers::FakeApisulSmp apisul(runner::kTokenApisulDemo, nullptr, parser.value(portaApisul).toInt());
        runner::prepararApisulDemo(apisul);
        if (parser.isSet(respostasApisul))
            if (const QString erro = runner::aplicarRespostasApisul(parser.value(respostasApisul), apisul); !erro.isEmpty()) {
                falhar(erro);
                return 2;
            }
        // what the authority, the document server and the insurer took and the numbers they gave, kept across
        // restarts of one demo
        const QDir estado(dir.filePath(QStringLiteral("estado")));
        if (!QDir().mkpath(estado.path())) {
            falhar(QStringLiteral("cannot make %1").arg(estado.path()));
            return 2;
        }
        autoridade.keepStateIn(estado.filePath(QStringLiteral("autoridade.dat")));
        servidor.keepStateIn(estado.filePath(QStringLiteral("servidor-documentos.dat")));
        int semeados = 0;
        if (parser.isSet(banco)) {
            const QString b = parser.value(banco);
            db::Connection demo(b.contains(u'=') || b.contains(u':') ? b : QStringLiteral("dbname=") + b);
            semeados = semearDoBanco(servidor, demo, peers::testClientCertificate().notAfter);
        }
        seguradora.keepStateIn(estado.filePath(QStringLiteral("seguradora.dat")));
        for (const QString& erro : {runner::aplicarAutoridade(parser, autoridade), runner::aplicarSmtp(parser, smtp),
                                    runner::aplicarServidor(parser, servidor)})
            if (!erro.isEmpty()) {
                falhar(erro);
                return 2;
            }

        const int segundos = parser.value(tempo).toInt();
        edoctest::AmbienteEnvio ambiente(autoridade.baseUrl(), segundos, dir.path(), QString::fromLatin1(senhaA1));
        caSmtp.writeCertificate(ambiente.caminho("smtp-ca.pem"));
        ambiente.setCaEmail(ambiente.caminho("smtp-ca.pem"));
        ambiente.escreverA1(peers::clientCertificateExpiringIn(365L * 24 * 3600));
        QDir(dir).mkpath(QStringLiteral("confiaveis"));
        tests::writeFile(ambiente.caminho("confiaveis/ac-demo.pem"), peers::testAuthority().certificatePem);
        ambiente.setPastaConfiaveis(ambiente.caminho("confiaveis"));
        ambiente.configurar(segundos);
        ambiente.configurarNFe(autoridade.baseUrl());
        ambiente.configurarMDFe(autoridade.baseUrl(), segundos);
        const QString instalacao = ambiente.caminho("installation.ini");
        tests::writeFile(instalacao, "; The demo installation, written by servicos-demo at each start.\r\n"
                                     "[DocumentServer]\r\nHttps=0\r\nConnectTimeout=10\r\nReplyTimeout=60\r\n"
                                     "[InsuranceEndorsement]\r\nAddress="
                                         + seguradora.address().toUtf8()
                                         + "\r\n[Apisul]\r\nAddress=" + apisul.address().toUtf8()
                                         + "\r\n[Trafegus]\r\nApplicationCode=" + aplicacaoTrafegus
                                         + "\r\n[SafeTrace]\r\nLibrary=" + QByteArray(CTE_DLL_SAFETRACE) + "\r\n");

        std::printf("servicos-demo: tax authority %s (homologation)\n"
                    "servicos-demo: document server %s (account %s/%s/%s; %d manifests of the database)\n"
                    "servicos-demo: mail server smtp://127.0.0.1:%d (login %s, messages in %s)\n"
                    "servicos-demo: webhook service %s (login %s)\n"
                    "servicos-demo: insurer %s (login %s)\n"
                    "servicos-demo: trip monitoring %s (logins %s, %s, %s)\n"
                    "servicos-demo: SOAP trip service %s (login %s)\n"
                    "servicos-demo: SafeTrace service %s (login %s)\n"
                    "servicos-demo: card checkout %s (login %s)\n"
                    "servicos-demo: SMP service %s%s (the demo's token)\n"
                    "export CTE_INSTALLATION_SETTINGS='%s'\n",
                    qPrintable(autoridade.baseUrl()), qPrintable(servidor.address()), cnpjServidor, grupoServidor,
                    usuarioServidor, semeados, smtp.port(), usuarioSmtp, qPrintable(QDir(pastaCorreio).absolutePath()), qPrintable(webhook.address()), usuarioWebhook,
                    qPrintable(seguradora.address()), usuarioSeguradora, qPrintable(monitoramento.address()),
                    usuarioPathFind, usuarioRavex, usuarioTrafegus, qPrintable(viagemSoap.address()), usuarioViagemSoap,
                    qPrintable(safeTrace.address()), usuarioSafeTrace, qPrintable(checkout.address()), clienteCheckout,
                    qPrintable(apisul.address()), peers::FakeApisulSmp::kPath, qPrintable(instalacao));
        std::fflush(stdout);

        int status = 0;
        const QStringList comando = parser.positionalArguments();
        if (comando.isEmpty()) {
            int sinal = 0;
            do
                sigwait(&sinais, &sinal);
            while (sinal == SIGCHLD);
        } else {
            const pid_t filho = iniciar(comando, instalacao);
            if (filho < 0) {
                falhar(QStringLiteral("cannot start %1").arg(comando.first()));
                return 1;
            }
            status = aguardar(filho);
        }
        for (const QString& linha : runner::resumoAutoridade(autoridade) + runner::resumoSmtp(smtp))
            std::printf("%s\n", qPrintable(linha));
        for (const QString& problema : servidor.problems())
            std::printf("refused: %s\n", qPrintable(problema));
        for (const peers::WebhookRequest& r : webhook.requests())
            std::printf("webhook: %s %s %d\n", qPrintable(r.method), qPrintable(r.path), r.status);
        for (const peers::InsurerRequest& r : seguradora.requests())
            std::printf("insurer: %s %s %s\n", qPrintable(r.chave), r.cancelamento ? "cancelamento" : "averbacao",
                        r.problem.isEmpty() ? "aceito" : qPrintable(r.problem));
        for (const peers::MonitoringRequest& r : monitoramento.requests())
            std::printf("monitoring: %s %s %d\n", qPrintable(r.method), qPrintable(r.path), r.status);
        for (const peers::RavexSoapRequest& r : viagemSoap.requests())
            std::printf("soap trip: %s %s\n", qPrintable(r.operacao),
                        r.problem.isEmpty() ? "aceito" : qPrintable(r.problem));
        for (const peers::SafeTraceRequest& r : safeTrace.requests())
            std::printf("safetrace: %s %s %d\n", qPrintable(r.method), qPrintable(r.numeroPedido), r.status);
        for (const peers::SmpRequest& r : apisul.requests())
            std::printf("smp: %s %s %s\n", qPrintable(r.operacao),
                        qPrintable(r.operacao == QLatin1String("InsereSMP") ? r.placa : r.smp),
                        r.problem.isEmpty() ? "aceito" : qPrintable(r.problem));
        for (const peers::CheckoutRequest& r : checkout.requests())
            std::printf("checkout: %s %s %d\n", qPrintable(r.method), qPrintable(r.path), r.status);
        std::fflush(stdout);
        return status;
    } catch (const std::exception& e) {
        falhar(QString::fromUtf8(e.what()));
        return 1;
    }
}
