#pragma once
// The transport-document printing dialog TF_eDocImpressaoDocumentos, which the managers' "Documentos" button
// opens for the CTe of selection list 16, and what it asks of the manager that opened it.
#include "frame/api/creation_point.h"

namespace db {
class Params;
}
namespace ui {
class Component;
class Form;
} // namespace ui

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

// TF_ImprimeDocumento "Impressão de Documentos": a document template of talmo.modelo_documento chosen by number,
// its parameters filled in a panel, previewed or printed. Callers that print without showing it (the
// commitment term of a shipment) create it, call one of the two operations and release it.
class ImpressaoModeloDocumento {
public:
    virtual ~ImpressaoModeloDocumento() = default;
    virtual ui::Form* form() = 0;
    // Template ID with the values of Params matched by name with the panel's parameters (names without a
    // parameter are ignored); Sender is the button the caller stands for (the window's B_Visualiza or
    // B_Imprime, or null).
    virtual void ImprimeDocumentoSemTela(double ID, const db::Params& Params, ui::Component* Sender) = 0;
    virtual void VisualizaDocumentoSemTela(double ID, const db::Params& Params, ui::Component* Sender) = 0;
};

// Created with its owner (null: the application); not shown.
frame::CreationPoint<ImpressaoModeloDocumento*, ui::Form*>& imprimeDocumentoCreation();
// The window shown modally, as the suite's menu opens it, and released.
void MostraImprimeDocumento();
// The register of pre-printed invoice layouts "Layout Nota Fiscal", shown modally and released.
void MostraLayoutNotaFiscal();

} // namespace edoc
