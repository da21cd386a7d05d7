#pragma once

// What the DOM proxies of the browser host answer, beyond the page's own members, for both
// sides of the process boundary.
//
// Every document, element, collection and style object the host hands out is an automation
// object: GetIDsOfNames gives an id for any member name (ids are per host and stable), and
// Invoke reads, writes or calls that member of the live page object, through small in-page
// shims for members only Internet Explorer has (readyStateValue, isDisabled, removeNode,
// getAdjacentText, all, document, item by name, getAttribute's flags). A member the page
// object lacks gives DISP_E_MEMBERNOTFOUND; a script error in the page DISP_E_EXCEPTION.
//
// Two members of this system's own, with fixed ids on every DOM object:
//   lumiveilCallFunction(source, args...): runs the JavaScript function text `source` on the
//     page with `this` = the object and the given arguments (DOM objects of the same host may
//     be passed), and returns its result: a primitive, a DOM object, or a list (a returned
//     array becomes a list of its items). One round trip for a whole search.
//
// Member calls and functions run in the host's own isolated world of the page: they see the
// page's DOM as it is, with the browser's own built-ins and prototypes, whatever the page's
// scripts replaced in theirs; the page's script globals and the properties its scripts put on
// DOM objects are not visible there, and nothing of the host's is visible to the page.
//   lumiveilMouse(htmlWindow, type, x, y): a real mouse event in the host's page through the
//     browser's input pipeline, at client coordinates; type is "down", "up" or "move";
//     htmlWindow must be the host's GetHtmlWindow handle (E_INVALIDARG otherwise).
//   lumiveilKey(htmlWindow, text): a real character key press (what a window's character
//     message is) for the element of the host's page that has the keyboard focus, through the
//     browser's input pipeline; text is one character (one code point). For fields whose page
//     ignores values set by script. htmlWindow as for lumiveilMouse.

#include "platform/com/Dispatch.h"

namespace BrowserHost {

inline constexpr Platform::Com::DISPID DISPID_LV_CALLFUNCTION = 0x4C560001;
inline constexpr Platform::Com::DISPID DISPID_LV_MOUSE = 0x4C560002;
inline constexpr Platform::Com::DISPID DISPID_LV_KEY = 0x4C560003;
inline constexpr const char* kCallFunctionName = "lumiveilCallFunction";
inline constexpr const char* kMouseName = "lumiveilMouse";
inline constexpr const char* kKeyName = "lumiveilKey";

} // namespace BrowserHost
