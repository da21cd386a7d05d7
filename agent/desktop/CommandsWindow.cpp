/*
 * A dialog that builds one hidden button for each command in kTrayMenuOrder. Update then shows,
 * relabels and enables only the buttons whose ids are in the list it is given. A click calls
 * onCommand with that button's id, and closing the window minimises it instead.
 */
#include "agent/desktop/CommandsWindow.h"

#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace Desktop {

QString CCommandsWindow::ExplanationText()
{
    return QStringLiteral("No notification area was found on this desktop, so [PRODUCTNAME] shows its commands here.");
}

CCommandsWindow::CCommandsWindow(std::function<void(unsigned)> onCommand, QWidget* parent)
    : Look::CCustomDlg(parent, true)
    , m_onCommand(std::move(onCommand))
{
    setObjectName(QStringLiteral("commandsWindow"));
    setWindowTitle(QStringLiteral("[PRODUCTNAME]"));
    auto* layout = new QVBoxLayout(Body());
    auto* top = new QHBoxLayout;
    m_picture = new QLabel(Body());
    m_picture->setAccessibleName(QStringLiteral("[PRODUCTNAME]"));
    top->addWidget(m_picture, 0, Qt::AlignTop);
    auto* text = new QLabel(ExplanationText(), Body());
    text->setObjectName(QStringLiteral("explanation"));
    text->setWordWrap(true);
    top->addWidget(text, 1);
    layout->addLayout(top);

    // Every command the menu can hold, in menu order; Update shows the ones that apply.
    for (unsigned id : kTrayMenuOrder) {
        // Each button is stored under its command id in m_buttons, which is how Button and Update
        // find it.
        auto* button = new Look::CCustomButton(App::CommandText(id), Body());
        Look::SetControlId(button, int(id), App::CommandText(id));
        // The id is captured by value, so each button reports its own command.
        connect(button, &QPushButton::clicked, this, [this, id] {
            if (m_onCommand)
                m_onCommand(id);
        });
        // The button stays hidden until a call to Update lists its command.
        button->hide();
        layout->addWidget(button);
        m_buttons.insert(id, button);
    }
    FinishSetup(QString());
}

void CCommandsWindow::SetIcon(const QIcon& icon)
{
    // The picture beside the text is drawn at 32 by 32 pixels from the icon.
    m_picture->setPixmap(icon.pixmap(32, 32));
    setWindowIcon(icon);
}

void CCommandsWindow::Update(const QList<TrayCommand>& commands, bool menuEnabled)
{
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it) {
        // The search is linear for each button. A command in the list with no button is ignored,
        // and when an id appears twice in the list the first entry wins.
        const auto found = std::find_if(
            commands.begin(), commands.end(), [&](const TrayCommand& command) { return command.id == it.key(); });
        QPushButton* button = it.value();
        if (found == commands.end()) {
            button->hide();
            continue;
        }
        button->setText(found->text);
        // With menuEnabled false, every listed button is greyed but stays visible: an enabled
        // command shows disabled while the host forbids the menu.
        button->setEnabled(found->enabled && menuEnabled);
        button->show();
    }
}

void CCommandsWindow::reject()
{
    // Escape and a close request both come here, and they minimise the window rather than hide it.
    showMinimized();
}

} // namespace Desktop
