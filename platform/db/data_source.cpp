/*
 * Passes a dataset's events on to the linked controls and turns a control's wish to change a field
 * into an edit state. The dataset calls the notify methods; each one does nothing while the source
 * is disabled, and otherwise runs the links first and then the matching callback, if there is one.
 * Links are held as plain pointers and are not deleted here.
 */
#include "platform/db/data_source.h"
#include "platform/db/dataset.h"
#include <algorithm>

namespace db {

namespace {
// Calls fn on each link, skipping links removed meanwhile (a control destroyed by a handler).
template <typename Fn>
void eachLink(const std::vector<DataLink*>& links, Fn fn)
{
    // Handlers may add or remove links, so the loop runs over a copy and looks each pointer up in
    // the live list before using it. A link added during the pass is first called at the next
    // event.
    const std::vector<DataLink*> copy = links;
    for (DataLink* l : copy)
        if (std::find(links.begin(), links.end(), l) != links.end())
            fn(l);
}
} // namespace

DataSource::DataSource(const QString& name, Dataset* dataset)
    : name(name)
{
    setDataSet(dataset);
}

DataSource::~DataSource()
{
    if (dataset_)
        dataset_->removeDataSource(this);
    const std::vector<DataLink*> copy = links_;
    // Emptied first, so a removeLink call made from sourceDestroyed finds nothing to erase.
    links_.clear();
    for (DataLink* l : copy)
        l->sourceDestroyed(this);
}

void DataSource::setDataSet(Dataset* ds)
{
    if (ds == dataset_)
        return;
    if (dataset_)
        dataset_->removeDataSource(this);
    dataset_ = ds;
    if (dataset_)
        dataset_->addDataSource(this);
    // Also reached with a null dataset, so the links learn that the state is now Inactive.
    notifyActive();
    notifyState();
}

DatasetState DataSource::state() const { return dataset_ ? dataset_->state() : DatasetState::Inactive; }

bool DataSource::edit()
{
    if (!dataset_ || !enabled || !dataset_->active())
        return false;
    if (autoEdit && dataset_->state() == DatasetState::Browse)
        dataset_->edit();
    // Read again after the edit call: with autoEdit off, Browse stays Browse and the result is
    // false, while a dataset already in Insert gives true.
    const DatasetState s = dataset_->state();
    return s == DatasetState::Edit || s == DatasetState::Insert;
}

bool DataSource::edit(Field* field)
{
    // True here leaves the dataset in Browse; a read-only field or an empty dataset takes the
    // ordinary path below.
    if (field && field->noCache && dataset_ && enabled && dataset_->active() && !field->readOnly
        && dataset_->state() == DatasetState::Browse && !dataset_->isEmpty())
        return true;
    return edit();
}

void DataSource::addLink(DataLink* link)
{
    if (std::find(links_.begin(), links_.end(), link) == links_.end())
        links_.push_back(link);
}

void DataSource::removeLink(DataLink* link)
{
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

void DataSource::notifyActive()
{
    if (!enabled)
        return;
    eachLink(links_, [&](DataLink* l) { l->activeChanged(); });
}

void DataSource::notifyDataSetChanged()
{
    if (!enabled)
        return;
    eachLink(links_, [&](DataLink* l) { l->dataSetChanged(); });
    // A null field means that no single field is named as the cause.
    if (onDataChange)
        onDataChange(*this, nullptr);
}

void DataSource::refreshLinks()
{
    if (!enabled)
        return;
    eachLink(links_, [&](DataLink* l) { l->dataSetChanged(); });
}

void DataSource::notifyRecordChanged(Field* f)
{
    if (!enabled)
        return;
    eachLink(links_, [&](DataLink* l) { l->recordChanged(f); });
    if (onDataChange)
        onDataChange(*this, f);
}

void DataSource::notifyState()
{
    if (!enabled)
        return;
    eachLink(links_, [&](DataLink* l) { l->stateChanged(); });
    if (onStateChange)
        onStateChange(*this);
}

void DataSource::notifyUpdateData()
{
    if (!enabled)
        return;
    eachLink(links_, [&](DataLink* l) { l->updateData(); });
    if (onUpdateData)
        onUpdateData(*this);
}

} // namespace db
