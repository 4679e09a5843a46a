/*
 * Supplies a default footer layout; both constructors end in the one taking a Rodape, so
 * printIfEmpty is set either way.
 */
#include "frame/print/tf_relatorio_default.h"

namespace frame {

TF_Relatorio_Default::TF_Relatorio_Default()
    : TF_Relatorio_Default(Rodape{435, 496, 624, 676})
{
}

TF_Relatorio_Default::TF_Relatorio_Default(const Rodape& rodape)
    : MolduraRelatorio(QStringLiteral("F_Relatorio_Default"), QStringLiteral("TALMO - Sistemas Corporativos"), rodape)
{
    printIfEmpty = false;
}

} // namespace frame
