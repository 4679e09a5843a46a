/*
 * Edits one cheque of a receipt in the current row of Q_Cheque_Pre, typed by hand or filled from
 * the cheque's CMC-7 line. FormShow prefills a new row, refreshes the looked-up names, makes sure
 * the receipt's transaction is open and then decides which fields are locked, depending on the
 * reader. Serial packets and typed bar codes meet in trataLinha, which accepts a line only after
 * LeLinhaCmc7 has checked it and then writes its parts into the row. Refusals show a message and
 * raise ui::Abort, so the steps after them do not run.
 */
#include "finance/receivable/tf_recebimento_titulo_cheque_detalhe.h"
#include "frame/routines/check_digits.h"
#include "finance/common/bank_lookup.h"
#include "finance/common/campos_editor.h"
#include "finance/common/leitor_serial.h"
#include "finance/receivable/tf_recebimento_titulo.h"
#include "finance/receivable/tf_recebimento_titulo_cheque.h"
#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/file_routines.h"
#include "frame/search/tf_pesquisa_global.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/types.h"
#include "platform/sys/data_packet.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_text.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/lamp.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/serial_port_dialog.h"
#include "platform/ui/speed_button.h"
#include <stdexcept>

namespace finance {

namespace {

// Used both for a line that LeLinhaCmc7 refuses and for a failure while its parts are being
// written to the row.
const QString kErroLeituraCheque = QStringLiteral("Erro na leitura do cheque!");
const QString kErroLeitorCheque = QStringLiteral(
    "Problemas ao abrir conexão com o leitor de CodBar!\rVerifique as suas configurações no cadastro de parâmetros "
    "ou no botão \"Leitor\" desta Tela!");
// Shared by the exits of both due date fields; the comparison is with the workstation's current
// date, and today itself is accepted.
const QString kVencimentoCheque = QStringLiteral("Data de vencimento não pode ser menor que a data atual!");

} // namespace

void travaCampoCheque(ui::Control* campo, bool editavel)
{
    // Read-only state and colour change together, so a field never looks open while it is locked.
    // DBEditCodigoBarraExit relies on the read-only state to know whether the text could have been
    // typed.
    campo->setReadOnly(!editavel);
    campo->setColor(editavel ? corEditavel() : corTravado());
}

// Cleans the line, then tests length, digits and check digits in that order, and cuts out the
// parts only when all hold. Each early return hands back the untouched result, with ok false and
// the strings empty, so callers must test ok first.
LinhaCmc7 LeLinhaCmc7(const QString& texto)
{
    QString linha = texto;
    for (QChar marca : QStringLiteral("!:<>?Çç"))
        linha.remove(marca);
    // Drops blanks and line ends around the code, such as those a reader may send after it. A
    // blank left inside is not removed and makes the digit test fail.
    linha = linha.trimmed();
    LinhaCmc7 l;
    // The length must be settled before the check digits: confere reads fixed positions up to
    // index 29.
    if (linha.size() != 30)
        return l;
    for (QChar c : linha)
        if (c < u'0' || c > u'9')
            return l;
    // each field's check digit (modulo 10): 19 over 1-7 (bank, agency), 8 over 9-18 (clearing, number,
    // kind), 30 over 20-29 (account); a misread digit breaks one of them
    const auto confere = [&linha](int inicio, int tamanho, int digito) {
        // Arguments are zero-based, unlike the positions in the comment above: confere(0, 7, 18)
        // computes the digit over indexes 0 to 6 and compares it with the one at index 18.
        return frame::CalculaDV(linha.mid(inicio, tamanho), 10) == linha.at(digito).digitValue();
    };
    // The first two check digits sit crosswise: the one for bank and agency comes after the second
    // group, and the one for the second group sits at index 7, right after the agency.
    if (!confere(0, 7, 18) || !confere(8, 10, 7) || !confere(19, 10, 29))
        return l;
    l.ok = true;
    // Zero-based cuts: a line starting with 0011234 gives bank "001" and agency "1234". The
    // clearing digits (8 to 10) and the kind (17) are not kept apart, and of the ten account
    // digits only the last six are, so 0000123456 becomes "123456".
    l.banco = linha.mid(0, 3);
    l.agencia = linha.mid(3, 4);
    l.cheque = linha.mid(11, 6);
    l.conta = linha.mid(23, 6);
    l.linha = linha;
    return l;
}

TF_Recebimento_Titulo_Cheque_Detalhe::TF_Recebimento_Titulo_Cheque_Detalhe(TF_Recebimento_Titulo* liquidacao,
                                                                           TF_Recebimento_Titulo_Cheque* dialogo)
    : frame::TF_DetailGrid2(dialogo, QStringLiteral("F_Recebimento_Titulo_Cheque_Detalhe"))
    , F_Liquidacao(liquidacao)
    , F_Dialogo(dialogo)
{
    setCaption(QStringLiteral("Detalhe Recebimento Cheque"));
    // Saves have to join the transaction held by the receipt dialog; if they were committed on
    // their own, its "&Cancela" could no longer undo the cheques.
    SaveInOpenTransaction = true;
    db::DataSource* ds = liquidacao->DS_Cheque_Pre;
    auto* corpo = new ui::Panel(this, QStringLiteral("Panel1"));
    corpo->setAlign(ui::Align::Client);
    corpo->setBevelOuter(ui::Bevel::None);
    corpo->setMargins(8);
    const auto botao = [corpo](const char* nome, const QString& texto) {
        return new ui::SpeedButton(corpo, QLatin1String(nome), texto);
    };

    rotuloCampo(corpo, "lblLeitor", QStringLiteral("Código de Barras"), 120);
    DBEditCodigoBarra = campoEdit(corpo, "DBEditCodigoBarra", "CODIGO_BARRA", ds, 260);
    DBEditCodigoBarra->setMaxLength(60);
    // Enter and exit work as a pair: the first remembers the text, the second compares against it
    // to see whether a new code came in.
    DBEditCodigoBarra->onEnter = [this] { DBEditCodigoBarraEnter(); };
    DBEditCodigoBarra->onExit = [this] { DBEditCodigoBarraExit(); };
    B_CodigoBarra = botao("B_CodigoBarra", QStringLiteral("..."));
    B_CodigoBarra->setHint(QStringLiteral("Digitar o código de barras"));
    B_CodigoBarra->onClick = [this] { B_CodigoBarraClick(); };
    B_Porta = botao("B_Porta", QStringLiteral("Configurar"));
    B_Porta->onClick = [this] { B_PortaClick(); };
    ComLed1 = new ui::Lamp(corpo, QStringLiteral("ComLed1"));
    ComLed1->setHint(QStringLiteral("Leitor Desativado"));
    corpo->addSpace();
    corpo->newRow();
    rotuloCampo(corpo, "lblBanco", QStringLiteral("Banco"), 120);
    DBEdit1 = campoEdit(corpo, "DBEdit1", "CODIGO_BANCO", ds, 60);
    DBEdit1->onExit = [this] { DBEdit1Exit(); };
    // F3 searches even while the button is disabled
    DBEdit1->onKeyDown = [this](int& key, ui::ShiftState) {
        if (key == ui::VK_F3)
            b_bancoClick();
    };
    b_banco = botao("b_banco", QStringLiteral("..."));
    b_banco->onClick = [this] { b_bancoClick(); };
    txtBanco = campoTexto(corpo, "txtBanco", "BANCO", ds, 300);
    corpo->addSpace();
    corpo->newRow();
    rotuloCampo(corpo, "lblAgencia", QStringLiteral("Agência"), 120);
    DBEdit2 = campoEdit(corpo, "DBEdit2", "CODIGO_AGENCIA", ds, 70);
    rotuloCampo(corpo, "lblConta", QStringLiteral("Conta"));
    DBEdit3 = campoEdit(corpo, "DBEdit3", "NUMERO_CONTA", ds, 90);
    rotuloCampo(corpo, "lblCheque", QStringLiteral("Cheque"));
    DBEdit4 = campoEdit(corpo, "DBEdit4", "NUMERO_CHEQUE", ds, 90);
    corpo->addSpace();
    corpo->newRow();
    rotuloCampo(corpo, "lblEspecie", QStringLiteral("Espécie"), 120);
    DBEdit5 = campoEdit(corpo, "DBEdit5", "CODIGO_ESPECIE", ds, 60);
    DBEdit5->onExit = [this] { DBEdit5Exit(); };
    DBEdit5->onKeyDown = [this](int& key, ui::ShiftState) { frame::runSearchOnF3(key, B_Especie); };
    B_Especie = botao("B_Especie", QStringLiteral("..."));
    B_Especie->onClick = [this] { B_EspecieClick(); };
    txtEspecie = campoTexto(corpo, "txtEspecie", "DESCRICAO_ESPECIE", ds, 300);
    corpo->addSpace();
    corpo->newRow();
    rotuloCampo(corpo, "lblVencimentoOriginal", QStringLiteral("Vencimento Original"), 120);
    DBEditVencimentoOriginal = campoData(corpo, "DBEditVencimentoOriginal", "VENCIMENTO_ORIGINAL", ds);
    DBEditVencimentoOriginal->onExit = [this] { DBEditVencimentoOriginalExit(); };
    rotuloCampo(corpo, "lblVencimento", QStringLiteral("Vencimento"));
    DBEditVencimento = campoData(corpo, "DBEditVencimento", "VENCIMENTO", ds);
    DBEditVencimento->onExit = [this] { DBEditVencimentoExit(); };
    corpo->addSpace();
    corpo->newRow();
    rotuloCampo(corpo, "lblClienteTitulo", QStringLiteral("Cliente"), 120);
    txtCliente = campoTexto(corpo, "txtCliente", "CODIGO_CLIENTE", ds, 70);
    lblCliente = rotuloCampo(corpo, "lblCliente", QString(), 320);
    corpo->addSpace();
    corpo->newRow();
    lblEmpenho = rotuloCampo(corpo, "lblEmpenho", QStringLiteral("Empenho"), 120);
    txtCodigoEmpenho = campoTexto(corpo, "txtCodigoEmpenho", "CODIGO_EMPENHO", ds, 70);
    txtEmpenho = campoTexto(corpo, "txtEmpenho", "EMPENHO", ds, 320);
    corpo->addSpace();
    corpo->newRow();
    rotuloCampo(corpo, "lblCobranca", QStringLiteral("Nº Cobrança"), 120);
    DBEdit6 = campoEdit(corpo, "DBEdit6", "NUMERO_COBRANCA", ds, 90);
    rotuloCampo(corpo, "lblPortador", QStringLiteral("Portador"));
    DBEdit7 = campoEdit(corpo, "DBEdit7", "PORTADOR", ds, 220);
    DBEdit7->setMaxLength(100);
    corpo->addSpace();
    corpo->newRow();
    rotuloCampo(corpo, "lblValor", QStringLiteral("Valor"), 120);
    DBEdit8 = campoEdit(corpo, "DBEdit8", "VALOR", ds, 120);
    corpo->addSpace();
    FirstTabField = DBEdit1;

    ComPort = new sys::SerialPort(this);
    sys::SerialSettings s;
    // Only a starting value: for a station with a serial reader, ConfiguraLeitor applies the
    // station's parameters over these settings before it opens the port.
    s.portName = QStringLiteral("/dev/ttyS1");
    ComPort->setSettings(s);
    ComDataPacket1 = new sys::DataPacketSplitter(this);
    ComDataPacket1->setMaxBufferSize(1024);
    ComDataPacket1->attach(ComPort);
    // The lamp follows the port's own signal, so no method that opens or closes the port has to
    // update it.
    QObject::connect(ComPort, &sys::SerialPort::opened, this, [this](bool aberta) { lampada(aberta); });
    QObject::connect(ComDataPacket1, &sys::DataPacketSplitter::packet, this, [this](const QByteArray& p) {
        // a packet arrives outside any user action: its refusals end here
        try {
            // Latin-1 turns each byte into exactly one character, so the marks Ç and ç sent as
            // single bytes arrive intact and LeLinhaCmc7 can remove them. An Abort is swallowed
            // silently because its message has already been shown; other exceptions are shown
            // here, since they must not escape into Qt's event loop.
            ComDataPacket1Packet(QString::fromLatin1(p));
        } catch (const ui::Abort&) {
        } catch (const std::exception& e) {
            ui::messageDlg(QString::fromUtf8(e.what()), ui::mtError, ui::mbOK);
        }
    });
    setSize(620, 0);
}

// Closing here, while the lamp and this object's members still exist, lets any signal raised by
// the close be handled normally.
TF_Recebimento_Titulo_Cheque_Detalhe::~TF_Recebimento_Titulo_Cheque_Detalhe() { ComPort->close(); }

void TF_Recebimento_Titulo_Cheque_Detalhe::lampada(bool aberta)
{
    ComLed1->setLit(aberta);
    ComLed1->setHint(aberta ? QStringLiteral("Leitor Ativado") : QStringLiteral("Leitor Desativado"));
}

// Call before writing a field. Only a row at rest is put into edit; a row being inserted or edited
// stays as it is, so a new cheque keeps its Insert state, which the due date and bar code checks
// depend on.
void TF_Recebimento_Titulo_Cheque_Detalhe::editaCheque()
{
    db::Query& c = *F_Liquidacao->Q_Cheque_Pre;
    if (c.state() == db::DatasetState::Browse)
        c.edit();
}

// The order matters: the prefill comes first because the name lookups read the client and
// commitment codes it writes, and the limit on cheques comes before the transaction and the
// reader, because it may close the editor and return.
void TF_Recebimento_Titulo_Cheque_Detalhe::FormShow()
{
    TF_DetailGrid2::FormShow();
    lblEmpenho->setCaption(frame::ValorConfiguracao(QStringLiteral("PLANO_CONTAS_UNIFICADO")).toInt() != 0
                               ? QStringLiteral("Conta Contábil")
                               : QStringLiteral("Empenho"));
    db::Query& c = *F_Liquidacao->Q_Cheque_Pre;
    db::Query& w = *F_Liquidacao->Q_Recebimento_Titulo;
    const bool inserindo = c.state() == db::DatasetState::Insert;
    // A new cheque takes client and commitment from the current work row. The editor opened on an
    // existing cheque (operacao "A") skips this and keeps its own values.
    if (F_Dialogo->operacao == QLatin1String("N") && w.active() && !w.isEmpty()) {
        editaCheque();
        c.fieldByName(QStringLiteral("CODIGO_CLIENTE")).setValue(w.fieldByName(QStringLiteral("CODIGO_CLIENTE")).value());
        c.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(w.fieldByName(QStringLiteral("CODIGO_EMPENHO")).value());
        c.fieldByName(QStringLiteral("NUMERO_COBRANCA")).setValue(qint64(0));
        // Proposes the full net total of the work rows as the cheque's value, only when the opener
        // asked for it through mostra_valor.
        if (mostra_valor)
            c.fieldByName(QStringLiteral("VALOR")).setAsDecimal(F_Dialogo->totalRecebimentos());
    }
    // An empty list at rest has no row to read or write, so the lookups run only with a row
    // present or one being inserted or edited.
    if (c.active() && (c.state() != db::DatasetState::Browse || !c.isEmpty())) {
        const QVariant empenho = frame::BuscaValorCampo(QStringLiteral("TALMO_GER.EMPENHO"), QStringLiteral("DESCRICAO"),
                                                        QStringLiteral("CODIGO_EMPENHO"), QString(),
                                                        c.fieldByName(QStringLiteral("CODIGO_EMPENHO")).value());
        db::Field& e = c.fieldByName(QStringLiteral("EMPENHO"));
        // Writes only on a real difference: one side null and the other not, or two values that
        // differ. Without this test, merely opening a saved cheque would put its row into edit.
        if (db::isNull(empenho) != e.isNull() || (!e.isNull() && e.value() != empenho)) {
            editaCheque();
            e.setValue(empenho);
        }
        const QVariant cliente = frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.CLIENTE"), QStringLiteral("RAZAO_SOCIAL"),
                                                        QStringLiteral("CODIGO_CLIENTE"), QString(),
                                                        c.fieldByName(QStringLiteral("CODIGO_CLIENTE")).value());
        // The label is not bound to the dataset, so it has to be set by hand here and cleared by
        // the save methods.
        lblCliente->setCaption(db::isNull(cliente) ? QString() : cliente.toString());
        // the cheque list's "Sacado"
        db::Field& sacado = c.fieldByName(QStringLiteral("CLIENTE"));
        if (db::isNull(cliente) != sacado.isNull() || (!sacado.isNull() && sacado.value() != cliente)) {
            editaCheque();
            sacado.setValue(cliente);
        }
    }
    const int titulos = w.active() ? w.recordCount() : 0;
    // With one title any number of cheques may be added. With three titles and one cheque already
    // inserted, a further new row is cancelled and the editor closes, while an existing cheque can
    // still be opened, but with B_Novo disabled.
    if (titulos < 2 || F_Liquidacao->v_total_cheques_inserido < 1) {
        F_Dialogo->SpeedButton1->setEnabled(F_Dialogo->operacao_cheque == QLatin1String("N"));
        B_Novo->setEnabled(true);
    } else if (inserindo) {
        // a receipt of several titles takes one cheque
        c.cancelUpdates();
        F_Dialogo->SpeedButton1->setEnabled(false);
        close();
        return;
    } else {
        B_Novo->setEnabled(false);
    }
    // the cheques are written in the receipt's transaction: the receipt window begins it and ends it
    F_Dialogo->emOperacao(nullptr);

    utiliza_leitor_cheque = frame::ValorConfiguracao(QStringLiteral("UTILIZA_LEITOR_CHEQUE")).toInt();
    // With the reader in use, bank, agency, account and cheque number are locked and take their
    // values from the line read. Without it those four are typed and the bar code field is the
    // locked one.
    const bool leitor = utiliza_leitor_cheque == 1;
    B_Porta->setVisible(leitor);
    ComLed1->setVisible(leitor);
    for (ui::Control* campo : std::initializer_list<ui::Control*>{DBEdit1, DBEdit2, DBEdit3, DBEdit4})
        travaCampoCheque(campo, !leitor);
    b_banco->setEnabled(!leitor);
    if (!leitor) {
        travaCampoCheque(DBEditCodigoBarra, false);
        B_CodigoBarra->setEnabled(false);
        return;
    }
    try {
        ConfiguraLeitor();
        // A type "L" reader types into the field, so it stays open and the button is not needed.
        // Otherwise the field starts locked and the button opens it for typing the code by hand.
        const bool digita = Tipo_Leitor == QLatin1String("L");
        travaCampoCheque(DBEditCodigoBarra, digita);
        B_CodigoBarra->setEnabled(!digita);
    } catch (...) {
        // Falls back to typing when the reader cannot be set up; ConfiguraLeitor has already shown
        // the message. The button must be disabled as well, because DBEditCodigoBarraExit locks
        // the field again whenever the button is enabled.
        B_CodigoBarra->setEnabled(false);
        travaCampoCheque(DBEditCodigoBarra, true);
    }
    if (DBEditCodigoBarra->canFocus())
        DBEditCodigoBarra->setFocus();
}

// Reads the station's reader parameters and opens the serial port only for type "S"; for other
// types it just records the type. Every standard exception ends in the same message and is thrown
// again, so that FormShow can switch to typing.
void TF_Recebimento_Titulo_Cheque_Detalhe::ConfiguraLeitor()
{
    // Cleared first, so a failed parameter lookup does not leave the type of an earlier call
    // behind.
    Tipo_Leitor.clear();
    try {
        const ParametroLeitor p = LeParametroLeitor(frame::EmpresaAtual(), frame::NomeEstacao().toUpper());
        Tipo_Leitor = p.tipoLeitor;
        if (!p.existe || Tipo_Leitor != QLatin1String("S"))
            return;
        // The port is closed before its settings change and opened again at the end, so showing
        // the editor a second time starts from a closed port.
        ComPort->close();
        sys::SerialSettings s = ComPort->settings();
        if (!AplicaParametroLeitor(p, s))
            throw std::runtime_error("porta recusada");
        ComPort->setSettings(s);
        // A packet is framed by STX and "<" at the start and ":" and ETX at the end. Both visible
        // characters are among the marks LeLinhaCmc7 takes out.
        ComDataPacket1->setStartString(QByteArray("\x02<"));
        ComDataPacket1->setStopString(QByteArray(":\x03"));
        QString motivo;
        if (!ComPort->open(&motivo))
            throw std::runtime_error(motivo.toStdString());
    } catch (const std::exception&) {
        ui::messageDlg(kErroLeitorCheque, ui::mtError, ui::mbOK);
        throw;
    }
}

void TF_Recebimento_Titulo_Cheque_Detalhe::ComDataPacket1Packet(const QString& Str)
{
    // Either test is enough to accept the packet; it is dropped without a message only when both
    // say that another window is in use.
    if (!isActiveWindow() && ui::Application::instance().activeForm() != this)
        return;
    trataLinha(Str);
}

// Parses before touching the dataset, so an unreadable line leaves the row unchanged. A refusal
// leaves through ui::abort, which DBEditCodigoBarraExit catches to restore the earlier code.
void TF_Recebimento_Titulo_Cheque_Detalhe::trataLinha(const QString& texto)
{
    const LinhaCmc7 l = LeLinhaCmc7(texto);
    if (!l.ok) {
        ui::messageDlg(kErroLeituraCheque, ui::mtError, ui::mbOK);
        ui::abort();
    }
    db::Query& c = *F_Liquidacao->Q_Cheque_Pre;
    try {
        editaCheque();
        // The bank is stored as a number, "001" becoming 1, while agency, cheque and account stay
        // text and keep their leading zeros. DBEdit1Exit must follow this line because it looks up
        // the bank name from the field just set.
        c.fieldByName(QStringLiteral("CODIGO_BANCO")).setValue(l.banco.toInt());
        DBEdit1Exit();
        c.fieldByName(QStringLiteral("CODIGO_AGENCIA")).setValue(l.agencia);
        c.fieldByName(QStringLiteral("NUMERO_CHEQUE")).setValue(l.cheque);
        c.fieldByName(QStringLiteral("NUMERO_CONTA")).setValue(l.conta);
        // Stores the cleaned 30 digits instead of the raw text with its marks, which is what the
        // length check in DBEditCodigoBarraExit expects.
        c.fieldByName(QStringLiteral("CODIGO_BARRA")).setValue(l.linha);
    } catch (const ui::Abort&) {
        // Passed on as it is: whoever raised it has dealt with the message, and a second one would
        // be shown otherwise.
        throw;
    } catch (const std::exception&) {
        ui::messageDlg(kErroLeituraCheque, ui::mtError, ui::mbOK);
        ui::abort();
    }
    // a date edit answers canFocus() false (its box takes the focus through a proxy): its own state says
    if (DBEditVencimentoOriginal->enabled() && DBEditVencimentoOriginal->isVisible())
        DBEditVencimentoOriginal->setFocus();
}

void TF_Recebimento_Titulo_Cheque_Detalhe::DBEditCodigoBarraEnter() { codigoBarraAoEntrar_ = DBEditCodigoBarra->text(); }

void TF_Recebimento_Titulo_Cheque_Detalhe::DBEditCodigoBarraExit()
{
    db::Query& c = *F_Liquidacao->Q_Cheque_Pre;
    const QString texto = DBEditCodigoBarra->text();
    const bool mudou = texto != codigoBarraAoEntrar_;
    // The line is parsed only if it was typed now: reader in use, field open, text changed and not
    // blank. Passing through the field with an old code does not overwrite the bank, agency,
    // account or number.
    if (utiliza_leitor_cheque == 1 && !DBEditCodigoBarra->readOnly() && mudou && !texto.trimmed().isEmpty()) {
        try {
            trataLinha(texto);
        } catch (const ui::Abort&) {
            // a line refused changes nothing: the code read before comes back
            editaCheque();
            // An empty earlier code goes back as null, not as an empty string, so the field
            // returns to having no value.
            c.fieldByName(QStringLiteral("CODIGO_BARRA"))
                .setValue(codigoBarraAoEntrar_.isEmpty() ? QVariant() : QVariant(codigoBarraAoEntrar_));
            if (DBEditCodigoBarra->canFocus())
                DBEditCodigoBarra->setFocus();
            throw;
        }
    }
    // Read from the dataset and not from the editor, because trataLinha may just have replaced the
    // typed text with the cleaned digits.
    const db::Field& f = c.fieldByName(QStringLiteral("CODIGO_BARRA"));
    const QString codigo = f.isNull() ? QString() : f.asString();
    // a new cheque, or a changed code of one already saved
    if ((c.state() == db::DatasetState::Insert || mudou) && !codigo.isEmpty() && codigo.size() != 30) {
        ui::messageDlg(QStringLiteral("Quantidade de caracteres inválida para o código de barras !"), ui::mtError, ui::mbOK);
        if (DBEditCodigoBarra->canFocus())
            DBEditCodigoBarra->setFocus();
        ui::abort();
    }
    // The accepted code becomes the new reference, so a further exit without changes does not
    // parse it again.
    codigoBarraAoEntrar_ = codigo;
    if (B_CodigoBarra->enabled())
        travaCampoCheque(DBEditCodigoBarra, false);
}

void TF_Recebimento_Titulo_Cheque_Detalhe::B_CodigoBarraClick()
{
    // Opens the field for one entry: the button stays enabled, so the next accepted exit locks it
    // again.
    travaCampoCheque(DBEditCodigoBarra, true);
    if (DBEditCodigoBarra->canFocus())
        DBEditCodigoBarra->setFocus();
}

void TF_Recebimento_Titulo_Cheque_Detalhe::B_PortaClick()
{
    try {
        ComPort->close();
        sys::SerialSettings s = ComPort->settings();
        // A cancelled dialog keeps the previous settings, and the port is opened again in both
        // cases. The choice is applied to the port object; the next ConfiguraLeitor for a type "S"
        // station applies the station's parameters over it.
        if (ui::SerialPortDialog::execute(s, this))
            ComPort->setSettings(s);
        if (!ComPort->isOpen())
            ComPort->open();
    } catch (const ui::Abort&) {
    } catch (const std::exception&) {
    }
}

// ---- bank and species

void TF_Recebimento_Titulo_Cheque_Detalhe::DBEdit1Exit()
{
    db::Query& c = *F_Liquidacao->Q_Cheque_Pre;
    if (!c.active())
        return;
    // Also called by trataLinha and b_bancoClick after they set the code, since a value written by
    // code does not make the user leave the field.
    const QVariant nome = NomeBanco(c.fieldByName(QStringLiteral("CODIGO_BANCO")).value());
    db::Field& f = c.fieldByName(QStringLiteral("BANCO"));
    // Nothing to do when both names are null or both are equal; this keeps a row at rest from
    // entering edit when the user only tabs through.
    if (db::isNull(nome) == f.isNull() && (f.isNull() || f.value() == nome))
        return;
    editaCheque();
    f.setValue(nome);
}

void TF_Recebimento_Titulo_Cheque_Detalhe::b_bancoClick()
{
    const QVariant codigo = PesquisaBanco(QString(), QStringLiteral("Banco"), QStringLiteral("Código"));
    // Null means nothing was chosen, and the cheque keeps its bank.
    if (db::isNull(codigo))
        return;
    editaCheque();
    F_Liquidacao->Q_Cheque_Pre->fieldByName(QStringLiteral("CODIGO_BANCO")).setValue(codigo);
    DBEdit1Exit();
    if (DBEdit1->canFocus())
        DBEdit1->setFocus();
}

// Keeps DESCRICAO_ESPECIE in step with the species code, writing only when the description found
// differs from the one in the row. A code without a match clears the description.
void TF_Recebimento_Titulo_Cheque_Detalhe::DBEdit5Exit()
{
    db::Query& c = *F_Liquidacao->Q_Cheque_Pre;
    if (!c.active())
        return;
    const QVariant descricao = frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.ESPECIE_TITULO"), QStringLiteral("DESCRICAO"),
                                                      QStringLiteral("CODIGO_ESPECIE"), QString(),
                                                      c.fieldByName(QStringLiteral("CODIGO_ESPECIE")).value());
    db::Field& f = c.fieldByName(QStringLiteral("DESCRICAO_ESPECIE"));
    if (db::isNull(descricao) == f.isNull() && (f.isNull() || f.value() == descricao))
        return;
    editaCheque();
    f.setValue(descricao);
}

void TF_Recebimento_Titulo_Cheque_Detalhe::B_EspecieClick()
{
    if (!frame::F_PesquisaGlobal)
        throw std::runtime_error("A janela TF_PesquisaGlobal não está disponível.");
    frame::TF_PesquisaGlobal& p = *frame::F_PesquisaGlobal;
    // The search window is a shared global, so its query, result column and search mode are all
    // set again before it opens.
    p.Query->close();
    p.Query->setSql(QStringLiteral("SELECT DESCRICAO \"Descrição\", CODIGO_ESPECIE \"Código\"\n"
                                   "  FROM TALMO_FIN.ESPECIE_TITULO\n"
                                   " ORDER BY DESCRICAO"));
    // Counted from one: the second selected column, CODIGO_ESPECIE, is what Open returns, while
    // the user sees the list ordered by description.
    p.ResultField = 2;
    p.WordSearch = false;
    const QVariant escolhido = p.Open();
    if (db::isNull(escolhido))
        return;
    editaCheque();
    F_Liquidacao->Q_Cheque_Pre->fieldByName(QStringLiteral("CODIGO_ESPECIE")).setValue(escolhido);
    DBEdit5Exit();
}

// ---- due dates

void TF_Recebimento_Titulo_Cheque_Detalhe::DBEditVencimentoOriginalExit()
{
    db::Query& c = *F_Liquidacao->Q_Cheque_Pre;
    // Only a cheque being inserted is checked and copied; one already saved may have an original
    // due date in the past.
    if (c.state() != db::DatasetState::Insert)
        return;
    const QDate d = DBEditVencimentoOriginal->date();
    if (d.isValid() && d < QDate::currentDate()) {
        ui::messageDlg(kVencimentoCheque, ui::mtError, ui::mbOK);
        if (DBEditVencimentoOriginal->isVisible())
            DBEditVencimentoOriginal->setFocus();
        ui::abort();
    }
    // Each exit during insertion copies the original date into VENCIMENTO at midnight, replacing a
    // due date changed before. An empty date clears it. The user can then move to VENCIMENTO and
    // set a different day.
    c.fieldByName(QStringLiteral("VENCIMENTO")).setValue(d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant());
}

void TF_Recebimento_Titulo_Cheque_Detalhe::DBEditVencimentoExit()
{
    // Unlike the original date, this one is checked in every dataset state, so a saved cheque
    // whose due date has passed is also refused on leaving the field. An empty date is accepted.
    const QDate d = DBEditVencimento->date();
    if (d.isValid() && d < QDate::currentDate()) {
        ui::messageDlg(kVencimentoCheque, ui::mtError, ui::mbOK);
        if (DBEditVencimento->isVisible())
            DBEditVencimento->setFocus();
        ui::abort();
    }
}

// ---- saving

void TF_Recebimento_Titulo_Cheque_Detalhe::B_GravaClick()
{
    TF_DetailGrid2::B_GravaClick();
    // Reached only if the save did not throw; after a refused save the client's name stays on
    // screen with the row.
    lblCliente->setCaption(QString());
}

void TF_Recebimento_Titulo_Cheque_Detalhe::B_NovoClick()
{
    // The current cheque is saved first, and an exception there stops everything before a new row
    // exists.
    Grava();
    lblCliente->setCaption(QString());
    // Must be set before onShow runs, since the prefill of client, commitment and value depends on
    // "N". The window is already visible, so the event is fired by hand to prepare the new row as
    // on a first opening.
    F_Dialogo->operacao = QStringLiteral("N");
    Novo();
    if (onShow)
        onShow();
}

} // namespace finance
