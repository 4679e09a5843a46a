#pragma once
// The NFe's cells of the operation table both roads share (the notes', shipments', purchase orders' and every
// tab no other kind claims).
#include "edoc/control/documento_gerenciado.h"

namespace edoc {

class DocumentoNFe : public DocumentoGerenciado {
public:
    explicit DocumentoNFe(TF_eDoc_Base& janela, const QString& tipo = QStringLiteral("NFe"));
    void enviar() override;
    void resolver() override;
    // The selection's check, the question, each note cancelled and the trip integrations; a note cancelled on
    // the notes' tab shows the cancellation group.
    void cancelar() override;
    void exportarXml() override;
    void exportarArquivos(const QString& pasta) override;
    // The notes' e-mails, then (whatever the first answer) the slips' when the company mails them.
    void reenviarEmail() override;
    void inutilizar() override;
    // "Documentos": the notes' duplicates or slips, vouchers and stubs (documentos_notas.cpp).
    void documentos() override;
    // The mode change, then the EPEC watch switched on.
    void alterarModo() override;
    void atualizarStatus() override;
    PalavrasFaturamento palavrasDesfazerFaturamento() const override;
    QString modoNoServidor() override;
};

} // namespace edoc
