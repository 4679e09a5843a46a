#pragma once
#include <QString>
#include <QStringList>
#include <memory>

namespace db {
class Database;
}
namespace ui {
class LangDispatcher;
}

namespace frame {

// The library's shared non-visual container: the database every query names ("Data_Base") and the
// translation dispatcher every translated window follows. One instance from start-up to LibExit.
class TDataModule_Library {
public:
    TDataModule_Library();
    ~TDataModule_Library();
    TDataModule_Library(const TDataModule_Library&) = delete;
    TDataModule_Library& operator=(const TDataModule_Library&) = delete;

    // Bound to the host's connection by DBSync; connects by itself (and runs Database1AfterConnect) only
    // while no handle is bound. Freeing the module never closes a bound host handle.
    std::unique_ptr<db::Database> Database1;
    // The window kit's dispatcher (languages 1 Portuguese, 2 Spanish, 3 English).
    ui::LangDispatcher& siLangDispatcher_Main;

    // Creation handler: the component translations file of the host program's folder.
    void DataModuleCreate();
    // Runs on a connection Database1 opened by itself: the application role, the session's formats, the
    // company of "DEFAULT COMPANY" (1 when missing or not a number).
    void Database1AfterConnect(db::Database& database);
    // Makes the company the session's current company.
    void SetEmpresa(double Empresa);

    // Parameters of Database1 before DBSync replaces them.
    static QStringList DesignParams();
    // The statement that enables the application role; secondary connections run the same one.
    static QString RoleStatement();
    // Path of "traducaodevexpress.ini" in the host program's folder.
    static QString ComponentTranslationsFile();
    // The creation handler's step for a translations file: nothing when it does not exist; sys::SystemError
    // when it exists but cannot be opened.
    static void LoadComponentTranslations(const QString& path);
};

// The shared instance; empty before start-up and after LibExit.
extern TDataModule_Library* DataModule_Library;

} // namespace frame
