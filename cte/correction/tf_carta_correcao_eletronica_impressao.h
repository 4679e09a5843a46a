#pragma once
#include "frame/bases/tf_single_form5.h"
#include <QString>

namespace ui {
class CheckBox;
class ComboBox;
class GroupBox;
class Label;
class SpeedButton;
} // namespace ui

namespace cte {

class TF_CartaCorrecaoEletronicaCTe;

// "Carta de Correção Eletrônica - Impressão": prints the current letter of the register through the
// document server, on one of the company's server printers or, unchecked, as the server's PDF on the
// station's printer. Created for each use and released after it.
class TF_CartaCorrecaoEletronicaImpressao : public frame::TF_Single_Form5 {
public:
    explicit TF_CartaCorrecaoEletronicaImpressao(TF_CartaCorrecaoEletronicaCTe& registro);

    TF_CartaCorrecaoEletronicaCTe& F_CartaCorrecaoEletronicaCTe;
    // 1 for a CTe letter (set by the register after creating the window); 0 at creation.
    int v_cte = 0;
    // The company of an NFe letter (no window of this system opens the NFe mode).
    int vEmpresa = 0;

    ui::SpeedButton* B_Imprime;
    ui::GroupBox* GroupBoxEdoc;
    ui::Label* lblImpressao;
    ui::CheckBox* CheckUtilizaImpressaoEdoc;
    ui::ComboBox* ComboBoxImpressoras;

    void FormShow() override;
    void CheckUtilizaImpressaoEdocClick();
    void B_ImprimeClick();

    // The printers of a ";"-separated text, trimmed, blanks left out; the preferred one selected.
    void carregarImpressoras(const QString& impressoras, const QString& preferida);
    // The printer to send: the chosen entry's name, empty with the box unchecked or nothing chosen.
    QString retornaImpressoraSelecionada() const;
    QString retornaDiretorioTemp() const;
};

// The print window while it is open (null otherwise).
extern TF_CartaCorrecaoEletronicaImpressao* F_CartaCorrecaoEletronicaImpressao;

} // namespace cte
