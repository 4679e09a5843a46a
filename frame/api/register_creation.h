#pragma once
// The CTe register TF_Cte, the window Ex_F_Cte opens. Its creator makes the window through the application
// object; the register's home installs it.
#include "frame/api/creation_point.h"

namespace ui {
class Form;
}

namespace frame {

CreationPoint<ui::Form*>& cteRegisterCreation();

} // namespace frame
