#pragma once
// The transport-document printing dialog TF_eDocImpressaoDocumentos, which the managers' "Documentos" button
// opens for the CTe of selection list 16, and what it asks of the manager that opened it.
#include "frame/api/creation_point.h"

namespace ui {
class Form;
}

namespace edoc {

// The papers a manager prints from its own selection of CTe: freight letters and the trip fuel report;
// printed without a print dialog (true) or previewed (false).
class ImpressorViagem {
public:
    virtual ~ImpressorViagem() = default;
    virtual void imprimeCartaFrete(bool p_imprimir) = 0;
    virtual void previewAbastecimentoViagem(bool p_imprimir) = 0;
};

class DialogoImpressaoDocumentos {
public:
    virtual ~DialogoImpressaoDocumentos() = default;
    virtual ui::Form* form() = 0;
};

// Created with its owner (the manager window) and the manager whose freight letters and fuel report it
// prints; not shown.
frame::CreationPoint<DialogoImpressaoDocumentos*, ui::Form*, ImpressorViagem*>& eDocImpressaoDocumentosCreation();
// The dialog while it is shown (none otherwise).
DialogoImpressaoDocumentos*& F_eDocImpressaoDocumentos();

} // namespace edoc
