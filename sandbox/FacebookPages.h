#pragma once

namespace Sandbox::Facebook {

class Context;

// The simulated site's pages and its script's endpoints, one family per file. Each handler
// answers one request; FacebookSite routes to them and has already checked the session where
// the route asks for one (and the form token of state-changing requests).

// FacebookLogin.cpp: home, welcome, login form, logout, security check, password re-prompt.
void homePage(Context& context);
void loginPage(Context& context);
void loginSubmit(Context& context);
void logoutSubmit(Context& context);
void checkpointPage(Context& context);
void checkpointSubmit(Context& context);
void reauthSubmit(Context& context);

// FacebookPrivacy.cpp: /settings and its privacy, followers, videos and general tabs.
void settingsPage(Context& context);
void privacyTab(Context& context);
void followersTab(Context& context);
void videosTab(Context& context);
void generalTab(Context& context);

// FacebookTimeline.cpp: the timeline and tagging tab.
void timelineTab(Context& context);

// FacebookAds.cpp: the adverts tab and its two forms.
void adsTab(Context& context);
void adsPlatformSubmit(Context& context);
void adsSocialSubmit(Context& context);

// FacebookActivity.cpp: the activity log with its search history and the clear-searches flow.
void activityLogPage(Context& context);
void clearSearchesSubmit(Context& context);

// FacebookAjax.cpp: the endpoints the page script calls, and the hidden-input forms.
void audienceMenu(Context& context);
void customDialogData(Context& context);
void audienceSave(Context& context);
void followSave(Context& context);
void messageFilterSave(Context& context);
void publicSearchSave(Context& context);
void masherCommit(Context& context);
void masherConfirmPage(Context& context);
void hiddenFlagSubmit(Context& context);

// FacebookFriends.cpp: the friend lists with the Close Friends chooser, and the friends page
// with its privacy dialog.
void bookmarksListsPage(Context& context);
void friendListPage(Context& context);
void friendListChooser(Context& context);
void friendChooserList(Context& context);
void closeFriendsSave(Context& context);
void friendsPage(Context& context);
void friendsPrivacyDialog(Context& context);
void friendsPrivacyMenu(Context& context);
void friendsPrivacySave(Context& context);

// FacebookProfilePage.cpp: the profile's about page, its entries' editors and their save.
void profileAboutPage(Context& context);
void profileEditorForm(Context& context);
void profileAudienceMenu(Context& context);
void profileEntrySave(Context& context);

// FacebookProfileLists.cpp: the editors of the profile's lists of entries, their audience
// menus and their saves.
void profileListEditor(Context& context);
void profileListMenu(Context& context);
void profileListSave(Context& context);

// FacebookApps.cpp: the applications tab with the apps' rows and editors, the friends'
// applications page and instant personalization.
void applicationsTab(Context& context);
void appPermissionsPage(Context& context);
void appEditorFragment(Context& context);
void appSettingsSubmit(Context& context);
void appRevokeSubmit(Context& context);
void friendsSharePageLink(Context& context);
void friendsShareSubmit(Context& context);
void personalizationPageLink(Context& context);
void personalizationDialogSubmit(Context& context);
void personalizationSave(Context& context);

} // namespace Sandbox::Facebook
