/*
 * Maps the operations of a managed document onto the NFe routines of the window. DocumentoNFe does
 * little work itself: it fetches the ticked notes through selecionarNFe, hands them to the
 * window's methods, and supplies the questions, checks and actions that the shared cancel, export
 * and resend routines call back. The selection is fetched anew at each step instead of being kept,
 * so no step relies on a dataset from an earlier one.
 */
#include "edoc/kinds/nfe/documento.h"
#include "edoc/control/tf_edoc_base.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/group_box.h"

namespace edoc {

// The notes take every tab no other kind claims.
bool naAbaNFe(const TF_eDoc_Base&) { return true; }

DocumentoNFe::DocumentoNFe(TF_eDoc_Base& janela_, const QString& tipo)
    : DocumentoGerenciado(janela_, tipo)
{
}

void DocumentoNFe::enviar() { janela.orquestrarEnvioNFe(*janela.selecionarNFe()); }

void DocumentoNFe::resolver() { janela.resolverNFeFacade(*janela.selecionarNFe()); }

void DocumentoNFe::cancelar()
{
    TF_eDoc_Base& j = janela;
    // The check and the work are passed as separate callbacks, and the last callback ticks the
    // selection again.
    const bool cancelou = j.executarRamoCancelamento({QStringLiteral("Deseja realmente Cancelar esta(s) NFe(s)?"), false,
                                                  [&j] { j.verificaSelecaoCancelamento(*j.selecionarNFe()); },
                                                  [&j] {
                                                      // The trips are cancelled after the notes; if
                                                      // cancelling the notes throws, the trip integration
                                                      // is not reached.
                                                      j.gerenciaCancelamento(*j.selecionarNFe());
                                                      if (j.utilizaSistemaMonitoramento)
                                                          j.cancelarIntegracaoViagem();
                                                  },
                                                  {}, [&j] { j.remarcarSelecaoNFe(); }});
    // The group appears only if the routine reports a cancellation, the window's cancellation
    // state is marked as that of a note, and the notes' tab is the active one.
    if (cancelou && j.cancelamento().cancelamento_nota && j.abaAtiva() == j.TabSheetNFe)
        j.GroupCancelamento->setVisible(true);
}

void DocumentoNFe::exportarXml()
{
    TF_eDoc_Base& j = janela;
    j.exportarSelecao([&j] { j.verificaSelecaoExportaXml(*j.selecionarNFe()); });
}

void DocumentoNFe::exportarArquivos(const QString& pasta)
{
    // ARQUIVO_NFE is the selection's column holding the note's XML.
    janela.exportarArquivosDaSelecao(*janela.selecionarNFe(), QStringLiteral("ARQUIVO_NFE"), pasta);
}

void DocumentoNFe::reenviarEmail()
{
    // A resend, not the e-mail that follows an authorisation.
    TF_eDoc_Base& j = janela;
    j.verificaSelecaoReenviarEmail(*j.selecionarNFe(), false);
    j.reenviarSelecao(QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?"),
                      [&j] { j.gerenciaReenvioemails(*j.selecionarNFe(), false); });
    // The active test comes first, so with the parameters closed the field is not read and the
    // slips are not offered.
    if (j.Q_Parametros->active() && j.Q_Parametros->fieldByName(QStringLiteral("enviar_email_boleto")).asInteger() == 1)
        j.reenviarSelecao(QStringLiteral("Deseja reenviar o email dos boletos das nota Fiscal eletrônica?"),
                          [&j] { j.gerarEnviarBoletos(*j.selecionarNFe(), true); });
}

void DocumentoNFe::inutilizar() { janela.inutilizarNumeracao(0); }

void DocumentoNFe::imprimir()
{
    // Consumer-note windows and tabs that do not hold notes get the unavailable notice instead.
    // The flag is false for printing and true for viewing, in both calls.
    if (janela.FIs_NFCe || !janela.abaDeNotas())
        impressaoIndisponivel(false);
    else
        janela.imprimirDANFEs(false);
}

void DocumentoNFe::visualizar()
{
    if (janela.FIs_NFCe || !janela.abaDeNotas())
        impressaoIndisponivel(true);
    else
        janela.imprimirDANFEs(true);
}

void DocumentoNFe::alterarModo()
{
    // The emission form is obtained before the mode changes, and its description is what the
    // change receives.
    janela.alterarModoNFe(janela.obterFormaEmissaoNFe().descricao);
    janela.HabilitarControleContingenciaEPEC(true);
}

void DocumentoNFe::atualizarStatus() { janela.atualizarStatusNFe(); }

DocumentoGerenciado::PalavrasFaturamento DocumentoNFe::palavrasDesfazerFaturamento() const
{
    // Filled by position: first the text for an empty selection, then the one for notes no longer
    // being typed in. Swapping them would compile and show the wrong message.
    return {QStringLiteral("Selecione uma nota para prosseguir!"),
            QStringLiteral("Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!")};
}

QString DocumentoNFe::modoNoServidor() { return modoNaLinha(QStringLiteral("/ManagerAPIWeb/nfe/modo?getconfig")); }

} // namespace edoc
