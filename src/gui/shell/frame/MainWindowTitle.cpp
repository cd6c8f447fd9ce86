/*
 * Composes the main window's title from the application name, instance number, layout and login
 * profile. BuildMainWindowTitle is a pure text function, while BuildAndSetMainWindowTitle collects
 * its inputs from an IMainWindowTitleSource and hands the result back to it.
 */
#include "gui/shell/frame/MainWindowTitle.h"

#include "base/platform/singles/ApplicationName.h"

#include <limits>

namespace kez::shell {

namespace {

// Leading decimal digits; 0 for none, saturated instead of overflowing.
unsigned long long ReadDecimal(const std::wstring& text)
{
    constexpr unsigned long long kMax = std::numeric_limits<unsigned long long>::max();
    unsigned long long value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        const unsigned digit = static_cast<unsigned>(c - L'0');
        // Tests before multiplying, so value * 10 + digit cannot wrap. With value
        // 1844674407370955161, digit 5 still fits and gives exactly kMax, while digit 6 lowers the
        // limit to ...160 and saturates.
        if (value > (kMax - digit) / 10)
            return kMax;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

const wchar_t* GetOrdinalSuffix(unsigned long long n)
{
    const unsigned long long lastTwo = n % 100;
    // The teens are settled on the last two digits first: 112 gives 12 and "th", whereas 122 gives
    // 22 and falls through to "nd".
    if (lastTwo >= 11 && lastTwo <= 13)
        return L"th";
    switch (n % 10) {
    case 1:
        return L"st";
    case 2:
        return L"nd";
    case 3:
        return L"rd";
    default:
        return L"th";
    }
}

std::wstring BuildMainWindowTitle(const std::wstring& applicationName, const std::wstring& instanceNumber,
                                  const std::wstring& layoutName, bool layoutLocked, const std::wstring& loginProfile)
{
    std::wstring title = applicationName;
    const unsigned long long instance = ReadDecimal(instanceNumber);
    // Empty or non-numeric text reads as 0, so it adds nothing, just like a first instance.
    if (instance > 1)
        title += L" (" + std::to_wstring(instance) + GetOrdinalSuffix(instance) + L" instance)";
    if (layoutName != kDefaultLayoutName) {
        title += L" - using Layout '" + layoutName;
        if (layoutLocked)
            title += L" (locked)";
        title += L"'";
    }
    if (!loginProfile.empty())
        title += L" - Login profile '" + loginProfile + L"'";
    return title;
}

void BuildAndSetMainWindowTitle(IMainWindowTitleSource& source)
{
    if (!source.HasMainWindow())
        return;
    const std::wstring layout = source.GetCurrentLayoutName();
    // The default layout is never looked up for a lock; the comparison short-circuits the call.
    const bool locked = layout != kDefaultLayoutName && source.IsLayoutLocked(layout);
    source.SetMainWindowText(BuildMainWindowTitle(GetApplicationName(false), source.GetInstanceNumber(), layout, locked,
                                                  source.GetActiveLoginProfileName()));
}

} // namespace kez::shell
