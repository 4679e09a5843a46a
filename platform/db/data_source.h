#pragma once
#include "platform/db/types.h"
#include <QString>
#include <functional>
#include <vector>

namespace db {

class Dataset;
class Field;
class DataSource;

// What a data-aware control implements to follow its data source.
class DataLink {
public:
    virtual ~DataLink() = default;
    virtual void activeChanged() { }              // dataset opened or closed
    virtual void dataSetChanged() { }             // records reloaded or moved: show everything again
    virtual void recordChanged(Field*) { }        // a field of the current record changed (nullptr: several)
    virtual void stateChanged() { }               // browse/edit/insert
    virtual void updateData() { }                 // before post: write pending typed text into the field
    virtual void sourceDestroyed(DataSource*) { } // the data source the link was added to is gone
};

// Links a dataset to data-aware controls.
class DataSource {
public:
    explicit DataSource(const QString& name = {}, Dataset* dataset = nullptr);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    QString name;
    Dataset* dataSet() const { return dataset_; }
    void setDataSet(Dataset* ds);
    bool autoEdit = true;
    bool enabled = true;
    DatasetState state() const;

    // A control about to change a field: puts the dataset in edit state when auto-edit allows.
    // Returns false when the dataset cannot be edited.
    bool edit();
    // The same for a change of one field: a field kept out of the cache (noCache) is changed in
    // browse state, so no edit state is entered for it.
    bool edit(Field* field);

    std::function<void(DataSource&, Field*)> onDataChange;
    std::function<void(DataSource&)> onStateChange;
    std::function<void(DataSource&)> onUpdateData;

    void addLink(DataLink* link);
    void removeLink(DataLink* link);

    // Called by the dataset.
    void notifyActive();
    void notifyDataSetChanged();
    void refreshLinks(); // the linked controls show everything again; no change event
    void notifyRecordChanged(Field* f);
    void notifyState();
    void notifyUpdateData();
    void datasetDestroyed() { dataset_ = nullptr; }

private:
    Dataset* dataset_ = nullptr;
    std::vector<DataLink*> links_;
};

} // namespace db
