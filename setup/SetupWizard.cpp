/*
 * Builds the three-page removal wizard: a welcome page that asks for the administrator's password
 * before it commits, a progress page that runs the removal callable on a worker thread and checks
 * on it every second, and a finish page. The progress page reports back to the sheet through
 * RemovalEnded or RemovalNotStarted. The sheet stores the code and the error text, then either
 * moves on to the finish page or closes through CloseAsCancelled. reject is overridden so that
 * Cancel works only on the welcome page and only after the prompts confirm it, while m_closing
 * lets the sheet's own close path get past that guard.
 */
#include "setup/SetupWizard.h"

#include "setup/SetupTexts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace Setup {

namespace {

// Interval, in milliseconds, of the progress page's timer that checks whether the worker thread
// has finished.
constexpr int kPollMs = 1000;

} // namespace

CInstallPropertyPage::CInstallPropertyPage(CInstallPropertySheet& sheet)
    : m_sheet(sheet)
{
    // Every page gets a vertical layout here, so AddLabel and the subclasses can append widgets
    // through layout().
    setLayout(new QVBoxLayout);
}

// The object name lets other code find the label with findChild, as the progress page does for its
// text; the page is the label's parent and owns it.
QLabel* CInstallPropertyPage::AddLabel(const char* objectName, const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QLatin1String(objectName));
    label->setWordWrap(true);
    layout()->addWidget(label);
    return label;
}

// --- welcome ---------------------------------------------------------------------------------

CWelcomePage::CWelcomePage(CInstallPropertySheet& sheet)
    : CInstallPropertyPage(sheet)
{
    setObjectName(QStringLiteral("welcomePage"));
    setTitle(QStringLiteral("[PRODUCTNAME] Uninstall"));
    AddLabel("question",
        QStringLiteral("This will remove [PRODUCTNAME] from your machine. Are you sure you want to continue?"));
    AddLabel("nextHint", QStringLiteral("Click the Next button to remove the application."));
    AddLabel("cancelHint", QStringLiteral("Click the Cancel button to exit the uninstall process."));
    // Past this page there is no way back: the removal starts.
    setCommitPage(true);
}

// Runs when the commit button is pressed; false keeps the wizard on the welcome page, so the
// removal starts only after the password check passes.
bool CWelcomePage::validatePage()
{
    return CheckAdministratorPassword(Sheet().Prompts(), this);
}

// --- progress --------------------------------------------------------------------------------

CProgressPage::CProgressPage(CInstallPropertySheet& sheet)
    : CInstallPropertyPage(sheet)
{
    setObjectName(QStringLiteral("progressPage"));
    setTitle(QStringLiteral("Updating System"));
    AddLabel("progressText", QString());
    auto* busy = new QProgressBar(this);
    busy->setObjectName(QStringLiteral("busy"));
    // A range of 0 to 0 turns the bar into a busy indicator, because the removal callable reports
    // no progress.
    busy->setRange(0, 0);
    layout()->addWidget(busy);
    m_poll = new QTimer(this);
    m_poll->setInterval(kPollMs);
    // CheckWorker runs on the GUI thread, so the sheet's RemovalEnded is always called there and
    // never on the worker.
    connect(m_poll, &QTimer::timeout, this, &CProgressPage::CheckWorker);
}

// Waits for a worker that may still be running before deleting it, because Qt does not allow a
// QThread to be destroyed while it runs.
CProgressPage::~CProgressPage()
{
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
}

// Cancel is disabled first so that the removal cannot be interrupted; the m_worker check stops a
// second entry to this page from starting a second removal.
void CProgressPage::initializePage()
{
    findChild<QLabel*>(QStringLiteral("progressText"))
        ->setText(ReplaceSetupTokens(QString::fromLatin1(Text::kUninstalling)));
    wizard()->button(QWizard::CancelButton)->setEnabled(false);
    if (m_worker)
        return;
    // The callable is copied into the lambda, so the thread does not touch the sheet; an empty
    // function gives result 0.
    std::function<int()> removal = Sheet().Removal();
    m_worker = QThread::create([this, removal] { m_result = removal ? removal() : 0; });
    m_worker->start();
    // A thread that is neither running nor finished after start() never launched; the sheet is
    // told and closes, and the timer is not started.
    if (!m_worker->isRunning() && !m_worker->isFinished()) {
        Sheet().RemovalNotStarted();
        return;
    }
    m_poll->start();
}

// Reports m_done, which only CheckWorker sets once the thread has finished.
bool CProgressPage::isComplete() const
{
    return m_done;
}

// Polled once a second; the timer is stopped before the sheet is told, so RemovalEnded is called
// once per removal.
void CProgressPage::CheckWorker()
{
    if (!m_worker->isFinished())
        return;
    m_poll->stop();
    m_done = true;
    // m_result is atomic because the worker thread writes it and this GUI-thread call reads it.
    Sheet().RemovalEnded(m_result);
}

// --- finish ----------------------------------------------------------------------------------

CExitPage::CExitPage(CInstallPropertySheet& sheet)
    : CInstallPropertyPage(sheet)
{
    setObjectName(QStringLiteral("finishPage"));
    AddLabel("resultText", QString::fromLatin1(Text::kUninstalled));
    AddLabel("finishHint", QStringLiteral("Click the Finish button to exit this installation."));
    AddLabel("enjoy", QStringLiteral("We hope that you enjoy [ENJOYPRODUCTNAME]."))->hide();
    AddLabel("restart", QStringLiteral("[PRODUCTNAME] setup will start in a few seconds"))->hide();
    setFinalPage(true);
}

void CExitPage::initializePage()
{
    // Cancel is disabled here too, which leaves Finish as the only way out of the last page.
    wizard()->button(QWizard::CancelButton)->setEnabled(false);
}

// --- the sheet -------------------------------------------------------------------------------

CInstallPropertySheet::CInstallPropertySheet(ISetupPrompts& prompts, std::function<int()> removal, QWidget* parent)
    : QWizard(parent)
    , m_prompts(prompts)
    , m_removal(std::move(removal))
{
    setObjectName(QStringLiteral("setupWizard"));
    setWindowTitle(QString::fromLatin1(Text::kTitle));
    setOption(QWizard::NoBackButtonOnStartPage);
    setOption(QWizard::HaveHelpButton, false);
    // The welcome page is a commit page, so Qt shows a Commit button there; giving it the Next
    // button's text makes it look the same as Next.
    setButtonText(QWizard::CommitButton, buttonText(QWizard::NextButton));
    setPage(kWelcome, new CWelcomePage(*this));
    setPage(kProgress, new CProgressPage(*this));
    setPage(kFinish, new CExitPage(*this));
    ReplaceSetupTokens(this);
}

// An empty text from RemovalErrorText means success and moves on to the finish page; any text
// closes the wizard as cancelled and keeps the text for ErrorText.
void CInstallPropertySheet::RemovalEnded(int code)
{
    m_removalRan = true;
    m_resultCode = code;
    m_errorText = RemovalErrorText(code);
    if (m_errorText.isEmpty())
        next();
    else
        CloseAsCancelled();
}

// m_removalRan stays false here, which tells this case apart from a removal that ran and failed.
void CInstallPropertySheet::RemovalNotStarted()
{
    m_errorText = QString::fromLatin1(Text::kCannotStartThread);
    CloseAsCancelled();
}

// m_closing is set before the base reject runs, so the overridden reject does not block this
// close.
void CInstallPropertySheet::CloseAsCancelled()
{
    m_closing = true;
    QWizard::reject();
}

// Esc, closing the window and the Cancel button all arrive here; on the progress and finish pages
// they are ignored.
void CInstallPropertySheet::reject()
{
    // Once the removal runs the wizard ends only by its result.
    if (m_closing || currentId() != kWelcome)
        return;
    // On the welcome page the wizard closes only when ConfirmAbort agrees.
    if (m_prompts.ConfirmAbort(this))
        QWizard::reject();
}

} // namespace Setup
