// The Bradesco tab (bank 237 (CNAB 240)): launch form, value, favoured party and account, slip entry.
#include "finance/common/campos_editor.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "platform/db/data_source.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include <utility>

namespace finance {

void TF_Titulo_Pagar_Detalhe_Modalidade::criaTabBradescoCnab240()
{
    ui::TabSheet* t = TabBradescoCNAB240 = criaAba("TabBradescoCNAB240", "Bradesco");
    criaFormaLancamento(t, "cbFormaLancBradesco");
    criaFavorecido(t, QStringLiteral("Bradesco"), "dbtCodBancoFornBradesco", "psqBancoBradesco");
    criaBoleto(t, "TabBradescoCNAB240");
    pgFormaLancBradesco = new ui::PageControl(t, QStringLiteral("pgFormaLancBradesco"));
    pgFormaLancBradesco->setAlign(ui::Align::Client);
    for (const auto& [nome, legenda] : {std::pair{"TabCreditoCCBradesco", "Crédito"},
                                        std::pair{"TabDupBancariaBradesco", "Boleto"},
                                        std::pair{"TabTributoBradesco", "Tributo"},
                                        std::pair{"TabIpvaBradeco", "IPVA / DPVAT / Licenciamento"},
                                        std::pair{"TabContasTributosComCodigoBarras", "Contas e Tributos com Código de Barras"}})
        new ui::TabSheet(pgFormaLancBradesco, QLatin1String(nome), QString::fromUtf8(legenda));
    criaContasTributos(find<ui::TabSheet>(QStringLiteral("TabContasTributosComCodigoBarras")), 237);
    TabPix = new ui::TabSheet(pgFormaLancBradesco, QStringLiteral("TabPix"), QStringLiteral("Pix"));
    auto* tipoChave = new ui::DBRadioGroup(TabPix, QStringLiteral("cxDBRG_tipo_chave_pix"), QStringLiteral("Tipo da Chave"));
    tipoChave->setItems({QStringLiteral("Telefone"), QStringLiteral("E-mail"), QStringLiteral("CPF/CNPJ"),
                         QStringLiteral("Chave Aleatória")});
    tipoChave->values = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04")};
    tipoChave->setColumns(4);
    tipoChave->setDataSource(DS_Titulo_Modalidade);
    tipoChave->setDataField(QStringLiteral("TIPO_CHAVE"));
    TabPix->newRow();
    rotuloCampo(TabPix, "lblChavePixBradesco", QStringLiteral("Chave PIX"), 130);
    DBM_chave_pix = new ui::DBMemo(TabPix, QStringLiteral("DBM_chave_pix"));
    DBM_chave_pix->setDataSource(DS_Titulo_Modalidade);
    DBM_chave_pix->setDataField(QStringLiteral("CHAVE_PIX"));
    DBM_chave_pix->setSize(380, 40);
    TabPix->newRow();
    rotuloCampo(TabPix, "lblQrCodeBradesco", QStringLiteral("Pix QRCode"), 130);
    auto* qr = new ui::DBMemo(TabPix, QStringLiteral("DBM_pix_qrcode"));
    qr->setDataSource(DS_Titulo_Modalidade);
    qr->setDataField(QStringLiteral("PIX_QRCODE"));
    qr->setSize(380, 80);
}

} // namespace finance
