// The driver's commands against real widgets, offscreen: a client talks to the driver over
// its socket as the end-to-end test does.

#include "DriverClient.h"

#include "agent/desktop/driver/UiDriver.h"
#include "agent/editor/look/Artwork.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomControls.h"

#include "support/RunUntil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

using DriverTest::CDriverClient;

// A window with one control of every kind the driver handles.
struct TestWindow {
    // The layout parents every control to this dialog, so the raw pointers below stay valid for as
    // long as the TestWindow lives.
    QDialog dialog;
    QPushButton* button = nullptr;
    QPushButton* disabled = nullptr;
    QCheckBox* check = nullptr;
    Look::CCustomLink* link = nullptr;
    QLineEdit* edit = nullptr;
    QLineEdit* password = nullptr;
    QComboBox* combo = nullptr;
    QListWidget* list = nullptr;
    QLabel* coloured = nullptr;
    QPushButton* hiddenTwin = nullptr;
    // These four record the signals the controls emitted, so a test can tell an action the driver
    // performed from a state it only set.
    int clicks = 0;
    int linkClicks = 0;
    // Filled from textEdited, which fires on user edits but not on setText, so it only grows when
    // the driver types as a person would.
    QStringList edits;
    // Filled from QComboBox::activated, which fires on a user's choice but not on setCurrentIndex.
    QList<int> activated;

    TestWindow()
    {
        dialog.setObjectName(QStringLiteral("TestWindow"));
        dialog.setWindowTitle(QStringLiteral("Test window"));
        auto* layout = new QVBoxLayout(&dialog);
        // The ampersand marks the mnemonic; the wait and click tests expect the driver to report
        // and match this button as "Apply".
        button = new QPushButton(QStringLiteral("&Apply"));
        Look::SetControlId(button, 1001);
        disabled = new QPushButton(QStringLiteral("Disabled"));
        Look::SetControlId(disabled, 1002);
        disabled->setEnabled(false);
        check = new QCheckBox(QStringLiteral("Remember me"));
        Look::SetControlId(check, 1003);
        link = new Look::CCustomLink(QStringLiteral("Another user"));
        Look::SetControlId(link, 1004);
        edit = new QLineEdit;
        Look::SetControlId(edit, 1005, QStringLiteral("E-mail"));
        password = new QLineEdit;
        password->setEchoMode(QLineEdit::Password);
        Look::SetControlId(password, 1006, QStringLiteral("Password"));
        combo = new QComboBox;
        combo->addItems({ QStringLiteral("Public"), QStringLiteral("Friends"), QStringLiteral("Only Me") });
        Look::SetControlId(combo, 1007, QStringLiteral("Audience"));
        list = new QListWidget;
        list->addItems({ QStringLiteral("alice@example.com"), QStringLiteral("bob@example.com") });
        Look::SetControlId(list, 1008, QStringLiteral("Accounts"));
        // Rich text drawn in #e00000 on white: the state test checks the colour the label actually
        // paints, since no textColor property is set yet.
        coloured = new QLabel(QStringLiteral("<b>Site value</b>"));
        coloured->setStyleSheet(QStringLiteral("color: #e00000; background: white; font-size: 20px;"));
        Look::SetControlId(coloured, 1009);
        // The same id on a hidden control: the visible one counts.
        hiddenTwin = new QPushButton(QStringLiteral("Hidden twin"));
        Look::SetControlId(hiddenTwin, 1010);
        // Hidden explicitly before the dialog is shown, so showing the dialog leaves it hidden
        // while its twin with the same id shows.
        hiddenTwin->hide();
        auto* visibleTwin = new QPushButton(QStringLiteral("Visible twin"));
        Look::SetControlId(visibleTwin, 1010);
        for (QWidget* w : std::initializer_list<QWidget*> {
                 button, disabled, check, link, edit, password, combo, list, coloured, hiddenTwin, visibleTwin })
            layout->addWidget(w);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(link, &Look::CCustomLink::clicked, [this] { ++linkClicks; });
        QObject::connect(edit, &QLineEdit::textEdited, [this](const QString& text) { edits << text; });
        QObject::connect(combo, &QComboBox::activated, [this](int index) { activated << index; });
    }
};

class DriverProtocol : public ::testing::Test {
protected:
    // Each case gets its own temporary folder for the socket, so test processes running side by
    // side never share a path.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The lambda reads m_tray each time it is called, so a tray test can point it at its own
        // icon after SetUp.
        m_driver = std::make_unique<Driver::CUiDriver>([this] { return m_tray; });
        QString error;
        ASSERT_TRUE(m_driver->Listen(m_folder.filePath(QStringLiteral("ui.sock")), &error)) << error.toStdString();
        ASSERT_TRUE(m_client.Connect(m_driver->SocketPath()));
    }
    void TearDown() override
    {
        // Hides whatever top-level widgets are still shown, such as popped menus, before the next
        // case counts the visible windows.
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
    }

    QTemporaryDir m_folder;
    std::unique_ptr<Driver::CUiDriver> m_driver;
    // Null unless a tray test points it at its own icon.
    QSystemTrayIcon* m_tray = nullptr;
    CDriverClient m_client;
};

// Builds a request from key/value pairs in order; a repeated key keeps its last value, because
// QJsonObject::insert replaces.
QJsonObject Req(std::initializer_list<QPair<QString, QJsonValue>> fields)
{
    QJsonObject request;
    for (const auto& [key, value] : fields)
        request.insert(key, value);
    return request;
}

TEST_F(DriverProtocol, WindowsListsTheVisibleWindowsWithTheirModality)
{
    TestWindow window;
    window.dialog.setModal(true);
    window.dialog.show();
    QWidget hidden;
    // Never shown, so the expected count of one means that only visible top-level windows are
    // listed.
    hidden.setObjectName(QStringLiteral("Hidden"));

    const QJsonObject answer = m_client.Ask(Req({ { "cmd", "windows" } }));
    ASSERT_TRUE(answer.value("ok").toBool()) << QJsonDocument(answer).toJson().toStdString();
    const QJsonArray windows = answer.value("windows").toArray();
    // Only the test window: the hidden widget is left out.
    ASSERT_EQ(windows.size(), 1);
    const QJsonObject first = windows.at(0).toObject();
    EXPECT_EQ(first.value("objectName").toString(), "TestWindow");
    EXPECT_EQ(first.value("class").toString(), "QDialog");
    EXPECT_EQ(first.value("title").toString(), "Test window");
    EXPECT_TRUE(first.value("modal").toBool());
    // The geometry is read from the shown window, so a width of zero would mean a window that is
    // not laid out.
    EXPECT_GT(first.value("geometry").toObject().value("width").toInt(), 0);
}

TEST_F(DriverProtocol, WaitAnswersWhenTheControlAppearsAndFailsWhenItDoesNot)
{
    TestWindow window;
    // Shown 200 ms later while Ask runs the event loop, so the wait has to keep looking for the
    // control rather than find it at once.
    QTimer::singleShot(200, &window.dialog, [&] { window.dialog.show(); });
    QJsonObject answer = m_client.Ask(Req({ { "cmd", "wait" }, { "id", 1001 }, { "timeoutMs", 5000 } }));
    ASSERT_TRUE(answer.value("ok").toBool()) << QJsonDocument(answer).toJson().toStdString();
    // The mnemonic ampersand is gone from the reported text.
    EXPECT_EQ(answer.value("state").toObject().value("text").toString(), "Apply");

    // No control has id 4242: after 300 ms the wait fails, and its error names the id.
    answer = m_client.Ask(Req({ { "cmd", "wait" }, { "id", 4242 }, { "timeoutMs", 300 } }));
    EXPECT_FALSE(answer.value("ok").toBool());
    EXPECT_TRUE(answer.value("error").toString().contains("4242"));

    // Waiting for a control to go: the window is hidden a moment later.
    QTimer::singleShot(200, &window.dialog, [&] { window.dialog.hide(); });
    // With gone set, the wait succeeds once the control disappears, here when the whole dialog is
    // hidden 200 ms later.
    answer = m_client.Ask(Req({ { "cmd", "wait" }, { "id", 1001 }, { "gone", true }, { "timeoutMs", 5000 } }));
    EXPECT_TRUE(answer.value("ok").toBool()) << QJsonDocument(answer).toJson().toStdString();
    // A request behind a wait waits its turn: both answers in order.
    window.dialog.show();
    // The dialog is visible again, so this wait for 1001 to go times out after 300 ms; the state
    // request posted right behind it is answered only after that, and each answer echoes its cmd.
    m_client.Post(Req({ { "cmd", "wait" }, { "id", 1001 }, { "gone", true }, { "timeoutMs", 300 } }));
    m_client.Post(Req({ { "cmd", "state" }, { "id", 1003 } }));
    const int before = int(m_client.Answers().size());
    ASSERT_TRUE(m_client.WaitForAnswers(before + 2));
    EXPECT_EQ(m_client.Answers().at(before).value("cmd").toString(), "wait");
    EXPECT_FALSE(m_client.Answers().at(before).value("ok").toBool());
    EXPECT_EQ(m_client.Answers().at(before + 1).value("cmd").toString(), "state");

    // One of several windows may come next: the answer says which.
    answer = m_client.Ask(Req(
        { { "cmd", "wait" }, { "any", QJsonArray { QJsonObject { { "id", 4242 } }, QJsonObject { { "id", 1003 } } } },
            { "timeoutMs", 2000 } }));
    EXPECT_TRUE(answer.value("ok").toBool()) << QJsonDocument(answer).toJson().toStdString();
    EXPECT_EQ(answer.value("matched").toInt(), 1);
    EXPECT_EQ(answer.value("state").toObject().value("id").toInt(), 1003);
}

TEST_F(DriverProtocol, ClickWorksOnButtonsCheckBoxesAndLinksAndRefusesDisabledOnes)
{
    TestWindow window;
    window.dialog.show();
    // Each request comes with a check of what it should have caused; the effect is polled with
    // RunUntil rather than read right after the answer.
    struct Case {
        QJsonObject request;
        std::function<bool()> happened;
    } cases[] = {
        { Req({ { "cmd", "click" }, { "id", 1001 } }), [&] { return window.clicks == 1; } },
        { Req({ { "cmd", "click" }, { "text", "Apply" }, { "window", "TestWindow" } }),
            [&] { return window.clicks == 2; } },
        { Req({ { "cmd", "click" }, { "id", 1003 } }), [&] { return window.check->isChecked(); } },
        { Req({ { "cmd", "click" }, { "id", 1004 } }), [&] { return window.linkClicks == 1; } },
    };
    for (const Case& c : cases) {
        const QJsonObject answer = m_client.Ask(c.request);
        EXPECT_TRUE(answer.value("ok").toBool()) << QJsonDocument(c.request).toJson().toStdString();
        EXPECT_TRUE(LumiveilTest::RunUntil(c.happened, 3000)) << QJsonDocument(c.request).toJson().toStdString();
    }
    // A request sent right behind a click sees what the click did.
    int before = int(m_client.Answers().size());
    // The loop above ticked the box once; this click and the state request go together, and the
    // state must already show the box unticked.
    m_client.Post(Req({ { "cmd", "click" }, { "id", 1003 } }));
    m_client.Post(Req({ { "cmd", "state" }, { "id", 1003 } }));
    ASSERT_TRUE(m_client.WaitForAnswers(before + 2));
    EXPECT_FALSE(m_client.Answers().at(before + 1).value("state").toObject().value("checked").toBool())
        << "the second click unticks the box";
    before = int(m_client.Answers().size());
    // Index 2 of Public, Friends, Only Me: the state posted right behind it must report "Only Me".
    m_client.Post(Req({ { "cmd", "select" }, { "id", 1007 }, { "index", 2 } }));
    m_client.Post(Req({ { "cmd", "state" }, { "id", 1007 } }));
    ASSERT_TRUE(m_client.WaitForAnswers(before + 2));
    EXPECT_EQ(m_client.Answers().at(before + 1).value("state").toObject().value("currentText").toString(), "Only Me");

    // Id 1002 is the disabled button: the click is refused, with the word disabled in the error.
    QJsonObject answer = m_client.Ask(Req({ { "cmd", "click" }, { "id", 1002 } }));
    EXPECT_FALSE(answer.value("ok").toBool());
    EXPECT_TRUE(answer.value("error").toString().contains("disabled"));
    // No control carries this text, so nothing is clicked.
    answer = m_client.Ask(Req({ { "cmd", "click" }, { "text", "No such button" } }));
    EXPECT_FALSE(answer.value("ok").toBool());
    // Neither id nor text: the request names no control and fails.
    answer = m_client.Ask(Req({ { "cmd", "click" } }));
    EXPECT_FALSE(answer.value("ok").toBool());
    // The visible one of two controls with the same id.
    answer = m_client.Ask(Req({ { "cmd", "state" }, { "id", 1010 } }));
    EXPECT_EQ(answer.value("state").toObject().value("text").toString(), "Visible twin");
}

TEST_F(DriverProtocol, AClickThatOpensAModalWindowIsAnsweredFirstAndTheModalWindowCanBeDriven)
{
    TestWindow window;
    window.dialog.show();
    int modalResult = -1;
    bool behindModalRefused = false;
    // A second handler on the Apply button: exec runs a nested event loop inside the click, and
    // the requests that follow are served from within that loop.
    QObject::connect(window.button, &QPushButton::clicked, [&] {
        QDialog modal(&window.dialog);
        modal.setObjectName(QStringLiteral("Modal"));
        auto* ok = new QPushButton(QStringLiteral("OK"), &modal);
        QObject::connect(ok, &QPushButton::clicked, &modal, &QDialog::accept);
        modal.setModal(true);
        modalResult = modal.exec();
    });
    // All four requests go at once; they run inside the modal window's own loop.
    m_client.Post(Req({ { "cmd", "click" }, { "id", 1001 } }));
    m_client.Post(Req({ { "cmd", "wait-window" }, { "window", "Modal" } }));
    // The check box is in the window behind the modal dialog: this click is refused with "modal"
    // in the error, which is why the box is still unticked at the end.
    m_client.Post(Req({ { "cmd", "click" }, { "id", 1003 } }));
    // Accepting the dialog ends exec, so the handler stores QDialog::Accepted once control returns
    // to it.
    m_client.Post(Req({ { "cmd", "click" }, { "text", "OK" }, { "window", "Modal" } }));
    ASSERT_TRUE(m_client.WaitForAnswers(4));
    EXPECT_TRUE(m_client.Answers().at(0).value("ok").toBool());
    EXPECT_TRUE(m_client.Answers().at(1).value("ok").toBool());
    behindModalRefused = !m_client.Answers().at(2).value("ok").toBool()
        && m_client.Answers().at(2).value("error").toString().contains("modal");
    EXPECT_TRUE(behindModalRefused) << QJsonDocument(m_client.Answers().at(2)).toJson().toStdString();
    EXPECT_TRUE(m_client.Answers().at(3).value("ok").toBool());
    // modalResult stays -1 until exec has returned in the click handler.
    ASSERT_TRUE(LumiveilTest::RunUntil([&] { return modalResult != -1; }, 3000));
    EXPECT_EQ(modalResult, QDialog::Accepted);
    EXPECT_FALSE(window.check->isChecked());
}

TEST_F(DriverProtocol, TextAndSelectActAsAPersonTyping)
{
    TestWindow window;
    window.dialog.show();
    QJsonObject answer = m_client.Ask(Req({ { "cmd", "text" }, { "id", 1005 }, { "value", "demo@example.com" } }));
    ASSERT_TRUE(answer.value("ok").toBool());
    EXPECT_EQ(window.edit->text(), "demo@example.com");
    // One entry holding the whole value: the text arrives as a single edit, not one edit per
    // character.
    EXPECT_EQ(window.edits, QStringList { "demo@example.com" });
    // A password field says it holds something, not what.
    answer = m_client.Ask(Req({ { "cmd", "text" }, { "id", 1006 }, { "value", "secret-pw" } }));
    EXPECT_EQ(window.password->text(), "secret-pw");
    // The field holds the real value, but the answer reports only "*" and never contains the typed
    // text anywhere.
    EXPECT_EQ(answer.value("state").toObject().value("text").toString(), "*");
    EXPECT_FALSE(QJsonDocument(answer).toJson().contains("secret-pw"));
    // Id 1001 is a push button, so text cannot be typed into it.
    answer = m_client.Ask(Req({ { "cmd", "text" }, { "id", 1001 }, { "value", "x" } }));
    EXPECT_FALSE(answer.value("ok").toBool());

    answer = m_client.Ask(Req({ { "cmd", "select" }, { "id", 1007 }, { "index", 2 } }));
    ASSERT_TRUE(answer.value("ok").toBool());
    // activated must fire, so the choice is made as a user's, not by setting the index.
    ASSERT_TRUE(LumiveilTest::RunUntil([&] { return !window.activated.isEmpty(); }, 3000));
    EXPECT_EQ(window.combo->currentText(), "Only Me");
    EXPECT_EQ(window.activated, QList<int> { 2 });
    // Chosen by its text: "Friends" is index 1, the second activated entry.
    answer = m_client.Ask(Req({ { "cmd", "select" }, { "id", 1007 }, { "text", "Friends" } }));
    ASSERT_TRUE(LumiveilTest::RunUntil([&] { return window.activated.size() == 2; }, 3000));
    EXPECT_EQ(window.combo->currentIndex(), 1);
    // The combo holds three items, so index 9 is out of range and refused.
    answer = m_client.Ask(Req({ { "cmd", "select" }, { "id", 1007 }, { "index", 9 } }));
    EXPECT_FALSE(answer.value("ok").toBool());

    answer = m_client.Ask(Req({ { "cmd", "select" }, { "id", 1008 }, { "text", "bob@example.com" } }));
    ASSERT_TRUE(answer.value("ok").toBool());
    ASSERT_TRUE(LumiveilTest::RunUntil([&] { return window.list->currentRow() == 1; }, 3000));
    EXPECT_TRUE(window.list->item(1)->isSelected());
}

TEST_F(DriverProtocol, StateTellsWhatAControlShowsIncludingItsTextColour)
{
    TestWindow window;
    window.dialog.show();
    window.check->setChecked(true);
    window.combo->setCurrentIndex(1);
    QJsonObject state = m_client.Ask(Req({ { "cmd", "state" }, { "id", 1003 } })).value("state").toObject();
    EXPECT_TRUE(state.value("checked").toBool());
    EXPECT_TRUE(state.value("enabled").toBool());
    EXPECT_TRUE(state.value("visible").toBool());
    // The check box's accessible name is its own text, though no name was passed to SetControlId
    // for it.
    EXPECT_EQ(state.value("accessibleName").toString(), "Remember me");
    EXPECT_EQ(state.value("id").toInt(), 1003);
    state = m_client.Ask(Req({ { "cmd", "state" }, { "id", 1007 } })).value("state").toObject();
    EXPECT_EQ(state.value("currentText").toString(), "Friends");
    // items lists every entry of the combo, not only the current one.
    EXPECT_EQ(state.value("items").toArray().size(), 3);
    state = m_client.Ask(Req({ { "cmd", "state" }, { "id", 1002 } })).value("state").toObject();
    EXPECT_FALSE(state.value("enabled").toBool());
    // The red text is what the label draws.
    state = m_client.Ask(Req({ { "cmd", "state" }, { "id", 1009 } })).value("state").toObject();
    // textColor comes back as a colour name QColor parses; #e00000 has red 224 and green 0, and
    // the loose bounds accept a painted colour near it rather than exactly it.
    const QColor drawn(state.value("textColor").toString());
    EXPECT_GT(drawn.red(), 150) << state.value("textColor").toString().toStdString();
    EXPECT_LT(drawn.green(), 100);
    // A control that says its colour is believed.
    window.coloured->setProperty("textColor", QColor(Qt::darkGreen));
    state = m_client.Ask(Req({ { "cmd", "state" }, { "id", 1009 } })).value("state").toObject();
    EXPECT_EQ(state.value("textColor").toString(), QColor(Qt::darkGreen).name());
    EXPECT_EQ(state.value("textColorSource").toString(), "property");
}

TEST_F(DriverProtocol, GrabWritesAPictureOfTheWindow)
{
    TestWindow window;
    window.dialog.show();
    const QString path = m_folder.filePath(QStringLiteral("window.png"));
    QJsonObject answer = m_client.Ask(Req({ { "cmd", "grab" }, { "window", "TestWindow" }, { "path", path } }));
    ASSERT_TRUE(answer.value("ok").toBool()) << QJsonDocument(answer).toJson().toStdString();
    const QImage picture(path);
    ASSERT_FALSE(picture.isNull());
    // The picture has the dialog's own size in pixels.
    EXPECT_EQ(picture.size(), window.dialog.size());
    answer = m_client.Ask(Req({ { "cmd", "grab" }, { "window", "NoSuchWindow" }, { "path", path } }));
    EXPECT_FALSE(answer.value("ok").toBool());
    // "active" names the window, but a relative path is refused.
    answer = m_client.Ask(Req({ { "cmd", "grab" }, { "window", "active" }, { "path", "relative.png" } }));
    EXPECT_FALSE(answer.value("ok").toBool());
    // Grabs the whole screen rather than one window, into the temporary folder.
    answer
        = m_client.Ask(Req({ { "cmd", "grab-screen" }, { "path", m_folder.filePath(QStringLiteral("screen.png")) } }));
    EXPECT_TRUE(answer.value("ok").toBool()) << QJsonDocument(answer).toJson().toStdString();
}

TEST_F(DriverProtocol, TrayMenuOpensAsAClickDoesAndTriggerChoosesAnItem)
{
    QMenu menu;
    QAction* settings = menu.addAction(QStringLiteral("&Settings..."));
    // The object name "c33003" is read as control id 33003 in the listing below.
    settings->setObjectName(QStringLiteral("c33003"));
    QAction* stop = menu.addAction(QStringLiteral("Stop Running Tasks"));
    stop->setObjectName(QStringLiteral("c33005"));
    stop->setEnabled(false);
    menu.addSeparator();
    QAction* exitItem = menu.addAction(QStringLiteral("Exit (Debug Mode)"));
    // No object name here; the id comes from the controlId property instead, 32780 in the listing.
    exitItem->setProperty("controlId", 32780);
    QSystemTrayIcon tray;
    tray.setIcon(QIcon(QPixmap(16, 16)));
    // The program pops its menu on a left click, as the agent's icon does.
    QObject::connect(&tray, &QSystemTrayIcon::activated, [&](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            menu.popup(QPoint(100, 100));
    });
    int triggered = 0;
    QObject::connect(settings, &QAction::triggered, [&] { ++triggered; });
    int exits = 0;
    QObject::connect(exitItem, &QAction::triggered, [&] { ++exits; });

    m_tray = &tray;
    // The icon exists but is not shown, so the command fails when its 200 ms run out.
    QJsonObject answer = m_client.Ask(Req({ { "cmd", "tray-menu" }, { "timeoutMs", 200 } }));
    EXPECT_FALSE(answer.value("ok").toBool()) << "the icon is not shown yet";
    // The command waits for the icon.
    QTimer::singleShot(200, &tray, [&] { tray.show(); });
    answer = m_client.Ask(Req({ { "cmd", "tray-menu" } }));
    ASSERT_TRUE(answer.value("ok").toBool()) << QJsonDocument(answer).toJson().toStdString();
    const QJsonArray items = answer.value("items").toArray();
    // Four items: the separator is listed as an item too.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items.at(0).toObject().value("objectName").toString(), "c33003");
    EXPECT_EQ(items.at(0).toObject().value("text").toString(), "Settings...");
    EXPECT_EQ(items.at(0).toObject().value("id").toInt(), 33003);
    EXPECT_FALSE(items.at(1).toObject().value("enabled").toBool());
    EXPECT_TRUE(items.at(2).toObject().value("separator").toBool());
    EXPECT_EQ(items.at(3).toObject().value("id").toInt(), 32780);

    // Item 33005 is disabled, so triggering it is refused while the menu is still open.
    answer = m_client.Ask(Req({ { "cmd", "trigger" }, { "id", 33005 } }));
    EXPECT_FALSE(answer.value("ok").toBool()) << "a disabled item cannot be chosen";
    // Closed, so the next commands have to open the menu again themselves.
    menu.hide();
    // Waiting for a command to come: the menu is opened again until it offers the item.
    answer = m_client.Ask(Req({ { "cmd", "tray-menu" }, { "untilId", 33005 }, { "timeoutMs", 300 } }));
    // The item stays disabled, so within 300 ms it is never offered.
    EXPECT_FALSE(answer.value("ok").toBool()) << "the item never comes";
    // Enabled after 700 ms, well within the 5000 ms this request allows; item 1 in its answer is
    // then enabled.
    QTimer::singleShot(700, stop, [stop] { stop->setEnabled(true); });
    answer = m_client.Ask(Req({ { "cmd", "tray-menu" }, { "untilId", 33005 }, { "timeoutMs", 5000 } }));
    ASSERT_TRUE(answer.value("ok").toBool()) << QJsonDocument(answer).toJson().toStdString();
    EXPECT_TRUE(answer.value("items").toArray().at(1).toObject().value("enabled").toBool());
    answer = m_client.Ask(Req({ { "cmd", "trigger" }, { "id", 33003 } }));
    ASSERT_TRUE(answer.value("ok").toBool()) << QJsonDocument(answer).toJson().toStdString();
    ASSERT_TRUE(LumiveilTest::RunUntil([&] { return triggered == 1; }, 3000));
    // Choosing an item closes the menu.
    EXPECT_TRUE(LumiveilTest::RunUntil([&] { return !menu.isVisible(); }, 3000));
    answer = m_client.Ask(Req({ { "cmd", "trigger" }, { "id", 33003 } }));
    // With the menu closed there is nothing to trigger, so the same id now fails.
    EXPECT_FALSE(answer.value("ok").toBool()) << "no menu is open any more";

    // The menu is opened again before the item is chosen by its text.
    ASSERT_TRUE(m_client.Ask(Req({ { "cmd", "tray-menu" } })).value("ok").toBool());
    answer = m_client.Ask(Req({ { "cmd", "menu-trigger-by-text" }, { "text", "Exit (Debug Mode)" } }));
    ASSERT_TRUE(answer.value("ok").toBool()) << QJsonDocument(answer).toJson().toStdString();
    EXPECT_TRUE(LumiveilTest::RunUntil([&] { return exits == 1; }, 3000));
    // Still one: choosing Exit did not trigger Settings.
    EXPECT_EQ(triggered, 1);
}

// A list that draws its items itself and opens a context menu on the item under the pointer, as
// the notifications list does.
class ContextMenuList : public QListWidget {
public:
    // Row of the item whose Open entry was chosen; -1 until one is.
    int opened = -1;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // indexAt takes viewport coordinates, so the global pointer position is mapped into the
        // viewport first; with no item under the pointer the row is -1.
        const int row = indexAt(viewport()->mapFromGlobal(event->globalPos())).row();
        QMenu menu;
        QAction* open = menu.addAction(QStringLiteral("Open"));
        open->setObjectName(QStringLiteral("c32802"));
        // The row is captured by value when the menu opens, so the menu acts on the item that was
        // under the pointer then.
        QObject::connect(open, &QAction::triggered, [this, row] { opened = row; });
        // exec runs its own event loop until an entry is chosen or the menu closes.
        menu.exec(event->globalPos());
    }
};

TEST_F(DriverProtocol, ARightClickOnAListItemOpensItsMenuAndTheItemsReadAsTheyAreDrawn)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("ListWindow"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new ContextMenuList;
    for (const char* text : { "Report one\nMonday", "Report two\nTuesday" }) {
        auto* item = new QListWidgetItem(list);
        // The items carry text only in the accessible-text role, with no display text; the state
        // command's items still give both lines of each.
        item->setData(Qt::AccessibleTextRole, QString::fromLatin1(text));
    }
    Look::SetControlId(list, 1090);
    layout->addWidget(list);
    dialog.show();

    QJsonObject state = m_client.Ask(Req({ { "cmd", "state" }, { "id", 1090 } })).value("state").toObject();
    EXPECT_EQ(state.value("items").toArray(), (QJsonArray { "Report one\nMonday", "Report two\nTuesday" }));
    // Both requests go at once: the menu runs its own loop, in which the second one is served.
    const int before = int(m_client.Answers().size());
    // A right click on row 1 opens the menu through contextMenuEvent; its exec blocks, and the
    // trigger posted right behind is served inside that loop.
    m_client.Post(Req({ { "cmd", "select" }, { "id", 1090 }, { "index", 1 }, { "button", "right" } }));
    m_client.Post(Req({ { "cmd", "trigger" }, { "id", 32802 } }));
    ASSERT_TRUE(m_client.WaitForAnswers(before + 2));
    for (int i = before; i < before + 2; ++i)
        EXPECT_TRUE(m_client.Answers().at(i).value("ok").toBool())
            << QJsonDocument(m_client.Answers().at(i)).toJson().toStdString();
    ASSERT_TRUE(LumiveilTest::RunUntil([&] { return list->opened >= 0; }, 3000));
    EXPECT_EQ(list->opened, 1);
    // The right click made row 1 current before the menu opened.
    EXPECT_EQ(list->currentRow(), 1) << "the right click chose the item first";
}

TEST_F(DriverProtocol, TrayStateTellsWhichPictureTheIconShowsAndWaitsForOne)
{
    QSystemTrayIcon tray;
    // Look::TrayIcon(false) is expected to read as "normal", TrayIcon(true) as "unread", and any
    // other picture as "other".
    tray.setIcon(Look::TrayIcon(false));
    tray.setToolTip(QStringLiteral("Lumiveil"));
    m_tray = &tray;
    // The icon is set but not shown, so the command fails when its 200 ms run out.
    QJsonObject answer = m_client.Ask(Req({ { "cmd", "tray-state" }, { "timeoutMs", 200 } }));
    EXPECT_FALSE(answer.value("ok").toBool()) << "the icon is not shown yet";

    tray.show();
    answer = m_client.Ask(Req({ { "cmd", "tray-state" } }));
    ASSERT_TRUE(answer.value("ok").toBool()) << QJsonDocument(answer).toJson().toStdString();
    EXPECT_EQ(answer.value("picture").toString(), "normal");
    EXPECT_EQ(answer.value("toolTip").toString(), "Lumiveil");
    // The answer also carries the primary screen's work area, which must have a width.
    const QJsonObject workArea = answer.value("primaryScreen").toObject().value("workArea").toObject();
    EXPECT_GT(workArea.value("width").toInt(), 0) << QJsonDocument(answer).toJson().toStdString();

    // Waiting for a picture: the icon changes a moment later.
    QTimer::singleShot(300, &tray, [&] { tray.setIcon(Look::TrayIcon(true)); });
    answer = m_client.Ask(Req({ { "cmd", "tray-state" }, { "picture", "unread" }, { "timeoutMs", 5000 } }));
    ASSERT_TRUE(answer.value("ok").toBool()) << QJsonDocument(answer).toJson().toStdString();
    EXPECT_EQ(answer.value("picture").toString(), "unread");
    // Waiting for "normal" fails while the icon stays unread, and the error names the picture
    // actually shown.
    answer = m_client.Ask(Req({ { "cmd", "tray-state" }, { "picture", "normal" }, { "timeoutMs", 300 } }));
    EXPECT_FALSE(answer.value("ok").toBool()) << "the icon stays unread";
    EXPECT_TRUE(answer.value("error").toString().contains("unread")) << answer.value("error").toString().toStdString();

    // A plain red square matches neither known picture.
    QPixmap plain(16, 16);
    plain.fill(Qt::red);
    tray.setIcon(QIcon(plain));
    answer = m_client.Ask(Req({ { "cmd", "tray-state" } }));
    EXPECT_EQ(answer.value("picture").toString(), "other");
}

TEST_F(DriverProtocol, NonsenseDropsThePeerAndAnUnknownCommandIsAnError)
{
    // An unknown command is answered with an error, and the connection stays open.
    QJsonObject answer = m_client.Ask(Req({ { "cmd", "fly" } }));
    EXPECT_FALSE(answer.value("ok").toBool());
    EXPECT_TRUE(answer.value("error").toString().contains("unknown command"));
    EXPECT_TRUE(m_client.Connected());

    const int before = int(m_client.Answers().size());
    // Not valid JSON: the driver answers once with a failure and then drops this client.
    m_client.PostRaw("{not json\n");
    ASSERT_TRUE(m_client.WaitForAnswers(before + 1));
    EXPECT_FALSE(m_client.Answers().at(before).value("ok").toBool());
    EXPECT_TRUE(LumiveilTest::RunUntil([&] { return !m_client.Connected(); }, 3000));

    // Another client is still served.
    CDriverClient other;
    ASSERT_TRUE(other.Connect(m_driver->SocketPath()));
    EXPECT_TRUE(other.Ask(Req({ { "cmd", "windows" } })).value("ok").toBool());
}

} // namespace
