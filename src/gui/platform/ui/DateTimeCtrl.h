#pragma once

#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Wnd.h"

#include <QPointer>

#include <string>

class QCheckBox;
class QDateTimeEdit;

constexpr DWORD DTS_UPDOWN = 0x0001;
constexpr DWORD DTS_SHOWNONE = 0x0002;
constexpr DWORD DTS_SHORTDATEFORMAT = 0x0000;
constexpr DWORD DTS_LONGDATEFORMAT = 0x0004;
constexpr DWORD DTS_TIMEFORMAT = 0x0009;
// The pop-up calendar's right edge at the picker's right edge (else its left edge at the
// picker's left edge).
constexpr DWORD DTS_RIGHTALIGN = 0x0020;

constexpr DWORD GDT_ERROR = static_cast<DWORD>(-1);
constexpr DWORD GDT_VALID = 0;
constexpr DWORD GDT_NONE = 1;

constexpr DWORD GDTR_MIN = 0x0001;
constexpr DWORD GDTR_MAX = 0x0002;

constexpr UINT DTN_FIRST2 = static_cast<UINT>(-753);
constexpr UINT DTN_DATETIMECHANGE = DTN_FIRST2 - 6;

// DTN_DATETIMECHANGE: dwFlags GDT_VALID with the new time, or GDT_NONE when the check box
// of DTS_SHOWNONE was cleared.
struct NMDATETIMECHANGE
{
    NMHDR nmhdr;
    DWORD dwFlags = GDT_VALID;
    SYSTEMTIME st{};
};

// A date and time picker: a date edit with a calendar (a spin box with DTS_UPDOWN), and
// with DTS_SHOWNONE a leading check box that stands for "no value". Each change the user
// makes reaches the parent as DTN_DATETIMECHANGE; SetTime raises none.
class CDateTimeCtrl : public CWnd
{
public:
    CDateTimeCtrl() = default;
    ~CDateTimeCtrl() override;

    // GDT_VALID with the time, GDT_NONE for no value, GDT_ERROR without a window.
    DWORD GetTime(SYSTEMTIME* pTime) const;
    // Null clears the value (only with DTS_SHOWNONE); a time outside the range or not a
    // valid date is refused. The parent hears nothing of it.
    BOOL SetTime(const SYSTEMTIME* pTime);
    // Either bound may be null (GDTR_MIN, GDTR_MAX say which are given).
    BOOL SetRange(const SYSTEMTIME* pMin, const SYSTEMTIME* pMax);
    DWORD GetRange(SYSTEMTIME* pMin, SYSTEMTIME* pMax) const;
    // The platform's format pictures: d, dd, ddd, dddd, M, MM, MMM, MMMM, y, yy, yyyy, h,
    // hh, H, HH, m, mm, s, ss, t, tt and quoted text. A format of quoted text only shows that
    // text instead of the time (which the keys still step). Null restores the style's format.
    BOOL SetFormat(LPCWSTR pszFormat);

    QDateTimeEdit* Editor() const;
    QCheckBox* NoneBox() const;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;

private:
    void Notify();
    void ApplyDefaultFormat();

    QPointer<QDateTimeEdit> m_edit;
    QPointer<QCheckBox> m_none;
    DWORD m_rangeFlags = 0;
    bool m_setting = false;
};

namespace kez::ui {

// The target's earliest (latest) time becomes the source's time, when the source has one;
// the target's other bound stays as it was, open when it had none. FALSE when the source
// has no time or the target refuses the range (a bound past the other one).
BOOL SetDateTimeCtrlRangeMinimum(const CDateTimeCtrl& source, CDateTimeCtrl& target);
BOOL SetDateTimeCtrlRangeMaximum(const CDateTimeCtrl& source, CDateTimeCtrl& target);

} // namespace kez::ui
