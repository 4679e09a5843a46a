#pragma once
// What the CTe register uses of the XML import launcher TF_CteImportarArquivoXML. The launcher
// implements this contract and installs its creator in the creation point.
#include "frame/api/creation_point.h"

namespace ui {
class Form;
}

namespace cte {

class CteImportarArquivoXMLWindow {
public:
    virtual ~CteImportarArquivoXMLWindow() = default;
    // The launcher itself (the register shows it modally and frees it).
    virtual ui::Form& window() = 0;

    // Company under which the CTe are imported.
    double v_codigo_empresa = 0;
};

// The launcher while the register shows it (the launcher closes itself through it).
extern CteImportarArquivoXMLWindow* F_CteImportarArquivoXML;

// Created without owner.
frame::CreationPoint<CteImportarArquivoXMLWindow*>& cteImportarArquivoXMLCreation();

} // namespace cte
