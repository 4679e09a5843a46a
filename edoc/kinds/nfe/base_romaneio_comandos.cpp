// Two commands of the shipment tab both managers share: the commitment term of the ticked notes' shipments and
// the shipments grid's spreadsheet export.
#include "edoc/api/impressao_documentos.h"
#include "edoc/control/tf_edoc_base.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/file_routines.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/form.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/messages.h"
#include <QScopeGuard>

namespace edoc {

// Prints the commitment term for the ticked notes' shipments and exports the shipments grid. The
// term goes from ticked notes to note numbers under key 1 of TALMO.CLAUSULA_IN, from there to
// distinct shipment numbers, and on as one text parameter to the template named in the sales
// parameters. That template is checked first, so a missing setting stops the command before the
// list is touched.
void TF_eDoc_Base::btnTermoCompromissoClick()
{
    // The parameters are opened only if nobody has opened them yet; the field read below needs an
    // active dataset.
    if (!Q_ParametrosVendas_->active())
        abrirParametrosVendas(codigoEmpresaAtiva());
    const db::Field& documento = Q_ParametrosVendas_->fieldByName(QStringLiteral("ID_DOCUMENTO_TERMO_COMPROMISSO"));
    if (documento.isNull()) {
        ui::messageDlg(QStringLiteral("É necessário parametrizar o documento referente ao Termo de Compromisso nos "
                                      "Parâmetros Comerciais aba Faturamento. Verifique!"),
                       ui::mtWarning, ui::mbOK);
        ui::abort();
    }
    const double id_documento = documento.asFloat();
    // Emptied before the selection runs, because the query below takes whatever numbers stand
    // under key 1; leftovers would add their shipments to the term.
    frame::LimpaClausulaIn(1);
    selecionarNotasRomaneio();
    db::Query q(QStringLiteral("Q_RomaneiosTermo"));
    // DISTINCT gives one line per shipment however many of its notes are ticked, and notes not yet
    // in a shipment drop out.
    q.setSql(QStringLiteral("SELECT DISTINCT S.SEQUENCIAL_ROMANEIO FROM TALMO_MAT.NOTA_SAIDA S "
                            "WHERE S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 1) "
                            "AND S.SEQUENCIAL_ROMANEIO IS NOT NULL ORDER BY S.SEQUENCIAL_ROMANEIO"));
    q.open();
    QStringList romaneios;
    for (; !q.eof(); q.next())
        romaneios << q.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asString();
    q.close();
    // Shipments 12 and 15 travel as one value, 12 and 15 on separate lines. With no shipment the
    // text is empty and the window is never created.
    const QString texto = romaneios.join(QStringLiteral("\r\n"));
    if (texto.isEmpty())
        return;
    ImpressaoModeloDocumento* janela = imprimeDocumentoCreation().create(nullptr);
    // The window is created without an owner here, so this guard frees its form on every way out,
    // exceptions included.
    const auto libera = qScopeGuard([janela] { janela->form()->free(); });
    db::Params parametros;
    db::Param romaneio(QStringLiteral("SEQUENCIAL_ROMANEIO"));
    romaneio.setAsString(texto);
    parametros.add(romaneio);
    janela->ImprimeDocumentoSemTela(id_documento, parametros, janela->form()->findComponent(QStringLiteral("B_Visualiza")));
}

void TF_eDoc_Base::btnExportaRomaneioExcelClick()
{
    if (Q_Romaneio->active() && !Q_Romaneio->isEmpty())
        frame::ExportaGridExcel(DBTVRomaneio);
}

} // namespace edoc
