#pragma once
// The native manager's "Imprime" and "Preview" of the notes' row (the CTe tabs draw the DACTE in their own row):
// on the notes' tabs the DANFE of each authorised, cancelled or denied NFe with its stored file, through the
// base's print routine (imprimirDocumentosFiscais). A cancelled NFe is drawn stamped "CANCELADA" from its stored
// cancellation record when its row asks for the stamp; otherwise the preview refuses it ("ATENÇÃO! Somente é
// permitido visualizar uma nota que não esteja cancelada!") and the print names it among the documents not
// printed. The preview shows the notes still pending in normal emission as their conference copies (list 5,
// "Documento para Conferência") after the DANFEs. Other kinds of document (a consumer note's window among them)
// say the operation is not available yet.
namespace edoc {

class TF_eDoc_Nativo;

void imprimirDocumentosSelecionados(TF_eDoc_Nativo& janela, bool visualizar);

} // namespace edoc
