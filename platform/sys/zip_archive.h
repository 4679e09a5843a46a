#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <utility>
#include <vector>

namespace sys {

// ZIP containers held in memory (office documents). Every failure is a std::runtime_error naming the entry.
class ZipArchive {
public:
    // Entry names in the archive's order.
    static QStringList names(const QByteArray& archive);
    static bool contains(const QByteArray& archive, const QString& name);
    static QByteArray read(const QByteArray& archive, const QString& name);
    // The archive with these entries' contents replaced (added when absent); the other entries are copied
    // as they are, in their order and with their compression (an ODT's leading stored "mimetype" stays so).
    static QByteArray replaced(const QByteArray& archive, const std::map<QString, QByteArray>& entries);

    struct Entry {
        QString name;
        QByteArray data;
        bool stored = false; // no compression
    };
    // A new archive of these entries in this order.
    static QByteArray create(const std::vector<Entry>& entries);
};

} // namespace sys
