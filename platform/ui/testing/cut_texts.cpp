/*
 * Measures the texts of a window's visible widgets in their own fonts and lists those wider than
 * their room. cutTexts chooses the measure by widget kind; cutTextsOnEveryPage repeats it for each
 * tab page. The results depend on present widths and style metrics, so the layout must have been
 * applied before measuring.
 */
#include "platform/ui/testing/cut_texts.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QCoreApplication>
#include <QTabBar>
#include <QTabWidget>

namespace ui::testing {

namespace {

// Climbs from the widget to the nearest Control with a name, so that a Qt widget inside a control
// is reported under the control's name. The widget's own object name is the fallback.
QString nameOf(const QWidget* w)
{
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (const Control* c = Application::controlOf(const_cast<QWidget*>(p)); c && !c->name().isEmpty())
            return c->name();
    return w->objectName();
}

QString shown(QString text) { return text.remove(QLatin1Char('&')); }

} // namespace

QStringList cutTexts(QWidget* window)
{
    QStringList cut;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // isVisibleTo ignores whether the window itself is shown, so a window can be measured
        // before it appears. Widgets on a tab page that is not current are skipped.
        if (!w->isVisibleTo(window) || w->width() <= 0)
            continue;
        const QFontMetrics fm(w->font());
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText || !l->pixmap().isNull())
                continue;
            // Without a buddy QLabel draws an ampersand as it is, so it counts in the width.
            const QString t = l->textFormat() == Qt::PlainText || !l->buddy() ? l->text() : shown(l->text());
            // The margin applies on both sides: contents 100 wide with margin 4 leave 92 for the
            // text.
            if (fm.horizontalAdvance(t) > l->contentsRect().width() - 2 * l->margin())
                cut << nameOf(l) + QStringLiteral(": ") + t;
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (b->text().isEmpty())
                continue;
            // check and radio boxes: the indicator, its gap and the text; push buttons: the text inside the
            // bevel's frame; flat tool buttons: the text
            QStyle* st = b->style();
            int need = fm.horizontalAdvance(shown(b->text()));
            if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
                need += st->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b)
                        + st->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
            else if (qobject_cast<QPushButton*>(b))
                need += 2 * st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b) + 2;
            // For a push button with text 50 wide and a frame of 2, need is 50 + 4 + 2 = 56, so a
            // width of 55 is reported.
            if (need > b->width())
                cut << nameOf(b) + QStringLiteral(": ") + shown(b->text());
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (!g->title().isEmpty() && fm.horizontalAdvance(shown(g->title())) + 16 > g->width())
                cut << nameOf(g) + QStringLiteral(": ") + shown(g->title());
        } else if (auto* t = qobject_cast<QTabBar*>(w)) {
            // A tab's rectangle includes the style's horizontal padding, so the padding is added
            // to the text before comparing.
            const int room = t->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, t);
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i) && t->tabRect(i).width() < fm.horizontalAdvance(shown(t->tabText(i))) + room)
                    cut << nameOf(t) + QStringLiteral(": ") + shown(t->tabText(i));
        }
    }
    return cut;
}

QStringList cutTextsOnEveryPage(QWidget* window)
{
    QStringList cut = cutTexts(window);
    // One tab widget is switched at a time, while the others stay on their present page.
    for (QTabWidget* pages : window->findChildren<QTabWidget*>()) {
        const int shown = pages->currentIndex();
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            // Changing the page posts layout work; without running it the new page could be
            // measured at old widths.
            QCoreApplication::processEvents();
            cut << cutTexts(window);
        }
        pages->setCurrentIndex(shown);
    }
    // Each pass measures the whole window, so a cut text outside the pages turns up again on every
    // page.
    cut.removeDuplicates();
    return cut;
}

} // namespace ui::testing
