/*
 * Writes formatted numbers into a window's text. The public functions differ in number type and
 * formatting options; each formats its value first and hands the string to SetNumberText, which
 * joins the parts.
 */
#include "base/utilities/FormatUtilities.h"
#include "gui/platform/ui/Wnd.h"

namespace {

void SetNumberText(CWnd* window, const std::wstring& number, const std::wstring& suffix, const std::wstring& prefix)
{
    // A null window is ignored, though the number has been formatted by then.
    if (!window)
        return;
    // Prefix "~", number "12" and suffix " MB" give "~12 MB"; no space is added between the parts.
    const std::wstring text = prefix + number + suffix;
    window->SetWindowTextW(text.c_str());
}

} // namespace

namespace KezUtilities {

void SetWindowTextNumber(double value, CWnd* window, const std::wstring& suffix, unsigned int decimals,
                         const std::wstring& prefix)
{
    SetNumberText(window, FormatNumber(value, decimals), suffix, prefix);
}

// A plain int converts equally well to the signed and unsigned 64-bit types, so callers need a
// cast to choose one.
void SetWindowTextNumber(std::int64_t value, CWnd* window, const std::wstring& suffix, const std::wstring& prefix)
{
    SetNumberText(window, FormatNumber(value), suffix, prefix);
}

void SetWindowTextNumber(std::uint64_t value, CWnd* window, const std::wstring& suffix, const std::wstring& prefix)
{
    SetNumberText(window, FormatNumber(value), suffix, prefix);
}

void SetWindowTextNumberEx(double value, CWnd* window, const std::wstring& suffix, bool useMax,
                           unsigned int maxDecimals, unsigned int minDecimals, const std::wstring& prefix, bool round,
                           bool grouping)
{
    SetNumberText(window, FormatNumberEx(value, useMax, maxDecimals, minDecimals, round, grouping), suffix, prefix);
}

} // namespace KezUtilities
