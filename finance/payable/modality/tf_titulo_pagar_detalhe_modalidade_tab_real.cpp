// The Banco Real tab (bank 356): launch form and value, FGTS, the favoured party, the sub-tabs credit, slip, tax
// (its panels and reference) and vehicle levy.
#include "finance/common/campos_editor.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

void TF_Titulo_Pagar_Detalhe_Modalidade::criaTabReal()
{
    ui::TabSheet* t = TabReal = criaAba("TabReal", "Banco Real");
    criaFormaLancamento(t, "cbFormaLancReal");
    criaPagamentoFgts(t, "ckPagFGTSReal");
    t->addSpace();
    t->newRow();
    criaBlocosFavorecido(t, QStringLiteral("Real"));
    auto* pg = new ui::PageControl(t, QStringLiteral("pgFormaLancReal"));
    pg->setAlign(ui::Align::Client);
    auto* credito = new ui::TabSheet(pg, QStringLiteral("TabCreditoCCReal"), QStringLiteral("Crédito"));
    auto* boleto = new ui::TabSheet(pg, QStringLiteral("TabDupBancariaReal"), QStringLiteral("Boleto"));
    auto* tributo = new ui::TabSheet(pg, QStringLiteral("TabTributoReal"), QStringLiteral("Tributo"));
    auto* ipva = new ui::TabSheet(pg, QStringLiteral("TabIpvaReal"), QStringLiteral("IPVA / DPVAT / Licenciamento"));
    criaContaFavorecido(credito, QStringLiteral("Real"), "dbeCodBancoFornReal", "psqBancoReal1");
    criaBoleto(boleto, "TabReal");
    criaServicoBoleto(boleto, "rgTipoServicoDupReal");
    criaPaineisTributo(tributo, QStringLiteral("Real"));
    // Real's period panel and label carry no suffix.
    find<ui::Panel>(QStringLiteral("pnlDataExercicioReal"))->setName(QStringLiteral("pnlDataExercicio"));
    find<ui::Label>(QStringLiteral("lblExercicioReal"))->setName(QStringLiteral("lblExercicio"));
    auto* referencia = new ui::Panel(tributo, QStringLiteral("pnlNumReferenciaReal"));
    referencia->setBevelOuter(ui::Bevel::None);
    rotuloCampo(referencia, "lblReferenciaTributo", QStringLiteral("Nº Referência"), 180);
    campoEdit(referencia, "dbeReferenciaTributo", "NUMERO_REFERENCIA_TRIBUTO", DS_Titulo_Modalidade, 160);
    referencia->addSpace();
    rotuloCampo(ipva, "lblRenavamReal", QStringLiteral("Renavam"), 130);
    campoEdit(ipva, "dbeRenavamReal", "RENAVAM", DS_Titulo_Modalidade, 120);
    rotuloCampo(ipva, "lblPlacaReal", QStringLiteral("Placa"), 50);
    campoEdit(ipva, "dbePlacaReal", "PLACA", DS_Titulo_Modalidade, 80);
    ipva->addSpace();
    ipva->newRow();
    auto* parcela = new ui::Panel(ipva, QStringLiteral("pnlParcelaIpvaReal"));
    parcela->setBevelOuter(ui::Bevel::None);
    rotuloCampo(parcela, "lblParcelaIpvaReal", QStringLiteral("Nº Parcela"), 130);
    campoEdit(parcela, "dbeParcelaIpvaReal", "NUMERO_PARCELA_NOTIFICACAO", DS_Titulo_Modalidade, 60);
    parcela->addSpace();
}

} // namespace finance
