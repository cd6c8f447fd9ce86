#pragma once

#include <string>

// The main window's title: the application, the instance, the current window layout and
// the active login profile.
namespace kez::shell {

inline constexpr wchar_t kDefaultLayoutName[] = L"System-Default";

// The English ordinal suffix of n: "st", "nd", "rd" or "th" (1st, 2nd, 3rd, 4th, 11th,
// 12th, 13th, 21st, 22nd, 111th, 112th, 121st).
const wchar_t* GetOrdinalSuffix(unsigned long long n);

// The application name; " (Nth instance)" when the instance number, read as a decimal
// number, is above 1; " - using Layout '<layout>[ (locked)]'" when the layout is not
// "System-Default" (case-sensitive); " - Login profile '<profile>'" when a profile is active.
std::wstring BuildMainWindowTitle(const std::wstring& applicationName, const std::wstring& instanceNumber,
                                  const std::wstring& layoutName, bool layoutLocked, const std::wstring& loginProfile);

// What the title is made of, and where it goes: the main window, the layout manager and
// the login profile of the application.
class IMainWindowTitleSource
{
public:
    virtual ~IMainWindowTitleSource() = default;
    // The main window exists and has its window.
    virtual bool HasMainWindow() = 0;
    virtual std::wstring GetInstanceNumber() = 0;
    virtual std::wstring GetCurrentLayoutName() = 0;
    virtual bool IsLayoutLocked(const std::wstring& layoutName) = 0;
    // A copy of the active login profile's name, taken under its lock; empty for none.
    virtual std::wstring GetActiveLoginProfileName() = 0;
    virtual void SetMainWindowText(const std::wstring& title) = 0;
};

// Builds the title (application name without the 64-bit suffix) and sets it; nothing
// without a main window.
void BuildAndSetMainWindowTitle(IMainWindowTitleSource& source);

} // namespace kez::shell
