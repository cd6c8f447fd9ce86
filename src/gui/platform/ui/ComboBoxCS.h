#pragma once

#include "gui/platform/ui/ComboBox.h"

// A combo box that can tell texts apart by case. Sorted insertion stays case-blind, as
// the platform sorts; in case-sensitive mode the searches (FindString, FindStringExact,
// SelectString) and a drop-down list's window text match case exactly, so "alpha" and
// "Alpha" are two entries that each can be found and selected. Off after construction.
class CComboBoxCS : public CComboBox
{
public:
    CComboBoxCS() = default;

    void SetCaseSensitive(BOOL bCaseSensitive = TRUE) { m_bCaseSensitive = bCaseSensitive != FALSE; }
    BOOL IsCaseSensitive() const { return m_bCaseSensitive ? TRUE : FALSE; }

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool m_bCaseSensitive = false;
};
