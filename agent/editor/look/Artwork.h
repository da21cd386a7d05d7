#pragma once

// The product's pictures: scalable artwork drawn for this product (SVG files compiled into this
// library), rendered at the size asked for, so they stay sharp at any scale and on high-density
// screens.

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace Look {

QIcon ProductIcon();
// The notification area's icon: normal, or with the mark that unread reports exist.
QIcon TrayIcon(bool unread);
// The picture of a privacy level slot (0 maximum ... 3 unrestricted) in a state.
enum class PictureState { Unchecked, Checked, Disabled };
QPixmap LevelPicture(int slot, PictureState state, const QSize& size);
// A network's picture ("Facebook", "LinkedIn", "Twitter", "Google+"); null for others.
QPixmap NetworkPicture(const QString& network, const QSize& size);
// The share picture ("share on Facebook").
QPixmap SharePicture(const QSize& size);

// The caption strip's buttons: a white glyph on a background that shows the button's state.
enum class CaptionGlyph { System, Minimize, Close };
enum class CaptionState { Normal, Pressed, Hover };
QPixmap CaptionButtonPicture(CaptionGlyph glyph, CaptionState state, const QSize& size);

// The pictures of the message boxes.
enum class BoxPicture { Information, Warning, Error, Question };
QPixmap MessageBoxPicture(BoxPicture picture, const QSize& size);

// The resource path of an artwork file (":/lumiveil/artwork/<file>"), with the resources
// registered; style sheets refer to pictures through it.
QString ArtworkPath(const QString& file);
// Renders one artwork file at size (device-independent pixels) for the given device pixel
// ratio (0: the application's); null when the file is not artwork of this library.
QPixmap RenderArtwork(const QString& file, const QSize& size, qreal devicePixelRatio = 0);

} // namespace Look
