// The Santander tab (bank 33): launch form and value, the favoured party, the remark of the title, and the
// sub-tabs credit (account, account type, clearing, service type), slip, tax, vehicle levy and bills.
#include "finance/common/campos_editor.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

void TF_Titulo_Pagar_Detalhe_Modalidade::criaTabSantander()
{
    ui::TabSheet* t = TabSantander = criaAba("TabSantander", "Santander");
    criaFormaLancamento(t, "dbFormaLancamentoSantander");
    criaBlocosFavorecido(t, QStringLiteral("Santander"));
    auto* observacao = new ui::Panel(t, QStringLiteral("pnlObservacao"));
    observacao->setBevelOuter(ui::Bevel::None);
    rotuloCampo(observacao, "lblObservacaoPagFor", QStringLiteral("Observação"), 130);
    auto* obs = campoEdit(observacao, "edtObservacaoPagFor", "OBSERVACAO_PAGFOR", Registro->DS_TituloPagar, 380);
    obs->setReadOnly(true);
    observacao->addSpace();
    t->newRow();
    auto* pg = new ui::PageControl(t, QStringLiteral("pgFormaLancSantander"));
    pg->setAlign(ui::Align::Client);
    auto* credito = new ui::TabSheet(pg, QStringLiteral("TabCreditoCCSantander"), QStringLiteral("Crédito"));
    auto* boleto = new ui::TabSheet(pg, QStringLiteral("TabDupBancariaSantander"), QStringLiteral("Boleto"));
    auto* tributo = new ui::TabSheet(pg, QStringLiteral("TabTributoSantander"), QStringLiteral("Tributo"));
    auto* ipva = new ui::TabSheet(pg, QStringLiteral("TabIpvaSantander"), QStringLiteral("IPVA / DPVAT / Licenciamento"));
    auto* contas = new ui::TabSheet(pg, QStringLiteral("TabContasTributosComCodigoBarrasSantander"),
                                    QStringLiteral("Contas e Tributos com Código de Barras"));
    criaContaFavorecido(credito, QStringLiteral("Santander"), "dbeCodBancoFornSantander", "psqBancoSantander1");
    const auto grupo = [this](ui::Container* pai, const char* painel, const char* nome, const char* legenda,
                              const QStringList& itens, const QStringList& valores, const char* campo) {
        auto* p = new ui::Panel(pai, QLatin1String(painel));
        p->setBevelOuter(ui::Bevel::None);
        auto* g = new ui::DBRadioGroup(p, QLatin1String(nome), QString::fromUtf8(legenda));
        g->setItems(itens);
        g->values = valores;
        g->setColumns(int(itens.size()));
        g->setDataSource(DS_Titulo_Modalidade);
        g->setDataField(QLatin1String(campo));
        p->addSpace();
        pai->newRow();
    };
    grupo(credito, "pnlTipoContaSantander", "rgTipoContaSantander", "Tipo Conta",
          {QStringLiteral("Conta Corrente"), QStringLiteral("Poupança")}, {QStringLiteral("CC"), QStringLiteral("PP")},
          "TIPO_CONTA");
    grupo(credito, "pnlCamaraCompensacaoSantander", "rgCamaraCompensacaoSantander", "Câmara de Compensação",
          {QStringLiteral("DOC"), QStringLiteral("TED"), QStringLiteral("Crédito em Conta")},
          {QStringLiteral("700"), QStringLiteral("018"), QStringLiteral("000")}, "CODIGO_COMPENSACAO");
    grupo(credito, "pnlTipoServicoSantander", "rgTipoServicoSantander", "Tipo de Serviço",
          {QStringLiteral("Pagamento Fornecedor"), QStringLiteral("Pagamento Salário"), QStringLiteral("Diversos")},
          {QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("98")}, "FINALIDADE_DOC");
    criaBoleto(boleto, "TabSantander");
    criaPaineisTributo(tributo, QStringLiteral("Santander"));
    rotuloCampo(tributo, "lblReferenciaTributoSantander", QStringLiteral("Nº Referência"), 180);
    campoEdit(tributo, "dbeReferenciaTributoSantander", "NUMERO_REFERENCIA_TRIBUTO", DS_Titulo_Modalidade, 160);
    tributo->addSpace();
    rotuloCampo(ipva, "lblRenavamSantander", QStringLiteral("Renavam"), 130);
    campoEdit(ipva, "dbeRenavamSantander", "RENAVAM", DS_Titulo_Modalidade, 120);
    ipva->addSpace();
    criaContasTributos(contas, 33);
}

} // namespace finance
