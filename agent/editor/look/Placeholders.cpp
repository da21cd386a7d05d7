#include "agent/editor/look/Placeholders.h"

#include "common/Branding.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <functional>

namespace Look {

namespace {

const QString kOrgName = QStringLiteral("[ORGNAME]");

// One text of an object that may carry placeholders: its current value and how to set it.
struct TextSlot {
    QByteArray name;
    QString current;
    std::function<void(const QString&)> set;
    // Items of a list are data, not captions: a list of networks must keep every name, so
    // only real placeholders are filled in them, never a previously shown network name.
    bool isListItem = false;
};

// Fills one text from its template. The object keeps, per text, the template ("lookTpl.<name>")
// and the text last filled in ("lookFilled.<name>"); a current text that differs from the last
// filled one was set by the window's code and becomes the new template.
void Refill(QObject* owner, const TextSlot& slot, const QString& network, const QString& previousNetwork)
{
    const QByteArray templateKey = "lookTpl." + slot.name;
    const QByteArray filledKey = "lookFilled." + slot.name;
    const QVariant storedTemplate = owner->property(templateKey.constData());
    const QVariant lastFilled = owner->property(filledKey.constData());

    QString pattern;
    if (storedTemplate.isValid() && lastFilled.toString() == slot.current) {
        pattern = storedTemplate.toString();
    } else {
        pattern = slot.current;
        if (!slot.isListItem && !previousNetwork.isEmpty() && previousNetwork != network)
            pattern.replace(previousNetwork, kOrgName);
        if (!HasPlaceholder(pattern)) {
            if (storedTemplate.isValid()) {
                owner->setProperty(templateKey.constData(), QVariant());
                owner->setProperty(filledKey.constData(), QVariant());
            }
            return;
        }
        owner->setProperty(templateKey.constData(), pattern);
    }
    const QString filled = LoadPlaceholderString(pattern, network);
    owner->setProperty(filledKey.constData(), filled);
    if (filled != slot.current)
        slot.set(filled);
}

void RefillAll(QObject* owner, const QList<TextSlot>& texts, const QString& network, const QString& previousNetwork)
{
    for (const TextSlot& slot : texts)
        Refill(owner, slot, network, previousNetwork);
}

void FillTabWidget(QTabWidget* tabs, const QString& network, const QString& previousNetwork)
{
    // Templates are kept on the pages, so they follow a page that moves to another index.
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget* page = tabs->widget(i);
        Refill(page, { "tabText", tabs->tabText(i), [tabs, i](const QString& t) { tabs->setTabText(i, t); } }, network,
            previousNetwork);
    }
}

void FillWidget(QWidget* w, const QString& network, const QString& previousNetwork)
{
    QList<TextSlot> texts;
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        texts.append({ "text", button->text(), [button](const QString& t) { button->setText(t); } });
    else if (auto* label = qobject_cast<QLabel*>(w))
        texts.append({ "text", label->text(), [label](const QString& t) { label->setText(t); } });
    else if (auto* group = qobject_cast<QGroupBox*>(w))
        texts.append({ "title", group->title(), [group](const QString& t) { group->setTitle(t); } });
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        texts.append(
            { "placeholder", edit->placeholderText(), [edit](const QString& t) { edit->setPlaceholderText(t); } });
    else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        for (int i = 0; i < combo->count(); ++i)
            texts.append({ "item" + QByteArray::number(i), combo->itemText(i),
                [combo, i](const QString& t) { combo->setItemText(i, t); }, true });
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        FillTabWidget(tabs, network, previousNetwork);
    } else if (auto* bar = qobject_cast<QTabBar*>(w); bar && !qobject_cast<QTabWidget*>(bar->parentWidget())) {
        for (int i = 0; i < bar->count(); ++i)
            texts.append({ "tab" + QByteArray::number(i), bar->tabText(i),
                [bar, i](const QString& t) { bar->setTabText(i, t); } });
    } else if (auto* menu = qobject_cast<QMenu*>(w)) {
        texts.append({ "title", menu->title(), [menu](const QString& t) { menu->setTitle(t); } });
    }
    texts.append({ "windowTitle", w->windowTitle(), [w](const QString& t) { w->setWindowTitle(t); } });
    texts.append({ "toolTip", w->toolTip(), [w](const QString& t) { w->setToolTip(t); } });
    texts.append({ "accessibleName", w->accessibleName(), [w](const QString& t) { w->setAccessibleName(t); } });
    RefillAll(w, texts, network, previousNetwork);

    for (QAction* action : w->actions())
        ReplaceActionPlaceholders(action, network, previousNetwork);
}

} // namespace

QString LoadPlaceholderString(const QString& text, const QString& network)
{
    QString result = ReplaceBrandPlaceholders(text);
    if (!network.isEmpty())
        result.replace(kOrgName, network);
    return result;
}

bool HasPlaceholder(const QString& text)
{
    if (!text.contains(QLatin1Char('[')))
        return false;
    return text.contains(kOrgName) || ReplaceBrandPlaceholders(text) != text;
}

void ReplaceActionPlaceholders(QAction* action, const QString& network, const QString& previousNetwork)
{
    if (!action)
        return;
    // Only the text: an action's tool tip defaults to its text and follows it.
    Refill(action, { "text", action->text(), [action](const QString& t) { action->setText(t); } }, network,
        previousNetwork);
    if (QMenu* sub = action->menu(); sub)
        ReplaceMenuPlaceholders(sub, network, previousNetwork);
}

void ReplacePlaceholders(QWidget* window, const QString& network, const QString& previousNetwork)
{
    if (!window)
        return;
    FillWidget(window, network, previousNetwork);
    const auto children = window->findChildren<QWidget*>();
    for (QWidget* child : children)
        FillWidget(child, network, previousNetwork);
}

void ReplaceMenuPlaceholders(QMenu* menu, const QString& network, const QString& previousNetwork)
{
    if (!menu)
        return;
    FillWidget(menu, network, previousNetwork);
}

} // namespace Look
