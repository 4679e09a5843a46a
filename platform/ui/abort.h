#pragma once
#include <exception>

namespace ui {

// The silent abort: ends the current action without an error message. The application's dispatcher
// swallows it; code that calls a handler directly sees it like any other exception.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] void abort();

} // namespace ui
