#include "agent/facebook/SectionClose.h"

#include "agent/facebook/WaitAccount.h"

#include "agent/engine/RunContext.h"
#include "agent/engine/WebAction.h"

namespace Facebook {

namespace {
constexpr std::uint32_t kSectionSettleMs = 1000;
const QString kCloseControlClass = QStringLiteral("_cuh");
} // namespace

int CloseEditedSection(CWebAction& action, const Mshtml::CDispatchDriver& section)
{
    const Engine::CRunContext& job = action.Job();
    if (job.IsReview())
        return 1;
    // The wait lets the site store what was written; a section whose controls already held the
    // policy stored nothing, and closing it at once changes nothing on the site.
    if (job.WroteInSection() && !FixedSettle(kSectionSettleMs))
        return 0;
    const auto closeControl = [&section] { return Mshtml::CHtmlHelpers::FindByClass(section, kCloseControlClass); };
    const bool shown = Mshtml::CHtmlHelpers::WaitFor([&] {
        if (closeControl())
            return true;
        // A menu left open hides the section's footer; a click elsewhere on the page closes it.
        const Mshtml::CDispatchDriver document = section.GetObject(QStringLiteral("document"));
        action.ClickAt(document.GetObject(QStringLiteral("body")), 1, 1, false);
        return false;
    });
    if (!shown)
        return 0;
    const bool closed = Mshtml::CHtmlHelpers::WaitFor([&] {
        const Mshtml::CDispatchDriver control = closeControl();
        if (!control)
            return true;
        Mshtml::CHtmlHelpers::Click(control);
        return false;
    });
    if (!closed)
        return 0;
    job.BeginSection();
    return 1;
}

} // namespace Facebook
