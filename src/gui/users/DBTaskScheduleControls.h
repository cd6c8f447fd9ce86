#pragma once

// The schedule controls of the task dialogs: a trigger-mode combo, an interval-unit combo and
// the start and end pickers, brought in line with a task's trigger mode (CDBTask::ETriggerMode)
// and interval unit (CDBTask::EIntervalUnit, the unit combo's item data; 0 its empty entry).
// The window side of CDBTask, which needs no window itself.

#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/DateTimeCtrl.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kez::users {

class CDBTaskScheduleControls
{
public:
    // Once immediately and once take the unit combo's empty first entry (inserted when the
    // first entry is not one), select it and disable the combo; the other modes lose such an
    // entry. The start picker shows the locale's date and time, enabled by the flag. The end
    // picker: "irrelevant" and disabled for the once modes, "forever" and disabled for
    // recurring forever; for recurring the date and time with the start as its earliest time,
    // enabled by the flag. Mode 0 does nothing. For the recurring modes the unit combo's
    // enabling is left to the caller.
    static void PrepareScheduleControls(CComboBox& unitCombo, std::uint32_t unit, int mode, CDateTimeCtrl& start,
                                        CDateTimeCtrl& end, bool enable);
    // Selects the unit's entry (the empty one for the once modes); false when there is none.
    static bool SelectIntervalUnit(CComboBox& unitCombo, std::uint32_t unit, int mode);
    // Selects the mode's entry and prepares the controls for it; false, nothing changed, when
    // the mode has no entry.
    static bool SelectTriggerMode(CComboBox& unitCombo, std::uint32_t unit, CComboBox& modeCombo, int mode,
                                  CDateTimeCtrl& start, CDateTimeCtrl& end, bool enable);

    // The picker's form of a time (local) and back; none for a time without a local form.
    static std::optional<SYSTEMTIME> PickerTimeOf(std::int64_t time);
    static std::optional<std::int64_t> TimeOfPicker(const SYSTEMTIME& picked);
    // The picker's time in seconds since 1970; none without a valid time.
    static std::optional<std::int64_t> TimeOfPicker(const CDateTimeCtrl& picker);
    // The locale's short date, a blank and its time, as a picker format.
    static std::wstring DateTimeFormat();

    // The index of the combo's entry with the item data; -1 when there is none.
    static int FindItemData(const CComboBox& combo, DWORD_PTR data);
};

} // namespace kez::users
