// The service note's cells of the operation table, the same on both roads (both go through the document
// server): its own send, resolve, e-mail and XML files; its cancellation is the notes' one.
#include "edoc/control/tf_edoc_base.h"
#include "edoc/kinds/nfe/documento.h"
#include "edoc/kinds/nfse/nfse_manager.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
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
    // Each note's XML from the server, named by its number (the notes' check ran before).
    void exportarArquivos(const QString& pasta) override
    {
        db::Query& selecao = *janela.selecionarNFSe();
        QList<QPair<QString, int>> notas;
        for (selecao.first(); !selecao.eof(); selecao.next())
            notas << qMakePair(selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString(),
                               int(selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger()));
        NFSeManager nfse(janela);
        for (const auto& [chave, id] : notas)
            nfse.exportarXMLNota(chave, pasta, id);
    }
    void reenviarEmail() override { janela.gerenciaReenvioemailsNFSe(*janela.selecionarNFSe()); }
    void inutilizar() override { janela.inutilizarNumeracao(1); }
    void imprimir() override { janela.imprimirDANFEs(false); }
    void visualizar() override { janela.imprimirDANFEs(true); }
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
