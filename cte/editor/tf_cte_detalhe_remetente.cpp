// The tab "Remetente": the sender and the documents whose goods the CTe carries.
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "frame/bases/lookup_field.h"
#include "platform/ui/speed_button.h"

namespace cte {

using namespace editor_detail;

// Nests two levels of pages: party data and documents outside, and one page for each kind of
// document inside tbsDocumentos. Each page control has to exist before its pages are added.
void TF_CteDetalhe::buildTabRemetente()
{
    pcRementente = pages(tbsRementente, "pcRementente");
    tbsDadosRementente = page(pcRementente, "tbsDadosRementente", "Remetente");
    // Creates the code edit and the search button, so the events can be attached only after it.
    buildParty(tbsDadosRementente, Remetente);
    edtRemetenteEntidade->onEnter = [this] { edtRemetenteEntidadeEnter(); };
    edtRemetenteEntidade->onExit = [this] { edtRemetenteEntidadeExit(); };
    edtRemetenteEntidade->onKeyDown = [this](int& key, ui::ShiftState) { edtRemetenteEntidadeKeyDown(key); };
    btnPesquisaRemetenteEntidade->onClick = [this] { btnPesquisaRemetenteEntidadeClick(); };
    tbsDocumentos = page(pcRementente, "tbsDocumentos", "Documentos");
    buildDocumentModelBox();
    pcDocumentos = pages(tbsDocumentos, "pcDocumentos");
    tbsNfe = page(pcDocumentos, "tbsNfe", "NF-e");
    tbsNotaFiscal = page(pcDocumentos, "tbsNotaFiscal", "Nota Fiscal ou Nota Produtor");
    tbsOutros = page(pcDocumentos, "tbsOutros", "Declaração, Dutoviário ou Outros");
}

void TF_CteDetalhe::btnPesquisaRemetenteEntidadeClick()
{
    // Sets the SQL member from the same lookup whose search is then run.
    SQL = partyField_[Remetente]->entity().searchSql;
    partyField_[Remetente]->search();
}

void TF_CteDetalhe::edtRemetenteEntidadeKeyDown(int& Key) { F_Cte.ApertaF3(Key, btnPesquisaRemetenteEntidade); }

// Taken before the user can change the code; with an unchanged code, parteExit skips the default
// route search.
void TF_CteDetalhe::edtRemetenteEntidadeEnter() { codigoRemetenteOld = partyCode(Remetente); }

void TF_CteDetalhe::edtRemetenteEntidadeExit() { parteExit(Remetente); }

// parteExit calls this too, after the data copy, because the new sender may come with another
// address kind.
void TF_CteDetalhe::rdgRemetenteEndTipoPropertiesChange() { tipoEnderecoChange(Remetente); }

} // namespace cte
