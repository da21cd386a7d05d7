// The controls of the account chooser and where they stand; what they do is in LoginDlg.cpp.

#include "agent/desktop/login/LoginDlg.h"

#include "agent/accounts/Networks.h"
#include "agent/desktop/login/LoginForm.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomControls.h"
#include "agent/editor/look/Fonts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Desktop {

// The controls are built top to bottom: network row, error line, account rows, buttons. m_form
// must already be set, because it decides which rows exist.
void CLoginDlg::BuildControls()
{
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    BuildNetworkRow(layout);
    // Only the two failed forms get the red error line; elsewhere m_errorLine stays null and
    // RefreshAccessibleNames skips it.
    if (IsFailedLoginForm(m_form)) {
        m_errorLine = new QLabel(QStringLiteral("Log into [ORGNAME] failed!"), Body());
        m_errorLine->setFont(Look::MakeFont(11, Look::Weight::Bold));
        m_errorLine->setStyleSheet(QStringLiteral("color: #C00000;"));
        Look::SetControlId(m_errorLine, kErrorLine);
        layout->addWidget(m_errorLine);
    }
    BuildAccountRows(layout);
    BuildButtonRow(layout);
}

void CLoginDlg::BuildNetworkRow(QVBoxLayout* layout)
{
    auto* listRow = new QHBoxLayout;
    m_networkLabel = new QLabel(QStringLiteral("Social network:"), Body());
    m_networkLabel->setFont(Look::MakeFont(12, Look::Weight::Bold));
    m_networkList = new QComboBox(Body());
    m_networkList->setFont(Look::MakeFont(12, Look::Weight::Bold));
    // Every network in the table is listed in table order, so a list index is the same index
    // ChooseNetwork and Networks::Name use.
    for (std::size_t i = 0; i < Networks::kNames.size(); ++i)
        m_networkList->addItem(Networks::Name(i));
    Look::SetControlId(m_networkList, kNetworkList, m_networkLabel->text());
    m_networkLabel->setBuddy(m_networkList);
    listRow->addWidget(m_networkLabel);
    listRow->addWidget(m_networkList, 1);
    layout->addLayout(listRow);
    // activated fires only on the user's pick, so the constructor's setCurrentIndex does not call
    // ChooseNetwork.
    connect(m_networkList, &QComboBox::activated, this, [this](int index) { ChooseNetwork(index); });

    auto* buttonRow = new QHBoxLayout;
    // Each network button takes the name at its own index in the table. Because i is captured by
    // value, each button passes its own index.
    for (std::size_t i = 0; i < m_networkButtons.size(); ++i) {
        auto* button = new Look::CCustomButton(Networks::Name(i), Body());
        // Without autoDefault a focused network button does not take over Enter, which stays with
        // Log In.
        button->setAutoDefault(false);
        Look::SetControlId(button, kNetworkButtons[i]);
        connect(button, &QPushButton::clicked, this, [this, i] { ChooseNetwork(int(i)); });
        m_networkButtons[i] = button;
        buttonRow->addWidget(button);
    }
    layout->addLayout(buttonRow);
}

void CLoginDlg::BuildAccountRows(QVBoxLayout* layout)
{
    // Only the full forms get the radios, the account list and Remove. In short forms these
    // pointers stay null, which makes IsAnotherUser true and makes ReloadAccounts and
    // UpdateControls skip the list.
    if (IsFullLoginForm(m_form)) {
        // The group makes the two radios exclusive, and the dialog owns it.
        auto* group = new QButtonGroup(this);
        m_existingUser = new QRadioButton(QStringLiteral("Existing [ORGNAME] user:"), Body());
        m_anotherUser = new QRadioButton(QStringLiteral("Another user:"), Body());
        for (QRadioButton* radio : { m_existingUser, m_anotherUser }) {
            radio->setFont(Look::MakeFont(9, Look::Weight::Bold));
            group->addButton(radio);
        }
        Look::SetControlId(m_existingUser, kExistingUser);
        Look::SetControlId(m_anotherUser, kAnotherUser);
        // Switching emits toggled(false) from one radio and toggled(true) from the other. Only the
        // one turning on acts, so UseAnotherUser runs once per switch.
        connect(m_existingUser, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                UseAnotherUser(false);
        });
        connect(m_anotherUser, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                UseAnotherUser(true);
        });

        m_accounts = new QListWidget(Body());
        m_accounts->setSelectionMode(QAbstractItemView::SingleSelection);
        Look::SetControlId(m_accounts, kAccountList, QStringLiteral("Stored accounts"));
        connect(m_accounts, &QListWidget::itemSelectionChanged, this, &CLoginDlg::UpdateControls);
        // A double-click goes through accept(), which does nothing while CanLogIn is false.
        connect(m_accounts, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
        m_remove = new Look::CCustomButton(QStringLiteral("Remove"), Body());
        m_remove->setAutoDefault(false);
        Look::SetControlId(m_remove, kRemove);
        connect(m_remove, &QPushButton::clicked, this, &CLoginDlg::RemoveSelectedAccount);

        layout->addWidget(m_existingUser);
        auto* listRow = new QHBoxLayout;
        listRow->addWidget(m_accounts, 1);
        listRow->addWidget(m_remove, 0, Qt::AlignTop);
        layout->addLayout(listRow);
        layout->addWidget(m_anotherUser);
    }

    auto* grid = new QGridLayout;
    m_emailLabel = new QLabel(QStringLiteral("[ORGNAME] Email:"), Body());
    m_email = new QLineEdit(Body());
    m_passwordLabel = new QLabel(QStringLiteral("[ORGNAME] Password:"), Body());
    m_password = new QLineEdit(Body());
    // The password is hidden as it is typed. TakeText later empties the field so its text can be
    // wiped.
    m_password->setEchoMode(QLineEdit::Password);
    m_emailLabel->setBuddy(m_email);
    m_passwordLabel->setBuddy(m_password);
    Look::SetControlId(m_email, kEmail);
    Look::SetControlId(m_password, kPassword);
    // Every keystroke in either field reruns UpdateControls, so Log In follows CanLogIn.
    connect(m_email, &QLineEdit::textChanged, this, &CLoginDlg::UpdateControls);
    connect(m_password, &QLineEdit::textChanged, this, &CLoginDlg::UpdateControls);
    grid->addWidget(m_emailLabel, 0, 0);
    grid->addWidget(m_email, 0, 1);
    grid->addWidget(m_passwordLabel, 1, 0);
    grid->addWidget(m_password, 1, 1);
    layout->addLayout(grid);
}

void CLoginDlg::BuildButtonRow(QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_logIn = new Look::CCustomButton(QStringLiteral("Log In"), Body());
    m_logIn->setDefault(true);
    m_cancel = new Look::CCustomButton(QStringLiteral("Cancel"), Body());
    // Only Log In is default, so Enter in the fields tries to log in and never cancels.
    m_cancel->setAutoDefault(false);
    Look::SetControlId(m_logIn, kLogIn);
    Look::SetControlId(m_cancel, kCancel);
    // Log In goes through accept(), which checks the choice and the account limit before closing.
    connect(m_logIn, &QPushButton::clicked, this, &CLoginDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CLoginDlg::reject);
    row->addWidget(m_logIn);
    row->addWidget(m_cancel);
    layout->addLayout(row);
}

} // namespace Desktop
