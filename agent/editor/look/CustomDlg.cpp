/*
 * Builds the frameless frame of every agent window. The constructor places the caption strip above
 * a white client area inside a one-pixel border and connects the strip's buttons. FinishSetup then
 * fills placeholders, names controls and applies the style, and later title or network changes run
 * the placeholder replacement again and refresh the strip. A single click on the system button
 * starts a one-shot timer as long as the double-click interval, and a double-click stops it and
 * rejects the window, so the menu opens only for a lone click. The window menu is built anew for
 * each opening and is deleted once it closes.
 */
#include "agent/editor/look/CustomDlg.h"

#include "agent/editor/look/Artwork.h"
#include "agent/editor/look/CaptionStrip.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomBitmapButton.h"
#include "agent/editor/look/CustomLink.h"
#include "agent/editor/look/Fonts.h"
#include "agent/editor/look/LookColors.h"
#include "agent/editor/look/LookStyle.h"
#include "agent/editor/look/Placeholders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace Look {

namespace {

// Every control needs an accessible name; a control that got none from its creator is named
// by its visible text.
void NameControlsByText(QWidget* window)
{
    // Visits every descendant, not only direct children; a control that already has an accessible
    // name keeps it.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!child->accessibleName().isEmpty())
            continue;
        // Ampersands are removed again here because VisibleText removes them only for buttons, so
        // a label's "&Name" becomes "Name".
        const QString text = VisibleText(child).remove(QLatin1Char('&')).simplified();
        if (!text.isEmpty())
            child->setAccessibleName(text);
    }
}

// The client area paints its white itself: a window's style sheet re-polishes the palette, so
// a palette colour alone does not stay.
class CClientArea final : public QWidget {
public:
    explicit CClientArea(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("dialogBody"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
    }
};

} // namespace

CCustomDlg::CCustomDlg(QWidget* parent, bool minimizeBox)
    : QDialog(parent)
    , m_minimizeBox(minimizeBox)
{
    // Frameless because the caption strip takes the place of the system caption; the minimize hint
    // is added only with a minimize box.
    Qt::WindowFlags flags = Qt::Dialog | Qt::FramelessWindowHint;
    if (minimizeBox)
        flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);
    setWindowIcon(ProductIcon());
    // Controls inherit Arial 9 and a white background unless they set their own.
    setFont(MakeFont(9));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);
    // Links inside the window find this property by walking their ancestors and paint white behind
    // their text.
    setProperty(kControlBackgroundProperty, QColor(Qt::white));

    auto* outer = new QVBoxLayout(this);
    // The one-pixel margin keeps the border that paintEvent draws visible around the strip and the
    // body.
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    m_strip = new CCaptionStrip(this, minimizeBox);
    outer->addWidget(m_strip);
    m_body = new CClientArea(this);
    // Stretch 1 gives the body all the extra height, so the strip keeps its hinted height.
    outer->addWidget(m_body, 1);

    m_systemMenuDelay.setSingleShot(true);
    m_systemMenuDelay.setInterval(QApplication::doubleClickInterval());
    // Visibility is checked because the window may have been hidden or closed while the delay ran.
    connect(&m_systemMenuDelay, &QTimer::timeout, this, [this] {
        if (isVisible())
            ShowSystemMenu(QCursor::pos());
    });
    connect(m_strip->SystemButton(), &QAbstractButton::clicked, this, &CCustomDlg::SystemButtonClicked);
    connect(m_strip->SystemButton(), &CCustomBitmapButton::doubleClicked, this, &CCustomDlg::SystemButtonDoubleClicked);
    // MinimizeButton() can be null, hence the check before connecting.
    if (m_strip->MinimizeButton())
        connect(m_strip->MinimizeButton(), &QAbstractButton::clicked, this, &QWidget::showMinimized);
    connect(m_strip->CloseButton(), &QAbstractButton::clicked, this, &QDialog::reject);
}

CCustomDlg::~CCustomDlg() = default;

QWidget* CCustomDlg::CaptionStrip() const
{
    return m_strip;
}

void CCustomDlg::FinishSetup(const QString& network)
{
    m_network = network;
    // The placeholder title is set before the placeholder pass below, so that pass sees it too.
    if (windowTitle().isEmpty())
        setWindowTitle(QStringLiteral("[PRODUCTNAME]"));
    ReplacePlaceholders(this, network);
    NameControlsByText(this);
    ApplyLook(this);
    // The strip's accessible name follows the title as it reads after replacement.
    m_strip->setAccessibleName(windowTitle());
    m_strip->update();
}

void CCustomDlg::SetNetwork(const QString& network)
{
    // The old network goes along so that texts already showing its name can be switched to the new
    // one.
    const QString previous = m_network;
    m_network = network;
    ReplacePlaceholders(this, network, previous);
    m_strip->setAccessibleName(windowTitle());
    m_strip->update();
}

QMenu* CCustomDlg::CreateSystemMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("systemMenu"));
    if (m_minimizeBox) {
        // Each action holds its system command id as data; the same ids serve as the caption
        // buttons' control ids.
        QAction* minimize = menu->addAction(QStringLiteral("Mi&nimize"), this, &QWidget::showMinimized);
        minimize->setData(kCaptionMinimizeId);
        menu->addSeparator();
    }
    QAction* close = menu->addAction(QStringLiteral("&Close"), this, &QDialog::reject);
    close->setData(kCaptionCloseId);
    menu->setDefaultAction(close);
    ReplaceMenuPlaceholders(menu, m_network);
    return menu;
}

void CCustomDlg::ShowSystemMenu(const QPoint& globalPos)
{
    QMenu* menu = CreateSystemMenu();
    // The menu is a child of the window; WA_DeleteOnClose frees it once it is dismissed, so
    // repeated openings do not pile up menus.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void CCustomDlg::SystemButtonClicked()
{
    m_systemMenuDelay.start();
}

void CCustomDlg::SystemButtonDoubleClicked()
{
    m_systemMenuDelay.stop();
    reject();
}

void CCustomDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(FromColorRef(kFrameColorRef));
    p.setBrush(Qt::NoBrush);
    // Shrunk by one because a stroked rectangle covers one pixel more than its size; this line is
    // the border that the layout's margin leaves uncovered.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// A title set after FinishSetup (a window that shows the account in its caption) gets its
// placeholders replaced too, and the strip shows it.
void CCustomDlg::changeEvent(QEvent* event)
{
    // m_settingTitle ignores the change event raised by the inner setWindowTitle, and m_strip is
    // null until the constructor creates it, so earlier title changes are skipped.
    if (event->type() == QEvent::WindowTitleChange && !m_settingTitle && m_strip) {
        const QString title = windowTitle();
        const QString filled = LoadPlaceholderString(title, m_network);
        // The title is written back only when replacement changed it, so a title without
        // placeholders causes no second change event.
        if (filled != title) {
            m_settingTitle = true;
            setWindowTitle(filled);
            m_settingTitle = false;
        }
        m_strip->setAccessibleName(windowTitle());
        m_strip->update();
    }
    QDialog::changeEvent(event);
}

} // namespace Look
