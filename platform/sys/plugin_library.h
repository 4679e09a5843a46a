#pragma once
#include <QString>

namespace sys {

// Shared libraries loaded as an installation's plug-ins. Each file is loaded once and kept for the rest of
// the process (what it registers points into its code); its entry, an exported function
// `extern "C" void entry(void* context)`, is called once, right after the load, with the caller's context.
// Raises std::runtime_error naming the file when it cannot be loaded or exports no such entry (nothing is
// kept then). Returns true when this call loaded the file, false when it was loaded before.
bool loadPlugin(const QString& path, const char* entry, void* context);

// Whether the file was loaded as a plug-in.
bool pluginLoaded(const QString& path);

} // namespace sys
