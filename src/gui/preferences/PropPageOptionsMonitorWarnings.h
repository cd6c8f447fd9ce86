#pragma once

#include "base/options/OptionsMonitorWarnings.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"
#include "gui/preferences/PropPageOptionsBase.h"

#include <array>
#include <cstddef>

// "Monitor servers::Warnings": the thresholds at which the server monitor warns of a disk or
// memory state and at which it warns seriously. Each threshold is one of a few fixed values;
// the list of one threshold of a pair offers only the values that keep its serious warning
// beyond its warning (less free disk space, more used memory).
class CPropPageOptionsMonitorWarnings : public CPropPageOptionsBase
{
public:
    enum : UINT
    {
        IDD = 435,
        IDC_GB_MEMORY = 1648,
        IDC_GB_DISK = 1649,
        IDC_CB_MEMORY_WARNING = 1651,
        IDC_CB_MEMORY_EMERGENCY = 1652,
        IDC_ST_MEMORY_WARNING = 1653,
        IDC_ST_MEMORY_EMERGENCY = 1654,
        IDC_ST_DISK_FREE_WARNING = 1647,
        IDC_ST_DISK_FREE_EMERGENCY = 1659,
        IDC_PB_SET_DEFAULTS = 1660,
        IDC_CB_DISK_FREE_WARNING = 1661,
        IDC_CB_DISK_FREE_EMERGENCY = 1662,
        IDC_ST_DISK_LIMIT_WARNING = 1663,
        IDC_ST_DISK_LIMIT_EMERGENCY = 1664,
        IDC_CB_DISK_LIMIT_WARNING = 1665,
        IDC_CB_DISK_LIMIT_EMERGENCY = 1666,
        IDC_ST_DISK_LIMIT_WARNING_END = 1667,
        IDC_ST_DISK_LIMIT_EMERGENCY_END = 1668,
        IDC_ST_DISK_FREE_WARNING_END = 1669,
        IDC_ST_DISK_FREE_EMERGENCY_END = 1670,
        IDC_ST_MEMORY_WARNING_END = 1671,
        IDC_ST_MEMORY_EMERGENCY_END = 1672,
    };
    static constexpr UINT kTreeIcon = 457;

    CPropPageOptionsMonitorWarnings();
    ~CPropPageOptionsMonitorWarnings() override;

    BOOL OnInitDialog() override;
    BOOL OnApply() override;

    const COptionsMonitorWarnings& GetWorkingOptions() const { return m_options; }

protected:
    void OnCbnSelchangeDiskFreeWarning() { OnSelectionChange(0); }
    void OnCbnSelchangeDiskFreeEmergency() { OnSelectionChange(1); }
    void OnCbnSelchangeDiskLimitWarning() { OnSelectionChange(2); }
    void OnCbnSelchangeDiskLimitEmergency() { OnSelectionChange(3); }
    void OnCbnSelchangeMemoryWarning() { OnSelectionChange(4); }
    void OnCbnSelchangeMemoryEmergency() { OnSelectionChange(5); }
    void OnBnClickedSetDefaults();

    DECLARE_MESSAGE_MAP()

private:
    static constexpr std::size_t kThresholds = 6;

    void CreateControls();
    // Empties the threshold's combo, offers the entries that keep it in order with its
    // partner's working value and selects its own; a value no entry has leaves the combo
    // without a selection and is reported as a failed postcondition (continuable).
    void FillCombo(std::size_t threshold);
    void FillAllCombos();
    void OnSelectionChange(std::size_t threshold);
    // "Set defaults" and the modified state after a change of the working copy.
    void UpdateState();
    unsigned int ValueOf(std::size_t threshold) const;

    COptionsMonitorWarnings m_options;
    kez::preferences::CGroupBox m_gbDisk;
    kez::preferences::CGroupBox m_gbMemory;
    std::array<CStatic, kThresholds> m_stBefore;
    std::array<CStatic, kThresholds> m_stAfter;
    std::array<CComboBox, kThresholds> m_cbThresholds;
    CButton m_pbSetDefaults;
    // The controls exist and the working copy is shown.
    bool m_bShown = false;
};
