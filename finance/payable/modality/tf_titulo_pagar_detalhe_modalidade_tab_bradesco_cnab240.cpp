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
    auto* pix = TabPix;
    rotuloCampo(pix, "lblTipoChaveBradesco", QStringLiteral("Tipo Chave"), 130);
    auto* tipoChave = new ui::DBRadioGroup(pix, QStringLiteral("cxDBRG_tipo_chave_pix"), QString());
    tipoChave->setItems({QStringLiteral("Telefone"), QStringLiteral("E-mail"), QStringLiteral("CPF/CNPJ"),
                         QStringLiteral("Chave Aleatória")});
    tipoChave->values = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04")};
    tipoChave->setColumns(4);
    tipoChave->setDataSource(DS_Titulo_Modalidade);
    tipoChave->setDataField(QStringLiteral("TIPO_CHAVE"));
    pix->addSpace();
    pix->newRow();
    rotuloCampo(pix, "lblChavePixBradesco", QStringLiteral("Chave Pix"), 130);
    DBM_chave_pix = campoEdit(pix, "DBM_chave_pix", "CHAVE_PIX", DS_Titulo_Modalidade, 380);
    pix->addSpace();
    pix->newRow();
    rotuloCampo(pix, "lblTipoContaBradesco", QStringLiteral("Tipo Conta"), 130);
    auto* conta = new ui::DBRadioGroup(pix, QStringLiteral("cxDBRG_tipo_conta"), QString());
    conta->setItems({QStringLiteral("Conta Corrente"), QStringLiteral("Conta Pagamento"), QStringLiteral("Conta Poupança")});
    conta->values = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")};
    conta->setColumns(3);
    conta->setDataSource(DS_Titulo_Modalidade);
    conta->setDataField(QStringLiteral("TIPO_CONTA"));
    pix->addSpace();
    pix->newRow();
    rotuloCampo(pix, "lblTipoPagamentoBradesco", QStringLiteral("Tipo do Serviço / Tipo do Pagamento"), 230);
    auto* finalidade = new ui::DBRadioGroup(pix, QStringLiteral("cxDBRG_tipo_do_pagamento"), QString());
    finalidade->setColumns(3);
    finalidade->setDataSource(DS_Titulo_Modalidade);
    finalidade->setDataField(QStringLiteral("FINALIDADE_DOC"));
    pix->addSpace();
    pix->newRow();
    rotuloCampo(pix, "lblQrCodeBradesco", QStringLiteral("Pix QRCode"), 130);
    auto* qr = new ui::DBMemo(pix, QStringLiteral("DBM_pix_qrcode"));
    qr->setDataSource(DS_Titulo_Modalidade);
    qr->setDataField(QStringLiteral("PIX_QRCODE"));
    qr->setSize(520, 80);
}

} // namespace finance
