/*
 * Intercepts the text searches and the setting of window text ahead of CComboBox, so that in
 * case-sensitive mode they match case exactly; all else falls through to the base.
 */
#include "gui/platform/ui/ComboBoxCS.h"

LRESULT CComboBoxCS::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Items without strings hold only item data, leaving no text to compare.
    if (!m_bCaseSensitive || !GetWidget() || !HasStringsStyle())
        return CComboBox::DefWindowProc(message, wParam, lParam);
    const auto start = static_cast<int>(static_cast<INT_PTR>(wParam));
    const auto text = reinterpret_cast<LPCWSTR>(lParam);
    switch (message) {
    case CB_FINDSTRING:
        return FindItem(start, text, false, true);
    case CB_FINDSTRINGEXACT:
        return FindItem(start, text, true, true);
    case CB_SELECTSTRING: {
        const int found = FindItem(start, text, false, true);
        if (found != CB_ERR)
            SelectQuietly(found);
        return found;
    }
    case WM_SETTEXT: {
        // With an edit part the text need not match an item, so the base handles it.
        if (EditPart())
            break;
        // With items "alpha" and "Alpha", the text "Alpha" selects index 1; "ALPHA" matches
        // neither and leaves the selection alone.
        const int found = FindItem(-1, text, true, true);
        if (found == CB_ERR)
            return CB_ERR;
        SelectQuietly(found);
        return TRUE;
    }
    default:
        break;
    }
    return CComboBox::DefWindowProc(message, wParam, lParam);
}
