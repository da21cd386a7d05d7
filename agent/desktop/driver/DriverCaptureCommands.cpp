// The UI driver's pictures: one window, or the whole screen with the notification area.

#include "agent/desktop/driver/DriverCommandSet.h"

#include "agent/desktop/driver/ConditionWait.h"
#include "agent/desktop/driver/WidgetQueries.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTimer>
#include <algorithm>
#include <array>

namespace Driver::Commands {

// Checks the "path" first, then the picture, then writes the file. Each failure answers through
// Fail and returns false; success answers with the path and the picture's width and height in
// pixels. A relative path is refused.
bool SavePng(const Context& context, const QPixmap& picture)
{
    const QString path = context->Request().value(QStringLiteral("path")).toString();
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        context->Fail(QStringLiteral("the picture needs an absolute \"path\""));
        return false;
    }
    if (picture.isNull()) {
        context->Fail(QStringLiteral("nothing to take a picture of"));
        return false;
    }
    // The format is always PNG, whatever extension the path has.
    if (!picture.save(path, "PNG")) {
        context->Fail(QStringLiteral("cannot write %1").arg(path));
        return false;
    }
    context->Answer(QJsonObject { { "path", path }, { "width", picture.width() }, { "height", picture.height() } });
    return true;
}

void Grab(const Context& context)
{
    const QString name = context->Request().value(QStringLiteral("window")).toString();
    QWidget* window = FindWindow(name);
    if (!window) {
        // An empty "window" name is reported as "active" in the error text.
        context->Fail(QStringLiteral("no visible window %1").arg(name.isEmpty() ? QStringLiteral("active") : name));
        return;
    }
    SavePng(context, window->grab());
}

void GrabScreen(const Context& context)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        context->Fail(QStringLiteral("there is no screen"));
        return;
    }
    // Window id 0 grabs the whole primary screen, the notification area included.
    SavePng(context, screen->grabWindow(0));
}

} // namespace Driver::Commands
