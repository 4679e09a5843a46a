// The CTe windows that the frame and other subsystems create through creation points.
#include "cte/api/install_windows.h"
#include "cte/copy/tf_cte_copiar.h"
#include "cte/correction/tf_carta_correcao_eletronica_cte.h"
#include "cte/import/tf_cte_importar_arquivo_xml.h"
#include "cte/register/tf_cte.h"
#include "cte/routes/tf_rota_transportadora.h"
#include "frame/api/register_creation.h"
#include "platform/ui/application.h"

namespace cte {

void installWindows()
{
    // The register Ex_F_Cte opens, owned by the application object.
    frame::cteRegisterCreation().install([] { return ui::Application::instance().createForm<TF_Cte>(); });
    // The copy dialog, owned by the register that opens it.
    cteCopiarCreation().install(
        [](ui::Form* owner) -> CteCopiarDialog* { return ui::createForm<TF_CteCopiar>(owner); });
    // The route register the CTe editor's "Incluir Nova Rota" drives without showing it.
    rotaTransportadoraCreation().install([] { return ui::createForm<TF_RotaTransportadora>(); });
    // The correction letters of a CTe, owned by the application object (the register frees them).
    cartaCorrecaoEletronicaCTeCreation().install([]() -> CartaCorrecaoEletronicaCTeWindow* {
        return ui::Application::instance().createForm<TF_CartaCorrecaoEletronicaCTe>();
    });
    // The XML import launcher the register's import handler shows, without owner.
    cteImportarArquivoXMLCreation().install(
        []() -> CteImportarArquivoXMLWindow* { return ui::createForm<TF_CteImportarArquivoXML>(); });
}

} // namespace cte
