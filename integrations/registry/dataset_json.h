#pragma once
// Query rows as JSON objects for the integrations' documents.
#include "platform/sys/json.h"

namespace db {
class Dataset;
}

namespace integrations {

// The dataset's current row as an object: one member per column, named by its lower-cased label, in
// column order; numbers as JSON numbers written from the column's exact decimal text, dates and times as
// "yyyy-mm-dd hh:nn:ss" strings, texts as strings, null as null.
sys::json::Value DatasetParaJson(const db::Dataset& dataset);

} // namespace integrations
