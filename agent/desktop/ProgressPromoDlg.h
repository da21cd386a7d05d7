#pragma once

// The progress window of a run: the run's text (1092), a rotating promotional text (1093,
// optional second line 1094) with its picture (1138), the progress bar (1002) and "Abort"
// (1201). It lives on the agent's thread: the engine's steps are short and return to the event
// loop, which keeps the window painting.

#include "agent/desktop/ProgressTexts.h"

#include "agent/editor/look/CustomDlg.h"

#include <QTimer>

#include <functional>

class QLabel;

namespace Look {
class CCustomProgressCtrl;
}

namespace Desktop {

class CProgressPromoDlg : public Look::CCustomDlg {
    Q_OBJECT
public:
    static constexpr int kPromoPeriodMs = 20000;
    // The second timer re-reads the run's text and re-lays the window out: the text follows
    // the run (a job that turned unattended, a user name learnt at the login) even when no new
    // phase has been shown, and the window keeps fitting its texts.
    static constexpr int kRefreshPeriodMs = 60000;

    // network fills "[ORGNAME]" of the promotional texts. onAbort runs when "Abort" is pressed;
    // currentText gives the run's text again for the periodic refresh (may be empty).
    CProgressPromoDlg(const QString& network, std::function<void()> onAbort, std::function<QString()> currentText,
        QWidget* parent = nullptr);

    // The promotional texts name the run's network.
    void SetPromoNetwork(const QString& network);
    // The run's text; the window re-lays itself out when it changes.
    void SetText(const QString& text);
    QString Text() const;
    Look::CCustomProgressCtrl* Progress() const { return m_progress; }

    int PromoIndex() const { return m_promoIndex; }
    int PromoCount() const { return int(m_promos.size()); }
    // The promotional timer's job: the next text and picture.
    void NextPromo();
    // The second timer's job.
    void RefreshText();
    // Fits the window to its texts.
    void Relayout();
    int RelayoutCount() const { return m_relayouts; }

    QTimer& PromoTimer() { return m_promoTimer; }
    QTimer& RefreshTimer() { return m_refreshTimer; }

    // Closing the window is no way to stop a run ("Abort" is): it is only minimised.
    void reject() override;

private:
    void ShowPromo(int index);

    std::function<void()> m_onAbort;
    std::function<QString()> m_currentText;
    QList<PromoText> m_promos;
    int m_promoIndex = 0;
    int m_relayouts = 0;
    QLabel* m_title = nullptr;
    QLabel* m_promoText = nullptr;
    QLabel* m_promoDetail = nullptr;
    QLabel* m_picture = nullptr;
    Look::CCustomProgressCtrl* m_progress = nullptr;
    QTimer m_promoTimer;
    QTimer m_refreshTimer;
};

} // namespace Desktop
