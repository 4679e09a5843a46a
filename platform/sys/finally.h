#pragma once
// A scope guard for cleanups that may fail (statements, dataset events). QScopeGuard serves cleanups that
// cannot: its destructor may not throw. Here a cleanup that fails on the normal way out throws from the
// scope; while another exception is leaving the scope, that one goes on and the cleanup's own is dropped.
#include <exception>
#include <utility>

namespace sys {

template <class F>
class [[nodiscard]] Finally {
public:
    explicit Finally(F cleanup)
        : cleanup_(std::move(cleanup))
        , exceptions_(std::uncaught_exceptions())
    {
    }
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;

    ~Finally() noexcept(false)
    {
        if (!active_)
            return;
        if (std::uncaught_exceptions() == exceptions_) {
            cleanup_();
            return;
        }
        try {
            cleanup_();
        } catch (...) {
        }
    }

    // The cleanup will not run.
    void dismiss() { active_ = false; }

private:
    F cleanup_;
    int exceptions_;
    bool active_ = true;
};

template <class F>
Finally<F> finally(F cleanup)
{
    return Finally<F>(std::move(cleanup));
}

} // namespace sys
