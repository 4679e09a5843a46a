#pragma once
#include <QString>

// The private PostgreSQL cluster of the demo: made on first use in the user's data folder with the
// repository's scripts (database/cluster and database/create-db), started when it is not running, and left
// running when the host ends.
class LocalCluster {
public:
    // folder: where the cluster lives; scripts: the repository's database/ folder.
    LocalCluster(const QString& folder, const QString& scripts);

    // $XDG_DATA_HOME/cte-module (~/.local/share/cte-module). The cluster belongs to the postgres account
    // when the host runs as root, and that account cannot enter root's home: then /var/lib/cte-module,
    // unless XDG_DATA_HOME is set.
    static QString defaultFolder();
    // The database/ folder of the repository: next to the build (bin/../../database), else the source
    // folder the host was built from. Empty when neither holds the scripts.
    static QString findScripts();

    // Starts the cluster (making it when new) and returns the libpq connection string of the database,
    // which is made with the demo data when it does not exist yet; the demo's own CTe are moved to today.
    // Throws std::runtime_error with the scripts' own messages.
    QString open(const QString& database);

private:
    QString run(const QStringList& command, const QStringList& environment) const;
    QString folder_;
    QString scripts_;
    QString host_;
    QString port_;
    QString user_;
};
