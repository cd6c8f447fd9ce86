#include "controls/SpecialComboBox.h"

#include <string>

int ComboBoxFindStringExactCS(const CComboBox* pComboBox, LPCWSTR lpszText, bool bStopAtEmpty)
{
    if (!pComboBox || !lpszText || !pComboBox->GetSafeHwnd())
        return -1;
    const std::wstring wanted(lpszText);
    const int count = static_cast<int>(pComboBox->SendMessage(CB_GETCOUNT));
    std::wstring text;
    for (int i = 0; i < count; ++i) {
        pComboBox->GetLBText(i, text);
        if (bStopAtEmpty && text.empty())
            return -1;
        if (text == wanted)
            return i;
    }
    return -1;
}
