#pragma once

// The security-check dialog of the login's seam (Login::ICaptchaDlg) as the networks' browser
// tests answer it, with the code the sandbox's admin endpoint gives for the pending check.

#include "../../sandbox/SandboxProcess.h"

#include "agent/engine/LoginDialogs.h"

#include <QByteArray>
#include <QString>

namespace LumiveilTest {

// Reads the code the check's image shows from the sandbox (GET /__sandbox/captcha/<network>/<id>)
// and types it, or cancels.
class CSandboxCaptchaAnswerer final : public Login::ICaptchaDlg {
public:
    enum class Answer { Code, Cancel };

    CSandboxCaptchaAnswerer(const SandboxTest::SandboxProcess& sandbox, const QString& network, const QString& id)
        : m_sandbox(sandbox)
        , m_network(network)
        , m_id(id)
    {
    }
    bool Ask(const QString& network, const QByteArray& image, QString* answer) override;

    Answer answer = Answer::Code;
    // How many checks are answered wrongly (the code with a letter added) before the right one.
    int wrongFirst = 0;
    // What the login showed: how often, which network it named, the last image.
    int asked = 0;
    QString askedNetwork;
    QByteArray image;

private:
    const SandboxTest::SandboxProcess& m_sandbox;
    QString m_network;
    QString m_id;
};

// Whether bytes are a PNG image (its eight-byte signature).
bool IsPng(const QByteArray& bytes);

} // namespace LumiveilTest
