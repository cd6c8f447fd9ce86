#pragma once

#include "gui/controls/XPStyleTextProgressCtrl.h"

#include <string>

// The kit's text progress bar: the bar shows its window text, followed by " - " and the
// percentage of the position in the range when the percentage display is on; the text
// shows through the marquee's block. UI thread only.
class CTextProgressCtrl : public CXPStyleTextProgressCtrl
{
public:
    CTextProgressCtrl();

    void SetWindowTextW(LPCWSTR lpszString) override;
    // The window text without the percentage.
    void GetWindowText(std::wstring& text) const override { text = m_text; }

    void SetShowPercent(bool show);
    bool GetShowPercent() const { return m_showPercent; }

    // As the bar's own; they also refresh the percentage shown.
    void SetRange32(int nLower, int nUpper);
    int SetPos(int nPos);

    // The text the bar shows.
    std::wstring GetShownText() const;
    // 0 to 100; 0 for an empty range.
    int GetPercent() const;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;

private:
    void Refresh();

    std::wstring m_text;
    bool m_showPercent = false;
};
