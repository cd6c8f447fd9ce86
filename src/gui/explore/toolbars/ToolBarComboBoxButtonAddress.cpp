/*
 * Orders the address entries by the server id at the start of their text, then by the rest without
 * regard to case. Compare uses IdBeforeColon to get each id and the position of its colon, and
 * leaves the final text comparison to the base class.
 */
#include "gui/explore/toolbars/ToolBarComboBoxButtonAddress.h"

#include "gui/shell/frame/ExplorePanes.h"

#include <cwctype>
#include <string>

IMPLEMENT_SERIAL(CVToolBarComboBoxButtonAddress, "CVToolBarComboBoxButtonAddress", CVMFCToolBarComboBoxButtonCS, 1)

namespace {

// The number before the text's first ':' as _wtoi reads it; 0 without a ':'.
int IdBeforeColon(const std::wstring& text, std::size_t& colon)
{
    // Without a ':' this is npos; Compare uses the position only when both ids are non-zero, which
    // requires a ':' in both texts.
    colon = text.find(L':');
    if (colon == std::wstring::npos)
        return 0;
    std::size_t i = 0;
    while (i < colon && std::iswspace(static_cast<wint_t>(text[i])))
        ++i;
    bool negative = false;
    if (i < colon && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    long long value = 0;
    // Stops once the value reaches 100000, so it never exceeds 999999 and cannot overflow however
    // many digits follow.
    for (; i < colon && text[i] >= L'0' && text[i] <= L'9' && value < 100000; ++i)
        value = value * 10 + (text[i] - L'0');
    return static_cast<int>(negative ? -value : value);
}

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

} // namespace

CVToolBarComboBoxButtonAddress::CVToolBarComboBoxButtonAddress() : CVToolBarComboBoxButtonAddress(ID_EXPLORE_ADDRESS) {}

CVToolBarComboBoxButtonAddress::CVToolBarComboBoxButtonAddress(UINT uiID)
    : CVMFCToolBarComboBoxButtonKeyedCS<CServerFileKey>(uiID, -1, CBS_DROPDOWN, kWidth)
{
}

int CVToolBarComboBoxButtonAddress::Compare(LPCWSTR lpszItem1, LPCWSTR lpszItem2)
{
    const std::wstring a = lpszItem1 ? lpszItem1 : L"";
    const std::wstring b = lpszItem2 ? lpszItem2 : L"";
    std::size_t colonA = 0;
    std::size_t colonB = 0;
    const int idA = IdBeforeColon(a, colonA);
    const int idB = IdBeforeColon(b, colonB);
    // Zero also stands for a missing or unreadable number, so such texts are compared whole.
    if (idA == 0 || idB == 0)
        return CVMFCToolBarComboBoxButtonCS::Compare(a.c_str(), b.c_str());
    if (idA != idB)
        return idA < idB ? -1 : 1;
    // Lowering both rests makes "1:\Shows" and "1:\shows" compare as equal.
    const std::wstring restA = Lower(a.substr(colonA + 1));
    const std::wstring restB = Lower(b.substr(colonB + 1));
    return CVMFCToolBarComboBoxButtonCS::Compare(restA.c_str(), restB.c_str());
}
