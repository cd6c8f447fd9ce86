#pragma once

#include "base/platform/win/WinTypes.h"

#include <cstdint>
#include <string>

class CComboBox;
class CDateTimeCtrl;
class CWnd;

// The date row and text fields of the filter panes that keep a date range of their own (the
// journal and the finished deploy tasks): pickers in local time, a mode combo with the item
// data GetDateFilterFromControls reads.
namespace kez::search {

// The latest time the pickers offer, in seconds since 1970.
constexpr std::int64_t kLatestPickerTime = 0x7FFFFFFF;

// Seconds since 1970 as local time.
SYSTEMTIME SystemTimeOf(std::int64_t seconds);
// The locale's short date, a blank and its time without the seconds.
std::wstring PickerFormat();
// The picker offers every time from 1970 to kLatestPickerTime.
void SetFullPickerRange(CDateTimeCtrl& picker);
// Both pickers get the full range and PickerFormat, and show the current hour and the next;
// the combo gets "anytime", "from", "until" and "between" (item data 0 to 3) with the first
// chosen.
void InitDateFilterControls(CComboBox& modes, CDateTimeCtrl& from, CDateTimeCtrl& to);

// The control's text; empty before it is created.
std::wstring WindowText(const CWnd& control);

} // namespace kez::search
