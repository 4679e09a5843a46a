#pragma once
#include "frame/bases/tfilter5.h"
#include <memory>

namespace db {
class Database;
}
namespace ui {
class Edit;
class Image;
class Label;
} // namespace ui

namespace frame {

// The login form: user name, password and the second connection that proves them.
class TCF_Login : public TFilter5 {
public:
    explicit TCF_Login(ui::Form* owner = nullptr, const QString& name = QStringLiteral("CF_Login"));
    ~TCF_Login() override;

    ui::Image* Image1;
    ui::Label* Label1;
    ui::Label* Label2;
    ui::Label* Label3;
    ui::Edit* Edit1; // user name
    ui::Edit* Edit2; // password
    std::unique_ptr<db::Database> Database_Login;
};

} // namespace frame
