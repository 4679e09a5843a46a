/*
 * Holds the process-wide creation points of the managers' dialogs, each a static built on first
 * use under the dialog's class name and returned by reference, so registering and creating work on
 * the same object.
 */
#include "edoc/api/manager_dialogs.h"

namespace edoc {

frame::CreationPoint<DialogoCancelamentoNFe*, ui::Form*, db::Query*, db::Query*, bool,
                     std::function<void(ui::Component*)>>&
eDocNFeCancelamentoCreation()
{
    static frame::CreationPoint<DialogoCancelamentoNFe*, ui::Form*, db::Query*, db::Query*, bool,
                                std::function<void(ui::Component*)>>
        point(QStringLiteral("TF_eDocNFeCancelamento"));
    return point;
}

frame::CreationPoint<DialogoObservacao*, ui::Form*>& eDocObservacaoCreation()
{
    static frame::CreationPoint<DialogoObservacao*, ui::Form*> point(QStringLiteral("TF_eDocObservacao"));
    return point;
}

frame::CreationPoint<DialogoInutilizacao*, ui::Form*>& inutilizacaoEDocCreation()
{
    static frame::CreationPoint<DialogoInutilizacao*, ui::Form*> point(QStringLiteral("TF_Inutilizacao_eDoc"));
    return point;
}

frame::CreationPoint<DialogoContingenciaEPEC*, ui::Form*>& eDocContingenciaEPECCreation()
{
    static frame::CreationPoint<DialogoContingenciaEPEC*, ui::Form*> point(QStringLiteral("TF_eDocContingenciaEPEC"));
    return point;
}

// Returns the pointer itself by reference, so callers can assign it. It starts null, and nothing
// here deletes the dialog it points to.
DialogoContingenciaEPEC*& F_eDocContingenciaEPEC()
{
    static DialogoContingenciaEPEC* dialogo = nullptr;
    return dialogo;
}

} // namespace edoc
