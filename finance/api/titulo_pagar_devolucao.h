#pragma once
// The refund title of a merchandise return, entered through the payable-title register driven hidden:
// the register is created with the caller as owner, set on the refund's company, payee (stored as the
// title's supplier) and value, and the title editor is shown modally on a new title. The answer is the key
// of the title saved during this entry, or 0 when the entry was abandoned.
#include "frame/api/creation_point.h"

namespace ui {
class Form;
}

namespace finance {

// (owner, company, payee, value) → the saved title's key or 0.
frame::CreationPoint<double, ui::Form*, double, double, double>& tituloPagarDevolucaoCreation();

} // namespace finance
