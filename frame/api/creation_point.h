#pragma once
// A creation point: the place through which a window creates another window that lives in a part of
// the module built on its own. The subsystem that owns that window installs the creator in its install
// file (installWindows() in <subsystem>/install_windows.cpp, which module::installWindows() runs before any
// window opens); until then creating one fails with an error naming the window. The install file is also
// the index of the subsystem's windows: every window class is named there, installed or listed with the
// window that opens it (tools/check-window-index keeps the list whole). No static initialiser
// installs a creator: its order against the others is not known.
//
//   // frame/filter_windows.h
//   CreationPoint<CriteriaFilterWindow*, ui::Form*>& filtroGlobal2Creation();
//   // frame/install_windows.cpp, in installWindows()
//   filtroGlobal2Creation().install([](ui::Form* owner) { return ui::createForm<TF_FiltroGlobal2>(owner); });
#include <QString>
#include <functional>
#include <stdexcept>
#include <utility>

namespace frame {

// Raised when a window is created before its home has installed its creator.
class WindowNotAvailable : public std::runtime_error {
public:
    explicit WindowNotAvailable(const QString& windowName);
    const QString& windowName() const { return window_; }

private:
    QString window_;
};

template <class Product, class... Args>
class CreationPoint {
public:
    using Creator = std::function<Product(Args...)>;

    explicit CreationPoint(QString windowName)
        : window_(std::move(windowName))
    {
    }

    const QString& windowName() const { return window_; }
    // Installs (or, with an empty creator, removes) the creator.
    void install(Creator creator) { creator_ = std::move(creator); }
    bool installed() const { return bool(creator_); }
    const Creator& creator() const { return creator_; }

    Product create(Args... args) const
    {
        if (!creator_)
            throw WindowNotAvailable(window_);
        return creator_(std::forward<Args>(args)...);
    }

private:
    QString window_;
    Creator creator_;
};

} // namespace frame
