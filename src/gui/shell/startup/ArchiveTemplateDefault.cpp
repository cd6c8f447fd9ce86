/*
 * Builds the default archive name from a fixed name and date part and a time part chosen by the
 * locale's clock.
 */
#include "gui/shell/startup/ArchiveTemplateDefault.h"

#include "base/platform/win/Locale.h"

namespace kez::shell {

std::wstring BuildArchiveDefaultTemplate(const std::wstring& timePicture)
{
    std::wstring text = L"<NICK>'s-Archive-from-<QZ>-<yyyy>-<MM>-<dd>-";
    // The search is case-sensitive: "HH:mm:ss" takes the first branch, "hh:mm:ss tt" the second.
    if (timePicture.find(L"HH") != std::wstring::npos)
        text += L"<HH><mm><ss>";
    else
        text += L"<hh><mm><ss><TT>";
    return text;
}

std::wstring GetArchiveDefaultTemplateForLocale()
{
    return BuildArchiveDefaultTemplate(kez::win::GetLocaleRecord().timeFormat);
}

} // namespace kez::shell
