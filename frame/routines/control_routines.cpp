/*
 * Switches groups of controls between editable and locked, detects unsaved changes in a query,
 * closes a form's queries and writes progress lines to a log. HabilitaControles and
 * HabilitaEdicaoPainel both walk a container recursively, but the first mostly enables and
 * disables, while the second passes editors to HabilitaEdicaoControle, which also changes colour
 * and tab stop. The routines keep no state of their own, and a null container, control, query,
 * form or log is accepted and does nothing.
 */
#include "frame/routines/control_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/value_conversion.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/custom_check_box.h"
#include "platform/ui/custom_date_edit.h"
#include "platform/ui/custom_edit.h"
#include "platform/ui/custom_radio_group.h"
#include "platform/ui/db_calc_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/speed_button.h"

namespace frame {

namespace {

// Controls a child holds, as the window sees them: the items of a radio group are its children.
int childCount(const ui::Control* c)
{
    if (auto* rg = dynamic_cast<const ui::CustomRadioGroup*>(c))
        return int(rg->items().size());
    return c->controlCount();
}

bool isButtonLike(ui::Control* c)
{
    // Buttons, speed buttons, radio groups and check boxes (plain and data-bound).
    return dynamic_cast<ui::Button*>(c) || dynamic_cast<ui::SpeedButton*>(c) || dynamic_cast<ui::CustomRadioGroup*>(c)
           || dynamic_cast<ui::CustomCheckBox*>(c);
}

} // namespace

void HabilitaControles(ui::Control* Container, bool Habilitar)
{
    if (!Container)
        return;
    for (ui::Control* child : Container->controls()) {
        // Nested controls are handled first, then the child itself, which is changed only if one
        // of the type tests below fits it.
        if (child->controlCount() > 0)
            HabilitaControles(child, Habilitar);
        // Edit and DBEdit are tested first so that they turn read-only and keep their enabled
        // state; a CustomEdit of another type is disabled instead.
        if (dynamic_cast<ui::Edit*>(child) || dynamic_cast<ui::DBEdit*>(child))
            child->setReadOnly(!Habilitar);
        else if (dynamic_cast<ui::CustomEdit*>(child))
            child->setEnabled(Habilitar);
        else if (isButtonLike(child) || dynamic_cast<ui::CustomDateEdit*>(child)
                 || dynamic_cast<ui::DBLookupComboBox*>(child))
            child->setEnabled(Habilitar);
        else if (dynamic_cast<ui::GridView*>(child) || dynamic_cast<ui::DBCalcEdit*>(child))
            child->setEnabled(Habilitar);
    }
}

void HabilitaEdicaoPainel(ui::Control* Container, int Modo)
{
    if (!Container)
        return;
    for (ui::Control* child : Container->controls()) {
        // A child holding two or more controls is entered as a container; with one or none it is
        // judged by its own type.
        if (childCount(child) > 1)
            HabilitaEdicaoPainel(child, Modo);
        else if (dynamic_cast<ui::CustomEdit*>(child))
            HabilitaEdicaoControle(child, Modo);
        else if (isButtonLike(child))
            child->setEnabled(Modo == 1);
        else if (dynamic_cast<ui::CustomDateEdit*>(child) || dynamic_cast<ui::DBLookupComboBox*>(child)
                 || child->kind() == ui::ControlKind::DBCalcEdit || child->kind() == ui::ControlKind::DBComboBox)
            HabilitaEdicaoControle(child, Modo);
    }
}

void HabilitaEdicaoControle(ui::Control* Controle, int Modo)
{
    if (!Controle)
        return;
    // The kind is what counts here, so an editor whose kind is not listed stays untouched even
    // when HabilitaEdicaoPainel passes it on.
    switch (Controle->kind()) {
    case ui::ControlKind::Edit:
    case ui::ControlKind::DBEdit:
    case ui::ControlKind::Memo:
    case ui::ControlKind::DBMemo:
    case ui::ControlKind::DateEdit:
    case ui::ControlKind::DBDateEdit:
    case ui::ControlKind::DBLookupComboBox:
    case ui::ControlKind::DBCalcEdit:
    case ui::ControlKind::DBComboBox: break;
    default: return;
    }
    // Any nonzero Modo opens the control, whereas HabilitaEdicaoPainel enables buttons for 1
    // alone: a Modo of 2 gives editable fields beside disabled buttons.
    if (Modo != 0) {
        Controle->setEnabled(true);
        Controle->setReadOnly(false);
        Controle->setTabStop(true);
        Controle->setColor(ui::colorFromName(QStringLiteral("clWhite")));
    } else {
        // Locking does not touch the enabled state, so a control disabled earlier stays disabled
        // until the branch above enables it.
        Controle->setReadOnly(true);
        Controle->setTabStop(false);
        Controle->setColor(ui::colorFromName(QStringLiteral("clMenu")));
    }
}

void HabilitaEdicao(ui::Control* Controle, bool Habilitar) { HabilitaEdicaoControle(Controle, Habilitar ? 1 : 0); }

bool RegistroAlterado(const db::Query* Query)
{
    if (!Query || !Query->active())
        return false;
    const db::DatasetState state = Query->state();
    const bool editing = state == db::DatasetState::Edit || state == db::DatasetState::Insert;
    // With no row and no edit or insert under way there is nothing to compare. An insert into an
    // empty dataset must still go on, hence the state test.
    if (!editing && Query->isEmpty())
        return false;
    for (db::Field* f : Query->fields()) {
        const db::FieldType t = f->dataType();
        const bool blob = t == db::FieldType::Memo || t == db::FieldType::Blob;
        // This comes before the field-kind filter and ignores the state, so a flagged memo or blob
        // counts even while browsing or when it is not a data field.
        if (blob && f->blobModified)
            return true;
        if (f->fieldKind() != db::FieldKind::Data)
            continue;
        // Ordinary fields are compared as text, so typing a value and then restoring the old one
        // counts as no change.
        if (state == db::DatasetState::Edit) {
            // The layer keeps no modified flag of its own for blobs: their bytes are compared.
            const bool differs = blob ? f->newValue() != f->oldValue()
                                      : db::variantToText(f->newValue()) != db::variantToText(f->oldValue());
            if (differs)
                return true;
        } else if (state == db::DatasetState::Insert) {
            // A new row has no earlier values to compare with, so one data field that is not null
            // is enough, whoever filled it.
            if (!f->isNull())
                return true;
        }
    }
    return false;
}

void FechaConsultas(ui::Form* Form)
{
    if (!Form)
        return;
    for (ui::Component* c : Form->components()) {
        // The cast gives null for a component without a dataset and for a dataset that is not a
        // Query, so both are passed over, as are queries already closed.
        if (auto* q = dynamic_cast<db::Query*>(c->dataset()); q && q->active())
            q->close();
    }
}

void exibirLogProgresso(ui::RichLog* Log, const QString& Texto, const QColor& Cor)
{
    if (!Log)
        return;
    Log->addLine(Texto, Cor, Cor != QColor(Qt::black));
    // The focus moves to the log only when it can take it, for example not while its window is
    // hidden.
    if (Log->canFocus())
        Log->setFocus();
    // Pending events are handled so that the new line is painted while the caller's long work goes
    // on. User input is handled here too, so the caller must cope with its handlers running
    // between two log lines.
    ui::Application::instance().processMessages();
}

} // namespace frame
