#pragma once
// Builders of the data-bound fields the finance editors lay out: an edit, a date, a read-only text and a
// caption, each named and bound to a column of the source.
namespace db {
class DataSource;
}

namespace ui {
class Control;
class DBDateEdit;
class DBEdit;
class DBText;
class Label;
} // namespace ui

class QString;

namespace finance {

ui::DBEdit* campoEdit(ui::Control* parent, const char* nome, const char* campo, db::DataSource* ds, int largura = 90);
ui::DBDateEdit* campoData(ui::Control* parent, const char* nome, const char* campo, db::DataSource* ds);
ui::DBText* campoTexto(ui::Control* parent, const char* nome, const char* campo, db::DataSource* ds, int largura);
ui::Label* rotuloCampo(ui::Control* parent, const char* nome, const QString& texto, int largura = 0);

} // namespace finance
