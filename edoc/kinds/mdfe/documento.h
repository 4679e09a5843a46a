#pragma once
// The manifest's cells of the operation table both roads share; a road's document overrides the ones it builds.
#include "edoc/control/documento_gerenciado.h"

namespace edoc {

class DocumentoMDFe : public DocumentoGerenciado {
public:
    explicit DocumentoMDFe(TF_eDoc_Base& janela);
    void enviar() override;
    void resolver() override;
    void cancelar() override;
    void exportarXml() override;
    void exportarArquivos(const QString& pasta) override;
    void reenviarEmail() override;
    void inutilizar() override;
    void imprimir() override;
    void visualizar() override;
    void documentos() override;
    void alterarModo() override;
    void atualizarStatus() override;
    PalavrasFaturamento palavrasDesfazerFaturamento() const override;
    QString modoNoServidor() override;
};

} // namespace edoc
