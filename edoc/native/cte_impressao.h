#pragma once
// The native manager's "Imprime" and "Preview" by the active tab: on the CTe tabs the base's DACTE, on the notes'
// tabs the DANFE of each authorised, cancelled or denied NFe with its stored file, through the base's print
// routine (imprimirDocumentosFiscais). Other kinds of document (a consumer note's window among them) say the
// operation is not available yet.
namespace edoc {

class TF_eDoc_Nativo;

void imprimirDocumentosSelecionados(TF_eDoc_Nativo& janela, bool visualizar);

} // namespace edoc
