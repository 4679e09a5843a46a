#pragma once
// The settings of a serial port picked by the user: port (the system's list, or a typed device),
// rate, data bits, parity, stop bits and flow control.
#include "platform/sys/serial_port.h"
#include "platform/ui/form.h"

namespace ui {

class Button;
class ComboBox;

class SerialPortDialog : public Form {
public:
    explicit SerialPortDialog(Form* owner = nullptr);

    ComboBox* cbPorta;
    ComboBox* cbVelocidade;
    ComboBox* cbBitsDados;
    ComboBox* cbParidade;
    ComboBox* cbBitsParada;
    ComboBox* cbFluxo;
    Button* btOk;
    Button* btCancela;

    void setSettings(const sys::SerialSettings& settings);
    // What the controls say, over base (a rate or port left empty keeps base's).
    sys::SerialSettings settings(const sys::SerialSettings& base) const;

    // Shows the dialog modally on the settings; true (and settings changed) when confirmed.
    static bool execute(sys::SerialSettings& settings, Form* owner = nullptr);
};

} // namespace ui
