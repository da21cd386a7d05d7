// The account chooser against a real account store: its forms, the network it opens on, the
// enabling rules, the network switch, removing accounts, the accounts' limit and the choice it
// hands back.

#include "LoginTestSupport.h"

#include "agent/accounts/UserStore.h"
#include "agent/desktop/login/LoginDlg.h"
#include "agent/desktop/login/LoginForm.h"
#include "agent/desktop/login/LoginWindows.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/MessageBox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <ostream>

using Desktop::CLoginDlg;
using Look::FindControl;

namespace {

const QString kFacebook = QStringLiteral("Facebook");
const QString kLinkedIn = QStringLiteral("LinkedIn");
const QString kTwitter = QStringLiteral("Twitter");

// Finds the label whose buddy is the control with the given id, or null. The edit check in the
// loop matters: without it a missing control (null) would match any label that has no buddy.
QLabel* LabelOf(QWidget* window, int editId)
{
    QWidget* edit = FindControl(window, editId);
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (edit && label->buddy() == edit)
            return label;
    }
    return nullptr;
}

// Row texts in order; a null list gives an empty result instead of a crash.
QStringList ListTexts(QListWidget* list)
{
    QStringList texts;
    for (int i = 0; list && i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

class LoginDlgTest : public LoginTest::StoreFixture {
protected:
    // Scripted message-box answers and their recorded texts are cleared before and after each
    // test, so nothing from another test leaks into ScriptedBoxTexts.
    void SetUp() override
    {
        StoreFixture::SetUp();
        Look::ClearScriptedAnswers();
    }
    void TearDown() override
    {
        Look::ClearScriptedAnswers();
        StoreFixture::TearDown();
    }

    // Two Facebook accounts (the second one last used) and one LinkedIn account.
    static void SaveThreeAccounts()
    {
        // SaveAccount takes network, id, name and e-mail; the list rows later show the name
        // followed by the e-mail in parentheses.
        LoginTest::SaveAccount(
            kFacebook, QStringLiteral("100"), QStringLiteral("Ann Lee"), QStringLiteral("ann@example.org"));
        LoginTest::SaveAccount(
            kFacebook, QStringLiteral("200"), QStringLiteral("Bob Ray"), QStringLiteral("bob@example.org"));
        LoginTest::SaveAccount(
            kLinkedIn, QStringLiteral("li-7"), QStringLiteral("Cy Doe"), QStringLiteral("cy@example.org"));
        // SetCurrentUser records the last-used account per network; here the second Facebook
        // account and the only LinkedIn one.
        ASSERT_TRUE(SetCurrentUser(kFacebook, QStringLiteral("200")));
        ASSERT_TRUE(SetCurrentUser(kLinkedIn, QStringLiteral("li-7")));
    }
};

// ---- Forms -----------------------------------------------------------------------------------

struct FormCase {
    // One form case: whether an account is stored, the failed and simple flags passed to the
    // constructor, and the Form() value expected.
    const char* label;
    bool accounts;
    int failed;
    int simple;
    int form;
};

// gtest prints a case through PrintTo, so failures name the case by its label.
void PrintTo(const FormCase& c, std::ostream* os)
{
    *os << c.label;
}

class LoginFormTest : public LoginDlgTest, public ::testing::WithParamInterface<FormCase> { };

TEST_P(LoginFormTest, FormFollowsAccountsFailedAndSimple)
{
    const FormCase& c = GetParam();
    // The account goes on Twitter, not the network passed to the dialog, so the case turns on
    // whether any account is stored at all.
    if (c.accounts)
        LoginTest::SaveAccount(kTwitter, QStringLiteral("9"), QStringLiteral("Tia"), QStringLiteral("tia@example.org"));
    CLoginDlg dialog(c.failed, c.simple, kFacebook, QStringLiteral("refused@example.org"));

    EXPECT_EQ(dialog.Form(), c.form);
    // Which form values count as full comes from the two named constants; the account controls
    // must exist in exactly those forms.
    const bool full = c.form == Desktop::kLoginFormFull || c.form == Desktop::kLoginFormFullFailed;
    for (int id : { CLoginDlg::kExistingUser, CLoginDlg::kAnotherUser, CLoginDlg::kAccountList, CLoginDlg::kRemove })
        EXPECT_EQ(FindControl(&dialog, id) != nullptr, full) << "control " << id;
    // Every form asks for an e-mail and a password and lets the network be chosen.
    for (int id : { CLoginDlg::kEmail, CLoginDlg::kPassword, CLoginDlg::kNetworkList, 1267, 1268, 1269, 1270 })
        EXPECT_NE(FindControl(&dialog, id), nullptr) << "control " << id;

    auto* error = FindControl<QLabel>(&dialog, CLoginDlg::kErrorLine);
    // The error line exists exactly when failed is nonzero; the assert stops the case before the
    // pointer is used.
    ASSERT_EQ(error != nullptr, c.failed != 0);
    if (error) {
        EXPECT_EQ(error->text(), QStringLiteral("Log into Facebook failed!"));
        EXPECT_EQ(error->font().pointSize(), 11);
        EXPECT_TRUE(error->font().bold());
    }
    // Only the full forms offer the stored accounts; the short ones are always a new account.
    if (!full) {
        EXPECT_TRUE(dialog.IsAnotherUser());
    }
    // Every control can be found by assistive tools.
    for (QWidget* control : dialog.findChildren<QWidget*>()) {
        if (Look::ControlIdOf(control) != 0) {
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
        }
    }
}

// The "accountsSimple", "none" and "noneSimple" cases expect the same form, so without stored
// accounts the simple flag changes nothing, while failed still does.
INSTANTIATE_TEST_SUITE_P(Forms, LoginFormTest,
    ::testing::Values(FormCase { "accounts", true, 0, 0, 134 }, FormCase { "accountsFailed", true, 1, 0, 137 },
        FormCase { "accountsSimple", true, 0, 1, 139 }, FormCase { "accountsSimpleFailed", true, 1, 1, 140 },
        FormCase { "none", false, 0, 0, 139 }, FormCase { "noneFailed", false, 1, 0, 140 },
        FormCase { "noneSimple", false, 0, 1, 139 }),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LoginDlgTest, FontsOfRadiosNetworkListAndLabel)
{
    SaveThreeAccounts();
    // No run network and no e-mail with failed 0, so the start network comes from the store alone.
    CLoginDlg dialog(0, 0, QString(), QString());
    for (int id : { CLoginDlg::kExistingUser, CLoginDlg::kAnotherUser }) {
        auto* radio = FindControl<QRadioButton>(&dialog, id);
        ASSERT_NE(radio, nullptr);
        EXPECT_EQ(radio->font().pointSize(), 9);
        EXPECT_TRUE(radio->font().bold());
    }
    auto* list = FindControl<QComboBox>(&dialog, CLoginDlg::kNetworkList);
    ASSERT_NE(list, nullptr);
    QLabel* label = LabelOf(&dialog, CLoginDlg::kNetworkList);
    ASSERT_NE(label, nullptr);
    for (QWidget* w : { static_cast<QWidget*>(list), static_cast<QWidget*>(label) }) {
        EXPECT_EQ(w->font().pointSize(), 12);
        EXPECT_TRUE(w->font().bold());
    }
    // Four networks are listed, with Google+ in the last place.
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(list->itemText(3), QStringLiteral("Google+"));
}

// ---- Start network and mode ------------------------------------------------------------------

struct StartCase {
    // One start case: the failed flag and run network passed to the constructor, the network
    // stored as last used (empty for none), and the network the dialog must open on.
    const char* label;
    int failed;
    const char* runNetwork;
    const char* lastUsed;
    const char* expected;
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.label;
}

class StartNetworkTest : public LoginDlgTest, public ::testing::WithParamInterface<StartCase> { };

TEST_P(StartNetworkTest, OpensOnTheRunsLastUsedOrFirstNetwork)
{
    const StartCase& c = GetParam();
    // An empty lastUsed skips SetCurrentOrgName and leaves the store as the fixture left it.
    if (*c.lastUsed) {
        ASSERT_TRUE(SetCurrentOrgName(QString::fromUtf8(c.lastUsed)));
    }
    CLoginDlg dialog(c.failed, 0, QString::fromUtf8(c.runNetwork), QStringLiteral("x@example.org"));

    const QString expected = QString::fromUtf8(c.expected);
    EXPECT_EQ(dialog.ChosenNetwork(), expected);
    auto* list = FindControl<QComboBox>(&dialog, CLoginDlg::kNetworkList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentText(), expected);
    QLabel* email = LabelOf(&dialog, CLoginDlg::kEmail);
    ASSERT_NE(email, nullptr);
    // Both box labels are the chosen network's name followed by the field name.
    EXPECT_EQ(email->text(), expected + QStringLiteral(" Email:"));
    EXPECT_EQ(LabelOf(&dialog, CLoginDlg::kPassword)->text(), expected + QStringLiteral(" Password:"));
}

// A failed login opens on the run network, or on the last used one when the run network is empty.
// Without a failure the run network is ignored. A last-used name not in the list, or none, falls
// back to Facebook, the first entry.
INSTANTIATE_TEST_SUITE_P(Start, StartNetworkTest,
    ::testing::Values(StartCase { "failedTakesRunNetwork", 1, "Twitter", "LinkedIn", "Twitter" },
        StartCase { "failedWithoutRunNetworkTakesLastUsed", 1, "", "Google+", "Google+" },
        StartCase { "notFailedIgnoresRunNetwork", 0, "Twitter", "LinkedIn", "LinkedIn" },
        StartCase { "lastUsedUnknownFallsBack", 0, "", "MySpace", "Facebook" },
        StartCase { "nothingKnown", 0, "", "", "Facebook" }),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LoginDlgTest, ExistingAccountsOpenWithTheLastUsedOneSelected)
{
    SaveThreeAccounts();
    ASSERT_TRUE(SetCurrentOrgName(kFacebook));
    CLoginDlg dialog(0, 0, QString(), QString());

    auto* existing = FindControl<QRadioButton>(&dialog, CLoginDlg::kExistingUser);
    auto* accounts = FindControl<QListWidget>(&dialog, CLoginDlg::kAccountList);
    ASSERT_NE(existing, nullptr);
    ASSERT_NE(accounts, nullptr);
    EXPECT_TRUE(existing->isChecked());
    EXPECT_FALSE(dialog.IsAnotherUser());
    EXPECT_EQ(existing->text(), QStringLiteral("Existing Facebook user:"));
    EXPECT_EQ(ListTexts(accounts),
        (QStringList { QStringLiteral("Ann Lee (ann@example.org)"), QStringLiteral("Bob Ray (bob@example.org)") }));
    ASSERT_EQ(accounts->selectedItems().size(), 1);
    // Exactly one row is selected, the one recorded by SetCurrentUser for the network, not the
    // first row.
    EXPECT_EQ(accounts->selectedItems().front()->text(), QStringLiteral("Bob Ray (bob@example.org)"));
}

TEST_F(LoginDlgTest, FailedFormChoosesAnotherUserWithTheRefusedEmailAndFocusesThePassword)
{
    SaveThreeAccounts();
    // Even though LinkedIn has a stored account with the refused e-mail, the failed form switches
    // to Another user and prefills the e-mail box.
    CLoginDlg dialog(1, 0, kLinkedIn, QStringLiteral("cy@example.org"));

    EXPECT_EQ(dialog.ChosenNetwork(), kLinkedIn);
    EXPECT_TRUE(dialog.IsAnotherUser());
    EXPECT_TRUE(FindControl<QRadioButton>(&dialog, CLoginDlg::kAnotherUser)->isChecked());
    EXPECT_EQ(FindControl<QLineEdit>(&dialog, CLoginDlg::kEmail)->text(), QStringLiteral("cy@example.org"));
    EXPECT_EQ(FindControl<QLabel>(&dialog, CLoginDlg::kErrorLine)->text(), QStringLiteral("Log into LinkedIn failed!"));
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // With the e-mail already filled, focus starts in the password box.
    EXPECT_EQ(dialog.focusWidget(), FindControl(&dialog, CLoginDlg::kPassword));
}

// ---- Enabling --------------------------------------------------------------------------------

struct EnablingCase {
    const char* label;
    bool another; // mode chosen
    bool select; // an account selected (Existing)
    const char* email;
    const char* password;
    // expected: e-mail and password boxes, account list, Remove, Log In
    bool boxes;
    bool list;
    bool remove;
    bool logIn;
};

void PrintTo(const EnablingCase& c, std::ostream* os)
{
    *os << c.label;
}

class EnablingTest : public LoginDlgTest, public ::testing::WithParamInterface<EnablingCase> { };

TEST_P(EnablingTest, ControlsFollowModeSelectionAndTypedText)
{
    const EnablingCase& c = GetParam();
    SaveThreeAccounts();
    // Clearing Facebook's current user leaves no row preselected, so only the case's own selection
    // counts.
    ASSERT_TRUE(SetCurrentUser(kFacebook, QString())); // nothing preselected
    CLoginDlg dialog(0, 0, QString(), QString());
    auto* accounts = FindControl<QListWidget>(&dialog, CLoginDlg::kAccountList);
    ASSERT_NE(accounts, nullptr);
    ASSERT_TRUE(accounts->selectedItems().isEmpty());
    // click() on the radio emits the same signals a person's click would, so the dialog's mode
    // handlers run.
    if (c.another)
        FindControl<QRadioButton>(&dialog, CLoginDlg::kAnotherUser)->click();
    if (c.select)
        accounts->setCurrentRow(0);
    // Text is set even in Existing mode, where the boxes are disabled, to show that text typed
    // there does not enable Log In.
    FindControl<QLineEdit>(&dialog, CLoginDlg::kEmail)->setText(QString::fromUtf8(c.email));
    FindControl<QLineEdit>(&dialog, CLoginDlg::kPassword)->setText(QString::fromUtf8(c.password));

    for (int id : { CLoginDlg::kEmail, CLoginDlg::kPassword })
        EXPECT_EQ(FindControl(&dialog, id)->isEnabled(), c.boxes) << "control " << id;
    EXPECT_EQ(LabelOf(&dialog, CLoginDlg::kEmail)->isEnabled(), c.boxes);
    EXPECT_EQ(LabelOf(&dialog, CLoginDlg::kPassword)->isEnabled(), c.boxes);
    EXPECT_EQ(accounts->isEnabled(), c.list);
    EXPECT_EQ(FindControl(&dialog, CLoginDlg::kRemove)->isEnabled(), c.remove);
    EXPECT_EQ(FindControl(&dialog, CLoginDlg::kLogIn)->isEnabled(), c.logIn);
    EXPECT_TRUE(FindControl(&dialog, CLoginDlg::kExistingUser)->isEnabled());
}

// In Existing mode Log In and Remove need a selected account. In Another mode Log In needs a
// nonblank e-mail and a password, and an e-mail of spaces only counts as blank
// ("anotherBlankEmail").
INSTANTIATE_TEST_SUITE_P(Enabling, EnablingTest,
    ::testing::Values(EnablingCase { "existingNoSelection", false, false, "", "", false, true, false, false },
        EnablingCase { "existingSelected", false, true, "", "", false, true, true, true },
        EnablingCase { "anotherEmpty", true, false, "", "", true, false, false, false },
        EnablingCase { "anotherEmailOnly", true, false, "a@example.org", "", true, false, false, false },
        EnablingCase { "anotherPasswordOnly", true, false, "", "pw", true, false, false, false },
        EnablingCase { "anotherBlankEmail", true, false, "   ", "pw", true, false, false, false },
        EnablingCase { "anotherBoth", true, false, "a@example.org", "pw", true, false, false, true }),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LoginDlgTest, ExistingUserIsDisabledOnANetworkWithoutAccounts)
{
    SaveThreeAccounts();
    // Twitter has no stored accounts, yet the form is full because other networks have accounts;
    // only the Existing choice is disabled.
    ASSERT_TRUE(SetCurrentOrgName(kTwitter));
    CLoginDlg dialog(0, 0, QString(), QString());
    EXPECT_EQ(dialog.Form(), Desktop::kLoginFormFull);
    EXPECT_FALSE(FindControl(&dialog, CLoginDlg::kExistingUser)->isEnabled());
    EXPECT_TRUE(FindControl<QRadioButton>(&dialog, CLoginDlg::kAnotherUser)->isChecked());
    EXPECT_FALSE(FindControl(&dialog, CLoginDlg::kAccountList)->isEnabled());
    EXPECT_TRUE(FindControl(&dialog, CLoginDlg::kEmail)->isEnabled());
}

// ---- Network switch --------------------------------------------------------------------------

TEST_F(LoginDlgTest, ChoosingANetworkKeepsButtonsAndListInStepAndReloadsItsAccounts)
{
    SaveThreeAccounts();
    ASSERT_TRUE(SetCurrentOrgName(kFacebook));
    CLoginDlg dialog(0, 0, QString(), QString());
    auto* list = FindControl<QComboBox>(&dialog, CLoginDlg::kNetworkList);
    auto* accounts = FindControl<QListWidget>(&dialog, CLoginDlg::kAccountList);
    auto* existing = FindControl<QRadioButton>(&dialog, CLoginDlg::kExistingUser);
    ASSERT_TRUE(list && accounts && existing);
    ASSERT_EQ(LabelOf(&dialog, CLoginDlg::kEmail)->text(), QStringLiteral("Facebook Email:"));

    // The LinkedIn button.
    FindControl<QPushButton>(&dialog, 1268)->click();
    EXPECT_EQ(dialog.ChosenNetwork(), kLinkedIn);
    EXPECT_EQ(list->currentText(), kLinkedIn);
    EXPECT_EQ(LabelOf(&dialog, CLoginDlg::kEmail)->text(), QStringLiteral("LinkedIn Email:"));
    EXPECT_EQ(LabelOf(&dialog, CLoginDlg::kPassword)->text(), QStringLiteral("LinkedIn Password:"));
    EXPECT_EQ(existing->text(), QStringLiteral("Existing LinkedIn user:"));
    EXPECT_EQ(FindControl(&dialog, CLoginDlg::kEmail)->accessibleName(), QStringLiteral("LinkedIn Email:"));
    EXPECT_EQ(ListTexts(accounts), QStringList { QStringLiteral("Cy Doe (cy@example.org)") });
    ASSERT_EQ(accounts->selectedItems().size(), 1);
    EXPECT_TRUE(existing->isChecked());

    // The list, as a person picks Twitter in it: no accounts there.
    list->setCurrentIndex(2);
    emit list->activated(2);
    EXPECT_EQ(dialog.ChosenNetwork(), kTwitter);
    EXPECT_EQ(LabelOf(&dialog, CLoginDlg::kEmail)->text(), QStringLiteral("Twitter Email:"));
    // Switching reloads the account list for the new network, and with none there the dialog falls
    // to Another user.
    EXPECT_TRUE(ListTexts(accounts).isEmpty());
    EXPECT_TRUE(dialog.IsAnotherUser());
    EXPECT_FALSE(existing->isEnabled());

    // And back with the Facebook button: its last used account again.
    FindControl<QPushButton>(&dialog, 1267)->click();
    // Index 0 is Facebook; the button moves the combo box too, keeping it in step with the chosen
    // network.
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(LabelOf(&dialog, CLoginDlg::kEmail)->text(), QStringLiteral("Facebook Email:"));
    EXPECT_EQ(ListTexts(accounts).size(), 2);
    ASSERT_EQ(accounts->selectedItems().size(), 1);
    EXPECT_EQ(accounts->selectedItems().front()->text(), QStringLiteral("Bob Ray (bob@example.org)"));
    EXPECT_FALSE(dialog.IsAnotherUser());
}

TEST_F(LoginDlgTest, TheFailedFormsErrorLineFollowsTheNetwork)
{
    // Without stored accounts the failed form's error line still names whichever network is chosen
    // after it opens.
    CLoginDlg dialog(1, 0, kFacebook, QStringLiteral("a@example.org"));
    FindControl<QPushButton>(&dialog, 1270)->click();
    EXPECT_EQ(FindControl<QLabel>(&dialog, CLoginDlg::kErrorLine)->text(), QStringLiteral("Log into Google+ failed!"));
}

// ---- Remove ----------------------------------------------------------------------------------

TEST_F(LoginDlgTest, RemoveDeletesFromStoreAndListAndSwitchesToAnotherUserWhenNoneIsLeft)
{
    SaveThreeAccounts();
    ASSERT_TRUE(SetCurrentOrgName(kFacebook));
    CLoginDlg dialog(0, 0, QString(), QString());
    auto* accounts = FindControl<QListWidget>(&dialog, CLoginDlg::kAccountList);
    auto* remove = FindControl<QPushButton>(&dialog, CLoginDlg::kRemove);
    ASSERT_TRUE(accounts && remove);

    // Bob (the last used one) is selected.
    remove->click();
    QStringList ids;
    EnumUserIds(kFacebook, &ids);
    EXPECT_EQ(ids, QStringList { QStringLiteral("100") });
    EXPECT_TRUE(GetCurrentUser(kFacebook).isEmpty());
    EXPECT_EQ(ListTexts(accounts), QStringList { QStringLiteral("Ann Lee (ann@example.org)") });
    EXPECT_FALSE(dialog.IsAnotherUser());

    // After removal nothing is selected, so the remaining row is selected by hand before the
    // second Remove.
    accounts->setCurrentRow(0);
    remove->click();
    ids.clear();
    EnumUserIds(kFacebook, &ids);
    EXPECT_TRUE(ids.isEmpty());
    EXPECT_EQ(accounts->count(), 0);
    // With no account left the mode falls to Another user and the Existing choice is disabled, as
    // on a network without accounts.
    EXPECT_TRUE(dialog.IsAnotherUser());
    EXPECT_FALSE(FindControl(&dialog, CLoginDlg::kExistingUser)->isEnabled());
    // The other network's account stays.
    ids.clear();
    EnumUserIds(kLinkedIn, &ids);
    EXPECT_EQ(ids, QStringList { QStringLiteral("li-7") });
}

// ---- The accounts' limit ---------------------------------------------------------------------

struct LimitCase {
    // One limit case: empty account keys added to the store, whether a new account is typed, and
    // whether Log In must accept the dialog.
    const char* label;
    int emptyKeys; // besides the two stored Facebook accounts
    bool another;
    bool accepted;
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.label;
}

class AccountLimitTest : public LoginDlgTest, public ::testing::WithParamInterface<LimitCase> { };

TEST_P(AccountLimitTest, ANewAccountIsRefusedFromTheHundredthOn)
{
    const LimitCase& c = GetParam();
    SaveThreeAccounts();
    // Empty keys count toward the limit: 97 plus the two stored Facebook accounts (99) is
    // accepted, 98 plus two (100) or more is refused.
    LoginTest::CreateEmptyAccountKeys(kFacebook, c.emptyKeys);
    ASSERT_TRUE(SetCurrentOrgName(kFacebook));
    // The scripted OK answers the limit's message box without blocking, and its text is recorded
    // for ScriptedBoxTexts.
    Look::SetNextAnswer(Look::kAnswerOk);
    CLoginDlg dialog(0, 0, QString(), QString());
    if (c.another) {
        FindControl<QRadioButton>(&dialog, CLoginDlg::kAnotherUser)->click();
        FindControl<QLineEdit>(&dialog, CLoginDlg::kEmail)->setText(QStringLiteral("new@example.org"));
        FindControl<QLineEdit>(&dialog, CLoginDlg::kPassword)->setText(QStringLiteral("pw"));
    }
    FindControl<QPushButton>(&dialog, CLoginDlg::kLogIn)->click();

    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    const QStringList boxes = Look::ScriptedBoxTexts();
    if (c.accepted) {
        EXPECT_TRUE(boxes.isEmpty());
    } else {
        EXPECT_EQ(boxes,
            QStringList { QStringLiteral("Can't add new user!\nThe number of users for Facebook is limited to 100.") });
        // Nothing typed is lost: the user may pick a stored account instead.
        EXPECT_EQ(FindControl<QLineEdit>(&dialog, CLoginDlg::kPassword)->text(), QStringLiteral("pw"));
    }
}

// "existingAtLimit" shows that the limit refuses only new accounts; picking a stored one at 100
// keys is still accepted.
INSTANTIATE_TEST_SUITE_P(Limit, AccountLimitTest,
    ::testing::Values(LimitCase { "newBelowLimit", 97, true, true }, LimitCase { "newAtLimit", 98, true, false },
        LimitCase { "newAboveLimit", 120, true, false }, LimitCase { "existingAtLimit", 98, false, true }),
    [](const auto& info) { return std::string(info.param.label); });

// ---- The choice handed back ------------------------------------------------------------------

TEST_F(LoginDlgTest, AnExistingAccountIsHandedBackByIdThroughTheChooser)
{
    SaveThreeAccounts();
    App::LoginChoice choice;
    choice.network = kTwitter; // a current network that did not fail does not choose the start
    choice.email = QStringLiteral("stale@example.org");
    ASSERT_TRUE(SetCurrentOrgName(kFacebook));
    // The chooser is answered by switching to LinkedIn and logging in with its preselected
    // account.
    LoginTest::AnswerNextModal([](QWidget* modal) {
        auto* chooser = qobject_cast<CLoginDlg*>(modal);
        ASSERT_NE(chooser, nullptr);
        FindControl<QPushButton>(chooser, 1268)->click();
        FindControl<QPushButton>(chooser, CLoginDlg::kLogIn)->click();
    });
    // For a stored account the choice carries the network and id, while the e-mail and password
    // are emptied, dropping the stale e-mail set above.
    ASSERT_TRUE(Desktop::RunAccountChooser(0, 0, &choice, nullptr));
    EXPECT_EQ(choice.network, kLinkedIn);
    EXPECT_FALSE(choice.newAccount);
    EXPECT_EQ(choice.id, QStringLiteral("li-7"));
    EXPECT_TRUE(choice.email.isEmpty());
    EXPECT_TRUE(choice.password.isEmpty());
}

TEST_F(LoginDlgTest, ANewAccountIsHandedBackWithEmailAndPasswordAfterARefusedLogin)
{
    SaveThreeAccounts();
    App::LoginChoice choice;
    choice.network = kTwitter;
    choice.email = QStringLiteral("tia@example.org");
    // The chooser's e-mail box is prefilled from the choice because the run is marked failed with
    // Twitter as its network.
    LoginTest::AnswerNextModal([](QWidget* modal) {
        auto* chooser = qobject_cast<CLoginDlg*>(modal);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(FindControl<QLineEdit>(chooser, CLoginDlg::kEmail)->text(), QStringLiteral("tia@example.org"));
        FindControl<QLineEdit>(chooser, CLoginDlg::kPassword)->setText(QStringLiteral("n3w pass"));
        FindControl<QPushButton>(chooser, CLoginDlg::kLogIn)->click();
    });
    // Failed 1 makes Twitter, the choice's network, the start network, and the choice comes back
    // as a new account with the typed password.
    ASSERT_TRUE(Desktop::RunAccountChooser(1, 0, &choice, nullptr));
    EXPECT_EQ(choice.network, kTwitter);
    EXPECT_TRUE(choice.newAccount);
    EXPECT_TRUE(choice.id.isEmpty());
    EXPECT_EQ(choice.email, QStringLiteral("tia@example.org"));
    EXPECT_EQ(choice.password, QStringLiteral("n3w pass"));
}

TEST_F(LoginDlgTest, HandingOverEmptiesThePasswordBox)
{
    CLoginDlg dialog(0, 0, QString(), QString());
    // Handover trims the spaces around the e-mail, keeps the password as typed, and then empties
    // the password box.
    FindControl<QLineEdit>(&dialog, CLoginDlg::kEmail)->setText(QStringLiteral("  a@example.org "));
    FindControl<QLineEdit>(&dialog, CLoginDlg::kPassword)->setText(QStringLiteral("pw"));
    App::LoginChoice choice;
    dialog.TakeChoice(&choice);
    EXPECT_EQ(choice.email, QStringLiteral("a@example.org"));
    EXPECT_EQ(choice.password, QStringLiteral("pw"));
    EXPECT_TRUE(FindControl<QLineEdit>(&dialog, CLoginDlg::kPassword)->text().isEmpty());
}

TEST_F(LoginDlgTest, CancelHandsNothingBack)
{
    SaveThreeAccounts();
    App::LoginChoice choice;
    // Cancel makes RunAccountChooser return false and leaves every field of the choice as it was,
    // here empty.
    LoginTest::AnswerNextModal([](QWidget* modal) { FindControl<QPushButton>(modal, CLoginDlg::kCancel)->click(); });
    EXPECT_FALSE(Desktop::RunAccountChooser(0, 0, &choice, nullptr));
    EXPECT_TRUE(choice.network.isEmpty());
    EXPECT_TRUE(choice.id.isEmpty());
}

} // namespace
