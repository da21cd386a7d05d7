// Readers of Facebook's pages that tell who is logged in: the navigation bar, the user id in a
// head script, the display name and the profile address.

#include "agent/engine/ControlWaits.h"
#include "agent/engine/FacebookLogin.h"
#include "agent/engine/PageScript.h"

namespace Login {

using Mshtml::CDispatchDriver;
using Mshtml::CHtmlHelpers;
using Mshtml::CVariant;

namespace {

// The outerHTML of every script in the document's head, in order.
const char kHeadScripts[] = LUMIVEIL_PAGE_SCRIPT("d",
    "var h=d.head||d.getElementsByTagName('head')[0];if(!h)return [];"
    "var s=h.getElementsByTagName('script'),r=[];"
    "for(var i=0;i<s.length;i++)r.push(s[i].outerHTML||'');"
    "return r;");

bool IsAllDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString TrimmedText(const CDispatchDriver& element)
{
    return element ? CHtmlHelpers::GetInnerText(element).trimmed() : QString();
}

} // namespace

CDispatchDriver GetBlueBar(const CDispatchDriver& document)
{
    CDispatchDriver bar = Mshtml::ElementById(document, QStringLiteral("pagehead"));
    if (!bar)
        bar = Mshtml::ElementById(document, QStringLiteral("pagelet_bluebar"));
    return bar;
}

QString GetUserId(const CDispatchDriver& document)
{
    if (!document)
        return {};
    CVariant scripts;
    if (Mshtml::RunInPage(document, kHeadScripts, {}, &scripts)) {
        const QString key = QStringLiteral("\"user\":\"");
        for (const CVariant& entry : scripts.toList()) {
            QString text = entry.toString().toLower();
            text.remove(QLatin1Char(' '));
            text.remove(QLatin1Char('\t'));
            const qsizetype at = text.indexOf(key);
            if (at < 0)
                continue;
            const qsizetype begin = at + key.size();
            const qsizetype end = text.indexOf(QLatin1Char('"'), begin);
            if (end < 0)
                continue;
            const QString id = text.mid(begin, end - begin);
            if (IsAllDigits(id))
                return id;
        }
    }
    return CHtmlHelpers::GetValue(CHtmlHelpers::FirstByName(document, QStringLiteral("targetid")));
}

QString GetUserName(const CDispatchDriver& document)
{
    if (!GetBlueBar(document))
        return {};
    for (const char* cls : { "headertinymanname", "fbxwelcomeboxname" }) {
        const CDispatchDriver element = CHtmlHelpers::FindByClassInDocument(document, QString::fromLatin1(cls));
        if (element)
            return TrimmedText(element);
    }
    return TrimmedText(Mshtml::ElementById(document, QStringLiteral("navTimeline")));
}

QString GetProfileUrl(const CDispatchDriver& document)
{
    if (!GetBlueBar(document))
        return {};
    const CDispatchDriver root = document.GetObject(QStringLiteral("documentElement"));
    const CDispatchDriver name
        = CHtmlHelpers::FindByTagAndClass(root, QStringLiteral("a"), QStringLiteral("fbxwelcomeboxname"));
    if (!name)
        return {};
    const CDispatchDriver edit
        = CHtmlHelpers::FindLinkByUrl(CHtmlHelpers::GetParent(name), QStringLiteral("ref=home_edit_profile"));
    // The href property: the address resolved against the page, as the old browser's
    // getAttribute gave it, so that the profile actions can navigate to it as it is.
    if (edit)
        return edit.GetString(QStringLiteral("href"));
    QString href = name.GetString(QStringLiteral("href"));
    if (href.isEmpty())
        return {};
    while (href.endsWith(QLatin1Char('/')))
        href.chop(1);
    return href + QStringLiteral("/about?ref=home_edit_profile");
}

} // namespace Login
