#pragma once
#include "frame/print/moldura_relatorio.h"

namespace frame {

// Report base of the older family: prints nothing for an empty dataset.
class TF_Relatorio_Default : public MolduraRelatorio {
public:
    TF_Relatorio_Default();
    explicit TF_Relatorio_Default(const Rodape& rodape);
};

} // namespace frame
