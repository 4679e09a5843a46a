/*
 * Sets up the report frame's footer layout, title and empty-dataset printing; both constructors
 * pass through the one taking a Rodape, which also hooks the logo to QRBand2.
 */
#include "frame/print/tf_relatorio_default5.h"
#include "platform/report/band.h"

namespace frame {

TF_Relatorio_Default5::TF_Relatorio_Default5()
    : TF_Relatorio_Default5(Rodape{393, 451, 624, 672})
{
}

TF_Relatorio_Default5::TF_Relatorio_Default5(const Rodape& rodape)
    : MolduraRelatorio(QStringLiteral("F_Relatorio_Default5"), QStringLiteral(" TALMO - Sistemas Corporativos"), rodape)
{
    title = QStringLiteral("Visualização");
    printIfEmpty = true;
    QRBand2->beforePrint = [this](report::Band&, bool&) { CarregaLogotipo(); };
}

} // namespace frame
