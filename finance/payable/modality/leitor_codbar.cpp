// The modality window's serial bar-code reader: the port set up from the station's settings row at every
// showing (closed while the window is hidden), the lines it reads put into the bar-code field of the line's
// paying bank, its sixteen indicators and the "&Leitor" setup.
#include "finance/payable/modality/leitor_codbar.h"
#include "finance/common/leitor_serial.h"
#include "finance/payable/modality/linhas_modalidade.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/file_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/sys/data_packet.h"
#include "platform/sys/serial_port.h"
#include "platform/ui/abort.h"
#include "platform/ui/container.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/lamp.h"
#include "platform/ui/messages.h"
#include "platform/ui/serial_port_dialog.h"
#include "platform/ui/speed_button.h"
#include <stdexcept>

namespace finance {

// indicadoresLeitorMudaram puts one of these two captions on the labels whenever the port signals
// a change, so every label tells the same state.
const QString kLeitorAtivado = QStringLiteral("Leitor CodBar ativado");
const QString kLeitorDesativado = QStringLiteral("Leitor CodBar desativado");
const QString kErroAbrirLeitorCodBar = QStringLiteral(
    "Problemas ao abrir conexão com o leitor de CodBar!\rVerifique as suas configurações no cadastro de parâmetros "
    "ou no botão \"Leitor\" desta Tela!");

namespace {

// One row ties a bank, and for 237 also a layout, to two control names; campoLeitorCodBar picks
// between them by the launch form. Where both names are the same, the launch form makes no
// difference for that bank.
struct CampoLeitor {
    int banco;
    int leiaute;         // 237: 1 "CNAB 240", 0 another layout; -1 the other banks
    const char* contas;  // launch form "11"
    const char* outros;  // any other launch form
};

// Searched from the top, and the first fitting row wins. The two 237 rows exclude each other
// through leiaute 1 and 0; a second row for another bank with -1 would never be reached. The names
// must match the window's controls exactly, since they are looked up by name when a packet
// arrives.
const CampoLeitor kCamposLeitor[] = {
    {1, -1, "edtCodBarBB", "edtCodBarBB"},
    {33, -1, "edtCodBarraSantanderCtaTriComCodigoBarra", "edtCodBarSantander"},
    {41, -1, "EdtCodBarraBanrisulCtaTriComCodigoBarra", "edtBanrisulCodBarraTT"},
    {237, 1, "edtCodBarraBradescoCtaTriComCodigoBarra", "edtCodBarBradesco"},
    {237, 0, "ed_Codigo_Barra", "ed_Codigo_Barra"},
    {341, -1, "edtCodBarItau", "edtCodBarItau"},
    {356, -1, "edtCodBarReal", "edtCodBarReal"},
    {399, -1, "edtCodBarHSBC", "edtCodBarHSBC"},
    {409, -1, "edtCodBarUnb", "edtCodBarUnb"},
    {422, -1, "edtSafraCodBarraTT", "edtSafraCodBarraTT"},
    {637, -1, "EdtCodBarraSofisaCtaTriComCodigoBarra", "edtSofisaCodBarraTT"},
    {745, -1, "edtCodBarCtb", "edtCodBarCtb"},
    {756, -1, "EdtCodBarraSicoobCtaTriComCodigoBarra", "EdtCodBarraSicoob"},
};

} // namespace

// Bank 33 with form "11" gives edtCodBarraSantanderCtaTriComCodigoBarra, with any other form
// edtCodBarSantander. Bank 237 with layout "CNAB 240" and form "30" gives edtCodBarBradesco; with
// any other layout text, even an empty one, it gives ed_Codigo_Barra.
QString campoLeitorCodBar(int banco, const QString& formaLancamento, const QString& leiaute)
{
    // Computed for every bank, but it counts only in rows whose leiaute is not negative.
    const int cnab240 = leiaute == QLatin1String("CNAB 240") ? 1 : 0;
    for (const CampoLeitor& c : kCamposLeitor)
        if (c.banco == banco && (c.leiaute < 0 || c.leiaute == cnab240))
            return QLatin1String(formaLancamento == QLatin1String("11") ? c.contas : c.outros);
    // A bank outside the table ends here, and ComDataPacketLeitorPacket turns the empty name into
    // its message asking for the bank.
    return {};
}

// Narrows the range inicio..fim from both sides and copies once. Characters up to 0x20 are
// dropped, so " 34191\r" becomes "34191"; blanks inside the text stay.
QString textoLeitorCodBar(const QString& pacote)
{
    qsizetype inicio = 0, fim = pacote.size();
    while (inicio < fim && pacote.at(inicio).unicode() <= 0x20)
        ++inicio;
    // The test against inicio stops the scan when the whole text is blank; the range is then empty
    // and so is the result.
    while (fim > inicio && pacote.at(fim - 1).unicode() <= 0x20)
        --fim;
    return pacote.mid(inicio, fim - inicio);
}

// Built on the first call and kept for the life of the program, so the reference may be held. Each
// row carries either a tab name or a bills bank, never both; criaIndicadorLeitor relies on that to
// find the row for the place being built.
const std::vector<IndicadorLeitor>& indicadoresLeitor()
{
    static const std::vector<IndicadorLeitor> lista = {
        {"ComLed1", "lblCodBarBrd", "TabBradesco", 0},
        {"ComLed2", "lblCodBarHSBC", "TabHSBC", 0},
        {"ComLed3", "lblCodBarBrasil", "TabBrasil", 0},
        {"ComLed4", "lblCodBarraReal", "TabReal", 0},
        {"ComLed5", "lblCodBarraUnb", "TabUnibanco", 0},
        {"ComLed6", "lblCodBarraCtb", "TabCitibank", 0},
        {"ComLed7", "lblCodBarraItau", "TabItau", 0},
        {"ComLed8", "lblCodBarraSantander", "TabSantander", 0},
        {"ComLed9", "Label235", "TabBradescoCNAB240", 0},
        {"ComLed10", "Label263", nullptr, 237},
        {"ComLed11", "Label269", nullptr, 33},
        {"ComLed12", "lblSofisaLeitorCodBarraDesativado", "tabSofisa", 0},
        {"ComLed13", "lblBanrisulLeitorCodBarraDesativado", "tabBanrisul", 0},
        {"ComLed14", "lblSafraLeitorCodBarraDesativado", "tabSafra", 0},
        {"ComLedSicoob", "LblCodBarSicoob", "TbSSicoob", 0},
        {"ComLedCtoSicoob", "LblCodBarCtoSicoob", nullptr, 756},
    };
    return lista;
}

// Called for one place at a time: a slip tab passes its name in aba, a bills tab passes an empty
// aba and its bank. With bank 33 and no tab the loop skips the rows until ComLed11 and creates
// that lamp with Label269 beside it. At most one lamp is made per call.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaIndicadorLeitor(ui::Container* pai, const QString& aba, int bancoContas)
{
    for (const IndicadorLeitor& i : indicadoresLeitor()) {
        // The null test on i.aba must come before the comparison, because the bills rows have no
        // tab name.
        if (aba.isEmpty() ? i.bancoContas != bancoContas : (!i.aba || aba != QLatin1String(i.aba)))
            continue;
        auto* lampada = new ui::Lamp(pai, QLatin1String(i.lampada));
        lampada->setHint(QStringLiteral("Leitor CodBar"));
        // Only the label of ComLed1 starts with the "desativado" caption; the others start with
        // the plain reader name and take a state caption at the port's first signal.
        const bool desativado = QLatin1String(i.lampada) == QLatin1String("ComLed1");
        (new ui::Label(pai, QLatin1String(i.rotulo), desativado ? kLeitorDesativado : QStringLiteral("Leitor CodBar")))
            ->setWidth(170);
        // Leaving here also keeps the label made below the loop from being added for a place that
        // already has an indicator.
        return;
    }
    // The Banrisul and Sofisa bills tabs name the reader without an indicator.
    if (bancoContas == 41 || bancoContas == 637)
        (new ui::Label(pai, QStringLiteral("lblLeitorContas%1").arg(bancoContas), QStringLiteral("Leitor CodBar")))
            ->setWidth(170);
}

// Builds the port and the packet splitter and wires them to the window, without opening the port.
// Opening is left to ConfiguraLeitorCodBar, reached through the configuraLeitor hook, and to the
// "&Leitor" button; both use the ComPortLeitor and ComDataPacketLeitor created here, so this has
// to run first.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaLeitorCodBar()
{
    ComPortLeitor = new sys::SerialPort(this);
    // design settings: "COM2", 9600 baud, 8 data bits, one stop bit, no parity, hardware (CTS/RTS) flow
    sys::SerialSettings s;
    // These settings stay in force until ConfiguraLeitorCodBar lays the station's row over them or
    // the user changes them in the dialog.
    s.portName = CaminhoPortaLeitor(QStringLiteral("COM2"));
    s.baudRate = 9600;
    s.dataBits = 8;
    s.stopBits = sys::SerialSettings::StopBits::One;
    s.parity = sys::SerialSettings::Parity::None;
    s.flowControl = sys::SerialSettings::FlowControl::Hardware;
    ComPortLeitor->setSettings(s);
    ComDataPacketLeitor = new sys::DataPacketSplitter(this);
    ComDataPacketLeitor->setMaxBufferSize(1024);
    ComDataPacketLeitor->attach(ComPortLeitor);
    // Both reach the window on its own thread (queued when the port signals from another one).
    QObject::connect(ComPortLeitor, &sys::SerialPort::opened, this, [this](bool aberta) { indicadoresLeitorMudaram(aberta); });
    QObject::connect(ComDataPacketLeitor, &sys::DataPacketSplitter::packet, this, [this](const QByteArray& p) {
        // a packet arrives outside any user action: its refusals end here
        try {
            // Latin-1 maps each byte to one character, so no byte of the packet is lost or merged
            // before trimming. An abort ends silently since its message has already been shown;
            // other exceptions still need theirs displayed.
            ComDataPacketLeitorPacket(QString::fromLatin1(p));
        } catch (const ui::Abort&) {
        } catch (const std::exception& e) {
            ui::messageDlg(QString::fromUtf8(e.what()), ui::mtError, ui::mbOK);
        }
    });
    configuraLeitor = [this] { ConfiguraLeitorCodBar(); };
    B_Leitor->onClick = [this] { B_LeitorClick(); };
    // Hidden between uses, the window lets the device go (and takes no line while hidden).
    onHide = [this] {
        if (ComPortLeitor)
            ComPortLeitor->close();
    };
}

// There is one port for the whole window, so all lamps get the same state whichever tab is in
// front. A lamp that was not created is skipped.
void TF_Titulo_Pagar_Detalhe_Modalidade::indicadoresLeitorMudaram(bool aberta)
{
    for (const IndicadorLeitor& i : indicadoresLeitor()) {
        if (auto* l = find<ui::Lamp>(QLatin1String(i.lampada)))
            l->setLit(aberta);
        mostraLegenda(QLatin1String(i.rotulo), aberta ? kLeitorAtivado : kLeitorDesativado);
    }
}

// Closes the port, reads the settings row of the current company and station, applies it and opens
// the port again. Closing comes first, so when the row is missing or refused the reader is left
// closed rather than running on earlier settings.
void TF_Titulo_Pagar_Detalhe_Modalidade::ConfiguraLeitorCodBar()
{
    try {
        ComPortLeitor->close();
        const ParametroLeitor p = LeParametroLeitor(frame::EmpresaAtual().toLongLong(), frame::NomeEstacao().toUpper());
        // A station without a settings row simply has no reader: no message, and the port stays
        // closed.
        if (!p.existe)
            return;
        sys::SerialSettings s = ComPortLeitor->settings();
        // The thrown text only carries control to the handler below, which shows the fixed message
        // whatever the reason was.
        if (!AplicaParametroLeitor(p, s))
            throw std::runtime_error("porta recusada");
        ComPortLeitor->setSettings(s);
        // The framing is set before the port opens, so it already holds for the first bytes
        // received: a line ends at CR LF, and a reader that sends another ending needs a change
        // here.
        ComDataPacketLeitor->setStartString(QByteArray());
        ComDataPacketLeitor->setStopString(QByteArray("\r\n"));
        ComDataPacketLeitor->reset();
        QString motivo;
        if (!ComPortLeitor->open(&motivo))
            throw std::runtime_error(motivo.toStdString());
    } catch (const std::exception&) {
        ui::messageDlg(kErroAbrirLeitorCodBar, ui::mtError, ui::mbOK);
    }
}

// Takes one line from the reader to the field of the current modality line. Packets are ignored
// without a message while the window is hidden or the line table is closed; a line whose bank
// leads to no field gets a message and an abort, which the packet handler in criaLeitorCodBar
// absorbs.
void TF_Titulo_Pagar_Detalhe_Modalidade::ComDataPacketLeitorPacket(const QString& Str)
{
    if (!isVisible())
        return;
    const QString texto = textoLeitorCodBar(Str);
    if (!MainTable || !MainTable->active())
        return;
    db::Query& q = linha();
    // Bank and launch form are read from the line at each packet, so a change made between two
    // readings takes effect at once.
    const QString nome = campoLeitorCodBar(int(q.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger()),
                                           campoLinha("MODALIDADE_PAGAMENTO"), leiaute_pagfor);
    ui::Control* campo = nome.isEmpty() ? nullptr : find<ui::Control>(nome);
    // Reached both when the bank has no entry in the table and when the named control does not
    // exist in the window.
    if (!campo) {
        ui::messageDlg(QStringLiteral("Atenção!\rInforme o Banco da Modalidade para Ler o Codbar!"), ui::mtError, ui::mbOK);
        ui::abort();
    }
    // The control's class decides the route: a plain edit only receives the text, while for
    // another control the column itself is written.
    if (auto* e = dynamic_cast<ui::Edit*>(campo))
        e->setText(texto); // a slip code box: split on Enter or when left
    else
        gravaCampoLinha("CODIGO_BARRA_BOLETO", texto); // a bills field, bound to the bar code
}

// Lets the user change the port settings by hand. The port is closed during the dialog and opened
// again afterwards, also when the dialog is cancelled, in which case the previous settings remain.
// The choice is not written to the station's row, so the next ConfiguraLeitorCodBar applies that
// row over it.
void TF_Titulo_Pagar_Detalhe_Modalidade::B_LeitorClick()
{
    try {
        ComPortLeitor->close();
        sys::SerialSettings s = ComPortLeitor->settings();
        if (ui::SerialPortDialog::execute(s, this))
            ComPortLeitor->setSettings(s);
        if (!ComPortLeitor->isOpen())
            ComPortLeitor->open();
    } catch (const ui::Abort&) {
        // An abort goes on to the caller, while the handler below ends other exceptions here.
        throw;
    } catch (const std::exception&) {
        // the port keeps whatever state it reached
    }
}

} // namespace finance
