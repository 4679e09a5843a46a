#pragma once
#include <QSizeF>
#include <QString>

class QJsonObject;

namespace report {

// Paper, orientation and margins, in millimetres.
struct PageSetup {
    enum class Orientation { Portrait, Landscape };

    QString paper = QStringLiteral("A4"); // A3, A4, A5, Letter, Legal, or Custom
    double paperWidth = 210;              // portrait width and height
    double paperHeight = 297;
    Orientation orientation = Orientation::Portrait;
    double leftMargin = 10, topMargin = 10, rightMargin = 10, bottomMargin = 10;

    // Sets a named paper; false for an unknown name (nothing changes).
    bool setPaper(const QString& name);
    void setCustomSize(double widthMm, double heightMm);
    void setMargins(double left, double top, double right, double bottom);

    QSizeF size() const; // as oriented
    double width() const { return size().width(); }
    double height() const { return size().height(); }
    double printableWidth() const { return width() - leftMargin - rightMargin; }
    double printableHeight() const { return height() - topMargin - bottomMargin; }

    QJsonObject toJson() const;
    static PageSetup fromJson(const QJsonObject& o);
};

} // namespace report
