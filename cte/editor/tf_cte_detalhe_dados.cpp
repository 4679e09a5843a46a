// The tab "Dados": the general data of the CTe and the pages of each finality.
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "platform/ui/group_box.h"
#include "platform/ui/radio_button.h"

namespace cte {

using namespace editor_detail;

// Builds the tab's pages and binds their controls, mostly to the row of the main register. The
// nested pages come before the controls placed on them, and the pages left empty here are parents
// for controls built elsewhere, as tbsCarga is for the cargo list. The order of the calls is also
// the order of the layout: newRow starts a line and addSpace closes it. This method must run
// before any set-up that uses these pages.
void TF_CteDetalhe::buildTabDados()
{
    // The main register's data source: controls bound to it edit the CTe's own row, so they need
    // no copying back and forth.
    db::DataSource* row = F_Cte.DS_MainTable;
    pcDados = pages(tbsDados, "pcDados");
    tbsGeral = page(pcDados, "tbsGeral", "Geral");
    tbsCteNormal = page(pcDados, "tbsCteNormal", "Ct-e Normal");
    tbsCteComplementoValores = page(pcDados, "tbsCteComplementoValores", "Ct-e Complemento Valores");
    tbsCteAnulacaoValores = page(pcDados, "tbsCteAnulacaoValores", "Ct-e Anulação Valores");
    tabSheetDocAnterior = page(pcDados, "tabSheetDocAnterior", "Documentos de Transporte Anterior");

    // --- "Geral" ---
    lblSerie = label(tbsGeral, "lblSerie", "Série");
    dbeSerieNota = shownEdit(tbsGeral, "dbeSerieNota", row, "SERIE", 50);
    lblNumero = label(tbsGeral, "lblNumero", "Número");
    dbeNumeroNota = dbEdit(tbsGeral, "dbeNumeroNota", row, "NUMERO_DOCUMENTO", 90);
    lblDataEmissao = label(tbsGeral, "lblDataEmissao", "Data Emissão");
    dbeDataEmissao = dbDate(tbsGeral, "dbeDataEmissao", row, "DATA_EMISSAO");
    lblDataSaida = label(tbsGeral, "lblDataSaida", "Data Saída");
    dbeDataSaida = dbDate(tbsGeral, "dbeDataSaida", row, "DATA_SAIDA");
    tbsGeral->addSpace();

    tbsGeral->newRow();
    lblModal = label(tbsGeral, "lblModal", "Modal");
    // A code box stores the code and shows the description: MODAL receives CODIGO from
    // DS_Modalidade while the user reads DESCRICAO.
    dbeModal = codeBox(tbsGeral, "dbeModal", row, "MODAL", DS_Modalidade, "CODIGO", "DESCRICAO", 130);
    lblTipoServico = label(tbsGeral, "lblTipoServico", "Tipo Serviço");
    dbeTipoServico =
        codeBox(tbsGeral, "dbeTipoServico", row, "TIPO_SERVICO", DS_TipoServico, "CODIGO", "DESCRICAO", 170);
    dbeTipoServico->tag = 1;
    dbeTipoServico->onCloseUp = [this] { dbeTipoServicoCloseUp(); };
    lblFinalidadeEmissao = label(tbsGeral, "lblFinalidadeEmissao", "Finalidade Emissão");
    dbeFinalidadeEmissao = codeBox(tbsGeral, "dbeFinalidadeEmissao", row, "TIPO_CTE", DS_FinalidadeEmissao,
                                   "CODIGO_FINALIDADE", "DESCRICAO", 210);
    dbeFinalidadeEmissao->tag = 1;
    // The finality is handled both when the list closes and when the focus leaves, since a value
    // changed from the keyboard need not open the list.
    dbeFinalidadeEmissao->onCloseUp = [this] { dbeFinalidadeEmissaoCloseUp(); };
    dbeFinalidadeEmissao->onExit = [this] { dbeFinalidadeEmissaoExit(); };
    tbsGeral->addSpace();

    tbsGeral->newRow();
    lblFormaPagamento = label(tbsGeral, "lblFormaPagamento", "Forma Pagamento");
    dbeFormaPagamento =
        codeBox(tbsGeral, "dbeFormaPagamento", row, "FORMA_PAGAMENTO", DS_FormaPagamento, "CODIGO", "DESCRICAO", 110);
    lblChaveAcessoReferenciada = label(tbsGeral, "lblChaveAcessoReferenciada", "Chave Acesso CT-e Referenciado");
    dbeChaveAcessoReferenciada = dbEdit(tbsGeral, "dbeChaveAcessoReferenciada", row, "CHAVE_ACESSO_REFERENCIADO", 320);
    // An access key has 44 digits, the same length the NF-e list demands before it posts a key.
    dbeChaveAcessoReferenciada->setMaxLength(44);
    tbsGeral->addSpace();

    // Called between two rows of the page, so what it builds stands above the trip details; moving
    // the call moves those controls.
    buildPlaces();

    tbsGeral->newRow();
    // These three fields show the trip from DS_DetalhesViagem, not from the CTe's row, so they
    // follow that source's current record.
    gbDetalhesViagem =
        new ui::GroupBox(tbsGeral, QStringLiteral("gbDetalhesViagem"), QStringLiteral("Detalhes da Viagem"));
    lblNumeroViagem = label(gbDetalhesViagem, "lblNumeroViagem", "Nº Viagem");
    dbeNumeroViagem = shownEdit(gbDetalhesViagem, "dbeNumeroViagem", DS_DetalhesViagem, "ID_CTE_VIAGEM", 90);
    lblDataViagem = label(gbDetalhesViagem, "lblDataViagem", "Data Viagem");
    dbeDataViagem = shownEdit(gbDetalhesViagem, "dbeDataViagem", DS_DetalhesViagem, "DATA_EMISSAO", 90);
    lblPedidoViagem = label(gbDetalhesViagem, "lblPedidoViagem", "Nº Pedido");
    dbePedidoViagem = shownEdit(gbDetalhesViagem, "dbePedidoViagem", DS_DetalhesViagem, "ID_CTE_PEDIDO", 90);
    gbDetalhesViagem->addSpace();
    gbDetalhesViagem->setHeight(62);
    tbsGeral->addSpace();

    // --- "Ct-e Normal" and the substitute's page ---
    pcCteNormal = pages(tbsCteNormal, "pcCteNormal");
    // setUpCargoList puts its buttons and grid on this page, so the page has to exist by then.
    tbsCarga = page(pcCteNormal, "tbsCarga", "Carga");
    tbsSeguro = page(pcCteNormal, "tbsSeguro", "Seguro");
    // Must be created before buildSubstitutionPage is called below.
    tbsCteSubstituicao = page(pcCteNormal, "tbsCteSubstituicao", "CT-e Substituição");
    // the finalities' keys and the taker's document
    buildSubstitutionPage();
}

} // namespace cte
