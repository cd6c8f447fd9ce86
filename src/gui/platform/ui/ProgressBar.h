#pragma once

#include "gui/platform/ui/ProgressCtrl.h"

#include <string>

class CStatusBarCtrl;

// A progress bar placed in a pane of a status bar: an optional text at the pane's left
// and the bar after it, taking the given percentage of the room left. The pane's owner
// calls Resize after it resized the bar or changed its parts.
class CProgressBar : public CProgressCtrl
{
public:
    CProgressBar() = default;
    ~CProgressBar() override;

    using CProgressCtrl::Create;
    // nSize: percent of the pane, 1..100; nMaxValue: the upper end of the range (from 0).
    BOOL Create(LPCWSTR lpszText, CStatusBarCtrl* pStatusBar, int nPane = 0, int nSize = 100, int nMaxValue = 100);
    BOOL Success() const { return GetSafeHwnd() != nullptr ? TRUE : FALSE; }

    void SetText(LPCWSTR lpszText);
    const std::wstring& GetText() const { return m_strText; }
    void SetSize(int nSize);
    int GetSize() const { return m_nSize; }
    // Places the bar in its pane again.
    BOOL Resize();

private:
    CStatusBarCtrl* m_pStatusBar = nullptr;
    int m_nPane = 0;
    int m_nSize = 100;
    std::wstring m_strText;
    class QLabel* m_pLabel = nullptr;
};
