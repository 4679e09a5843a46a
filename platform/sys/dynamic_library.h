#pragma once
#include <QString>

namespace sys {

// A shared library loaded by name (dlopen with every symbol resolved at once) for as long as the
// object lives.
class DynamicLibrary {
public:
    explicit DynamicLibrary(const QString& name);
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    bool isLoaded() const { return handle_ != nullptr; }
    QString errorString() const { return error_; }
    void* symbol(const char* name) const;

    // Loads the library and frees it at once; true when it could be loaded.
    static bool available(const QString& name, QString* errorString = nullptr);

private:
    void* handle_ = nullptr;
    QString error_;
};

} // namespace sys
