/*
 * Holds the page-side script texts as strings built once: the accessor, a short stub that forwards
 * to it, and an installer that places it on the world's global. The accessor tries a table of
 * emulated legacy members before the object's real members. It uses the kind bits to choose a put
 * (4), a method call (1) or a read. A put goes to a shim's put when there is one, otherwise to the
 * real property. A shim with a call is called when kind has bit 1 or arguments are given, and
 * otherwise read through its get when it has one.
 */
#include "browserhost/DomShim.h"

namespace BrowserHost {

// The shims mimic older document members on top of the standard DOM. readyStateValue maps the
// state text to 0–4 ("complete" → 4, an unknown state → 0). getAttribute gives undefined rather
// than null for a missing attribute. item takes either an index or a name.
const QString& DomAccessorSource()
{
    // Kept as one constant text: the page's script engine compiles it once and reuses it.
    static const QString source = QStringLiteral(R"JS(function (name, kind, ...args) {
  const self = this;
  const doc = self && self.nodeType === 9 ? self : (self && self.ownerDocument) || document;
  const states = { uninitialized: 0, loading: 1, loaded: 2, interactive: 3, complete: 4 };
  const adjacent = (where) => {
    const w = String(where).toLowerCase();
    const n = w === 'beforebegin' ? self.previousSibling : w === 'afterbegin' ? self.firstChild
      : w === 'beforeend' ? self.lastChild : w === 'afterend' ? self.nextSibling : null;
    return n && n.nodeType === 3 ? n.data : '';
  };
  const shims = {
    readyStateValue: { get: () => states[String(doc.readyState).toLowerCase()] || 0 },
    document: { get: () => (self.nodeType === 9 ? self : self.ownerDocument) },
    all: { get: () => self.getElementsByTagName('*') },
    isDisabled: { get: () => !!(self.disabled || (self.hasAttribute && self.hasAttribute('disabled'))
      || (self.matches && self.matches(':disabled'))) },
    removeNode: { call: (deep) => {
      const parent = self.parentNode;
      if (!parent) return self;
      if (!deep) { while (self.firstChild) parent.insertBefore(self.firstChild, self); }
      parent.removeChild(self);
      return self;
    } },
    getAdjacentText: { call: adjacent },
    getAttribute: { call: (n) => { const v = self.getAttribute(String(n)); return v === null ? undefined : v; } },
    item: { call: (i) => {
      if (typeof i === 'number' || /^\d+$/.test(String(i)))
        return self.item ? self.item(Number(i)) : self[Number(i)];
      return self.namedItem ? self.namedItem(String(i)) : self[i];
    } },
    write: { call: (...parts) => { doc.write(parts.join('')); } },
    URL: { get: () => doc.URL, put: (v) => { doc.location.href = String(v); } },
    submit: { call: () => (self instanceof HTMLFormElement ? HTMLFormElement.prototype.submit.call(self) : self.submit()) },
  };
  const shim = Object.prototype.hasOwnProperty.call(shims, name) ? shims[name] : null;
  if (kind & 4) {
    if (shim && shim.put) return shim.put(args[0]);
    if (!(name in self)) throw new Error('LV_NOMEMBER');
    self[name] = args[0];
    return undefined;
  }
  if (shim && shim.call && (kind & 1 || args.length)) return shim.call(...args);
  if (shim && shim.get) return shim.get();
  if (shim && shim.call) return shim.call(...args);
  if (!(name in self)) throw new Error('LV_NOMEMBER');
  const value = self[name];
  if (typeof value === 'function') return value.apply(self, args);
  return value;
})JS");
    return source;
}

namespace {
// The accessor's name on the global of the host's isolated world. Only the host's own code
// runs in that world and the page cannot list its globals, so the name need not be secret.
const QString kAccessorName = QStringLiteral("lumiveilAccessor");
} // namespace

// Built once. The stub passes its own this and all its arguments to the accessor with apply, so
// the accessor sees the same target object as the stub.
const QString& DomAccessorStub()
{
    // The lookup happens on each call, so the stub works in any world and reports a missing
    // accessor there with the marker the host checks for.
    static const QString stub = QStringLiteral("function (...a) { const f = globalThis.%1; if (typeof f !== "
                                               "'function') throw new Error('LV_NOACCESSOR'); "
                                               "return f.apply(this, a); }")
                                    .arg(kAccessorName);
    return stub;
}

// The full accessor source is placed into the text as the property's value, so installing compiles
// it in the world where the installer runs.
const QString& DomAccessorInstaller()
{
    // The hasOwnProperty check makes a repeated install do nothing. The multi-argument arg fills
    // %1 and %2 in one pass, so text inside the source is not substituted again.
    static const QString installer
        = QStringLiteral("function () { if (!Object.prototype.hasOwnProperty.call(globalThis, '%1')) "
                         "Object.defineProperty(globalThis, '%1', { value: %2, enumerable: false, "
                         "configurable: false, writable: false }); }")
              .arg(kAccessorName, DomAccessorSource());
    return installer;
}

} // namespace BrowserHost
