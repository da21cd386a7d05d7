/*
 * Builds the message box: an optional picture beside a word-wrapped text, with an OK button or Yes
 * and No buttons under them. Each button ends the dialog with its answer as the result, so exec
 * returns kAnswerOk, kAnswerYes or kAnswerNo.
 */
#include "agent/editor/look/MessageBoxDlg.h"

#include "agent/editor/look/Artwork.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <optional>

namespace Look {

namespace {

constexpr int kPictureSize = 32;
constexpr int kTextMinWidth = 260;
constexpr int kTextMaxWidth = 440;

// BoxIcon::None has no picture, so no icon label is added and the text takes the whole row.
std::optional<BoxPicture> PictureFor(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Information:
        return BoxPicture::Information;
    case BoxIcon::Warning:
        return BoxPicture::Warning;
    case BoxIcon::Error:
        return BoxPicture::Error;
    case BoxIcon::Question:
        return BoxPicture::Question;
    case BoxIcon::None:
        break;
    }
    return std::nullopt;
}

} // namespace

CMessageBoxDlg::CMessageBoxDlg(QWidget* parent, const QString& text, BoxIcon icon, BoxButtons buttons)
    : CCustomDlg(parent)
    , m_buttons(buttons)
{
    setObjectName(QStringLiteral("messageBox"));
    setWindowModality(Qt::ApplicationModal);

    // Everything goes on Body(), the client area that CCustomDlg provides.
    auto* column = new QVBoxLayout(Body());
    column->setContentsMargins(20, 18, 16, 14);
    column->setSpacing(18);

    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    if (const auto picture = PictureFor(icon)) {
        auto* iconLabel = new QLabel(Body());
        iconLabel->setPixmap(MessageBoxPicture(*picture, QSize(kPictureSize, kPictureSize)));
        iconLabel->setFixedSize(kPictureSize, kPictureSize);
        SetControlId(iconLabel, kIconId, QStringLiteral("Icon"));
        row->addWidget(iconLabel, 0, Qt::AlignTop);
    }
    auto* textLabel = new QLabel(text, Body());
    // Plain text, so characters such as '<' in the message are shown as written, never as rich
    // text.
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setWordWrap(true);
    textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Wrapping keeps the text between 260 and 440 pixels wide; longer messages grow taller, not
    // wider.
    textLabel->setMinimumWidth(kTextMinWidth);
    textLabel->setMaximumWidth(kTextMaxWidth);
    SetControlId(textLabel, kTextId);
    row->addWidget(textLabel, 1);
    column->addLayout(row);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(8);
    buttonRow->addStretch(1);
    // The button's control id is its answer, and a click ends the dialog with done(answer), so
    // exec returns that answer.
    auto addButton = [&](const QString& label, int answer) {
        auto* button = new CCustomButton(label, Body());
        SetControlId(button, answer, label);
        connect(button, &QPushButton::clicked, this, [this, answer] { done(answer); });
        buttonRow->addWidget(button);
        return button;
    };
    if (buttons == BoxButtons::YesNo) {
        CCustomButton* yes = addButton(QStringLiteral("Yes"), kAnswerYes);
        addButton(QStringLiteral("No"), kAnswerNo);
        // Yes is the default and has focus, so Enter answers Yes.
        yes->setDefault(true);
        yes->setFocus();
    } else {
        CCustomButton* ok = addButton(QStringLiteral("OK"), kAnswerOk);
        ok->setDefault(true);
        ok->setFocus();
    }
    column->addLayout(buttonRow);
    // The dialog takes the layout's size and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    FinishSetup(QString());
}

void CMessageBoxDlg::reject()
{
    // Escape and the close button go through reject; instead of the usual Rejected result this
    // returns the box's negative or only answer.
    done(m_buttons == BoxButtons::YesNo ? kAnswerNo : kAnswerOk);
}

} // namespace Look
