#include "gui/preferences/PropPageOptionsMonitorWarnings.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/Dialog.h"

#include <vector>

namespace {

using kez::preferences::CreatePageControl;
using W = COptionsMonitorWarnings;

struct SEntry
{
    const wchar_t* text;
    unsigned int value;
};

// One threshold: its option, its controls and texts, its candidate entries and the rule
// against its partner's value that an entry must satisfy to be offered.
struct SThreshold
{
    const wchar_t* beforeText;
    const wchar_t* afterText;
    std::vector<SEntry> entries;
    std::size_t partner;
    unsigned int optionId;
    UINT combo;
    UINT before;
    UINT after;
    int y;
    bool sixteenBit;
    bool aboveThePartner;
};

using WarningsPage = CPropPageOptionsMonitorWarnings;

const SThreshold& Threshold(std::size_t index)
{
    static const SThreshold thresholds[] = {
        {L"Warn me, if free disk space falls below",
         L"of total disk space.",
         {{L"10%", 10}, {L"20%", 20}, {L"30%", 30}, {L"40%", 40}, {L"50%", 50}},
         1,
         W::idDiskFreePercentageWarning,
         WarningsPage::IDC_CB_DISK_FREE_WARNING,
         WarningsPage::IDC_ST_DISK_FREE_WARNING,
         WarningsPage::IDC_ST_DISK_FREE_WARNING_END,
         20,
         false,
         true},
        {L"Serious warning, if free disk space falls below",
         L"of total disk space.",
         {{L" 5%", 5}, {L"10%", 10}, {L"20%", 20}, {L"30%", 30}, {L"40%", 40}},
         0,
         W::idDiskFreePercentageEmergency,
         WarningsPage::IDC_CB_DISK_FREE_EMERGENCY,
         WarningsPage::IDC_ST_DISK_FREE_EMERGENCY,
         WarningsPage::IDC_ST_DISK_FREE_EMERGENCY_END,
         36,
         false,
         false},
        {L"Warn me, if free disk space falls below",
         L"of server's disk limit.",
         {{L"125%", 125}, {L"150%", 150}, {L"250%", 250}, {L"500%", 500}, {L"750%", 750}},
         3,
         W::idDiskNearLimitWarning,
         WarningsPage::IDC_CB_DISK_LIMIT_WARNING,
         WarningsPage::IDC_ST_DISK_LIMIT_WARNING,
         WarningsPage::IDC_ST_DISK_LIMIT_WARNING_END,
         52,
         true,
         true},
        {L"Serious warning, if free disk space falls below",
         L"of server's disk limit.",
         {{L"110%", 110}, {L"125%", 125}, {L"150%", 150}, {L"250%", 250}, {L"500%", 500}},
         2,
         W::idDiskNearLimitEmergency,
         WarningsPage::IDC_CB_DISK_LIMIT_EMERGENCY,
         WarningsPage::IDC_ST_DISK_LIMIT_EMERGENCY,
         WarningsPage::IDC_ST_DISK_LIMIT_EMERGENCY_END,
         68,
         true,
         false},
        {L"Warn me, if used memory exceeds",
         L"of total memory.",
         {{L"50%", 50}, {L"60%", 60}, {L"70%", 70}, {L"80%", 80}, {L"85%", 85}, {L"90%", 90}},
         5,
         W::idMemoryUsedPercentageWarning,
         WarningsPage::IDC_CB_MEMORY_WARNING,
         WarningsPage::IDC_ST_MEMORY_WARNING,
         WarningsPage::IDC_ST_MEMORY_WARNING_END,
         106,
         false,
         false},
        {L"Serious warning, if used memory exceeds",
         L"of total memory.",
         {{L"60%", 60}, {L"70%", 70}, {L"80%", 80}, {L"85%", 85}, {L"90%", 90}, {L"95%", 95}},
         4,
         W::idMemoryUsedPercentageEmergency,
         WarningsPage::IDC_CB_MEMORY_EMERGENCY,
         WarningsPage::IDC_ST_MEMORY_EMERGENCY,
         WarningsPage::IDC_ST_MEMORY_EMERGENCY_END,
         122,
         false,
         true},
    };
    return thresholds[index];
}

COptionsMonitorWarnings& CurrentWarnings()
{
    return *CKezDbManagerOptions::Instance()->GetOptionsMonitorWarnings();
}

} // namespace

BEGIN_MESSAGE_MAP(CPropPageOptionsMonitorWarnings, CPropPageOptionsBase)
ON_CONTROL(CBN_SELCHANGE, CPropPageOptionsMonitorWarnings::IDC_CB_DISK_FREE_WARNING,
           &CPropPageOptionsMonitorWarnings::OnCbnSelchangeDiskFreeWarning)
ON_CONTROL(CBN_SELCHANGE, CPropPageOptionsMonitorWarnings::IDC_CB_DISK_FREE_EMERGENCY,
           &CPropPageOptionsMonitorWarnings::OnCbnSelchangeDiskFreeEmergency)
ON_CONTROL(CBN_SELCHANGE, CPropPageOptionsMonitorWarnings::IDC_CB_DISK_LIMIT_WARNING,
           &CPropPageOptionsMonitorWarnings::OnCbnSelchangeDiskLimitWarning)
ON_CONTROL(CBN_SELCHANGE, CPropPageOptionsMonitorWarnings::IDC_CB_DISK_LIMIT_EMERGENCY,
           &CPropPageOptionsMonitorWarnings::OnCbnSelchangeDiskLimitEmergency)
ON_CONTROL(CBN_SELCHANGE, CPropPageOptionsMonitorWarnings::IDC_CB_MEMORY_WARNING,
           &CPropPageOptionsMonitorWarnings::OnCbnSelchangeMemoryWarning)
ON_CONTROL(CBN_SELCHANGE, CPropPageOptionsMonitorWarnings::IDC_CB_MEMORY_EMERGENCY,
           &CPropPageOptionsMonitorWarnings::OnCbnSelchangeMemoryEmergency)
ON_COMMAND(CPropPageOptionsMonitorWarnings::IDC_PB_SET_DEFAULTS,
           &CPropPageOptionsMonitorWarnings::OnBnClickedSetDefaults)
END_MESSAGE_MAP()

CPropPageOptionsMonitorWarnings::CPropPageOptionsMonitorWarnings()
    : CPropPageOptionsBase(IDD, L"Monitor servers::Warnings", kTreeIcon), m_options(HKEY_CURRENT_USER)
{
    m_rcInitial = ::DialogUnitsToPixels(0, 0, 330, 164);
}

CPropPageOptionsMonitorWarnings::~CPropPageOptionsMonitorWarnings() = default;

void CPropPageOptionsMonitorWarnings::CreateControls()
{
    CreatePageControl(m_gbDisk, *this, L"Button", L"Disk warnings", 0, IDC_GB_DISK, 7, 7, 316, 78);
    CreatePageControl(m_gbMemory, *this, L"Button", L"Memory warnings", 0, IDC_GB_MEMORY, 7, 93, 316, 46);
    for (std::size_t i = 0; i < kThresholds; ++i) {
        const SThreshold& t = Threshold(i);
        CreatePageControl(m_stBefore[i], *this, L"Static", t.beforeText, SS_LEFT, t.before, 14, t.y + 2, 178, 8);
        m_cbThresholds[i].Create(L"ComboBox", nullptr,
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                                 ::DialogUnitsToPixels(194, t.y, 36, 80), this, t.combo);
        CreatePageControl(m_stAfter[i], *this, L"Static", t.afterText, SS_LEFT, t.after, 234, t.y + 2, 84, 8);
    }
    CreatePageControl(m_pbSetDefaults, *this, L"Button", L"Set defaults", WS_TABSTOP, IDC_PB_SET_DEFAULTS, 266, 145, 57,
                      14);
}

BOOL CPropPageOptionsMonitorWarnings::OnInitDialog()
{
    CreateControls();
    CPropPageOptionsBase::OnInitDialog();

    AddAnchor(IDC_GB_DISK, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_GB_MEMORY, TOP_LEFT, TOP_RIGHT);
    for (std::size_t i = 0; i < kThresholds; ++i) {
        const SThreshold& t = Threshold(i);
        AddAnchor(t.before, TOP_LEFT);
        AddAnchor(t.combo, TOP_LEFT);
        AddAnchor(t.after, TOP_LEFT);
    }
    AddAnchor(IDC_PB_SET_DEFAULTS, BOTTOM_RIGHT);

    m_options = CurrentWarnings();
    m_pbSetDefaults.EnableWindow(m_options != COptionsMonitorWarnings(HKEY_CURRENT_USER) ? TRUE : FALSE);
    FillAllCombos();
    m_bShown = true;
    return TRUE;
}

unsigned int CPropPageOptionsMonitorWarnings::ValueOf(std::size_t threshold) const
{
    const SThreshold& t = Threshold(threshold);
    if (t.sixteenBit)
        return m_options.GetValue<unsigned short>(t.optionId);
    return m_options.GetValue<unsigned char>(t.optionId);
}

void CPropPageOptionsMonitorWarnings::FillCombo(std::size_t threshold)
{
    const SThreshold& t = Threshold(threshold);
    CComboBox& combo = m_cbThresholds[threshold];
    combo.ResetContent();
    const unsigned int partner = ValueOf(t.partner);
    for (const SEntry& entry : t.entries) {
        if (t.aboveThePartner ? entry.value > partner : entry.value < partner) {
            const int index = combo.AddString(entry.text);
            combo.SetItemData(index, entry.value);
        }
    }
    const unsigned int own = ValueOf(threshold);
    for (int index = combo.GetCount() - 1; index >= 0; --index) {
        if (combo.GetItemData(index) == own) {
            combo.SetCurSel(index);
            return;
        }
    }
    KezDebug::ReportError(CVSourceLoc(L"Options\\PropPageOptionsMonitorWarnings", __LINE__), 1,
                          KezDebug::eFailedPostcondition, L"", true);
}

void CPropPageOptionsMonitorWarnings::FillAllCombos()
{
    for (std::size_t i = 0; i < kThresholds; ++i)
        FillCombo(i);
}

void CPropPageOptionsMonitorWarnings::UpdateState()
{
    m_pbSetDefaults.EnableWindow(m_options != COptionsMonitorWarnings(HKEY_CURRENT_USER) ? TRUE : FALSE);
    SetModified(m_options != CurrentWarnings() ? TRUE : FALSE);
}

void CPropPageOptionsMonitorWarnings::OnSelectionChange(std::size_t threshold)
{
    if (!m_bShown)
        return;
    const SThreshold& t = Threshold(threshold);
    CComboBox& combo = m_cbThresholds[threshold];
    const int index = combo.GetCurSel();
    if (index == CB_ERR)
        return;
    const DWORD_PTR value = combo.GetItemData(index);
    if (t.sixteenBit)
        m_options.SetOptionValue<unsigned short>(t.optionId, static_cast<unsigned short>(value));
    else
        m_options.SetOptionValue<unsigned char>(t.optionId, static_cast<unsigned char>(value));
    FillCombo(t.partner);
    UpdateState();
}

void CPropPageOptionsMonitorWarnings::OnBnClickedSetDefaults()
{
    m_options = COptionsMonitorWarnings(HKEY_CURRENT_USER);
    FillAllCombos();
    UpdateState();
}

BOOL CPropPageOptionsMonitorWarnings::OnApply()
{
    if (!IsApplyEnabled())
        return TRUE;
    if (m_options == CurrentWarnings())
        return TRUE;
    CKezDbManagerOptions::Instance()->SetOptionsMonitorWarnings(m_options);
    return TRUE;
}
