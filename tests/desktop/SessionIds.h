#pragma once

// What a script of a desktop session names, as a person reading the screen would: the
// sandbox's demo account (as scripts/main-job seeds it), the agent's windows by class or
// object name, and their controls by control id. The end-to-end test and the desktop
// benchmark steer the same windows with the same names.

namespace DesktopTest {

inline constexpr char kDemoId[] = "100001";
inline constexpr char kDemoEmail[] = "demo@example.com";
inline constexpr char kDemoPassword[] = "demo-password";

// Window class names (or object names) of the agent's windows.
inline constexpr char kChooser[] = "Desktop::CLoginDlg";
inline constexpr char kPreLogin[] = "Editor::CPreLoginDlg";
inline constexpr char kPolicyDialog[] = "Desktop::CNewPolicyDlg";
inline constexpr char kPreApply[] = "Editor::CPreApplyDlg";
inline constexpr char kMessageBox[] = "messageBox";
inline constexpr char kCompletion[] = "Editor::CCompleteDlg";
inline constexpr char kEditor[] = "Settings::CSettingsPropertySheet";
inline constexpr char kProgress[] = "progressWindow";

// Control ids.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kExistingUser = 1071;
inline constexpr int kAccountList = 1072;
inline constexpr int kAnotherUser = 1073;
inline constexpr int kEmail = 1074;
inline constexpr int kPassword = 1075;
inline constexpr int kMaximumPrivacy = 1063;
inline constexpr int kAutomaticMode = 203;
inline constexpr int kAnswerNo = 7;
inline constexpr int kCompletionText = 1099;
inline constexpr int kAddAccount = 1098;
inline constexpr int kSheetTabs = 12320;
inline constexpr int kFuturePosts = 1013; // EWhoCanSeeYourFuturePosts, on the Privacy page
// "Settings..." in the tray menu, and its button in the commands window that stands in for
// the icon where the desktop has no notification area.
inline constexpr unsigned kSettingsCommand = 33003;

} // namespace DesktopTest
