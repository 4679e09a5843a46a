#pragma once
#include "frame/print/moldura_relatorio.h"

namespace frame {

// Report base of the 5 family: prints also for an empty dataset; the preview's title is "Visualização";
// the logo is also loaded by the page header.
class TF_Relatorio_Default5 : public MolduraRelatorio {
public:
    TF_Relatorio_Default5();
    explicit TF_Relatorio_Default5(const Rodape& rodape);
};

} // namespace frame
