#pragma once
#include "frame/bases/tool_bar_frame.h"
#include "platform/ui/form.h"
#include <QDate>

namespace db {
enum class FieldType;
}
namespace ui {
class SpeedButton;
}

namespace frame {

// What the two filter windows share: caption "Filtro", a fixed border with only the system menu, centred,
// the tool bar "&OK" and "&Cancela", and how they read a typed value by the class of its column.
class JanelaFiltro : public ui::Form, public ToolBarFrame {
public:
    JanelaFiltro(ui::Form* owner, const QString& name);

    ui::SpeedButton* B_OK = nullptr;
    ui::SpeedButton* B_Cancela = nullptr;

    virtual void B_OKClick() = 0;
    virtual void B_CancelaClick() = 0;

    static bool CampoTexto(db::FieldType t);
    static bool CampoData(db::FieldType t);
    static bool CampoNumero(db::FieldType t);
    // A date typed as DD/MM/AAAA (day and month may have one digit); invalid when it is not one.
    static QDate LeData(const QString& texto);
};

} // namespace frame
