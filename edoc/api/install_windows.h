#pragma once

namespace edoc {

// Fills the creation points of this subsystem's windows. The module's start-up calls it once, in its fixed
// order; a second call installs the same creators again.
void installWindows();

} // namespace edoc
