// The security-check dialog offscreen: it shows the check's picture under the product's title
// with the network's name in its text, offers OK only while an answer is typed (and takes it
// back as soon as the answer is emptied), and hands the typed answer over on OK; Cancel gives
// none. The login's seam (CLinkedInCaptchaPrompt) shows it modally and answers with what the
// person typed.

#include "LoginTestSupport.h"

#include "agent/desktop/login/LinkedInCaptchaDlg.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/Placeholders.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Desktop::CLinkedInCaptchaDlg;
using Desktop::CLinkedInCaptchaPrompt;
using Look::FindControl;

// The network name given to every dialog built directly; the prompt test passes another name so
// the text is shown to follow the argument.
const QString kNetwork = QStringLiteral("LinkedIn");

// Encodes a solid image of the requested size as PNG bytes in memory, so a test can compare the
// shown pixmap's size with the encoded one. The buffer writes into the byte array and must be
// opened for writing before QImage::save can use it.
QByteArray PngOfSize(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class LinkedInCaptchaDlgTest : public LoginTest::StoreFixture { };

TEST_F(LinkedInCaptchaDlgTest, ShowsThePictureUnderTheProductsTitle)
{
    CLinkedInCaptchaDlg dialog(kNetwork, PngOfSize(120, 40));
    // The title is compared with what the placeholder loader yields, and the next check makes sure
    // the placeholder token was replaced rather than shown as typed.
    EXPECT_EQ(dialog.windowTitle(), Look::LoadPlaceholderString(QStringLiteral("[PRODUCTNAME]"), QString()));
    EXPECT_FALSE(dialog.windowTitle().contains(QLatin1Char('[')));
    auto* text = FindControl<QLabel>(&dialog, CLinkedInCaptchaDlg::kIdText);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(
        text->text(), QStringLiteral("LinkedIn verifies you're not a robot!\nPlease complete this security check:"));
    auto* image = FindControl<QLabel>(&dialog, CLinkedInCaptchaDlg::kIdImage);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(dialog.HasPicture());
    EXPECT_EQ(image->pixmap().size(), QSize(120, 40));

    // Bytes that do not decode: HasPicture reports false, and the image label carries a text
    // instead of being left blank.
    CLinkedInCaptchaDlg broken(kNetwork, QByteArray("not an image"));
    EXPECT_FALSE(broken.HasPicture());
    EXPECT_FALSE(FindControl<QLabel>(&broken, CLinkedInCaptchaDlg::kIdImage)->text().isEmpty())
        << "an image that does not decode is said in its place";
}

TEST_F(LinkedInCaptchaDlgTest, OkOnlyWithAnAnswerAndTheAnswerHandedOver)
{
    // Both cases run the same typing sequence and differ only in the button that ends it, so
    // Cancel after typing must still leave Answer empty.
    struct Case {
        const char* label;
        bool ok;
        int result;
        QString answer;
    };
    const Case cases[] = {
        { "OK", true, QDialog::Accepted, QStringLiteral("alpha bravo") },
        { "Cancel", false, QDialog::Rejected, QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CLinkedInCaptchaDlg dialog(kNetwork, PngOfSize(60, 20));
        dialog.show();
        auto* answer = FindControl<QLineEdit>(&dialog, CLinkedInCaptchaDlg::kIdAnswer);
        auto* ok = FindControl<QPushButton>(&dialog, Login::kIdOk);
        auto* cancel = FindControl<QPushButton>(&dialog, Login::kIdCancel);
        ASSERT_NE(answer, nullptr);
        ASSERT_NE(ok, nullptr);
        ASSERT_NE(cancel, nullptr);
        // OK goes from disabled to enabled on one typed character and back on backspace, so
        // enabling is rechecked on every edit, not only on the first.
        EXPECT_FALSE(ok->isEnabled()) << "nothing typed yet";
        QTest::keyClicks(answer, QStringLiteral("x"));
        EXPECT_TRUE(ok->isEnabled());
        QTest::keyClick(answer, Qt::Key_Backspace);
        EXPECT_FALSE(ok->isEnabled()) << "the answer was emptied";
        // Return with an empty answer must not accept the dialog, since the default OK button is
        // disabled at that moment.
        QTest::keyClick(answer, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible()) << "Enter with no answer does not close";
        QTest::keyClicks(answer, QStringLiteral("alpha bravo"));
        QTest::mouseClick(c.ok ? ok : cancel, Qt::LeftButton);
        // result() and Answer() are read from the same dialog object after it closed, so the
        // answer must outlive the dialog's hiding.
        EXPECT_EQ(dialog.result(), c.result);
        EXPECT_EQ(dialog.Answer(), c.answer);
    }
}

TEST_F(LinkedInCaptchaDlgTest, ThePromptAsksModallyAndAnswers)
{
    CLinkedInCaptchaPrompt prompt;
    // The prompt is used through the ICaptchaDlg reference, so the call below goes through the
    // interface the login uses.
    Login::ICaptchaDlg& seam = prompt;
    for (const bool confirm : { true, false }) {
        SCOPED_TRACE(confirm);
        // The callback runs once Ask opens its modal dialog: it checks that the first line of the
        // text names the network given to Ask, types an answer and closes with the case's button.
        LoginTest::AnswerNextModal([confirm](QWidget* modal) {
            auto* dialog = qobject_cast<CLinkedInCaptchaDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(FindControl<QLabel>(dialog, CLinkedInCaptchaDlg::kIdText)->text().section('\n', 0, 0),
                QStringLiteral("Twitter verifies you're not a robot!"));
            QTest::keyClicks(FindControl<QLineEdit>(dialog, CLinkedInCaptchaDlg::kIdAnswer), QStringLiteral("k7 q2"));
            QTest::mouseClick(
                FindControl<QPushButton>(dialog, confirm ? Login::kIdOk : Login::kIdCancel), Qt::LeftButton);
        });
        // Preset so the Cancel case can show that Ask leaves the output untouched when it returns
        // false.
        QString answer = QStringLiteral("unchanged");
        EXPECT_EQ(seam.Ask(QStringLiteral("Twitter"), PngOfSize(30, 10), &answer), confirm);
        EXPECT_EQ(answer, confirm ? QStringLiteral("k7 q2") : QStringLiteral("unchanged"));
    }
}

} // namespace
