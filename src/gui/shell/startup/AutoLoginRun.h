#pragma once

// Running the automatic login from start-up and from the Server menu, and switching it
// off when its stored password has been tampered with.

namespace kez::shell {

class IMainFrameForApp;
class IStartupLogin;

// How many wrong auto-login passwords end the auto-login dialog.
inline constexpr int kAutoLoginTries = 3;

inline constexpr wchar_t kManipulatedAutoLoginMessage[] =
    L"Someone tried to manipulate the password for Auto login!\n\nAuto login has been disabled!";

// The stored login options lose their password and have auto-login off, the password's
// registry value is deleted, the login dialog's auto-login list loses its passwords and is
// written, and the message is shown.
void DisableManipulatedAutoLogin(IStartupLogin& login);

// The Server menu's automatic login: with auto-login on and a stored password of valid
// form, sets the frame's auto-login flag, runs the dialog over the frame and clears the
// flag; with an invalid one, switches auto-login off as above. Nothing with auto-login off.
void RunAutoLoginCommand(IStartupLogin& login, IMainFrameForApp& frame);

} // namespace kez::shell
