#pragma once

#include "gui/platform/ui/Edit.h"

#include <string>

class QFont;

// A multi-line edit that shows each scroll bar only while its text needs it. The need is
// computed again after every typed character (through the check-text message it posts to
// itself) and whenever its text is set through SetText.
class CScrollEdit : public CEdit
{
public:
    // Both bars, ES_MULTILINE, ES_AUTOVSCROLL and ES_AUTOHSCROLL.
    static constexpr DWORD kAddedStyle = 0x003000C4;

    CScrollEdit() = default;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void SetText(const std::wstring& text);
    bool IsHorizontalBarShown() const { return m_bHorzShown; }
    bool IsVerticalBarShown() const { return m_bVertShown; }
    // Decides again for the text which bars are needed, against the client area as it is.
    void CheckScrollBars(const std::wstring& text);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // The font the text is measured with: the window's font (WM_GETFONT), else the one
    // the widget draws with; null measures nothing.
    virtual const QFont* GetMeasureFont() const;

private:
    void ShowBar(bool horizontal, bool show);

    bool m_bHorzShown = true;
    bool m_bVertShown = true;
};
