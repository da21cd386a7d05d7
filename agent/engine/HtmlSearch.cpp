// The single-element searches. Each runs inside the page in one round trip; the script of
// each search stands right above its C++.

#include "agent/engine/ControlWaits.h"
#include "agent/engine/HtmlHelpers.h"
#include "agent/engine/PageScript.h"

namespace Mshtml {

namespace {

// A failed run gives an empty driver; otherwise the script's return value, an element or null when
// nothing matched, is converted with toDispatch.
CDispatchDriver RunForElement(const CDispatchDriver& node, const char* script, const QList<CVariant>& args)
{
    CVariant result;
    if (!RunInPage(node, script, args, &result))
        return {};
    return result.toDispatch();
}

} // namespace

// index goes in as both of item's arguments; an empty collection gives an empty driver without any
// call.
CDispatchDriver CHtmlHelpers::ItemAt(const CDispatchDriver& collection, int index)
{
    if (!collection)
        return {};
    return collection.Invoke(QStringLiteral("item"), { CVariant(index), CVariant(index) }).toDispatch();
}

static const char kFirstByTag[] = LUMIVEIL_PAGE_SCRIPT("el,tag",
    "var c=el.getElementsByTagName(tag);"
    "return c.length?c[0]:null;");

CDispatchDriver CHtmlHelpers::FirstByTag(const CDispatchDriver& element, const QString& tag)
{
    // The first match in document order among el's descendants, or nothing when the tag has none.
    return RunForElement(element, kFirstByTag, { tag });
}

static const char kFirstByName[] = LUMIVEIL_PAGE_SCRIPT("doc,name",
    "var c=doc.getElementsByName(name);"
    "return c.length?c[0]:null;");

CDispatchDriver CHtmlHelpers::FirstByName(const CDispatchDriver& document, const QString& name)
{
    // Needs the document itself, since getElementsByName is called on the object passed in.
    return RunForElement(document, kFirstByName, { name });
}

static const char kFindByTagAndClass[] = LUMIVEIL_PAGE_SCRIPT("el,tag,cls",
    "var c=el.getElementsByTagName(tag),w=L(cls);"
    "for(var i=0;i<c.length;i++){if(CT(c[i])===w)return c[i];}return null;");

CDispatchDriver CHtmlHelpers::FindByTagAndClass(const CDispatchDriver& element, const QString& tag, const QString& cls)
{
    // Exact match through CT against the lower-cased cls; the first such element of the tag in
    // document order wins.
    return RunForElement(element, kFindByTagAndClass, { tag, cls });
}

CDispatchDriver CHtmlHelpers::FindByTagAndClassInDocument(
    const CDispatchDriver& document, const QString& tag, const QString& cls)
{
    // Starts from the root element, so the search covers the whole page rather than one subtree.
    return FindByTagAndClass(DocumentElement(document), tag, cls);
}

static const char kFindByClass[] = LUMIVEIL_PAGE_SCRIPT("el,cls",
    "var w=L(cls);"
    "var f=function(e){var k=e.children;for(var i=0;i<k.length;i++){var c=k[i];"
    "if(CT(c)===w)return c;var r=f(c);if(r)return r;}return null;};"
    "return f(el);");

CDispatchDriver CHtmlHelpers::FindByClass(const CDispatchDriver& element, const QString& cls)
{
    // Pre-order depth-first search of el's descendants: the first match in document order is
    // returned, and el itself is not tested.
    return RunForElement(element, kFindByClass, { cls });
}

CDispatchDriver CHtmlHelpers::FindByClassInDocument(const CDispatchDriver& document, const QString& cls)
{
    return FindByClass(DocumentElement(document), cls);
}

static const char kFindByClassReverse[] = LUMIVEIL_PAGE_SCRIPT("el,cls",
    "var w=L(cls);"
    "var f=function(e){var k=e.children;for(var i=k.length-1;i>=0;i--){var c=k[i];"
    "var r=f(c);if(r)return r;if(CT(c)===w)return c;}return null;};"
    "return f(el);");

CDispatchDriver CHtmlHelpers::FindByClassReverse(const CDispatchDriver& element, const QString& cls)
{
    // Children are visited last to first and each subtree is searched before its root, which
    // yields the last match in document order: with el > A > B both matching, FindByClass gives A
    // and this gives B.
    return RunForElement(element, kFindByClassReverse, { cls });
}

CDispatchDriver CHtmlHelpers::FindByClassReverseInDocument(const CDispatchDriver& document, const QString& cls)
{
    return FindByClassReverse(DocumentElement(document), cls);
}

static const char kFindByTagAndClassPart[] = LUMIVEIL_PAGE_SCRIPT("el,tag,part",
    "var c=el.getElementsByTagName(tag),w=L(part);"
    "for(var i=0;i<c.length;i++){if(L(CLS(c[i])).indexOf(w)>=0)return c[i];}return null;");

CDispatchDriver CHtmlHelpers::FindByTagAndClassPart(
    const CDispatchDriver& element, const QString& tag, const QString& part)
{
    // Partial match: the lower-cased part anywhere in the lower-cased className.
    return RunForElement(element, kFindByTagAndClassPart, { tag, part });
}

static const char kFindByTagAndAttributePart[] = LUMIVEIL_PAGE_SCRIPT("el,tag,name,part,fb",
    "var c=el.getElementsByTagName(tag),w=L(part);"
    "for(var i=0;i<c.length;i++){if(L(ATTR(c[i],name,fb)).indexOf(w)>=0)return c[i];}return null;");

CDispatchDriver CHtmlHelpers::FindByTagAndNamePart(
    const CDispatchDriver& element, const QString& tag, const QString& part)
{
    // Uses the shared attribute script with the attribute name fixed to "name" and fallback off.
    return RunForElement(element, kFindByTagAndAttributePart, { tag, QStringLiteral("name"), part, false });
}

CDispatchDriver CHtmlHelpers::FindByTagAndAttributePart(
    const CDispatchDriver& element, const QString& tag, const QString& attribute, const QString& part, bool fallback)
{
    return RunForElement(element, kFindByTagAndAttributePart, { tag, attribute, part, fallback });
}

// Over the "all" collection (every descendant in document order).
static const char kFindByAttributeEquals[] = LUMIVEIL_PAGE_SCRIPT("el,name,value",
    "var a=ALL(el);for(var i=0;i<a.length;i++){if(L(ATTR(a[i],name,false))===value)return a[i];}return null;");

CDispatchDriver CHtmlHelpers::FindByNameAttribute(const CDispatchDriver& element, const QString& name)
{
    // Scans every descendant; name is not lower-cased here, while the attribute it is compared
    // with is, so it must be given lower-case to match.
    return RunForElement(element, kFindByAttributeEquals, { QStringLiteral("name"), name });
}

CDispatchDriver CHtmlHelpers::FindByRole(const CDispatchDriver& element, const QString& role)
{
    return RunForElement(element, kFindByAttributeEquals, { QStringLiteral("role"), role });
}

// mode 0: tagName equals, 1: className equals (without regard to case, not trimmed),
// 2: className contains.
static const char kFindAncestor[] = LUMIVEIL_PAGE_SCRIPT("el,mode,text",
    "var w=L(text),p=el.parentElement;"
    "while(p){var v=mode===0?L(p.tagName):L(CLS(p));"
    "if(mode===2?v.indexOf(w)>=0:v===w)return p;p=p.parentElement;}return null;");

CDispatchDriver CHtmlHelpers::FindAncestorByTag(const CDispatchDriver& element, const QString& tag)
{
    // Both tagName and tag are lower-cased, so "FORM" and "form" match alike. The walk starts at
    // the parent, so element itself never counts.
    return RunForElement(element, kFindAncestor, { 0, tag });
}

CDispatchDriver CHtmlHelpers::FindAncestorByClass(const CDispatchDriver& element, const QString& cls)
{
    // Mode 1 requires the whole className to equal cls, so "a b" does not match an ancestor whose
    // class is "a".
    return RunForElement(element, kFindAncestor, { 1, cls });
}

CDispatchDriver CHtmlHelpers::FindAncestorByClassPart(const CDispatchDriver& element, const QString& part)
{
    // Mode 2 accepts cls anywhere in the className; the nearest matching ancestor wins.
    return RunForElement(element, kFindAncestor, { 2, part });
}

// The href pass first over all links, then the "ajaxify"/"data-meta" pass. part arrives
// lower-cased; the attributes are compared as read.
static const char kFindLinkByUrl[] = LUMIVEIL_PAGE_SCRIPT("el,w",
    "var a=el.getElementsByTagName('a'),i;"
    "for(i=0;i<a.length;i++){if(L(a[i].href).trim().indexOf(w)>=0)return a[i];}"
    "for(i=0;i<a.length;i++){if(ATTR(a[i],'ajaxify',false).indexOf(w)>=0)return a[i];"
    "var m=ATTR(a[i],'data-meta',false);if(m.indexOf('\"ajaxify\":')>=0&&m.indexOf(w)>=0)return a[i];}"
    "return null;");

CDispatchDriver CHtmlHelpers::FindLinkByUrl(const CDispatchDriver& element, const QString& part)
{
    // Lower-cased to match the href, which the script lower-cases; an href match on any link wins
    // over an ajaxify or data-meta match on an earlier link.
    return RunForElement(element, kFindLinkByUrl, { part.toLower() });
}

static const char kFindSubmitButton[] = LUMIVEIL_PAGE_SCRIPT("form",
    "var c=form.getElementsByTagName('input'),i;"
    "for(i=0;i<c.length;i++){if(L(c[i].type)==='submit')return c[i];}"
    "c=form.getElementsByTagName('button');"
    "for(i=0;i<c.length;i++){if(c[i].type==='submit')return c[i];}return null;");

CDispatchDriver CHtmlHelpers::FindSubmitButton(const CDispatchDriver& form)
{
    // Inputs are searched before buttons, so a submit input wins even when a submit button comes
    // earlier in the form.
    return RunForElement(form, kFindSubmitButton, {});
}

// The popups as FindAllByClass finds them from documentElement; the first whose parent has no
// style or a display other than "none".
static const char kGetOpenDialog[] = LUMIVEIL_PAGE_SCRIPT("doc",
    "var root=doc.documentElement;if(!root)return null;var r=[];"
    "var f=function(e){var k=e.children;for(var i=0;i<k.length;i++){"
    "if(CT(k[i])==='generic_dialog_popup')r.push(k[i]);f(k[i]);}};f(root);"
    "for(var i=0;i<r.length;i++){var p=r[i].parentElement;if(!p)continue;var s=p.style;"
    "if(!s||L(s.display)!=='none')return p;}return null;");

CDispatchDriver CHtmlHelpers::GetOpenDialog(const CDispatchDriver& document)
{
    // Returns the popup's parent element, not the popup itself; a popup with no parent is skipped.
    return RunForElement(document, kGetOpenDialog, {});
}

bool CHtmlHelpers::IsNoDialogOpen(const CDispatchDriver& document)
{
    // True when no popup is found or every popup's parent has display "none".
    return !GetOpenDialog(document);
}

CDispatchDriver CHtmlHelpers::FindInOpenDialog(const CDispatchDriver& document, const QString& name)
{
    // Searches the container returned by GetOpenDialog, so the name is matched anywhere inside the
    // open popup's parent.
    return FindByNameAttribute(GetOpenDialog(document), name);
}

} // namespace Mshtml
