#pragma once

// What the profile's entry editors have in common, for both the single entries (about me,
// birthday, contact details, ...) and the lists of entries (employers, schools, family, ...):
// counting and working the audience controls of an open editor, reading several controls as
// the widest audience among them, pressing the editor's save or cancel control, and finding
// the cancel link of a dialog the site raised.

#include "agent/engine/DispatchDriver.h"

#include <QString>

namespace Engine {
class CRunContext;
}
namespace Settings {
class CPermissionProp;
}

namespace Facebook {

// The number of audience selectors in the form (hidden ones not counted); when there are
// none, the number of popover audience combos.
int CountControls(const Mshtml::CDispatchDriver& form);

// Reads or writes (by the run's mode) the form's audience control at index: the selector
// when its toggle exists, else the popover combo. 0 when neither is found or Sync fails.
int SyncControlAt(const Engine::CRunContext& run, const Mshtml::CDispatchDriver& form,
    Settings::CPermissionProp* property, int index);

// Review: reads the controls [first, first + count) into the property, keeping the widest
// audience (the lowest value) among them and the values the property held before. 0 when a
// control cannot be read.
int ReadWidestAudience(const Engine::CRunContext& run, const Mshtml::CDispatchDriver& form,
    Settings::CPermissionProp* property, int first, int count);

// Review, the first entry of a property in a pass: as ReadWidestAudience, but compared only
// among the controls read, not with what the property held. Before a review the property
// holds the stored policy, which would otherwise win whenever it is wider than what the site
// shows, and the review would report the policy instead of the site.
int ReadSiteAudience(const Engine::CRunContext& run, const Mshtml::CDispatchDriver& form,
    Settings::CPermissionProp* property, int first, int count);

// Why the profile address the login stored cannot be opened, or empty when it can: it must be
// set and lie on the configured Facebook site, because the page may ask for the account's
// password again. A profile action never loads a page made of its section parameter alone.
QString ProfileAddressProblem(const QString& address);

// Clicks the editor's cancel ("__cancel__", else its first a with class "cancel") or save
// ("__submit__", else its submit button) control. 0 when there is none.
int PressFormButton(const Mshtml::CDispatchDriver& form, bool cancel);

// The cancel link of the first dialog (role "dialog") shown on the page; empty when none.
Mshtml::CDispatchDriver FindDialogCancelLink(const Mshtml::CDispatchDriver& document);

// The block of the page an entry's link belongs to: its nearest ancestor with class
// "fbProfileEditExperiences", else its nearest ul; empty when neither.
Mshtml::CDispatchDriver ContainerOf(const Mshtml::CDispatchDriver& anchor);

} // namespace Facebook
