// The Unibanco tab (bank 409): launch form and value, the favoured party, the sub-tabs credit (account,
// clearing and service type), slip (slip entry) and tax (panels, document type, reference, GPS code search).
#include "finance/common/campos_editor.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

void TF_Titulo_Pagar_Detalhe_Modalidade::criaTabUnibanco()
{
    ui::TabSheet* t = TabUnibanco = criaAba("TabUnibanco", "Unibanco");
    criaFormaLancamento(t, "cbFormaLancUnb");
    criaBlocosFavorecido(t, QStringLiteral("Unb"));
    auto* pg = new ui::PageControl(t, QStringLiteral("pgFormaLancUnb"));
    pg->setAlign(ui::Align::Client);
    auto* credito = new ui::TabSheet(pg, QStringLiteral("TabCreditoCCUnb"), QStringLiteral("Crédito"));
    auto* boleto = new ui::TabSheet(pg, QStringLiteral("TabDupBancariaUnb"), QStringLiteral("Boleto"));
    auto* tributo = new ui::TabSheet(pg, QStringLiteral("TabTributoUnb"), QStringLiteral("Tributo"));
    criaContaFavorecido(credito, QStringLiteral("Unb"), "dbeCodBancoFornUnb", "psqBancoUnb1");
    auto* camara = new ui::DBRadioGroup(credito, QStringLiteral("rgCamaraCompensacaoUnb"), QStringLiteral("Câmara de Compensação"));
    camara->setItems({QStringLiteral("DOC"), QStringLiteral("TED"), QStringLiteral("TED Especial")});
    camara->values = {QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("8")};
    camara->setColumns(3);
    camara->setDataSource(DS_Titulo_Modalidade);
    camara->setDataField(QStringLiteral("CODIGO_COMPENSACAO"));
    credito->newRow();
    auto* servico = new ui::DBRadioGroup(credito, QStringLiteral("rgTipoServicoUnb"), QStringLiteral("Tipo de Serviço"));
    servico->setItems({QStringLiteral("Pagamento Salários"), QStringLiteral("Pagamento de Fornecedores"),
                       QStringLiteral("Pagamento de Terceiros"), QStringLiteral("Seviços"),
                       QStringLiteral("Ordem de Pagamento"), QStringLiteral("Cheque Administrativo")});
    servico->values = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
                       QStringLiteral("05"), QStringLiteral("06")};
    servico->setColumns(3);
    servico->setDataSource(DS_Titulo_Modalidade);
    servico->setDataField(QStringLiteral("FINALIDADE_DOC"));
    criaBoleto(boleto, "TabUnibanco");
    criaPaineisTributo(tributo, QStringLiteral("Unb"));
    auto* documento = new ui::Panel(tributo, QStringLiteral("pnlTipoDocumentoTribUnb"));
    documento->setBevelOuter(ui::Bevel::None);
    rotuloCampo(documento, "lblTipoDocumentoTribUnb", QStringLiteral("Tipo Documento"), 180);
    campoEdit(documento, "dbeTipoDocumentoTribUnb", "TIPO_DOCUMENTO", DS_Titulo_Modalidade, 60);
    (new ui::SpeedButton(documento, QStringLiteral("psqTipoDocumentoTribUnb"), QStringLiteral("...")))->setWidth(24);
    documento->addSpace();
    tributo->newRow();
    rotuloCampo(tributo, "lblReferenciaTributoUnb", QStringLiteral("Nº Referência"), 180);
    campoEdit(tributo, "dbeReferenciaTributoUnb", "NUMERO_REFERENCIA_TRIBUTO", DS_Titulo_Modalidade, 160);
    rotuloCampo(tributo, "lblCodPagGPSUnb", QStringLiteral("Código Receita"), 100);
    campoEdit(tributo, "dbeCodPagGPSUnb", "CODIGO_RECEITA_TRIBUTO", DS_Titulo_Modalidade, 70);
    auto* gps = new ui::SpeedButton(tributo, QStringLiteral("psqCodPagGPSUnb"), QStringLiteral("..."));
    gps->setWidth(24);
    tributo->addSpace();
}

} // namespace finance
