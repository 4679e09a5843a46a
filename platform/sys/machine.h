#pragma once
#include <QString>

namespace sys {

// Facts of this machine and session.
class Machine {
public:
    // The machine's host name as the system reports it (may carry a domain).
    static QString hostName();
    // Value of an environment variable; empty when it is not set.
    static QString environment(const QString& name);
    // The user's own temporary folder, with a trailing "/": a folder of the system's temporary folder
    // ($TMPDIR or /tmp) that only this user can enter, created on first use. Throws SystemError when it
    // cannot be made or belongs to someone else.
    static QString userTempFolder();
    // Folder of the running program.
    static QString executableFolder();
    // The folder for data shared by every user of the machine: the first of $XDG_DATA_DIRS
    // (/usr/local/share by default), without a trailing "/".
    static QString commonDataFolder();
};

} // namespace sys
