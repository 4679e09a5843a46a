#pragma once
// What the CTe register uses of the copy dialog TF_CteCopiar. The dialog implements this contract and
// installs its creator in the creation point.
#include "frame/api/creation_point.h"

namespace db {
class Query;
}

namespace ui {
class Control;
class Form;
} // namespace ui

namespace cte {

class CteCopiarDialog {
public:
    virtual ~CteCopiarDialog() = default;
    // The dialog itself (the register shows it modally and frees it).
    virtual ui::Form& window() = 0;

    // The source CTe; parameters ID_CTE, EMPRESA and EMITENTE (the emitter entity's id).
    db::Query* Q_DadosCte = nullptr;
    // The source CTe's number edit.
    ui::Control* edtCTe = nullptr;
};

// Created owned by the register (the argument).
frame::CreationPoint<CteCopiarDialog*, ui::Form*>& cteCopiarCreation();

} // namespace cte
