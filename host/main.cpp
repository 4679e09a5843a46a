// cte-host: plays the suite's main program. It connects to PostgreSQL, prepares its connection, leaves the
// connection parameters for the module in talmo.talmo_session, loads libR40872_QK55230.so and calls
// DBSync, Ex_F_Cte and LibExit.
#include "frame/startup/entry_points.h"
#include "host/conninfo.h"
#include "host/local_cluster.h"
#include "host/window_snapshot.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/ui/application.h"
#include "platform/ui/translations.h"
#include <QApplication>
#include <QCommandLineParser>
#include <QList>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <dlfcn.h>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// What the command line asked for. Zero, false and empty mean "not asked for"; parseOptions
// refuses ids below 1, which keeps 0 free for that meaning. Several windows may be set at once,
// and runModule then opens only one of them.
struct Options {
    QString connection; // empty: the local demo cluster
    int language = 1;
    int company = 1;
    // Goes to Ex_F_Cte as 1 or 0. When it is false, the host may also have to run the event loop
    // itself after the window is opened.
    bool modal = true;
    bool bancoDemo = false; // print the demo database's connection string and exit
    bool importarXml = false;
    bool titulosReceber = false;
    bool imprimeDocumento = false;
    bool layoutNota = false;
    bool exportacaoExpedicao = false;
    int viagem = 0; // a CTe trip: the e-document manager on its trip tab
    int romaneioManager = 0; // a shipment: the e-document manager on its shipment tab
    QList<int> mdfe;         // manifests: the e-document manager on its MDFe tab
    int nfe = 0;    // an NFe: the e-document manager on it
    int nfse = 0;   // a service note: the e-document manager on its tab
    int romaneio = 0; // a shipment: its trip-monitoring window
    qint64 notaCertificado = 0; // an outgoing invoice: its certificate and transit-guide dialog
    QString screenshot;
};

// Messages go to stderr, so that stdout carries only what was asked for, such as the connection
// string of --banco-demo. The text is an argument and not the format, so a % in it prints as it
// is.
void fail(const QString& text) { std::fprintf(stderr, "cte-host: %s\n", qPrintable(text)); }

// The rows DBSync reads, in N_VALUE order, on the connection it will be handed (the table is per connection).
void writeConnectionRows(db::Connection& connection, const Options& options, const QString& serverName)
{
    // Read from the open connection and not from the options, so a user name that libpq took from
    // its defaults or the environment is recorded as well.
    const QString user = QString::fromUtf8(PQuser(connection.raw()));
    const QList<QPair<QString, QString>> rows{
        {QStringLiteral("SERVER NAME"), serverName},
        {QStringLiteral("USER NAME"), user},
        {QStringLiteral("LANGUAGE"), QString::number(options.language)},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(options.company)},
    };
    // Raised before each use, so n_value runs from 1 to 4 in the order of the list: the third row
    // is "*BDE*LANGUAGE" with n_value 3.
    qint64 order = 0;
    for (const auto& [name, value] : rows)
        connection.exec(QStringLiteral("insert into talmo.talmo_session (name, c_value, n_value) values ($1, $2, $3)"),
                        {QStringLiteral("*BDE*") + name, value, ++order});
}

// The session as the suite's main program prepares it: role, formats, company.
void prepareConnection(db::Connection& connection, const Options& options)
{
    // The login user must be allowed to take this role. It comes first so that the two calls below
    // already run under it, and it stays on the session that the module later works with.
    connection.execScript(QStringLiteral("SET ROLE talmo_user"));
    connection.execScript(QStringLiteral("CALL talmo.set_nls_parameters()"));
    connection.exec(QStringLiteral("CALL pkg_talmo.set_empresa($1)"), {qint64(options.company)});
}

// Popups, tooltips and splash screens are top-level widgets too. Only plain windows and dialogs
// count here, so a leftover tooltip does not keep the host running.
bool anyWindowShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            return true;
    return false;
}

// A modeless register runs in the application's loop until no window of the module is shown any more
// (closing a window of the kit may only hide it).
int runUntilWindowsClose()
{
    // With nothing on screen there is nothing to wait for; the loop would start only to be ended
    // by the first tick.
    if (!anyWindowShown())
        return 0;
    // The poll looks at visibility and not at close events, so a window that was merely hidden
    // counts as gone. The loop ends with 0 at the first tick after the last window disappears,
    // about 200 ms later at most. The timer is local and lives as long as exec() runs.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [] {
        if (!anyWindowShown())
            QApplication::exit(0);
    });
    watch.start(200);
    return QApplication::exec();
}

// The library in ../lib beside the program wins, so a build tree that was moved uses its own copy.
// The path compiled in is the fallback and is not checked here: when that file does not exist,
// dlopen in runModule reports it. An application object must exist, because the program's folder
// is asked from it.
QString modulePath()
{
    const QString besideHost = QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/libR40872_QK55230.so");
    if (QFileInfo::exists(besideHost))
        return besideHost;
    return QStringLiteral(CTE_MODULE_PATH);
}

// The local demo database's connection string (its cluster started, the database made when new).
QString openDemo()
{
    // findScripts() looks beside the executable, so an application object must exist by now. When
    // it finds nothing, open() throws, and main reports that for both ways of getting here.
    LocalCluster cluster(LocalCluster::defaultFolder(), LocalCluster::findScripts());
    return cluster.open(QStringLiteral("cte_demo"));
}

// Turns the arguments into Options, or returns nullopt with the reason in error. --help and
// --pasta-demo are answered here and end the process. It runs before any application object
// exists, because main needs the result to decide which kind of application to make; that is why
// the arguments come in as a list.
std::optional<Options> parseOptions(const QStringList& arguments, QString& error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Opens the CTe register of the module on a PostgreSQL database."));
    parser.addHelpOption();
    const QCommandLineOption connection(QStringLiteral("connection"),
                                        QStringLiteral("libpq connection string (default: the local demo database)."),
                                        QStringLiteral("STRING"));
    const QCommandLineOption language(QStringLiteral("language"),
                                      QStringLiteral("1 Portuguese (default), 2 Spanish, 3 English."),
                                      QStringLiteral("N"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("Company code (default 1)."),
                                     QStringLiteral("N"));
    const QCommandLineOption modeless(QStringLiteral("modeless"), QStringLiteral("Shows the register modelessly."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Saves the opened window as a PNG and exits."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption importarXml(QStringLiteral("importar-xml"),
                                         QStringLiteral("Shows the register's XML import launcher for the company."));
    const QCommandLineOption gerenciarViagem(QStringLiteral("gerenciar-viagem"),
                                             QStringLiteral("Shows the e-document manager of the company on the trip "
                                                            "tab of the CTe trip ID."),
                                             QStringLiteral("ID"));
    const QCommandLineOption gerenciarRomaneio(QStringLiteral("gerenciar-romaneio"),
                                               QStringLiteral("Shows the e-document manager of the company on the "
                                                              "shipment tab of the shipment ID."),
                                               QStringLiteral("ID"));
    const QCommandLineOption gerenciarMdfe(QStringLiteral("gerenciar-mdfe"),
                                           QStringLiteral("Shows the e-document manager of the company on the MDFe "
                                                          "tab with the manifests of the comma-separated IDS."),
                                           QStringLiteral("IDS"));
    const QCommandLineOption gerenciarNfe(QStringLiteral("gerenciar-nfe"),
                                          QStringLiteral("Shows the e-document manager of the company on the NFe ID."),
                                          QStringLiteral("ID"));
    const QCommandLineOption gerenciarNfse(QStringLiteral("gerenciar-nfse"),
                                           QStringLiteral("Shows the e-document manager of the company on the service "
                                                          "note ID (NFSe tab)."),
                                           QStringLiteral("ID"));
    const QCommandLineOption monitoramento(QStringLiteral("monitoramento-viagem"),
                                           QStringLiteral("Shows the trip-monitoring window of the company's shipment ID."),
                                           QStringLiteral("ID"));
    const QCommandLineOption titulosReceber(QStringLiteral("titulos-receber"),
                                            QStringLiteral("Shows the receivable-title register (modeless) instead "
                                                           "of the CTe register."));
    const QCommandLineOption pastaDemo(QStringLiteral("pasta-demo"),
                                       QStringLiteral("Prints the folder of the local demo (its cluster and "
                                                      "installation) and exits."));
    const QCommandLineOption bancoDemo(QStringLiteral("banco-demo"),
                                       QStringLiteral("Opens the local demo database (starting its cluster, making "
                                                      "it when new), prints its connection string and exits."));
    const QCommandLineOption imprimeDocumento(QStringLiteral("imprime-documento"),
                                              QStringLiteral("Shows the document templates' window \"Impressão de Documentos\"."));
    const QCommandLineOption layoutNota(QStringLiteral("layout-nota-fiscal"),
                                        QStringLiteral("Shows the register of pre-printed invoice layouts \"Layout Nota Fiscal\"."));
    const QCommandLineOption exportacaoExpedicao(
        QStringLiteral("exportacao-expedicao"),
        QStringLiteral("Shows the shipped-box transfer between orders \"Exportação de Produtos Expedidos\"."));
    const QCommandLineOption certificado(
        QStringLiteral("certificado-inspecao"),
        QStringLiteral("Shows the sanitary-certificate and transit-guide dialog of the outgoing invoice SEQ."),
        QStringLiteral("SEQ"));
    // A new option must be added to this list as well, or parse() refuses it as unknown.
    parser.addOptions({connection, language, company, modeless, screenshot, importarXml, gerenciarViagem, gerenciarRomaneio, gerenciarMdfe, gerenciarNfe, gerenciarNfse,
                       monitoramento, titulosReceber, imprimeDocumento, layoutNota, exportacaoExpedicao, certificado,
                       pastaDemo, bancoDemo});
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return std::nullopt;
    }
    // parse(), unlike process(), leaves --help to the caller. It is answered before the values are
    // checked, so "--help --company x" still prints the help.
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        std::exit(0);
    }
    // Answered from the folder rule alone: no cluster is started and no folder is made.
    if (parser.isSet(pastaDemo)) {
        std::printf("%s\n", qPrintable(QFileInfo(LocalCluster::defaultFolder()).absoluteFilePath()));
        std::exit(0);
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first());
        return std::nullopt;
    }
    Options o;
    bool ok = true;
    // Empty when the option is absent, which makes runModule open the demo database.
    o.connection = parser.value(connection);
    // The comma operator stores the number first and then tests ok: "--language x" stores 0, sets
    // ok to false and is refused. When the option is absent, && stops before the assignment and
    // the default 1 stays.
    if (parser.isSet(language) && (o.language = parser.value(language).toInt(&ok), !ok)) {
        error = QStringLiteral("--language takes a number");
        return std::nullopt;
    }
    if (parser.isSet(company) && (o.company = parser.value(company).toInt(&ok), !ok)) {
        error = QStringLiteral("--company takes a number");
        return std::nullopt;
    }
    o.modal = !parser.isSet(modeless);
    o.bancoDemo = parser.isSet(bancoDemo);
    o.importarXml = parser.isSet(importarXml);
    o.titulosReceber = parser.isSet(titulosReceber);
    // This register's entry point takes no modal flag. Clearing modal here, whether or not
    // --modeless was given, makes runModule run the event loop after opening it.
    if (o.titulosReceber)
        o.modal = false;
    o.imprimeDocumento = parser.isSet(imprimeDocumento);
    o.layoutNota = parser.isSet(layoutNota);
    o.exportacaoExpedicao = parser.isSet(exportacaoExpedicao);
    // toInt() gives 0 for text it cannot read, and an id must be positive, so "abc", "0" and "-3"
    // are all refused with the same message. The other single ids below follow the same pattern.
    if (parser.isSet(gerenciarViagem) && ((o.viagem = parser.value(gerenciarViagem).toInt(&ok)), !ok || o.viagem <= 0)) {
        error = QStringLiteral("--gerenciar-viagem takes a trip id");
        return std::nullopt;
    }
    if (parser.isSet(gerenciarMdfe))
        for (const QString& id : parser.value(gerenciarMdfe).split(u',')) {
            // Blanks around an id are dropped, so "12, 15" gives 12 and 15. An empty piece, as in
            // "12,,15" or after a trailing comma, does not convert and refuses the whole list.
            const int n = id.trimmed().toInt(&ok);
            if (!ok || n <= 0) {
                error = QStringLiteral("--gerenciar-mdfe takes manifest ids separated by commas");
                return std::nullopt;
            }
            o.mdfe << n;
        }
    if (parser.isSet(gerenciarRomaneio)
        && ((o.romaneioManager = parser.value(gerenciarRomaneio).toInt(&ok)), !ok || o.romaneioManager <= 0)) {
        error = QStringLiteral("--gerenciar-romaneio takes a shipment id");
        return std::nullopt;
    }
    if (parser.isSet(gerenciarNfse) && ((o.nfse = parser.value(gerenciarNfse).toInt(&ok)), !ok || o.nfse <= 0)) {
        error = QStringLiteral("--gerenciar-nfse takes a service note id");
        return std::nullopt;
    }
    if (parser.isSet(gerenciarNfe) && ((o.nfe = parser.value(gerenciarNfe).toInt(&ok)), !ok || o.nfe <= 0)) {
        error = QStringLiteral("--gerenciar-nfe takes a note id");
        return std::nullopt;
    }
    if (parser.isSet(monitoramento)
        && ((o.romaneio = parser.value(monitoramento).toInt(&ok)), !ok || o.romaneio <= 0)) {
        error = QStringLiteral("--monitoramento-viagem takes a shipment number");
        return std::nullopt;
    }
    // Read as a 64-bit number, so a sequence beyond the range of int, such as 3000000000, is
    // accepted.
    if (parser.isSet(certificado)
        && ((o.notaCertificado = parser.value(certificado).toLongLong(&ok)), !ok || o.notaCertificado <= 0)) {
        error = QStringLiteral("--certificado-inspecao takes an invoice's SEQUENCIAL_NOTA_SAIDA");
        return std::nullopt;
    }
    o.screenshot = parser.value(screenshot);
    return o;
}

// Connects, prepares the session, loads the module, opens one window and tears everything down
// again. It returns 0, or 1 after reporting a failure; exceptions thrown before the module is
// loaded pass on to main. The module receives the address of the local connection, which therefore
// has to outlive LibExit, the freeing of the forms and dlclose; it does, since it is destroyed
// only when this function returns.
int runModule(const Options& options)
{
    QString conninfo = options.connection;
    if (conninfo.isEmpty())
        conninfo = openDemo();
    db::Connection connection(conninfo);
    // The rows are written before prepareConnection changes the role, so the insert runs with the
    // rights of the login user.
    writeConnectionRows(connection, options, withoutPassword(conninfo));
    prepareConnection(connection, options);

    const QString path = modulePath();
    // RTLD_NOW resolves the module's functions while loading, so a missing one is reported here
    // and not in the middle of a later call. RTLD_LOCAL keeps its symbols out of the global
    // lookup, so they are reached through dlsym.
    void* module = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        fail(QString::fromLocal8Bit(dlerror()));
        return 1;
    }
    // All three are looked up before any is called, so a library lacking one of them is closed
    // again without DBSync having run. dlsym checks no types: the casts hold only while
    // entry_points.h matches what the module exports.
    auto dbSync = reinterpret_cast<frame::DBSyncProc>(dlsym(module, "DBSync"));
    auto exFCte = reinterpret_cast<frame::Ex_F_CteProc>(dlsym(module, "Ex_F_Cte"));
    auto libExit = reinterpret_cast<frame::LibExitProc>(dlsym(module, "LibExit"));
    if (!dbSync || !exFCte || !libExit) {
        fail(QStringLiteral("%1 does not export DBSync, Ex_F_Cte and LibExit").arg(path));
        dlclose(module);
        return 1;
    }

    int status = 0;
    // Made before any entry point runs: when a modal call returns, its window has already closed
    // and it is too late for a picture.
    std::unique_ptr<WindowSnapshot> snapshot;
    if (!options.screenshot.isEmpty())
        snapshot = std::make_unique<WindowSnapshot>(options.screenshot);
    // From here on a failure sets status instead of returning, so that the teardown below still
    // runs.
    try {
        // Must come before any window is opened, since it hands the module the connection prepared
        // above.
        dbSync(nullptr, &connection, nullptr);
        // The first branch that applies wins, so one window opens per run: with --gerenciar-viagem
        // 5 and --gerenciar-nfe 9 together, trip 5 is shown and the note is ignored. Each special
        // entry point is looked up only in its own branch, so a module lacking one still serves
        // the others. The signatures are written out by hand in the using lines and have to agree
        // with the module's exports.
        if (options.importarXml) {
            using ImportarXmlProc = void (*)(void*, int);
            auto importar = reinterpret_cast<ImportarXmlProc>(dlsym(module, "Ex_F_CteImportarXML"));
            if (!importar)
                throw std::runtime_error(path.toStdString() + " does not export Ex_F_CteImportarXML");
            importar(nullptr, options.company);
        } else if (options.romaneio > 0) {
            using MonitoramentoProc = void (*)(void*, int, int);
            auto monitorar = reinterpret_cast<MonitoramentoProc>(dlsym(module, "Ex_F_MonitoramentoViagem"));
            if (!monitorar)
                throw std::runtime_error(path.toStdString() + " does not export Ex_F_MonitoramentoViagem");
            monitorar(nullptr, options.company, options.romaneio);
        } else if (options.viagem > 0) {
            using ViagemProc = void (*)(void*, int, int);
            auto viagem = reinterpret_cast<ViagemProc>(dlsym(module, "Ex_F_eDocViagem"));
            if (!viagem)
                throw std::runtime_error(path.toStdString() + " does not export Ex_F_eDocViagem");
            viagem(nullptr, options.company, options.viagem);
        } else if (options.romaneioManager > 0) {
            using RomaneioProc = void (*)(void*, int, int);
            auto romaneio = reinterpret_cast<RomaneioProc>(dlsym(module, "Ex_F_eDocRomaneio"));
            if (!romaneio)
                throw std::runtime_error(path.toStdString() + " does not export Ex_F_eDocRomaneio");
            romaneio(nullptr, options.company, options.romaneioManager);
        } else if (!options.mdfe.isEmpty()) {
            using MdfeProc = void (*)(void*, int, const int*, int);
            auto mdfe = reinterpret_cast<MdfeProc>(dlsym(module, "Ex_F_eDocMDFe"));
            if (!mdfe)
                throw std::runtime_error(path.toStdString() + " does not export Ex_F_eDocMDFe");
            // The list crosses as a plain pointer and a count: "12,15" arrives as two ints and 2.
            // The memory stays owned by options.
            mdfe(nullptr, options.company, options.mdfe.constData(), int(options.mdfe.size()));
        } else if (options.nfe > 0) {
            using NfeProc = void (*)(void*, int, int);
            auto nfe = reinterpret_cast<NfeProc>(dlsym(module, "Ex_F_eDocNFe"));
            if (!nfe)
                throw std::runtime_error(path.toStdString() + " does not export Ex_F_eDocNFe");
            nfe(nullptr, options.company, options.nfe);
        } else if (options.nfse > 0) {
            using NfseProc = void (*)(void*, int, int);
            auto nfse = reinterpret_cast<NfseProc>(dlsym(module, "Ex_F_eDocNFSe"));
            if (!nfse)
                throw std::runtime_error(path.toStdString() + " does not export Ex_F_eDocNFSe");
            nfse(nullptr, options.company, options.nfse);
        } else if (options.titulosReceber) {
            using TitulosReceberProc = void (*)(void*);
            auto titulos = reinterpret_cast<TitulosReceberProc>(dlsym(module, "Ex_F_TitulosReceber"));
            if (!titulos)
                throw std::runtime_error(path.toStdString() + " does not export Ex_F_TitulosReceber");
            titulos(nullptr);
        } else if (options.notaCertificado > 0) {
            using CertificadoProc = void (*)(void*, double);
            auto certificado = reinterpret_cast<CertificadoProc>(dlsym(module, "Ex_F_CertificadoInspecao"));
            if (!certificado)
                throw std::runtime_error(path.toStdString() + " does not export Ex_F_CertificadoInspecao");
            // The entry point takes the sequence as a double, which holds whole numbers exactly up
            // to 2^53 (9007199254740992).
            certificado(nullptr, double(options.notaCertificado));
        } else if (options.imprimeDocumento || options.layoutNota || options.exportacaoExpedicao) {
            // the windows the suite's menus open
            const char* entrada = options.layoutNota            ? "Ex_F_LayoutNotaFiscal"
                                  : options.exportacaoExpedicao ? "Ex_F_ExportacaoProdutosExpedidos"
                                                                : "Ex_F_ImprimeDocumento";
            using JanelaProc = void (*)(void*);
            // One signature serves all three windows. When several are asked for, the layout
            // register comes first, then the shipped-box transfer, then the document templates.
            auto mostra = reinterpret_cast<JanelaProc>(dlsym(module, entrada));
            if (!mostra)
                throw std::runtime_error(path.toStdString() + " does not export " + entrada);
            mostra(nullptr);
        } else {
            // The CTe register is the default, opened when none of the other windows was asked
            // for.
            exFCte(nullptr, options.modal ? 1 : 0);
        }
        // A modeless register returns from its entry point while its window is still open, so the
        // host has to run the event loop itself; otherwise the teardown below would destroy the
        // window at once. After a modal call there is nothing left to wait for.
        if (!options.modal && !options.importarXml && !options.imprimeDocumento && !options.layoutNota
            && !options.exportacaoExpedicao && options.notaCertificado == 0
            && options.viagem == 0 && options.nfe == 0 && options.nfse == 0 && options.romaneio == 0)
            status = runUntilWindowsClose();
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
        status = 1;
    }
    // A picture that was asked for but not taken counts as a failure even though the window itself
    // ran. This is checked only while status is 0, so an earlier error is not followed by a second
    // message about its consequence.
    if (snapshot && status == 0 && !snapshot->taken()) {
        fail(snapshot->error().isEmpty() ? QStringLiteral("no window was shown") : snapshot->error());
        status = 1;
    }
    // Released while the module is still loaded and before its remaining windows are freed.
    snapshot.reset();
    try {
        // Called after a failed window as well. It has a try of its own so that an exception from
        // it changes the status but does not skip the freeing of the forms and dlclose.
        libExit();
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
        status = 1;
    }
    // Windows of the module still open go while its code is loaded.
    ui::Application::instance().freeForms();
    // Has to stay last: it can unmap the module's code, and a form destroyed afterwards would run
    // a destructor that is no longer in memory.
    dlclose(module);
    return status;
}

} // namespace

// Reads the options before making an application, because they decide which kind is made and on
// which platform it runs. The exit code is 0 on success, 1 when the run failed and 2 for a wrong
// command line.
int main(int argc, char** argv)
{
    // Collected from argv by hand, as QCoreApplication::arguments() needs an application object
    // that does not exist yet.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QString error;
    const std::optional<Options> options = parseOptions(arguments, error);
    if (!options) {
        fail(error + QStringLiteral(" (see --help)"));
        return 2;
    }
    if (options->bancoDemo) {
        // no display: the scripts' folder is found beside the program
        QCoreApplication app(argc, argv);
        // Each path through this block leaves main, so the QCoreApplication above never exists
        // together with the QApplication below; Qt allows one application object at a time.
        try {
            std::printf("%s\n", qPrintable(openDemo()));
            return 0;
        } catch (const db::DatabaseError& e) {
            // Database errors have a handler of their own, ahead of the general one, so that they
            // are reported with message().
            fail(e.message());
            return 1;
        } catch (const std::exception& e) {
            fail(QString::fromUtf8(e.what()));
            return 1;
        }
    }
    // A picture for headless checks needs no display.
    if (!options->screenshot.isEmpty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Without TZ every local date-time asks the C library for the zone again, which halves dataset reads.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    // Both variables above have to be set by now: Qt chooses its platform plugin while this object
    // is built. It outlives runModule, so the module's windows are destroyed while the application
    // still exists.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("cte-host"));
    ui::carregarTraducoesQt();
    try {
        return runModule(*options);
    } catch (const db::DatabaseError& e) {
        fail(e.message());
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
    // Reached only after one of the handlers above has reported an error.
    return 1;
}
