#pragma once
// Paper forms of pre-printed documents. The print system takes custom media by size, so a form is a name
// and a size kept for this process: defined, selected for the next prints, or made a printer's default.
#include <QString>
#include <QStringList>
#include <optional>

namespace sys {

struct PaperForm {
    QString name;
    double widthMm = 0;
    double heightMm = 0;
    // The print system's media option value, "Custom.180x180mm".
    QString media() const;
};

class PrinterForms {
public:
    // Defines the form, replacing one of the same name (names compared without case).
    static void define(const QString& name, double widthCm, double heightCm);
    static std::optional<PaperForm> find(const QString& name);
    static int count();
    // The form the next prints of this process use (empty name: none). Throws for an unknown form.
    static void select(const QString& name);
    static std::optional<PaperForm> selected();
    // The form a printer prints on when none is selected. Throws for an unknown form.
    static void setDefault(const QString& printer, const QString& name);
    // The form for a print on the printer: the selected one, else the printer's default.
    static std::optional<PaperForm> current(const QString& printer);
    // "-o", "media=…" for a print on the printer with a form; empty without one.
    static QStringList mediaArguments(const QString& printer);
    // Forgets every form (tests).
    static void clear();
};

} // namespace sys
