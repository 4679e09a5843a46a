#pragma once
#include "frame/bases/tf_single_form.h"

namespace frame {

// Consult window of the older family: adds maximise and the buttons "&Detalhes", "&Imprime" and (hidden)
// "&Legenda" and "&Gráfico".
class TF_Consult_Form : public TF_Single_Form {
public:
    explicit TF_Consult_Form(ui::Form* owner = nullptr, const QString& name = QStringLiteral("F_Consult_Form"));

    ui::SpeedButton* b_legenda;
    ui::SpeedButton* b_grafico;
    ui::SpeedButton* b_detalhe;
    ui::SpeedButton* b_imprime;
};

} // namespace frame
