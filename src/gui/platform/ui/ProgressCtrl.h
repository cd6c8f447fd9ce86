#pragma once

#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Wnd.h"

#include <string>

class QProgressBar;

// A progress bar. The range defaults to 0..100 and the step to 10; positions are kept
// inside the range. The control keeps its own range and position, so an empty range
// (lower equal to upper) shows an empty bar rather than a busy one; the busy bar is the
// marquee (SetMarquee, PBM_SETMARQUEE). A window text is drawn inside the bar; an empty one
// shows none.
class CProgressCtrl : public CWnd
{
public:
    CProgressCtrl() = default;

    void SetRange32(int nLower, int nUpper);
    void SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }
    void GetRange(int& nLower, int& nUpper) const;
    // Each answers the position before.
    int SetPos(int nPos);
    int OffsetPos(int nPos);
    int SetStep(int nStep);
    // Past the upper end the position wraps around to the start of the range, so a bar
    // stepped without a known total keeps moving.
    int StepIt();
    int GetPos() const;
    // Busy mode: the bar runs on its own, whatever its range and position, until it is
    // switched off; the animation keeps the widget's own pace, nInterval is not used.
    // Answers TRUE.
    BOOL SetMarquee(BOOL fMarqueeMode, int nInterval);

    void SetWindowTextW(LPCWSTR lpszString) override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;

private:
    template <class F> void OnUiThread(F&& fn) const;
    int Clamp(long long pos) const;
    void Show();

    QProgressBar* m_bar = nullptr;
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
    int m_step = 10;
    bool m_marquee = false;
    std::wstring m_text;
};
