#pragma once

// CLinkedInCaptchaDlg: the security check a network's sign-in asks for. It shows the check's
// image, as the login read it from the page, and takes the code the person reads in it; OK is
// offered only while an answer is typed. Its title is the product name; "[ORGNAME]" in its texts
// is the network that asks (LinkedIn, or Twitter, whose login shows the same check).
//
// CLinkedInCaptchaPrompt is how the login reaches it (Login::ICaptchaDlg): one dialog per check,
// shown modally; in a process without a widgets application nobody can be asked.

#include "agent/editor/look/CustomDlg.h"
#include "agent/engine/LoginDialogs.h"

#include <QByteArray>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Desktop {

class CLinkedInCaptchaDlg : public Look::CCustomDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 216;
    static constexpr int kIdText = 1076;
    static constexpr int kIdImage = 1176;
    static constexpr int kIdAnswer = 1177;

    // image: the check's picture (PNG or JPEG bytes); an image that does not decode leaves the
    // picture empty and says so in its place.
    CLinkedInCaptchaDlg(const QString& network, const QByteArray& image, QWidget* parent = nullptr);
    ~CLinkedInCaptchaDlg() override;

    // After OK: the typed answer.
    QString Answer() const { return m_answer; }
    // Whether the image decoded into a picture.
    bool HasPicture() const { return m_hasPicture; }

public slots:
    void accept() override;

private:
    void UpdateOk();

    QLabel* m_image = nullptr;
    QLineEdit* m_answerBox = nullptr;
    QPushButton* m_ok = nullptr;
    QString m_answer;
    bool m_hasPicture = false;
};

class CLinkedInCaptchaPrompt final : public Login::ICaptchaDlg {
public:
    explicit CLinkedInCaptchaPrompt(QWidget* parent = nullptr)
        : m_parent(parent)
    {
    }
    // False when cancelled, or when the process has no widgets application to show it in.
    bool Ask(const QString& network, const QByteArray& image, QString* answer) override;

private:
    QWidget* m_parent;
};

} // namespace Desktop
