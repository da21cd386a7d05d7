/*
 * Shows the view's browser host as a screencast and passes input to it. m_castingHost records the
 * host count at the last start; when the count changes, NextFrame restarts the screencast on the
 * new host. m_base then shifts the new host's sequence numbers above the highest one already
 * handed out (m_newest).
 */
#include "agent/engine/ViewBrowserScreen.h"

#include <QJsonDocument>

#include <algorithm>

namespace Engine {

CViewBrowserScreen::CViewBrowserScreen(CBrowserHostClient& browser)
    : m_browser(browser)
{
}

bool CViewBrowserScreen::startOnCurrentHost()
{
    if (!m_browser.HasHost() || !m_browser.StartScreencast(m_maxWidth, m_maxHeight))
        return false;
    // For example, if the old host handed out up to 40, m_base becomes 40 and the new host's
    // picture 1 becomes 41.
    if (m_castingHost != m_browser.HostCount()) {
        // A new host counts its pictures from 1 again: go on above what was handed out.
        m_base = m_newest;
        m_castingHost = m_browser.HostCount();
    }
    return true;
}

bool CViewBrowserScreen::StartScreencast(int maxWidth, int maxHeight)
{
    m_wanted = true;
    m_maxWidth = maxWidth;
    m_maxHeight = maxHeight;
    return startOnCurrentHost();
}

bool CViewBrowserScreen::NextFrame(qint64 after, ScreenFrame* frame)
{
    if (!m_wanted || !frame || !m_browser.HasHost())
        return false;
    if (m_castingHost != m_browser.HostCount() && !startOnCurrentHost())
        return false;
    BrowserHost::ScreencastPicture picture;
    // Converts the window's sequence to the host's own numbering, clamped at 0 for the first
    // frames of a new host.
    if (!m_browser.ScreencastFrame(std::max<qint64>(0, after - m_base), &picture))
        return false;
    auto jpeg = QByteArray::fromBase64Encoding(picture.jpegBase64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Invalid base64 or an empty picture yields no frame.
    if (!jpeg || jpeg.decoded.isEmpty())
        return false;
    frame->sequence = m_base + picture.sequence;
    frame->jpeg = std::move(jpeg.decoded);
    frame->cssWidth = picture.cssWidth;
    frame->cssHeight = picture.cssHeight;
    m_newest = std::max(m_newest, frame->sequence);
    return true;
}

void CViewBrowserScreen::StopScreencast()
{
    // An old host is not told to stop; the wish is dropped either way.
    if (m_wanted && m_castingHost == m_browser.HostCount())
        m_browser.StopScreencast();
    m_wanted = false;
}

bool CViewBrowserScreen::DispatchInput(const QString& method, const QJsonObject& params)
{
    // The host checks the method too; refusing here spares the call.
    if (!BrowserHost::IsScreenInputMethod(method))
        return false;
    return m_browser.DispatchInput(method, QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact)));
}

} // namespace Engine
