#pragma once

#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/ScrollDefs.h"
#include "gui/platform/ui/Wnd.h"

#include <QPointer>

#include <vector>

class QSlider;

constexpr DWORD TBS_AUTOTICKS = 0x0001;
constexpr DWORD TBS_VERT = 0x0002;
constexpr DWORD TBS_HORZ = 0x0000;
constexpr DWORD TBS_TOP = 0x0004;
constexpr DWORD TBS_BOTTOM = 0x0000;
constexpr DWORD TBS_LEFT = 0x0004;
constexpr DWORD TBS_RIGHT = 0x0000;
constexpr DWORD TBS_BOTH = 0x0008;
constexpr DWORD TBS_NOTICKS = 0x0010;

constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_SETTIC = WM_USER + 4;
constexpr UINT TBM_SETPOS = WM_USER + 5;
constexpr UINT TBM_SETRANGE = WM_USER + 6;
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
constexpr UINT TBM_CLEARTICS = WM_USER + 9;
constexpr UINT TBM_GETNUMTICS = WM_USER + 16;
constexpr UINT TBM_SETTICFREQ = WM_USER + 20;
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
constexpr UINT TBM_GETLINESIZE = WM_USER + 24;

// The scroll codes a trackbar sends its parent in the low word of WM_HSCROLL/WM_VSCROLL.
constexpr WORD TB_LINEUP = 0;
constexpr WORD TB_LINEDOWN = 1;
constexpr WORD TB_PAGEUP = 2;
constexpr WORD TB_PAGEDOWN = 3;
constexpr WORD TB_THUMBPOSITION = 4;
constexpr WORD TB_THUMBTRACK = 5;
constexpr WORD TB_TOP = 6;
constexpr WORD TB_BOTTOM = 7;
constexpr WORD TB_ENDTRACK = 8;

// A trackbar ("msctls_trackbar32"): a thumb on a range, horizontal or with TBS_VERT
// vertical (minimum at the top). What the user does reaches the parent as WM_HSCROLL or
// WM_VSCROLL with a TB_ code (and the position for TB_THUMBTRACK and TB_THUMBPOSITION)
// and the control's handle, each move closed by TB_ENDTRACK; positions set by the
// program send nothing. Before each paint the parent gets NM_CUSTOMDRAW (CDDS_PREPAINT).
class CSliderCtrl : public CWnd
{
public:
    CSliderCtrl() = default;
    ~CSliderCtrl() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CWnd::Create;

    // The position is kept inside the range.
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
    void GetRange(int& nMin, int& nMax) const;
    void SetRangeMin(int nMin, BOOL bRedraw = FALSE);
    void SetRangeMax(int nMax, BOOL bRedraw = FALSE);
    int GetRangeMin() const { return m_min; }
    int GetRangeMax() const { return m_max; }
    void SetPos(int nPos);
    int GetPos() const;
    // Ticks every nFreq positions with TBS_AUTOTICKS; single ticks in between the ends.
    void SetTicFreq(int nFreq);
    BOOL SetTic(int nTic);
    void ClearTics(BOOL bRedraw = FALSE);
    // The ticks of the ends and those set or made by the frequency.
    UINT GetNumTics() const;
    std::vector<int> GetTics() const;
    // Answer the size before. The page size is a fifth of the range until set.
    int SetPageSize(int nSize);
    int GetPageSize() const;
    int SetLineSize(int nSize);
    int GetLineSize() const { return m_line; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    QSlider* Slider() const;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"msctls_trackbar32"; }

private:
    friend class SliderPaintFilter;
    void Apply();
    void Notify(WORD code, int pos) const;
    void NotifyCustomDraw() const;

    QPointer<QSlider> m_slider;
    // The slider's paint and key filter; it outlives this object with the slider.
    QPointer<QObject> m_filter;
    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
    int m_line = 1;
    int m_page = -1;
    int m_ticFreq = 1;
    std::vector<int> m_tics;
    bool m_applying = false;
};
