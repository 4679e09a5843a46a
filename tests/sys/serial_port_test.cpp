// The serial port over a pseudo-terminal pair and the packet splitter: framing, packets split across
// writes or sharing one, the buffer limit.
#include "platform/sys/data_packet.h"
#include "platform/sys/serial_port.h"
#include "tests/support/pseudo_terminal.h"
#include <gtest/gtest.h>

namespace {

// Collects what a splitter emits, complete packets apart from dropped ones. The connections
// capture this object's address and have no receiver to end them, so the splitter must not be fed
// after the collector is gone.
struct PacotesSerial {
    QList<QByteArray> pacotes;
    QList<QByteArray> descartados;
    void liga(sys::DataPacketSplitter& s)
    {
        QObject::connect(&s, &sys::DataPacketSplitter::packet, [this](const QByteArray& p) { pacotes << p; });
        QObject::connect(&s, &sys::DataPacketSplitter::overflow, [this](const QByteArray& p) { descartados << p; });
    }
};

// Feeds each case piece by piece and compares the packets delivered, without their start and stop
// strings. Only the joined bytes matter: a start or stop string cut between two pieces is still
// recognised, and a stop string before any start is ignored.
TEST(DataPacketSplitter, FramesAcrossAndWithinPieces)
{
    struct Caso {
        const char* nome;
        QList<QByteArray> pedacos;
        QList<QByteArray> esperados;
    };
    // The "<" after \x02 also ends the hex escape; a digit or a letter from a to f in its place
    // would be read as part of the escape.
    const QList<Caso> casos{
        {"one packet", {"\x02<12345:\x03"}, {"12345"}},
        {"bytes before the start dropped", {"xx:\x03yy\x02<abc:\x03"}, {"abc"}},
        {"split across two writes", {"\x02<123", "45:\x03"}, {"12345"}},
        {"start and stop strings split", {"\x02", "<12", "3:", "\x03"}, {"123"}},
        {"two packets in one write", {"\x02<one:\x03\x02<two:\x03"}, {"one", "two"}},
        {"an empty packet", {"\x02<:\x03"}, {""}},
        {"no stop yet: nothing", {"\x02<12345"}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new splitter for each case, because an unfinished packet stays in the buffer.
        sys::DataPacketSplitter s;
        s.setStartString("\x02<");
        s.setStopString(":\x03");
        PacotesSerial r;
        r.liga(s);
        for (const QByteArray& p : c.pedacos)
            s.feed(p);
        EXPECT_EQ(r.pacotes, c.esperados);
        EXPECT_TRUE(r.descartados.isEmpty());
    }
}

TEST(DataPacketSplitter, AnOverlongPacketIsDroppedAtTheLimit)
{
    sys::DataPacketSplitter s;
    s.setStartString("\x02<");
    s.setStopString(":\x03");
    PacotesSerial r;
    r.liga(s);
    // 1 024 characters still fit; one more without a stop string drops the whole packet
    s.feed("\x02<" + QByteArray(1024, '7') + ":\x03");
    ASSERT_EQ(r.pacotes.size(), 1);
    EXPECT_EQ(r.pacotes.first().size(), 1024);
    // 600 characters fit, and the next 600 would make 1 200, so the limit is passed within the
    // second piece and the packet is reported once as dropped.
    s.feed("\x02<" + QByteArray(600, '1'));
    s.feed(QByteArray(600, '2'));
    EXPECT_EQ(r.descartados.size(), 1);
    EXPECT_LE(r.descartados.first().size(), 1025) << "the buffer never grows past the limit";
    // the tail of the dropped packet and its stop string deliver nothing; the next framed packet does
    s.feed(QByteArray(300, '3') + ":\x03" + "\x02<ok:\x03");
    // The packet of 1 024 characters and "ok". The 300 characters left of the dropped packet are
    // not taken for a packet, as the splitter waits for a new start string.
    EXPECT_EQ(r.pacotes.size(), 2);
    EXPECT_EQ(r.pacotes.last(), QByteArray("ok"));
}

TEST(SerialPort, ReadsAPseudoTerminalWithTheLineSettings)
{
    // Declared before the port, so the terminal is still there when the port is destroyed.
    tests::PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    sys::SerialPort porta;
    sys::SerialSettings s;
    s.portName = pty.slavePath();
    s.baudRate = 2400;
    s.dataBits = 7;
    s.parity = sys::SerialSettings::Parity::Even;
    s.stopBits = sys::SerialSettings::StopBits::Two;
    porta.setSettings(s);
    // Records each opened signal. The exact lists compared below also show that changing settings
    // on an open port emits none.
    QList<bool> estados;
    QObject::connect(&porta, &sys::SerialPort::opened, [&](bool on) { estados << on; });
    QString erro;
    ASSERT_TRUE(porta.open(&erro)) << erro.toStdString();
    EXPECT_EQ(estados, QList<bool>{true});
    // the rate and stop bits reach the line; a pseudo-terminal keeps eight data bits without parity
    const termios t = pty.settings();
    EXPECT_EQ(cfgetispeed(&t), speed_t(B2400));
    EXPECT_EQ(cfgetospeed(&t), speed_t(B2400));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    // The port keeps the settings as they were asked for, even where the line runs with others.
    EXPECT_EQ(porta.settings().dataBits, 7);

    sys::DataPacketSplitter pacotes;
    pacotes.setStartString("\x02<");
    pacotes.setStopString(":\x03");
    // From here the bytes travel from the terminal through the port to the splitter, but only
    // while the event loop runs, hence the calls that run events after each send.
    pacotes.attach(&porta);
    PacotesSerial r;
    r.liga(pacotes);
    ASSERT_TRUE(pty.send("\x02<1234"));
    // Nothing is expected, so there is no condition to wait for and a fixed time has to do.
    tests::runEventsFor(100);
    EXPECT_TRUE(r.pacotes.isEmpty());
    // One write completes the first packet with "5" and brings the whole of the second.
    ASSERT_TRUE(pty.send("5:\x03\x02<678:\x03"));
    EXPECT_TRUE(tests::runEventsUntil([&] { return r.pacotes.size() == 2; }));
    EXPECT_EQ(r.pacotes, (QList<QByteArray>{"12345", "678"}));

    // settings changed on an open port reach the line at once; one the device refuses says so
    s.baudRate = 9600;
    s.stopBits = sys::SerialSettings::StopBits::One;
    EXPECT_TRUE(porta.setSettings(s));
    const termios t2 = pty.settings();
    EXPECT_EQ(cfgetispeed(&t2), speed_t(B9600));
    EXPECT_FALSE(t2.c_cflag & CSTOPB);
    s.dataBits = 6; // a pseudo-terminal keeps eight
    QString recusa;
    // Opening with seven data bits succeeded above, but a change on an open port reports what the
    // device did not accept. The message names the device and the port remains open.
    EXPECT_FALSE(porta.setSettings(s, &recusa));
    EXPECT_TRUE(recusa.contains(pty.slavePath())) << recusa.toStdString();
    EXPECT_TRUE(porta.isOpen());

    porta.close();
    EXPECT_FALSE(porta.isOpen());
    EXPECT_EQ(estados, (QList<bool>{true, false}));
}

TEST(SerialPort, APortThatCannotOpenSaysWhy)
{
    sys::SerialPort porta;
    QString erro;
    // No settings were given, so the port name is empty; that too must produce a message.
    EXPECT_FALSE(porta.open(&erro)) << "no port name";
    EXPECT_FALSE(erro.isEmpty());
    sys::SerialSettings s;
    s.portName = QStringLiteral("/dev/nao-existe-serial");
    porta.setSettings(s);
    // Emptied so that the message of the first failure cannot satisfy the next check.
    erro.clear();
    EXPECT_FALSE(porta.open(&erro));
    EXPECT_TRUE(erro.contains(QStringLiteral("/dev/nao-existe-serial"))) << erro.toStdString();
    EXPECT_FALSE(porta.isOpen());
    // Writing to a closed port answers -1 instead of a byte count.
    EXPECT_EQ(porta.write("x"), -1);
}

} // namespace
