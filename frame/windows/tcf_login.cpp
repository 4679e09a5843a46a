/*
 * Builds the rows of a login form on top of TFilter5 and creates the separate database object on
 * which a derived form can try the typed credentials. It wires no events and opens no connection.
 */
#include "frame/windows/tcf_login.h"
#include "platform/db/database.h"
#include "platform/ui/edit.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

namespace frame {

TCF_Login::TCF_Login(ui::Form* owner, const QString& name)
    : TFilter5(owner, name)
{
    Image1 = new ui::Image(this, QStringLiteral("Image1"));
    Image1->setSize(48, 48);
    Label1 = new ui::Label(this, QStringLiteral("Label1"), QStringLiteral("Digite o nome e a Senha do Usuário"));
    newRow();
    Label2 = new ui::Label(this, QStringLiteral("Label2"), QStringLiteral("Usuário"));
    Edit1 = new ui::Edit(this, QStringLiteral("Edit1"));
    newRow();
    Label3 = new ui::Label(this, QStringLiteral("Label3"), QStringLiteral("Senha"));
    Edit2 = new ui::Edit(this, QStringLiteral("Edit2"));
    Edit2->setPasswordChar(u'*');
    Database_Login = std::make_unique<db::Database>(QStringLiteral("Database_Login"));
}

// Defined here because the header only forward-declares db::Database, and unique_ptr needs the
// complete type to delete it.
TCF_Login::~TCF_Login() = default;

} // namespace frame
