#pragma once

namespace module {

// Installs every subsystem's windows in a fixed order: frame, e-documents, CTe, finance, integrations.
// Runs at the module's start-up and before each entry point; programs that link the module and create
// windows themselves (the tests) call it once.
void installWindows();

} // namespace module
