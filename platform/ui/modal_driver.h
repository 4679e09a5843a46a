#pragma once

namespace ui {

class Form;

// Runs the modal part of Form::showModal: the form is shown and activated when run() is called; run()
// returns once form.modalResult() is set and form.closeModal() agreed to close.
class ModalDriver {
public:
    virtual ~ModalDriver() = default;
    virtual void run(Form& form) = 0;
};

// The desktop driver: a local event loop until the window ends its modal show.
class DesktopModalDriver : public ModalDriver {
public:
    void run(Form& form) override;
};

} // namespace ui
