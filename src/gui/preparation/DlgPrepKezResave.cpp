/*
 * Collects the options for re-saving files and answers, during the walk, which file types are
 * wanted. The type filter is a list of three-state boxes: 1 includes a type, 2 excludes it, and
 * "Any type" stands for no restriction. OnSelchangeTypeFilter corrects the boxes after each change
 * with the help of the lists remembered from the previous one. WriteChosenValue copies walk
 * option, filter and force option out of the controls, and IsTypeWanted works on these copies
 * alone. Selected rows are also given the version they were last saved with, if the renderer saved
 * them.
 */
#include "gui/preparation/DlgPrepKezResave.h"

#include "base/abstractdata/ADDBVersion.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezRenderer.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/preparation/PrepDialogConstants.h"
#include "gui/preparation/VThreadKezResave.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <new>

namespace {

// Built once and shared. The gaps at y 40 and 65 are filled by CreateOptionControls with the force
// option and the type filter.
const SPreparationLayout& ResaveLayout()
{
    static const SPreparationLayout layout = [] {
        SPreparationLayout l;
        l.templateId = CDlgPrepKezResave::IDD;
        l.caption = L"Re-save files with kez";
        l.width = 251;
        l.height = 151;
        l.walk = {CDlgPrepKezResave::IDC_CB_SEARCH_SUBFOLDERS, 6, 51, 174, 10};
        l.walkText = L"Search in subfolders";
        l.progressGroup = {CDlgPrepKezResave::IDC_GB_PROGRESS, 6, 82, 240, 36};
        l.progressText = {CDlgPrepKezResave::IDC_ST_PROGRESS, 16, 90, 107, 8};
        l.progressBar = {CDlgPrepKezResave::IDC_PC_PROGRESS, 11, 101, 230, 12};
        l.autoContinue = {CDlgPrepKezResave::IDC_CB_AUTO_CONTINUE, 6, 127, 60, 10};
        l.start = {CDlgPrepKezResave::IDC_PB_SET, 142, 125, 48, 14};
        l.cancel = {CDlgPrepKezResave::IDC_PB_CANCEL, 193, 125, 48, 14};
        return l;
    }();
    return layout;
}

// The name is both the text in the list and the key by which GetTypeFilter finds the id again.
struct STypeEntry
{
    const wchar_t* name;
    int id;
};
// In the order in which the table is built.
constexpr STypeEntry kTypes[] = {
    {CDlgPrepKezResave::kAnyTypeName, 0},
    {L"BASE_FONT", 148},
    {L"FONT", 51},
    {L"IMAGE", 49},
    {L"VIDEO_CLIP", 248},
    {L"AUDIO_CLIP", 195},
    {L"MATERIAL", 47},
    {L"MATERIAL_ADVANCED", 212},
    {L"GEOM", 50},
    {L"SCENE", 48},
    {L"SHARED_MEMORY_MAP", 167},
    {L"SUBSTANCE", 256},
    {L"MATERIAL_DEFINITION", 274},
    {L"FUSION_SHADER", 314},
};

// Compares character by character in lower case. "Any type" thus precedes "AUDIO_CLIP", as n comes
// before u; by plain character codes the capital U would come before the small n.
bool LessIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
        return std::towlower(static_cast<wint_t>(x)) < std::towlower(static_cast<wint_t>(y));
    });
}

bool Contains(const std::vector<unsigned int>& ids, unsigned int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

// forceResave may be null; otherwise it must stay valid until WriteChosenValue has stored the
// force option there.
CDlgPrepKezResave::CDlgPrepKezResave(CWnd* parent, const UINT* finishedMessage, std::vector<CRowFiles*>* prepared,
                                     bool suppress, bool* forceResave)
    : CDlgPreparationBase(parent, finishedMessage, std::wstring(), prepared, suppress), m_pForceResave(forceResave)
{
    CreateModeless();
}

CDlgPrepKezResave::~CDlgPrepKezResave() = default;

const SPreparationLayout& CDlgPrepKezResave::GetLayout() const
{
    return ResaveLayout();
}

UINT CDlgPrepKezResave::GetThreadMessageId() const
{
    return CVThreadKezResave::m_iMsg;
}

std::wstring CDlgPrepKezResave::GetOutOfMemoryText() const
{
    return L"Re-save cannot be done!\n\nReason:\nOut of memory!";
}

std::wstring CDlgPrepKezResave::GetNoThreadText() const
{
    return L"Re-save can not be done!\n\nReason:\nOut of memory!";
}

std::wstring CDlgPrepKezResave::GetNotLoggedInText(const std::wstring& serverName) const
{
    return L"Re-save can not be done!\n\nReason:\nYou are not logged into the Kez QZ Server '" + serverName + L"'!";
}

std::wstring CDlgPrepKezResave::GetNoSessionText() const
{
    return L"Re-save can not be done right now!\n\nReason:\nNo worker session could be acquired.\nPlease wait until "
           L"another job is done and then try again.";
}

CVThreadDlgPreparationBase* CDlgPrepKezResave::CreatePreparationThread()
{
    // The walk reads the option as "Set..." found it, so the box stays usable while it runs.
    GetWalkCheck().EnableWindow(TRUE);
    return new (std::nothrow) CVThreadKezResave(this);
}

void CDlgPrepKezResave::CreateOptionControls()
{
    m_chkForce.Create(L"Button", L"Force re-save if same/newer version", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                      ::DialogUnitsToPixels(6, 40, 174, 10), this, static_cast<UINT>(IDC_CB_FORCE));
    // The label and the filter are created hidden; OnApplyRecursive shows them while the walk is
    // on.
    m_stFilter.Create(L"Static", L"Filter filetypes:", WS_CHILD | SS_LEFT, ::DialogUnitsToPixels(8, 67, 60, 8), this,
                      static_cast<UINT>(IDC_ST_FILTER));
    m_ccbFilter.Create(WS_CHILD | WS_TABSTOP | WS_VSCROLL, ::DialogUnitsToPixels(65, 65, 176, 206), this,
                       static_cast<UINT>(IDC_CB_TYPE_FILTER));
}

BOOL CDlgPrepKezResave::OnInitDialog()
{
    m_vecLastIncluded.assign(1, kAnyType);
    m_vecLastExcluded.clear();
    m_mapTypes.clear();
    // The map has to be complete before the base initialisation, because FillTypeFilter takes the
    // names from it and would leave the list empty without them.
    for (const STypeEntry& type : kTypes)
        m_mapTypes.emplace(type.name, type.id);
    CDlgPreparationBase::OnInitDialog();
    // A selection of folders and projects only starts with the walk chosen; a hidden walk
    // option stays off.
    if (IsAllContainers() && !IsSuppressed()) {
        // Setting the check by code sends no click notification, so the handler is called
        // directly.
        GetWalkCheck().SetCheck(BST_CHECKED);
        OnApplyRecursive();
    }
    ResetTypeFilter();
    // The remembered lists must match the boxes just reset, or the first change by the user would
    // be judged wrongly.
    m_vecLastIncluded.assign(1, kAnyType);
    m_vecLastExcluded.clear();
    return TRUE;
}

void CDlgPrepKezResave::InitAreaAndOptions()
{
    CDlgPreparationBase::InitAreaAndOptions();
    FillTypeFilter();
}

void CDlgPrepKezResave::FillTypeFilter()
{
    // Names are added only to an empty list, so a repeated call does not duplicate them.
    if (m_ccbFilter.GetCount() == 0) {
        std::vector<std::wstring> names;
        names.reserve(m_mapTypes.size());
        for (const auto& [name, id] : m_mapTypes)
            names.push_back(name);
        // Sorted without regard to case, "Any type" comes first.
        std::stable_sort(names.begin(), names.end(), LessIgnoringCase);
        for (const std::wstring& name : names)
            m_ccbFilter.AddString(name.c_str());
    }
    // Without a folder or project in the selection there is nothing to search, so the filter has
    // no use.
    m_ccbFilter.EnableWindow(IsNoContainers() ? FALSE : TRUE);
    // The third state is what GetTypeFilter reads as 2, an excluded type.
    m_ccbFilter.m_bAllowThirdState = TRUE;
    ResetTypeFilter();
}

// Clears every box before checking "Any type", since the other order would clear that one too. The
// remembered lists are left alone; OnInitDialog and OnSelchangeTypeFilter set them afterwards.
void CDlgPrepKezResave::ResetTypeFilter()
{
    m_ccbFilter.CheckAll(0);
    const int any = m_ccbFilter.FindStringExact(-1, kAnyTypeName);
    if (any != CB_ERR)
        m_ccbFilter.SetCheck(any, 1);
    m_ccbFilter.Refresh();
}

// Replaces the contents of both lists. With IMAGE at 1 and FONT at 2 it gives included {49},
// excluded {51} and returns 1. A result of 0 does not mean an empty filter, as there may still be
// excluded types.
std::size_t CDlgPrepKezResave::GetTypeFilter(std::vector<unsigned int>& included,
                                             std::vector<unsigned int>& excluded) const
{
    included.clear();
    excluded.clear();
    const int count = m_ccbFilter.GetCount();
    for (int i = 0; i < count; ++i) {
        const int state = m_ccbFilter.GetCheck(i);
        if (state != 1 && state != 2)
            continue;
        std::wstring name;
        m_ccbFilter.GetLBText(i, name);
        const auto found = m_mapTypes.find(name);
        if (found == m_mapTypes.end())
            continue;
        (state == 1 ? included : excluded).push_back(static_cast<unsigned int>(found->second));
    }
    return included.size();
}

// Keeps "Any type" from standing beside other types. If it was alone and IMAGE is checked, it is
// unchecked and {49} remains; if {49} was set and "Any type" is checked, everything else is
// cleared. Clearing the last box or excluding "Any type" also falls back to "Any type" alone.
void CDlgPrepKezResave::OnSelchangeTypeFilter()
{
    std::vector<unsigned int> included;
    std::vector<unsigned int> excluded;
    GetTypeFilter(included, excluded);
    // The boxes show only the new state; the previous lists tell whether "Any type" was just added
    // or had been there before.
    const bool anyWasAlone =
        m_vecLastIncluded.size() == 1 && m_vecLastIncluded.front() == kAnyType && m_vecLastExcluded.empty();
    // An exclusion alone also replaces "Any type": excluding FONT leaves included empty and
    // excluded {51}, meaning everything but fonts.
    const bool otherExcluded =
        std::any_of(excluded.begin(), excluded.end(), [](unsigned int id) { return id != kAnyType; });
    bool changed = false;
    if ((Contains(included, kAnyType) && !anyWasAlone) || (included.empty() && excluded.empty()) ||
        Contains(excluded, kAnyType)) {
        ResetTypeFilter();
        included.assign(1, kAnyType);
        excluded.clear();
        changed = true;
    } else if (anyWasAlone && (included.size() > 1 || otherExcluded)) {
        const int any = m_ccbFilter.FindStringExact(-1, kAnyTypeName);
        if (any != CB_ERR)
            m_ccbFilter.SetCheck(any, 0);
        included.erase(std::remove(included.begin(), included.end(), kAnyType), included.end());
        changed = true;
    }
    // Stores the lists after the correction, so that they agree with the boxes at the next change.
    m_vecLastIncluded = std::move(included);
    m_vecLastExcluded = std::move(excluded);
    if (changed)
        m_ccbFilter.Refresh();
}

void CDlgPrepKezResave::OnApplyRecursive()
{
    // The common part shows "Auto continue" unchecked with the option, hides it without, and
    // grows or shrinks the dialog by the progress group.
    OnClickedCbApplyToSubfoldersAndObjects();
    // Read after the common part has dealt with the click. Without the walk the filter has no
    // effect, so it is hidden.
    const int show = IsWalkOn() ? SW_SHOW : SW_HIDE;
    m_stFilter.ShowWindow(show);
    m_ccbFilter.ShowWindow(show);
}

// The walk option's click ends here with TRUE because OnApplyRecursive already calls the common
// handler itself.
BOOL CDlgPrepKezResave::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const UINT code = HIWORD(wParam);
    if (id == IDC_CB_SEARCH_SUBFOLDERS && code == kClicked) {
        OnApplyRecursive();
        return TRUE;
    }
    if (id == IDC_CB_TYPE_FILTER && code == CBN_SELCHANGE) {
        OnSelchangeTypeFilter();
        return TRUE;
    }
    return CDlgPreparationBase::OnCommand(wParam, lParam);
}

// The test against 0 keeps WM_NULL from being taken for a thread message should the thread's id be
// 0.
LRESULT CDlgPrepKezResave::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only positions, texts and the end come from the thread; anything else is dropped.
    if (message != 0 && message == GetThreadMessageId() && (wParam < kThreadSetPos || wParam > kThreadFinished))
        return 0;
    return CDlgPreparationBase::WindowProc(message, wParam, lParam);
}

void CDlgPrepKezResave::WriteChosenValue()
{
    // Emptied first, so that a second start does not keep types from the one before.
    m_setIncludedTypes.clear();
    m_setExcludedTypes.clear();
    const bool walk = IsWalkChosen();
    m_bWalkChosen = walk;
    if (walk) {
        std::vector<unsigned int> included;
        std::vector<unsigned int> excluded;
        GetTypeFilter(included, excluded);
        for (const unsigned int id : excluded)
            m_setExcludedTypes.insert(static_cast<unsigned short>(id));
        // "Any type" alone is stored as an empty set, which IsTypeWanted reads as no restriction;
        // storing its id would let only that id through.
        if (!(included.size() == 1 && included.front() == kAnyType))
            for (const unsigned int id : included)
                m_setIncludedTypes.insert(static_cast<unsigned short>(id));
    }
    if (m_pForceResave)
        *m_pForceResave = m_chkForce.GetCheck() == BST_CHECKED;
}

// An exclusion is tested first and wins. With included {49}, type 49 passes and 51 does not; with
// only excluded {51}, everything except 51 passes. Without the walk the filter is ignored.
bool CDlgPrepKezResave::IsTypeWanted(unsigned int type) const
{
    if (!m_bWalkChosen)
        return true;
    const auto id = static_cast<unsigned short>(type);
    if (m_setExcludedTypes.count(id) != 0)
        return false;
    return m_setIncludedTypes.empty() || m_setIncludedTypes.count(id) != 0;
}

// The null connection makes AddRegisteredRow read the file through the server's own connection.
bool CDlgPrepKezResave::RegisterSelectedRow(CRowFiles* row, bool)
{
    return AddRegisteredRow(row, nullptr);
}

// Fails when the common registration refuses the row, the server id lies outside 1 to 254 or the
// server is not found. The version is extra information: a file that cannot be opened still counts
// as registered, only without the version column.
bool CDlgPrepKezResave::AddRegisteredRow(CRowFiles* row, CKezDbI* connection)
{
    if (!CDlgPreparationBase::AddRegisteredRow(row, false))
        return false;
    const std::uint16_t serverId = row->GetServerIndex();
    if (serverId < 1 || serverId > 254)
        return false;
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    CKezDbI* server = servers ? servers->GetServer(serverId) : nullptr;
    if (!server)
        return false;
    CVDBFile file(connection ? connection : server);
    if (file.Open(row->GetUUID(), CVDBFile::eOpenRead, -1, nullptr, 0) != 0)
        return true;
    // Kept in a variable for as long as the application name taken from it is in use.
    const CVersionTag tag = file.GetVersion();
    const char* application = tag.GetAppName();
    // A version number of another application could not be compared with the renderer's, so such a
    // row gets no column.
    if (application && std::strcmp(application, kez::renderer::kApplicationName) == 0)
        row->SetOrAddColumn<DBVERSION>(kez::renderer::kColVersionBeforeSave, tag.GetAppVersion());
    return true;
}
