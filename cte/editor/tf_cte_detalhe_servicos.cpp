// The tab "Serviços e Impostos": the service components and the taxes (ICMS, PIS/COFINS, DIFAL).
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"

namespace cte {

using namespace editor_detail;

void TF_CteDetalhe::buildTabServicosImpostos()
{
    db::DataSource* row = F_Cte.DS_MainTable;
    pgcServicosImpostos = pages(tbsServicosImpostos, "pgcServicosImpostos");
    tbsPrestacaoServico = page(pgcServicosImpostos, "tbsPrestacaoServico", "Serviços");
    tbsImpostosGeral = page(pgcServicosImpostos, "tbsImpostosGeral", "Impostos");
    pgcImpostos = pages(tbsImpostosGeral, "pgcImpostos");
    tbsICMS = page(pgcImpostos, "tbsICMS", "ICMS");
    tbsPisCofins = page(pgcImpostos, "tbsPisCofins", "PIS/COFINS");
    tbDifal = page(pgcImpostos, "tbDifal", "DIFAL");

    lblDifaAliquotaUFDestino = label(tbDifal, "lblDifaAliquotaUFDestino", "Alíquota UF Término");
    edtDifaAliquotaUFDestino = dbEdit(tbDifal, "edtDifaAliquotaUFDestino", row, "DIFA_ALIQUOTA_UF_DESTINO", 90);
    lblDifaPercentualPobreza = label(tbDifal, "lblDifaPercentualPobreza", "Percentual Combate Pobreza");
    edtDifaPercentualPobreza = dbEdit(tbDifal, "edtDifaPercentualPobreza", row, "DIFA_PERCENTUAL_COMBATE_POBRE", 90);
    lblAliquotaReducaoUfDest = label(tbDifal, "lblAliquotaReducaoUfDest", "Alíquota Redução UF Término");
    edtAliquotaReducaoUfDest = dbEdit(tbDifal, "edtAliquotaReducaoUfDest", row, "DIFA_ALIQUOTA_REDUCAO_UF_DEST", 90);
    tbDifal->addSpace();
    tbDifal->newRow();
    lblDifaValorICMSInicio = label(tbDifal, "lblDifaValorICMSInicio", "Valor ICMS Início");
    edtDifaValorICMSInicio = shownEdit(tbDifal, "edtDifaValorICMSInicio", row, "DIFA_VALOR_ICMS_UF_INICIO", 110);
    lblDifaValorICMSDestino = label(tbDifal, "lblDifaValorICMSDestino", "Valor ICMS Término");
    edtDifaValorICMSDestino = shownEdit(tbDifal, "edtDifaValorICMSDestino", row, "DIFA_VALOR_ICMS_UF_DESTINO", 110);
    tbDifal->addSpace();
}

void TF_CteDetalhe::calculaPisCofins(const QString&) { }

void TF_CteDetalhe::configuraCamposICMS(const QString&) { }

} // namespace cte
