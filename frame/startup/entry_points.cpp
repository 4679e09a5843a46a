#include "frame/startup/entry_points.h"
#include "frame/api/register_creation.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global.h"
#include "frame/search/tf_pesquisa_global2.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "frame/startup/tdata_module_library.h"
#include "frame/windows/tf_erro.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/lang_dispatcher.h"
#include "platform/ui/messages.h"
#include <QApplication>
#include <QLocale>
#include <QScopeGuard>
#include <stdexcept>
#include <utility>

namespace frame {
namespace {

bool startedUp = false;

std::function<QDateTime()>& localClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

void ensureStartedUp()
{
    if (!startedUp)
        StartUp();
}

// Clears a global window reference, then frees the window.
template <class T>
void freeGlobal(T*& reference)
{
    if (T* object = std::exchange(reference, nullptr))
        object->free();
}

// 0.125 day.
constexpr qint64 kClockTolerance = 3 * 60 * 60 * 1000;

// The server's clock as an instant (the statement's time, to the second): a machine in another zone than
// the server's reads another hour on the same instant.
QDateTime serverInstant()
{
    db::Query q(QString(), QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral(
        "SELECT CAST(EXTRACT(EPOCH FROM date_trunc('second', statement_timestamp())) AS BIGINT) \"Instante\" FROM DUAL"));
    q.open();
    return QDateTime::fromSecsSinceEpoch(q.fieldByName(QStringLiteral("Instante")).asInteger(), Qt::UTC);
}

} // namespace

void StartUp()
{
    if (startedUp)
        return;
    ui::Application& application = ui::Application::instance();
    // Global objects, owned by the application, in this order.
    F_PesquisaGlobal5 = application.createForm<TF_PesquisaGlobal5>();
    F_PesquisaGlobal2 = application.createForm<TF_PesquisaGlobal2>();
    F_PesquisaGlobal = application.createForm<TF_PesquisaGlobal>();
    F_Erro = application.createForm<TF_Erro>();
    DataModule_Library = new TDataModule_Library();
    // what the module's packages keep in the session (company, user, replication mode), for the lists that
    // registers read on a session of their own; the per-connection token is not shared
    db::Connection::setReaderSettings(
        {QStringLiteral("talmo.empresa"), QStringLiteral("talmo.usuario"), QStringLiteral("talmo.replicacao")});
    // Short dates "dd/MM/yyyy" (and the decimal comma) for every text formatted or read with the default
    // settings of the process.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    startedUp = true;
}

void StartUpOnLoad()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        StartUp();
}

bool StartedUp() { return startedUp; }

QString LeParametrosConexao()
{
    db::Query q(QString(), QStringLiteral("data_base"));
    q.setSql(QStringLiteral("select * from talmo.talmo_session where name like '*BDE*%' order by n_value"));
    q.open();
    QString text;
    for (q.first(); !q.eof(); q.next()) {
        QString name = q.fieldByName(QStringLiteral("NAME")).asString();
        name.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        text += name + u'=' + q.fieldByName(QStringLiteral("C_VALUE")).asString() + QStringLiteral("\r\n");
    }
    q.close();
    q.setSql(QStringLiteral("delete from talmo.talmo_session where name like '*BDE*%'"));
    q.execSql();
    return text;
}

void DBSync(db::Connection* Handle)
{
    ensureStartedUp();
    ui::Application& application = ui::Application::instance();
    application.onException = [](std::exception_ptr e) { F_Erro->Translate(e); };

    db::Database& database = *DataModule_Library->Database1;
    database.closeDatasets();
    database.close();
    database.bindHandle(Handle);
    const QString text = LeParametrosConexao();

    // The parameters change only while no handle is bound; unbinding also closes a connection of its own
    // that reading the rows may have opened.
    database.bindHandle(nullptr);
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // A later call finds the rows gone: the parameters read before stay.
    if (!lines.isEmpty())
        database.setParams(lines);
    database.bindHandle(Handle);

    bool ok = false;
    const int language = database.param(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    DataModule_Library->siLangDispatcher_Main.setLanguage(ok ? language : 1);
}

void Ex_F_Cte(bool Modal)
{
    ensureStartedUp();
    ui::Form* F_Cte = cteRegisterCreation().create();

    const QDateTime servidor = serverInstant();
    const QDateTime local = (localClock() ? localClock()() : QDateTime::currentDateTime()).toUTC();
    if (!Modal) {
        F_Cte->show();
        return;
    }
    const auto freeRegister = qScopeGuard([F_Cte] { F_Cte->free(); });
    if (servidor.addMSecs(-kClockTolerance) > local || servidor.addMSecs(kClockTolerance) < local)
        ui::messageDlg(QStringLiteral("Data/hora do servidor é muito diferente do computador local."), ui::mtWarning,
                       ui::mbOK);
    else
        F_Cte->showModal();
}

void LibExit()
{
    // The platform's own handler again: the error window goes.
    ui::Application::instance().onException = nullptr;
    // Each reference is cleared before its object is freed, in creation order.
    freeGlobal(F_PesquisaGlobal5);
    freeGlobal(F_PesquisaGlobal2);
    freeGlobal(F_PesquisaGlobal);
    freeGlobal(F_Erro);
    delete std::exchange(DataModule_Library, nullptr);
    startedUp = false;
}

void setLocalClock(std::function<QDateTime()> clock) { localClock() = std::move(clock); }

} // namespace frame
