// The list searches: each fills the caller's list in document order, one round trip each.

#include "agent/engine/HtmlHelpers.h"
#include "agent/engine/PageScript.h"

namespace Mshtml {

namespace {

// Runs script in node's page and appends each returned element to list. The list is never cleared
// here, so calls into the same list accumulate, and a failed run leaves the list as it was.
void RunForList(const CDispatchDriver& node, const char* script, const QList<CVariant>& args, CElementList& list)
{
    CVariant result;
    if (!RunInPage(node, script, args, &result))
        return;
    // Elements are moved into list in the order the script returned them.
    for (CDispatchDriver& element : ToElementList(result))
        list.push_back(std::move(element));
}

} // namespace

// Every link passing any of FindLinkByUrl's three tests, each link tested once.
static const char kFindAllLinksByUrl[] = LUMIVEIL_PAGE_SCRIPT("el,w",
    "var a=el.getElementsByTagName('a'),r=[];"
    "for(var i=0;i<a.length;i++){var e=a[i];"
    "if(L(e.href).trim().indexOf(w)>=0||ATTR(e,'ajaxify',false).indexOf(w)>=0){r.push(e);continue;}"
    "var m=ATTR(e,'data-meta',false);if(m.indexOf('\"ajaxify\":')>=0&&m.indexOf(w)>=0)r.push(e);}"
    "return r;");

void CHtmlHelpers::FindAllLinksByUrl(const CDispatchDriver& element, const QString& part, CElementList& list)
{
    // part is lower-cased here because the script lower-cases only the href; the ajaxify and
    // data-meta attributes are compared as read, so a part with capitals could never match the
    // href.
    RunForList(element, kFindAllLinksByUrl, { part.toLower() }, list);
}

// mode 0: lower-cased className begins with the text; 1: contains it.
static const char kFindAllByTagAndClass[] = LUMIVEIL_PAGE_SCRIPT("el,tag,mode,text",
    "var c=el.getElementsByTagName(tag),w=L(text),r=[];"
    "for(var i=0;i<c.length;i++){var v=L(CLS(c[i]));"
    "if(mode===0?v.indexOf(w)===0:v.indexOf(w)>=0)r.push(c[i]);}return r;");

void CHtmlHelpers::FindAllByTagAndClassPrefix(
    const CDispatchDriver& element, const QString& tag, const QString& prefix, CElementList& list)
{
    // An empty prefix matches every element of the tag, since indexOf of an empty string is 0;
    // CHtmlNetworkPermission uses this to list all options.
    RunForList(element, kFindAllByTagAndClass, { tag, 0, prefix }, list);
}

void CHtmlHelpers::FindAllByTagAndClassPart(
    const CDispatchDriver& element, const QString& tag, const QString& part, CElementList& list)
{
    // Mode 1 accepts the text anywhere in the lower-cased className, so "nav" matches both
    // "navbar" and "topnav".
    RunForList(element, kFindAllByTagAndClass, { tag, 1, part }, list);
}

static const char kFindAllByTagAndAttributePart[] = LUMIVEIL_PAGE_SCRIPT("el,tag,name,part,fb",
    "var c=el.getElementsByTagName(tag),w=L(part),r=[];"
    "for(var i=0;i<c.length;i++){if(L(ATTR(c[i],name,fb)).indexOf(w)>=0)r.push(c[i]);}return r;");

void CHtmlHelpers::FindAllByTagAndAttributePart(const CDispatchDriver& element, const QString& tag,
    const QString& attribute, const QString& part, bool fallback, CElementList& list)
{
    // fallback is passed unchanged to the script's third ATTR argument; the part is lower-cased
    // inside the script.
    RunForList(element, kFindAllByTagAndAttributePart, { tag, attribute, part, fallback }, list);
}

static const char kFindAllByClass[] = LUMIVEIL_PAGE_SCRIPT("el,cls",
    "var w=L(cls),r=[];"
    "var f=function(e){var k=e.children;for(var i=0;i<k.length;i++){if(CT(k[i])===w)r.push(k[i]);f(k[i]);}};"
    "f(el);return r;");

void CHtmlHelpers::FindAllByClass(const CDispatchDriver& element, const QString& cls, CElementList& list)
{
    // Walks children depth first and pushes a match before descending into it, so a matching
    // element precedes its matching descendants; el itself is never tested.
    RunForList(element, kFindAllByClass, { cls }, list);
}

static const char kFindAllByRole[] = LUMIVEIL_PAGE_SCRIPT("el,role",
    "var a=ALL(el),r=[];for(var i=0;i<a.length;i++){if(L(ATTR(a[i],'role',false))===role)r.push(a[i]);}"
    "return r;");

void CHtmlHelpers::FindAllByRole(const CDispatchDriver& element, const QString& role, CElementList& list)
{
    // role is compared as given with the lower-cased attribute, so the caller must pass it
    // lower-case for anything to match.
    RunForList(element, kFindAllByRole, { role }, list);
}

} // namespace Mshtml
