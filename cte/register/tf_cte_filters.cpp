/*
 * Connects the filter boxes of the CTe register to their searches and look-ups, and turns away an
 * inactive emitter. F3 in a box is passed on with that box's search button; the button's handler
 * lets the user choose a record, writes its code into the box and then calls the box's exit
 * handler, which does the look-up. The codes stay in the boxes, where MainTableBeforeOpen reads
 * them at the next open.
 */
#include "cte/register/tf_cte.h"
#include "cte/register/tf_cte_support.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/query.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_text.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/speed_button.h"
#include <stdexcept>

namespace cte {

using namespace detail;

// ---- filter look-ups

void TF_Cte::ApertaF3(int Key, ui::SpeedButton* btnPesquisa) { frame::runSearchOnF3(Key, btnPesquisa); }

void TF_Cte::edtEmitenteKeyDown(int& Key, ui::ShiftState) { ApertaF3(Key, b_emitente); }
void TF_Cte::edtCartaKeyDown(int& Key, ui::ShiftState) { ApertaF3(Key, btnCarta); }
void TF_Cte::edtCTeKeyDown(int& Key, ui::ShiftState) { ApertaF3(Key, btnCTe); }
void TF_Cte::edtVeiculoKeyDown(int& Key, ui::ShiftState) { ApertaF3(Key, btnVeiculo); }

void TF_Cte::b_emitenteClick()
{
    // A null choice leaves the text, the focus and the look-up as they were.
    const QVariant code = emitterField_->choose();
    if (db::isNull(code))
        return;
    edtEmitente->setText(code.toString());
    edtEmitente->setFocus();
    // Called directly because the focus stays in the box, so the look-up cannot wait for the user
    // to leave it.
    edtEmitenteExit();
}

void TF_Cte::edtEmitenteExit()
{
    // A code of 0 means no emitter filter, so nothing is looked up.
    if (number(edtEmitente) != 0)
        emitterField_->lookUp();
}

void TF_Cte::refuseInactiveEmitter()
{
    const double id = frame::BuscaValorCampo(QStringLiteral("TALMO_VEN.ENTIDADE"), QStringLiteral("ID_ENTIDADE"),
                                             QStringLiteral("CODIGO_ENTIDADE"), QString(), number(edtEmitente))
                          .toDouble();
    // An id of 0, meaning the code matched no entity, passes here; only an entity that was found
    // and is inactive is refused.
    if (id != 0 && frame::EntidadeAtiva(id) == 0) {
        ui::messageDlg(QStringLiteral("Atenção! Esse Emitente encontra-se inativado no Sistema. Verificar o "
                                      "Cadastro de Entidades! "),
                       ui::mtError, ui::mbOK);
        edtEmitente->setFocus();
        ui::abort();
    }
}

// Shared by the freight letter and vehicle filters, which pass their own exit handler. That
// handler runs after a cancelled choice too, so the look-up always follows what the box holds.
void TF_Cte::searchFilter(frame::LookupField& field, void (TF_Cte::*exit)())
{
    if (!field.button()->enabled())
        return;
    field.edit()->setFocus();
    const QVariant chosen = field.choose();
    // A choice replaces the code. Without one, a typed "123" is kept, while a box holding only
    // spaces is emptied.
    if (!db::isNull(chosen))
        field.setCode(chosen);
    else if (field.edit()->text().trimmed().isEmpty())
        field.edit()->clear();
    (this->*exit)();
}

void TF_Cte::btnCartaClick() { searchFilter(*freightLetterField_, &TF_Cte::edtCartaExit); }

void TF_Cte::edtCartaExit() { freightLetterField_->lookUp(); }

// Unlike searchFilter, this neither checks that the button is enabled nor empties a blank box.
void TF_Cte::btnCTeClick()
{
    edtCTe->setFocus();
    const QVariant chosen = cteField_->choose();
    if (!db::isNull(chosen))
        cteField_->setCode(chosen);
    edtCTeExit();
}

void TF_Cte::edtCTeExit() { cteField_->lookUp(); }

void TF_Cte::btnVeiculoClick() { searchFilter(*vehicleField_, &TF_Cte::edtVeiculoExit); }

void TF_Cte::edtVeiculoExit() { vehicleField_->lookUp(); }

// ---- routines the editor and its dialogs use

void TF_Cte::btnPesquisa(const QString& SQL, ui::DBEdit* DBEdit, bool ExecOnExit)
{
    frame::searchIntoField(SQL, DBEdit, ExecOnExit);
}

void TF_Cte::DBEditOnExit(const QString& tabela, const QString& campo, const QString& vSQL, ui::DBText* DBText,
                          const QVariant& valor, const QString& criterio, const QString& chave)
{
    frame::showLookupValue(tabela, campo, vSQL, DBText, valor, criterio, chave);
}

} // namespace cte
