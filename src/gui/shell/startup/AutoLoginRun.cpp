/*
 * Runs the automatic login on command and switches it off when its stored password fails the
 * validity test. Both functions work on a copy of the login options, and the login object does the
 * dialog work and keeps its own list of passwords.
 */
#include "gui/shell/startup/AutoLoginRun.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsGeneralLogin.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/RegistryUtility.h"
#include "gui/shell/frame/MainFrameForApp.h"
#include "gui/shell/startup/StartupLogin.h"

#include <string>

namespace kez::shell {

namespace {

constexpr wchar_t kPasswordValueName[] = L"AutoLoginPassword";

} // namespace

void DisableManipulatedAutoLogin(IStartupLogin& login)
{
    CKezDbManagerOptions* options = CKezDbManagerOptions::Instance();
    COptionsGeneralLogin copy(*options->GetOptionsGeneralLogin());
    copy.DisableAutoLogin();
    options->SetOptionsGeneralLogin(copy);
    CRegistryUtility(copy.GetKeyPath(), copy.GetRootKey()).Delete(kPasswordValueName, false, false);
    // Comes before the message box, so that everything is already switched off while the box waits
    // for the user.
    login.ClearAutoLoginPasswords();
    ::AfxMessageBox(kManipulatedAutoLoginMessage, MB_OK | MB_ICONEXCLAMATION);
}

void RunAutoLoginCommand(IStartupLogin& login, IMainFrameForApp& frame)
{
    // One copy serves all reads below, so the enabled flag, the validity test and the password
    // belong to the same state of the options.
    const COptionsGeneralLogin options(*CKezDbManagerOptions::Instance()->GetOptionsGeneralLogin());
    if (!options.CopyValue<bool>(COptionsGeneralLogin::idAutoLoginEnable))
        return;
    // Tested before the frame's flag is set, so this early return leaves no flag to clear.
    if (!options.IsAutoLoginPasswordValid()) {
        DisableManipulatedAutoLogin(login);
        return;
    }
    frame.SetAutoLoginRunning(true);
    login.RunAutoLoginDialog(frame.GetFrameWnd(), options.IsAutoLoginPasswordSet(),
                             options.CopyValue<std::wstring>(COptionsGeneralLogin::idAutoLoginPassword), false,
                             kAutoLoginTries);
    frame.SetAutoLoginRunning(false);
}

} // namespace kez::shell
