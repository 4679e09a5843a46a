// The service note's cells of the operation table, the same on both roads: its send, resolve and e-mail are
// not built yet; its cancellation and XML export are the notes' ones.
#include "edoc/control/tf_edoc_base.h"
#include "edoc/kinds/nfe/documento.h"
#include "platform/ui/button.h"

namespace edoc {

bool naAbaNFSe(const TF_eDoc_Base& janela) { return janela.abaNFSeAtiva(); }

namespace {

class DocumentoNFSe : public DocumentoNFe {
public:
    explicit DocumentoNFSe(TF_eDoc_Base& j)
        : DocumentoNFe(j, QStringLiteral("NFSe"))
    {
    }
    void enviar() override { janela.enviarNFSe(*janela.selecionarNFSe()); }
    void resolver() override { janela.resolverNFSe(*janela.selecionarNFSe()); }
    // Its files are not written yet (the notes' check runs before).
    void exportarArquivos(const QString&) override { indisponivel(janela.btnExporta); }
    void reenviarEmail() override { janela.gerenciaReenvioemailsNFSe(*janela.selecionarNFSe()); }
    void inutilizar() override { janela.inutilizarNumeracao(1); }
    // Its mode is the notes' one.
    void atualizarStatus() override { janela.atualizarStatusNFSe(); }
};

} // namespace

std::unique_ptr<DocumentoGerenciado> documentoNativoNFSe(TF_eDoc_Base& janela)
{
    return std::make_unique<DocumentoNFSe>(janela);
}

std::unique_ptr<DocumentoGerenciado> documentoServidorNFSe(TF_eDoc_Base& janela)
{
    return std::make_unique<DocumentoNFSe>(janela);
}

} // namespace edoc
