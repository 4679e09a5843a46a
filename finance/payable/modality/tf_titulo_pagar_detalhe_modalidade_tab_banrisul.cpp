// The Banrisul tab (bank 41): launch form, value, favoured party and account.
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

// Most of the tab comes from the shared builders, called in the order in which the rows should
// appear; only the clearing house and the PIX block are built here. Their radio groups and the key
// edit are kept in members, while the PIX panel is held under its object name alone.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaTabBanrisul()
{
    ui::TabSheet* t = tabBanrisul = criaAba("tabBanrisul", "Banrisul");
    criaFormaLancamento(t, "cbFormaLancBanrisul");
    criaFavorecido(t, QStringLiteral("Banrisul"), "edtBanrisulBancoFornecedor", "btnBanrisulBancoFornecedor");
    rgpBanrisulCamaraCompensacao = new ui::DBRadioGroup(t, QStringLiteral("rgpBanrisulCamaraCompensacao"),
                                                        QStringLiteral("Câmara de Compensação"));
    rgpBanrisulCamaraCompensacao->setItems({QStringLiteral("DOC"), QStringLiteral("TED"), QStringLiteral("PIX")});
    // Values pair with the items by position: the third button, "PIX", stores "009" in
    // CODIGO_COMPENSACAO. An entry added to one list needs its partner at the same place in the
    // other.
    rgpBanrisulCamaraCompensacao->values = {QStringLiteral("700"), QStringLiteral("018"), QStringLiteral("009")};
    rgpBanrisulCamaraCompensacao->setColumns(3);
    rgpBanrisulCamaraCompensacao->setDataSource(DS_Titulo_Modalidade);
    rgpBanrisulCamaraCompensacao->setDataField(QStringLiteral("CODIGO_COMPENSACAO"));
    t->addSpace();
    t->newRow();
    // One panel holds the key type, the label and the key, so a single visibility change on it
    // covers the three.
    auto* pix = new ui::Panel(t, QStringLiteral("pnlBanrisulPix"));
    pix->setBevelOuter(ui::Bevel::None);
    ckb_Banrisul_tipo_chave_pix = new ui::DBRadioGroup(pix, QStringLiteral("ckb_Banrisul_tipo_chave_pix"),
                                                       QStringLiteral("Tipo PIX"));
    ckb_Banrisul_tipo_chave_pix->setItems({QStringLiteral("Telefone"), QStringLiteral("E-mail"), QStringLiteral("CPF/CNPJ"),
                                           QStringLiteral("Chave Aleatória"), QStringLiteral("Dados Bancários")});
    // Paired by position again: "Chave Aleatória", the fourth item, is stored in TIPO_CHAVE as
    // "04".
    ckb_Banrisul_tipo_chave_pix->values = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
                                           QStringLiteral("04"), QStringLiteral("05")};
    ckb_Banrisul_tipo_chave_pix->setColumns(5);
    ckb_Banrisul_tipo_chave_pix->setDataSource(DS_Titulo_Modalidade);
    ckb_Banrisul_tipo_chave_pix->setDataField(QStringLiteral("TIPO_CHAVE"));
    pix->newRow();
    rotuloCampo(pix, "lblBanrisulChavePix", QStringLiteral("CHAVE PIX"), 130);
    edt_Banrisul_chave_pix = campoEdit(pix, "edt_Banrisul_chave_pix", "CHAVE_PIX", DS_Titulo_Modalidade, 380);
    pix->addSpace();
    t->newRow();
    criaBoleto(t, "tabBanrisul");
    // Takes the bank number, 41 for this tab, as the Bradesco CNAB 240 tab passes 237.
    criaContasTributos(t, 41);
}

} // namespace finance
