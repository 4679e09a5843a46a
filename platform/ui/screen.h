#pragma once

namespace ui {

// Height of the screen's work area in pixels (0 without a screen).
int screenHeight();

} // namespace ui
