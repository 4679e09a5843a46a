/*
 * Ties a control to one field of a data source's dataset, in both directions. The private Link
 * receives the source's notices and turns them into dataChange, stateChange and updateData on the
 * owner; field() looks the field up afresh on each call rather than keeping a pointer. Before a
 * user's change, editField asks the source for edit state, with editingNow_ holding dataChange
 * back until that is done.
 */
#include "platform/ui/data_aware.h"
#include "platform/db/data_source.h"
#include "platform/db/dataset.h"
#include "platform/ui/application.h"
#include <QApplication>
#include <QScopeGuard>
#include <QWidget>

namespace ui {

class DataAware::Link : public db::DataLink {
public:
    explicit Link(DataAware* owner)
        : owner_(owner)
    {
    }
    void activeChanged() override { show(); }
    void dataSetChanged() override { show(); }
    void recordChanged(db::Field* f) override
    {
        // A null field stands for the whole record; a change of another field is ignored.
        if (!f || f == owner_->field())
            show();
    }
    void stateChanged() override { owner_->stateChange(); }
    void updateData() override { owner_->updateData(); }
    void sourceDestroyed(db::DataSource* source) override
    {
        // Dropping the pointer first makes field() null for the redisplay and keeps the destructor
        // from calling a dead source.
        if (owner_->source_ == source) {
            owner_->source_ = nullptr;
            show();
        }
    }

private:
    void show()
    {
        // Entering edit state can send notices back here, and a redisplay then would overwrite
        // what the user is typing.
        if (owner_->editingNow_ == 0)
            owner_->dataChange();
    }
    DataAware* owner_;
};

DataAware::DataAware()
    : link_(new Link(this))
{
}

DataAware::~DataAware()
{
    // Detached before deletion, or the source would keep a dangling link.
    if (source_)
        source_->removeLink(link_);
    delete link_;
}

void DataAware::setDataSource(db::DataSource* source)
{
    if (source == source_)
        return;
    if (source_)
        source_->removeLink(link_);
    source_ = source;
    if (source_)
        source_->addLink(link_);
    dataChange();
}

void DataAware::setDataField(const QString& fieldName)
{
    fieldName_ = fieldName;
    dataChange();
}

db::Dataset* DataAware::dataSet() const { return source_ ? source_->dataSet() : nullptr; }

db::Field* DataAware::field() const
{
    db::Dataset* ds = dataSet();
    if (!ds || !ds->active() || fieldName_.isEmpty())
        return nullptr;
    return ds->findField(fieldName_);
}

bool DataAware::editing() const
{
    db::Dataset* ds = dataSet();
    return ds && (ds->state() == db::DatasetState::Edit || ds->state() == db::DatasetState::Insert);
}

bool DataAware::canModify() const
{
    db::Field* f = field();
    return f && !f->readOnly && source_ && source_->enabled;
}

bool DataAware::editField()
{
    if (!canModify())
        return false;
    if (editing())
        return true;
    // A field kept out of the update cache is written in browse state.
    ++editingNow_;
    // Lowers the count also when edit throws; otherwise the control would stop following its
    // field.
    const auto done = qScopeGuard([this] { --editingNow_; });
    return source_->edit(field());
}

bool DataAware::editFieldByUser()
{
    bool ok = false;
    Application::instance().dispatch([&] { ok = editField(); });
    if (!ok)
        QApplication::beep();
    return ok;
}

void DataAware::updateRecordOnExit(QWidget* keepFocus)
{
    try {
        updateRecord();
    } catch (...) {
        // A refused value takes the focus back, quietly, and the error goes on.
        Application::QuietFocus quiet;
        keepFocus->setFocus();
        throw;
    }
}

} // namespace ui
