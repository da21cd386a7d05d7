/*
 * Builds the simulated Facebook "Timeline and Tagging Settings" page as three section lists, each
 * a concatenation of HTML rows in display order. A row is either an audience setting, described by
 * the shared audience section table, or a yes/no setting kept in a hidden input of a small form.
 * The request's "section" parameter is compared with every row's key, and the row whose key equals
 * it gets its editor rendered open; the others show only their summary text. The joined lists go
 * through settingsLayout and then context.page.
 */
#include "sandbox/FacebookChrome.h"
#include "sandbox/FacebookControls.h"
#include "sandbox/FacebookPages.h"
#include "sandbox/Html.h"

namespace Sandbox::Facebook {

namespace {

// A setting the site keeps in a hidden input of a small form: the visible list fills the
// input and submits the form, and the answer comes back to the same section.
struct HiddenFlagRow {
    // Matched against the "section" request parameter to decide whether this row is open, and
    // given to sectionRow as the row's section name.
    const char* key; // section name
    const char* title;
    // Also passed to sectionRow as the row's ajaxify address, so the row link and the editor's
    // form post to the same place.
    const char* action; // form action (also the row link's ajaxify address)
    const char* input; // the hidden input's name
    // Read only for kTagReview and kTagApproval; callers pass the on and off texts explicitly, so
    // the null pair of kTagSuggestions is never converted.
    const char* onText;
    const char* offText;
};

const HiddenFlagRow kTagReview
    = { "tagreview", "Review tags people add to your own posts before the tags appear on Facebook?",
          "/ajax/settings/timeline/tagreview.php", "tag_review_enabled", "Enabled", "Disabled" };
const HiddenFlagRow kTagApproval = { "review", "Review posts friends tag you in before they appear on your timeline?",
    "/ajax/settings/timeline/review.php", "tag_approval_enabled", "Enabled", "Disabled" };
// This row's on state means the stored "tagSuggestions" choice is "friends", and its texts are the
// context's "friends" and "no_one" labels.
const HiddenFlagRow kTagSuggestions
    = { "suggestions", "Who sees tag suggestions when photos that look like you are uploaded?",
          "/ajax/settings/timeline/suggestions.php", "tag_suggestion_enabled", nullptr, nullptr };

// The open editor is a form posting to row.action with a two-option select whose data-flag-input
// names the hidden input. The hidden input carries the current value and fb_dtsg carries the
// session token, so context.session must be set whenever open is true. Example: on false marks the
// second option selected, writes value "0" and shows offText. Placeholder %3 appears twice and
// both copies get the input name. Title, texts and token are escaped; action and input are the
// constant literals.
QString hiddenFlagRow(
    const Context& context, const HiddenFlagRow& row, bool on, const QString& onText, const QString& offText, bool open)
{
    QString editor;
    if (open) {
        editor = QStringLiteral("<div class=\"fbSettingsEditor uiBoxGray\"><form method=\"post\" action=\"%1\">"
                                "<div class=\"mbs\">%2</div><select data-flag-input=\"%3\"><option value=\"1\"%4>%5"
                                "</option><option value=\"0\"%6>%7</option></select>"
                                "<input type=\"hidden\" name=\"%3\" value=\"%8\">"
                                "<input type=\"hidden\" name=\"fb_dtsg\" value=\"%9\"></form>")
                     .arg(QLatin1String(row.action), Html::escape(QString::fromUtf8(row.title)),
                         QLatin1String(row.input), on ? QStringLiteral(" selected") : QString(), Html::escape(onText),
                         on ? QString() : QStringLiteral(" selected"), Html::escape(offText),
                         on ? QStringLiteral("1") : QStringLiteral("0"), Html::escape(context.session->dtsg))
            + closeControl() + QStringLiteral("</div>");
    }
    // The editor is empty when the row is closed, and the summary is whichever of onText or
    // offText matches on.
    return sectionRow({ QLatin1String(row.key), QStringLiteral("timeline"), QString::fromUtf8(row.title),
        on ? onText : offText, QLatin1String(row.action), editor });
}

// audienceSection's result is dereferenced, so key must be one the audience table knows. The
// summary comes from the account's stored audience for that key.
QString audienceRow(Context& context, const QString& key, const QString& open)
{
    const AudienceSectionDef* def = audienceSection(key);
    return sectionRow({ key, def->tab, def->title, audienceSummary(context, audienceSetting(context.account, key)),
        def->ajaxify, open == key ? audienceEditor(context, *def) : QString() });
}

} // namespace

void timelineTab(Context& context)
{
    // A value equal to none of the seven row keys leaves every row closed.
    const QString open = context.param("section");
    // First list: the "posting" audience row and the tag approval flag read from the account's
    // "tagApproval" setting.
    const QString add = audienceRow(context, "posting", open)
        + hiddenFlagRow(context, kTagApproval, flagSetting(context.account, "tagApproval"),
            QString::fromUtf8(kTagApproval.onText), QString::fromUtf8(kTagApproval.offText),
            open == QLatin1String(kTagApproval.key));
    const QString see = audienceRow(context, "tagging", open) + audienceRow(context, "others", open);
    // Any stored "tagSuggestions" choice other than "friends", including none at all, shows the
    // "no_one" label.
    const QString manage = hiddenFlagRow(context, kTagReview, flagSetting(context.account, "tagReview"),
                               QString::fromUtf8(kTagReview.onText), QString::fromUtf8(kTagReview.offText),
                               open == QLatin1String(kTagReview.key))
        + audienceRow(context, "expansion", open)
        + hiddenFlagRow(context, kTagSuggestions,
            choiceSetting(context.account, "tagSuggestions") == QLatin1String("friends"), context.label("friends"),
            context.label("no_one"), open == QLatin1String(kTagSuggestions.key));

    context.page(QStringLiteral("Timeline and Tagging Settings"),
        settingsLayout(context, "timeline", QStringLiteral("Timeline and Tagging Settings"),
            sectionList(QStringLiteral("Who can add things to my timeline?"), add)
                + sectionList(QStringLiteral("Who can see things on my timeline?"), see)
                + sectionList(QStringLiteral("How can I manage tags people add and tagging suggestions?"), manage)),
        PageOptions { true, true });
}

} // namespace Sandbox::Facebook
