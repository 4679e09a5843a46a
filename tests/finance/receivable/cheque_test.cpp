// Cheque receipt of settled titles: the CMC-7 line, the station's reader settings, the receipt with its
// cheques in one transaction, and the serial reader on a pseudo-terminal pair.
#include "finance/common/leitor_serial.h"
#include "finance/receivable/tf_recebimento_titulo.h"
#include "finance/receivable/tf_recebimento_titulo_cheque.h"
#include "finance/receivable/tf_recebimento_titulo_cheque_detalhe.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/file_routines.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/sys/serial_port.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/lamp.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/finance_fixture.h"
#include <chrono>
#include <thread>
#include "tests/support/pseudo_terminal.h"

namespace {

using LiquidacaoCheque = finance::TF_Recebimento_Titulo;
using DialogoCheque = finance::TF_Recebimento_Titulo_Cheque;
using EditorCheque = finance::TF_Recebimento_Titulo_Cheque_Detalhe;

// The Part's packet: eight digits, "<", ten digits, ">", twelve digits.
const QString kPacoteCheque = QStringLiteral("12345673<1234567890>423456789017");

// Amounts are built as exact decimals from text, so comparisons don't pass through binary floating
// point. A text that fails to parse marks the test as failed and prints it, but the function still
// returns the decimal and the test goes on.
db::Decimal decCheque(const char* texto)
{
    db::Decimal d;
    EXPECT_TRUE(db::Decimal::parse(QString::fromLatin1(texto), d)) << texto;
    return d;
}

// Feeds whole lines to LeLinhaCmc7 and compares the four fields it cuts out. The accepted cases
// fix the positions of the fields, and the refused ones show that a wrong length, a letter or a
// check digit that doesn't hold fails the whole line.
TEST(LinhaCmc7Test, MarksRemovedThirtyDigitsAndTheirCheckDigitsRequired)
{
    // A refused line must also hand back four empty fields, which is why those cases carry empty
    // strings and not the digits that could have been read.
    struct Caso {
        const char* nome;
        QString texto;
        bool ok;
        const char* banco;
        const char* agencia;
        const char* cheque;
        const char* conta;
    };
    // Without its marks the reader's packet is 12345673 1234567890 423456789017. Digits 1-3 are
    // the bank (123), 4-7 the agency (4567), 12-17 the cheque number (456789) and 24-29 the
    // account (678901). The check digits stand away from their fields: digit 19 covers digits 1-7,
    // digit 8 covers digits 9-18, and digit 30 covers digits 20-29. For 1234567, doubling every
    // second digit from the right and adding the digits of the products gives 26, so digit 19 is
    // 4.
    const QList<Caso> casos{
        {"the reader's packet", kPacoteCheque, true, "123", "4567", "456789", "678901"},
        {"typed with its marks", QStringLiteral("<") + kPacoteCheque + QStringLiteral(":"), true, "123", "4567", "456789", "678901"},
        {"every mark", QStringLiteral("!001?9876Ç7432ç109876:523210<987654>3"), true, "001", "9876", "109876", "987654"},
        {"29 digits: refused", QStringLiteral("1234567812345678901234567890"), false, "", "", "", ""},
        {"31 digits: refused", kPacoteCheque + QStringLiteral("9"), false, "", "", "", ""},
        {"a letter: refused", QStringLiteral("12345678<12345A7890>123456789012"), false, "", "", "", ""},
        {"empty", QString(), false, "", "", "", ""},
        // one digit misread: the check digit of its field (modulo 10) no longer holds
        {"bank misread (digit 19)", QStringLiteral("22345673<1234567890>423456789017"), false, "", "", "", ""},
        {"cheque number misread (digit 8)", QStringLiteral("12345673<1234567990>423456789017"), false, "", "", "", ""},
        {"account misread (digit 30)", QStringLiteral("12345673<1234567890>423456789117"), false, "", "", "", ""},
        {"a check digit misread", QStringLiteral("12345673<1234567890>423456789018"), false, "", "", "", ""},
    };
    // Each misread case changes one digit of the valid packet and leaves the length at thirty, so
    // a count of digits alone would accept it. With 1234567890 read as 1234567990, for example,
    // digit 8 is still 3 and no longer fits its field.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const finance::LinhaCmc7 l = finance::LeLinhaCmc7(c.texto);
        EXPECT_EQ(l.ok, c.ok);
        EXPECT_EQ(l.banco, QLatin1String(c.banco));
        EXPECT_EQ(l.agencia, QLatin1String(c.agencia));
        EXPECT_EQ(l.cheque, QLatin1String(c.cheque));
        EXPECT_EQ(l.conta, QLatin1String(c.conta));
        // The size is checked for accepted lines alone; what a refused line leaves in linha is
        // left open here.
        if (c.ok)
            EXPECT_EQ(l.linha.size(), 30);
    }
}

// Runs AplicaParametroLeitor on a row built in memory over known port settings. It fixes which
// values of the row replace the current setting, which keep it, which fall back to a fixed choice,
// and which port names are refused.
TEST(LeitorSerialTest, StationRowOverThePortSettings)
{
    tests::PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    // These are the settings before the row is applied. 4800 baud and 8 data bits differ from the
    // values in the first case, so a kept setting can be told from a replaced one.
    sys::SerialSettings atual;
    atual.portName = QStringLiteral("/dev/ttyS1");
    atual.baudRate = 4800;
    atual.dataBits = 8;
    atual.flowControl = sys::SerialSettings::FlowControl::Hardware;
    using S = sys::SerialSettings;
    // The refused cases stop their initialiser after caminho. The remaining members are then
    // value-initialised, and the loop leaves such a case before it reads them.
    struct Caso {
        const char* nome;
        QString porta;
        QVariant taxa, dados, parada;
        const char* paridade;
        const char* fluxo;
        bool aceita;
        QString caminho;
        int taxaEsperada, dadosEsperados;
        S::StopBits paradaEsperada;
        S::Parity paridadeEsperada;
        S::FlowControl fluxoEsperado;
    };
    // COMn becomes /dev/ttyS(n-1), so COM2 is /dev/ttyS1, while a bare name such as ttyUSB0 gets
    // /dev/ in front. Rate and data bits that are not accepted, or null, keep the current 4800 and
    // 8. The other three settings have a fallback instead: stop bits other than 1 and 1.5 give
    // two, an unknown parity gives Space, and an unknown flow control gives Hardware. The parity
    // text is case-sensitive, so "ímpar" is unknown and ends as Space.
    const QList<Caso> casos{
        {"the listed values", QStringLiteral("COM2"), 2400, 7, 1, "Nenhum", "Nenhum", true, QStringLiteral("/dev/ttyS1"), 2400, 7,
         S::StopBits::One, S::Parity::None, S::FlowControl::None},
        {"57 600 keeps the rate, 9 data bits keep theirs", QStringLiteral("COM1"), 57600, 9, 1.5, "Par", "Software", true,
         QStringLiteral("/dev/ttyS0"), 4800, 8, S::StopBits::OneAndHalf, S::Parity::Even, S::FlowControl::Software},
        {"stop bits 2, unknown parity and flow", QStringLiteral("COM3"), 38400, 5, 2, "Xyz", "Xyz", true,
         QStringLiteral("/dev/ttyS2"), 38400, 5, S::StopBits::Two, S::Parity::Space, S::FlowControl::Hardware},
        {"parity compared exactly", pty.slavePath(), 9600, 6, 0, "ímpar", "hardware", true, pty.slavePath(), 9600, 6,
         S::StopBits::Two, S::Parity::Space, S::FlowControl::Hardware},
        {"odd and mark", QStringLiteral("ttyUSB0"), 19200, 8, 1, "Ímpar", "Hardware", true, QStringLiteral("/dev/ttyUSB0"), 19200,
         8, S::StopBits::One, S::Parity::Odd, S::FlowControl::Hardware},
        {"a pseudo-terminal slave", pty.slavePath(), QVariant(), QVariant(), QVariant(), "Marca", "", true, pty.slavePath(), 4800,
         8, S::StopBits::Two, S::Parity::Mark, S::FlowControl::Hardware},
        {"a path out of /dev", QStringLiteral("../etc/passwd"), 2400, 7, 1, "Nenhum", "Nenhum", false, QString()},
        {"/tmp refused", QStringLiteral("/tmp/x"), 2400, 7, 1, "Nenhum", "Nenhum", false, QString()},
        {"/dev/.. refused", QStringLiteral("/dev/../etc/passwd"), 2400, 7, 1, "Nenhum", "Nenhum", false, QString()},
        {"no port", QString(), 2400, 7, 1, "Nenhum", "Nenhum", false, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        finance::ParametroLeitor p;
        p.existe = true;
        p.tipoLeitor = QStringLiteral("S");
        p.portaLeitor = c.porta;
        p.bitsSegundosLeitor = c.taxa;
        p.bitsDadosLeitor = c.dados;
        p.bitsParadaLeitor = c.parada;
        // The accented parity names are UTF-8 in this source; reading them as Latin-1 would turn
        // "Ímpar" into an unknown parity and the odd case would come out as Space.
        p.paridadeLeitor = QString::fromUtf8(c.paridade);
        p.controleFluxoLeitor = QString::fromUtf8(c.fluxo);
        // Every case starts from a fresh copy, so settings applied by one row can't pass for
        // values kept by the next.
        sys::SerialSettings s = atual;
        EXPECT_EQ(finance::AplicaParametroLeitor(p, s), c.aceita);
        // The whole structure is compared after a refusal: the rate and the other settings of the
        // row, which are valid in these cases, must not be applied when the port is refused.
        if (!c.aceita) {
            EXPECT_EQ(s, atual) << "a refused port changes nothing";
            continue;
        }
        EXPECT_EQ(s.portName, c.caminho);
        EXPECT_EQ(s.baudRate, c.taxaEsperada);
        EXPECT_EQ(s.dataBits, c.dadosEsperados);
        EXPECT_EQ(s.stopBits, c.paradaEsperada);
        EXPECT_EQ(s.parity, c.paridadeEsperada);
        EXPECT_EQ(s.flowControl, c.fluxoEsperado);
    }
}

// Fixture of the receipt tests. It adds a bank, an agency, an account and a cheque settlement type
// to the base fixture's data, resets the receipt tables and four open titles before each test, and
// gives helpers that drive the windows and read the outcome back from the database as short
// strings.
class ChequeTest : public TitulosTest {
protected:
    static void SetUpTestSuite()
    {
        static bool pronto = false;
        // The rows go in by dependency: banks, then agencies, then the account that points to
        // both. The settlement type QC gets its account in a later UPDATE, because account 981
        // doesn't exist yet when the type is inserted, and because the insert does nothing if QC
        // is already there. Bank 123 with agency 4567 matches the reader's packet, so a line read
        // from it finds registered names.
        TitulosTest::SetUpTestSuite(pronto, QStringLiteral(R"SQL(
INSERT INTO talmo_fin.tipo_baixa (codigo_tipo_baixa, descricao, tipo, receber) VALUES ('QC', 'CHEQUE DOS TESTES', 'C', 1)
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.banco (codigo_banco, nome_banco) VALUES (98, 'BANCO DOS CHEQUES'), (123, 'BANCO DO LEITOR');
INSERT INTO talmo_fin.agencia (sequencial_agencia, codigo_banco, numero_agencia, nome_agencia) VALUES
  (98, 98, '0098', 'AGENCIA DOS CHEQUES'), (99, 123, '4567', 'AGENCIA DO LEITOR');
INSERT INTO talmo_fin.conta_corrente (sequencial_conta_corrente, codigo_empresa, codigo_banco, sequencial_agencia,
  numero_conta, nome_conta, ativa) VALUES (981, 1, 98, 98, '981-1', 'CONTA DOS CHEQUES', 'S');
UPDATE talmo_fin.tipo_baixa SET sequencial_conta_corrente = 981, permite_alterar_conta = 1 WHERE codigo_tipo_baixa = 'QC';
INSERT INTO talmo_fin.especie_titulo (sequencial_especie_titulo, codigo_especie, descricao) VALUES (98, '05', 'CHEQUE PRE');
)SQL"));
    }

    void SetUp() override
    {
        TitulosTest::SetUp();
        // Links are deleted before the receipts and cheques they join. The station rows go and the
        // reader flag returns to 0, so a test has no reader unless it calls estacao or sets the
        // flag itself.
        exec(QStringLiteral(
            "DELETE FROM talmo_fin.work_recebimento_conexao; DELETE FROM talmo_fin.link_recebimento_cheque;"
            "DELETE FROM talmo_fin.recebimento_titulo_cheque; DELETE FROM talmo_fin.cheque_pre;"
            "DELETE FROM talmo_pcp.parametro_balanca;"
            "UPDATE talmo.config_talmo SET utiliza_leitor_cheque = 0;"
            "UPDATE talmo_fin.parametros SET sequencial_especie_cheque = 98 WHERE codigo_empresa = 1;"));
        // Title 121 keeps the default value, which the tests see as 100.00. Together with 122 and
        // 123 it makes 100.00 + 250.50 + 49.50 = 400.00, the total of the test with several
        // titles. The number CHQ-121 is what the refusal messages name.
        addTitulo(121, {{QStringLiteral("numero_titulo"), QStringLiteral("'CHQ-121'")}});
        addTitulo(122, {{QStringLiteral("valor"), QStringLiteral("250.50")}});
        addTitulo(123, {{QStringLiteral("valor"), QStringLiteral("49.50")}});
        addTitulo(124, {{QStringLiteral("valor"), QStringLiteral("1000.00")}});
    }

    ui::FormPtr<LiquidacaoCheque> abreJanela()
    {
        // The caller owns the window and must keep it alive through the click on b_baixar: the
        // modal handlers capture it by reference and reach the cheque dataset through it.
        ui::FormPtr<LiquidacaoCheque> w(ui::createForm<LiquidacaoCheque>());
        w->show();
        w->DBLookupComboBox1->setKeyValue(qint64(1));
        w->DBLookupComboBox2->setKeyValue(qint64(0));
        return w;
    }

    // The titles listed by key and all marked, the cheque type given.
    static void marca(LiquidacaoCheque& w, const QList<qint64>& chaves)
    {
        // Leaving the field is what adds the title to the grid, so the rows can be marked only
        // after all the keys are typed. The marks add up: with three titles the dialog shows the
        // total of all three.
        for (qint64 c : chaves)
            ui::testing::typeAndLeave(w.Edit1, QString::number(c));
        ui::testing::typeAndLeave(w.Edit3, QStringLiteral("QC"));
        for (int r = 0; r < w.DBGrid1->rowCount(); ++r)
            w.DBGrid1->selectRow(r);
    }

    // A cheque of the bank typed, due in thirty days.
    static void preencheCheque(EditorCheque& e, const char* numero, const char* valor)
    {
        // The cheque dataset belongs to the receipt window, and the editor works on its current
        // record. The editor must therefore be open, with a record being edited, when this is
        // called.
        db::Dataset& c = *e.F_Liquidacao->Q_Cheque_Pre;
        // The bank is typed through its control because leaving it looks up the bank's name, which
        // is checked next. The remaining fields are written straight to the dataset, without the
        // events of their edits.
        ui::testing::typeAndLeave(e.DBEdit1, QStringLiteral("98"));
        EXPECT_EQ(c.fieldByName(QStringLiteral("BANCO")).asString(), QStringLiteral("BANCO DOS CHEQUES"));
        set(c, "CODIGO_AGENCIA", QStringLiteral("0098"));
        set(c, "NUMERO_CONTA", QStringLiteral("123456"));
        set(c, "NUMERO_CHEQUE", QLatin1String(numero));
        set(c, "VENCIMENTO_ORIGINAL", QDateTime(QDate::currentDate().addDays(30), QTime(0, 0)));
        set(c, "VENCIMENTO", QDateTime(QDate::currentDate().addDays(30), QTime(0, 0)));
        // A null valor leaves the amount as the editor proposed it, which is the total of the
        // titles for the first cheque. Tests that are not about amounts rely on this to have
        // matching totals at OK.
        if (valor)
            c.fieldByName(QStringLiteral("VALOR")).setAsDecimal(decCheque(valor));
    }

    // The reader's station row: type, port and the serial line of the tests.
    static void estacao(const QString& tipo, const QString& porta)
    {
        db::Connection c(tests::conninfo());
        // The row is keyed by the current company and the station name in upper case. It is
        // written over a connection of its own, so it is visible to the windows at once, even
        // while a receipt is open.
        c.exec(QStringLiteral("INSERT INTO talmo_pcp.parametro_balanca (codigo_empresa, estacao, tipo_leitor, porta_leitor,"
                              " bits_segundos_leitor, bits_dados_leitor, bits_parada_leitor, paridade_leitor,"
                              " controle_fluxo_leitor) VALUES ($1, $2, $3, $4, 2400, 7, 1, 'Nenhum', 'Nenhum')"),
               {frame::EmpresaAtual(), frame::NomeEstacao().toUpper(), tipo, porta});
        // The row alone is not enough: the editor shows no reader controls while this
        // installation-wide flag is 0.
        exec(QStringLiteral("UPDATE talmo.config_talmo SET utiliza_leitor_cheque = 1"));
    }

    // title:net:type and its cheques by number, by receipt
    QString recebimentosCheque() const
    {
        // One receipt with two cheques reads "121:100.00:QC:000001+000002", and several receipts
        // are joined by commas in title order. A receipt without a linked cheque makes its whole
        // text null, and string_agg skips nulls, so such a receipt would be absent from the
        // result. With no receipts the result is null, which the tests compare as an empty string.
        return value(QStringLiteral(
            "SELECT string_agg(r.sequencial_titulo_receber || ':' || r.valor_liquido || ':' || r.codigo_tipo_baixa || ':'"
            " || (SELECT string_agg(ch.numero_cheque, '+' ORDER BY ch.numero_cheque)"
            "       FROM talmo_fin.link_recebimento_cheque l JOIN talmo_fin.cheque_pre ch USING (sequencial_cheque_pre)"
            "      WHERE l.sequencial_recebimento_cheque = r.sequencial_recebimento_cheque),"
            " ',' ORDER BY r.sequencial_titulo_receber) FROM talmo_fin.recebimento_titulo_cheque r"));
    }
    QString cheques() const
    {
        // A cheque reads "number:amount:bank:agency:account", for example
        // "000001:60.00:98:98:981". The agency is the key of the registered agency, not the typed
        // code, and "-" stands for a cheque whose agency was not found; without the coalesce, a
        // null there would drop the cheque from the list.
        return value(QStringLiteral("SELECT string_agg(numero_cheque || ':' || valor || ':' || codigo_banco || ':'"
                                    " || coalesce(sequencial_agencia::text, '-') || ':' || sequencial_conta_corrente,"
                                    " ',' ORDER BY numero_cheque) FROM talmo_fin.cheque_pre"));
    }
    static int linhasDeOutraEstacao(const char* tabela)
    {
        // A new connection sees committed rows only, so a count of 0 shows that the cheque typed
        // here is still inside the open transaction. The table name is joined into the text
        // because SQL parameters can't stand for identifiers.
        db::Connection outra(tests::conninfo());
        return outra.exec(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(tabela)).value(0, 0).toInt();
    }
};

// Follows a full receipt: the dialog opens from b_baixar, each click on SpeedButton1 opens the
// cheque editor, and OK writes receipt, cheques and links together. The title of 100.00 is split
// into cheques of 60.00 and 40.00.
TEST_F(ChequeTest, OneTitleTakesTwoChequesInOneTransaction)
{
    ui::FormPtr<LiquidacaoCheque> w = abreJanela();
    marca(*w, {121});
    // A modal handler must be registered before the click that opens its window, because that
    // click doesn't return until the window is closed. The same holds for the editor handlers
    // nested inside this one, and it is what keeps the variables captured by reference alive.
    session->modal.once<DialogoCheque>([&](DialogoCheque& d) {
        EXPECT_EQ(d.caption(), QStringLiteral("Detalhes Recebimento"));
        EXPECT_EQ(d.Edit3->text(), QStringLiteral("981-1")) << "the type's account";
        EXPECT_EQ(d.Label12->caption(), QStringLiteral("CONTA DOS CHEQUES"));
        EXPECT_EQ(d.Label22->caption(), QStringLiteral("BANCO DOS CHEQUES"));
        EXPECT_EQ(d.lbTotal->caption(), QStringLiteral("100,00"));
        session->modal.once<EditorCheque>([&](EditorCheque& e) {
            EXPECT_EQ(e.caption(), QStringLiteral("Detalhe Recebimento Cheque"));
            // This is the same dataset that the editor edits and preencheCheque fills, so the
            // proposed values can be read here before anything is typed.
            db::Dataset& c = *w->Q_Cheque_Pre;
            EXPECT_EQ(c.fieldByName(QStringLiteral("VALOR")).asDecimal(), decCheque("100.00")) << "the first proposes the total";
            EXPECT_EQ(c.fieldByName(QStringLiteral("CODIGO_CLIENTE")).value().toInt(), fin::kCliente);
            EXPECT_EQ(e.lblCliente->caption(), QStringLiteral("FRIGORIFICO BOA CARNE S/A"));
            EXPECT_EQ(c.fieldByName(QStringLiteral("EMPENHO")).asString(), QStringLiteral("RECEITA DE FRETES"));
            EXPECT_FALSE(e.B_Porta->visible()) << "no reader in the installation";
            EXPECT_FALSE(e.DBEdit1->readOnly());
            EXPECT_TRUE(e.DBEditCodigoBarra->readOnly());
            preencheCheque(e, "000001", "60.00");
            ui::testing::click(e.B_Grava);
        });
        ui::testing::click(d.SpeedButton1);
        EXPECT_EQ(d.lbTotalCheque->caption(), QStringLiteral("60,00"));
        EXPECT_EQ(linhasDeOutraEstacao("talmo_fin.cheque_pre"), 0) << "nothing is committed before OK";
        EXPECT_TRUE(d.SpeedButton1->enabled()) << "one title takes several cheques";
        // The handler above served one opening of the editor, so the second cheque needs its own.
        // Its amount starts as null, and the test gives 40.00 to reach the total: 60.00 + 40.00 =
        // 100.00.
        session->modal.once<EditorCheque>([&](EditorCheque& e) {
            EXPECT_TRUE(w->Q_Cheque_Pre->fieldByName(QStringLiteral("VALOR")).isNull()) << "the second proposes nothing";
            preencheCheque(e, "000002", "40.00");
            ui::testing::click(e.B_Grava);
        });
        ui::testing::click(d.SpeedButton1);
        EXPECT_EQ(d.lbTotalCheque->caption(), QStringLiteral("100,00"));
        ui::testing::click(d.B_OK);
        EXPECT_TRUE(d.confirmado);
    });
    ui::testing::click(w->b_baixar);
    EXPECT_EQ(recebimentosCheque(), QStringLiteral("121:100.00:QC:000001+000002"));
    // The agency code 0098 was typed and its key 98 is stored; account 981 was not typed in the
    // editor but comes from the settlement type.
    EXPECT_EQ(cheques(), QStringLiteral("000001:60.00:98:98:981,000002:40.00:98:98:981"));
    // Both cheques hang on a single receipt, so there must be two links with different ids.
    EXPECT_EQ(value(QStringLiteral("SELECT count(DISTINCT id_link_recebimento_cheque) FROM talmo_fin.link_recebimento_cheque")),
              QStringLiteral("2"));
    // The receipt also settles the title. PostgreSQL writes a boolean joined to text as "true",
    // hence the second half of the expected string.
    EXPECT_EQ(value(QStringLiteral("SELECT valor_recebido || ':' || (data_baixa IS NOT NULL) FROM talmo_fin.titulo_receber"
                                   " WHERE sequencial_titulo_receber = 121")),
              QStringLiteral("100.00:true"));
    EXPECT_FALSE(db::Database::byName(QStringLiteral("Data_Base")).inTransaction());
}

// The opposite shape: three titles share one cheque of 400.00. Each title gets its own receipt
// with its own net value, and all three link to cheque 000007.
TEST_F(ChequeTest, SeveralTitlesTakeOneCheque)
{
    ui::FormPtr<LiquidacaoCheque> w = abreJanela();
    marca(*w, {121, 122, 123});
    session->modal.once<DialogoCheque>([&](DialogoCheque& d) {
        EXPECT_EQ(d.lbTotal->caption(), QStringLiteral("400,00"));
        session->modal.once<EditorCheque>([&](EditorCheque& e) {
            EXPECT_EQ(w->Q_Cheque_Pre->fieldByName(QStringLiteral("VALOR")).asDecimal(), decCheque("400.00"));
            preencheCheque(e, "000007", nullptr);
            // "&Novo" saves this one; the second cheque of several titles is dropped and the editor closes
            ui::testing::click(e.B_Novo);
            // The editor ends with mrCancel although the first cheque was saved: the cancel
            // belongs to the second cheque that "&Novo" began. The record count below shows that
            // the saved one stays.
            EXPECT_EQ(e.modalResult(), ui::mrCancel);
        });
        ui::testing::click(d.SpeedButton1);
        EXPECT_EQ(w->Q_Cheque_Pre->recordCount(), 1);
        // With several titles one cheque is the limit, so the button that adds cheques is disabled
        // once it is there.
        EXPECT_FALSE(d.SpeedButton1->enabled());
        ui::testing::click(d.B_OK);
    });
    ui::testing::click(w->b_baixar);
    EXPECT_EQ(recebimentosCheque(), QStringLiteral("121:100.00:QC:000007,122:250.50:QC:000007,123:49.50:QC:000007"));
    EXPECT_EQ(cheques(), QStringLiteral("000007:400.00:98:98:981"));
}

TEST_F(ChequeTest, TotalsComparedInCents)
{
    struct Caso {
        const char* valor;
        bool passa;
    };
    // The title is 1000.00. A cent more or less is refused, while 1000.004 rounds to 1000.00 and
    // passes. The passing case comes last, so the two refused ones meet a title without a receipt.
    for (const Caso& c : {Caso{"1000.01", false}, Caso{"999.99", false}, Caso{"1000.004", true}}) {
        SCOPED_TRACE(c.valor);
        ui::FormPtr<LiquidacaoCheque> w = abreJanela();
        marca(*w, {124});
        session->modal.once<DialogoCheque>([&](DialogoCheque& d) {
            session->modal.once<EditorCheque>([&](EditorCheque& e) {
                preencheCheque(e, "000124", c.valor);
                ui::testing::click(e.B_Grava);
            });
            ui::testing::click(d.SpeedButton1);
            // The expected message is registered for the refused amounts alone, and before the
            // click, since the message box appears while OK is being handled.
            if (!c.passa)
                session->dialogs.answer(ui::mrOk, QStringLiteral("Valores do(s) Recebimento(s) e do(s) Cheque(s) não podem ser diferentes"));
            ui::testing::click(d.B_OK);
            // A modal result of 0 means that the dialog is still open. After a refusal the handler
            // must therefore leave through B_Cancela.
            EXPECT_EQ(d.modalResult(), c.passa ? ui::mrOk : 0);
            if (!c.passa) {
                EXPECT_EQ(recebimentosCheque(), QString()) << "nothing written";
                ui::testing::click(d.B_Cancela);
            }
        });
        ui::testing::click(w->b_baixar);
        // The receipt carries the title's net value of 1000.00, not the cheque's 1000.004.
        EXPECT_EQ(recebimentosCheque(), c.passa ? QStringLiteral("124:1000.00:QC:000124") : QString());
        exec(QStringLiteral("DELETE FROM talmo_fin.link_recebimento_cheque; DELETE FROM talmo_fin.recebimento_titulo_cheque;"
                            "DELETE FROM talmo_fin.cheque_pre"));
    }
}

// A cheque saved in the editor is still undone when the dialog is cancelled. Afterwards there must
// be no cheque, receipt, work row or settled title left, and no open transaction.
TEST_F(ChequeTest, CancelLeavesNoChequeAndNoWorkRow)
{
    ui::FormPtr<LiquidacaoCheque> w = abreJanela();
    marca(*w, {121, 122});
    session->modal.once<DialogoCheque>([&](DialogoCheque& d) {
        session->modal.once<EditorCheque>([&](EditorCheque& e) {
            preencheCheque(e, "000003", nullptr);
            ui::testing::click(e.B_Grava);
        });
        ui::testing::click(d.SpeedButton1);
        EXPECT_EQ(w->Q_Cheque_Pre->recordCount(), 1);
        // the window is left only through its two buttons
        d.close();
        // Both ways of closing are tried without a button, and the result must remain 0. The click
        // on B_Cancela is then what ends the dialog and rolls the cheque back.
        EXPECT_FALSE(d.closeModal());
        EXPECT_EQ(d.modalResult(), 0);
        ui::testing::click(d.B_Cancela);
    });
    ui::testing::click(w->b_baixar);
    EXPECT_EQ(cheques(), QString());
    EXPECT_EQ(recebimentosCheque(), QString());
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.work_recebimento_conexao")), QStringLiteral("0"));
    EXPECT_FALSE(db::Database::byName(QStringLiteral("Data_Base")).inTransaction());
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.titulo_receber WHERE data_baixa IS NOT NULL")),
              QStringLiteral("0"));
}

// When b_baixar runs inside a transaction that is already open, OK must not commit it and Cancela
// must undo the receipt's work without rolling back what the caller did before. Both outcomes are
// checked before and after the caller's own commit.
TEST_F(ChequeTest, InsideTheCallersTransactionTheReceiptIsOnlyAPartOfIt)
{
    // the merchandise return keeps one transaction open over everything it hands over
    struct Caso {
        bool confirma;
        const char* recebimentos;
    };
    for (const Caso& c : {Caso{true, "121:100.00:QC:000011"}, Caso{false, ""}}) {
        SCOPED_TRACE(c.confirma ? "OK" : "Cancela");
        // Resets the number outside the transaction, so that DEV-122 at the end of each round can
        // come only from that round's update.
        exec(QStringLiteral("UPDATE talmo_fin.titulo_receber SET numero_titulo = 'CHQ-122' WHERE sequencial_titulo_receber = 122"));
        ui::FormPtr<LiquidacaoCheque> w = abreJanela();
        marca(*w, {121});
        db::Database& base = db::Database::byName(QStringLiteral("Data_Base"));
        base.startTransaction();
        // Stands for the caller's earlier work. It runs on the connection of Data_Base, inside the
        // transaction just started, and would be lost if Cancela rolled back everything.
        conn->exec(QStringLiteral("UPDATE talmo_fin.titulo_receber SET numero_titulo = 'DEV-122' WHERE sequencial_titulo_receber = 122"));
        session->modal.once<DialogoCheque>([&](DialogoCheque& d) {
            session->modal.once<EditorCheque>([&](EditorCheque& e) {
                preencheCheque(e, "000011", nullptr);
                ui::testing::click(e.B_Grava);
            });
            ui::testing::click(d.SpeedButton1);
            ui::testing::click(c.confirma ? d.B_OK : d.B_Cancela);
        });
        ui::testing::click(w->b_baixar);
        // An assertion that stops the test, since the commit below has a meaning only while the
        // caller's transaction is still open.
        ASSERT_TRUE(base.inTransaction()) << "the caller's transaction is not ended by the receipt";
        EXPECT_EQ(recebimentosCheque(), QString()) << "nothing committed before the caller commits";
        // Read inside the transaction, where uncommitted rows are visible: one cheque after OK,
        // none after Cancela. The check before it reads from outside and must find nothing in both
        // rounds.
        EXPECT_EQ(conn->exec(QStringLiteral("SELECT count(*) FROM talmo_fin.cheque_pre")).value(0, 0).toInt(), c.confirma ? 1 : 0);
        base.commit();
        EXPECT_EQ(recebimentosCheque(), QLatin1String(c.recebimentos));
        EXPECT_EQ(value(QStringLiteral("SELECT numero_titulo FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 122")),
                  QStringLiteral("DEV-122"))
            << "the caller's own work before the receipt is kept";
        // Opens title 121 again for the second round, which would otherwise start from a title
        // already settled by the first.
        exec(QStringLiteral("DELETE FROM talmo_fin.link_recebimento_cheque; DELETE FROM talmo_fin.recebimento_titulo_cheque;"
                            "DELETE FROM talmo_fin.cheque_pre; UPDATE talmo_fin.titulo_receber SET data_baixa = NULL,"
                            " valor_recebido = 0 WHERE sequencial_titulo_receber = 121"));
    }
}

// Another station settles the title, or a part of it, while the cheque is typed here; it commits while this
// station waits on the title's lock: this receipt is refused and keeps its cheque for another try.
TEST_F(ChequeTest, ATitleSettledMeanwhileByAnotherStationIsRefused)
{
    struct Caso {
        const char* nome;
        const char* outra;
        const char* recusa;
        const char* recebido;
    };
    // In the first case the other station receives all of the 100.00 and nothing is left to
    // settle. In the second it receives 40.00, so 60.00 remains open, less than the 100.00 of this
    // receipt. The two situations have different messages.
    const QList<Caso> casos{
        {"all by cheque",
         "INSERT INTO talmo_fin.recebimento_titulo_cheque (sequencial_recebimento_cheque, sequencial_titulo_receber,"
         " codigo_tipo_baixa, valor_bruto, valor_liquido, data_recebimento)"
         " VALUES (nextval('talmo_fin.sq_recebimento_titulo_cheque'), 121, 'QC', 100, 100, current_date)",
         "Título(s) já liquidado(s): CHQ-121 !", "100.00"},
        {"a part by bank",
         "INSERT INTO talmo_fin.recebimento_titulo (sequencial_titulo_receber, codigo_tipo_baixa, valor_bruto,"
         " valor_liquido, data) VALUES (121, 'QC', 40, 40, current_date)",
         "é menor que o da baixa: CHQ-121 !", "40.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ui::FormPtr<LiquidacaoCheque> w = abreJanela();
        marca(*w, {121});
        session->modal.once<DialogoCheque>([&](DialogoCheque& d) {
            session->modal.once<EditorCheque>([&](EditorCheque& e) {
                preencheCheque(e, "000005", nullptr);
                ui::testing::click(e.B_Grava);
            });
            ui::testing::click(d.SpeedButton1);
            db::Connection outra(tests::conninfo());
            // The other station's insert stays uncommitted when OK is clicked, so this station has
            // to wait for it and then judge the title by its new state.
            outra.execScript(QStringLiteral("BEGIN"));
            outra.execScript(QString::fromUtf8(c.outra));
            // The click on OK blocks this thread while it waits, so the commit must come from
            // another one; on a single thread the two stations would wait for good. The 300 ms
            // give the click time to reach the lock. Until the join, the connection is used by the
            // thread alone.
            std::thread commit([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                outra.execScript(QStringLiteral("COMMIT"));
            });
            session->dialogs.answer(ui::mrOk, QString::fromUtf8(c.recusa));
            ui::testing::click(d.B_OK);
            // The join must come before the handler ends: destroying a thread that is still
            // joinable terminates the program, and the thread uses the connection declared in this
            // handler.
            commit.join();
            EXPECT_EQ(d.modalResult(), 0);
            // The refusal ends neither the dialog nor its transaction, and the typed cheque is
            // still in the dataset. It disappears with the click on B_Cancela, as the empty cheque
            // list below shows.
            EXPECT_TRUE(db::Database::byName(QStringLiteral("Data_Base")).inTransaction()) << "the receipt goes on";
            EXPECT_EQ(w->Q_Cheque_Pre->recordCount(), 1);
            ui::testing::click(d.B_Cancela);
        });
        ui::testing::click(w->b_baixar);
        // The other station inserted a receipt row and did not touch the title, so the received
        // value comes from the database's own handling of receipts. Seeing 100.00 or 40.00 shows
        // that nothing from this station was added.
        EXPECT_EQ(value(QStringLiteral("SELECT valor_recebido FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 121")),
                  QLatin1String(c.recebido))
            << "only the other station's receipt";
        EXPECT_EQ(cheques(), QString());
        // The second case expects 40.00 and not 140.00, so deleting the first case's receipt also
        // has to take its amount back from the title.
        exec(QStringLiteral("DELETE FROM talmo_fin.recebimento_titulo_cheque; DELETE FROM talmo_fin.recebimento_titulo"));
    }
}

// Reader type L delivers its line as typed text in the code field, so no serial port is opened.
// Leaving the field reads and checks the line, and an accepted one fills bank, agency, account and
// number, which are closed to typing.
TEST_F(ChequeTest, TypingReaderFillsTheChequeFromItsLine)
{
    estacao(QStringLiteral("L"), QStringLiteral("COM2"));
    ui::FormPtr<LiquidacaoCheque> w = abreJanela();
    marca(*w, {121});
    session->modal.once<DialogoCheque>([&](DialogoCheque& d) {
        session->modal.once<EditorCheque>([&](EditorCheque& e) {
            db::Dataset& c = *w->Q_Cheque_Pre;
            EXPECT_EQ(e.Tipo_Leitor, QStringLiteral("L"));
            EXPECT_FALSE(e.DBEditCodigoBarra->readOnly());
            EXPECT_FALSE(e.B_CodigoBarra->enabled());
            EXPECT_TRUE(e.DBEdit1->readOnly()) << "bank, agency, account and number come from the reader";
            EXPECT_FALSE(e.b_banco->enabled());
            EXPECT_FALSE(e.ComLed1->lit()) << "no serial port for this reader";
            // a 29-digit line is refused before any field is written
            session->dialogs.answer(ui::mrOk, QStringLiteral("Erro na leitura do cheque!"));
            // The line has 8 + 10 + 11 = 29 digits between its marks. Bank and account must still
            // be null afterwards, which shows that the fields are filled after the whole line is
            // accepted, not one by one.
            ui::testing::typeAndLeave(e.DBEditCodigoBarra, QStringLiteral("<12345678<1234567890>12345678901:"));
            EXPECT_TRUE(c.fieldByName(QStringLiteral("CODIGO_BANCO")).isNull());
            EXPECT_TRUE(c.fieldByName(QStringLiteral("NUMERO_CONTA")).isNull());
            ui::testing::typeAndLeave(e.DBEditCodigoBarra, QStringLiteral("<") + kPacoteCheque + QStringLiteral(":"));
            EXPECT_EQ(e.activeControl(), e.DBEditVencimentoOriginal) << "the due date is typed next";
            EXPECT_EQ(c.fieldByName(QStringLiteral("CODIGO_BANCO")).value().toInt(), 123);
            EXPECT_EQ(c.fieldByName(QStringLiteral("BANCO")).asString(), QStringLiteral("BANCO DO LEITOR"));
            EXPECT_EQ(c.fieldByName(QStringLiteral("CODIGO_AGENCIA")).asString(), QStringLiteral("4567"));
            EXPECT_EQ(c.fieldByName(QStringLiteral("NUMERO_CHEQUE")).asString(), QStringLiteral("456789"));
            EXPECT_EQ(c.fieldByName(QStringLiteral("NUMERO_CONTA")).asString(), QStringLiteral("678901"));
            // The stored code is the thirty digits without marks, although the line was typed with
            // them.
            EXPECT_EQ(c.fieldByName(QStringLiteral("CODIGO_BARRA")).asString(), QStringLiteral("123456731234567890423456789017"));
            set(c, "VENCIMENTO_ORIGINAL", QDateTime(QDate::currentDate().addDays(15), QTime(0, 0)));
            set(c, "VENCIMENTO", QDateTime(QDate::currentDate().addDays(15), QTime(0, 0)));
            ui::testing::click(e.B_Grava);
        });
        ui::testing::click(d.SpeedButton1);
        // changing the saved cheque's code: the new code is read and checked too
        session->modal.once<EditorCheque>([&](EditorCheque& e) {
            session->dialogs.answer(ui::mrOk, QStringLiteral("Erro na leitura do cheque!"));
            ui::testing::typeAndLeave(e.DBEditCodigoBarra, QStringLiteral("12345678123456789012345678901"));
            // After the refusal the field holds the earlier code again, so saving next keeps the
            // cheque as it was first read.
            EXPECT_EQ(w->Q_Cheque_Pre->fieldByName(QStringLiteral("CODIGO_BARRA")).asString(),
                      QStringLiteral("123456731234567890423456789017"));
            ui::testing::click(e.B_Grava);
        });
        // SpeedButton2 opens the saved cheque for changes, where SpeedButton1 adds a new one; the
        // handler above serves this opening.
        ui::testing::click(d.SpeedButton2);
        ui::testing::click(d.B_OK);
    });
    ui::testing::click(w->b_baixar);
    // Key 99 is the registered agency 4567 of bank 123, found from the codes in the line. The
    // amount was not typed: the proposed 100.00 already matched the title.
    EXPECT_EQ(value(QStringLiteral("SELECT codigo_banco || ':' || codigo_agencia || ':' || numero_conta || ':' || numero_cheque"
                                   " || ':' || sequencial_agencia || ':' || codigo_barra FROM talmo_fin.cheque_pre")),
              QStringLiteral("123:4567:678901:456789:99:123456731234567890423456789017"));
}

// Two ways of having no working port. Without a station row the code field is locked and its
// button opens it for one entry; with a refused port the field is open from the start and the
// button is disabled.
TEST_F(ChequeTest, WithoutAStationRowOrWithARefusedPortTheCodeIsTypedByHand)
{
    exec(QStringLiteral("UPDATE talmo.config_talmo SET utiliza_leitor_cheque = 1"));
    ui::FormPtr<LiquidacaoCheque> w = abreJanela();
    marca(*w, {121});
    session->modal.once<DialogoCheque>([&](DialogoCheque& d) {
        // no row for the station: no port, the field opens with its button
        session->modal.once<EditorCheque>([&](EditorCheque& e) {
            EXPECT_EQ(e.Tipo_Leitor, QString());
            EXPECT_FALSE(e.ComPort->isOpen());
            EXPECT_EQ(e.ComLed1->hint(), QStringLiteral("Leitor Desativado"));
            EXPECT_TRUE(e.DBEditCodigoBarra->readOnly());
            ASSERT_TRUE(e.B_CodigoBarra->enabled());
            ui::testing::click(e.B_CodigoBarra);
            EXPECT_FALSE(e.DBEditCodigoBarra->readOnly());
            EXPECT_EQ(e.activeControl(), e.DBEditCodigoBarra);
            ui::testing::typeAndLeave(e.DBEditCodigoBarra, kPacoteCheque);
            EXPECT_EQ(w->Q_Cheque_Pre->fieldByName(QStringLiteral("NUMERO_CONTA")).asString(), QStringLiteral("678901"));
            EXPECT_TRUE(e.DBEditCodigoBarra->readOnly()) << "locked again once left";
            // Leaving with unsaved data asks for confirmation. The answer No discards the cheque,
            // so the dataset is empty again when the second part has run.
            session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
            ui::testing::click(e.B_Sair);
        });
        ui::testing::click(d.SpeedButton1);
        // a port out of /dev: the opening error, and the field stays typeable
        estacao(QStringLiteral("S"), QStringLiteral("/tmp/leitor-falso"));
        // The row was added while the dialog was open, so the editor reads the station's settings
        // each time it opens. The answer must be ready before the click, since the error appears
        // as the editor opens its port.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Problemas ao abrir conexão com o leitor de CodBar!"));
        session->modal.once<EditorCheque>([&](EditorCheque& e) {
            EXPECT_FALSE(e.ComPort->isOpen());
            EXPECT_FALSE(e.B_CodigoBarra->enabled());
            EXPECT_FALSE(e.DBEditCodigoBarra->readOnly());
            session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
            ui::testing::click(e.B_Sair);
        });
        ui::testing::click(d.SpeedButton1);
        EXPECT_EQ(w->Q_Cheque_Pre->recordCount(), 0);
        ui::testing::click(d.B_Cancela);
    });
    ui::testing::click(w->b_baixar);
    EXPECT_EQ(cheques(), QString());
}

// Plays the serial reader from the other end of a pseudo-terminal. The packets go through the real
// port and the event loop into the open editor, in one piece, in halves, in pairs, too long and
// too short, and the last accepted one is saved.
TEST_F(ChequeTest, SerialReaderOnAPseudoTerminal)
{
    tests::PseudoTerminal leitor;
    ASSERT_TRUE(leitor.ok());
    estacao(QStringLiteral("S"), leitor.slavePath());
    // Each packet is framed by STX with "<" in front and ":" with ETX behind. The two pieces are
    // kept apart so that the test can send a start without its end.
    const QByteArray stx("\x02<"), etx(":\x03");
    ui::FormPtr<LiquidacaoCheque> w = abreJanela();
    marca(*w, {121});
    session->modal.once<DialogoCheque>([&](DialogoCheque& d) {
        session->modal.once<EditorCheque>([&](EditorCheque& e) {
            db::Dataset& c = *w->Q_Cheque_Pre;
            // Gives an empty string for a null code, so the waits below can poll it before the
            // first packet has arrived.
            const auto barra = [&c] {
                const db::Field& f = c.fieldByName(QStringLiteral("CODIGO_BARRA"));
                return f.isNull() ? QString() : f.asString();
            };
            ASSERT_TRUE(e.ComPort->isOpen());
            EXPECT_TRUE(e.ComLed1->lit());
            EXPECT_EQ(e.ComLed1->hint(), QStringLiteral("Leitor Ativado"));
            EXPECT_TRUE(e.DBEditCodigoBarra->readOnly());
            EXPECT_TRUE(e.B_CodigoBarra->enabled());
            // the station's line: 2 400 baud, one stop bit (the pseudo-terminal keeps eight data bits)
            const termios t = leitor.settings();
            EXPECT_EQ(cfgetispeed(&t), speed_t(B2400));
            EXPECT_FALSE(t.c_cflag & CSTOPB);
            // The data bits are read from the port object and not from the terminal, which keeps
            // eight whatever is asked for.
            EXPECT_EQ(e.ComPort->settings().dataBits, 7);

            // the reader's packet
            ASSERT_TRUE(leitor.send(stx + kPacoteCheque.toLatin1() + etx));
            // The port is read by the event loop, so the test has to run events until the code
            // appears. Checking right after the send would find the field still empty.
            ASSERT_TRUE(tests::runEventsUntil([&] { return !barra().isEmpty(); }));
            EXPECT_EQ(barra(), QStringLiteral("123456731234567890423456789017"));
            EXPECT_EQ(c.fieldByName(QStringLiteral("NUMERO_CHEQUE")).asString(), QStringLiteral("456789"));
            EXPECT_EQ(c.fieldByName(QStringLiteral("NUMERO_CONTA")).asString(), QStringLiteral("678901"));
            EXPECT_EQ(c.fieldByName(QStringLiteral("BANCO")).asString(), QStringLiteral("BANCO DO LEITOR"));

            // a packet split across two writes
            const QByteArray segundo = "98700010<2222222222>633333333335";
            // The first write ends after "98700010<2". Without its stop string the packet must
            // stay pending, and the code on the screen remains that of the previous one.
            ASSERT_TRUE(leitor.send(stx + segundo.left(10)));
            tests::runEventsFor(100);
            EXPECT_EQ(barra(), QStringLiteral("123456731234567890423456789017"));
            ASSERT_TRUE(leitor.send(segundo.mid(10) + etx));
            // The field already holds a code, so the wait looks for the new bank's digits and not
            // just for a text that isn't empty.
            ASSERT_TRUE(tests::runEventsUntil([&] { return barra().startsWith(QLatin1String("987")); }));
            EXPECT_EQ(c.fieldByName(QStringLiteral("CODIGO_BANCO")).value().toInt(), 987);
            EXPECT_EQ(c.fieldByName(QStringLiteral("CODIGO_AGENCIA")).asString(), QStringLiteral("0001"));

            // two packets in one write: both are read, the last one stays
            ASSERT_TRUE(leitor.send(stx + "11100020<4444444444>155555555550" + etx + stx + kPacoteCheque.toLatin1() + etx));
            ASSERT_TRUE(tests::runEventsUntil([&] { return barra().startsWith(QLatin1String("123")); }));

            // while another window is active the packet is ignored
            ui::Form outra(nullptr, QStringLiteral("F_Outra"));
            ui::testing::activate(outra);
            ASSERT_TRUE(leitor.send(stx + segundo + etx));
            // Nothing is expected to change here, so there is no condition to wait for. The events
            // run for a fixed time, long enough for the packet to be delivered and ignored.
            tests::runEventsFor(200);
            EXPECT_TRUE(barra().startsWith(QLatin1String("123")));
            outra.hide();
            // The editor must be the active window again, or the packets that follow would be
            // ignored as well.
            ui::testing::activate(e);

            // an overlong stream without its stop string is dropped; the next packet is read
            ASSERT_TRUE(leitor.send(stx + QByteArray(1100, '9')));
            tests::runEventsFor(100);
            // The stop string in front ends the overlong stream, so its digits don't mix with the
            // packet behind it. The code goes from 123 to 987, which shows that this packet was
            // read.
            ASSERT_TRUE(leitor.send(etx + stx + segundo + etx));
            ASSERT_TRUE(tests::runEventsUntil([&] { return barra().startsWith(QLatin1String("987")); }));

            // a 29-digit packet is refused and changes nothing
            session->dialogs.answer(ui::mrOk, QStringLiteral("Erro na leitura do cheque!"));
            ASSERT_TRUE(leitor.send(stx + "12345678<1234567890>12345678901" + etx));
            // A refused packet leaves the code as it is, so the wait watches the recorded messages
            // instead of the field.
            ASSERT_TRUE(tests::runEventsUntil([&] { return session->dialogs.messages().contains(QStringLiteral("Erro na leitura do cheque!")); }));
            EXPECT_TRUE(barra().startsWith(QLatin1String("987")));

            set(c, "VENCIMENTO_ORIGINAL", QDateTime(QDate::currentDate().addDays(15), QTime(0, 0)));
            set(c, "VENCIMENTO", QDateTime(QDate::currentDate().addDays(15), QTime(0, 0)));
            ui::testing::click(e.B_Grava);
        });
        ui::testing::click(d.SpeedButton1);
        ui::testing::click(d.B_OK);
    });
    ui::testing::click(w->b_baixar);
    // The saved code is the last accepted packet with its marks removed; the refused one after it
    // left no trace.
    EXPECT_EQ(value(QStringLiteral("SELECT codigo_barra FROM talmo_fin.cheque_pre")),
              QStringLiteral("987000102222222222633333333335"));
}

} // namespace
