/*
 * Searches the server for objects referenced by the selection, lists them and shows what will
 * replace the selected one. OnSetActive starts a search unless the last one had the same type and
 * Common choice. A status thread polls the search and adds result threads, which queue rows in
 * m_pendingRows; posted messages let the UI thread move them into the list. m_threadsMutex guards
 * the thread count and the end flags, m_rowsMutex the queue. When the status thread and the result
 * threads are through, one finish message leads to sorting, buttons and selection.
 */
#include "gui/tools/replacerefs/ReplaceReferencesWizardPage2.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFilesForVListCtrlHelper.h"
#include "base/platform/kezdbi/VDBSearchEx.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/GdiDefs.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/tools/replacerefs/KezDropTargetReplaceReferencesWizardPage2LcReferences.h"
#include "gui/tools/replacerefs/ReplaceReferencesWizardSheet.h"
#include "gui/tools/replacerefs/WizardPageLayout.h"

#include <new>

namespace {

using WizardPage2 = CReplaceReferencesWizardPage2;

// The message map routes the commands as one range from kCmdRemoveReplacement to
// kCmdPropertiesOfOriginal. A new entry needs an id inside that range, and a case in
// IsListCommandEnabled and in OnPopupLcReferences.
const bool s_referencesMenuRegistered = kez::ui::RegisterMenuTemplate(
    WizardPage2::kMenuResource,
    {kez::ui::MenuPopup(
        L"Popup CReplaceReferencesWizardPage2 LcReferences",
        {
            kez::ui::MenuItem(WizardPage2::kCmdRemoveReplacement, L"&Remove replacement"),
            kez::ui::MenuItem(WizardPage2::kCmdRemoveAllReplacements, L"Remove &all replacements"),
            kez::ui::MenuSeparator(),
            kez::ui::MenuItem(WizardPage2::kCmdPropertiesOfReplacement, L"Pr&operties of replacement..."),
            kez::ui::MenuItem(WizardPage2::kCmdPropertiesOfOriginal, L"&Properties of original..."),
        })});

constexpr int kImageSize = 64;

std::wstring Quoted(const std::wstring& text)
{
    return L"'" + text + L"'";
}

// True if at least one bit of the flag is set in the request: request 5 and flag 4 give true,
// request 5 and flag 2 give false.
bool Asked(std::uint32_t request, std::uint32_t flag)
{
    return (request & flag) != 0;
}

} // namespace

// Both messages are posted by worker threads. This one carries the page's address in wParam, which
// OnSearchFinished checks; the other carries nothing, as the rows wait in m_pendingRows.
const UINT CReplaceReferencesWizardPage2::m_stcuiSearchFinished = kez::win::RegisterWindowMessageOwned(
    L"KezReplaceReferencesWizardPage2SearchFinished", kez::win::EParamOwner::None, nullptr);
const UINT CReplaceReferencesWizardPage2::m_stcuiRowsFound = kez::win::RegisterWindowMessageOwned(
    L"CReplaceReferencesWizardPage2::m_stcuiRowsFound", kez::win::EParamOwner::None, nullptr);

// ---- The list's rows ----

CReplaceReferencesWizardPage2::CReferenceRow::CReferenceRow(unsigned short serverIndex, const GUID& uuid,
                                                            const std::wstring& name, unsigned short type,
                                                            std::uint64_t size)
    : CRowFilesForVListCtrlI(serverIndex, uuid, name, type, size, false)
{
    // A new row counts as not replaced, and the By column says so from the start.
    AddColumn(kColumnBy, std::wstring(kNoReplacementText));
}

CReplaceReferencesWizardPage2::CReferenceRow::CReferenceRow(const CReferenceRow& other) : CRowFilesForVListCtrlI(other)
{
    // The copy gets a replacement of its own.
    RemoveValue(kColumnReplacement);
    // A deep copy: both rows own a replacement, so clearing one row's replacement leaves the
    // other's column pointing at a live object.
    if (other.m_replacement) {
        m_replacement = std::make_unique<CRowFilesForVListCtrlI>(*other.m_replacement);
        SetOrAddHolder(kColumnReplacement, ADp<CRow>(m_replacement.get()));
    }
}

CReplaceReferencesWizardPage2::CReferenceRow::~CReferenceRow()
{
    // The members are destroyed after this body but before the base class. Without this line the
    // base would still hold a column value that points to the freed replacement.
    RemoveValue(kColumnReplacement);
}

CRow* CReplaceReferencesWizardPage2::CReferenceRow::CreateNew() const
{
    // An empty row of the same server, with a blank UUID and name. Clone is the method that keeps
    // the contents and the replacement.
    return new CReferenceRow(GetServerIndex(), CUUID(), L"", 0, 0);
}

CRow* CReplaceReferencesWizardPage2::CReferenceRow::Clone() const
{
    return new CReferenceRow(*this);
}

// Takes ownership of the replacement and shows its name in the By column. The old one is cleared
// first, so null simply leaves the row without a replacement.
void CReplaceReferencesWizardPage2::CReferenceRow::SetReplacement(std::unique_ptr<CRowFilesForVListCtrlI> replacement)
{
    ClearReplacement();
    if (!replacement)
        return;
    m_replacement = std::move(replacement);
    SetOrAddColumn(kColumnBy, m_replacement->GetName().GetText());
    // The column value points to the object that m_replacement owns, so it must go whenever
    // m_replacement is reset or exchanged.
    SetOrAddHolder(kColumnReplacement, ADp<CRow>(m_replacement.get()));
}

void CReplaceReferencesWizardPage2::CReferenceRow::ClearReplacement()
{
    // The column value goes before the object it points to; the other way round the row would hold
    // a dangling pointer for a moment.
    RemoveValue(kColumnReplacement);
    m_replacement.reset();
    SetOrAddColumn(kColumnBy, std::wstring(kNoReplacementText));
}

// ---- The page ----

BEGIN_MESSAGE_MAP(CReplaceReferencesWizardPage2, CReplaceReferencesWizardPageBase)
ON_REGISTERED_MESSAGE(CReplaceReferencesWizardPage2::m_stcuiSearchFinished,
                      &CReplaceReferencesWizardPage2::OnSearchFinished)
ON_REGISTERED_MESSAGE(CReplaceReferencesWizardPage2::m_stcuiRowsFound, &CReplaceReferencesWizardPage2::OnRowsFound)
ON_COMMAND(CReplaceReferencesWizardPage2::IDC_PB_REMOVE_REPLACEMENT,
           &CReplaceReferencesWizardPage2::OnPbRemoveReplacement)
ON_NOTIFY(LVN_ITEMCHANGED, CReplaceReferencesWizardPage2::IDC_LC_REFERENCES,
          &CReplaceReferencesWizardPage2::OnItemchangedLcReferences)
ON_NOTIFY(NM_DBLCLK, CReplaceReferencesWizardPage2::IDC_LC_REFERENCES,
          &CReplaceReferencesWizardPage2::OnDblclkLcReferences)
ON_NOTIFY(NM_RCLICK, CReplaceReferencesWizardPage2::IDC_LC_REFERENCES,
          &CReplaceReferencesWizardPage2::OnRclickLcReferences)
ON_COMMAND_RANGE(CReplaceReferencesWizardPage2::kCmdRemoveReplacement,
                 CReplaceReferencesWizardPage2::kCmdPropertiesOfOriginal,
                 &CReplaceReferencesWizardPage2::OnPopupLcReferences)
ON_UPDATE_COMMAND_UI_RANGE(CReplaceReferencesWizardPage2::kCmdRemoveReplacement,
                           CReplaceReferencesWizardPage2::kCmdPropertiesOfOriginal,
                           &CReplaceReferencesWizardPage2::OnUpdatePopupLcReferences)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CReplaceReferencesWizardPage2::CReplaceReferencesWizardPage2() : CReplaceReferencesWizardPageBase(IDD)
{
    (void)s_referencesMenuRegistered;
    m_strCaption = L"Replace references wizard 2";
    m_rcInitial = ::DialogUnitsToPixels(0, 0, kPageWidth, kPageHeight);
    m_psp.dwFlags |= PSP_HIDEHEADER;
    m_psp.dwFlags &= ~PSP_HASHELP;
}

CReplaceReferencesWizardPage2::~CReplaceReferencesWizardPage2()
{
    // The threads use the search object: they end first.
    StopSearchThreads();
    m_pSearch.reset();
}

void CReplaceReferencesWizardPage2::CreateControls()
{
    CreateControl(m_stIntro, *this, L"Static",
                  L"Before you can proceed, you now have to drag'n'drop an object onto a reference displayed in the "
                  L"list below. Use the explorer to find the object you want as replacement and drag it over a "
                  L"reference in the list.",
                  SS_LEFT, 0, 7, 7, 296, 26);
    CreateControl(m_stNote, *this, L"Static",
                  L"Note: you may only drop an object onto a reference in the list with the same type.\nYou also may "
                  L"only drop an object here that is located on the same server.",
                  SS_LEFT, 0, 7, 35, 296, 18);
    // With LVS_OWNERDATA the control stores no items of its own and knows only a count, which
    // TakeFoundRows and OnSearchFinished pass to it. LVS_SINGLESEL fits the detail area, which
    // shows one row.
    CreateControl(m_LcReferences, *this, L"SysListView32", L"",
                  WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                  IDC_LC_REFERENCES, 7, 57, 200, 201);
    CreateControl(m_stReferenceLabel, *this, L"Static", L"Reference:", SS_LEFT, IDC_ST_REFERENCE_LABEL, 213, 57, 90, 9);
    CreateControl(m_stReferenceName, *this, L"Static", L"<reference>", SS_LEFT | SS_ENDELLIPSIS | SS_NOPREFIX,
                  IDC_ST_REFERENCE_NAME, 213, 67, 90, 18);
    CreateControl(m_stReferenceIcon, *this, L"Static", L"", SS_BITMAP, IDC_ST_REFERENCE_ICON, 213, 87, 90, 45);
    CreateControl(m_stReplacementLabel, *this, L"Static", L"will be replaced by:", SS_LEFT, IDC_ST_REPLACEMENT_LABEL,
                  213, 137, 90, 9);
    CreateControl(m_stReplacementName, *this, L"Static", L"<replacement>", SS_LEFT | SS_ENDELLIPSIS | SS_NOPREFIX,
                  IDC_ST_REPLACEMENT_NAME, 213, 147, 90, 18);
    CreateControl(m_stReplacementIcon, *this, L"Static", L"", SS_BITMAP, IDC_ST_REPLACEMENT_ICON, 213, 167, 90, 45);
    CreateControl(m_pbRemoveReplacement, *this, L"Button", L"Remove Repl.", WS_TABSTOP | WS_DISABLED,
                  IDC_PB_REMOVE_REPLACEMENT, 213, 244, 90, 14);
}

void CReplaceReferencesWizardPage2::DoDataExchange(CDataExchange* pDX)
{
    // The controls are made with the page's window and bound by their members.
    CReplaceReferencesWizardPageBase::DoDataExchange(pDX);
}

void CReplaceReferencesWizardPage2::DefineColumns()
{
    // The type columns look names up by server index, so "no server" is mapped to index 0 for
    // them.
    const std::uint16_t server = m_usServerId == CRowFiles::kNoServer ? 0 : m_usServerId;
    const SVListCtrlColumn common;
    // Holds the settings the three columns share, among them left alignment, "N/A" for missing
    // values and the default background colour taken from a default-constructed column.
    const auto column = [&common](std::int32_t id, const wchar_t* name, std::uint32_t width, bool removable,
                                  const KezAD::ADTexterBase& texter, const KezAD::ADLesserBase& lesser) {
        return SVListCtrlColumn(id, name, width, SVListCtrlColumn::kAlignLeft, removable,
                                SVListCtrlColumnADInfo(texter, KezAD::ADTexterNull(L"N/A"), L"N/A"),
                                SVListCtrlColumnNullInfo(lesser, KezAD::GetGlobalDefaultNullLesser()), false, 0, false,
                                common.m_uiBackgroundColor, true, true, true);
    };
    const ADLesser<CTextWithUShort, ADLesserDataCaseRegarding> nameOrder(ADLesserDataCaseRegarding(true));
    const ADTexter<unsigned short, ADTexterDataTypeNameFromId> typeText{ADTexterDataTypeNameFromId(server)};
    const ADLesser<unsigned short, ADLesserDataTypeNameFromId> typeOrder{ADLesserDataTypeNameFromId(server)};
    CVListCtrl::ColumnDefinitions columns;
    columns.emplace_back(CRowFiles::eColName,
                         column(CRowFiles::eColName, L"Replace", 120, false, KezAD::GetPlainTexter(), nameOrder));
    columns.emplace_back(kColumnBy,
                         column(kColumnBy, L"By", 120, false, KezAD::GetPlainTexter(), KezAD::GetPlainLesser()));
    // The type column holds an id. Its texter and its lesser both go through the type's name, so
    // sorting follows the text the user sees and not the number. It takes the remaining width and
    // is the one column that can be removed.
    columns.emplace_back(CRowFiles::eColType,
                         column(CRowFiles::eColType, L"Type", SVListCtrlColumn::kWidthFill, true, typeText, typeOrder));
    m_LcReferences.SetColumns(columns);
    m_LcReferences.DisplayAllColumns();
    m_LcReferences.SortByColumn(CRowFiles::eColName, false, false, false, true);
}

BOOL CReplaceReferencesWizardPage2::OnInitDialog()
{
    CreateControls();
    CReplaceReferencesWizardPageBase::OnInitDialog();
    // The server id has to be known before DefineColumns below, and PrepareSearch later uses it to
    // find the server.
    if (CReplaceReferencesWizardSheet* sheet = GetSheet())
        m_usServerId = sheet->GetServerId();

    CDC dc;
    // The comparison is strict: a depth of 24 or 32 gives ILC_COLOR32, while 16 gives 24-bit
    // colour with a mask.
    const UINT depth = dc.GetDeviceCaps(BITSPIXEL) > 16 ? ILC_COLOR32 : (ILC_COLOR24 | ILC_MASK);
    m_ilReference.Create(kImageSize, kImageSize, depth, 0, 0);
    m_ilReplacement.Create(kImageSize, kImageSize, depth, 0, 1);

    m_LcReferences.SetExtendedStyle(m_LcReferences.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    DefineColumns();

    m_bDropTargetRegistered =
        RegisterDropTarget(&m_LcReferences, CKezDropTargetReplaceReferencesWizardPage2LcReferences());
    // A failed registration is reported but does not stop the page; the list and the search work
    // without the drop target.
    if (!m_bDropTargetRegistered)
        AfxMessageBox(L"CReplaceReferencesWizardPage2::OnInitDialog: m_LcReferences could not be registered as a valid "
                      L"drop-target!",
                      MB_OK | MB_TOPMOST);

    m_pbRemoveReplacement.ShowWindow(SW_HIDE);
    // Replaces the "<reference>" and "<replacement>" placeholders that CreateControls put into the
    // detail area.
    ClearDetailArea();
    return TRUE;
}

void CReplaceReferencesWizardPage2::OnDestroy()
{
    // The drop target and the detail area are released while the list and the static controls
    // still have their windows, so this comes before the base class's OnDestroy.
    RevokeDropTarget(&m_LcReferences);
    m_bDropTargetRegistered = false;
    ClearDetailArea();
    {
        // From here on no result thread is added and no finish message is posted to the closing
        // window. There is no wait for the threads here; the destructor does that through
        // StopSearchThreads.
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        m_bStopping = true;
        SetEvent(m_rendezVous.GetStopEvent());
    }
    CReplaceReferencesWizardPageBase::OnDestroy();
}

void CReplaceReferencesWizardPage2::OnPbRemoveReplacement() {}

// ---- Activation and the search ----

void CReplaceReferencesWizardPage2::SetButtonsByReplacements()
{
    CReplaceReferencesWizardSheet* sheet = GetSheet();
    if (!sheet)
        return;
    // Finish is enabled only when there is something to replace; a null map counts as an empty
    // one.
    const CRowFilesReplacementMap* map = sheet->GetReplacements();
    sheet->SetWizardButtons(map && !map->empty() ? (PSWIZB_BACK | PSWIZB_FINISH)
                                                 : (PSWIZB_BACK | PSWIZB_DISABLEDFINISH));
}

BOOL CReplaceReferencesWizardPage2::OnSetActive()
{
    CReplaceReferencesWizardSheet* sheet = GetSheet();
    if (!sheet)
        return CReplaceReferencesWizardPageBase::OnSetActive();
    // Going back and forward again without changing a choice keeps the found rows and the
    // replacements. m_pSearch is tested first, because before the first search the two remembered
    // values mean nothing.
    if (m_pSearch && sheet->GetReferenceType() == m_usSearchedType && sheet->GetCommon() == m_bSearchedCommon) {
        SetButtonsByReplacements();
        return CReplaceReferencesWizardPageBase::OnSetActive();
    }
    m_usSearchedType = sheet->GetReferenceType();
    m_bSearchedCommon = sheet->GetCommon();
    // Finish stays disabled during the search; OnSearchFinished sets the buttons anew.
    sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_DISABLEDFINISH);
    // Shown and painted now, because the preparation and the start below run before this handler
    // returns.
    ShowWindow(SW_SHOW);
    UpdateWindow();
    switch (PrepareSearch()) {
    case EPrepared::eReady:
        // StartSearch has told the user about a failure itself, so StartFailed is called only for
        // eNoServer below. FALSE refuses the activation.
        if (!StartSearch())
            return FALSE;
        break;
    case EPrepared::eNoServer:
        StartFailed();
        return FALSE;
    case EPrepared::eNothingAdded:
        break;
    }
    return CReplaceReferencesWizardPageBase::OnSetActive();
}

// Brings page and search object into a clean state and loads the filter, but starts nothing. A
// missing server and a failed allocation both give eNoServer; a missing sheet, or a selection
// without rows, gives eNothingAdded.
CReplaceReferencesWizardPage2::EPrepared CReplaceReferencesWizardPage2::PrepareSearch()
{
    CWaitCursor wait;
    CReplaceReferencesWizardSheet* sheet = GetSheet();
    if (!sheet)
        return EPrepared::eNothingAdded;
    if (m_pSearch) {
        // The threads end before the list is emptied; otherwise rows of the old search could turn
        // up among those of the new one. The replacements go too, as they belong to the rows
        // deleted here.
        StopSearchThreads();
        sheet->ClearReplacements();
        m_LcReferences.DeleteAllRows();
        ClearDetailArea();
        m_LcReferences.Invalidate();
    } else {
        CKezDbServer* server = CKezDbServers::Instance()->GetServer(m_usServerId);
        if (!server) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"the wizard's server is not connected", true);
            return EPrepared::eNoServer;
        }
        m_pSearch.reset(new (std::nothrow) CVDBSearchEx(server));
        if (!m_pSearch) {
            KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", false);
            return EPrepared::eNoServer;
        }
    }
    m_rendezVous.RemoveAllThreads();

    m_pSearch->ClearFilter();
    std::size_t added = 0;
    for (std::size_t i = 0; i < sheet->GetValidCount(); ++i) {
        const CRowFiles* row = sheet->GetValidRow(i);
        if (!row)
            continue;
        // The first UUID is added without an operator, the later ones with 1 for Common and 0
        // otherwise. Three rows with Common give AddUUID(a), AddUUID(1, b), AddUUID(1, c). The
        // test uses the count of added rows and not i, so a null row at the start does not shift
        // this.
        if (added == 0)
            m_pSearch->AddUUID(row->GetUUID());
        else
            m_pSearch->AddUUID(sheet->GetCommon() ? 1 : 0, row->GetUUID());
        ++added;
    }
    if (added == 0)
        return EPrepared::eNothingAdded;
    // Clicks on the header must not sort while rows are still coming in; OnSearchFinished turns
    // this on again. It stands after the early return because no finish message would follow
    // there.
    m_LcReferences.SetSortOnHeaderClick(false);
    m_pSearch->SetType(sheet->GetReferenceType());
    m_pSearch->SetLinkType(CVDBSearchEx::eLinkTypeReferences);
    return EPrepared::eReady;
}

void CReplaceReferencesWizardPage2::StartFailed()
{
    AfxMessageBox(L"The server is not available anymore!\nThe dialog will now be automatically closed!", MB_OK);
    // Posted so that the sheet closes only after the activation that led here has returned.
    if (CReplaceReferencesWizardSheet* sheet = GetSheet())
        sheet->PostMessage(WM_CLOSE, 0, 0);
}

// Starts the search and then the status thread that watches it. If either fails, the search is
// cancelled, the user is told and the sheet is closed.
bool CReplaceReferencesWizardPage2::StartSearch()
{
    CWaitCursor wait;
    // Read here, on the UI thread that owns the list's columns, for the result threads.
    m_eFilePoolRequest =
        CRowFilesForVListCtrlHelper::GetFilePoolRequestFromShownColumns(m_LcReferences, nullptr, nullptr, nullptr);
    m_itemCountSteps.clear();
    bool started = m_pSearch && m_pSearch->Start();
    if (started) {
        // The flags are reset and the thread is added under one lock. The new thread needs the
        // same lock to change a flag, so it cannot get ahead of the reset.
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        // Kept for the worker threads, which post their messages to this handle.
        m_hPage = GetSafeHwnd();
        m_nResultThreadsRunning = 0;
        m_bStatusEnded = false;
        m_bFinishedPosted = false;
        m_bFinishedHandled = false;
        m_bStopping = false;
        started = m_rendezVous.AddThread(&MonitorSearchStaticThreadMethod, false, reinterpret_cast<DWORD_PTR>(this),
                                         "ReplRefsStatus");
        if (started)
            ++m_nSearchesStarted;
    }
    if (!started) {
        // Start may have succeeded with only the thread missing, so the search is cancelled in
        // both cases.
        if (m_pSearch)
            m_pSearch->Cancel();
        StartFailed();
    }
    return started;
}

// Ends the current search and returns once its threads are gone: stop signal, cancel, wait, then
// disposal of the rows nobody took. Called by the UI thread before a new search and by the
// destructor.
void CReplaceReferencesWizardPage2::StopSearchThreads()
{
    {
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        // From here on no thread is added.
        m_bStopping = true;
        SetEvent(m_rendezVous.GetStopEvent());
    }
    if (m_pSearch)
        m_pSearch->Cancel();
    // m_threadsMutex must be free here, since a result thread takes it to count itself out and
    // would otherwise never end. The threads post their messages and do not send them, so they do
    // not wait for the UI thread that is blocked here.
    m_rendezVous.WaitForAllThreads(INFINITE);
    m_rendezVous.RemoveAllThreads();
    std::vector<CReferenceRow*> left;
    {
        // These rows were queued but never reached the list, so this is the place that frees them.
        // Clearing the flag lets the next search post its first rows message.
        std::lock_guard<std::mutex> lock(m_rowsMutex);
        left.swap(m_pendingRows);
        m_bRowsPosted = false;
    }
    for (CReferenceRow* row : left)
        delete row;
}

bool CReplaceReferencesWizardPage2::IsStopRequested() const
{
    // A timeout of 0 only looks at the event and returns at once.
    return WaitForSingleObject(m_rendezVous.GetStopEvent(), 0) == WAIT_OBJECT_0;
}

// True only after the UI thread has handled the finish message, which is later than the end of the
// threads. StartSearch sets it back to false.
bool CReplaceReferencesWizardPage2::IsSearchFinished() const
{
    std::lock_guard<std::mutex> lock(m_threadsMutex);
    return m_bFinishedHandled;
}

// The caller holds m_threadsMutex. That makes the test of m_bStopping and the adding one step, so
// StopSearchThreads cannot begin its wait in between and miss a thread.
bool CReplaceReferencesWizardPage2::AddResultThreadLocked()
{
    if (m_bStopping || IsStopRequested())
        return false;
    // Counted before the thread exists, so that the count is never too low for a running thread; a
    // failed start takes it back.
    ++m_nResultThreadsRunning;
    if (!m_rendezVous.AddThread(&FillSearchResultStaticThreadMethod, false, reinterpret_cast<DWORD_PTR>(this),
                                "ReplRefsResult")) {
        --m_nResultThreadsRunning;
        return false;
    }
    return true;
}

// The caller holds m_threadsMutex. Both the status thread and the result threads call this at
// their end, and whoever is last posts. With two result threads left when the status thread ends,
// the count goes 2, 1, 0, and the second of them sends the message.
void CReplaceReferencesWizardPage2::PostFinishedIfLastLocked()
{
    if (!m_bStatusEnded || m_nResultThreadsRunning != 0 || m_bFinishedPosted || m_bStopping || IsStopRequested())
        return;
    // The flag takes the result of the post, so it stays false if the message could not be queued.
    m_bFinishedPosted = ::PostMessageW(m_hPage, m_stcuiSearchFinished, reinterpret_cast<WPARAM>(this), 0) != FALSE;
}

unsigned CReplaceReferencesWizardPage2::MonitorSearchStaticThreadMethod(void* pRecord)
{
    auto* record = static_cast<RendezVous::CBaseThread*>(pRecord);
    // The thread's parameter is the bare address of the page. It stays valid because the page's
    // destructor waits for the threads.
    auto* page = record ? reinterpret_cast<CReplaceReferencesWizardPage2*>(record->GetParam()) : nullptr;
    if (!page) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"the status thread has no page", true);
        return 1;
    }
    page->MonitorSearch();
    return 0;
}

// Loop of the status thread: look for results, hand them to a new result thread, wait for kPollMs
// or the stop event, then ask whether the search is done. Results can arrive between the look and
// the question, so there is one more look after the loop.
void CReplaceReferencesWizardPage2::MonitorSearch()
{
    const HANDLE stop = m_rendezVous.GetStopEvent();
    for (;;) {
        if (IsStopRequested())
            return;
        int progress = 0;
        if (m_pSearch->Status(&progress) == -1) {
            // The search failed: a result thread still running tells the end.
            std::lock_guard<std::mutex> lock(m_threadsMutex);
            m_bStatusEnded = true;
            return;
        }
        if (m_pSearch->IsResultAvailable()) {
            std::lock_guard<std::mutex> lock(m_threadsMutex);
            AddResultThreadLocked();
        }
        // Waiting on the stop event instead of sleeping lets a stop end the pause at once.
        if (WaitForSingleObject(stop, kPollMs) == WAIT_OBJECT_0)
            return;
        if (m_pSearch->IsDone())
            break;
    }
    std::lock_guard<std::mutex> lock(m_threadsMutex);
    // What the search found after the last poll.
    if (m_pSearch->IsResultAvailable())
        AddResultThreadLocked();
    // Set before the call below, which posts nothing while this is false. If a result thread was
    // just added, the count is above 0 and that thread posts later.
    m_bStatusEnded = true;
    PostFinishedIfLastLocked();
}

unsigned CReplaceReferencesWizardPage2::FillSearchResultStaticThreadMethod(void* pRecord)
{
    auto* record = static_cast<RendezVous::CBaseThread*>(pRecord);
    auto* page = record ? reinterpret_cast<CReplaceReferencesWizardPage2*>(record->GetParam()) : nullptr;
    if (!page) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"the result thread has no page", true);
        return 1;
    }
    page->FillSearchResult();
    return 0;
}

// Body of a result thread: fetches records as long as EnumResult reports more than 0.
// AddSearchResult turns them into rows.
void CReplaceReferencesWizardPage2::FillSearchResult()
{
    while (!IsStopRequested() && m_pSearch->EnumResult(&AddSearchResult, this, m_eFilePoolRequest.load()) > 0) {
    }
    std::lock_guard<std::mutex> lock(m_threadsMutex);
    // Runs after a stop as well, so the count stays right on both ways out of the loop.
    --m_nResultThreadsRunning;
    PostFinishedIfLastLocked();
}

// Called by EnumResult on a result thread, so it must not touch the list. It builds the row, fills
// in the requested columns and queues it. It returns false on a stop or when memory runs out; a
// null record is passed over with true.
bool CReplaceReferencesWizardPage2::AddSearchResult(const char*, const VDBFD* record, void* userData)
{
    auto* page = static_cast<CReplaceReferencesWizardPage2*>(userData);
    if (!page) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"the search result has no page", true);
        return false;
    }
    if (page->IsStopRequested())
        return false;
    if (!record)
        return true;
    auto* row = new (std::nothrow) CReferenceRow(page->m_usServerId, record->uuid,
                                                 kez::utils::NarrowToWide(record->name), record->type, record->size);
    if (!row) {
        KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", false);
        return false;
    }
    // StartSearch derived these bits from the shown columns. The values below are added only when
    // asked for, so a row carries no data for columns that are not displayed.
    const std::uint32_t request = page->m_eFilePoolRequest.load();
    const auto user = [](std::uint32_t id) { return static_cast<unsigned short>(id); };
    if (Asked(request, eRequestDateModified))
        row->AddDateModified(CTimeVQZA(record->dateModified));
    if (Asked(request, eRequestModifiedBy))
        row->AddModifiedBy(user(record->modifiedBy), false);
    if (Asked(request, eRequestDateCreated))
        row->AddDateCreated(CTimeVQZA(record->dateCreated));
    if (Asked(request, eRequestDateExpiration))
        row->AddExpirationDate(CTimeVQZA(record->dateExpiration));
    if (Asked(request, eRequestOwner))
        row->AddOwnedBy(user(record->owner), false);
    if (Asked(request, eRequestCheckedOutBy))
        row->SetOrAddCheckedOutBy(user(record->checkedOutBy), false);
    if (Asked(request, eRequestLockedBy))
        row->SetOrAddLockedBy(user(record->lockedBy), false);
    if (Asked(request, eRequestAccessRights))
        row->AddAccessRights(record->accessRights);
    if (Asked(request, eRequestFolderLinks))
        row->AddFolderLinks(record->folderLinks);
    if (Asked(request, eRequestFileLinks))
        row->AddFileLinks(record->fileLinks);
    if (Asked(request, eRequestReferences))
        row->AddReferences(record->references);
    if (Asked(request, eRequestChecksum))
        row->AddChecksum(record->checksum);
    if (Asked(request, eRequestOriginalChecksum))
        row->AddOriginalFileChecksum(record->GetOriginalFileCheckSum());

    // Several result threads can arrive here at once. The row is complete before it enters the
    // queue, because the UI thread may take it as soon as the lock is free.
    std::lock_guard<std::mutex> lock(page->m_rowsMutex);
    page->m_pendingRows.push_back(row);
    // One waiting message is enough for many rows: three rows queued before the UI thread reacts
    // cause one post, and the first row after that causes the next. If the post fails, the flag
    // stays false and the next row tries again.
    if (!page->m_bRowsPosted)
        page->m_bRowsPosted = ::PostMessageW(page->m_hPage, m_stcuiRowsFound, 0, 0) != FALSE;
    return true;
}

LRESULT CReplaceReferencesWizardPage2::OnRowsFound(WPARAM, LPARAM)
{
    TakeFoundRows();
    return 0;
}

// Moves the queued rows into the list, on the UI thread. With an empty queue it does nothing, so a
// late message does no harm.
void CReplaceReferencesWizardPage2::TakeFoundRows()
{
    std::vector<CReferenceRow*> rows;
    {
        // The swap keeps the lock short, so the result threads need not wait while rows are
        // inserted. The flag is cleared under the same lock; otherwise a row queued in between
        // would find it still set and send no message.
        std::lock_guard<std::mutex> lock(m_rowsMutex);
        rows.swap(m_pendingRows);
        m_bRowsPosted = false;
    }
    for (CReferenceRow* row : rows) {
        // A row the list refuses still belongs to this method and is deleted. An accepted row
        // stays with the list.
        if (!m_LcReferences.InsertRow(row, false)) {
            delete row;
            continue;
        }
        const std::size_t count = m_LcReferences.GetRowCount();
        // The control learns the new count only at multiples of kItemCountStep, which spares it an
        // update for every row. OnSearchFinished passes on the remainder.
        if (count % kItemCountStep == 0) {
            m_LcReferences.SetItemCountEx(static_cast<int>(count), LVSICF_NOINVALIDATEALL);
            m_itemCountSteps.push_back(count);
        }
    }
}

// Completes the list once the threads are through: last rows, buttons, final count, sorting and
// selection. If nothing was found, it tells the user why and either closes the wizard or returns
// to the first page.
LRESULT CReplaceReferencesWizardPage2::OnSearchFinished(WPARAM wParam, LPARAM)
{
    if (wParam != reinterpret_cast<WPARAM>(this))
        return 0;
    {
        // A message of an earlier search, or a second one, changes nothing.
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        if (!m_bFinishedPosted || m_bFinishedHandled)
            return 0;
        m_bFinishedHandled = true;
    }
    ++m_nSearchesFinished;
    // The last rows may still be queued, for example after a failed rows message, so they are
    // fetched before anything is counted.
    TakeFoundRows();
    SetButtonsByReplacements();
    const std::size_t count = m_LcReferences.GetRowCount();
    // Rows beyond the last multiple of kItemCountStep become visible only with this exact count.
    m_LcReferences.SetItemCountEx(static_cast<int>(count), LVSICF_NOINVALIDATEALL);
    m_itemCountSteps.push_back(count);
    m_LcReferences.Sort(false);
    m_LcReferences.SetSortOnHeaderClick(true);
    m_LcReferences.SetRedraw(TRUE);
    if (count > 0) {
        // Selecting the first row fills the detail area by way of OnItemchangedLcReferences.
        m_LcReferences.SelectRowAt(0, true, true);
        MessageBeep(MB_ICONEXCLAMATION);
        return 0;
    }
    MessageBeep(MB_ICONEXCLAMATION);
    // An empty result can also come from a lost connection, so the server is checked before the
    // user is told that there are no references.
    if (!CKezDbServers::Instance()->GetServer(m_usServerId)) {
        AfxMessageBox(L"The server is not available anymore.\nThe wizard will now close automatically.", MB_OK);
        if (CReplaceReferencesWizardSheet* sheet = GetSheet())
            sheet->PostMessage(WM_CLOSE, 0, 0);
        return 0;
    }
    ShowNoResultMessage();
    return 0;
}

// Picks the text by number of objects, Common and type, and offers only advice that could help.
// With type "ALL" and without Common, or with a single object and "ALL", no other choice would
// find more, so the wizard closes. Otherwise it goes back to the first page.
void CReplaceReferencesWizardPage2::ShowNoResultMessage()
{
    CReplaceReferencesWizardSheet* sheet = GetSheet();
    if (!sheet)
        return;
    const bool all = sheet->GetReferenceType() == CReplaceReferencesWizardSheet::kReferenceTypeAll;
    const std::wstring type = CVQZServersData::GetTypeName(m_usServerId, sheet->GetReferenceType());
    std::wstring text;
    bool close = false;
    if (sheet->GetValidCount() != 1) {
        const std::wstring start = L"The objects you have chosen to replace references in do not contain any ";
        // Three objects with Common and type "ALL" skip this branch and reach the next one, which
        // advises only to uncheck Common, as the type is already the widest.
        if (sheet->GetCommon() && !all)
            text = start + L"common references of type '" + type +
                   L"' that could be replaced.\nYou may like to choose another type or 'ALL' or uncheck 'Common' and "
                   L"try again.";
        else if (sheet->GetCommon())
            text =
                start + L"common references that could be replaced.\nYou may like to uncheck 'Common' and try again.";
        else if (!all)
            text = start + L"references of type '" + type +
                   L"' that could be replaced.\nPlease choose another type or 'ALL' and try again.";
        else {
            text = start + L"references that could be replaced.\nThe wizard will now close automatically.";
            close = true;
        }
    } else {
        const CRowFiles* object = sheet->GetValidRow(0);
        // If the row is null, type and name stay empty and the message is still shown.
        const std::wstring objectType = object ? CVQZServersData::GetTypeName(m_usServerId, object->GetType()) : L"";
        const std::wstring start =
            L"The " + objectType + L" '" + (object ? object->GetName().GetText() : L"") + L"' does not contain any ";
        if (all) {
            text = start + L"references that could be replaced.\nThe wizard will now close automatically.";
            close = true;
        } else {
            text = start + L"references of type '" + type +
                   L"' that could be replaced.\nPlease choose another type or 'ALL' and try again.";
        }
    }
    AfxMessageBox(text.c_str(), MB_OK);
    if (close)
        sheet->PostMessage(WM_CLOSE, 0, 0);
    else
        sheet->SetActivePage(0);
}

// ---- The detail area ----

CReplaceReferencesWizardPage2::CReferenceRow* CReplaceReferencesWizardPage2::GetReferenceRowAt(int index) const
{
    // Callers pass -1 for "no row". Without this test the cast below would turn it into
    // 18446744073709551615.
    if (index < 0)
        return nullptr;
    return dynamic_cast<CReferenceRow*>(m_LcReferences.GetRowAt(static_cast<std::uint64_t>(index)));
}

CRowFiles* CReplaceReferencesWizardPage2::GetReferenceRow(int index) const
{
    return GetReferenceRowAt(index);
}

void CReplaceReferencesWizardPage2::ShowRowImage(const CRowFilesForVListCtrlI& row, CImageList& images, CBitmap& bitmap,
                                                 CStatic& icon)
{
    // A copy computes its picture into the page's own list, whatever index the list's row keeps.
    CRowFilesForVListCtrlI copy(static_cast<const CRowFiles&>(row));
    // Remove(-1) empties the list, so pictures of rows shown earlier do not pile up.
    images.Remove(-1);
    const int image = copy.GetImage(&images, nullptr);
    const QPixmap picture = images.GetImage(image);
    // A row without a usable picture leaves the icon empty, as the callers have already cleared
    // it.
    if (picture.isNull() || !bitmap.CreateFromPixmap(picture))
        return;
    icon.SetBitmap(bitmap);
    icon.UpdateWindow();
}

// Fills the upper half of the detail area. An index without a row, such as -1, clears label, name
// and picture.
void CReplaceReferencesWizardPage2::ShowReference(int index)
{
    // The control lets go of the bitmap before it is deleted; otherwise it would still refer to a
    // deleted one.
    m_stReferenceIcon.SetBitmap(nullptr);
    m_bmReference.DeleteObject();
    const CReferenceRow* row = GetReferenceRowAt(index);
    if (!row) {
        m_stReferenceLabel.SetWindowTextW(L"");
        m_stReferenceName.SetWindowTextW(L"");
        return;
    }
    m_stReferenceLabel.SetWindowTextW(L"Reference:");
    m_stReferenceName.SetWindowTextW(Quoted(row->GetName().GetText()).c_str());
    ShowRowImage(*row, m_ilReference, m_bmReference, m_stReferenceIcon);
}

// Fills the lower half and tells three cases apart: no row gives empty texts, a row without a
// replacement gives "will NOT be replaced!", and a replaced row shows the replacement's name and
// picture.
void CReplaceReferencesWizardPage2::ShowReplacement(int index)
{
    m_stReplacementIcon.SetBitmap(nullptr);
    m_bmReplacement.DeleteObject();
    const CReferenceRow* row = GetReferenceRowAt(index);
    if (!row) {
        m_stReplacementLabel.SetWindowTextW(L"");
        m_stReplacementName.SetWindowTextW(L"");
        return;
    }
    const CRowFilesForVListCtrlI* replacement = row->GetReplacement();
    if (!replacement) {
        m_stReplacementLabel.SetWindowTextW(L"will NOT be replaced!");
        m_stReplacementName.SetWindowTextW(L"");
        return;
    }
    m_stReplacementLabel.SetWindowTextW(L"will be replaced by:");
    m_stReplacementName.SetWindowTextW(Quoted(replacement->GetName().GetText()).c_str());
    ShowRowImage(*replacement, m_ilReplacement, m_bmReplacement, m_stReplacementIcon);
}

void CReplaceReferencesWizardPage2::ClearDetailArea()
{
    ShowReference(-1);
    ShowReplacement(-1);
}

// Gives -1 when the list has no window or when the number of selected rows is not exactly 1.
// ShowReference, ShowReplacement and GetReferenceRowAt accept that value.
int CReplaceReferencesWizardPage2::GetSingleSelection() const
{
    if (!m_LcReferences.GetSafeHwnd() || m_LcReferences.GetSelectedCount() != 1)
        return -1;
    return m_LcReferences.GetNextItem(-1, LVNI_SELECTED);
}

void CReplaceReferencesWizardPage2::OnItemchangedLcReferences(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    // The selected row, whichever row the change named: a moved selection tells both.
    const int selected = GetSingleSelection();
    // When the selection moves, there can be a moment with no row selected; the area is then
    // cleared until the next notification.
    if (selected < 0) {
        ClearDetailArea();
        return;
    }
    ShowReference(selected);
    ShowReplacement(selected);
}

void CReplaceReferencesWizardPage2::OnDblclkLcReferences(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    // iItem is -1 for a double click beside the rows, and the selected row must not open then.
    if (activate && activate->iItem >= 0 && GetSingleSelection() >= 0)
        OnPopupLcReferences(kCmdPropertiesOfOriginal);
}

// ---- The context menu and the commands ----

bool CReplaceReferencesWizardPage2::IsListCommandEnabled(UINT nID) const
{
    // Decides for both the menu's first state and its updates while open, so the two cannot
    // disagree.
    const int selected = GetSingleSelection();
    const CReferenceRow* row = GetReferenceRowAt(selected);
    const bool replaced = row && row->GetReplacement();
    switch (nID) {
    case kCmdRemoveReplacement:
    case kCmdPropertiesOfReplacement:
        return replaced;
    // Depends on the sheet's map and not on the selection, so it is available with no row
    // selected.
    case kCmdRemoveAllReplacements: {
        const CReplaceReferencesWizardSheet* sheet = GetSheet();
        return sheet && sheet->GetReplacements() && !sheet->GetReplacements()->empty();
    }
    case kCmdPropertiesOfOriginal:
        return row != nullptr;
    default:
        return false;
    }
}

void CReplaceReferencesWizardPage2::PrepareListMenu(CMenu& popup) const
{
    const int selected = GetSingleSelection();
    const CReferenceRow* row = GetReferenceRowAt(selected);
    // An index without a row means that list and control disagree. It is reported, and the
    // commands for a single row are then greyed.
    if (selected >= 0 && !row)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"the selected index has no row", true);
    for (UINT id :
         {kCmdRemoveReplacement, kCmdRemoveAllReplacements, kCmdPropertiesOfReplacement, kCmdPropertiesOfOriginal})
        popup.EnableMenuItem(id, MF_BYCOMMAND | (IsListCommandEnabled(id) ? MF_ENABLED : MF_GRAYED));
    // Properties of the original is the default entry, matching the double click; -1 means no
    // default.
    popup.SetDefaultItem(row ? kCmdPropertiesOfOriginal : static_cast<UINT>(-1));
}

// NOLINTNEXTLINE(readability-make-member-function-const): a handler of the message map
void CReplaceReferencesWizardPage2::OnUpdatePopupLcReferences(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(IsListCommandEnabled(pCmdUI->m_nID) ? TRUE : FALSE);
}

void CReplaceReferencesWizardPage2::OnRclickLcReferences(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    // The popup belongs to this menu, so the menu has to live until TrackPopupMenu has returned.
    CMenu menu;
    CMenu* popup = menu.LoadMenu(kMenuResource) ? menu.GetSubMenu(0) : nullptr;
    if (!popup) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"the list's menu could not be loaded", true);
        return;
    }
    PrepareListMenu(*popup);
    CPoint point;
    GetCursorPos(&point);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CReplaceReferencesWizardPage2::ShowPropertiesOf(CRowFiles* row)
{
    // If the main window is not a CMainFrame, the cast gives null and nothing is opened.
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowPropertiesOfRow(this, row);
}

// Runs the menu's commands, and also the double click, which calls it directly. It checks the
// conditions again instead of relying on the greyed entries.
void CReplaceReferencesWizardPage2::OnPopupLcReferences(UINT nID)
{
    CReplaceReferencesWizardSheet* sheet = GetSheet();
    if (!sheet)
        return;
    // These three commands get their row here once, so their cases below can use row without a
    // null test. Removing all replacements needs no selection.
    const bool singleRowCommand =
        nID == kCmdRemoveReplacement || nID == kCmdPropertiesOfReplacement || nID == kCmdPropertiesOfOriginal;
    CReferenceRow* row = nullptr;
    int selected = -1;
    if (singleRowCommand) {
        selected = GetSingleSelection();
        row = GetReferenceRowAt(selected);
        if (!row) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"the command needs exactly one selected row", true);
            return;
        }
    }
    switch (nID) {
    case kCmdRemoveReplacement: {
        // The detail area shows the replacement's name and picture, so it is cleared before the
        // replacement is destroyed.
        ShowReplacement(-1);
        if (!row->GetReplacement()) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"the row has no replacement", true);
            return;
        }
        // Row and sheet both record the replacement, so both are updated: the row for the display,
        // the sheet's map for the Finish button and the replacing itself.
        row->ClearReplacement();
        m_LcReferences.RedrawItem(static_cast<std::uint64_t>(selected), true);
        sheet->RemoveReplacement(*row);
        break;
    }
    case kCmdRemoveAllReplacements: {
        const CRowFilesReplacementMap* map = sheet->GetReplacements();
        if (!map || map->empty()) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"there is no replacement to remove", true);
            return;
        }
        ShowReplacement(-1);
        for (const auto& [reference, replacement] : *map) {
            // The map's key is not the listed row itself, so that row is looked up by key text.
            // One that is missing or has no replacement is reported and skipped, and the rest are
            // still cleared.
            auto* listed = dynamic_cast<CReferenceRow*>(m_LcReferences.FindRowByKey(reference.GetKeyText()));
            if (!listed || !listed->GetReplacement()) {
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"a replaced reference is not in the list", true);
                continue;
            }
            listed->ClearReplacement();
            m_LcReferences.RedrawRow(listed, true);
        }
        // Emptied only after the loop, which still walks through this map.
        sheet->ClearReplacements();
        break;
    }
    case kCmdPropertiesOfReplacement:
        if (!row->GetReplacement()) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"the row has no replacement", true);
            return;
        }
        ShowPropertiesOf(row->GetReplacement());
        break;
    case kCmdPropertiesOfOriginal:
        ShowPropertiesOf(row);
        break;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        break;
    }
}
