#pragma once

namespace ui {

enum class CharCase { Normal, Upper, Lower };
// Which keys an edit accepts: all, digits only, an integer (digits and a leading minus), or a number
// with decimal comma.
enum class KeyFilter { None, Digits, Integer, Number };
enum class TextAlign { Left, Right, Center };

} // namespace ui
