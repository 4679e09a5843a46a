// The manifest's cells of the operation table both roads share; each road's document (native.cpp, server.cpp)
// overrides the cells it builds.
#include "edoc/kinds/mdfe/documento.h"
#include "edoc/control/tf_edoc_base.h"
#include "frame/routines/log_routines.h"

namespace edoc {

bool naAbaMDFe(const TF_eDoc_Base& janela) { return janela.abaMDFeAtiva(); }

DocumentoMDFe::DocumentoMDFe(TF_eDoc_Base& j)
    : DocumentoGerenciado(j, QStringLiteral("MDFe"))
{
}

void DocumentoMDFe::enviar() { janela.enviarMDFe(*janela.selecionarMDFe()); }
void DocumentoMDFe::resolver() { janela.resolverMDFe(*janela.selecionarMDFe()); }

void DocumentoMDFe::cancelar()
{
    TF_eDoc_Base& j = janela;
    // Each step calls selecionarMDFe when it runs, so the check, and later the cancellation, work
    // on a selection obtained at that moment rather than one kept from before the question. The
    // empty braces leave one optional step unsupplied.
    j.executarRamoCancelamento({QStringLiteral("Deseja realmente Cancelar esta(s) MDFe(s)?"), true,
                                [&j] { j.verificaSelecaoCancelamentoMDFe(*j.selecionarMDFe()); },
                                [&j] { j.gerenciaCancelamentoMDFe(*j.selecionarMDFe()); }, {},
                                [&j] { j.remarcarSelecaoMDFe(); }});
}

void DocumentoMDFe::exportarXml()
{
    TF_eDoc_Base& j = janela;
    j.exportarSelecao([&j] { j.verificaSelecaoExportaXMLMDFe(*j.selecionarMDFe()); });
}

void DocumentoMDFe::exportarArquivos(const QString& pasta)
{
    // ARQUIVO_MDFE names the column holding the XML, so the selection's query has to return it
    // under exactly that name, as mdfeSelecionado does.
    janela.exportarArquivosDaSelecao(*janela.selecionarMDFe(), QStringLiteral("ARQUIVO_MDFE"), pasta);
}

void DocumentoMDFe::reenviarEmail()
{
    TF_eDoc_Base& j = janela;
    // The check comes before the question, on its own selection; the resend obtains another one
    // inside the callback.
    j.verificaSelecaoReenviarEmailMDFe(*j.selecionarMDFe(), false);
    j.reenviarSelecao(QStringLiteral("Deseja reenviar o email da MDFe?"),
                      [&j] { j.gerenciaReenvioEmailsMDFe(*j.selecionarMDFe(), false); });
}

// Only shows a notice: no manifest is selected and no row is changed.
void DocumentoMDFe::inutilizar() { frame::aviso(QStringLiteral("Falta Desenvolver!")); }
void DocumentoMDFe::documentos() { janela.imprimirDocumentosTransporte(); }
// The mode is passed on by its description, not by its code.
void DocumentoMDFe::alterarModo() { janela.alterarModoMDFe(janela.obterFormaEmissaoMDFe().descricao); }
void DocumentoMDFe::atualizarStatus() { janela.atualizarStatusMDFe(); }

DocumentoGerenciado::PalavrasFaturamento DocumentoMDFe::palavrasDesfazerFaturamento() const
{
    // Starts from the base class's words and replaces only the one for a missing selection, so a
    // change to the others in the base also reaches the manifest.
    PalavrasFaturamento palavras = DocumentoGerenciado::palavrasDesfazerFaturamento();
    palavras.semSelecao = QStringLiteral("Selecione um MDFe para processeguir!");
    return palavras;
}

QString DocumentoMDFe::modoNoServidor() { return modoNaLinha(QStringLiteral("/ManagerAPIWeb/mdfe/modo?getconfig")); }

} // namespace edoc
