/*
 * Holds the one creation point of the title editor, built on first call, so whoever installs the
 * creator and whoever uses it share the same object.
 */
#include "finance/payable/titulo_pagar_editor.h"

namespace finance {

frame::CreationPoint<EditorTituloPagar*, TF_Titulo_Pagar*>& editorTituloPagarCreation()
{
    static frame::CreationPoint<EditorTituloPagar*, TF_Titulo_Pagar*> point(QStringLiteral("Título a Pagar (editor)"));
    return point;
}

} // namespace finance
