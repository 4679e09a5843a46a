#pragma once
#include <QDateTime>
#include <QString>
#include <functional>

namespace db {
class Connection;
}
namespace ui {
class Form;
}

// The library's entry points. libR40872_QK55230.so exports them as extern "C" DBSync, Ex_F_Cte and LibExit
// (module_exports.cpp), with the signatures below; the host finds them with dlsym.
namespace frame {

using DBSyncProc = void (*)(void* Unused1, db::Connection* Handle, void* Unused3);
using Ex_F_CteProc = void (*)(void* Unused, int Modal); // only the low byte of Modal counts
using LibExitProc = void (*)();

// Start-up block: creates the global objects in their order, owned by the application, and sets the short
// date format. It runs when the library is loaded if a QApplication exists then (the host makes one before
// dlopen); otherwise it runs at the first entry point. After LibExit the next entry point runs it again.
void StartUp();
// Runs StartUp when a QApplication exists; called while the library loads.
void StartUpOnLoad();
bool StartedUp();

// Binds Database1 to the host's connection, replaces its parameters by the host's rows and sets the
// language. Without rows the last parameters read stay.
void DBSync(db::Connection* Handle);
// Opens the CTe register: modal after the server-clock check, or modeless.
void Ex_F_Cte(bool Modal);
// Frees the global objects, each reference cleared before its object is freed.
void LibExit();

// The connection-parameter rows "*BDE*…" of talmo.talmo_session as "NAME=VALUE" lines (each ending in
// CR LF), in N_VALUE order; the rows are deleted.
QString LeParametrosConexao();

// The machine's clock read by the server-clock check; tests install their own (nullptr restores it).
void setLocalClock(std::function<QDateTime()> clock);

} // namespace frame
