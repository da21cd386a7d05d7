#include "StallProbe.h"

#include "desktop/SessionIds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QWidget>

namespace DesktopBench {

namespace {

QWidget* VisibleWindowOfClass(const char* className)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && qstrcmp(window->metaObject()->className(), className) == 0)
            return window;
    }
    return nullptr;
}

QWidget* VisibleWindowOfObjectName(const char* name)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->objectName() == QLatin1String(name))
            return window;
    }
    return nullptr;
}

QString ProgressTitle()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String(DesktopTest::kProgress)) {
            if (auto* title = window->findChild<QLabel*>(QStringLiteral("c1092")))
                return title->text();
        }
    }
    return QString();
}

} // namespace

CStallProbe::CStallProbe()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kPeriodMs);
    connect(&m_timer, &QTimer::timeout, this, &CStallProbe::Tick);
}

void CStallProbe::Start()
{
    m_clock.start();
    m_timer.start();
}

void CStallProbe::Reset()
{
    m_gaps.clear();
    m_marks = Marks();
    m_last = -1;
    m_noticeAnswered = false;
    m_sawBusy = false;
}

double CStallProbe::LongestGapMs(qint64 from, qint64 to) const
{
    qint64 longest = 0;
    for (const auto& [end, gap] : m_gaps) {
        if (end >= from && end <= to)
            longest = std::max(longest, gap);
    }
    return double(longest) / 1e6;
}

void CStallProbe::Tick()
{
    const qint64 now = m_clock.nsecsElapsed();
    if (m_last >= 0)
        m_gaps.append({ now, now - m_last });
    m_last = now;
    Watch(now);
}

void CStallProbe::Watch(qint64 now)
{
    const QString title = ProgressTitle();
    if (m_marks.loginShown < 0 && title.startsWith(QLatin1String("Logging into")))
        m_marks.loginShown = now;
    if (m_marks.editorShown < 0 && VisibleWindowOfClass(DesktopTest::kEditor))
        m_marks.editorShown = now;
    // OK in the editor ends with the pre-apply notice's OK when the notice is shown (it opens
    // from the editor's OK, inside that click): the moment comes from the buttons' own
    // signals, the notice's taking precedence.
    if (QWidget* notice = VisibleWindowOfClass(DesktopTest::kPreApply); notice && !m_watchedNoticeOk) {
        if (auto* ok = notice->findChild<QAbstractButton*>(QStringLiteral("c1"))) {
            m_watchedNoticeOk = ok;
            connect(ok, &QAbstractButton::clicked, this, [this] {
                m_marks.editorOk = m_clock.nsecsElapsed();
                m_noticeAnswered = true;
            });
        }
    }
    if (QWidget* editor = VisibleWindowOfClass(DesktopTest::kEditor); editor && !m_watchedEditorOk) {
        if (auto* ok = editor->findChild<QAbstractButton*>(QStringLiteral("c1"))) {
            m_watchedEditorOk = ok;
            connect(ok, &QAbstractButton::clicked, this, [this] {
                if (!m_noticeAnswered)
                    m_marks.editorOk = m_clock.nsecsElapsed();
            });
        }
    }
    if (m_marks.editorOk >= 0 && m_marks.updateStarted < 0 && title.startsWith(QLatin1String("Updating")))
        m_marks.updateStarted = now;
    // The commands window (which stands in for the icon offscreen) offers "Settings..." only
    // while the agent is ready; it refreshes its buttons every second.
    if (m_marks.updateStarted >= 0 && m_marks.readyAgain < 0) {
        if (QWidget* commands = VisibleWindowOfObjectName("commandsWindow")) {
            auto* settings = commands->findChild<QWidget*>(QStringLiteral("c33003"));
            const bool offered = settings && settings->isVisible() && settings->isEnabled();
            // Only after the window has shown the run (its buttons lag up to a second).
            if (!offered)
                m_sawBusy = true;
            else if (m_sawBusy)
                m_marks.readyAgain = now;
        }
    }
}

} // namespace DesktopBench
