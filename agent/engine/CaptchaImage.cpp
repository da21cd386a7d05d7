#include "agent/engine/CaptchaImage.h"

#include "agent/engine/PageScript.h"

namespace Engine {

namespace {

// "wait" while the image is loading, "" when it cannot be read, else a PNG data URL. The
// script runs in the page's origin, so an image of the page's own site does not taint the
// canvas; an image from elsewhere does, and toDataURL throws (caught: "").
const char kReadImage[] = LUMIVEIL_PAGE_SCRIPT("img",
    "if(!img||L(img.tagName)!=='img')return '';"
    "if(!img.complete)return 'wait';"
    "var w=img.naturalWidth,h=img.naturalHeight;if(!w||!h)return '';"
    "try{var c=img.ownerDocument.createElement('canvas');c.width=w;c.height=h;"
    "c.getContext('2d').drawImage(img,0,0);return c.toDataURL('image/png');}catch(e){return '';}");

} // namespace

PageImage ReadPageImage(const Mshtml::CDispatchDriver& image, QByteArray* png)
{
    png->clear();
    Mshtml::CVariant result;
    if (!image || !Mshtml::RunInPage(image, kReadImage, {}, &result))
        return PageImage::Failed;
    const QString text = result.toString();
    if (text == QLatin1String("wait"))
        return PageImage::NotLoaded;
    static const QString prefix = QStringLiteral("data:image/png;base64,");
    if (!text.startsWith(prefix))
        return PageImage::Failed;
    const QByteArray::FromBase64Result decoded
        = QByteArray::fromBase64Encoding(text.mid(prefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return PageImage::Failed;
    *png = decoded.decoded;
    return PageImage::Read;
}

QString CaptchaNeedsPersonMessage(const QString& network)
{
    return QStringLiteral("%1 asks for a security check that only a person can answer: open Lumiveil on the "
                          "desktop and sign in there once")
        .arg(network);
}

} // namespace Engine
