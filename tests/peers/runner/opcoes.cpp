/*
 * Turns command-line options and small tab-separated files into settings on the fake services, and
 * turns what those services recorded back into printable lines. A program first registers option
 * groups on its parser, lets the parser process the arguments, and then has each group's values
 * applied to the matching fake. Small parsers map a word to a typed value and give nullopt for an
 * unknown one, which the applying functions turn into an error text; an empty text means success.
 * Signal helpers, a secret check, a test CA and fixed demo data complete the set. The functions
 * keep no state of their own between calls: results live in the fakes passed in.
 */
#include "tests/peers/runner/opcoes.h"
#include "tests/peers/fake_apisul_smp.h"
#include <QFile>
#include <map>
#include "tests/peers/fake_checkout_service.h"
#include "tests/peers/fake_document_server.h"
#include "tests/peers/fake_smtp_server.h"
#include "tests/peers/fake_tax_authority.h"
#include "tests/peers/test_ca.h"
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <csignal>
#include <cstdio>
#include <optional>
#include <vector>

namespace runner {

namespace {

using Fake = peers::FakeTaxAuthority;

// Built in one place so that the set blocked by bloquearSinais() and the set waited for by
// esperarSinal() stay the same; sigwait() needs its signals blocked beforehand.
sigset_t sinaisDeParada()
{
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    return stop;
}

// The match is exact and case-sensitive. The words overlap with those of perda() and roteiro(),
// but each function yields a different type, so a new word must be added to the function whose
// option should take it.
std::optional<Fake::Misbehaviour> falha(const QString& nome)
{
    if (nome == QLatin1String("stall"))
        return Fake::Misbehaviour::Stall;
    if (nome == QLatin1String("html"))
        return Fake::Misbehaviour::Html;
    if (nome == QLatin1String("truncate"))
        return Fake::Misbehaviour::Truncate;
    if (nome == QLatin1String("soapfault"))
        return Fake::Misbehaviour::SoapFault;
    if (nome == QLatin1String("http500"))
        return Fake::Misbehaviour::Http500;
    return std::nullopt;
}

// Serves both --perda-resposta and --perda-resposta-evento, so a form added here becomes valid for
// the two options at once.
std::optional<Fake::ReplyLoss> perda(const QString& nome)
{
    if (nome == QLatin1String("stall"))
        return Fake::ReplyLoss::Stall;
    if (nome == QLatin1String("drop"))
        return Fake::ReplyLoss::Drop;
    if (nome == QLatin1String("truncate"))
        return Fake::ReplyLoss::Truncate;
    return std::nullopt;
}

// A status code of three digits.
std::optional<int> codigo(const QString& texto)
{
    static const QRegularExpression tres(QStringLiteral("^[0-9]{3}$"));
    if (!tres.match(texto).hasMatch())
        return std::nullopt;
    // Cannot fail or overflow, since the pattern has let through three ASCII digits only; "099"
    // gives 99.
    return texto.toInt();
}

// "NAME=VALUE" split; the name empty for a bare value.
std::pair<QString, QString> par(const QString& texto)
{
    // Splits at the first '=', so the value may hold others: "A=b=c" gives "A" and "b=c". "=108"
    // gives an empty name just as "108" does, and callers treat both as a bare value.
    const int igual = int(texto.indexOf(u'='));
    if (igual < 0)
        return {QString(), texto};
    return {texto.left(igual), texto.mid(igual + 1)};
}

QString invalido(const char* opcao, const QString& valor)
{
    // Both texts go in through one arg() call, so a "%1" or "%2" typed inside the value is printed
    // as it is and not taken for a placeholder.
    return QStringLiteral("--%1: valor não reconhecido \"%2\"").arg(QLatin1String(opcao), valor);
}

// The lines of a file of tab-separated fields, those with at least two; nullopt when it cannot be read.
std::optional<std::vector<QStringList>> linhas(const QString& caminho)
{
    QFile file(caminho);
    // A file that cannot be opened gives nullopt, while an empty one gives an empty list, which
    // callers accept as nothing to apply.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    std::vector<QStringList> out;
    while (!file.atEnd()) {
        // trimmed() removes the line end, and also tabs at either end, so an empty last field
        // vanishes: "key" followed by a lone tab counts as one field and the line is skipped
        // below.
        const QStringList parts = QString::fromUtf8(file.readLine()).trimmed().split(u'\t');
        if (parts.size() >= 2)
            out.push_back(parts);
    }
    return out;
}

using Outcome = peers::FakeDocumentServer::Outcome;
// Words for the two outcome columns of the --resultados file; the caller decides whether a missing
// word is allowed.
std::optional<Outcome> resultado(const QString& nome)
{
    if (nome == QLatin1String("autorizado"))
        return Outcome::authorised();
    if (nome == QLatin1String("rejeitado"))
        return Outcome::rejected();
    if (nome == QLatin1String("processando"))
        return Outcome::processing();
    if (nome == QLatin1String("duplicidade"))
        return Outcome::duplicity();
    if (nome == QLatin1String("denegado"))
        return Outcome::denied();
    if (nome == QLatin1String("cancelado"))
        return Outcome::cancelled();
    // "paralisado" has ten letters, so mid(10) leaves the number: "paralisado108" gives 108. A
    // further code must be added to this condition, as no other suffix gets through.
    if (nome == QLatin1String("paralisado108") || nome == QLatin1String("paralisado109"))
        return Outcome::paralysed(nome.mid(10).toInt());
    return std::nullopt;
}

using Script = peers::FakeDocumentServer::Script;
// Reads the part of --resposta after the '='. The prefix "lost:" wraps another script, so the
// function calls itself on the rest.
std::optional<Script> roteiro(const QString& nome)
{
    if (nome.startsWith(QLatin1String("lost:"))) {
        // "lost:http:500" recurses with "http:500", which yields a status reply of 500, wrapped
        // here as a reply after the effect. An unknown inner script makes the whole text unknown.
        const auto depois = roteiro(nome.mid(5));
        return depois ? std::optional(Script::afterEffect(*depois)) : std::nullopt;
    }
    // Ninety seconds outlasts the ReplyTimeout of 60 that servicos-demo writes into
    // installation.ini, so a client using that setting times out first.
    if (nome == QLatin1String("stall"))
        return Script::stallFor(std::chrono::seconds(90));
    if (nome == QLatin1String("drop"))
        return Script::drop();
    if (nome == QLatin1String("html"))
        return Script::html();
    if (nome == QLatin1String("truncate"))
        return Script::truncated();
    // A code that is not three digits, as in "http:50", falls through to the nullopt at the end
    // and is reported like an unknown word.
    if (nome.startsWith(QLatin1String("http:"))) {
        if (const auto c = codigo(nome.mid(5)))
            return Script::httpStatus(*c);
    }
    return std::nullopt;
}

} // namespace

void bloquearSinais()
{
    const sigset_t stop = sinaisDeParada();
    // Changes the calling thread's mask only. Threads inherit the mask when they are created,
    // which is why those already running would still receive the signals.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
}

int esperarSinal()
{
    const sigset_t stop = sinaisDeParada();
    int signal = 0;
    // Sleeps until one of the two signals is pending and consumes it. One that came after the
    // blocking but before this call is still pending, so it is returned at once and not lost.
    sigwait(&stop, &signal);
    return signal;
}

void adicionarAutoridade(QCommandLineParser& parser)
{
    // Entries with a third text take a value; the last two are plain flags. The names must match
    // those read in aplicarAutoridade(), and must differ from the other groups' names, because
    // servicos-demo puts all three groups on one parser and a duplicate name is not added.
    parser.addOptions({
        {QStringLiteral("recepcao"), QStringLiteral("Reception status (100, 110, 204, 539, 678, …)."),
         QStringLiteral("cstat")},
        {QStringLiteral("perda-resposta"),
         QStringLiteral("Reception reply after the CTe is processed: stall, drop, truncate."), QStringLiteral("forma")},
        {QStringLiteral("falha"),
         QStringLiteral("Every service (or AUTORIZADOR=…): stall, html, truncate, soapfault, http500."),
         QStringLiteral("forma")},
        {QStringLiteral("status"), QStringLiteral("Service status (107, 108, 109, …; AUTORIZADOR=CSTAT for one)."),
         QStringLiteral("cstat")},
        {QStringLiteral("evento"), QStringLiteral("Refusal of every event (or TPEVENTO=CSTAT)."),
         QStringLiteral("cstat")},
        {QStringLiteral("perda-resposta-evento"), QStringLiteral("Event reply after the event is processed."),
         QStringLiteral("forma")},
        {QStringLiteral("fora-do-ar"), QStringLiteral("SERVICO=N: the service answers N requests, then HTTP 500."),
         QStringLiteral("servico=n")},
        {QStringLiteral("ambiente"), QStringLiteral("Environment served: 1 production, 2 homologation."),
         QStringLiteral("tpamb")},
        {QStringLiteral("protocolo-assinado"), QStringLiteral("Authorisation protocols signed by the authority.")},
        {QStringLiteral("prefixado"), QStringLiteral("Replies in a prefixed namespace.")},
    });
}

// Stops at the first bad value, leaving the settings made before it on the fake, so a caller
// should give up on a non-empty result. Options are applied in the order of the blocks below,
// whatever their order on the command line; repeats of one option keep their order.
QString aplicarAutoridade(const QCommandLineParser& parser, Fake& fake)
{
    for (const QString& v : parser.values(QStringLiteral("recepcao"))) {
        const auto c = codigo(v);
        if (!c)
            return invalido("recepcao", v);
        fake.setReceptionStatus(*c);
    }
    for (const QString& v : parser.values(QStringLiteral("perda-resposta"))) {
        const auto p = perda(v);
        if (!p)
            return invalido("perda-resposta", v);
        fake.setReplyLoss(*p);
    }
    for (const QString& v : parser.values(QStringLiteral("perda-resposta-evento"))) {
        const auto p = perda(v);
        if (!p)
            return invalido("perda-resposta-evento", v);
        fake.setEventReplyLoss(*p);
    }
    for (const QString& v : parser.values(QStringLiteral("falha"))) {
        // "html" has no name and goes to the general setter; "AUTORIZADOR=html" goes to the one
        // for that authoriser. The name itself is not checked here, only the form.
        const auto [autorizador, forma] = par(v);
        const auto f = falha(forma);
        if (!f)
            return invalido("falha", v);
        if (autorizador.isEmpty())
            fake.setMisbehaviour(*f);
        else
            fake.setMisbehaviour(autorizador, *f);
    }
    for (const QString& v : parser.values(QStringLiteral("status"))) {
        // "108" sets the status for the service in general, "AUTORIZADOR=108" for one authoriser.
        // The code is checked for its three digits, not against a list of known statuses.
        const auto [autorizador, valor] = par(v);
        const auto c = codigo(valor);
        if (!c)
            return invalido("status", v);
        if (autorizador.isEmpty())
            fake.setStatusService(*c);
        else
            fake.setStatusService(autorizador, *c);
    }
    for (const QString& v : parser.values(QStringLiteral("evento"))) {
        const auto [tipo, valor] = par(v);
        const auto c = codigo(valor);
        if (!c)
            return invalido("evento", v);
        if (tipo.isEmpty())
            fake.setEventStatus(*c);
        else
            fake.setEventStatus(tipo, *c);
    }
    for (const QString& v : parser.values(QStringLiteral("fora-do-ar"))) {
        const auto [servico, valor] = par(v);
        bool ok = false;
        const int n = valor.toInt(&ok);
        // Unlike the options above, this one has no general form, so a bare "5" is refused. Zero
        // is accepted and means no answered request before the failures; text, negative and
        // overflowing numbers are refused.
        if (servico.isEmpty() || !ok || n < 0)
            return invalido("fora-do-ar", v);
        fake.setServiceDownAfter(servico, n);
    }
    // Guarded by isSet() so that the fake keeps its own default when the option is absent. value()
    // takes the last one given, and the comparison is on the text, so "01" is refused.
    if (parser.isSet(QStringLiteral("ambiente"))) {
        const QString v = parser.value(QStringLiteral("ambiente"));
        if (v != QLatin1String("1") && v != QLatin1String("2"))
            return invalido("ambiente", v);
        fake.setEnvironment(v.toInt());
    }
    // Set on each call, so a missing flag turns the feature off explicitly.
    fake.setSignedProtocol(parser.isSet(QStringLiteral("protocolo-assinado")));
    fake.setPrefixedReplies(parser.isSet(QStringLiteral("prefixado")));
    return {};
}

QStringList resumoAutoridade(const Fake& fake)
{
    QStringList out;
    for (const QString& problem : fake.faults())
        out << QStringLiteral("fault: ") + problem;
    // Added even when there are no faults, so the summary has at least this line. The service
    // names must be spelled as the fake counts them.
    out << QStringLiteral("requests: reception %1, query %2, status %3, events %4")
               .arg(fake.requests(QStringLiteral("CTeRecepcaoSincV4")))
               .arg(fake.requests(QStringLiteral("CTeConsultaV4")))
               .arg(fake.requests(QStringLiteral("CTeStatusServicoV4")))
               .arg(fake.requests(QStringLiteral("CTeRecepcaoEventoV4")));
    return out;
}

void adicionarServidor(QCommandLineParser& parser)
{
    parser.addOptions({
        {QStringLiteral("documentos"), QStringLiteral("Documents file (kind, then name=value fields, tab-separated)."),
         QStringLiteral("file")},
        {QStringLiteral("resultados"), QStringLiteral("Outcomes of CTe by key (key, send outcome, resolve outcome)."),
         QStringLiteral("file")},
        {QStringLiteral("resposta"), QStringLiteral("KIND/OPERATION=stall|drop|html|truncate|http:CODE|lost:…"),
         QStringLiteral("roteiro")},
    });
}

// Works in three passes: documents, then outcomes, then scripted replies. As with the authority,
// an error in a later pass leaves the earlier ones applied.
QString aplicarServidor(const QCommandLineParser& parser, peers::FakeDocumentServer& server)
{
    if (parser.isSet(QStringLiteral("documentos"))) {
        const QString caminho = parser.value(QStringLiteral("documentos"));
        const auto lidas = linhas(caminho);
        if (!lidas)
            return QStringLiteral("--documentos: não foi possível ler %1").arg(caminho);
        for (const QStringList& parts : *lidas) {
            peers::Pairs fields;
            // Splits each field after the kind at its first '=': "obs=a=b" gives "obs" and "a=b".
            // A field without '=' becomes a name with an empty value, the reverse of what par()
            // does.
            for (const QString& f : parts.mid(1))
                fields.emplace_back(f.section(u'=', 0, 0), f.section(u'=', 1));
            server.addDocument(parts.first(), fields);
        }
    }
    if (parser.isSet(QStringLiteral("resultados"))) {
        const QString caminho = parser.value(QStringLiteral("resultados"));
        const auto lidas = linhas(caminho);
        if (!lidas)
            return QStringLiteral("--resultados: não foi possível ler %1").arg(caminho);
        for (const QStringList& parts : *lidas) {
            const auto envio = resultado(parts.at(1));
            // The third column is optional. When absent, resolve stays nullopt and is passed on as
            // such; when present but unknown, the next check rejects the line. at(1) is always
            // there because linhas() drops shorter lines.
            const auto resolve = parts.size() > 2 ? resultado(parts.at(2)) : std::nullopt;
            if (!envio || (parts.size() > 2 && !resolve))
                return invalido("resultados", parts.join(u' '));
            server.setOutcome(QStringLiteral("cte"), parts.first(), *envio, resolve);
        }
    }
    for (const QString& v : parser.values(QStringLiteral("resposta"))) {
        const auto [alvo, forma] = par(v);
        const auto s = roteiro(forma);
        // A bare value has an empty target and so no '/', which means that this check also rejects
        // a script given without its KIND/OPERATION.
        if (!alvo.contains(u'/') || !s)
            return invalido("resposta", v);
        server.script(alvo.section(u'/', 0, 0), alvo.section(u'/', 1), *s);
    }
    return {};
}

void adicionarSmtp(QCommandLineParser& parser)
{
    parser.addOptions({
        {QStringLiteral("sem-starttls"), QStringLiteral("Does not offer STARTTLS.")},
        {QStringLiteral("travado"), QStringLiteral("Accepts connections and never greets.")},
        {QStringLiteral("recusa"), QStringLiteral("Refuses this recipient (repeatable)."), QStringLiteral("endereco")},
    });
}

QString aplicarSmtp(const QCommandLineParser& parser, peers::FakeSmtpServer& server)
{
    // The option states the absence, hence the negation: STARTTLS is offered unless --sem-starttls
    // is given.
    server.setOfferStartTls(!parser.isSet(QStringLiteral("sem-starttls")));
    server.setStall(parser.isSet(QStringLiteral("travado")));
    for (const QString& v : parser.values(QStringLiteral("recusa"))) {
        // Only a light check for a mistyped address: any text with an '@' is passed on.
        if (!v.contains(u'@'))
            return invalido("recusa", v);
        server.refuseRecipient(v);
    }
    return {};
}

QStringList resumoSmtp(const peers::FakeSmtpServer& server)
{
    // The inline flags ignore case and let ^ and $ match at each line, so the subject is found
    // anywhere in the raw message. Only the first matching line is used; a subject folded onto
    // further lines is cut there.
    static const QRegularExpression assunto(QStringLiteral("(?im)^Subject: *(.*)$"));
    QStringList out;
    for (const peers::ReceivedMail& m : server.messages()) {
        const auto s = assunto.match(QString::fromUtf8(m.data));
        out << QStringLiteral("mail: %1 -> %2 \"%3\" (%4 bytes%5)")
                   .arg(m.from, m.recipients.join(QStringLiteral(", ")),
                        s.hasMatch() ? s.captured(1).trimmed() : QString())
                   .arg(m.data.size())
                   .arg(m.tls ? QStringLiteral(", TLS") : QString());
    }
    return out;
}

bool segredoDoAmbiente(const char* programa, const char* variavel)
{
    // True for a variable that is unset as well as for one set to nothing, so both are refused.
    // The value is neither read nor printed here.
    if (!qEnvironmentVariableIsEmpty(variavel))
        return true;
    std::fprintf(stderr, "%s: %s is required\n", programa, variavel);
    return false;
}

std::unique_ptr<peers::TestCa> caDaOpcaoTls(const QCommandLineParser& parser, const QString& opcao)
{
    if (!parser.isSet(opcao))
        return nullptr;
    // The caller owns the CA, and a null result is its sign to run without TLS.
    auto ca = std::make_unique<peers::TestCa>();
    // Makes missing parent folders too, and accepts a folder that already exists, before the
    // certificate is written into it.
    QDir().mkpath(parser.value(opcao));
    ca->writeCertificate(QDir(parser.value(opcao)).filePath(QStringLiteral("ca.pem")));
    return ca;
}

void prepararCheckoutDemo(peers::FakeCheckoutService& service)
{
    using Order = peers::FakeCheckoutService::Order;
    // Link 4502 gets no order below, so the data includes a link without a sale.
    for (const char* link : {"lnk-2001", "lnk-4502", "lnk-4503", "lnk-4504", "lnk-4505", "lnk-4506"})
        service.addLink(QLatin1String(link), QStringLiteral("10000"));
    Order venda;
    venda.orderNumber = QStringLiteral("ORD-2001");
    venda.linkId = QStringLiteral("lnk-2001");
    venda.unitPrice = QStringLiteral("1525000");
    venda.brand = QStringLiteral("MASTERCARD");
    service.addOrder(venda);
    for (const char* numero : {"ORD-4503", "ORD-4504", "ORD-4505", "ORD-4506"}) {
        Order o;
        o.orderNumber = QLatin1String(numero);
        // Drops the four characters of "ORD-", so "ORD-4503" points to "lnk-4503", one of the
        // links added above. 4505 is then canceled, 4504 paid, and the other two authorized.
        o.linkId = QStringLiteral("lnk-") + o.orderNumber.mid(4);
        o.statusWord = o.orderNumber == QLatin1String("ORD-4505")   ? QStringLiteral("CANCELED")
                       : o.orderNumber == QLatin1String("ORD-4504") ? QStringLiteral("PAID")
                                                                    : QStringLiteral("AUTHORIZED");
        service.addOrder(o);
    }
}

void prepararApisulDemo(peers::FakeApisulSmp& service)
{
    // The braces fill the record by position, so the values must keep the order of its fields.
    service.hold({1234, 2024, QStringLiteral("Em viagem"), QStringLiteral("QAB1D23"), QStringLiteral("2024-05-10T06:00:00"),
                  QStringLiteral("11222333000505")});
}

// Applies the file line by line: an unknown answer stops the reading, but the plates scripted
// before it stay scripted.
QString aplicarRespostasApisul(const QString& arquivo, peers::FakeApisulSmp& service)
{
    using Answer = peers::FakeApisulSmp::Answer;
    QFile file(arquivo);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("cannot read %1").arg(arquivo);
    while (!file.atEnd()) {
        const QStringList parts = QString::fromUtf8(file.readLine()).trimmed().split(u'\t');
        // Blank lines and lines with a plate alone are passed over without an error.
        if (parts.size() < 2)
            continue;
        const QString& kind = parts.at(1);
        // Built anew for each line because the "falha" entry carries that line's own text; a
        // shared static map would keep the first one. value(2) gives an empty text when the third
        // field is missing, where at(2) would be out of range.
        const std::map<QString, Answer> answers{{QStringLiteral("aceita"), Answer::accept()},
                                                {QStringLiteral("aviso"), Answer::acceptWarning()},
                                                {QStringLiteral("semsucesso"), Answer::acceptNoSuccess()},
                                                {QStringLiteral("recusa"), Answer::refuse()},
                                                {QStringLiteral("falha"), Answer::fault(parts.value(2))},
                                                {QStringLiteral("parado"), Answer::stall()},
                                                {QStringLiteral("parado1"), Answer::stallOnce()},
                                                {QStringLiteral("queda"), Answer::drop()},
                                                {QStringLiteral("malformada"), Answer::malformed()}};
        const auto a = answers.find(kind);
        if (a == answers.end())
            return QStringLiteral("unknown answer %1").arg(kind);
        // Several lines for one plate are handed over in file order.
        service.script(parts.at(0), a->second);
    }
    return {};
}

} // namespace runner
