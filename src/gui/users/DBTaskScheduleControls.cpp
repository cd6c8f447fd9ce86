/*
 * Brings an interval-unit combo and two date pickers in line with a trigger mode, through static
 * functions that keep no state of their own. Entries are found by item data and not by position,
 * because the empty entry comes and goes at index 0 and shifts the others. SelectTriggerMode looks
 * up the mode and then hands over to PrepareScheduleControls. A caller that wants a unit selected
 * for a recurring mode does so afterwards with SelectIntervalUnit.
 */
#include "gui/users/DBTaskScheduleControls.h"

#include "base/abstractdata/DBTask.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/controls/DateTimePickerTimes.h"

#include <QCheckBox>
#include <QDateTimeEdit>

#include <ctime>

namespace kez::users {

namespace {

bool IsOnceMode(int mode)
{
    return mode == CDBTask::eTriggerModeOnceImmediate || mode == CDBTask::eTriggerModeOnce;
}

} // namespace

int CDBTaskScheduleControls::FindItemData(const CComboBox& combo, DWORD_PTR data)
{
    for (int i = 0; i < combo.GetCount(); ++i)
        if (combo.GetItemData(i) == data)
            return i;
    return -1;
}

std::wstring CDBTaskScheduleControls::DateTimeFormat()
{
    return kez::controls::DateTimePickerFormat();
}

std::optional<SYSTEMTIME> CDBTaskScheduleControls::PickerTimeOf(std::int64_t time)
{
    return KezUtilities::LocalSystemTime(time);
}

std::optional<std::int64_t> CDBTaskScheduleControls::TimeOfPicker(const SYSTEMTIME& picked)
{
    return KezUtilities::TimeOfLocalSystemTime(picked);
}

std::optional<std::int64_t> CDBTaskScheduleControls::TimeOfPicker(const CDateTimeCtrl& picker)
{
    return kez::controls::TimeOfPicker(picker);
}

void CDBTaskScheduleControls::PrepareScheduleControls(CComboBox& unitCombo, std::uint32_t unit, int mode,
                                                      CDateTimeCtrl& start, CDateTimeCtrl& end, bool enable)
{
    (void)unit;
    if (mode == CDBTask::eTriggerModeNone)
        return;
    // Looked at before any change, so repeated calls are harmless: a second once call finds the
    // empty entry and inserts no other, a second recurring call finds a real unit at index 0 and
    // deletes nothing.
    const bool emptyFirst = unitCombo.GetCount() > 0 && unitCombo.GetItemData(0) == CDBTask::eIntervalUnitNone;
    if (IsOnceMode(mode)) {
        if (!emptyFirst) {
            const int index = unitCombo.InsertString(0, L"");
            if (index >= 0)
                unitCombo.SetItemData(index, CDBTask::eIntervalUnitNone);
        }
    } else if (emptyFirst) {
        unitCombo.DeleteString(0);
    }

    const std::wstring format = DateTimeFormat();
    start.SetFormat(format.c_str());
    start.EnableWindow(enable ? TRUE : FALSE);
    switch (mode) {
    case CDBTask::eTriggerModeOnceImmediate:
    case CDBTask::eTriggerModeOnce:
        // A picker format shows text in single quotes literally, so the word appears in place of a
        // date.
        end.SetFormat(L"'irrelevant'");
        end.EnableWindow(FALSE);
        unitCombo.SetCurSel(FindItemData(unitCombo, CDBTask::eIntervalUnitNone));
        unitCombo.EnableWindow(FALSE);
        break;
    case CDBTask::eTriggerModeRecurringForever:
        end.SetFormat(L"'forever'");
        end.EnableWindow(FALSE);
        break;
    default:
        // Puts back a real format, which an earlier mode may have replaced by a quoted word.
        end.SetFormat(format.c_str());
        kez::ui::SetDateTimeCtrlRangeMinimum(start, end);
        end.EnableWindow(enable ? TRUE : FALSE);
        break;
    }
}

bool CDBTaskScheduleControls::SelectIntervalUnit(CComboBox& unitCombo, std::uint32_t unit, int mode)
{
    // The once modes ignore the unit passed in and look for the empty entry, which
    // PrepareScheduleControls inserts.
    const int index = FindItemData(unitCombo, IsOnceMode(mode) ? CDBTask::eIntervalUnitNone : unit);
    if (index < 0)
        return false;
    return unitCombo.SetCurSel(index) == index;
}

bool CDBTaskScheduleControls::SelectTriggerMode(CComboBox& unitCombo, std::uint32_t unit, CComboBox& modeCombo,
                                                int mode, CDateTimeCtrl& start, CDateTimeCtrl& end, bool enable)
{
    const int index = FindItemData(modeCombo, static_cast<DWORD_PTR>(mode));
    if (index < 0)
        return false;
    modeCombo.SetCurSel(index);
    PrepareScheduleControls(unitCombo, unit, mode, start, end, enable);
    return true;
}

} // namespace kez::users
