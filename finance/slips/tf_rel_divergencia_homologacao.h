#pragma once
// "Divergências Homologação Boleto": the slip set-up fields that changed since the account and collection
// species were approved (the connection's last homologation check), shown in the report viewer. The window
// itself is never shown; it holds the query and the report.
#include "frame/bases/tfilter.h"
#include <memory>

namespace db {
class Query;
}
namespace report {
class Report;
class ImageItem;
class LabelItem;
}

namespace finance::slips {

class TF_Rel_DivergenciaHomologacao : public frame::TFilter {
public:
    explicit TF_Rel_DivergenciaHomologacao(ui::Form* owner = nullptr);
    ~TF_Rel_DivergenciaHomologacao() override;

    std::unique_ptr<db::Query> Q_DivergenciaHomologacaoBoleto;
    std::unique_ptr<report::Report> ppR_DivergenciaHomologacao;
    report::ImageItem* ppImgLogo = nullptr;
    report::LabelItem* ppLblTitulo = nullptr;
    report::LabelItem* ppLblUsuario = nullptr;

    // The report in the viewer (modal, printing from there).
    void Pr_ImprimeDivergenciaHomologacao();

private:
    void criarRelatorio();
    bool logoCarregado_ = false;
};

} // namespace finance::slips
