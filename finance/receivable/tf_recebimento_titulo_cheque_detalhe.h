#pragma once
// "Detalhe Recebimento Cheque": one pre-dated cheque of a cheque receipt, the current row of the settlement
// window's cheque list. Bank, agency, account and cheque number come typed or from the cheque's CMC-7 line,
// read by a serial reader (the station's row of type "S") or by a reader that types into the bar-code
// field (type "L"). Its saves post and apply into the receipt's open transaction; the receipt dialog
// commits or rolls back.
#include "frame/bases/tf_detail_grid2.h"
#include "platform/sys/serial_port.h"

namespace sys {
class DataPacketSplitter;
}

namespace ui {
class Control;
class DBDateEdit;
class DBEdit;
class DBText;
class Label;
class Lamp;
class SpeedButton;
} // namespace ui

namespace finance {

class TF_Recebimento_Titulo;
class TF_Recebimento_Titulo_Cheque;

// The parts of a CMC-7 line once the marks ! : < > ? Ç ç are taken out; ok false unless 30 digits remain and
// the three check digits of its fields (modulo 10, digits 8, 19 and 30) hold.
struct LinhaCmc7 {
    bool ok = false;
    QString banco;   // digits 1-3
    QString agencia; // 4-7
    QString cheque;  // 12-17
    QString conta;   // 24-29
    QString linha;   // the 30 digits
};
LinhaCmc7 LeLinhaCmc7(const QString& texto);

// A field of the cheque receipt editable (window colour) or read-only (button face).
void travaCampoCheque(ui::Control* campo, bool editavel);

class TF_Recebimento_Titulo_Cheque_Detalhe : public frame::TF_DetailGrid2 {
public:
    TF_Recebimento_Titulo_Cheque_Detalhe(TF_Recebimento_Titulo* liquidacao, TF_Recebimento_Titulo_Cheque* dialogo);
    ~TF_Recebimento_Titulo_Cheque_Detalhe() override;

    TF_Recebimento_Titulo* F_Liquidacao;
    TF_Recebimento_Titulo_Cheque* F_Dialogo;
    int utiliza_leitor_cheque = 0;
    bool mostra_valor = false;
    QString Tipo_Leitor;

    ui::DBEdit* DBEdit1;        // CODIGO_BANCO
    ui::SpeedButton* b_banco;
    ui::DBText* txtBanco;       // BANCO
    ui::DBEdit* DBEdit2;        // CODIGO_AGENCIA
    ui::DBEdit* DBEdit3;        // NUMERO_CONTA
    ui::DBEdit* DBEdit4;        // NUMERO_CHEQUE
    ui::DBEdit* DBEditCodigoBarra; // CODIGO_BARRA
    ui::SpeedButton* B_CodigoBarra;
    ui::SpeedButton* B_Porta;   // "Configurar"
    ui::Lamp* ComLed1;
    ui::DBEdit* DBEdit5;        // CODIGO_ESPECIE
    ui::SpeedButton* B_Especie;
    ui::DBText* txtEspecie;     // DESCRICAO_ESPECIE
    ui::DBDateEdit* DBEditVencimentoOriginal;
    ui::DBDateEdit* DBEditVencimento;
    ui::DBText* txtCliente;     // CODIGO_CLIENTE
    ui::Label* lblCliente;      // the client's name
    ui::Label* lblEmpenho;      // "Empenho" or "Conta Contábil"
    ui::DBText* txtCodigoEmpenho;
    ui::DBText* txtEmpenho;     // EMPENHO
    ui::DBEdit* DBEdit6;        // NUMERO_COBRANCA
    ui::DBEdit* DBEdit7;        // PORTADOR
    ui::DBEdit* DBEdit8;        // VALOR
    sys::SerialPort* ComPort;
    sys::DataPacketSplitter* ComDataPacket1;

    void FormShow() override;
    void B_GravaClick() override;
    void B_NovoClick() override;
    void ConfiguraLeitor();
    // A packet of the reader, or a typed line: handled only while this editor is the active window.
    void ComDataPacket1Packet(const QString& Str);
    void DBEditCodigoBarraEnter();
    void DBEditCodigoBarraExit();
    void B_CodigoBarraClick();
    void B_PortaClick();
    void DBEdit1Exit();
    void b_bancoClick();
    void DBEdit5Exit();
    void B_EspecieClick();
    void DBEditVencimentoOriginalExit();
    void DBEditVencimentoExit();

private:
    void trataLinha(const QString& texto);
    void editaCheque();
    void lampada(bool aberta);
    QString codigoBarraAoEntrar_;
};

} // namespace finance
