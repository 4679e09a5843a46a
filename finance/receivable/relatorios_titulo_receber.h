#pragma once
// The register's two reports: the printed list of titles and the single-title report a title's approval
// stores.
#include "frame/print/tf_relatorio_default.h"

namespace db {
class Dataset;
}

namespace report {
class LabelItem;
}

namespace finance {

// "Listagem de Títulos a Receber" over the register's list: status boxes, company, one line per title and
// the totals of the three amounts.
class RelatorioListagemTitulos : public frame::TF_Relatorio_Default {
public:
    explicit RelatorioListagemTitulos(db::Dataset& lista);

    report::LabelItem* lblAbertos;
    report::LabelItem* lblLiquidados;
    report::LabelItem* lblVencidos;
    report::LabelItem* lblEmpresa;
    report::LabelItem* lblUsuario;
};

// "Título a Receber Manual": one title with its parties, dates, amounts and observation (the query
// Q_RelatorioTituloReceber of the register).
class RelatorioTituloReceberManual : public frame::TF_Relatorio_Default {
public:
    explicit RelatorioTituloReceberManual(db::Dataset& titulo);
};

} // namespace finance
