/*
 * Builds the close-friends dialog from the settings' friends list. Each friend becomes an item in
 * one of two sorted, multi-select lists, chosen by its current close-friend policy, and the item
 * carries the friend's index in that vector. The arrow buttons move the selected items across and
 * are enabled only while their source list has a selection. On OK, after an optional warning when
 * the close list is empty, WriteWantedMarks turns list membership back into policies 1 and 0
 * through the stored indexes; Cancel leaves the settings untouched.
 */
#include "agent/editor/dialogs/CloseFriendsDlg.h"

#include "agent/editor/dialogs/AccountFlags.h"
#include "agent/editor/dialogs/DialogTexts.h"
#include "agent/editor/dialogs/NoCloseFriendsDlg.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomButton.h"
#include "agent/editor/look/Fonts.h"
#include "agent/policy/Settings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Editor {

namespace {

// The index of the friend in the settings' friends list travels with the name.
constexpr int kIndexRole = Qt::UserRole;

QLabel* AddLine(QVBoxLayout* column, QWidget* body, int id, const QString& text)
{
    auto* line = new QLabel(text, body);
    line->setWordWrap(true);
    line->setFont(Look::MakeFont(9));
    Look::SetControlId(line, id);
    column->addWidget(line);
    return line;
}

QListWidget* MakeList(QWidget* body, int id, const QString& label)
{
    auto* list = new QListWidget(body);
    // Extended selection allows shift and ctrl picks, so MoveSelected must handle many rows at
    // once.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With sorting on, a row number says nothing about the friend, which is why each item carries
    // its friend index in kIndexRole.
    list->setSortingEnabled(true);
    Look::SetControlId(list, id, label);
    return list;
}

QLabel* MakeListLabel(QWidget* body, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, body);
    label->setFont(Look::MakeFont(9, Look::Weight::Bold, true));
    label->setBuddy(buddy);
    label->setAccessibleName(text);
    return label;
}

} // namespace

CCloseFriendsDlg::CCloseFriendsDlg(Settings::CSettings& settings, QWidget* parent)
    : Look::CCustomDlg(parent)
    , m_settings(settings)
{
    setWindowTitle(QStringLiteral("Review My Close Friends"));
    auto* column = new QVBoxLayout(Body());
    column->setContentsMargins(16, 12, 16, 12);

    AddLine(column, Body(), kIdLine1,
        QStringLiteral("Some of your [ORGNAME] information can be shared with your close friends only."));
    AddLine(column, Body(), kIdLine2,
        QStringLiteral("Select names and use the arrow buttons to move them between the two lists."));
    AddLine(column, Body(), kIdLine3,
        QStringLiteral("[PRODUCTNAME] marks the friends under \u201cClose friends:\u201d on [ORGNAME] when it applies "
                       "your settings."));

    const QString closeLabel = QStringLiteral("Close friends:");
    const QString otherLabel = QStringLiteral("Other friends:");
    m_closeList = MakeList(Body(), kIdCloseList, closeLabel);
    m_otherList = MakeList(Body(), kIdOtherList, otherLabel);

    // "<-" fills the close list in grid column 0 and "->" fills the other list in column 2, so
    // each arrow points toward the list it moves names into.
    m_toClose = new Look::CCustomButton(QStringLiteral("<-"), Body());
    Look::SetControlId(m_toClose, kIdToClose, QStringLiteral("Move to close friends"));
    m_toOther = new Look::CCustomButton(QStringLiteral("->"), Body());
    Look::SetControlId(m_toOther, kIdToOther, QStringLiteral("Move to other friends"));
    auto* arrows = new QVBoxLayout;
    arrows->addStretch(1);
    arrows->addWidget(m_toClose);
    arrows->addWidget(m_toOther);
    arrows->addStretch(1);

    auto* grid = new QGridLayout;
    grid->addWidget(MakeListLabel(Body(), closeLabel, m_closeList), 0, 0);
    grid->addWidget(MakeListLabel(Body(), otherLabel, m_otherList), 0, 2);
    grid->addWidget(m_closeList, 1, 0);
    grid->addLayout(arrows, 1, 1);
    grid->addWidget(m_otherList, 1, 2);
    column->addLayout(grid, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new Look::CCustomButton(QStringLiteral("OK"), Body());
    Look::SetControlId(ok, kIdOk);
    ok->setDefault(true);
    auto* cancel = new Look::CCustomButton(QStringLiteral("Cancel"), Body());
    Look::SetControlId(cancel, kIdCancel);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &CCloseFriendsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CCloseFriendsDlg::reject);
    // Each lambda fixes the direction: the source list first, then the target.
    connect(m_toClose, &QPushButton::clicked, this, [this] { MoveSelected(m_otherList, m_closeList); });
    connect(m_toOther, &QPushButton::clicked, this, [this] { MoveSelected(m_closeList, m_otherList); });
    connect(m_closeList, &QListWidget::itemSelectionChanged, this, &CCloseFriendsDlg::UpdateArrows);
    connect(m_otherList, &QListWidget::itemSelectionChanged, this, &CCloseFriendsDlg::UpdateArrows);

    const auto& friends = m_settings.m_facebook.m_friends;
    for (int index = 0; index < static_cast<int>(friends.size()); ++index) {
        const Settings::CFriendEntry& entry = friends[static_cast<std::size_t>(index)];
        // Any non-zero policy counts as close; on OK it is rewritten as exactly 1 or 0.
        AddFriend(entry.m_closeFriend.m_policy != 0 ? m_closeList : m_otherList, entry.m_name, index);
    }
    // No item is selected yet, so both arrows start disabled.
    UpdateArrows();

    // The default prompt shows CNoCloseFriendsDlg modally over the owner it is given and returns
    // that dialog's exec result. SetNoCloseFriendsPrompt can replace it, and an empty function
    // makes accept skip the warning.
    m_noCloseFriendsPrompt = [](QWidget* owner) {
        CNoCloseFriendsDlg warning(owner);
        return warning.exec();
    };

    // The dialog counts as shown even when it is cancelled; a failed write only lets the
    // question come back.
    WriteAccountFlag(m_settings.m_orgName, m_settings.m_id, CloseFriendsAlertDisabledValue(), 1);

    // The name passed to FinishSetup falls back to "Facebook" when the account's network name is
    // empty.
    FinishSetup(m_settings.m_orgName.isEmpty() ? QStringLiteral("Facebook") : m_settings.m_orgName);
}

void CCloseFriendsDlg::AddFriend(QListWidget* list, const QString& name, int index)
{
    auto* item = new QListWidgetItem(name);
    item->setData(kIndexRole, index);
    list->addItem(item);
}

void CCloseFriendsDlg::MoveSelected(QListWidget* from, QListWidget* to)
{
    // The rows are collected and sorted because selectedItems does not promise row order.
    QList<int> rows;
    for (QListWidgetItem* item : from->selectedItems())
        rows << from->row(item);
    std::sort(rows.begin(), rows.end());
    from->setUpdatesEnabled(false);
    to->setUpdatesEnabled(false);
    // From the last to the first, so the rows still to move keep their places.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        // For example, with rows {1, 3} row 3 is taken first, so row 1 still holds the same item;
        // a null from takeItem is skipped.
        QListWidgetItem* item = from->takeItem(*row);
        if (!item)
            continue;
        // The item is deselected so it does not arrive selected in the target, where it would
        // enable the opposite arrow; with sorting on, addItem puts it in alphabetical order.
        item->setSelected(false);
        to->addItem(item);
    }
    // Repainting is suspended during the moves and turned back on once they are done.
    from->setUpdatesEnabled(true);
    to->setUpdatesEnabled(true);
    UpdateArrows();
}

void CCloseFriendsDlg::UpdateArrows()
{
    // Each arrow depends only on the selection in the list it moves names out of.
    m_toClose->setEnabled(!m_otherList->selectedItems().isEmpty());
    m_toOther->setEnabled(!m_closeList->selectedItems().isEmpty());
}

void CCloseFriendsDlg::WriteWantedMarks()
{
    auto& friends = m_settings.m_facebook.m_friends;
    // An index that fails toInt or falls outside the friends vector is skipped, so it never writes
    // out of range.
    const auto mark = [&friends](QListWidget* list, int wanted) {
        for (int row = 0; row < list->count(); ++row) {
            bool ok = false;
            const int index = list->item(row)->data(kIndexRole).toInt(&ok);
            if (ok && index >= 0 && index < static_cast<int>(friends.size()))
                friends[static_cast<std::size_t>(index)].m_closeFriend.m_policy = wanted;
        }
    };
    // Every friend the constructor added sits in exactly one list, so each policy ends up as 1 or
    // 0.
    mark(m_closeList, 1);
    mark(m_otherList, 0);
}

void CCloseFriendsDlg::accept()
{
    // The marks are written only when the dialog really closes with OK, so that going back
    // to the lists and then cancelling changes nothing.
    if (m_closeList->count() == 0 && m_noCloseFriendsPrompt && m_noCloseFriendsPrompt(this) != kIdOk)
        return;
    WriteWantedMarks();
    Look::CCustomDlg::accept();
}

} // namespace Editor
