// The Banco do Brasil tab (bank 1): launch form and value; the favoured party with its identification; the
// sub-tabs credit (account and service type), slip (slip entry) and tax (its panels by launch form).
#include "finance/common/campos_editor.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "platform/db/data_source.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

void TF_Titulo_Pagar_Detalhe_Modalidade::criaTabBrasil()
{
    ui::TabSheet* t = TabBrasil = criaAba("TabBrasil", "Banco do Brasil");
    criaFormaLancamento(t, "dbFormaLancamento");
    auto* ds = DS_Titulo_Modalidade;
    auto* fgts = new ui::DBCheckBox(t, QStringLiteral("ckPagFGTSBB"), QStringLiteral("Pagamento FGTS"));
    fgts->setDataSource(ds);
    fgts->setDataField(QStringLiteral("PAGAMENTO_FGTS"));
    fgts->valueChecked = QStringLiteral("1");
    fgts->valueUnchecked = QStringLiteral("0");
    fgts->onClick = [this] { MostraFormaLancamento(); };
    t->addSpace();
    t->newRow();
    auto* favorecido = new ui::Panel(t, QStringLiteral("pnlFavorecidoBB"));
    favorecido->setBevelOuter(ui::Bevel::None);
    rotuloCampo(favorecido, "lblFavorecidoBB", QStringLiteral("Favorecido"), 130);
    campoEdit(favorecido, "dbRazaoFavorecidoBB", "RAZAO_SOCIAL_FAVORECIDO", ds, 300);
    auto* dados = new ui::Panel(favorecido, QStringLiteral("pnlDadosFavorecidoBB"));
    dados->setBevelOuter(ui::Bevel::None);
    rotuloCampo(dados, "lblCnpjFavorecidoBB", QStringLiteral("CNPJ/CPF"), 70);
    campoEdit(dados, "dbCnpjFavorecidoBB", "CNPJ_CPF_FAVORECIDO", ds, 140);
    grupoPessoaFavorecido(dados, QStringLiteral("rgPessoaFavorecidoBB"));
    dados->addSpace();
    favorecido->addSpace();
    t->newRow();

    auto* pg = new ui::PageControl(t, QStringLiteral("pgFormaLancBB"));
    pg->setAlign(ui::Align::Client);
    auto* credito = new ui::TabSheet(pg, QStringLiteral("TabCreditoCCBB"), QStringLiteral("Crédito"));
    auto* boleto = new ui::TabSheet(pg, QStringLiteral("TabDupBancariaBB"), QStringLiteral("Boleto"));
    auto* tributo = new ui::TabSheet(pg, QStringLiteral("TabTributoBB"), QStringLiteral("Tributo"));

    rotuloCampo(credito, "lblBancoFornBB", QStringLiteral("Banco do Fornecedor"), 130);
    campoEdit(credito, "dbeCodBancoForn", "CODIGO_BANCO_FORNECEDOR", ds, 60);
    auto* psq = new ui::SpeedButton(credito, QStringLiteral("psqBancoBB1"), QStringLiteral("..."));
    psq->setWidth(24);
    psq->setHint(QStringLiteral("Operação ainda não disponível"));
    psq->onClick = [] {
        ui::messageBox(QStringLiteral("Operação ainda não disponível"), QStringLiteral(".:: Opção Não Disponível ::."),
                       ui::mtInformation, ui::mbOK);
    };
    campoTexto(credito, "txtBancoCreditoBB", "BANCO_CREDITO", ds, 220);
    credito->addSpace();
    credito->newRow();
    rotuloCampo(credito, "lblAgenciaBB", QStringLiteral("Agência"), 130);
    campoEdit(credito, "dbAgFornBB", "CODIGO_AGENCIA_FORNECEDOR", ds, 60);
    campoEdit(credito, "dbDigAgFornBB", "DIGITO_AGENCIA_FORNECEDOR", ds, 30);
    rotuloCampo(credito, "lblContaBB", QStringLiteral("Conta"), 45);
    campoEdit(credito, "dbCcFornBB", "CONTA_CORRENTE_FORNECEDOR", ds, 90);
    campoEdit(credito, "dbDigCcFornBB", "DIGITO_CONTA_FORNECEDOR", ds, 30);
    credito->addSpace();
    credito->newRow();
    auto* servico = new ui::Panel(credito, QStringLiteral("pnlTipoServPagBB"));
    servico->setBevelOuter(ui::Bevel::None);
    auto* rgServico = new ui::DBRadioGroup(servico, QStringLiteral("rgTipoServicoBB"), QStringLiteral("Tipo de Serviço"));
    rgServico->setItems({QStringLiteral("Pagamento Fornecedor"), QStringLiteral("Pagamento Salário"),
                         QStringLiteral("Pagamento Diversos")});
    rgServico->values = {QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("98")};
    rgServico->setColumns(3);
    rgServico->setDataSource(ds);
    rgServico->setDataField(QStringLiteral("FINALIDADE_DOC"));
    servico->addSpace();

    criaBoleto(boleto, "TabBrasil");
    auto* rgServicoDup = new ui::DBRadioGroup(boleto, QStringLiteral("rgTipoServicoDupBB"), QStringLiteral("Tipo de Serviço"));
    rgServicoDup->setItems({QStringLiteral("Pagamento Fornecedor"), QStringLiteral("Pagamento Diversos")});
    rgServicoDup->values = {QStringLiteral("20"), QStringLiteral("98")};
    rgServicoDup->setColumns(2);
    rgServicoDup->setDataSource(ds);
    rgServicoDup->setDataField(QStringLiteral("FINALIDADE_DOC"));
    boleto->addSpace();

    // The tax panels, each with its column.
    const struct {
        const char* painel;
        const char* rotulo;
        const char* legenda;
        const char* campo;
    } paineis[] = {
        {"pnlFGTSBB", "lblFGTSBB", "Identificador FGTS", "ID_FGTS"},
        {"pnlDataExercicioBB", "lblExercicioBB", "Exercício (MMAAAA)", "EXERCICIO"},
        {"pnlParcelaTributoBB", "lblParcelaTributoBB", "Nº Parcela / Notificação", "NUMERO_PARCELA_NOTIFICACAO"},
        {"pnlReceitaTributoBB", "lblReceitaTributoBB", "Receita Bruta Acumulada", "VALOR_RECEITA_BRUTA_ACUMULADA"},
        {"pnlValorOutrasEntidadesBB", "lblOutrasEntidadesBB", "Valor Outras Entidades", "VALOR_OUTRAS_ENTIDADES"},
        {"pnlIeTributoBB", "lblIeTributoBB", "Inscrição Estadual", "INSCRICAO_ESTADUAL"},
        {"pnlDividaAtivaTributoBB", "lblDividaAtivaBB", "Dívida Ativa / Nº Etiqueta", "CODIGO_DIVIDA_ATIVA"},
        {"pnlTipoServicoTributoBB", "lblTipoServicoTributoBB", "Tipo de Serviço", "FINALIDADE_DOC"},
    };
    for (const auto& p : paineis) {
        auto* painel = new ui::Panel(tributo, QLatin1String(p.painel));
        painel->setBevelOuter(ui::Bevel::None);
        rotuloCampo(painel, p.rotulo, QString::fromUtf8(p.legenda), 180);
        campoEdit(painel, (QByteArray("db") + p.painel).constData(), p.campo, ds, 160);
        painel->addSpace();
        tributo->newRow();
    }
}

} // namespace finance
