// The manifest's cells of the operation table, the same on both roads until its roads land: each reaches the
// window's MDFe step, which says it is not available yet.
#include "edoc/control/documento_gerenciado.h"
#include "edoc/control/tf_edoc_base.h"
#include "frame/routines/log_routines.h"

namespace edoc {

bool naAbaMDFe(const TF_eDoc_Base& janela) { return janela.abaMDFeAtiva(); }

namespace {

class DocumentoMDFe : public DocumentoGerenciado {
public:
    explicit DocumentoMDFe(TF_eDoc_Base& j)
        : DocumentoGerenciado(j, QStringLiteral("MDFe"))
    {
    }
    void enviar() override { janela.enviarMDFe(*janela.selecionarMDFe()); }
    void resolver() override { janela.resolverMDFe(*janela.selecionarMDFe()); }
    void cancelar() override
    {
        TF_eDoc_Base& j = janela;
        j.executarRamoCancelamento({QStringLiteral("Deseja realmente Cancelar esta(s) MDFe(s)?"), true,
                                [&j] { j.verificaSelecaoCancelamentoMDFe(*j.selecionarMDFe()); },
                                [&j] { j.gerenciaCancelamentoMDFe(*j.selecionarMDFe()); }, {},
                                [&j] { j.remarcarSelecaoMDFe(); }});
    }
    void exportarXml() override
    {
        TF_eDoc_Base& j = janela;
        j.exportarSelecao([&j] { j.verificaSelecaoExportaXMLMDFe(*j.selecionarMDFe()); });
    }
    void exportarArquivos(const QString& pasta) override
    {
        janela.exportarArquivosDaSelecao(*janela.selecionarMDFe(), QStringLiteral("ARQUIVO_MDFE"), pasta);
    }
    void reenviarEmail() override
    {
        TF_eDoc_Base& j = janela;
        j.verificaSelecaoReenviarEmailMDFe(*j.selecionarMDFe(), false);
        j.reenviarSelecao(QStringLiteral("Deseja reenviar o email da MDFe?"),
                          [&j] { j.gerenciaReenvioEmailsMDFe(*j.selecionarMDFe(), false); });
    }
    void inutilizar() override { frame::aviso(QStringLiteral("Falta Desenvolver!")); }
    void documentos() override { janela.imprimirDocumentosTransporte(); }
    void alterarModo() override { janela.alterarModoMDFe(janela.obterFormaEmissaoMDFe().descricao); }
    void atualizarStatus() override { janela.atualizarStatusMDFe(); }
    PalavrasFaturamento palavrasDesfazerFaturamento() const override
    {
        PalavrasFaturamento palavras = DocumentoGerenciado::palavrasDesfazerFaturamento();
        palavras.semSelecao = QStringLiteral("Selecione um MDFe para processeguir!");
        return palavras;
    }
    QString modoNoServidor() override { return modoNaLinha(QStringLiteral("/ManagerAPIWeb/mdfe/modo?getconfig")); }
};

} // namespace

std::unique_ptr<DocumentoGerenciado> documentoNativoMDFe(TF_eDoc_Base& janela)
{
    return std::make_unique<DocumentoMDFe>(janela);
}

std::unique_ptr<DocumentoGerenciado> documentoServidorMDFe(TF_eDoc_Base& janela)
{
    return std::make_unique<DocumentoMDFe>(janela);
}

} // namespace edoc
