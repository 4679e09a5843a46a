// What the stand-ins take on their command lines (the scripts the tests give them in code), shared by the
// programs that run them (fake_tax_authority, fake_document_server, fake_smtp_server, servicos-demo), and what
// every runner of a single stand-in does with its secret and its TLS option.
// Each `adicionar` adds a stand-in's options to a parser; each `aplicar` sets what was given on the stand-in
// and returns an error text for a value it does not know (empty when all was taken).
#pragma once
#include <QString>
#include <QStringList>
#include <memory>

class QCommandLineParser;

namespace peers {
class TestCa;
class FakeCheckoutService;
class FakeApisulSmp;
class FakeDocumentServer;
class FakeSmtpServer;
class FakeTaxAuthority;
} // namespace peers

namespace runner {

// SIGINT and SIGTERM blocked for every thread started after it (call it before starting a stand-in), so
// that esperarSinal() gets them.
void bloquearSinais();
int esperarSinal();

// A secret the program reads from the environment (never the command line): false, after saying so on
// stderr, when the variable is empty.
bool segredoDoAmbiente(const char* programa, const char* variavel);
// The test CA of --tls FOLDER (its certificate written to FOLDER/ca.pem); none when the option is not given.
std::unique_ptr<peers::TestCa> caDaOpcaoTls(const QCommandLineParser& parser, const QString& opcao);

// The authority: --recepcao CSTAT, --perda-resposta stall|drop|truncate, --falha
// stall|html|truncate|soapfault|http500 (every service; AUTORIZADOR=… for one authoriser of the list),
// --status CSTAT (AUTORIZADOR=CSTAT for one), --evento CSTAT (TPEVENTO=CSTAT for one type),
// --perda-resposta-evento stall|drop|truncate, --fora-do-ar SERVICO=N (down after N answers), --ambiente 1|2,
// --protocolo-assinado, --prefixado.
void adicionarAutoridade(QCommandLineParser& parser);
QString aplicarAutoridade(const QCommandLineParser& parser, peers::FakeTaxAuthority& fake);
// What the authority saw: its faults and request counts, a line each.
QStringList resumoAutoridade(const peers::FakeTaxAuthority& fake);

// The document server: --documentos FILE, --resultados FILE (fake_document_server's formats), --resposta
// KIND/OPERATION=SCRIPT (the operation's next reply: stall, drop, html, truncate, http:CODE, lost:SCRIPT for a
// reply lost after the operation took effect; repeatable, in order).
void adicionarServidor(QCommandLineParser& parser);
QString aplicarServidor(const QCommandLineParser& parser, peers::FakeDocumentServer& server);

// The mail server: --sem-starttls, --travado (never greets), --recusa ADDRESS (repeatable).
void adicionarSmtp(QCommandLineParser& parser);
QString aplicarSmtp(const QCommandLineParser& parser, peers::FakeSmtpServer& server);
// The messages it received: envelope, subject, TLS and size, a line each.
QStringList resumoSmtp(const peers::FakeSmtpServer& server);

// The demo sale's payment links and orders (database/demo/450_integracao_checkout.sql) on the checkout stand-in.
void prepararCheckoutDemo(peers::FakeCheckoutService& service);

// The SMP service's token of the demo (database/demo/411_integracao_apisul.sql), the SMP 1234/2024 of its
// shipment 4602 held as the service took it; and the answers of --respostas FILE: one truck plate a line and
// its answer, a tab between (aceita, aviso, semsucesso, recusa, falha TEXT, parado, parado1 (the first send only), queda, malformada).
constexpr int kTokenApisulDemo = 775533;
void prepararApisulDemo(peers::FakeApisulSmp& service);
QString aplicarRespostasApisul(const QString& arquivo, peers::FakeApisulSmp& service);

} // namespace runner
