/*
 * Ties a dlopen() handle to an object's life: the constructor opens it and the destructor closes
 * it, so pointers from symbol() must not be used after that.
 */
#include "platform/sys/dynamic_library.h"
#include <dlfcn.h>

namespace sys {

DynamicLibrary::DynamicLibrary(const QString& name)
{
    if (name.isEmpty()) {
        error_ = QStringLiteral("no library name");
        return;
    }
    // Clears any older error, so the text read after a failed dlopen() belongs to this call.
    dlerror();
    handle_ = dlopen(name.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* e = dlerror();
        error_ = e ? QString::fromLocal8Bit(e) : QStringLiteral("cannot load %1").arg(name);
    }
}

DynamicLibrary::~DynamicLibrary()
{
    if (handle_)
        dlclose(handle_);
}

void* DynamicLibrary::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

bool DynamicLibrary::available(const QString& name, QString* errorString)
{
    DynamicLibrary library(name);
    if (!library.isLoaded() && errorString)
        *errorString = library.errorString();
    return library.isLoaded();
}

} // namespace sys
