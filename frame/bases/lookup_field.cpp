/*
 * Turns a typed or chosen code into the description shown beside it. Leaving the edit runs lookUp,
 * which reads the code, queries its row and writes the description; the button runs search, which
 * stores the chosen code and then calls the edit's exit handler, so by default both ways end in
 * the same look-up. Plain and data-aware controls differ in how values are read and written, and
 * dataEdit_ and dataLabel_ stay null for plain ones. The free functions at the end offer similar
 * steps for data-aware controls without a LookupField.
 */
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_text.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/speed_button.h"
#include <stdexcept>

namespace frame {
namespace {

// Shared by lookupSql, which names it, and lookUp, which binds it. A parameters() entry of this
// name would replace the typed code, because those values are assigned afterwards.
const QString kCodeParameter = QStringLiteral("lookup_code");

// The named values that a statement's parameters take.
void assign(db::Params& params, const QVariantMap& values)
{
    // Names the statement lacks are skipped, so one map can serve both the look-up and the search
    // SQL.
    for (auto it = values.begin(); it != values.end(); ++it)
        if (params.findParam(it.key()))
            params.setValue(it.key(), it.value());
}

} // namespace

LookupField::LookupField(ui::Control* parent, const LookupNames& names, LookupEntity entity)
    : LookupField(parent, names, std::move(entity), nullptr)
{
}

LookupField::LookupField(ui::Control* parent, const LookupNames& names, LookupEntity entity, const LookupData& data)
    : LookupField(parent, names, std::move(entity), &data)
{
}

// Both public constructors end here; data is null for plain controls and is read only during
// construction, so the caller's LookupData need not outlive the call.
LookupField::LookupField(ui::Control* parent, const LookupNames& names, LookupEntity entity, const LookupData* data)
    : entity_(std::move(entity))
{
    if (data) {
        auto* edit = new ui::DBEdit(parent, names.edit);
        edit->setDataSource(data->source);
        edit->setDataField(data->codeField);
        edit_ = edit;
        dataEdit_ = edit;
    } else {
        edit_ = new ui::Edit(parent, names.edit);
    }
    button_ = new ui::SpeedButton(parent, names.button, QStringLiteral("..."));
    button_->setHint(QStringLiteral("Pesquisar"));
    if (data) {
        auto* text = new ui::DBText(parent, names.label);
        text->setDataSource(data->source);
        text->setDataField(data->descriptionField);
        label_ = text;
        dataLabel_ = text;
    } else {
        label_ = new ui::Label(parent, names.label, QString());
    }
    // The three handlers below capture this object, so it must live as long as they can be called.
    setParent(edit_);

    edit_->onExit = [this] { lookUp(); };
    // F3 runs whatever click handler the button has at that moment, so one bound later by the
    // window is used too.
    edit_->onKeyDown = [this](int& key, ui::ShiftState) { runSearchOnF3(key, button_); };
    button_->onClick = [this] { search(); };
}

bool LookupField::hasCode() const { return !db::isNull(code()); }

QVariant LookupField::code() const
{
    if (dataEdit_) {
        const db::Field* f = dataEdit_->field();
        if (!f || f->isNull() || f->asString().isEmpty())
            return QVariant();
        return f->value();
    }
    const QString text = edit_->text().trimmed();
    if (text.isEmpty())
        return QVariant();
    // Text "007" gives the number 7; "0" and text that is not a number both convert to 0 and count
    // as no code. A 0 held by a data-aware field, in contrast, is returned as a code.
    if (edit_->keyFilter() == ui::KeyFilter::Integer) {
        const qint64 number = text.toLongLong();
        return number != 0 ? QVariant(number) : QVariant();
    }
    return text;
}

void LookupField::setCode(const QVariant& code)
{
    if (dataEdit_)
        writeField(*dataEdit_, code);
    else
        edit_->setText(db::isNull(code) ? QString() : code.toString());
}

void LookupField::setDescription(const QVariant& text)
{
    if (dataLabel_)
        writeField(*dataLabel_, text);
    else
        label_->setCaption(db::isNull(text) ? QString() : text.toString());
}

void LookupField::clearDescription()
{
    if (dataLabel_)
        writeField(*dataLabel_, QVariant());
    else
        label_->setCaption(emptyText);
}

QStringList LookupField::lookupSql() const
{
    QStringList sql{
        QStringLiteral("SELECT ") + entity_.descriptionColumn,
        QStringLiteral("  FROM ") + entity_.entity,
        QStringLiteral(" WHERE ") + entity_.codeColumn + QStringLiteral(" = :") + kCodeParameter,
    };
    // The parentheses keep an OR inside the condition: without them "A = 1 OR B = 2" would accept
    // rows with B = 2 whatever their code.
    if (!entity_.condition.isEmpty())
        sql << QStringLiteral("   AND (") + entity_.condition + QLatin1Char(')');
    if (!entity_.order.isEmpty())
        sql << QStringLiteral(" ORDER BY ") + entity_.order;
    return sql;
}

void LookupField::lookUp()
{
    const QVariant value = code();
    if (db::isNull(value)) {
        clearDescription();
        return;
    }
    db::Query q;
    q.setSql(lookupSql());
    q.params().setValue(kCodeParameter, value);
    if (parameters)
        assign(q.params(), parameters());
    q.open();
    if (q.isEmpty()) {
        // An unknown code never reaches found. The old description is cleared before the abort, so
        // it cannot stay beside a code it does not belong to.
        const bool refuse = !entity_.notFound.isEmpty();
        if (refuse)
            ui::messageDlg(entity_.notFound, ui::mtWarning, ui::mbOK);
        clearDescription();
        if (refuse) {
            edit_->setFocus();
            ui::abort();
        }
        return;
    }
    setDescription(q.field(0).value());
    if (found)
        found();
}

QVariant LookupField::choose()
{
    if (!F_PesquisaGlobal5)
        throw std::runtime_error("A janela TF_PesquisaGlobal5 não está disponível.");
    db::Params params;
    // A name used twice in the SQL is added once. The list must be filled before assign, which
    // sets only parameters that already exist.
    for (const QString& name : db::parseParams(entity_.searchSql))
        if (!params.findParam(name))
            params.add(db::Param(name));
    if (parameters)
        assign(params, parameters());
    return F_PesquisaGlobal5->Open(entity_.searchSql, entity_.resultField, entity_.searchField, entity_.searchOperator, pgWordSearch,
                                   QString(), params.count() ? &params : nullptr);
}

void LookupField::search()
{
    const QVariant chosen = choose();
    if (edit_->canFocus())
        edit_->setFocus();
    // A cancelled search leaves code and description as they were. Otherwise the code is stored
    // first, because the exit handler reads it back from the edit; calling the handler instead of
    // lookUp respects one the window has bound itself.
    if (db::isNull(chosen))
        return;
    setCode(chosen);
    if (edit_->onExit)
        edit_->onExit();
}

void runSearchOnF3(int key, ui::SpeedButton* button)
{
    if (key == ui::VK_F3 && button && button->onClick)
        button->onClick();
}

void writeField(ui::DataAware& control, const QVariant& value)
{
    db::Field* f = control.field();
    if (!f)
        return;
    // The dataset is put into edit state before the value is set, unless the control is already
    // editing; a control without a field is left alone.
    if (control.dataSource() && !control.editing())
        control.dataSource()->edit();
    f->setValue(value);
}

void searchIntoField(const QString& sql, ui::DBEdit* edit, bool execOnExit)
{
    if (!F_PesquisaGlobal5)
        throw std::runtime_error("A janela TF_PesquisaGlobal5 não está disponível.");
    const QVariant chosen = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgWordSearch, QString());
    if (edit->canFocus())
        edit->setFocus();
    if (db::isNull(chosen))
        return;
    writeField(*edit, chosen);
    if (execOnExit && edit->onExit)
        edit->onExit();
}

void showLookupValue(const QString& table, const QString& column, const QString& sql, ui::DBText* label,
                     const QVariant& value, const QString& criteria, const QString& key)
{
    if (db::isNull(value) || value.toString().isEmpty()) {
        writeField(*label, QVariant());
        return;
    }
    // Stays null when the query finds no row, so the label's field is cleared instead of keeping
    // the description of an earlier value.
    QVariant result;
    if (!sql.isEmpty()) {
        db::Query q;
        q.setSql(sql);
        q.params().setValue(key, value);
        q.open();
        if (!q.isEmpty())
            result = q.fieldByName(column).value();
    } else {
        result = BuscaValorCampo(table, column, key, criteria, value);
    }
    writeField(*label, db::isNull(result) ? QVariant() : result);
}

} // namespace frame
