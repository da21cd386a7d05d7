#include "agent/editor/look/Artwork.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <array>
#include <utility>

// The resources of a static library are not registered by themselves: the linker drops their
// initialiser unless something refers to it. Every function below goes through
// EnsureArtworkResources() first. Q_INIT_RESOURCE must be used outside a namespace.
static void RegisterArtworkResources()
{
    Q_INIT_RESOURCE(artwork);
}

namespace Look {

namespace {

void EnsureArtworkResources()
{
    static const bool registered = [] {
        RegisterArtworkResources();
        return true;
    }();
    Q_UNUSED(registered);
}

qreal EffectiveRatio(qreal ratio)
{
    if (ratio > 0)
        return ratio;
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

// A transparent pixmap of size (device-independent pixels) at ratio device pixels per pixel.
QPixmap TransparentCanvas(const QSize& size, qreal ratio)
{
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A copy of source with every pixel passed through recolor; the ratio stays the source's.
template <typename Recolor> QPixmap Recolored(const QPixmap& source, Recolor recolor)
{
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = recolor(line[x]);
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(source.devicePixelRatio());
    return result;
}

// Draws the SVG into target, centred and with its aspect ratio kept.
void PaintSvg(QSvgRenderer& renderer, QPainter& painter, const QRectF& target)
{
    QSizeF natural = renderer.defaultSize();
    if (natural.isEmpty())
        natural = target.size();
    const QSizeF fitted = natural.scaled(target.size(), Qt::KeepAspectRatio);
    const QRectF box(target.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    renderer.render(&painter, box);
}

// An icon engine that renders its SVG for every size asked, so tray and window icons are as
// sharp at 16 pixels as at 256. Each size is rendered once: the caption strip paints the window
// icon on every repaint, and parsing the SVG each time would put that work on the paint path.
class CSvgIconEngine final : public QIconEngine {
public:
    explicit CSvgIconEngine(const QString& file)
        : m_file(file)
    {
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, Render(rect.size(), mode, ratio));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override { return Render(size, mode, 1.0); }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        return Render(size / scale, mode, scale);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return { QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64),
            QSize(128, 128), QSize(256, 256) };
    }
    QIconEngine* clone() const override { return new CSvgIconEngine(m_file); }
    QString key() const override { return QStringLiteral("LumiveilSvg"); }
    bool isNull() override { return false; }

private:
    struct RenderKey {
        QSize size;
        QIcon::Mode mode;
        qreal ratio;
        bool operator==(const RenderKey&) const = default;
    };

    QPixmap Render(const QSize& size, QIcon::Mode mode, qreal ratio)
    {
        const RenderKey key { size, mode, ratio };
        for (const auto& [known, pixmap] : m_rendered) {
            if (known == key)
                return pixmap;
        }
        QPixmap pixmap = RenderArtwork(m_file, size, ratio);
        if (mode == QIcon::Disabled && !pixmap.isNull()) {
            pixmap = Recolored(pixmap, [](QRgb c) {
                const int gray = qGray(c);
                return qRgba(gray, gray, gray, qAlpha(c) / 2);
            });
        }
        m_rendered.append({ key, pixmap });
        return pixmap;
    }

    QString m_file;
    // The few sizes, modes and ratios an icon is asked for in a session.
    QList<std::pair<RenderKey, QPixmap>> m_rendered;
};

QIcon SvgIcon(const QString& file)
{
    return QIcon(new CSvgIconEngine(file));
}

// Unchecked pictures keep some of their colour, washed out towards white; disabled ones are
// grey and faint.
QPixmap Tinted(const QPixmap& source, PictureState state)
{
    if (state == PictureState::Checked || source.isNull())
        return source;
    if (state == PictureState::Disabled) {
        return Recolored(source, [](QRgb c) {
            const int gray = qGray(c);
            const int light = gray + (255 - gray) * 55 / 100;
            return qRgba(light, light, light, qAlpha(c) * 60 / 100);
        });
    }
    return Recolored(source, [](QRgb c) {
        const int gray = qGray(c);
        auto wash = [gray](int channel) { return (channel * 55 + gray * 15 + 255 * 30) / 100; };
        return qRgba(wash(qRed(c)), wash(qGreen(c)), wash(qBlue(c)), qAlpha(c));
    });
}

} // namespace

QString ArtworkPath(const QString& file)
{
    EnsureArtworkResources();
    return QStringLiteral(":/lumiveil/artwork/") + file;
}

QPixmap RenderArtwork(const QString& file, const QSize& size, qreal devicePixelRatio)
{
    if (size.isEmpty())
        return QPixmap();
    QSvgRenderer renderer(ArtworkPath(file));
    if (!renderer.isValid())
        return QPixmap();
    QPixmap pixmap = TransparentCanvas(size, EffectiveRatio(devicePixelRatio));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    PaintSvg(renderer, painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QIcon ProductIcon()
{
    return SvgIcon(QStringLiteral("product.svg"));
}

QIcon TrayIcon(bool unread)
{
    return SvgIcon(unread ? QStringLiteral("tray-unread.svg") : QStringLiteral("tray.svg"));
}

QPixmap LevelPicture(int slot, PictureState state, const QSize& size)
{
    static const std::array<QString, 4> files
        = { QStringLiteral("level-maximum.svg"), QStringLiteral("level-recommended.svg"),
              QStringLiteral("level-minimal.svg"), QStringLiteral("level-unrestricted.svg") };
    if (slot < 0 || slot >= int(files.size()))
        return QPixmap();
    return Tinted(RenderArtwork(files[slot], size), state);
}

QPixmap NetworkPicture(const QString& network, const QSize& size)
{
    static const QHash<QString, QString> files = {
        { QStringLiteral("Facebook"), QStringLiteral("network-facebook.svg") },
        { QStringLiteral("LinkedIn"), QStringLiteral("network-linkedin.svg") },
        { QStringLiteral("Twitter"), QStringLiteral("network-twitter.svg") },
        { QStringLiteral("Google+"), QStringLiteral("network-googleplus.svg") },
    };
    const auto file = files.constFind(network);
    return file == files.constEnd() ? QPixmap() : RenderArtwork(*file, size);
}

QPixmap SharePicture(const QSize& size)
{
    return RenderArtwork(QStringLiteral("share.svg"), size);
}

QPixmap CaptionButtonPicture(CaptionGlyph glyph, CaptionState state, const QSize& size)
{
    if (size.isEmpty())
        return QPixmap();
    QPixmap pixmap = TransparentCanvas(size, EffectiveRatio(0));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The strip is dark blue: hover lightens the button, pressing darkens it; close turns red
    // under the mouse, the way people expect of a close button.
    QColor background = Qt::transparent;
    if (glyph == CaptionGlyph::Close && state == CaptionState::Hover)
        background = QColor(0xC7, 0x46, 0x3A);
    else if (glyph == CaptionGlyph::Close && state == CaptionState::Pressed)
        background = QColor(0x9E, 0x32, 0x28);
    else if (state == CaptionState::Hover)
        background = QColor(255, 255, 255, 48);
    else if (state == CaptionState::Pressed)
        background = QColor(0, 0, 0, 64);
    if (background.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(background);
        painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 3, 3);
    }
    static const std::array<QString, 3> files = { QStringLiteral("caption-system.svg"),
        QStringLiteral("caption-minimize.svg"), QStringLiteral("caption-close.svg") };
    QSvgRenderer renderer(ArtworkPath(files[size_t(glyph)]));
    const qreal side = std::min(size.width(), size.height()) * 0.75;
    const QRectF glyphBox((size.width() - side) / 2, (size.height() - side) / 2, side, side);
    PaintSvg(renderer, painter, glyphBox);
    return pixmap;
}

QPixmap MessageBoxPicture(BoxPicture picture, const QSize& size)
{
    static const std::array<QString, 4> files = { QStringLiteral("box-information.svg"),
        QStringLiteral("box-warning.svg"), QStringLiteral("box-error.svg"), QStringLiteral("box-question.svg") };
    return RenderArtwork(files[size_t(picture)], size);
}

} // namespace Look
