#include "gui/preferences/AutoLoginPasswordPrompts.h"

#include "base/utilities/PasswordScrambler.h"
#include "base/utilities/TextConversion.h"
#include "gui/login/DlgPassword.h"
#include "gui/login/SecretText.h"

namespace kez::preferences {

namespace {

// The password dialog. The stored password is never opened: the current one is entered
// against its stored form (enter-password mode), then the new one is asked for.
class CDialogPrompts : public IAutoLoginPasswordPrompts
{
public:
    bool AskNewPassword(CWnd* parent, const std::string& currentStored, bool askCurrent, const std::wstring& caption,
                        unsigned char tries, std::string& newStored) override
    {
        if (askCurrent) {
            CDlgPassword current(parent, kez::utils::FromUtf8(currentStored), caption, FALSE, tries);
            if (current.DoModal() != IDOK)
                return false;
        }
        CDlgPassword ask(parent, std::wstring(), false, caption, FALSE, tries);
        if (ask.DoModal() != IDOK)
            return false;
        std::wstring plain = ask.TakeNewPassword();
        std::string utf8 = kez::utils::ToUtf8(plain);
        kez::login::WipeText(plain);
        int result = PasswordScrambler::eConverted;
        newStored = PasswordScrambler::ToStoredForm(utf8.c_str(), &result);
        kez::login::WipeText(utf8);
        return result == PasswordScrambler::eConverted && PasswordScrambler::IsEncryptedForm(newStored.c_str());
    }
    bool AskPassword(CWnd* parent, const std::string& stored, const std::wstring& prompt, unsigned char tries,
                     unsigned char& failedTries) override
    {
        CDlgPassword dialog(parent, kez::utils::FromUtf8(stored), prompt, FALSE, tries);
        const bool entered = dialog.DoModal() == IDOK;
        failedTries = dialog.GetTriesUsed();
        return entered;
    }
};

CDialogPrompts g_dialogPrompts;
IAutoLoginPasswordPrompts* g_prompts = nullptr;

} // namespace

IAutoLoginPasswordPrompts& GetAutoLoginPasswordPrompts()
{
    return g_prompts ? *g_prompts : g_dialogPrompts;
}

IAutoLoginPasswordPrompts* SetAutoLoginPasswordPrompts(IAutoLoginPasswordPrompts* prompts)
{
    IAutoLoginPasswordPrompts* previous = g_prompts;
    g_prompts = prompts;
    return previous;
}

} // namespace kez::preferences
