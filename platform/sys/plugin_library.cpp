/*
 * Loads plug-in libraries and calls the entry function of each, keeping a process-wide map from
 * file path to library. Both public functions take the same mutex and build the same key, so a
 * file counts as loaded whichever path led to it.
 */
#include "platform/sys/plugin_library.h"
#include "platform/sys/dynamic_library.h"
#include <QFileInfo>
#include <QMutex>
#include <map>
#include <memory>
#include <stdexcept>

namespace sys {

namespace {

// Recursive because loadPlugin holds it while the entry runs: an entry that loads another plug-in
// on the same thread does not deadlock.
QRecursiveMutex& pluginsMutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

// Never destroyed: code registered by a plug-in may run until the process ends.
std::map<QString, DynamicLibrary*>& loadedPlugins()
{
    static auto* plugins = new std::map<QString, DynamicLibrary*>;
    return *plugins;
}

// Resolving links gives two paths to one file the same key. The canonical path is empty for a file
// that does not exist, so the absolute path stands in.
QString pluginKey(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

} // namespace

bool loadPlugin(const QString& path, const char* entry, void* context)
{
    QMutexLocker lock(&pluginsMutex());
    const QString key = pluginKey(path);
    if (loadedPlugins().count(key))
        return false;
    if (!QFileInfo(path).isAbsolute())
        throw std::runtime_error(QStringLiteral("plug-in \"%1\": not an absolute path").arg(path).toStdString());
    // Until release() below, the unique_ptr frees the library if a check throws.
    auto library = std::make_unique<DynamicLibrary>(key);
    if (!library->isLoaded())
        throw std::runtime_error(QStringLiteral("plug-in \"%1\": %2").arg(path, library->errorString()).toStdString());
    using Entry = void (*)(void*);
    const auto function = reinterpret_cast<Entry>(library->symbol(entry));
    if (!function)
        throw std::runtime_error(
            QStringLiteral("plug-in \"%1\": no entry %2").arg(path, QString::fromLatin1(entry)).toStdString());
    // Kept before the entry runs: whatever it registered before a failure stays callable.
    loadedPlugins()[key] = library.release();
    // If the entry throws, the plug-in stays in the map, so a later call returns false without
    // running the entry again.
    function(context);
    return true;
}

bool pluginLoaded(const QString& path)
{
    QMutexLocker lock(&pluginsMutex());
    return loadedPlugins().count(pluginKey(path)) != 0;
}

} // namespace sys
