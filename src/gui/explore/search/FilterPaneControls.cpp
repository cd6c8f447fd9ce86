/*
 * Sets up a date row made of a mode combo and two pickers, and reads window text.
 * InitDateFilterControls drives most of it: it takes the format from PickerFormat, opens both
 * ranges through SetFullPickerRange and turns its two start times into picker values with
 * SystemTimeOf. Nothing is kept between calls; the results live in the controls passed in.
 */
#include "gui/explore/search/FilterPaneControls.h"

#include "base/utilities/LocaleInfo.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/DateTimeCtrl.h"
#include "gui/platform/ui/Wnd.h"

#include <QCheckBox>
#include <QDateTimeEdit>

#include <ctime>

namespace kez::search {

SYSTEMTIME SystemTimeOf(std::int64_t seconds)
{
    const auto time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    localtime_r(&time, &parts);
    // Milliseconds stay zero from this initialization.
    SYSTEMTIME result{};
    result.wYear = static_cast<WORD>(parts.tm_year + 1900);
    result.wMonth = static_cast<WORD>(parts.tm_mon + 1);
    result.wDay = static_cast<WORD>(parts.tm_mday);
    result.wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    result.wHour = static_cast<WORD>(parts.tm_hour);
    result.wMinute = static_cast<WORD>(parts.tm_min);
    result.wSecond = static_cast<WORD>(parts.tm_sec);
    return result;
}

std::wstring PickerFormat()
{
    // Seconds are cut in both the quoted and the plain spelling: "HH':'mm':'ss" becomes "HH':'mm",
    // and "HH:mm:ss" becomes "HH:mm".
    std::wstring time = CLocaleInfo::GetTimeFormat();
    for (const std::wstring seconds : {L"':'ss", L":ss"}) {
        for (std::size_t at = time.find(seconds); at != std::wstring::npos; at = time.find(seconds))
            time.erase(at, seconds.size());
    }
    return CLocaleInfo::Instance()->GetShortDatePattern() + L" " + time;
}

void SetFullPickerRange(CDateTimeCtrl& picker)
{
    const SYSTEMTIME earliest = SystemTimeOf(0);
    const SYSTEMTIME latest = SystemTimeOf(kLatestPickerTime);
    picker.SetRange(&earliest, &latest);
}

void InitDateFilterControls(CComboBox& modes, CDateTimeCtrl& from, CDateTimeCtrl& to)
{
    const std::wstring format = PickerFormat();
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    // Cuts the time down to the full local hour, so at 14:37:20 the pickers show 14:00 and 15:00.
    parts.tm_min = 0;
    parts.tm_sec = 0;
    const auto hour = static_cast<std::int64_t>(std::mktime(&parts));
    for (CDateTimeCtrl* picker : {&from, &to}) {
        SetFullPickerRange(*picker);
        picker->SetFormat(format.c_str());
    }
    const SYSTEMTIME fromTime = SystemTimeOf(hour);
    const SYSTEMTIME toTime = SystemTimeOf(hour + 3600);
    from.SetTime(&fromTime);
    to.SetTime(&toTime);

    modes.ResetContent();
    const struct
    {
        const wchar_t* text;
        std::uint32_t mode;
    } entries[] = {{L"anytime", 0}, {L"from", 1}, {L"until", 2}, {L"between", 3}};
    // The item data goes to the index AddString returns, so text and mode stay paired even if the
    // combo sorts its entries.
    for (const auto& entry : entries)
        modes.SetItemData(modes.AddString(entry.text), entry.mode);
    modes.SetCurSel(0);
}

std::wstring WindowText(const CWnd& control)
{
    std::wstring text;
    if (control.GetSafeHwnd())
        control.GetWindowText(text);
    return text;
}

} // namespace kez::search
