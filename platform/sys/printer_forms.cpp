/*
 * Keeps paper sizes by name for the life of the process and turns the one that applies to a
 * printer into print options. All functions work on one static state. The selection and the
 * printer defaults store form names, not copies, and are resolved through find on each use, so
 * redefining a form also changes the size they give.
 */
#include "platform/sys/printer_forms.h"
#include <QHash>
#include <QList>
#include <stdexcept>

namespace sys {

namespace {

struct Estado {
    QList<PaperForm> forms;
    QString selected;
    QHash<QString, QString> defaults; // printer → form
};

Estado& estado()
{
    static Estado e;
    return e;
}

// A linear search ignoring case; -1 when there is none. define looks here before it adds, so names
// stay unique.
int indexOf(const QString& name)
{
    const QList<PaperForm>& f = estado().forms;
    for (int i = 0; i < f.size(); ++i)
        if (f[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Whole numbers are written without decimals and others with one: 180 gives "180", 215.9 gives
// "215.9".
QString mm(double v) { return QString::number(v, 'f', v == qRound(v) ? 0 : 1); }

} // namespace

QString PaperForm::media() const { return QStringLiteral("Custom.%1x%2mm").arg(mm(widthMm), mm(heightMm)); }

void PrinterForms::define(const QString& name, double widthCm, double heightCm)
{
    if (name.trimmed().isEmpty() || widthCm <= 0 || heightCm <= 0)
        throw std::runtime_error(QStringLiteral("Formulário de papel inválido: %1 (%2 x %3 cm).")
                                     .arg(name).arg(widthCm).arg(heightCm).toStdString());
    // Sizes arrive in centimetres and are kept in millimetres: 18 becomes 180.
    const PaperForm f{name, widthCm * 10, heightCm * 10};
    const int i = indexOf(name);
    if (i >= 0)
        estado().forms[i] = f;
    else
        estado().forms << f;
}

std::optional<PaperForm> PrinterForms::find(const QString& name)
{
    const int i = indexOf(name);
    if (i < 0)
        return std::nullopt;
    return estado().forms[i];
}

int PrinterForms::count() { return int(estado().forms.size()); }

void PrinterForms::select(const QString& name)
{
    // An empty name passes the check and clears the selection.
    if (!name.isEmpty() && indexOf(name) < 0)
        throw std::runtime_error(QStringLiteral("O formulário %1 não está definido.").arg(name).toStdString());
    estado().selected = name;
}

std::optional<PaperForm> PrinterForms::selected() { return estado().selected.isEmpty() ? std::nullopt : find(estado().selected); }

void PrinterForms::setDefault(const QString& printer, const QString& name)
{
    if (indexOf(name) < 0)
        throw std::runtime_error(QStringLiteral("O formulário %1 não está definido.").arg(name).toStdString());
    estado().defaults.insert(printer, name);
}

// The selection applies to every printer and hides its default until it is cleared. Printer names
// are matched exactly, unlike form names.
std::optional<PaperForm> PrinterForms::current(const QString& printer)
{
    if (auto s = selected())
        return s;
    const auto d = estado().defaults.constFind(printer);
    return d == estado().defaults.constEnd() ? std::nullopt : find(*d);
}

QStringList PrinterForms::mediaArguments(const QString& printer)
{
    const auto f = current(printer);
    return f ? QStringList{QStringLiteral("-o"), QStringLiteral("media=") + f->media()} : QStringList();
}

// Drops the selection and the printer defaults along with the forms.
void PrinterForms::clear() { estado() = Estado(); }

} // namespace sys
