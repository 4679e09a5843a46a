#pragma once
// The invoicing hooks' outside services as the managers reach them (the integrations fill the slots). Here:
// the trip-monitoring window, made unshown per shipment through its creation point, and the document-server
// manager's progress writer, which that window writes into while the manager shows.
#include <QColor>
#include <QString>
#include <functional>

namespace ui {
class Form;
}

namespace edoc {

// What a caller sets, calls and reads back of the trip-monitoring window.
class IMonitoramentoViagens {
public:
    virtual ~IMonitoramentoViagens() = default;

    int vCodigoEmpresa = 0;
    double vSequencialRomaneio = 0;
    // True only when this run's risk-management trip insertion was accepted.
    bool vViagemFaturada = false;

    // Prepares the window for the company's provider and loads the shipment.
    virtual void FormShow() = 0;
    // The send of the shipment; failures end in the progress log and the integration log.
    virtual void btn_EnviaClick() = 0;
    // The progress lines written into the window's own box (none while the server manager shows).
    virtual QString memoRetorno() const = 0;
    virtual ui::Form& janela() = 0;
};

// Makes the window owned by owner, not shown; the slot is empty until the integrations fill it.
using CriarMonitoramentoViagens = std::function<IMonitoramentoViagens*(ui::Form* owner)>;
CriarMonitoramentoViagens& criacaoMonitoramentoViagens();

// The document-server manager's progress writer: takes the line and answers true while that window shows;
// empty (or false) otherwise.
using LogGerenciador = std::function<bool(const QString& texto, const QColor& cor)>;
LogGerenciador& logGerenciadorServidor();

} // namespace edoc
