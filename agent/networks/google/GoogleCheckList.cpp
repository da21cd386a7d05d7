#include "agent/networks/google/GoogleCheckList.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/PageScript.h"

#include "agent/policy/BoolProp.h"

#include <QHash>
#include <QPair>

namespace Google {

namespace {

using Mshtml::CDispatchDriver;

using CPair = QPair<QString, QString>;

// Every input of type "checkbox" (any case) with string "data-dest" and "data-bid" attributes,
// in document order, as a flat list dest, bid, box, dest, bid, box, ... One round trip instead
// of several per input: the notification grid alone has some fifty boxes.
const char kKeyedCheckBoxes[] = LUMIVEIL_PAGE_SCRIPT("el",
    "var c=el.getElementsByTagName('input'),r=[];"
    "for(var i=0;i<c.length;i++){var e=c[i];if(L(e.type)!=='checkbox')continue;"
    "var d=e.getAttribute('data-dest'),b=e.getAttribute('data-bid');"
    "if(typeof d!=='string'||typeof b!=='string')continue;r.push(d,b,e);}"
    "return r;");

// The page's boxes by their pair; the first box of a pair wins.
QHash<CPair, CDispatchDriver> KeyedCheckBoxes(const CDispatchDriver& document)
{
    QHash<CPair, CDispatchDriver> boxes;
    Mshtml::CVariant result;
    if (!Mshtml::RunInPage(Mshtml::DocumentElement(document), kKeyedCheckBoxes, {}, &result))
        return boxes;
    const QList<Mshtml::CVariant> flat = result.toList();
    for (qsizetype i = 0; i + 2 < flat.size(); i += 3) {
        const CPair pair(flat.at(i).toString(), flat.at(i + 1).toString());
        CDispatchDriver box(flat.at(i + 2).toDispatch());
        if (box && !boxes.contains(pair))
            boxes.insert(pair, std::move(box));
    }
    return boxes;
}

} // namespace

CGoogleCheckList::CGoogleCheckList(Settings::CGoogleSettings& settings)
    : m_settings(settings)
{
}

int CGoogleCheckList::Run()
{
    return StartOnGoogle(Base::Settings, QStringLiteral("/settings/plus"), { &CGoogleCheckList::CheckListStep });
}

int CGoogleCheckList::CheckListStep(CDispatchDriver& document, CWebAction* action)
{
    auto* self = static_cast<CGoogleCheckList*>(action);
    const QHash<CPair, CDispatchDriver> boxes = KeyedCheckBoxes(document);
    while (!self->m_items.empty()) {
        const CCheckListItem& item = self->m_items.front();
        const auto box = boxes.constFind(CPair(item.dest, item.bid));
        // A missing box keeps the step at this item; the items before it stay done.
        if (box == boxes.constEnd() || !SyncSavedCheckBox(document, *box, item.property, true, self->Job()))
            return 0;
        self->m_items.pop_front();
    }
    return 1;
}

} // namespace Google
