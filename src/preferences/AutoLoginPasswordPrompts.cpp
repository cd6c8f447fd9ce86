/*
 * Hands out the installed auto-login password prompts, or built-in ones that refuse each request.
 */
#include "preferences/AutoLoginPasswordPrompts.h"

namespace kez::preferences {

namespace {

// Until the password dialog is there every prompt is cancelled, so no password changes.
class CDialogPrompts : public IAutoLoginPasswordPrompts
{
public:
    bool AskNewPassword(CWnd*, const std::string&, bool, const std::wstring&, unsigned char, std::string&) override
    {
        return false;
    }
    bool AskPassword(CWnd*, const std::string&, const std::wstring&, unsigned char, unsigned char& failedTries) override
    {
        // Set so that the caller doesn't read an old count after the refusal.
        failedTries = 0;
        return false;
    }
};

CDialogPrompts g_dialogPrompts;
IAutoLoginPasswordPrompts* g_prompts = nullptr;

} // namespace

IAutoLoginPasswordPrompts& GetAutoLoginPasswordPrompts()
{
    return g_prompts ? *g_prompts : g_dialogPrompts;
}

// Stores the bare pointer without owning it, so the object must outlive its installation. Null
// brings back the built-in prompts.
IAutoLoginPasswordPrompts* SetAutoLoginPasswordPrompts(IAutoLoginPasswordPrompts* prompts)
{
    IAutoLoginPasswordPrompts* previous = g_prompts;
    g_prompts = prompts;
    return previous;
}

} // namespace kez::preferences
