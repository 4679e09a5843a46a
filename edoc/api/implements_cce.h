#pragma once
// Contract of the correction-letter window TF_CartaCorrecaoEletronicaCTe.
#include <QString>

namespace ui {
class Component;
}

namespace edoc {

// Operations in slot order.
class IImplementsCCe {
public:
    virtual ~IImplementsCCe() = default;
    // Shows the correction letters of one CTe; qtdeCCe receives their number.
    virtual void gerenciarCCE(int id_cte, short& qtdeCCe) = 0;
    // The window's send command (does nothing).
    virtual void enviarCCE(ui::Component* Sender) = 0;
    // Transmits one letter; its message and error flag come back.
    virtual void enviarCCE(double idCTeCCe, QString& vMensagem, bool& vErro) = 0;
    virtual void EnviarXMLCCeDestinatario(bool reenviandoEmail) = 0;
    // The company's messenger kind (lerMensageiro).
    virtual void SetParametroMensageiro(const QString& vparam) = 0;
};

} // namespace edoc
