/*
 * Finds the windows and controls a driver request names and turns them into JSON. ParseLocator
 * reads the request; FindVisibleControl then searches the windows from VisibleWindows in order
 * (popup, modal, active, then the other top-level windows, newest first) and looks in each with
 * FindIn, by the object name "c<id>" or by stripped visible text. IsBlockedByModal is a separate
 * check on a found control. DescribeWindow and DescribeControl report state, the latter adding
 * fields by widget type and a text colour taken from a property or from the control's rendered
 * pixels. Nothing is cached: every call reads Qt's live widget tree.
 */
#include "agent/desktop/driver/WidgetQueries.h"

#include "agent/editor/look/ControlIds.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QTabBar>
#include <QTextEdit>

#include <algorithm>

namespace Driver {

namespace {

// The steps must run in this order: "Fish && &Chips" becomes "Fish \x01 &Chips", then "Fish \x01
// Chips", then "Fish & Chips". Removing '&' first would lose the literal ampersand. simplified()
// then trims the ends and folds runs of whitespace into one space.
QString Stripped(QString text)
{
    // "&&" is a literal ampersand; a single '&' marks the mnemonic.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text.simplified();
}

bool MatchesWindow(const QWidget* window, const QString& name)
{
    // A name matches either the objectName or the class name, so for two open windows of one class
    // the caller's search order decides which one is found.
    return window->objectName() == name || QString::fromLatin1(window->metaObject()->className()) == name;
}

QJsonObject GeometryOf(const QWidget* widget)
{
    // A window reports its frame in screen coordinates; a child reports its rectangle relative to
    // its parent widget.
    const QRect rect = widget->isWindow() ? widget->frameGeometry() : widget->geometry();
    return QJsonObject { { "x", rect.x() }, { "y", rect.y() }, { "width", rect.width() }, { "height", rect.height() } };
}

bool IsModalWindow(const QWidget* window)
{
    return window->windowModality() != Qt::NonModal || window->isModal();
}

QWidget* FindIn(QWidget* window, const ControlLocator& locator)
{
    // Id 42 looks for the object name "c42", first on the window itself, then among all its
    // descendants. When an id is given there is no fallback to text, even if the request also
    // holds text.
    if (locator.id != 0) {
        // The id may occur on a hidden control of the same window (a page not shown): the
        // visible one counts.
        const QString name = QStringLiteral("c%1").arg(locator.id);
        if (window->objectName() == name && window->isVisible())
            return window;
        const QList<QWidget*> candidates = window->findChildren<QWidget*>(name);
        for (QWidget* candidate : candidates) {
            if (candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }
    // Both passes keep findChildren's order, so when two controls show the same text the first one
    // in that order wins.
    const QString wanted = Stripped(locator.text);
    const QList<QWidget*> children = window->findChildren<QWidget*>();
    // Buttons first: "OK" on a button is what a person clicks, not a label saying "OK".
    for (QWidget* child : children) {
        if (child->isVisible() && qobject_cast<QAbstractButton*>(child) && VisibleTextOf(child) == wanted)
            return child;
    }
    for (QWidget* child : children) {
        if (child->isVisible() && VisibleTextOf(child) == wanted)
            return child;
    }
    return nullptr;
}

} // namespace

bool ParseLocator(const QJsonObject& request, ControlLocator* locator, QString* error)
{
    // A missing or non-numeric "id" reads as 0, which counts as no id.
    locator->id = request.value(QStringLiteral("id")).toInt();
    locator->text = request.value(QStringLiteral("text")).toString();
    locator->window = request.value(QStringLiteral("window")).toString();
    if (locator->id <= 0 && locator->text.isEmpty()) {
        if (error)
            *error = QStringLiteral("the request names no control (\"id\" or \"text\")");
        return false;
    }
    return true;
}

QList<QWidget*> VisibleWindows()
{
    QList<QWidget*> windows;
    // The same window often turns up as popup, modal and active at once; contains() keeps one
    // entry per window. Null and hidden windows are skipped.
    const auto add = [&windows](QWidget* window) {
        if (window && window->isVisible() && !windows.contains(window))
            windows << window;
    };
    add(QApplication::activePopupWidget());
    add(QApplication::activeModalWidget());
    add(QApplication::activeWindow());
    const QWidgetList all = QApplication::topLevelWidgets();
    // The most recently made windows last in Qt's list; newer windows lie on top.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        // Qt::Desktop widgets are not windows a person can work in, so they are left out.
        if ((*it)->isWindow() && (*it)->windowType() != Qt::Desktop)
            add(*it);
    }
    return windows;
}

QWidget* FindWindow(const QString& name)
{
    const QList<QWidget*> windows = VisibleWindows();
    // An empty name or "active" takes whatever comes first in VisibleWindows: the open popup if
    // there is one, else the active modal window, else the active window. It is null when nothing
    // is visible.
    if (name.isEmpty() || name == QLatin1String("active"))
        return windows.value(0);
    for (QWidget* window : windows) {
        if (MatchesWindow(window, name))
            return window;
    }
    return nullptr;
}

bool IsBlockedByModal(const QWidget* control, QString* blocker)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !control)
        return false;
    // The walk starts at the control's own window, so a control inside the modal window itself is
    // reachable.
    const QWidget* window = control->window();
    // A window the modal window owns (its message box, a menu it opened) stays reachable.
    for (const QWidget* w = window; w; w = w->parentWidget()) {
        if (w == modal)
            return false;
    }
    // A menu's window is never reported as blocked.
    if (qobject_cast<const QMenu*>(window))
        return false;
    if (blocker)
        *blocker = modal->objectName().isEmpty() ? QString::fromLatin1(modal->metaObject()->className())
                                                 : modal->objectName();
    return true;
}

QWidget* FindVisibleControl(const ControlLocator& locator, QString* error)
{
    QList<QWidget*> windows;
    // With no window named, every visible window is searched in VisibleWindows order, so a match
    // in a popup or modal window comes before the same id or text in a window behind it.
    if (locator.window.isEmpty()) {
        windows = VisibleWindows();
    } else if (QWidget* window = FindWindow(locator.window)) {
        windows << window;
    } else {
        if (error)
            *error = QStringLiteral("no visible window %1").arg(locator.window);
        return nullptr;
    }
    for (QWidget* window : windows) {
        if (QWidget* control = FindIn(window, locator))
            return control;
    }
    if (error) {
        *error = locator.id != 0 ? QStringLiteral("no visible control %1").arg(locator.id)
                                 : QStringLiteral("no visible control \"%1\"").arg(locator.text);
    }
    return nullptr;
}

QJsonObject DescribeWindow(const QWidget* window)
{
    return QJsonObject {
        { "objectName", window->objectName() },
        { "class", QString::fromLatin1(window->metaObject()->className()) },
        { "title", window->windowTitle() },
        { "geometry", GeometryOf(window) },
        { "modal", IsModalWindow(window) },
        { "active", window->isActiveWindow() },
    };
}

QString VisibleTextOf(const QWidget* control)
{
    // Buttons, labels, group boxes and tab bars lose their '&' marks. Typed content (line edit,
    // combo box, text edit) is returned as it stands, so matching by text compares it exactly.
    // Other non-window widgets give an empty string and never match by text.
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return Stripped(button->text());
    if (auto* label = qobject_cast<const QLabel*>(control))
        return Stripped(label->text());
    if (auto* group = qobject_cast<const QGroupBox*>(control))
        return Stripped(group->title());
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    if (auto* text = qobject_cast<const QTextEdit*>(control))
        return text->toPlainText();
    if (auto* tabs = qobject_cast<const QTabBar*>(control))
        return Stripped(tabs->tabText(tabs->currentIndex()));
    if (control->isWindow())
        return control->windowTitle();
    return QString();
}

QColor DrawnTextColor(QWidget* control, QString* source)
{
    // The property may be a declared or a dynamic one. Only a valid colour counts; otherwise the
    // control is rendered and its pixels are read.
    const QVariant own = control->property("textColor");
    if (own.canConvert<QColor>() && own.value<QColor>().isValid()) {
        if (source)
            *source = QStringLiteral("property");
        return own.value<QColor>();
    }
    if (source)
        *source = QStringLiteral("pixels");
    // grab() renders the control into a pixmap. RGB32 makes every pixel one 32-bit QRgb word, so a
    // scan line can be read as an array.
    const QImage image = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++counts[line[x] | 0xff000000u];
    }
    // A single distinct colour means a plain fill with nothing drawn on it, so there is no text
    // colour to report.
    if (counts.size() < 2)
        return QColor();
    // The background is the most frequent colour; the text is what stands out from it: the
    // most frequent strongly coloured pixel (green, red, blue texts), else the darkest colour
    // that occurs often enough not to be an edge's anti-aliasing.
    QRgb background = counts.constBegin().key();
    // The comparison is strict, so on a tie the colour seen first in hash order stays. That order
    // is not specified.
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > counts.value(background))
            background = it.key();
    }
    QRgb saturated = 0;
    int saturatedCount = 0;
    QRgb darkest = 0;
    int darkestValue = 256 * 3;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        // Colours with fewer than 3 pixels are ignored as anti-aliasing fringe.
        if (it.key() == background || it.value() < 3)
            continue;
        const QColor color(it.key());
        // Spread is the largest channel minus the smallest: green (0,160,0) has a spread of 160
        // and counts as strongly coloured, while grey (90,90,90) has 0 and can only win as the
        // darkest.
        const int spread = std::max({ color.red(), color.green(), color.blue() })
            - std::min({ color.red(), color.green(), color.blue() });
        if (spread >= 96 && it.value() > saturatedCount) {
            saturated = it.key();
            saturatedCount = it.value();
        }
        const int value = color.red() + color.green() + color.blue();
        if (value < darkestValue) {
            darkest = it.key();
            darkestValue = value;
        }
    }
    if (saturatedCount > 0)
        return QColor(saturated);
    // A sum of channels is at most 765, so darkestValue keeps its start of 768 only when no colour
    // passed the filter above. The result is then invalid.
    return darkestValue < 256 * 3 ? QColor(darkest) : QColor();
}

QJsonObject DescribeControl(QWidget* control)
{
    // These fields are set for every control. "window" is the top-level window's objectName and
    // may be empty.
    QJsonObject state {
        { "id", Look::ControlIdOf(control) },
        { "objectName", control->objectName() },
        { "class", QString::fromLatin1(control->metaObject()->className()) },
        { "text", VisibleTextOf(control) },
        { "enabled", control->isEnabled() },
        { "visible", control->isVisible() },
        { "accessibleName", control->accessibleName() },
        { "window", control->window()->objectName() },
        { "geometry", GeometryOf(control) },
    };
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        state.insert(QStringLiteral("checkable"), button->isCheckable());
        state.insert(QStringLiteral("checked"), button->isChecked());
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        state.insert(QStringLiteral("currentText"), combo->currentText());
        state.insert(QStringLiteral("currentIndex"), combo->currentIndex());
        QJsonArray items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        state.insert(QStringLiteral("items"), items);
    }
    // Only column 0 of the rows directly under the view's root index is listed. "currentIndex" is
    // -1 when the view has no current item.
    if (auto* view = qobject_cast<QAbstractItemView*>(control); view && view->model()) {
        QJsonArray items;
        QJsonArray selected;
        const QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, view->rootIndex());
            // An item its list draws itself reads as the text it gives screen readers.
            const QString text = index.data().toString();
            items.append(text.isEmpty() ? index.data(Qt::AccessibleTextRole).toString() : text);
            if (view->selectionModel() && view->selectionModel()->isSelected(index))
                selected.append(row);
        }
        state.insert(QStringLiteral("items"), items);
        state.insert(QStringLiteral("selectedRows"), selected);
        state.insert(QStringLiteral("currentIndex"), view->currentIndex().row());
        state.insert(QStringLiteral("currentText"), view->currentIndex().data().toString());
    }
    if (auto* tabs = qobject_cast<QTabBar*>(control)) {
        state.insert(QStringLiteral("currentIndex"), tabs->currentIndex());
        state.insert(QStringLiteral("currentText"), tabs->tabText(tabs->currentIndex()));
        QJsonArray items;
        for (int i = 0; i < tabs->count(); ++i)
            items.append(tabs->tabText(i));
        state.insert(QStringLiteral("items"), items);
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // A password field tells that it holds something, never what.
        if (edit->echoMode() != QLineEdit::Normal)
            state.insert(QStringLiteral("text"), edit->text().isEmpty() ? QString() : QStringLiteral("*"));
        state.insert(QStringLiteral("password"), edit->echoMode() != QLineEdit::Normal);
    }
    QString source;
    // This renders the control on every describe call when it has no "textColor" property. Both
    // colour fields are left out when no colour can be told.
    const QColor color = DrawnTextColor(control, &source);
    if (color.isValid()) {
        state.insert(QStringLiteral("textColor"), color.name());
        state.insert(QStringLiteral("textColorSource"), source);
    }
    // The palette's foreground colour is always reported, so it can be compared with the colour
    // actually drawn.
    state.insert(QStringLiteral("paletteTextColor"), control->palette().color(control->foregroundRole()).name());
    return state;
}

} // namespace Driver
