#pragma once

// Running a search inside the page in one round trip.
//
// A search over a few thousand elements done property by property costs several cross-process
// calls per element; done inside the page it is one call. Every DOM proxy of the browser host
// (element, document) offers lumiveilCallFunction for that (browserhost/DomInterface.h): it
// runs a JavaScript function in the host's isolated world of the page with `this` = the proxied
// object and hands back the result (a primitive, a DOM object as a proxy, an array as a list).
// The scripts see the page's DOM and the browser's own built-ins, never the page's script
// variables or its replacements of built-ins, so a page cannot change what a search finds.
//
// The scripts here are written as fn(node, args...); RunInPage passes `this` as node.
//
// Each search keeps its script next to its C++ (HtmlHelpers*.cpp), written once. The scripts
// only read the live document at the moment of the call: nothing is cached on either side.

#include "agent/engine/DispatchDriver.h"

#include "browserhost/DomInterface.h"

namespace Mshtml {

// Helpers every search script may use; put in front of each script's body.
//   L(s)       lower-cased text of s (null gives "")
//   CLS(e)     the element's className as text
//   CT(e)      class text: CLS(e) lower-cased and trimmed
//   ATTR(e, name, fallback)  the getAttributeText rule (see HtmlHelpers.h)
//   ALL(e)     the element's descendants in document order (the IE "all" collection)
#define LUMIVEIL_PAGE_PRELUDE                                                                                          \
    "var L=function(s){return s==null?'':String(s).toLowerCase();};"                                                   \
    "var CLS=function(e){var c=e.className;if(typeof c!=='string')c=e.getAttribute?(e.getAttribute('class')||''):'';"  \
    "return c;};"                                                                                                      \
    "var CT=function(e){return CLS(e).toLowerCase().trim();};"                                                         \
    "var ATTR=function(e,n,fb){var v=e.getAttribute?e.getAttribute(n):null;v=(typeof v==='string')?v:'';"              \
    "if(v===''&&fb){var h=L(e.outerHTML);var i=h.indexOf(n+'=\"');if(i<0)return '';i+=n.length+2;"                     \
    "var j=h.indexOf('\"',i);if(j<0)return '';v=h.substring(i,j);}return v;};"                                         \
    "var ALL=function(e){return e.querySelectorAll?Array.prototype.slice.call(e.querySelectorAll('*')):[];};"

// A search script: "function(node, args...) { <prelude> body }".
#define LUMIVEIL_PAGE_SCRIPT(params, body) "function(" params "){" LUMIVEIL_PAGE_PRELUDE body "}"

// Calls script on node in the page. False when the call failed (the node's page is gone, the
// host died); *result is then empty.
bool RunInPage(const CDispatchDriver& node, const char* script, const QList<CVariant>& args, CVariant* result);

// A list result as drivers, skipping entries that are not objects.
CElementList ToElementList(const CVariant& value);

} // namespace Mshtml
