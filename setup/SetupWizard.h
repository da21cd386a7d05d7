#pragma once

// The removal wizard: welcome (with the administrator's password check), progress (the removal
// on a worker thread, looked at once a second), finish. Cancel asks first, and cannot be
// pressed once the removal runs; a failed removal closes the wizard as cancelled and leaves
// its text in ErrorText().

#include "setup/SetupPrompts.h"

#include <QWizard>
#include <QWizardPage>

#include <atomic>
#include <functional>

class QLabel;
class QThread;
class QTimer;

namespace Setup {

class CInstallPropertySheet;

// The pages' common base: the sheet they belong to.
class CInstallPropertyPage : public QWizardPage {
    Q_OBJECT
public:
    explicit CInstallPropertyPage(CInstallPropertySheet& sheet);

protected:
    CInstallPropertySheet& Sheet() { return m_sheet; }
    QLabel* AddLabel(const char* objectName, const QString& text);

private:
    CInstallPropertySheet& m_sheet;
};

class CWelcomePage final : public CInstallPropertyPage {
    Q_OBJECT
public:
    explicit CWelcomePage(CInstallPropertySheet& sheet);
    bool validatePage() override;
};

class CProgressPage final : public CInstallPropertyPage {
    Q_OBJECT
public:
    explicit CProgressPage(CInstallPropertySheet& sheet);
    ~CProgressPage() override;
    void initializePage() override;
    bool isComplete() const override;

private:
    void CheckWorker();

    QThread* m_worker = nullptr;
    QTimer* m_poll = nullptr;
    std::atomic<int> m_result { 0 };
    bool m_done = false;
};

class CExitPage final : public CInstallPropertyPage {
    Q_OBJECT
public:
    explicit CExitPage(CInstallPropertySheet& sheet);
    void initializePage() override;
};

class CInstallPropertySheet final : public QWizard {
    Q_OBJECT
public:
    enum PageId { kWelcome, kProgress, kFinish };

    // removal runs on the progress page's worker thread and returns the result code.
    CInstallPropertySheet(ISetupPrompts& prompts, std::function<int()> removal, QWidget* parent = nullptr);

    ISetupPrompts& Prompts() { return m_prompts; }
    const std::function<int()>& Removal() const { return m_removal; }

    // Whether the removal ran, its code, and the text of a failure (empty on success).
    bool RemovalRan() const { return m_removalRan; }
    int ResultCode() const { return m_resultCode; }
    QString ErrorText() const { return m_errorText; }

    // The progress page's report: the removal ended with code, or could not be started.
    void RemovalEnded(int code);
    void RemovalNotStarted();

    void reject() override;

private:
    void CloseAsCancelled();

    ISetupPrompts& m_prompts;
    std::function<int()> m_removal;
    bool m_removalRan = false;
    int m_resultCode = 0;
    QString m_errorText;
    bool m_closing = false;
};

} // namespace Setup
