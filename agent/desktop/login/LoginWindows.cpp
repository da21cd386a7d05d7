/*
 * Opens the login's two windows modally on the stack and copies their results out once each has
 * closed.
 */
#include "agent/desktop/login/LoginWindows.h"

#include "agent/desktop/login/LoginDlg.h"
#include "agent/desktop/login/NewPolicyDlg.h"

namespace Desktop {

bool RunAccountChooser(int failed, int simple, App::LoginChoice* choice, QWidget* parent)
{
    if (!choice)
        return false;
    // The e-mail is passed on as the refused one only after a failure. *choice is overwritten only
    // when OK closes the chooser.
    CLoginDlg chooser(failed, simple, choice->network, failed != 0 ? choice->email : QString(), parent);
    if (chooser.exec() != QDialog::Accepted)
        return false;
    chooser.TakeChoice(choice);
    return true;
}

int RunPolicyDialog(CFacebookApp& app, Settings::CSettings& settings, int* chosenPreset, QWidget* parent)
{
    CNewPolicyDlg dialog(app, settings, parent);
    const int result = dialog.exec();
    // The preset is read whatever the result, including Cancel.
    if (chosenPreset)
        *chosenPreset = dialog.GetChosenPreset();
    return result;
}

} // namespace Desktop
