/*
 * Builds the run's progress window and keeps it fitted to its texts. The constructor lays out, top
 * to bottom, the run's text, the progress bar, a row with the promotional picture beside its text
 * and optional detail, and a right-aligned "Abort" button, then shows the first promotion and
 * starts two timers. The promotional timer moves through the promotions by way of NextPromo and
 * ShowPromo, and the refresh timer asks the owner's currentText callback through RefreshText.
 * Every change to a shown text ends in Relayout, which fixes each wrapped label's height and
 * resizes the window.
 */
#include "agent/desktop/ProgressPromoDlg.h"

#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomControls.h"
#include "agent/editor/look/Fonts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Desktop {

namespace {

constexpr int kTitleId = 1092;
constexpr int kPromoTextId = 1093;
constexpr int kPromoDetailId = 1094;
constexpr int kPictureId = 1138;
constexpr int kAbortId = 1201;
constexpr int kProgressId = 1002;
// Minimum width of the run's text label; the promotional labels get 60 pixels less.
constexpr int kTextWidth = 320;
// The promotional texts stand right of their 48-pixel picture.
constexpr int kPromoTextWidth = kTextWidth - 60;

} // namespace

CProgressPromoDlg::CProgressPromoDlg(
    const QString& network, std::function<void()> onAbort, std::function<QString()> currentText, QWidget* parent)
    : Look::CCustomDlg(parent, true)
    , m_onAbort(std::move(onAbort))
    , m_currentText(std::move(currentText))
    , m_promos(PromoTexts(network))
{
    setObjectName(QStringLiteral("progressWindow"));
    setWindowTitle(QStringLiteral("[PRODUCTNAME]"));

    // Every widget is a child of Body(), so Qt deletes them all with it.
    auto* layout = new QVBoxLayout(Body());
    m_title = new QLabel(Body());
    Look::SetControlId(m_title, kTitleId);
    m_title->setWordWrap(true);
    m_title->setMinimumWidth(kTextWidth);
    m_title->setFont(Look::MakeFont(10, Look::Weight::Bold));
    layout->addWidget(m_title);

    m_progress = new Look::CCustomProgressCtrl(Body());
    Look::SetControlId(m_progress, kProgressId, QStringLiteral("Progress"));
    layout->addWidget(m_progress);

    auto* promo = new QHBoxLayout;
    m_picture = new QLabel(Body());
    Look::SetControlId(m_picture, kPictureId, QStringLiteral("Picture"));
    // The picture keeps its own size at the top of the row; the stretch of 1 on the texts' column
    // gives that column all the extra width.
    promo->addWidget(m_picture, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    m_promoText = new QLabel(Body());
    Look::SetControlId(m_promoText, kPromoTextId);
    m_promoText->setWordWrap(true);
    m_promoText->setMinimumWidth(kPromoTextWidth);
    texts->addWidget(m_promoText);
    m_promoDetail = new QLabel(Body());
    Look::SetControlId(m_promoDetail, kPromoDetailId);
    m_promoDetail->setWordWrap(true);
    m_promoDetail->setMinimumWidth(kPromoTextWidth);
    texts->addWidget(m_promoDetail);
    promo->addLayout(texts, 1);
    layout->addLayout(promo);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* abort = new Look::CCustomButton(QStringLiteral("Abort"), Body());
    Look::SetControlId(abort, kAbortId, QStringLiteral("Abort"));
    // The callback is checked first because the owner may pass an empty std::function.
    connect(abort, &QPushButton::clicked, this, [this] {
        if (m_onAbort)
            m_onAbort();
    });
    buttons->addWidget(abort);
    layout->addLayout(buttons);

    FinishSetup(network);
    // The first promotion is shown once every label exists, so the first Relayout measures labels
    // that already hold text.
    ShowPromo(0);

    // Both timers are members, so they stop when the window is destroyed.
    m_promoTimer.setInterval(kPromoPeriodMs);
    connect(&m_promoTimer, &QTimer::timeout, this, &CProgressPromoDlg::NextPromo);
    m_promoTimer.start();
    m_refreshTimer.setInterval(kRefreshPeriodMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &CProgressPromoDlg::RefreshText);
    m_refreshTimer.start();
}

void CProgressPromoDlg::SetText(const QString& text)
{
    // Setting the same text again is skipped, so the window does not relayout and the relayout
    // counter stays the same.
    if (m_title->text() == text)
        return;
    m_title->setText(text);
    m_title->setAccessibleName(text);
    Relayout();
}

void CProgressPromoDlg::SetPromoNetwork(const QString& network)
{
    // The list is rebuilt for the new network, and ShowPromo keeps the current position; if that
    // index is outside the new list, the labels keep their old content.
    m_promos = PromoTexts(network);
    ShowPromo(m_promoIndex);
}

QString CProgressPromoDlg::Text() const
{
    return m_title->text();
}

void CProgressPromoDlg::NextPromo()
{
    // The index wraps around: with three texts it goes 0, 1, 2, 0. An empty list changes nothing.
    if (!m_promos.isEmpty())
        ShowPromo((m_promoIndex + 1) % int(m_promos.size()));
}

void CProgressPromoDlg::RefreshText()
{
    // A new non-empty text goes through SetText, which relayouts, so the return avoids a second
    // pass. An empty or unchanged text, or a missing callback, still relayouts so the window keeps
    // fitting.
    if (m_currentText) {
        const QString text = m_currentText();
        if (!text.isEmpty() && text != Text()) {
            SetText(text);
            return;
        }
    }
    Relayout();
}

void CProgressPromoDlg::ShowPromo(int index)
{
    // An out-of-range index leaves both m_promoIndex and the labels as they were.
    if (index < 0 || index >= int(m_promos.size()))
        return;
    m_promoIndex = index;
    const PromoText& promo = m_promos[index];
    m_promoText->setText(promo.text);
    m_promoText->setAccessibleName(promo.text);
    m_promoDetail->setText(promo.detail);
    m_promoDetail->setAccessibleName(promo.detail);
    // A promotion without detail hides that label so it takes no room.
    m_promoDetail->setVisible(!promo.detail.isEmpty());
    m_picture->setPixmap(promo.picture);
    Relayout();
}

void CProgressPromoDlg::Relayout()
{
    // Counts every pass, including those made while the window is built, for RelayoutCount().
    ++m_relayouts;
    // A top-level window sizes itself from its children's size hints, which for wrapped text
    // assume one long line: each wrapped text is given the height it needs at its width first,
    // or the window cuts its lines off.
    for (QLabel* label : { m_title, m_promoText, m_promoDetail }) {
        // A non-positive answer means the label gives no height for that width, and its minimum
        // height is then left alone.
        const int height = label->heightForWidth(label->minimumWidth());
        if (height > 0)
            label->setMinimumHeight(height);
    }
    // The layout is activated before adjustSize so the new minimum heights are in its size hint.
    if (layout())
        layout()->activate();
    adjustSize();
}

void CProgressPromoDlg::reject()
{
    // In QDialog, both Escape and the window's close button go through reject(); minimising here
    // keeps the dialog open and its timers running.
    showMinimized();
}

} // namespace Desktop
