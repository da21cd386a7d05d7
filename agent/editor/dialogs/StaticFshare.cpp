/*
 * A picture label that opens the sharing page through a given URL opener, or through one it
 * creates when none is given. A left-button release inside it and the space key both emit clicked,
 * which the constructor wires to OpenSharePage.
 */
#include "agent/editor/dialogs/StaticFshare.h"

#include "agent/editor/dialogs/SharePage.h"
#include "agent/editor/look/Artwork.h"
#include "agent/editor/look/ControlIds.h"
#include "common/Branding.h"
#include "common/HelpLinks.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace Editor {

CStaticFshare::CStaticFshare(IUrlOpener* opener, QWidget* parent)
    : QLabel(parent)
    , m_opener(opener)
{
    // With no opener passed, the label owns one in m_ownOpener, so m_opener is never null after
    // construction.
    if (!m_opener) {
        m_ownOpener = std::make_unique<CXdgUrlOpener>();
        m_opener = m_ownOpener.get();
    }
    setPixmap(Look::SharePicture(QSize(32, 32)));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    const QString name = ReplaceBrandPlaceholders(QStringLiteral("Share [PRODUCTNAME] on Facebook"));
    setToolTip(name);
    Look::SetControlId(this, kControlId, name);
    connect(this, &CStaticFshare::clicked, this, &CStaticFshare::OpenSharePage);
}

CStaticFshare::~CStaticFshare() = default;

bool CStaticFshare::OpenSharePage()
{
    return m_opener->OpenUrl(SharePageUrl());
}

void CStaticFshare::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a release inside the label counts, so pressing and dragging off cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void CStaticFshare::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        emit clicked();
        // Space is consumed here and not passed on to QLabel.
        return;
    }
    QLabel::keyPressEvent(event);
}

} // namespace Editor
