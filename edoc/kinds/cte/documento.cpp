/*
 * Carries out the operations a user runs on selected CTe documents by forwarding each one to the
 * window, which owns the selection, the mode and the log. No result or selection is kept here:
 * selecionarCTe is called anew at each step, so a step works on what is selected when it runs.
 * Cancelling, exporting and resending hand the window callbacks, and the window decides when they
 * run.
 */
#include "edoc/kinds/cte/documento.h"
#include "edoc/control/tf_edoc_base.h"

namespace edoc {

bool naAbaCTe(const TF_eDoc_Base& janela) { return janela.abaCTeAtiva(); }

DocumentoCTe::DocumentoCTe(TF_eDoc_Base& janela_)
    : DocumentoGerenciado(janela_, QStringLiteral("CTe"))
{
}

void DocumentoCTe::enviar() { janela.enviarCTeSelecionados(*janela.selecionarCTe()); }

void DocumentoCTe::resolver() { janela.resolverCTeSelecionados(*janela.selecionarCTe()); }

void DocumentoCTe::cancelar()
{
    // The callbacks capture the window itself, so they don't depend on this object.
    TF_eDoc_Base& j = janela;
    // Asked once, before any callback runs, and copied into the endorsement step.
    const bool status = statusNaAverbacaoDoCancelamento();
    j.executarRamoCancelamento({QStringLiteral("Deseja realmente Cancelar esta(s) CTe(s)?"), true,
                            [&j] { j.verificaSelecaoCancelamentoCTe(*j.selecionarCTe()); },
                            [&j] { j.gerenciaCancelamentoCTe(*j.selecionarCTe()); },
                            [&j, status] { j.processarAverbacaoSeguro(*j.selecionarCTe(), status); },
                            [&j] { j.restaurarSelecaoCTe(); }});
}

void DocumentoCTe::exportarXml()
{
    TF_eDoc_Base& j = janela;
    j.exportarSelecao([&j] { j.verificaSelecaoExportaXMLCTe(*j.selecionarCTe()); });
}

void DocumentoCTe::reenviarEmail()
{
    // A resend, not the e-mail that follows an authorisation.
    TF_eDoc_Base& j = janela;
    // The selection is checked before the question is put to the user.
    j.verificaSelecaoReenviarEmailCTe(*j.selecionarCTe(), false);
    j.reenviarSelecao(QStringLiteral("Deseja reenviar o email da CTe?"),
                      [&j] { j.gerenciaReenvioEmailsCte(*j.selecionarCTe(), false); });
}

void DocumentoCTe::documentos() { janela.imprimirDocumentosTransporte(); }
void DocumentoCTe::imprimir() { janela.imprimirDACTEs(false); }
void DocumentoCTe::visualizar() { janela.imprimirDACTEs(true); }

void DocumentoCTe::alterarModo() { janela.alterarModoCTe(janela.obterFormaEmissaoCTe().descricao); }

void DocumentoCTe::atualizarStatus() { janela.atualizarStatusCTe(); }

QString DocumentoCTe::modoNoServidor() { return janela.retornaModoCTe(); }

} // namespace edoc
