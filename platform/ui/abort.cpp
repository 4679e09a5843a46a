#include "platform/ui/abort.h"

namespace ui {

void abort() { throw Abort(); }

} // namespace ui
