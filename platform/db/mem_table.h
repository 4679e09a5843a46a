#pragma once
#include "platform/db/dataset.h"

namespace db {

// Rows in memory with fields defined by addField (memory datasets and client datasets).
class MemTable : public Dataset {
public:
    explicit MemTable(const QString& name = {})
        : Dataset(name)
    {
    }
    void createDataSet() { open(); }
    void emptyTable();
    // Copies structure and records of another dataset.
    void loadFrom(Dataset& source);
    // The records live here only: shows them again.
    void refresh() override;

protected:
    void doOpen() override;
};

} // namespace db
