// The browser dialog offscreen, against a browser screen that records what it is sent and hands
// out pictures the test made: the screencast starts at the page area's size and stops when the
// dialog closes, the newest picture is drawn scaled into the page area, a click lands at the
// page's CSS point under it, keys and typed text (other scripts, an input method's text) go out
// as the DevTools calls a keyboard causes, the wheel scrolls the page, the callback closes the
// dialog with OK, and the dialog closes with Cancel from outside, by the person, or at once
// without a screen.

#include "LoginTestSupport.h"

#include "agent/desktop/login/BrowserDlg.h"
#include "agent/editor/look/Placeholders.h"
#include "agent/engine/BrowserScreen.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Desktop::CBrowserDialogPrompt;
using Desktop::CBrowserDlg;
using Desktop::CPageView;

QByteArray Jpeg(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

struct CSent {
    QString method;
    QJsonObject params;
};

// A browser's screen that records what the dialog does with it.
class CFakeScreen final : public Engine::IBrowserScreen {
public:
    bool StartScreencast(int maxWidth, int maxHeight) override
    {
        ++starts;
        startedSize = QSize(maxWidth, maxHeight);
        running = refuse ? false : true;
        return !refuse;
    }
    bool NextFrame(qint64 after, Engine::ScreenFrame* frame) override
    {
        if (!running || current.sequence <= after)
            return false;
        *frame = current;
        return true;
    }
    void StopScreencast() override
    {
        ++stops;
        running = false;
    }
    bool DispatchInput(const QString& method, const QJsonObject& params) override
    {
        sent.append({ method, params });
        return true;
    }
    // The browser sends a new picture of the page.
    void Show(const QSize& picture, double cssWidth, double cssHeight, const QColor& colour)
    {
        current.sequence += 1;
        current.jpeg = Jpeg(picture, colour);
        current.cssWidth = cssWidth;
        current.cssHeight = cssHeight;
    }

    bool refuse = false;
    bool running = false;
    int starts = 0;
    int stops = 0;
    QSize startedSize;
    Engine::ScreenFrame current;
    QList<CSent> sent;
};

class BrowserDlgTest : public LoginTest::StoreFixture {
protected:
    // Shows the dialog without its modal loop, with a picture drawn.
    void ShowWithPicture(CBrowserDlg& dialog, const QSize& picture, double cssWidth, double cssHeight)
    {
        m_screen.Show(picture, cssWidth, cssHeight, Qt::darkGreen);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ASSERT_TRUE(dialog.Page()->IsRunning());
        dialog.Page()->PollFrame();
        ASSERT_FALSE(dialog.Page()->Picture().isNull());
    }

    CFakeScreen m_screen;
};

TEST_F(BrowserDlgTest, WearsTheProductsCaptionAndLaysThePageOutBelowIt)
{
    CBrowserDlg dialog(&m_screen, QStringLiteral("Facebook"));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("dialog213"));
    EXPECT_EQ(dialog.windowTitle(), Look::LoadPlaceholderString(QStringLiteral("[PRODUCTNAME]"), QString()));
    EXPECT_EQ(dialog.Network(), QStringLiteral("Facebook"));
    dialog.resize(900, 700);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const int captionBottom = dialog.CaptionStrip()->geometry().bottom() + 1;
    const QRect page = dialog.Page()->geometry();
    EXPECT_EQ(page, QRect(2, captionBottom + 2, 900 - 4, 700 - captionBottom - 6));
    // The screencast is asked for at the page area's size in device pixels.
    EXPECT_EQ(m_screen.starts, 1);
    EXPECT_EQ(m_screen.startedSize, page.size() * dialog.devicePixelRatioF());
    dialog.Close(Login::kIdCancel);
}

TEST_F(BrowserDlgTest, DrawsTheNewestPictureScaledIntoThePage)
{
    CBrowserDlg dialog(&m_screen, QStringLiteral("Facebook"));
    dialog.resize(900, 700);
    ShowWithPicture(dialog, QSize(400, 300), 1280, 960);
    CPageView* page = dialog.Page();
    const qint64 first = page->PictureSequence();
    EXPECT_EQ(page->Picture().size(), QSize(400, 300));

    // A newer picture replaces it; polling again without one changes nothing.
    m_screen.Show(QSize(400, 300), 1280, 960, Qt::red);
    page->PollFrame();
    EXPECT_EQ(page->PictureSequence(), first + 1);
    page->PollFrame();
    EXPECT_EQ(page->PictureSequence(), first + 1);

    // Scaled to fit, aspect kept, centred; its middle is the picture's colour on the screen.
    const QRectF drawn = page->PictureRect();
    EXPECT_NEAR(drawn.width() / drawn.height(), 400.0 / 300.0, 0.01);
    EXPECT_TRUE(
        qFuzzyCompare(drawn.width(), qreal(page->width())) || qFuzzyCompare(drawn.height(), qreal(page->height())));
    const QImage shot = page->grab().toImage();
    const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() / 2);
    EXPECT_GT(middle.red(), 200) << middle.name().toStdString();
    EXPECT_LT(middle.green(), 60) << middle.name().toStdString();
    dialog.Close(Login::kIdCancel);
}

TEST_F(BrowserDlgTest, AClickLandsAtThePagesPointUnderIt)
{
    struct Case {
        const char* label;
        // Where in the drawn picture, as fractions of its width and height.
        double fx;
        double fy;
        Qt::MouseButton button;
        const char* buttonName;
    };
    const Case cases[] = {
        { "middle, left button", 0.5, 0.5, Qt::LeftButton, "left" },
        { "near the top left", 0.1, 0.05, Qt::LeftButton, "left" },
        { "near the bottom right", 0.9, 0.95, Qt::LeftButton, "left" },
        { "right button", 0.25, 0.75, Qt::RightButton, "right" },
    };
    CBrowserDlg dialog(&m_screen, QStringLiteral("Facebook"));
    dialog.resize(900, 700);
    // A page of 1280 x 960 CSS pixels sent as a picture of 640 x 480.
    ShowWithPicture(dialog, QSize(640, 480), 1280, 960);
    CPageView* page = dialog.Page();
    const QRectF drawn = page->PictureRect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_screen.sent.clear();
        const QPoint at(qRound(drawn.x() + c.fx * drawn.width()), qRound(drawn.y() + c.fy * drawn.height()));
        QTest::mouseClick(page, c.button, Qt::NoModifier, at);
        ASSERT_EQ(m_screen.sent.size(), 2);
        const double x = (at.x() - drawn.x()) * 1280 / drawn.width();
        const double y = (at.y() - drawn.y()) * 960 / drawn.height();
        const char* types[] = { "mousePressed", "mouseReleased" };
        for (int i = 0; i < 2; ++i) {
            const CSent& call = m_screen.sent.at(i);
            EXPECT_EQ(call.method, QStringLiteral("Input.dispatchMouseEvent"));
            EXPECT_EQ(call.params.value("type").toString(), QString::fromLatin1(types[i]));
            EXPECT_NEAR(call.params.value("x").toDouble(), x, 0.01);
            EXPECT_NEAR(call.params.value("y").toDouble(), y, 0.01);
            EXPECT_EQ(call.params.value("button").toString(), QString::fromLatin1(c.buttonName));
            EXPECT_EQ(call.params.value("clickCount").toInt(), 1);
        }
    }
    // Outside the picture (the bars around it) nothing goes to the page.
    m_screen.sent.clear();
    if (drawn.left() >= 2)
        QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, QPoint(1, page->height() / 2));
    else
        QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, QPoint(page->width() / 2, 1));
    EXPECT_TRUE(m_screen.sent.isEmpty());
    dialog.Close(Login::kIdCancel);
}

TEST_F(BrowserDlgTest, TheWheelScrollsThePageDown)
{
    CBrowserDlg dialog(&m_screen, QStringLiteral("Facebook"));
    dialog.resize(900, 700);
    ShowWithPicture(dialog, QSize(640, 480), 1280, 960);
    CPageView* page = dialog.Page();
    m_screen.sent.clear();
    const QPointF at = page->PictureRect().center();
    // One notch towards the person: the page scrolls down.
    QWheelEvent wheel(
        at, page->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(page, &wheel);
    ASSERT_EQ(m_screen.sent.size(), 1);
    EXPECT_EQ(m_screen.sent.at(0).params.value("type").toString(), QStringLiteral("mouseWheel"));
    EXPECT_EQ(m_screen.sent.at(0).params.value("deltaY").toDouble(), 120);
    EXPECT_EQ(m_screen.sent.at(0).params.value("deltaX").toDouble(), 0);
    EXPECT_NEAR(m_screen.sent.at(0).params.value("x").toDouble(), 640, 1);
    dialog.Close(Login::kIdCancel);
}

TEST_F(BrowserDlgTest, KeysAndTextGoOutAsAKeyboardWouldSendThem)
{
    struct Case {
        const char* label;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        // The key press's call: "keyDown" (types text), "rawKeyDown" (no text).
        const char* downType;
        QString domKey;
        const char* code;
        int virtualKey;
        QString typed; // the keyDown's text; empty for none
        int modifierBits;
    };
    const QString zhe = QStringLiteral("\u0436");
    const Case cases[] = {
        { "a letter", Qt::Key_A, Qt::NoModifier, "a", "keyDown", "a", "KeyA", 65, "a", 0 },
        { "a capital", Qt::Key_A, Qt::ShiftModifier, "A", "keyDown", "A", "KeyA", 65, "A", 8 },
        { "a digit", Qt::Key_7, Qt::NoModifier, "7", "keyDown", "7", "Digit7", 55, "7", 0 },
        { "Enter", Qt::Key_Return, Qt::NoModifier, "\r", "keyDown", "Enter", "Enter", 13, "\r", 0 },
        { "Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", "rawKeyDown", "Backspace", "Backspace", 8, "", 0 },
        { "Tab", Qt::Key_Tab, Qt::NoModifier, "\t", "rawKeyDown", "Tab", "Tab", 9, "", 0 },
        { "Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "", "rawKeyDown", "Tab", "Tab", 9, "", 8 },
        { "an arrow", Qt::Key_Left, Qt::NoModifier, "", "rawKeyDown", "ArrowLeft", "ArrowLeft", 37, "", 0 },
        { "Ctrl+A", Qt::Key_A, Qt::ControlModifier, "\x01", "rawKeyDown", "a", "KeyA", 65, "", 2 },
        // Qt names a key of another script by its capital letter's code point.
        { "a Cyrillic letter", 0x0416, Qt::NoModifier, zhe, "keyDown", zhe, "", 0, zhe, 0 },
    };
    CBrowserDlg dialog(&m_screen, QStringLiteral("Facebook"));
    dialog.resize(900, 700);
    ShowWithPicture(dialog, QSize(640, 480), 1280, 960);
    CPageView* page = dialog.Page();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_screen.sent.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.text);
        QApplication::sendEvent(page, &press);
        QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers, c.text);
        QApplication::sendEvent(page, &release);
        ASSERT_EQ(m_screen.sent.size(), 2);
        const CSent& down = m_screen.sent.at(0);
        const CSent& up = m_screen.sent.at(1);
        EXPECT_EQ(down.method, QStringLiteral("Input.dispatchKeyEvent"));
        EXPECT_EQ(down.params.value("type").toString(), QString::fromLatin1(c.downType));
        EXPECT_EQ(down.params.value("key").toString(), c.domKey);
        EXPECT_EQ(down.params.value("code").toString(), QString::fromLatin1(c.code));
        EXPECT_EQ(down.params.value("windowsVirtualKeyCode").toInt(), c.virtualKey);
        EXPECT_EQ(down.params.value("text").toString(), c.typed);
        EXPECT_EQ(down.params.value("modifiers").toInt(), c.modifierBits);
        EXPECT_EQ(up.method, QStringLiteral("Input.dispatchKeyEvent"));
        EXPECT_EQ(up.params.value("type").toString(), QStringLiteral("keyUp"));
        EXPECT_EQ(up.params.value("key").toString(), down.params.value("key").toString());
        EXPECT_EQ(up.params.value("windowsVirtualKeyCode").toInt(), c.virtualKey);
    }
    // Tab stays with the page: the focus does not leave it.
    EXPECT_TRUE(page->hasFocus());

    // An input method's committed text (Japanese here) is typed into the page as it is.
    m_screen.sent.clear();
    QInputMethodEvent composing(QStringLiteral("nihon"), {});
    QApplication::sendEvent(page, &composing);
    EXPECT_TRUE(m_screen.sent.isEmpty()) << "text still being composed stays with the input method";
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u65e5\u672c\u8a9e"));
    QApplication::sendEvent(page, &commit);
    ASSERT_EQ(m_screen.sent.size(), 1);
    EXPECT_EQ(m_screen.sent.at(0).method, QStringLiteral("Input.insertText"));
    EXPECT_EQ(m_screen.sent.at(0).params.value("text").toString(), QStringLiteral("\u65e5\u672c\u8a9e"));
    dialog.Close(Login::kIdCancel);
}

// How the modal dialog ends, and what it leaves behind: the screencast is stopped every time.
TEST_F(BrowserDlgTest, ClosesWithOkWhenTheCallbackSaysSoAndWithCancelOtherwise)
{
    struct Case {
        const char* label;
        // The callback's answers, one per call; after the last one it keeps answering it.
        QList<int> answers;
        // What else happens once the dialog shows, after afterMs.
        std::function<void(CBrowserDlg&)> meanwhile;
        int afterMs;
        int result;
        int minCalls;
    };
    const Case cases[] = {
        { "the callback is done on its third call", { 0, 0, 1 }, {}, 0, Login::kIdOk, 3 },
        { "closed from outside", { 0 }, [](CBrowserDlg& d) { d.Close(Login::kIdCancel); }, 700, Login::kIdCancel, 1 },
        { "closed by the person (caption's close button)", { 0 },
            [](CBrowserDlg& d) {
                auto* close = d.findChild<QWidget*>(QStringLiteral("c61536"));
                ASSERT_NE(close, nullptr);
                QTest::mouseClick(close, Qt::LeftButton);
            },
            700, Login::kIdCancel, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CFakeScreen screen;
        screen.Show(QSize(320, 240), 640, 480, Qt::white);
        struct Calls {
            QList<int> answers;
            int count = 0;
            CBrowserDlg* dialog = nullptr;
            bool openDuringCall = true;
        } calls { c.answers };
        CBrowserDlg dialog(&screen, QStringLiteral("Facebook"));
        calls.dialog = &dialog;
        if (c.meanwhile)
            QTimer::singleShot(c.afterMs, &dialog, [&dialog, &c] { c.meanwhile(dialog); });
        QElapsedTimer elapsed;
        elapsed.start();
        const int result = dialog.ShowModal(
            [](void* data) {
                auto* calls = static_cast<Calls*>(data);
                calls->openDuringCall = calls->openDuringCall && calls->dialog->IsOpen();
                const int answer = calls->answers.at(std::min<qsizetype>(calls->count, calls->answers.size() - 1));
                ++calls->count;
                return answer;
            },
            &calls);
        EXPECT_EQ(result, c.result);
        EXPECT_GE(calls.count, c.minCalls);
        EXPECT_TRUE(calls.openDuringCall);
        EXPECT_FALSE(dialog.IsOpen());
        EXPECT_FALSE(dialog.isVisible());
        // Every 500 ms: the third call comes a second after the dialog showed.
        if (c.result == Login::kIdOk) {
            EXPECT_GE(elapsed.elapsed(), 3 * CBrowserDlg::kCallbackMs - 100);
        }
        EXPECT_EQ(screen.starts, 1);
        EXPECT_EQ(screen.stops, 1) << "the tab goes back to the engine";
        EXPECT_FALSE(screen.running);
    }
}

TEST_F(BrowserDlgTest, WithoutAScreenOrAScreencastNothingIsShown)
{
    const auto never = [](void*) { return 1; };
    QElapsedTimer elapsed;
    elapsed.start();
    CBrowserDlg noScreen(nullptr, QStringLiteral("Facebook"));
    EXPECT_EQ(noScreen.ShowModal(never, nullptr), Login::kIdCancel);
    EXPECT_FALSE(noScreen.IsOpen());

    CBrowserDialogPrompt noBrowser([] { return nullptr; }, [] { return QStringLiteral("Facebook"); });
    EXPECT_EQ(noBrowser.ShowModal(never, nullptr), Login::kIdCancel);
    EXPECT_FALSE(noBrowser.IsOpen());
    EXPECT_LT(elapsed.elapsed(), CBrowserDlg::kCallbackMs) << "answered at once";

    // A browser that refuses the screencast: the dialog goes again with Cancel.
    m_screen.refuse = true;
    CBrowserDlg refused(&m_screen, QStringLiteral("Facebook"));
    EXPECT_EQ(refused.ShowModal([](void*) { return 0; }, nullptr), Login::kIdCancel);
    EXPECT_EQ(m_screen.starts, 1);
}

// The login's seam: the screen and the network are looked up when the check is shown; while it
// is open the prompt says so and closes it on request.
TEST_F(BrowserDlgTest, ThePromptShowsOneDialogPerCheckAndClosesIt)
{
    int lookups = 0;
    CBrowserDialogPrompt prompt(
        [this, &lookups] {
            ++lookups;
            return &m_screen;
        },
        [] { return QStringLiteral("Facebook"); });
    EXPECT_EQ(lookups, 0);
    EXPECT_FALSE(prompt.IsOpen());
    m_screen.Show(QSize(320, 240), 640, 480, Qt::white);
    struct Seen {
        CBrowserDialogPrompt* prompt;
        bool open = false;
        QString network;
    } seen { &prompt, false, QString() };
    QTimer::singleShot(800, [&prompt] { prompt.Close(Login::kIdCancel); });
    const int result = prompt.ShowModal(
        [](void* data) {
            auto* seen = static_cast<Seen*>(data);
            seen->open = seen->prompt->IsOpen();
            if (auto* dialog = qobject_cast<CBrowserDlg*>(QApplication::activeModalWidget()))
                seen->network = dialog->Network();
            return 0;
        },
        &seen);
    EXPECT_EQ(result, Login::kIdCancel);
    EXPECT_EQ(lookups, 1);
    EXPECT_TRUE(seen.open);
    EXPECT_EQ(seen.network, QStringLiteral("Facebook"));
    EXPECT_FALSE(prompt.IsOpen());
    EXPECT_EQ(m_screen.stops, 1);
}

} // namespace
