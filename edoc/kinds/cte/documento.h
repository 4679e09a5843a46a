#pragma once
// The CTe's cells of the operation table both roads share (the CTe and trip tabs).
#include "edoc/control/documento_gerenciado.h"

namespace edoc {

class DocumentoCTe : public DocumentoGerenciado {
public:
    explicit DocumentoCTe(TF_eDoc_Base& janela);
    void enviar() override;
    void resolver() override;
    // Its selection's check, the question, each CTe cancelled, then the endorsement pass over the selection.
    void cancelar() override;
    void exportarXml() override;
    void reenviarEmail() override;
    void documentos() override;
    // The DACTE of the selection, drawn here from each CTe's stored file on either road.
    void imprimir() override;
    void visualizar() override;
    void alterarModo() override;
    void atualizarStatus() override;
    QString modoNoServidor() override;

protected:
    // Whether the cancellation's endorsement pass asks the service status first (the server's road).
    virtual bool statusNaAverbacaoDoCancelamento() const { return false; }
};

} // namespace edoc
