#pragma once
// A creation point: the place through which a window creates another window that lives in a part of
// the module built on its own. The home of that window installs the creator once (a static
// initialiser of its source file, for instance); until then creating one fails with an error naming
// the window.
//
//   // frame/filter_windows.h
//   CreationPoint<CriteriaFilterWindow*, ui::Form*>& filtroGlobal2Creation();
//   // the filter window's source file
//   static const bool installed = (filtroGlobal2Creation().install([](ui::Form* owner) {
//       return ui::createForm<TF_FiltroGlobal2>(owner); }), true);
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
