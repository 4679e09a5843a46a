#pragma once
// Locking and unlocking groups of controls, the changed-row test, closing a window's queries and the
// progress-log writer of the integrations.
#include <QColor>
#include <QString>

namespace db {
class Query;
}

namespace ui {
class Control;
class Form;
class RichLog;
} // namespace ui

namespace frame {

// Locks (false) or unlocks (true) every control inside Container, at any depth: plain and data-bound
// edits become read-only; other edits, buttons, check and radio controls, date edits, look-up lists,
// table views and number edits are disabled. Other controls are left alone.
void HabilitaControles(ui::Control* Container, bool Habilitar);

// Locks (0) or unlocks (non-zero) the edits and buttons of a panel. A child holding more than one
// control is descended into (its own kind is not looked at); buttons, check boxes and radio groups are
// enabled exactly when Modo is 1; edits go through HabilitaEdicaoControle.
void HabilitaEdicaoPainel(ui::Control* Container, int Modo);

// Locks (0: read-only, out of the tab order, menu colour; the enabled state stays) or unlocks (enabled,
// editable, in the tab order, white) one edit. Only the exact edit kinds are touched (plain, data-bound,
// memo, data-bound memo, date, data-bound date, look-up combo, data-bound number and combo edits).
void HabilitaEdicaoControle(ui::Control* Controle, int Modo);
void HabilitaEdicao(ui::Control* Controle, bool Habilitar);

// Whether the current row differs from what is stored: in edit state a field whose new and old values
// give different texts, in insert state a field that is not null; a modified blob in any state.
// False for no query, a closed one or one without a current row.
bool RegistroAlterado(const db::Query* Query);

// Closes every open query the window holds.
void FechaConsultas(ui::Form* Form);

// Appends a line in colour Cor to Log, bold unless black; focuses the log when it can take the focus and lets
// pending window messages run (the line shows while the caller goes on). Nothing without a log.
void exibirLogProgresso(ui::RichLog* Log, const QString& Texto, const QColor& Cor);

} // namespace frame
