/*
 * Runs the commands of the CTe register: new, edit, delete and search, the hand-off to the
 * electronic-document manager, copying, correction letters and XML import. MainTable is the shared
 * state. The editor works directly on it, while the ticks in SEL are read through the grid view.
 * Commands whose work can change the listed rows pass an ID_CTE to reopenList afterwards, on the
 * error path too, so that the list is read again around that row. Where a dialog or manager is
 * involved, it is released before the list is reopened.
 */
#include "cte/api/importar_xml.h"
#include "cte/copy/cte_copiar_dialog.h"
#include "cte/correction/carta_correcao_eletronica_cte_window.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/import/cte_importar_arquivo_xml_window.h"
#include "cte/register/tf_cte.h"
#include "cte/register/tf_cte_sql.h"
#include "cte/register/tf_cte_support.h"
#include "edoc/api/document_manager_factory.h"
#include "frame/routines/database_routines.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/sys/finally.h"
#include "platform/ui/check_box.h"
#include "platform/ui/color_names.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/speed_button.h"
#include <QScopeGuard>

namespace cte {

using namespace detail;

// ---- commands

void TF_Cte::B_NovoClick()
{
    TF_EntryGrid5::B_NovoClick();
    // Comes before the guard below is created, so a refusal here does not read the list again.
    requireEmitter();
    // The list is read again however the editor ends: a CTe saved outside the filters is not listed.
    const auto reread = sys::finally([this] { reopenList(currentIdCte()); });
    // The guard calls currentIdCte() only when it runs, after the editor has ended, so the list is
    // placed on the row the editor left current and not on the one selected before.
    F_CteDetalhe->NovoRegistro(MainTable);
}

void TF_Cte::B_AlteraClick()
{
    TF_EntryGrid5::B_AlteraClick();
    requireEmitter();
    // Taken before the editor starts, so the list returns to the CTe chosen for editing even if
    // the dataset has moved meanwhile.
    const QVariant id = currentIdCte();
    // The list is read again however the editor ends, an error included.
    const auto reread = sys::finally([this, id] { reopenList(id); });
    F_CteDetalhe->AlteraRegistro(MainTable);
}

void TF_Cte::B_ExcluiClick()
{
    TF_EntryGrid5::B_ExcluiClick();
    F_CteDetalhe->ExcluiRegistro(MainTable, true, ui::mrYes);
}

void TF_Cte::B_LocalizaClick()
{
    TF_EntryGrid5::B_LocalizaClick();
    // The filter boxes are bound as parameters in MainTableBeforeOpen, so only a close followed by
    // an open makes changed filters take effect.
    MainTable->close();
    MainTable->open();
}

// The status boxes go through the search button, so ticking one runs the same steps as pressing
// it.
void TF_Cte::CkbEmEmissaoClick() { B_Localiza->click(); }
void TF_Cte::CkbEmitidasClick() { B_Localiza->click(); }
void TF_Cte::CkbDenegadoClick() { B_Localiza->click(); }
void TF_Cte::CkbCanceladoClick() { B_Localiza->click(); }
void TF_Cte::CkbTransmitidoClick() { B_Localiza->click(); }

// Only switches the two date boxes between editable and greyed; the list is not read again here,
// and the period tick is bound at the next open.
void TF_Cte::ckbPeriodoClick()
{
    const bool on = ckbPeriodo->checked();
    for (ui::DateEdit* e : {edtDataInicial, edtDataFinal}) {
        e->setEnabled(on);
        e->setReadOnly(!on);
        e->setColor(ui::colorFromName(on ? QStringLiteral("clWindow") : QStringLiteral("clMenu")));
    }
}

void TF_Cte::dblEmpresaCloseUp() { loadDefaultEmitter(); }

// ---- hand-off to the electronic-document manager

void TF_Cte::fecharReabrirCTe(const QString& Operacao, int id_cte)
{
    // FECHADO is read from the table and not from the list, whose row may be out of date. A null
    // result converts to 0 and so counts as open.
    const int closed = frame::BuscaValorCampo(QStringLiteral("TALMO_FIS.CTE"), QStringLiteral("FECHADO"),
                                              QStringLiteral("ID_CTE"), QString(), id_cte)
                           .toInt();
    // "F" acts only on an open CTe and "R" only on a closed one; for example, "F" with FECHADO 1
    // returns without running the statement. The check has to be here because the statement
    // receives the id alone, not the operation.
    const bool closing = closed == 0 && Operacao == QLatin1String("F");
    const bool reopening = closed == 1 && Operacao == QLatin1String("R");
    if (!closing && !reopening)
        return;
    try {
        db::Query call;
        call.setSql(register_sql::closeOrReopenCte());
        call.paramByName(QStringLiteral("p_id_cte")).setAsInteger(id_cte);
        call.execSql();
    } catch (const db::DatabaseError& e) {
        // Only the message gains a prefix; the SQL state and detail are carried over so that
        // callers can still tell errors apart.
        throw db::DatabaseError(QStringLiteral("Problemas ao Fechar CTe!") + QLatin1Char('\r') + e.message(),
                                e.sqlState(), e.detail());
    }
}

void TF_Cte::B_PrintClick()
{
    TF_EntryGrid5::B_PrintClick();
    // A typed "0" counts as no emitter, just like an empty or blank box.
    const QString emitter = edtEmitente->text().trimmed();
    if (emitter.isEmpty() || emitter == QLatin1String("0")) {
        warn(QStringLiteral("É obrigatório escolher o emitente antes de gerenciar a transmissão do cte!"));
        edtEmitente->setFocus();
        ui::abort();
    }

    const QVariant current = currentIdCte();
    edoc::IImplementsEdocRef manager;
    try {
        // Emptied first, so that ids from an earlier hand-off are not mixed with the rows ticked
        // now.
        frame::LimpaClausulaIn(kEdocList);
        // A tick may still sit in a row under edit; posting it first lets the loop below read it
        // from the grid.
        if (MainTable->state() == db::DatasetState::Edit || MainTable->state() == db::DatasetState::Insert)
            MainTable->post();
        const int rows = cxgCTeDBTableView1->rowCount();
        for (int r = 0; r < rows; ++r) {
            if (cxgCTeDBTableView1->rowValue(r, QStringLiteral("SEL")).toInt() != 1)
                continue;
            const QVariant id = cxgCTeDBTableView1->rowValue(r, QStringLiteral("ID_CTE"));
            frame::InsereClausulaIn(kEdocList, id);
            // the ticked row's own state decides, not the current row's
            const QVariant status = cxgCTeDBTableView1->rowValue(r, QStringLiteral("SITUACAO"));
            // Each ticked row is listed, but only one still being typed and open is closed first.
            // SITUACAO "D" or null with FECHADO 0 is closed; "D" with FECHADO 1 is just listed.
            const bool typing = db::isNull(status) || status.toString() == QLatin1String("D");
            if (typing && cxgCTeDBTableView1->rowValue(r, QStringLiteral("FECHADO")).toInt() == 0)
                fecharReabrirCTe(QStringLiteral("F"), int(id.toLongLong()));
        }
        if (rows == 0) {
            inform(QStringLiteral("Por favor selecione um CTe para continuar!"));
            ui::abort();
        }
        manager = edoc::criarGerenciadorEdoc(company().toDouble());
        manager->fncSetEmitenteCTe(double(number(edtEmitente)));
        manager->gerenciarCTe();
    } catch (...) {
        // Released before the list is reopened, as on the normal path, and the error is then
        // passed on.
        manager.reset();
        reopenList(current);
        throw;
    }
    manager.reset();
    reopenList(current);
}

// ---- copy, correction letters, XML import

void TF_Cte::btnCopiarClick()
{
    requireEmitter();
    const QVariant current = currentIdCte();
    // Created outside the try block: if creation fails, there is no dialog to free.
    CteCopiarDialog* dialog = cteCopiarCreation().create(this);
    try {
        // the copy's queries take the emitter entity's id, not the code typed in the filter
        const QVariant emitterId =
            frame::BuscaValorCampo(QStringLiteral("TALMO_VEN.ENTIDADE"), QStringLiteral("ID_ENTIDADE"),
                                   QStringLiteral("CODIGO_ENTIDADE"), QString(), number(edtEmitente));
        db::Query& data = *dialog->Q_DadosCte;
        // The query is closed while its three parameters change and opened afterwards, so the
        // dialog shows data for this CTe, company and emitter.
        data.close();
        data.params().setValue(QStringLiteral("ID_CTE"), current);
        data.params().setValue(QStringLiteral("EMPRESA"), company());
        data.params().setValue(QStringLiteral("EMITENTE"), emitterId);
        data.open();
        dialog->edtCTe->setText(MainTable->active() && !MainTable->isEmpty()
                                    ? MainTable->fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString()
                                    : QString());
        dialog->window().showModal();
    } catch (...) {
        dialog->window().free();
        reopenList(current);
        throw;
    }
    dialog->window().free();
    reopenList(current);
}

void TF_Cte::btnCartaCorrecaoCTeClick()
{
    requireEmitter();
    const QVariant current = currentIdCte();
    {
        // The inner block ends the query's life before the letters window is created. A qtde above
        // 0 refuses the letter at a point where no window has to be freed.
        db::Query trip;
        trip.setSql(register_sql::tripWithOtherCte());
        trip.paramByName(QStringLiteral("id_cte")).setValue(current);
        trip.open();
        if (trip.fieldByName(QStringLiteral("qtde")).asInteger() > 0)
            refuse(QStringLiteral("Atenção! Operação não permitida! O CTe está vinculado a uma Viagem que possui "
                                  "outros CTe´s vinculados."));
    }
    CartaCorrecaoEletronicaCTeWindow* letters = cartaCorrecaoEletronicaCTeCreation().create();
    try {
        letters->SetParametroMensageiro(edoc::lerMensageiro(int(company().toLongLong())));
        short letterCount = 0;
        letters->gerenciarCCE(int(current.toLongLong()), letterCount);
    } catch (...) {
        letters->window().free();
        reopenList(current);
        throw;
    }
    letters->window().free();
    reopenList(current);
}

void MostraImportarXML(double empresa)
{
    F_CteImportarArquivoXML = cteImportarArquivoXMLCreation().create();
    CteImportarArquivoXMLWindow* launcher = F_CteImportarArquivoXML;
    // Runs however the window ends. The global pointer is cleared before the window is freed, so
    // it never refers to a destroyed one; the local copy keeps the window reachable for the
    // release.
    const auto release = qScopeGuard([launcher] {
        F_CteImportarArquivoXML = nullptr;
        launcher->window().free();
    });
    // Must be set before showModal, which returns only once the window is closed.
    launcher->v_codigo_empresa = empresa;
    launcher->window().showModal();
}

void TF_Cte::btnImportarXMLClick()
{
    MostraImportarXML(company().toDouble());
    // Searches again with the current filters, whether or not anything was imported, so new CTes
    // appear only if they match them.
    B_LocalizaClick();
}

} // namespace cte
