#pragma once

// How the login preferences page asks for the auto-login password: the password dialog
// unless something else is installed. Passwords go in and come out only in their stored
// (encrypted) form; a prompt decrypts what it must compare only for the comparison.

#include <string>

class CWnd;

namespace kez::preferences {

class IAutoLoginPasswordPrompts
{
public:
    virtual ~IAutoLoginPasswordPrompts() = default;

    // A new password with confirmation, after the current one when askCurrent (checked
    // against currentStored). True with newStored the new password's stored form.
    virtual bool AskNewPassword(CWnd* parent, const std::string& currentStored, bool askCurrent,
                                const std::wstring& caption, unsigned char tries, std::string& newStored) = 0;
    // The password of stored, with up to tries attempts. True when it was entered;
    // failedTries gets the number of wrong entries either way.
    virtual bool AskPassword(CWnd* parent, const std::string& stored, const std::wstring& prompt, unsigned char tries,
                             unsigned char& failedTries) = 0;
};

// The installed prompts, or the password dialog's.
IAutoLoginPasswordPrompts& GetAutoLoginPasswordPrompts();
// Not owned; null restores the password dialog's. Returns the one it replaced (null for
// the dialog's).
IAutoLoginPasswordPrompts* SetAutoLoginPasswordPrompts(IAutoLoginPasswordPrompts* prompts);

} // namespace kez::preferences
