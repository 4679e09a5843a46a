#include "frame/startup/tdata_module_library.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/sys/machine.h"
#include "platform/sys/system_error.h"
#include "platform/ui/lang_dispatcher.h"
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace frame {

TDataModule_Library* DataModule_Library = nullptr;

TDataModule_Library::TDataModule_Library()
    : Database1(std::make_unique<db::Database>(QStringLiteral("Data_Base")))
    , siLangDispatcher_Main(ui::LangDispatcher::instance())
{
    Database1->setParams(DesignParams());
    Database1->afterConnect = [this](db::Database& database) { Database1AfterConnect(database); };
    siLangDispatcher_Main.setLanguage(1);
    DataModuleCreate();
}

// Closes Database1's datasets and its own connection; a bound host handle stays open.
TDataModule_Library::~TDataModule_Library() = default;

QStringList TDataModule_Library::DesignParams()
{
    // The server, user and password are left to libpq's defaults (PGHOST, PGDATABASE, PGUSER, ~/.pgpass):
    // no installation's address or secret is built into the library.
    return {
        QStringLiteral("SERVER NAME="),
        QStringLiteral("USER NAME="),
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("DEFAULT COMPANY=1"),
        QStringLiteral("PASSWORD="),
    };
}

QString TDataModule_Library::RoleStatement()
{
    // Membership in talmo_user is granted to the suite's users in the database: no role password.
    return QStringLiteral("SET ROLE talmo_user");
}

QString TDataModule_Library::ComponentTranslationsFile()
{
    QString folder = sys::Machine::executableFolder();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("traducaodevexpress.ini");
}

void TDataModule_Library::DataModuleCreate() { LoadComponentTranslations(ComponentTranslationsFile()); }

void TDataModule_Library::LoadComponentTranslations(const QString& path)
{
    if (!QFileInfo::exists(path))
        return; // the controls keep the kit's own texts
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw sys::SystemError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // The kit's controls carry their own texts in the three languages of the dispatcher; the grid suite's
    // resource identifiers of the file name none of them, so nothing more is loaded.
}

void TDataModule_Library::Database1AfterConnect(db::Database& database)
{
    db::Query q(QString(), database.databaseName());
    q.setSql(RoleStatement());
    q.execSql();
    q.setSql(QStringLiteral("CALL talmo.set_nls_parameters()"));
    q.execSql();
    bool ok = false;
    double empresa = QLocale().toDouble(database.param(QStringLiteral("DEFAULT COMPANY")).trimmed(), &ok);
    SetEmpresa(ok ? empresa : 1);
}

void TDataModule_Library::SetEmpresa(double Empresa)
{
    db::Query q(QString(), QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("CALL pkg_talmo.set_empresa(:empresa)"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(Empresa);
    q.execSql();
}

} // namespace frame
