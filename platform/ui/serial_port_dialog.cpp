/*
 * Builds a modal form of labelled combo boxes and carries a sys::SerialSettings into and out of
 * them. execute fills the form with setSettings, shows it and, only when it ends with mrOk, reads
 * it back with settings. Port and rate travel as text, the other fields as combo indexes. For
 * parity, stop bits and flow control the index is cast straight to and from the enum.
 */
#include "platform/ui/serial_port_dialog.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include <QSerialPortInfo>

namespace ui {

namespace {

// An entry's place in this list is the numeric value of the Parity it selects, so reordering or
// inserting entries changes what is stored. The next two lists are tied to StopBits and
// FlowControl in the same way.
const QStringList kSerialParidades{QStringLiteral("Nenhuma"), QStringLiteral("Par"), QStringLiteral("Ímpar"),
                                   QStringLiteral("Marca"), QStringLiteral("Espaço")};
const QStringList kSerialParadas{QStringLiteral("1"), QStringLiteral("1,5"), QStringLiteral("2")};
const QStringList kSerialFluxos{QStringLiteral("Nenhum"), QStringLiteral("Hardware"), QStringLiteral("Software")};

} // namespace

SerialPortDialog::SerialPortDialog(Form* owner)
    : Form(owner, QStringLiteral("F_SerialPortDialog"))
{
    setCaption(QStringLiteral("Configuração da Porta Serial"));
    setBorderStyle(BorderStyle::Dialog);
    setPosition(Position::OwnerFormCenter);
    auto* campos = new Panel(this, QStringLiteral("pnlCampos"));
    campos->setAlign(Align::Client);
    campos->setBevelOuter(Bevel::None);
    campos->setMargins(8);
    // Adds one row and returns its combo: "Porta" gives the label lblPorta and the combo cbPorta.
    // The closing newRow makes the next call start below.
    const auto linha = [campos](const char* nome, const QString& rotulo, ComboStyle estilo) {
        auto* l = new Label(campos, QLatin1String("lbl") + QLatin1String(nome), rotulo);
        l->setWidth(110);
        auto* c = new ComboBox(campos, QLatin1String("cb") + QLatin1String(nome));
        c->setStyle(estilo);
        c->setWidth(200);
        campos->newRow();
        return c;
    };
    // Port and rate use DropDown because a value outside the list may be typed; the fixed choices
    // use DropDownList and are read by index.
    cbPorta = linha("Porta", QStringLiteral("Porta"), ComboStyle::DropDown);
    QStringList portas;
    // systemLocation is the device path, such as /dev/ttyS0, not the short port name, so portName
    // receives the path when an entry is picked.
    for (const QSerialPortInfo& i : QSerialPortInfo::availablePorts())
        portas << i.systemLocation();
    cbPorta->setItems(portas);
    cbVelocidade = linha("Velocidade", QStringLiteral("Bits por segundo"), ComboStyle::DropDown);
    QStringList taxas;
    for (qint32 t : QSerialPortInfo::standardBaudRates())
        taxas << QString::number(t);
    cbVelocidade->setItems(taxas);
    cbBitsDados = linha("BitsDados", QStringLiteral("Bits de dados"), ComboStyle::DropDownList);
    cbBitsDados->setItems({QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
    cbParidade = linha("Paridade", QStringLiteral("Paridade"), ComboStyle::DropDownList);
    cbParidade->setItems(kSerialParidades);
    cbBitsParada = linha("BitsParada", QStringLiteral("Bits de parada"), ComboStyle::DropDownList);
    cbBitsParada->setItems(kSerialParadas);
    cbFluxo = linha("Fluxo", QStringLiteral("Controle de fluxo"), ComboStyle::DropDownList);
    cbFluxo->setItems(kSerialFluxos);

    auto* botoes = new Panel(this, QStringLiteral("pnlBotoes"));
    botoes->setAlign(Align::Bottom);
    botoes->setBevelOuter(Bevel::None);
    botoes->setMargins(6);
    botoes->addSpace();
    btOk = new Button(botoes, QStringLiteral("btOk"), QStringLiteral("&OK"));
    // execute compares the result of showModal with this value; any other result counts as
    // cancelled.
    btOk->modalResult = mrOk;
    btOk->isDefault = true;
    btCancela = new Button(botoes, QStringLiteral("btCancela"), QStringLiteral("&Cancela"));
    btCancela->modalResult = mrCancel;
    btCancela->isCancel = true;
    setSize(360, 260);
}

void SerialPortDialog::setSettings(const sys::SerialSettings& s)
{
    // A stored port that is not present now, such as an unplugged adapter, is added to the list so
    // that it can still be shown and kept.
    if (!s.portName.isEmpty() && !cbPorta->items().contains(s.portName))
        cbPorta->addItem(s.portName);
    cbPorta->setText(s.portName);
    cbVelocidade->setText(QString::number(s.baudRate));
    // The index is the number of data bits less 5: 8 gives index 3, and settings turns it back
    // with 5 + 3. Values outside 5 to 8 are clamped first, so 9 also selects 8.
    cbBitsDados->setItemIndex(qBound(5, s.dataBits, 8) - 5);
    cbParidade->setItemIndex(int(s.parity));
    cbBitsParada->setItemIndex(int(s.stopBits));
    cbFluxo->setItemIndex(int(s.flowControl));
}

sys::SerialSettings SerialPortDialog::settings(const sys::SerialSettings& base) const
{
    // Starting from a copy of base means that a field no control gives a usable value for keeps
    // its earlier value.
    sys::SerialSettings s = base;
    const QString porta = cbPorta->text().trimmed();
    if (!porta.isEmpty())
        s.portName = porta;
    bool ok = false;
    // Text that is not a whole number leaves ok false, and zero or a negative rate is refused
    // below; "abc" and "0" both keep base's rate.
    const int taxa = cbVelocidade->text().trimmed().toInt(&ok);
    if (ok && taxa > 0)
        s.baudRate = taxa;
    if (cbBitsDados->itemIndex() >= 0)
        s.dataBits = 5 + cbBitsDados->itemIndex();
    if (cbParidade->itemIndex() >= 0)
        s.parity = sys::SerialSettings::Parity(cbParidade->itemIndex());
    if (cbBitsParada->itemIndex() >= 0)
        s.stopBits = sys::SerialSettings::StopBits(cbBitsParada->itemIndex());
    if (cbFluxo->itemIndex() >= 0)
        s.flowControl = sys::SerialSettings::FlowControl(cbFluxo->itemIndex());
    return s;
}

bool SerialPortDialog::execute(sys::SerialSettings& settings, Form* owner)
{
    FormPtr<SerialPortDialog> d(createForm<SerialPortDialog>(owner));
    d->setSettings(settings);
    if (d->showModal() != mrOk)
        return false;
    // The same object is base and target; this works because the method builds its result in a
    // separate copy.
    settings = d->settings(settings);
    return true;
}

} // namespace ui
