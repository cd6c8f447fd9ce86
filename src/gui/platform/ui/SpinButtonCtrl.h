#pragma once

#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/ScrollDefs.h"
#include "gui/platform/ui/Wnd.h"

#include <QPointer>

#include <chrono>
#include <vector>

class QToolButton;

constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;

constexpr UINT UDN_FIRST = static_cast<UINT>(-721);
constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;

// One acceleration step: from nSec seconds of holding an arrow on, each step moves by nInc.
struct UDACCEL
{
    UINT nSec = 0;
    UINT nInc = 1;
};

// UDN_DELTAPOS: a non-zero answer keeps the position.
struct NMUPDOWN
{
    NMHDR hdr;
    int iPos = 0;
    int iDelta = 0;
};

// An up-down control: two arrow buttons that step a position within a range, shown in
// the buddy window's text with UDS_SETBUDDYINT, and with UDS_ARROWKEYS stepped by the
// buddy's up and down keys. Each step asks the parent with UDN_DELTAPOS first, then
// tells it with WM_VSCROLL (WM_HSCROLL with UDS_HORZ) and SB_THUMBPOSITION.
class CSpinButtonCtrl : public CWnd
{
public:
    CSpinButtonCtrl() = default;
    ~CSpinButtonCtrl() override;

    // The answer is the buddy before.
    CWnd* SetBuddy(CWnd* pWndBuddy);
    CWnd* GetBuddy() const { return m_buddy; }
    // Lower above upper is allowed: the up arrow then lowers the position.
    void SetRange32(int nLower, int nUpper);
    void SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }
    void GetRange32(int& nLower, int& nUpper) const;
    // The position clamped to the range; answers the one before.
    int SetPos32(int nPos);
    int SetPos(int nPos) { return SetPos32(nPos); }
    // With a buddy showing the number, its text is read (a text that is not a number in
    // the range answers the last position, and pbError is set).
    int GetPos32(BOOL* pbError = nullptr) const;
    int GetPos() const { return GetPos32(); }
    // Steps as the user does: +1 for the up arrow, -1 for the down one, each times the
    // increment of the time the arrow has been held.
    BOOL Step(int nDirection);
    // The accelerations, by rising nSec; without any a step moves by 1.
    BOOL SetAccel(int nAccel, const UDACCEL* pAccel);
    UINT GetAccel(int nAccel, UDACCEL* pAccel) const;
    // The increment of a step after an arrow has been held for the seconds.
    UINT GetIncrementAfter(double seconds) const;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;

private:
    friend class SpinKeyFilter;
    void ShowPos();

    std::vector<UDACCEL> m_accel;
    // Set while an arrow is held.
    std::chrono::steady_clock::time_point m_heldSince{};
    CWnd* m_buddy = nullptr;
    QPointer<QObject> m_keyFilter;
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
};
