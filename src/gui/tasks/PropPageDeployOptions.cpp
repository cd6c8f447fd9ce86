/*
 * Runs the options page of a deploy property sheet, which serves three cases: the wizard, a new
 * task and an existing task. Options live twice, as m_loaded and m_edited: handlers write a
 * control's value into m_edited, then ApplyModifiedRule compares the two copies to set the
 * modified flag and the label colours. The server list itself holds which targets are checked and
 * in what order, and its checked count decides the mode and whether a target folder can be kept.
 * OnInitDialog has to create the controls and fill the list before it turns on notifications and
 * sets m_bInitialised. A folder dropped on the target edit goes through CKezDropTargetEdUuid3 into
 * SetTarget, and Validate checks the combination of servers, mode, folder, schedule and agent at
 * the end.
 */
#include "gui/tasks/PropPageDeployOptions.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/DeployAgentFeature.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowServer.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsGeneralDDC.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/ServerNames.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/ProgramConstants.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KeyState.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/MessageBoxNonBlocking.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/PropertySheetDefs.h"
#include "gui/tasks/DeployPageHelpers.h"
#include "gui/tasks/PropPageDeployData.h"
#include "gui/tasks/PropPageDeploySchedule.h"
#include "gui/tasks/PropSheetDeploy.h"

#include <QApplication>
#include <QWidget>

#include <cwctype>

namespace {

using kez::preferences::CreatePageControl;

// Display text only. Whether a target folder is set is judged by m_uuidTargetFolder, so this hint
// standing in the edit never counts as a target.
constexpr wchar_t kTargetHint[] = L"D'n'd Folder/Project from checked Server here!";
// The three mode texts go into the combo in this order, and the code selects them by position 0, 1
// and 2. The third must stay last because it is taken out and put back at index 2.
constexpr wchar_t kTextRebuildOriginal[] = L"Rebuild original structure";
constexpr wchar_t kTextRebuildUnderTarget[] = L"Rebuild structure under target folder";
constexpr wchar_t kTextCopyToTargetOnly[] = L"Copy to target folder only";
// The background of a version too old to be the target of a scheduled task.
constexpr COLORREF kTooOldVersionColor = 0x9999FF;
// Agents from this version on have the standard or the original deploy behaviour.
constexpr unsigned kAgentFeatureDeployBehavior = 9;

using Options = CPropPageDeployOptions;

// The server type's text: 0 "N/A", 1 "Standard", 2 "Main", 3 "Replication".
struct ADTexterDataEServerType
{
    // The type is unsigned, so one upper bound covers the whole range: 3 is passed to
    // ServerRoleToString, while 4 becomes "N/A" without that call.
    std::wstring& GetText(std::wstring& out, const unsigned char& type) const
    {
        out = type <= 3 ? KezUtilities::ServerRoleToString(type) : std::wstring(L"N/A");
        return out;
    }
};

struct ADLesserDataEServerType
{
    // Sorts by the displayed text instead of the number, so "Main" (2) comes before "Standard"
    // (1). The comparison is a plain character comparison without locale rules.
    bool IsLess(const unsigned char& a, const unsigned char& b) const
    {
        std::wstring ta, tb;
        ADTexterDataEServerType().GetText(ta, a);
        ADTexterDataEServerType().GetText(tb, b);
        return ta < tb;
    }
};

struct ADTexterDataServerVersion
{
    std::wstring& GetText(std::wstring& out, const DBVERSION& version) const
    {
        out = kez::utils::NarrowToWide(version.ToString(true));
        return out;
    }
};

// Also true when the focus is in a child widget of the control, such as an inner view. Without a
// widget or without any focused widget the answer is false.
bool HasFocus(const CWnd& control)
{
    QWidget* widget = control.GetWidget();
    QWidget* focus = QApplication::focusWidget();
    return widget && focus && (focus == widget || widget->isAncestorOf(focus));
}

// Gives null when the row is missing or is not a CRowServerCheckable, so callers have to test the
// result.
CRowServerCheckable* RowAt(const CVListCtrl& list, std::uint64_t index)
{
    return dynamic_cast<CRowServerCheckable*>(list.GetRowAt(index));
}

// The column holds one byte, so a row's id lies between 0 and 255. The callers treat 0 as a server
// without a known id.
std::uint16_t RowServerId(const CRowServer& row)
{
    return row.GetColumn<unsigned char>(CRowServer::eColServerId);
}

// Builds a column definition in which null values show as "N/A" and sort with the null lesser. A
// negative width asks for the fill width: -1 becomes kWidthFill, while 190 is passed on as 190.
SVListCtrlColumn MakeColumn(std::int32_t id, const wchar_t* title, std::int32_t width, bool right,
                            const KezAD::ADTexterBase& texter, const KezAD::ADLesserBase& lesser)
{
    const KezAD::ADTexterNullGlobalDefault nullTexter;
    const KezAD::ADLesserNullGlobalDefault nullLesser;
    // A default-constructed column, read below just for its two shading defaults.
    const SVListCtrlColumn common;
    return SVListCtrlColumn(id, title, width < 0 ? SVListCtrlColumn::kWidthFill : static_cast<std::uint32_t>(width),
                            right ? SVListCtrlColumn::kAlignRight : SVListCtrlColumn::kAlignLeft, false,
                            SVListCtrlColumnADInfo(texter, nullTexter, L"N/A"),
                            SVListCtrlColumnNullInfo(lesser, nullLesser), false, 0xEFEFEF, false, 0xF7F7F7,
                            common.m_bShadeAsSortColumn, common.m_bShadeAlternateRows, false);
}

// Colours the row's text as the server's auto-login entry, and a version too old for a
// scheduled task's target light red.
void ColorServerRow(CRowServerCheckable& row, std::uint16_t serverId, const CKezDbI* session)
{
    // Id 0 has no registry entry to take a colour from, and a returned colour of 0 means that none
    // is set, so the row then keeps its normal text colour.
    if (serverId != 0)
        if (const COLORREF color = CVExploreViewServersAndFolders::GetServerTextColor(serverId); color != 0)
            row.SetColor(CVListCtrlColor(color, true), 0, CVListCtrlColorInfo::kTextColor);
    // Without a session the version's abilities are unknown, and the version cell stays unmarked.
    if (session && !session->Supports(CVDBConstants::eFeatureDeployTaskTarget))
        row.SetColor(CVListCtrlColor(kTooOldVersionColor, true), CRowServer::eColVersion,
                     CVListCtrlColorInfo::kBackgroundColor);
}

} // namespace

// Marks a parent that nobody has asked for yet. It has to differ from the null UUID, because null
// is a real answer here: the folder was looked up and has no parent.
const CUUID CPropPageDeployOptions::kParentNotLookedUp("11111111-1111-1111-1111111111111111");

namespace kez::tasks {

// Splits at the first '@' and upper-cases the part behind it: "db1@prod" gives "db1" and "PROD". A
// name without '@' or with nothing behind it, such as "db1@", returns false and leaves the target
// cleared. An empty part before the '@' is accepted.
bool SplitTargetServer(const std::wstring& name, CPropPageDeployOptions::STargetServer& target)
{
    target = {};
    const std::size_t at = name.find(L'@');
    if (at == std::wstring::npos || at + 1 >= name.size())
        return false;
    target.m_strServerName = name.substr(0, at);
    target.m_strNamingService = ToUpper(name.substr(at + 1));
    return true;
}

} // namespace kez::tasks

// ---- Drop target of the target edit ----

bool CKezDropTargetEdUuid3::ShowDroppedUUID(CWnd* wnd, const CUUID& uuid, const CRow& row, COleDataObject* dataObject)
{
    // A disabled edit takes no drop. The page disables it when the mode needs no target folder.
    if (!wnd || !wnd->IsWindowEnabled())
        return false;
    auto* page = dynamic_cast<CPropPageDeployOptions*>(wnd->GetParent());
    if (!page)
        return false;
    const std::uint16_t serverId = page->GetServerHandleFrom1stCheckedTargetServer();
    // The registry is asked once, and the answer is kept while the flag stays set, even if it is
    // null. Only ids 1 to 254 are looked up; 0, the value for no checked server, gives null
    // straight away.
    if (!m_bTargetServerLookedUp) {
        m_bTargetServerLookedUp = true;
        m_pTargetServer = serverId >= 1 && serverId <= 254 ? CKezDbServers::Instance()->GetServer(serverId) : nullptr;
    }
    // Returns false so that a check can report and leave in one statement. The message does not
    // block, which lets the drop call return to the drag source while the text is still on
    // display.
    const auto refuse = [page, wnd](const std::wstring& text) {
        AfxMessageBoxNonBlocking(text, MB_ICONWARNING, GetApplicationName());
        ActivatePage(*page);
        wnd->SetFocus();
        return false;
    };
    if (!m_pTargetServer)
        return refuse(L"Checked Server is not available anymore!");
    // The dropped UUID is stored as a folder on the checked target server, so an object from
    // another server would point to nothing useful there.
    if (!m_files.ResolveSourceServer(dataObject) || m_files.GetSourceServerId() != serverId)
        return refuse(L"Folder/project from wrong Server!");
    // A row of another class gets type 0 and is refused below. The code after that check
    // dereferences file, so it relies on neither type constant being 0.
    const auto* file = dynamic_cast<const CRowFiles*>(&row);
    const unsigned short type = file ? file->GetType() : 0;
    if (type != CRowFiles::kTypeFolder && type != CRowFiles::kTypeProject)
        return refuse(L"Not a folder or project!");
    CUUID parent;
    // Uses the parent that the dragged row already carries and opens a session to the server only
    // when the row has none.
    const AD<CUUID>* folder = file->GetFolderUUIDValue();
    if (folder && folder->Get()) {
        parent = *folder->Get();
    } else {
        CVAcquireExecuteSession acquire(serverId, L"CKezDropTargetEdUuid3::OnDropEx: CKezDbI::GetParentFolder",
                                        nullptr);
        const CKezDbI* db = acquire.GetSession();
        // Without a session the parent can't be determined, so the drop is refused and the page
        // keeps its previous target.
        if (!db)
            return false;
        parent = db->GetParentFolder(uuid);
    }
    // A null parent means that the object lies at the top level, which this mode does not allow as
    // a target. Validate applies the same rule to targets that did not come in through a drop.
    if (page->GetOptions().m_iBehavior == Options::kBehaviorCopyToTargetOnly && parent.IsNull())
        return refuse(L"It is not allowed to set '" + file->GetName().GetText() +
                      L"'\nas target for mode 'Copy to target folder only'!");
    // Passing the parent along spares Validate a second lookup, since the stored value is then no
    // longer kParentNotLookedUp.
    page->SetTarget(uuid, parent);
    ActivatePage(*page);
    return true;
}

// ---- Page ----

BEGIN_MESSAGE_MAP(CPropPageDeployOptions, CVPropPageBase)
ON_COMMAND(CPropPageDeployOptions::IDC_PB_TARGET_SERVERS_TOP,
           &CPropPageDeployOptions::OnBnClickedPbTargetServersMoveToTop)
ON_COMMAND(CPropPageDeployOptions::IDC_PB_TARGET_SERVERS_UP, &CPropPageDeployOptions::OnBnClickedPbTargetServersMoveUp)
ON_COMMAND(CPropPageDeployOptions::IDC_PB_TARGET_SERVERS_DOWN,
           &CPropPageDeployOptions::OnBnClickedPbTargetServersMoveDown)
ON_COMMAND(CPropPageDeployOptions::IDC_PB_TARGET_SERVERS_BOTTOM,
           &CPropPageDeployOptions::OnBnClickedPbTargetServersMoveToBottom)
ON_CONTROL(CBN_SELCHANGE, CPropPageDeployOptions::IDC_CB_MODE, &CPropPageDeployOptions::OnSelchangeCbMode)
ON_NOTIFY(NM_CLICK, CPropPageDeployOptions::IDC_LC_TARGET_SERVERS, &CPropPageDeployOptions::OnClickLcTargetServers)
ON_NOTIFY(NM_RCLICK, CPropPageDeployOptions::IDC_LC_TARGET_SERVERS, &CPropPageDeployOptions::OnRclickLcTargetServers)
ON_NOTIFY(LVN_ITEMCHANGED, CPropPageDeployOptions::IDC_LC_TARGET_SERVERS,
          &CPropPageDeployOptions::OnItemchangedLcTargetServers)
// The list names the row in the notification's id, so every id is taken.
ON_NOTIFY_RANGE(static_cast<UINT>(CPropPageDeployOptions::kNotifyCheckedCountChanged), 0, 0xFFFFFFFF,
                &CPropPageDeployOptions::OnNumberOfCheckedTargetServersChanged)
ON_COMMAND_RANGE(CPropPageDeployOptions::ID_MOVE_TO_TOP, CPropPageDeployOptions::ID_MOVE_DOWN,
                 &CPropPageDeployOptions::OnPopupLcTargetServers)
ON_COMMAND(CPropPageDeployOptions::IDC_CB_USE_OVERWRITE, &CPropPageDeployOptions::OnBnClickedCbUseOverwrite)
ON_COMMAND(CPropPageDeployOptions::IDC_CB_USE_OVERWRITE_REFERENCES,
           &CPropPageDeployOptions::OnBnClickedCbUseOverwriteReferences)
ON_COMMAND(CPropPageDeployOptions::IDC_CB_USE_SOURCE_OWNER, &CPropPageDeployOptions::OnBnClickedCbUseSourceOwner)
ON_COMMAND(CPropPageDeployOptions::IDC_CB_OVERWRITE_CREATION_DATE,
           &CPropPageDeployOptions::OnClickedOverwriteCreationDate)
ON_COMMAND(CPropPageDeployOptions::IDC_CB_OVERWRITE_MODIFICATION_DATE,
           &CPropPageDeployOptions::OnClickedOverwriteModificationDate)
ON_COMMAND(CPropPageDeployOptions::IDC_RB_PROCESSING_SEQUENCE_PARALLEL,
           &CPropPageDeployOptions::OnBnClickedRbProcessingSequenceParallel)
ON_COMMAND(CPropPageDeployOptions::IDC_RB_PROCESSING_SEQUENCE_SERVERS_FILES,
           &CPropPageDeployOptions::OnBnClickedRbProcessingSequenceServersFiles)
ON_COMMAND(CPropPageDeployOptions::IDC_RB_PROCESSING_SEQUENCE_FILES_SERVERS,
           &CPropPageDeployOptions::OnBnClickedRbProcessingSequenceFilesServers)
ON_COMMAND(CPropPageDeployOptions::IDC_RB_PROCEED_BY_IMMEDIATE_LOCAL,
           &CPropPageDeployOptions::OnBnClickedRbProceedByImmediateLocal)
ON_COMMAND(CPropPageDeployOptions::IDC_RB_PROCEED_BY_IMMEDIATE_TASK,
           &CPropPageDeployOptions::OnBnClickedRbProceedByImmediateTask)
ON_COMMAND(CPropPageDeployOptions::IDC_RB_PROCEED_BY_SCHEDULED_TASK,
           &CPropPageDeployOptions::OnBnClickedRbProceedByScheduledTask)
ON_COMMAND(CPropPageDeployOptions::IDC_CB_IS_TO_REVIEW_DATA, &CPropPageDeployOptions::OnBnClickedCbIsToReviewData)
ON_COMMAND(CPropPageDeployOptions::IDC_CB_IS_TO_SEE_ANALYZE, &CPropPageDeployOptions::OnBnClickedCbIsToSeeAnalyze)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPropPageDeployOptions::SOptions CPropPageDeployOptions::MakeDefaultOptions()
{
    // Without an options store the defaults of SOptions itself are returned; the settings below
    // are read together or not at all.
    SOptions options;
    CKezDbManagerOptions* all = CKezDbManagerOptions::PeekInstance();
    COptionsGeneralDDC* ddc = all ? all->GetDDCOptions() : nullptr;
    if (!ddc)
        return options;
    options.m_iOverwriteObjects = ddc->GetValue<bool>(COptionsGeneralDDC::idDefaultUseOverwrite) ? 1 : 0;
    options.m_iOverwriteReferences = ddc->GetValue<bool>(COptionsGeneralDDC::idDefaultUseOverwriteReferences) ? 1 : 0;
    options.m_iUseSourceOwner = ddc->GetValue<bool>(COptionsGeneralDDC::idDefaultUseSourceOwner) ? 1 : 0;
    // The stored setting is a yes/no value, so it yields one of the two sequential orders.
    // Parallel has to be chosen on the page or come in with SetOptions.
    options.m_iProcessingSequence = ddc->GetValue<bool>(COptionsGeneralDDC::idDefaultMultiServerProcessingServersFiles)
                                        ? kSequenceServersFiles
                                        : kSequenceFilesServers;
    // Maps the stored number to a behaviour: 2 rebuilds the original structure, 3 rebuilds under
    // the target, and any other value, including an unknown one, copies to the target folder only.
    switch (ddc->GetValue<int>(COptionsGeneralDDC::idDefaultCopyMode)) {
    case 2:
        options.m_iBehavior = kBehaviorRebuildOriginal;
        break;
    case 3:
        options.m_iBehavior = kBehaviorRebuildUnderTarget;
        break;
    default:
        options.m_iBehavior = kBehaviorCopyToTargetOnly;
        break;
    }
    return options;
}

// Both option copies start out equal, so a fresh page has no differences to report. The parent
// starts as not looked up.
CPropPageDeployOptions::CPropPageDeployOptions(CPropSheetDeploy* pSheet)
    : CVPropPageBaseSpecial<CPropSheetDeploy>(pSheet, IDD), m_uuidTargetParent(kParentNotLookedUp)
{
    m_strCaption = L"Options";
    m_rcInitial = ::DialogUnitsToPixels(0, 0, kPageWidth, kPageHeight);
    m_loaded = m_edited = MakeDefaultOptions();
}

CPropPageDeployOptions::~CPropPageDeployOptions() = default;

// Sets both copies, which makes the given options the new state to compare with. It updates no
// control, so it belongs before OnInitDialog, which fills the page from m_edited.
void CPropPageDeployOptions::SetOptions(const SOptions& options)
{
    m_loaded = options;
    m_edited = options;
}

// The sheet's view-only flag stands for a task that already exists. True also implies that there
// is a sheet, and callers rely on this when they use GetSheet() without a test.
bool CPropPageDeployOptions::IsExistingTask() const
{
    return GetSheet() && GetSheet()->IsViewOnly();
}

// Covers just the five check boxes. The mode, the target folder, the processing sequence and the
// server list are moved between page and m_edited by their own handlers, so UpdateData does not
// touch them.
void CPropPageDeployOptions::DoDataExchange(CDataExchange* pDX)
{
    CVPropPageBase::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_CB_USE_OVERWRITE, m_edited.m_iOverwriteObjects);
    DDX_Check(pDX, IDC_CB_USE_OVERWRITE_REFERENCES, m_edited.m_iOverwriteReferences);
    DDX_Check(pDX, IDC_CB_USE_SOURCE_OWNER, m_edited.m_iUseSourceOwner);
    DDX_Check(pDX, IDC_CB_OVERWRITE_CREATION_DATE, m_edited.m_iOverwriteCreationDate);
    DDX_Check(pDX, IDC_CB_OVERWRITE_MODIFICATION_DATE, m_edited.m_iOverwriteModificationDate);
}

// Creates the controls in code, from top to bottom. The positions matter beyond looks:
// OnInitDialog measures two of the group boxes to find out how much to cut off the page outside
// the wizard.
void CPropPageDeployOptions::CreateControls()
{
    constexpr DWORD kPush = WS_TABSTOP;
    constexpr DWORD kCheck = WS_TABSTOP;
    // LVS_OWNERDATA makes the list ask for its content instead of storing it, so the rows in
    // CVListCtrl are the data. LVS_SHOWSELALWAYS keeps the selection visible while the focus is on
    // one of the move buttons.
    constexpr DWORD kList = WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS;
    CreatePageControl(m_gbSourceServer, *this, L"Button", L"Source server", 0, IDC_GB_SOURCE_SERVER, 7, 7, 302, 24);
    CreatePageControl(m_stSourceServer, *this, L"Static", L"", SS_LEFT, IDC_ST_SOURCE_SERVER, 14, 18, 288, 8);
    CreatePageControl(m_gbTargetServers, *this, L"Button", L"Target servers (check the one(s) you wish to deploy to!)",
                      0, IDC_GB_TARGET_SERVERS, 7, 35, 302, 96);
    CreatePageControl(m_lcTargetServers, *this, L"SysListView32", L"", kList, IDC_LC_TARGET_SERVERS, 14, 47, 288, 62);
    CreatePageControl(m_pbTop, *this, L"Button", L"&Top", kPush, IDC_PB_TARGET_SERVERS_TOP, 14, 112, 40, 14);
    CreatePageControl(m_pbUp, *this, L"Button", L"&Up", kPush, IDC_PB_TARGET_SERVERS_UP, 56, 112, 40, 14);
    CreatePageControl(m_pbDown, *this, L"Button", L"&Down", kPush, IDC_PB_TARGET_SERVERS_DOWN, 98, 112, 40, 14);
    CreatePageControl(m_pbBottom, *this, L"Button", L"&Bottom", kPush, IDC_PB_TARGET_SERVERS_BOTTOM, 140, 112, 40, 14);
    CreatePageControl(m_gbBehavior, *this, L"Button", L"Behavior options", 0, IDC_GB_BEHAVIOR, 7, 135, 302, 96);
    CreatePageControl(m_cbMode, *this, L"ComboBox", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, IDC_CB_MODE, 14,
                      147, 288, 60);
    // Read-only because a target is a UUID behind a name: it comes in by drag and drop through
    // SetTarget, not by typing.
    CreatePageControl(m_edTarget, *this, L"Edit", L"", WS_TABSTOP | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL,
                      IDC_ED_TARGET, 14, 163, 288, 12);
    CreatePageControl(m_cbUseOverwrite, *this, L"Button",
                      L"Overwrite existing objects (Does not apply to referenced objects)", kCheck,
                      IDC_CB_USE_OVERWRITE, 14, 179, 288, 10);
    CreatePageControl(m_cbUseOverwriteReferences, *this, L"Button", L"Overwrite existing references", kCheck,
                      IDC_CB_USE_OVERWRITE_REFERENCES, 14, 189, 288, 10);
    CreatePageControl(m_cbUseSourceOwner, *this, L"Button", L"Overwrite owner", kCheck, IDC_CB_USE_SOURCE_OWNER, 14,
                      199, 288, 10);
    CreatePageControl(m_cbOverwriteCreationDate, *this, L"Button", L"Overwrite creation date", kCheck,
                      IDC_CB_OVERWRITE_CREATION_DATE, 14, 209, 288, 10);
    CreatePageControl(m_cbOverwriteModificationDate, *this, L"Button", L"Overwrite modification date", kCheck,
                      IDC_CB_OVERWRITE_MODIFICATION_DATE, 14, 219, 288, 10);
    CreatePageControl(m_gbProcessingSequence, *this, L"Button", L"Multi-server processing options", 0,
                      IDC_GB_PROCESSING_SEQUENCE, 7, 235, 302, 46);
    // WS_GROUP starts a new radio group here and again at the first "Proceed" button. Without the
    // second one, choosing how to proceed would clear the chosen processing sequence.
    CreatePageControl(m_rbParallel, *this, L"Button", L"Parallel", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,
                      IDC_RB_PROCESSING_SEQUENCE_PARALLEL, 14, 246, 288, 10);
    CreatePageControl(m_rbServersFiles, *this, L"Button",
                      L"Deploy all files to the first server, then to the second, and so on", BS_AUTORADIOBUTTON,
                      IDC_RB_PROCESSING_SEQUENCE_SERVERS_FILES, 14, 256, 288, 10);
    CreatePageControl(m_rbFilesServers, *this, L"Button",
                      L"Deploy one file to all servers, then another file, and so on", BS_AUTORADIOBUTTON,
                      IDC_RB_PROCESSING_SEQUENCE_FILES_SERVERS, 14, 266, 288, 10);
    CreatePageControl(m_gbProceed, *this, L"Button", L"Proceed", 0, IDC_GB_PROCEED, 7, 285, 302, 66);
    CreatePageControl(m_rbProceedImmediateLocal, *this, L"Button",
                      L"Proceed by deploying directly from within this Kez QZ Manager.",
                      WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, IDC_RB_PROCEED_BY_IMMEDIATE_LOCAL, 14, 296, 288, 10);
    CreatePageControl(m_rbProceedImmediateTask, *this, L"Button",
                      L"Proceed by creating a deploy task that will be scheduled immediatly.", BS_AUTORADIOBUTTON,
                      IDC_RB_PROCEED_BY_IMMEDIATE_TASK, 14, 306, 288, 10);
    CreatePageControl(m_rbProceedScheduledTask, *this, L"Button",
                      L"Proceed by creating a deploy task that you can schedule.", BS_AUTORADIOBUTTON,
                      IDC_RB_PROCEED_BY_SCHEDULED_TASK, 14, 316, 288, 10);
    CreatePageControl(m_cbIsToReviewData, *this, L"Button", L"Let me review the objects to deploy!", kCheck,
                      IDC_CB_IS_TO_REVIEW_DATA, 14, 328, 288, 10);
    CreatePageControl(m_cbIsToSeeAnalyze, *this, L"Button", L"Let me see the analyis!", kCheck,
                      IDC_CB_IS_TO_SEE_ANALYZE, 14, 338, 288, 10);
}

// Sets up the list's columns and must run before rows are added. The type column sorts by its
// text, whereas version and free space have their own display text but sort by the plain value.
void CPropPageDeployOptions::DefineColumns()
{
    const KezAD::ADTexterBase& plainTexter = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& plainLesser = KezAD::GetPlainLesser();
    const ADTexter<unsigned char, ADTexterDataEServerType> typeTexter;
    const ADLesser<unsigned char, ADLesserDataEServerType> typeLesser;
    const ADTexter<DBVERSION, ADTexterDataServerVersion> versionTexter;
    const ADTexter<std::uint64_t, ADTexterDataDiskSpaceInMBOrGBFromSizeInBytes> spaceTexter;
    CVListCtrl::ColumnDefinitions columns;
    columns.emplace_back(CRowServer::eColServerId,
                         MakeColumn(CRowServer::eColServerId, L"Id", 32, true, plainTexter, plainLesser));
    columns.emplace_back(CRowServer::eColServer,
                         MakeColumn(CRowServer::eColServer, L"Name", 190, false, plainTexter, plainLesser));
    columns.emplace_back(CRowServer::eColType,
                         MakeColumn(CRowServer::eColType, L"Type", 56, false, typeTexter, typeLesser));
    columns.emplace_back(CRowServer::eColVersion,
                         MakeColumn(CRowServer::eColVersion, L"Version", 50, false, versionTexter, plainLesser));
    columns.emplace_back(CRowServer::eColSize,
                         MakeColumn(CRowServer::eColSize, L"Free disk space", -1, true, spaceTexter, plainLesser));
    // Adds to the styles already set instead of replacing them. The check boxes are essential,
    // since a row's check is what makes its server a target.
    m_lcTargetServers.SetExtendedStyle(m_lcTargetServers.GetExtendedStyle() | LVS_EX_FULLROWSELECT |
                                       LVS_EX_HEADERDRAGDROP | LVS_EX_CHECKBOXES);
    m_lcTargetServers.SetColumns(columns);
    m_lcTargetServers.DisplayAllColumns();
    m_lcTargetServers.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    // The row order is the order of the target servers and is changed with the move buttons, so a
    // click on a header must not rearrange it.
    m_lcTargetServers.SetSortOnHeaderClick(false);
}

// Compares the full name including the part after '@', exactly and with regard to case. Other
// spellings of the same server are caught by IsListedId.
bool CPropPageDeployOptions::IsListed(const std::wstring& name) const
{
    for (const CRowForVListCtrl* row : m_lcTargetServers.GetRows())
        if (const auto* server = dynamic_cast<const CRowServer*>(row); server && server->GetServer() == name)
            return true;
    return false;
}

// Id 0 never matches: several unregistered servers can all carry it without being the same one.
bool CPropPageDeployOptions::IsListedId(std::uint16_t id) const
{
    for (const CRowForVListCtrl* row : m_lcTargetServers.GetRows())
        if (const auto* server = dynamic_cast<const CRowServer*>(row); server && id != 0 && RowServerId(*server) == id)
            return true;
    return false;
}

// Lists the task's stored targets, all checked and in stored order. A server that is unknown or
// can't be reached still gets a row, with id 0 or with type 0 and an empty version, so that the
// task does not lose a target just by being opened.
void CPropPageDeployOptions::AddTaskTargetServers()
{
    CKezDbServers* registry = CKezDbServers::Instance();
    for (const STargetServer& target : m_edited.m_vecTargetServers) {
        std::wstring name = target.m_strServerName + L"@" + target.m_strNamingService;
        if (IsListed(name))
            continue;
        const std::uint16_t id = registry->GetServerIdByName(name);
        unsigned char type = 0;
        DBVERSION version;
        unsigned long freeSpace = 0;
        bool withSession = false;
        // Declared outside the block below because the session has to live until ColorServerRow
        // has used it.
        std::unique_ptr<CVAcquireExecuteSession> acquire;
        if (id != 0) {
            // The registry's spelling replaces the stored one. The name then has to be checked
            // again, since two stored spellings can turn out to be the same server and would
            // otherwise give two rows.
            if (const std::wstring* registered = registry->GetServerName(id); registered && *registered != name) {
                name = *registered;
                if (IsListed(name))
                    continue;
            }
            acquire = std::make_unique<CVAcquireExecuteSession>(
                id, L"CPropPageDeployOptions::OnInitDialog: CVDBAdmin::GetMonitoringDataEx", nullptr);
            if (const CKezDbI* db = acquire->GetSession()) {
                // Set only when a session exists, so that the colouring below is not handed one
                // that could not be opened.
                withSession = true;
                type = static_cast<unsigned char>(db->GetServerType());
                version = db->GetServerVersion(false);
                CVDBAdmin::MONITORING_DATA_EX data{};
                if (CVDBAdmin(db).GetMonitoringDataEx(&data))
                    freeSpace = static_cast<unsigned long>(static_cast<std::uint32_t>(data.DiskFreeMB)) << 20;
            }
        }
        auto* row = new CRowServerCheckable(static_cast<unsigned char>(id), name, type, version, &freeSpace);
        row->SetCheck(true);
        ColorServerRow(*row, id, withSession ? acquire->GetSession() : nullptr);
        // The list keeps a row that it accepts; a refused one still belongs to this method and is
        // deleted here.
        if (!m_lcTargetServers.AddRow(row))
            delete row;
    }
}

// Adds the connected servers that could become targets, unchecked. It has to run after
// AddTaskTargetServers, because the duplicate checks below rely on the stored targets being listed
// already.
void CPropPageDeployOptions::AddCandidateServers()
{
    CPropSheetDeploy* sheet = GetSheet();
    const std::uint16_t sourceId = sheet ? sheet->m_usServerId : 0;
    const std::wstring sourceName = sheet ? sheet->m_strSourceServerDisplayName : std::wstring();
    CKezDbServers* registry = CKezDbServers::Instance();
    CKezDbServer* source = registry->GetServer(sourceId);
    for (const auto& [index, server] : CKezDbServers::GetConnectedServers()) {
        if (!server)
            continue;
        // Type 3 is a replication server and is not offered as a target.
        if (static_cast<int>(server->GetServerType()) == 3)
            continue;
        // A deploy partner of the source is left out as well. If the source is not in the
        // registry, this check is skipped.
        if (source && source->IsDeployPartner(server))
            continue;
        const std::uint16_t id = registry->GetServerIdByName(CKezDbServerBase::GetDisplayName(server));
        // The source can't be its own target. Without a sheet sourceId is 0, and the same test
        // then drops servers for which the registry has no id.
        if (id == sourceId || server->GetHost() == L"127.0.0.1")
            continue;
        // The name the servers tree shows: a local server stays "@LOCALHOST", the naming service
        // that reaches it, not the computer's name.
        const std::wstring name = CKezDbServerBase::GetDisplayName(server);
        // A stored target listed under another spelling of its host is the same server.
        if (name == sourceName || IsListed(name) || IsListedId(id))
            continue;
        CVDBAdmin::MONITORING_DATA_EX data{};
        unsigned long freeSpace = 0;
        if (CVDBAdmin(server).GetMonitoringDataEx(&data))
            freeSpace = static_cast<unsigned long>(static_cast<std::uint32_t>(data.DiskFreeMB)) << 20;
        auto* row = new CRowServerCheckable(static_cast<unsigned char>(id), name,
                                            static_cast<unsigned char>(server->GetServerType()),
                                            server->GetServerVersion(false), &freeSpace);
        // Candidates start unchecked. The user picks them, apart from the single-server case in
        // OnInitDialog.
        row->SetCheck(false);
        ColorServerRow(*row, id, server);
        if (!m_lcTargetServers.AddRow(row))
            delete row;
    }
}

// Each entry carries its behaviour constant as item data, and reading a selection goes by that.
// Selecting in code goes by position, so the order here has to match the 0, 1, 2 used in
// OnInitDialog. The copy-only mode is left out for a realtime schedule.
void CPropPageDeployOptions::FillModeCombo()
{
    m_cbMode.ResetContent();
    m_cbMode.SetItemData(m_cbMode.AddString(kTextRebuildOriginal), kBehaviorRebuildOriginal);
    m_cbMode.SetItemData(m_cbMode.AddString(kTextRebuildUnderTarget), kBehaviorRebuildUnderTarget);
    if (!IsScheduleRealtime())
        m_cbMode.SetItemData(m_cbMode.AddString(kTextCopyToTargetOnly), kBehaviorCopyToTargetOnly);
}

// False as long as there is no sheet or no schedule page, so without a schedule all three modes
// are offered.
bool CPropPageDeployOptions::IsScheduleRealtime() const
{
    const CPropSheetDeploy* sheet = GetSheet();
    const CPropPageDeploySchedule* schedule = sheet ? sheet->m_pPropPageDeploySchedule : nullptr;
    return schedule && schedule->IsRealTime();
}

// Returns 0 when there is no schedule page. Validate takes 0 to mean that no scheduled-target
// check of the server versions is needed.
std::int32_t CPropPageDeployOptions::GetScheduleTriggerMode() const
{
    const CPropSheetDeploy* sheet = GetSheet();
    const CPropPageDeploySchedule* schedule = sheet ? sheet->m_pPropPageDeploySchedule : nullptr;
    return schedule ? schedule->GetTriggerMode() : 0;
}

// Builds the page in a fixed order: controls, layout, columns, rows, notifications, mode and
// target, then the enabled states. Several of these steps would undo or falsely report something
// if they ran earlier.
BOOL CPropPageDeployOptions::OnInitDialog()
{
    CreateControls();
    CVPropPageBase::OnInitDialog();
    CPropSheetDeploy* sheet = GetSheet();
    const bool wizard = sheet && sheet->IsWizard();
    // The "Proceed" choices exist for the wizard alone, so elsewhere they are hidden and the page
    // gives up the space they took.
    if (!wizard) {
        RECT proceed{}, sequence{};
        m_gbProceed.GetWindowRect(&proceed);
        m_gbProcessingSequence.GetWindowRect(&sequence);
        for (CWnd* control :
             std::initializer_list<CWnd*>{&m_gbProceed, &m_rbProceedImmediateLocal, &m_rbProceedImmediateTask,
                                          &m_rbProceedScheduledTask, &m_cbIsToReviewData, &m_cbIsToSeeAnalyze})
            control->ShowWindow(SW_HIDE);
        RECT page{};
        GetWindowRect(&page);
        // The distance between the bottoms of the two groups. In the layout units of
        // CreateControls that is (285 + 66) - (235 + 46) = 70; here it is measured in pixels from
        // the real windows.
        const int shorter = proceed.bottom - sequence.bottom;
        if (shorter > 0)
            SetWindowPos(nullptr, 0, 0, page.right - page.left, page.bottom - page.top - shorter,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (sheet && sheet->IsResizable()) {
        AddAnchor(IDC_GB_SOURCE_SERVER, TOP_LEFT, TOP_RIGHT);
        AddAnchor(IDC_ST_SOURCE_SERVER, TOP_LEFT, TOP_RIGHT);
        // The server list takes up all extra height, while the buttons and groups below it stay
        // attached to the bottom edge and keep their height.
        AddAnchor(IDC_GB_TARGET_SERVERS, TOP_LEFT, BOTTOM_RIGHT);
        AddAnchor(IDC_LC_TARGET_SERVERS, TOP_LEFT, BOTTOM_RIGHT);
        for (UINT id : {IDC_PB_TARGET_SERVERS_TOP, IDC_PB_TARGET_SERVERS_UP, IDC_PB_TARGET_SERVERS_DOWN,
                        IDC_PB_TARGET_SERVERS_BOTTOM})
            AddAnchor(id, BOTTOM_LEFT);
        for (UINT id :
             {IDC_GB_BEHAVIOR, IDC_CB_MODE, IDC_ED_TARGET, IDC_CB_USE_OVERWRITE, IDC_CB_USE_OVERWRITE_REFERENCES,
              IDC_CB_USE_SOURCE_OWNER, IDC_CB_OVERWRITE_CREATION_DATE, IDC_CB_OVERWRITE_MODIFICATION_DATE,
              IDC_GB_PROCESSING_SEQUENCE, IDC_RB_PROCESSING_SEQUENCE_PARALLEL, IDC_RB_PROCESSING_SEQUENCE_SERVERS_FILES,
              IDC_RB_PROCESSING_SEQUENCE_FILES_SERVERS})
            AddAnchor(id, BOTTOM_LEFT, BOTTOM_RIGHT);
        // Outside the wizard these controls are hidden and lie below the shortened page, so they
        // get no anchors.
        if (wizard)
            for (UINT id : {IDC_GB_PROCEED, IDC_RB_PROCEED_BY_IMMEDIATE_LOCAL, IDC_RB_PROCEED_BY_IMMEDIATE_TASK,
                            IDC_RB_PROCEED_BY_SCHEDULED_TASK, IDC_CB_IS_TO_REVIEW_DATA, IDC_CB_IS_TO_SEE_ANALYZE})
                AddAnchor(id, BOTTOM_LEFT, BOTTOM_RIGHT);
    }
    // Nothing is selected yet, so there is nothing to move. UpdateMoveButtons takes over with the
    // first click or item change.
    for (CButton* button : {&m_pbTop, &m_pbUp, &m_pbDown, &m_pbBottom})
        button->EnableWindow(FALSE);

    DefineColumns();
    // Stored targets go first: this keeps them at the top in their saved order and lets
    // AddCandidateServers skip servers that are already listed.
    AddTaskTargetServers();
    AddCandidateServers();
    ShowSourceServer();
    // For an existing task the stored order is part of the task and must not be sorted away.
    if (!IsExistingTask()) {
        // With a single possible target there is nothing to choose, so it is checked right away.
        if (m_lcTargetServers.GetRowCount() == 1)
            m_lcTargetServers.SetRowCheck(0, true);
        // The id gives a starting order only. The sort key is removed directly afterwards so that
        // rows moved by the user are not tied to it.
        m_lcTargetServers.SortByColumn(CRowServer::eColServerId, true, false, false, true);
        m_lcTargetServers.RemoveSortKey(CRowServer::eColServerId, false);
    }
    // Turned on after the rows have been filled and checked. Earlier, each check would run
    // DoCbModeStuff, which clears the stored target folder whenever the checked count is not
    // exactly 1.
    m_lcTargetServers.SetNotifyCheckCountChanged(static_cast<UINT>(kNotifyCheckedCountChanged));

    switch (m_edited.m_iProcessingSequence) {
    case kSequenceFilesServers:
        m_rbFilesServers.SetCheck(BST_CHECKED);
        break;
    case kSequenceServersFiles:
        m_rbServersFiles.SetCheck(BST_CHECKED);
        break;
    case kSequenceParallel:
        m_rbParallel.SetCheck(BST_CHECKED);
        break;
    default:
        break;
    }

    FillModeCombo();
    // A realtime schedule rules out copying to the target folder only, so a task stored that way
    // is switched and loses its folder. The modified flag is set by hand because ApplyModifiedRule
    // does nothing until m_bInitialised is true.
    if (IsScheduleRealtime() && m_edited.m_iBehavior == kBehaviorCopyToTargetOnly) {
        m_edited.m_iBehavior = kBehaviorRebuildOriginal;
        m_edited.m_uuidTargetFolder = CUUID();
        m_uuidTargetParent = kParentNotLookedUp;
        m_bModified = true;
        SetModified(TRUE);
    }
    // Turns the behaviour into its position in the combo; an unknown value leaves nothing
    // selected. Position 2 is missing for a realtime schedule, but the block above has already
    // replaced that behaviour.
    m_cbMode.SetCurSel(m_edited.m_iBehavior == kBehaviorRebuildOriginal      ? 0
                       : m_edited.m_iBehavior == kBehaviorRebuildUnderTarget ? 1
                       : m_edited.m_iBehavior == kBehaviorCopyToTargetOnly   ? 2
                                                                             : -1);
    // A folder UUID belongs to one server, so a target can be given only while exactly one server
    // is checked and the mode uses a folder.
    m_edTarget.EnableWindow(m_edited.m_iBehavior != kBehaviorRebuildOriginal && GetCheckedCount() == 1);
    if (m_edited.m_iBehavior != kBehaviorRebuildOriginal) {
        // The parent is passed as not looked up, which avoids a server call while the page opens.
        // Validate fetches it later if the rule about parents has to be checked.
        if (!m_edited.m_uuidTargetFolder.IsNull())
            SetTarget(m_edited.m_uuidTargetFolder, kParentNotLookedUp);
        else
            m_edTarget.SetWindowTextW(kTargetHint);
    }
    // Shows the five check box options; the other controls have been filled by hand above.
    UpdateData(FALSE);

    // The sheet is dereferenced only when IsExistingTask is true, and that requires a sheet.
    const bool editable = !IsExistingTask() || sheet->m_bEditable;
    if (editable) {
        m_bDropTargetRegistered = RegisterDropTarget(&m_edTarget, m_dropTarget);
    } else {
        // For a task that may not be edited no drop target is registered either, so the folder
        // can't be changed by a drop.
        EnableWindow(FALSE);
        for (CWnd* control : std::initializer_list<CWnd*>{
                 &m_lcTargetServers, &m_pbTop, &m_pbUp, &m_pbDown, &m_pbBottom, &m_cbMode, &m_edTarget,
                 &m_cbUseOverwrite, &m_cbUseOverwriteReferences, &m_cbUseSourceOwner, &m_cbOverwriteCreationDate,
                 &m_cbOverwriteModificationDate, &m_rbParallel, &m_rbServersFiles, &m_rbFilesServers})
            control->EnableWindow(FALSE);
    }
    if (editable)
        UpdateOptionControls();
    UpdateLabelColors();
    // From here on ApplyModifiedRule reports changes. Set any earlier, filling the controls could
    // mark an untouched task as modified.
    m_bInitialised = true;
    return TRUE;
}

void CPropPageDeployOptions::ShowSourceServer()
{
    const CPropSheetDeploy* sheet = GetSheet();
    if (!sheet)
        return;
    // A colour of 0 means that the server has none, and the label then keeps its default text
    // colour.
    m_crSourceServer = CVExploreViewServersAndFolders::GetServerTextColor(sheet->m_usServerId);
    if (m_crSourceServer != 0)
        m_stSourceServer.SetTextColor(m_crSourceServer);
    m_stSourceServer.SetWindowTextW(sheet->m_strSourceServerDisplayName.c_str());
}

// The option controls depend on the number of objects on the data page, which can change while
// another page is in front, so they are evaluated again on each activation.
BOOL CPropPageDeployOptions::OnSetActive()
{
    const BOOL result = CVPropPageBase::OnSetActive();
    if (!IsExistingTask() || GetSheet()->m_bEditable)
        UpdateOptionControls();
    // The source server is shown once more on the first activation, which picks up a name or
    // colour that was set after OnInitDialog.
    if (m_bFirstActivation) {
        m_bFirstActivation = false;
        ShowSourceServer();
    }
    return result;
}

LRESULT CPropPageDeployOptions::OnWizardNext()
{
    return CVPropPageBase::OnWizardNext();
}

BOOL CPropPageDeployOptions::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN) {
        const bool ctrl = IsDown(VK_CONTROL);
        const bool shift = IsDown(VK_SHIFT);
        const bool alt = IsDown(VK_MENU);
        const WPARAM key = pMsg->wParam;
        // Swallows a plain Escape so that it does not reach the sheet, where it would normally act
        // as Cancel. Escape with a modifier key is passed on.
        if (key == VK_ESCAPE && !ctrl && !shift && !alt)
            return TRUE;
        // The digit is the index into kMoves: Ctrl+3 gives '3' - '1' = 2, which is ID_MOVE_DOWN.
        // The order of the array has to match the shortcuts shown in the context menu.
        if (ctrl && !shift && !alt && key >= '1' && key <= '4') {
            static constexpr UINT kMoves[] = {ID_MOVE_TO_TOP, ID_MOVE_UP, ID_MOVE_DOWN, ID_MOVE_TO_BOTTOM};
            OnPopupLcTargetServers(kMoves[key - '1']);
            return TRUE;
        }
        // Shift+F10 and the menu key open the context menu from the keyboard, but only while the
        // list has the focus, so that other controls keep these keys.
        if (HasFocus(m_lcTargetServers) && !alt && ((key == VK_F10 && shift) || key == VK_APPS)) {
            // The point is in client coordinates of the list. This start value is used when there
            // is neither a focused row nor a header.
            CPoint point(4, 4);
            const int focused = m_lcTargetServers.GetNextItem(-1, LVNI_FOCUSED);
            if (focused >= 0) {
                // Scrolls the focused row into view before its rectangle is read; otherwise the
                // menu could open at a position outside the list.
                m_lcTargetServers.EnsureVisible(focused, FALSE);
                RECT rect{};
                m_lcTargetServers.GetItemRect(focused, &rect, LVIR_LABEL);
                point = CPoint(rect.right - 4, rect.top + 4);
            } else if (CWnd* header = m_lcTargetServers.GetHeaderCtrl()) {
                RECT rect{};
                header->GetWindowRect(&rect);
                // Without a focused row the menu opens 4 pixels below the header: for a header 20
                // pixels high, y becomes 24.
                point.y = rect.bottom - rect.top + 4;
            }
            DisplayContextMenu(point, false);
            return TRUE;
        }
    }
    return CVPropPageBase::PreTranslateMessage(pMsg);
}

void CPropPageDeployOptions::OnDestroy()
{
    // The registration has to be withdrawn while the edit still has its window, thus before the
    // base class handles the destruction. View-only pages never registered one.
    if (m_bDropTargetRegistered)
        RevokeDropTarget(&m_edTarget);
    m_bDropTargetRegistered = false;
    CVPropPageBase::OnDestroy();
}

// ---- Reading the list ----

int CPropPageDeployOptions::GetCheckedCount() const
{
    // Counted from the rows on each call instead of being cached, so it can't get out of step with
    // the list.
    int count = 0;
    for (const CRowForVListCtrl* row : m_lcTargetServers.GetRows())
        if (row && row->IsChecked())
            ++count;
    return count;
}

// Returns the checked servers in list order. The order counts when the result is compared with
// m_loaded, so moving a checked row past another one is a change to the task.
void CPropPageDeployOptions::GetVectorOfTargetServers(std::vector<STargetServer>& targets) const
{
    targets.clear();
    for (const CRowForVListCtrl* row : m_lcTargetServers.GetRows()) {
        const auto* server = dynamic_cast<const CRowServer*>(row);
        if (!server || !row->IsChecked())
            continue;
        STargetServer target;
        kez::tasks::SplitTargetServer(server->GetServer(), target);
        targets.push_back(target);
    }
}

// Makes the same walk as GetVectorOfTargetServers but adds the id and version from the row. The id
// can be 0 for a server that was not registered when the list was filled.
void CPropPageDeployOptions::GetVectorOfServerExs(std::vector<SServerEx>& servers) const
{
    servers.clear();
    for (const CRowForVListCtrl* row : m_lcTargetServers.GetRows()) {
        const auto* server = dynamic_cast<const CRowServer*>(row);
        if (!server || !row->IsChecked())
            continue;
        SServerEx entry;
        SplitServerAtNamingService(server->GetServer(), entry.m_strNamingService, entry.m_strServerName, true);
        entry.m_usServerId = RowServerId(*server);
        entry.m_version = server->GetVersion();
        servers.push_back(entry);
    }
}

// Looks at the first checked row in list order and stops there, even if its id can't be found. The
// result is 0 when nothing is checked or the server is unknown.
std::uint16_t CPropPageDeployOptions::GetServerHandleFrom1stCheckedTargetServer() const
{
    for (const CRowForVListCtrl* row : m_lcTargetServers.GetRows()) {
        const auto* server = dynamic_cast<const CRowServer*>(row);
        if (!server || !row->IsChecked())
            continue;
        const std::uint16_t id = RowServerId(*server);
        if (id != 0)
            return id;
        // The row was created without an id. The server may have been registered since then, so
        // the registry is asked again by name.
        CKezDbServers* registry = CKezDbServers::PeekInstance();
        return registry ? registry->GetServerIdByName(server->GetServer()) : 0;
    }
    return 0;
}

// ---- Behaviour and target ----

void CPropPageDeployOptions::DoCbModeStuff(bool bShowNote)
{
    // Without its window there is no combo to adjust, and calls made before the page is created
    // have no effect.
    if (!m_cbMode.GetSafeHwnd())
        return;
    const std::int32_t mode = GetScheduleTriggerMode();
    // Recurring realtime tasks can't copy to the target folder only. If that mode is selected, the
    // page falls back to the first entry, and it tells the user so when bShowNote is set.
    if (IsScheduleRealtime() && (mode == CPropPageDeploySchedule::eTriggerRecurring ||
                                 mode == CPropPageDeploySchedule::eTriggerRecurringForever)) {
        const int selected = m_cbMode.GetCurSel();
        if (selected >= 0 && static_cast<std::int32_t>(m_cbMode.GetItemData(selected)) == kBehaviorCopyToTargetOnly) {
            if (bShowNote)
                AfxMessageBox(L"Note:\n\nThe 'Behavior options' on the 'Options' page has been automatically set to "
                              L"'Rebuild original structure'!",
                              MB_OK | MB_ICONINFORMATION);
            m_cbMode.SetCurSel(0);
            m_edTarget.EnableWindow(FALSE);
        }
        // Three entries mean that the copy-only mode is still present, at index 2. It is removed
        // after the selection has been moved off it.
        if (m_cbMode.GetCount() == 3)
            m_cbMode.DeleteString(2);
    } else if (m_cbMode.GetCount() == 2) {
        // Two entries mean that the copy-only mode was left out or removed. It returns at the end,
        // at index 2 again.
        m_cbMode.SetItemData(m_cbMode.AddString(kTextCopyToTargetOnly), kBehaviorCopyToTargetOnly);
    }
    const int checked = GetCheckedCount();
    // A target folder is valid for a single server, so with none or several checked it is
    // forgotten, along with its parent. Several servers also force the mode that needs no folder,
    // whereas with none checked the mode is kept.
    if (checked != 1) {
        if (checked > 1)
            m_cbMode.SetCurSel(0);
        m_uuidTargetParent = kParentNotLookedUp;
        m_edited.m_uuidTargetFolder = CUUID();
        m_edTarget.SetWindowTextW(L"");
        m_edTarget.EnableWindow(FALSE);
    }
    // SetCurSel sends no selection message, so the handler is called directly to bring m_edited
    // and the target edit in line with the combo.
    OnSelchangeCbMode();
}

void CPropPageDeployOptions::OnSelchangeCbMode()
{
    const int selected = m_cbMode.GetCurSel();
    const std::int32_t before = m_edited.m_iBehavior;
    // With nothing selected the previous behaviour stays in force.
    if (selected >= 0)
        m_edited.m_iBehavior = static_cast<std::int32_t>(m_cbMode.GetItemData(selected));
    if (m_edited.m_iBehavior != kBehaviorRebuildOriginal) {
        m_edTarget.EnableWindow(TRUE);
        std::wstring text;
        m_edTarget.GetWindowText(text);
        // The hint goes into an empty edit only, so the name of a folder already chosen is not
        // overwritten. Going back to the original structure merely disables the edit and keeps the
        // UUID, which makes switching to and fro harmless to the chosen target.
        if (text.empty())
            m_edTarget.SetWindowTextW(kTargetHint);
    } else {
        m_edTarget.EnableWindow(FALSE);
    }
    (void)before;
    ApplyModifiedRule(m_edited.m_iBehavior != m_loaded.m_iBehavior, true);
}

// Stores a target folder and shows its name. The parent must be the real one, null for a top-level
// object, or kParentNotLookedUp to have Validate find it out.
void CPropPageDeployOptions::SetTarget(const CUUID& target, const CUUID& parent)
{
    m_edited.m_uuidTargetFolder = target;
    m_uuidTargetParent = parent;
    if (m_edTarget.GetSafeHwnd()) {
        std::wstring text;
        CKezDbServers* registry = CKezDbServers::PeekInstance();
        const std::uint16_t id = GetServerHandleFrom1stCheckedTargetServer();
        if (CKezDbServer* server = registry && id ? registry->GetServer(id) : nullptr)
            text = server->GetName(target);
        // When the server or the name is not available, the UUID itself is shown, so the edit does
        // not look as if no target were set.
        if (text.empty())
            text = kez::utils::NarrowToWide(target.ToString());
        m_edTarget.SetWindowTextW(text.c_str());
    }
    ApplyModifiedRule(!(m_edited.m_uuidTargetFolder == m_loaded.m_uuidTargetFolder), true);
}

// ---- Modified state and labels ----

void CPropPageDeployOptions::ApplyModifiedRule(bool bFieldDiffers, bool bNewTaskToo)
{
    // The labels are updated first, because this has to happen even when one of the checks below
    // ends the method.
    UpdateLabelColors();
    // For a new task only callers that pass bNewTaskToo, those for the mode and the target folder,
    // go on to set the modified flag.
    if (!IsExistingTask() && !bNewTaskToo)
        return;
    if (!m_bInitialised)
        return;
    // Compares all options and not just the changed field. If the user checks a box and unchecks
    // it again, the flag goes off, unless another option still differs.
    m_bModified = bFieldDiffers || !(m_edited == m_loaded);
    SetModified(m_bModified ? TRUE : FALSE);
}

void CPropPageDeployOptions::UpdateLabelColors()
{
    // Starts from an empty map each time. For a new task it stays empty, so IsLabelChanged answers
    // false for every label: there is no saved state to differ from.
    m_mapChangedLabels.clear();
    if (!IsExistingTask())
        return;
    const auto mark = [this](UINT id, bool changed) { m_mapChangedLabels[id] = changed; };
    mark(IDC_GB_TARGET_SERVERS, !(m_edited.m_vecTargetServers == m_loaded.m_vecTargetServers));
    // One group box stands for both the mode and the target folder, so a change to either one
    // marks it.
    mark(IDC_GB_BEHAVIOR,
         m_edited.m_iBehavior != m_loaded.m_iBehavior || !(m_edited.m_uuidTargetFolder == m_loaded.m_uuidTargetFolder));
    mark(IDC_CB_USE_OVERWRITE, m_edited.m_iOverwriteObjects != m_loaded.m_iOverwriteObjects);
    mark(IDC_CB_USE_OVERWRITE_REFERENCES, m_edited.m_iOverwriteReferences != m_loaded.m_iOverwriteReferences);
    mark(IDC_CB_USE_SOURCE_OWNER, m_edited.m_iUseSourceOwner != m_loaded.m_iUseSourceOwner);
    mark(IDC_CB_OVERWRITE_CREATION_DATE, m_edited.m_iOverwriteCreationDate != m_loaded.m_iOverwriteCreationDate);
    mark(IDC_CB_OVERWRITE_MODIFICATION_DATE,
         m_edited.m_iOverwriteModificationDate != m_loaded.m_iOverwriteModificationDate);
    mark(IDC_GB_PROCESSING_SEQUENCE, m_edited.m_iProcessingSequence != m_loaded.m_iProcessingSequence);
    // The map is already complete at this point and works without a window; only the colouring
    // needs one.
    if (!GetSafeHwnd())
        return;
    // CLR_DEFAULT takes the colour away again once a value is back to what was loaded.
    const auto color = [this](UINT id) { return IsLabelChanged(id) ? kChangedColor : CLR_DEFAULT; };
    m_gbTargetServers.SetTextColor(color(IDC_GB_TARGET_SERVERS));
    m_gbBehavior.SetTextColor(color(IDC_GB_BEHAVIOR));
    m_cbUseOverwrite.SetTextColor(color(IDC_CB_USE_OVERWRITE));
    m_cbUseOverwriteReferences.SetTextColor(color(IDC_CB_USE_OVERWRITE_REFERENCES));
    m_cbUseSourceOwner.SetTextColor(color(IDC_CB_USE_SOURCE_OWNER));
    m_cbOverwriteCreationDate.SetTextColor(color(IDC_CB_OVERWRITE_CREATION_DATE));
    m_cbOverwriteModificationDate.SetTextColor(color(IDC_CB_OVERWRITE_MODIFICATION_DATE));
    m_gbProcessingSequence.SetTextColor(color(IDC_GB_PROCESSING_SEQUENCE));
}

bool CPropPageDeployOptions::IsLabelChanged(UINT nID) const
{
    const auto found = m_mapChangedLabels.find(nID);
    return found != m_mapChangedLabels.end() && found->second;
}

// Reads the colour from the control itself, not from the map, so it shows what is really on
// display. Ids without a change mark give CLR_DEFAULT.
COLORREF CPropPageDeployOptions::GetLabelColor(UINT nID) const
{
    switch (nID) {
    case IDC_GB_TARGET_SERVERS:
        return m_gbTargetServers.GetTextColor();
    case IDC_GB_BEHAVIOR:
        return m_gbBehavior.GetTextColor();
    case IDC_CB_USE_OVERWRITE:
        return m_cbUseOverwrite.GetTextColor();
    case IDC_CB_USE_OVERWRITE_REFERENCES:
        return m_cbUseOverwriteReferences.GetTextColor();
    case IDC_CB_USE_SOURCE_OWNER:
        return m_cbUseSourceOwner.GetTextColor();
    case IDC_CB_OVERWRITE_CREATION_DATE:
        return m_cbOverwriteCreationDate.GetTextColor();
    case IDC_CB_OVERWRITE_MODIFICATION_DATE:
        return m_cbOverwriteModificationDate.GetTextColor();
    case IDC_GB_PROCESSING_SEQUENCE:
        return m_gbProcessingSequence.GetTextColor();
    default:
        return CLR_DEFAULT;
    }
}

void CPropPageDeployOptions::UpdateOptionControls()
{
    const CPropSheetDeploy* sheet = GetSheet();
    const CPropPageDeployData* data = sheet ? sheet->m_pPropPageDeployData : nullptr;
    // Exactly one checked server is enough outside of m_bTavikDataSync; otherwise the data page
    // must hold at least one object. Two checked servers and no objects disable the controls, two
    // servers and three objects enable them. Without a sheet both conditions fail.
    const bool enable =
        (sheet && !sheet->m_bTavikDataSync && GetCheckedCount() == 1) || (data && data->GetObjectCount() > 0);
    for (CWnd* control :
         std::initializer_list<CWnd*>{&m_cbMode, &m_cbUseOverwrite, &m_cbUseOverwriteReferences, &m_cbUseSourceOwner,
                                      &m_cbOverwriteModificationDate, &m_cbOverwriteCreationDate})
        control->EnableWindow(enable ? TRUE : FALSE);
}

void CPropPageDeployOptions::OnUpdateOptionControls(CCmdUI*)
{
    UpdateOptionControls();
}

// ---- Target servers list ----

void CPropPageDeployOptions::OnNumberOfCheckedTargetServersChanged(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    // The message map takes this notification with any id, so the sender is checked here instead.
    if (pNMHDR && pNMHDR->hwndFrom != m_lcTargetServers.GetSafeHwnd())
        return;
    // Runs before the comparison below because it can change the mode and clear the target folder,
    // and both are part of that comparison.
    DoCbModeStuff(false);
    // For a new task m_edited.m_vecTargetServers is left alone; the current choice is read from
    // the list with GetVectorOfTargetServers.
    if (IsExistingTask()) {
        GetVectorOfTargetServers(m_edited.m_vecTargetServers);
        ApplyModifiedRule(!(m_edited.m_vecTargetServers == m_loaded.m_vecTargetServers), false);
    }
    UpdateOptionControls();
}

void CPropPageDeployOptions::UpdateMoveButtons()
{
    // Up and Top share one answer, as do Down and Bottom: what can move by one step can also move
    // all the way.
    const bool up = m_lcTargetServers.CanMoveSelectionUp(true);
    const bool down = m_lcTargetServers.CanMoveSelectionDown(true);
    m_pbUp.EnableWindow(up ? TRUE : FALSE);
    m_pbTop.EnableWindow(up ? TRUE : FALSE);
    m_pbDown.EnableWindow(down ? TRUE : FALSE);
    m_pbBottom.EnableWindow(down ? TRUE : FALSE);
}

// Shared by the four moves, with the list method passed in. The buttons are refreshed afterwards
// because a selection that has reached the edge can't go further in that direction.
void CPropPageDeployOptions::MoveTargetServers(bool (CVListCtrl::*move)())
{
    (m_lcTargetServers.*move)();
    UpdateMoveButtons();
    if (IsExistingTask()) {
        GetVectorOfTargetServers(m_edited.m_vecTargetServers);
        ApplyModifiedRule(!(m_edited.m_vecTargetServers == m_loaded.m_vecTargetServers), false);
    }
}

void CPropPageDeployOptions::OnBnClickedPbTargetServersMoveToTop()
{
    MoveTargetServers(&CVListCtrl::MoveSelectedToTop);
}

void CPropPageDeployOptions::OnBnClickedPbTargetServersMoveUp()
{
    MoveTargetServers(&CVListCtrl::MoveSelectedUp);
}

void CPropPageDeployOptions::OnBnClickedPbTargetServersMoveDown()
{
    MoveTargetServers(&CVListCtrl::MoveSelectedDown);
}

void CPropPageDeployOptions::OnBnClickedPbTargetServersMoveToBottom()
{
    MoveTargetServers(&CVListCtrl::MoveSelectedToBottom);
}

// Serves both the context menu and Ctrl+1 to Ctrl+4. The message map routes the range from
// ID_MOVE_TO_TOP to ID_MOVE_DOWN here, so all four ids have to lie within it.
void CPropPageDeployOptions::OnPopupLcTargetServers(UINT nID)
{
    switch (nID) {
    case ID_MOVE_TO_TOP:
        OnBnClickedPbTargetServersMoveToTop();
        break;
    case ID_MOVE_UP:
        OnBnClickedPbTargetServersMoveUp();
        break;
    case ID_MOVE_DOWN:
        OnBnClickedPbTargetServersMoveDown();
        break;
    case ID_MOVE_TO_BOTTOM:
        OnBnClickedPbTargetServersMoveToBottom();
        break;
    default:
        break;
    }
}

void CPropPageDeployOptions::OnClickLcTargetServers(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    UpdateMoveButtons();
}

// Catches selection changes made without the mouse, for example with the arrow keys, which
// OnClickLcTargetServers does not see.
void CPropPageDeployOptions::OnItemchangedLcTargetServers(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    UpdateMoveButtons();
}

void CPropPageDeployOptions::OnRclickLcTargetServers(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    CPoint cursor;
    GetCursorPos(&cursor);
    DisplayContextMenu(cursor, true);
}

// Takes the point in screen coordinates, or in the list's client coordinates when bScreen is
// false. It is converted because TrackPopupMenu expects screen coordinates.
void CPropPageDeployOptions::DisplayContextMenu(CPoint point, bool bScreen)
{
    if (!bScreen)
        m_lcTargetServers.ClientToScreen(&point);
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    // The menu entries copy the enabled state of the buttons, so the rule for what can be moved
    // stays in UpdateMoveButtons alone.
    const auto add = [&menu](UINT id, const wchar_t* text, const CButton& button) {
        menu.AppendMenu(MF_STRING | (button.IsWindowEnabled() ? MF_ENABLED : MF_GRAYED), id, text);
    };
    add(ID_MOVE_TO_TOP, L"Move to &top\tCtrl+1", m_pbTop);
    add(ID_MOVE_UP, L"Move &up\tCtrl+2", m_pbUp);
    add(ID_MOVE_DOWN, L"Move &down\tCtrl+3", m_pbDown);
    add(ID_MOVE_TO_BOTTOM, L"Move to &bottom\tCtrl+4", m_pbBottom);
    // With this page as the owner, the chosen entry arrives as a command and is handled by
    // OnPopupLcTargetServers.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

// ---- Option boxes and radio buttons ----

void CPropPageDeployOptions::OnOverwriteBox(CCheckButton& box, std::int32_t SOptions::*field)
{
    // The member pointer selects the option that belongs to the box. Storing exactly 1 or 0 keeps
    // the comparison with m_loaded meaningful.
    m_edited.*field = box.GetCheck() == BST_CHECKED ? 1 : 0;
    ApplyModifiedRule(m_edited.*field != m_loaded.*field, false);
}

void CPropPageDeployOptions::OnBnClickedCbUseOverwrite()
{
    OnOverwriteBox(m_cbUseOverwrite, &SOptions::m_iOverwriteObjects);
}

void CPropPageDeployOptions::OnBnClickedCbUseOverwriteReferences()
{
    OnOverwriteBox(m_cbUseOverwriteReferences, &SOptions::m_iOverwriteReferences);
}

void CPropPageDeployOptions::OnBnClickedCbUseSourceOwner()
{
    OnOverwriteBox(m_cbUseSourceOwner, &SOptions::m_iUseSourceOwner);
}

void CPropPageDeployOptions::OnClickedOverwriteCreationDate()
{
    // Reads all five check boxes through DoDataExchange, not just the one clicked. This does no
    // harm, since the others already agree with m_edited.
    UpdateData(TRUE);
    ApplyModifiedRule(m_edited.m_iOverwriteCreationDate != m_loaded.m_iOverwriteCreationDate, false);
}

void CPropPageDeployOptions::OnClickedOverwriteModificationDate()
{
    UpdateData(TRUE);
    ApplyModifiedRule(m_edited.m_iOverwriteModificationDate != m_loaded.m_iOverwriteModificationDate, false);
}

// Changes the stored value only. Code that switches the sequence without a click has to set the
// radio buttons itself, as OnBnClickedRbProceedByImmediateLocal does.
void CPropPageDeployOptions::SetProcessingSequence(std::int32_t sequence)
{
    m_edited.m_iProcessingSequence = sequence;
    ApplyModifiedRule(m_edited.m_iProcessingSequence != m_loaded.m_iProcessingSequence, false);
}

void CPropPageDeployOptions::OnBnClickedRbProcessingSequenceParallel()
{
    SetProcessingSequence(kSequenceParallel);
}

void CPropPageDeployOptions::OnBnClickedRbProcessingSequenceServersFiles()
{
    SetProcessingSequence(kSequenceServersFiles);
}

void CPropPageDeployOptions::OnBnClickedRbProcessingSequenceFilesServers()
{
    SetProcessingSequence(kSequenceFilesServers);
}

// ---- Wizard-only controls ----

void CPropPageDeployOptions::OnBnClickedRbProceedByImmediateLocal()
{
    // Parallel processing is not available when deploying directly from the program. A parallel
    // choice is moved to server after server, and both buttons are set by hand because SetCheck
    // does not clear the others in the group.
    if (m_edited.m_iProcessingSequence == kSequenceParallel) {
        m_rbParallel.SetCheck(BST_UNCHECKED);
        m_rbServersFiles.SetCheck(BST_CHECKED);
        SetProcessingSequence(kSequenceServersFiles);
    }
    m_rbParallel.EnableWindow(FALSE);
    m_cbIsToReviewData.EnableWindow(TRUE);
    m_cbIsToSeeAnalyze.EnableWindow(TRUE);
}

// A task can run in parallel but has no review or analysis step, so the boxes are swapped
// accordingly. The wizard button goes back to Next, since a cleared review or analysis box may
// have left it at Finish.
void CPropPageDeployOptions::ProceedByTask()
{
    m_rbParallel.EnableWindow(TRUE);
    m_cbIsToReviewData.EnableWindow(FALSE);
    m_cbIsToSeeAnalyze.EnableWindow(FALSE);
    if (CPropSheetDeploy* sheet = GetSheet())
        sheet->SetWizardButtons(PSWIZB_NEXT);
}

void CPropPageDeployOptions::OnBnClickedRbProceedByImmediateTask()
{
    ProceedByTask();
}

void CPropPageDeployOptions::OnBnClickedRbProceedByScheduledTask()
{
    ProceedByTask();
}

void CPropPageDeployOptions::OnReviewOrAnalysisBox(CCheckButton& box, bool& ownSkip, const bool& otherSkip)
{
    CPropSheetDeploy* sheet = GetSheet();
    if (!sheet)
        return;
    const bool checked = box.GetCheck() == BST_CHECKED;
    // The other box still asks for its step, so the wizard must go on: just the flag is noted and
    // the button stays as it is.
    if (!checked && !otherSkip) {
        ownSkip = true;
        return;
    }
    // Reached when this box is checked, which needs Next, or when both steps are now skipped,
    // which makes this the last page and shows Finish.
    sheet->SetWizardButtons(checked ? PSWIZB_NEXT : PSWIZB_FINISH);
    ownSkip = !checked;
}

void CPropPageDeployOptions::OnBnClickedCbIsToReviewData()
{
    if (CPropSheetDeploy* sheet = GetSheet())
        OnReviewOrAnalysisBox(m_cbIsToReviewData, sheet->m_bSkipReview, sheet->m_bSkipAnalysis);
}

void CPropPageDeployOptions::OnBnClickedCbIsToSeeAnalyze()
{
    if (CPropSheetDeploy* sheet = GetSheet())
        OnReviewOrAnalysisBox(m_cbIsToSeeAnalyze, sheet->m_bSkipAnalysis, sheet->m_bSkipReview);
}

// ---- Validation ----

bool CPropPageDeployOptions::Refuse(const std::wstring& text, CWnd* focus)
{
    // The page is brought to the front before the focus is set, because a control on a hidden page
    // can't take it. The result is always false, so Validate can return this call directly.
    if (CPropSheetDeploy* sheet = GetSheet())
        sheet->SetActivePage(this);
    if (focus)
        focus->SetFocus();
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// Runs the checks one after the other and stops at the first that fails, so the user sees one
// message at a time. Later checks rely on earlier ones, such as at least one server being checked.
bool CPropPageDeployOptions::Validate()
{
    CPropSheetDeploy* sheet = GetSheet();
    if (GetCheckedCount() == 0)
        return Refuse(L"You did not check any target server.\nPlease check at least one.", &m_lcTargetServers);
    // The version of a target matters for scheduled tasks only. Servers that the registry can't
    // resolve are passed over, since their version can't be asked.
    if (GetScheduleTriggerMode() != 0) {
        CKezDbServers* registry = CKezDbServers::Instance();
        for (std::uint64_t i = 0; i < m_lcTargetServers.GetRowCount(); ++i) {
            const CRowServerCheckable* row = RowAt(m_lcTargetServers, i);
            if (!row || !row->IsChecked())
                continue;
            CKezDbServer* server = registry->GetServer(RowServerId(*row));
            if (!server)
                continue;
            CKezDbI::CSupportInfo info;
            // On failure info holds the first version with this feature, which the message then
            // names.
            if (server->Supports(CVDBConstants::eFeatureDeployTaskTarget, &info))
                continue;
            // Selects the offending row, so that the user can see which server to uncheck.
            m_lcTargetServers.SelectRowAt(i, true, true);
            return Refuse(L"The Kez Quozen '" + row->GetServer() +
                              L"'\ncannot be a target of a scheduled Deploy Task\nbecause its version is < " +
                              kez::utils::NarrowToWide(info.GetFirstVersion().ToString(true)) +
                              L".\nPlease uncheck it!",
                          &m_lcTargetServers);
        }
    }
    const bool searchBased = sheet && sheet->IsSearchBased();
    const CPropSheetDeploy::SDeployAgentInfo agent =
        sheet ? sheet->m_DeployAgentInfo : CPropSheetDeploy::SDeployAgentInfo();
    // The agent rules below apply only to an available agent that supports this feature level. For
    // others they are skipped.
    const bool agentWithBehavior =
        agent.m_bAvailable && IsDeployAgentFeatureSupported(agent.m_Version, kAgentFeatureDeployBehavior);
    const CPropPageDeployData* data = sheet ? sheet->m_pPropPageDeployData : nullptr;
    if (data && m_edited.m_iBehavior != kBehaviorCopyToTargetOnly && !searchBased && agentWithBehavior) {
        if (!agent.m_bOriginalDDC && !data->IsOnlyFoldersProjects())
            return Refuse(
                L"You must specify 'Copy to target folder only' in the 'Behavior options' for tasks that "
                L"only deploy files when using a deploy agent that uses the standard deploy behavior.\nPlease "
                L"select exactly this 'Behavior option'.",
                &m_cbMode);
        if (agent.m_bOriginalDDC && IsScheduleRealtime() && data->IsOnlyFoldersProjects())
            return Refuse(L"You must specify 'Copy to target folder only' in the 'Behavior options' for tasks that "
                          L"only deploy one single folder/project when using a deploy agent that uses the original "
                          L"DDC behavior.\nPlease select exactly this 'Behavior option'.",
                          &m_cbMode);
    }
    // The counterpart for tasks based on a search. It needs no data page, because the objects are
    // not known in advance.
    if (m_edited.m_iBehavior != kBehaviorCopyToTargetOnly && searchBased && agentWithBehavior && !agent.m_bOriginalDDC)
        return Refuse(L"You must specify 'Copy to target folder only' in the 'Behavior options' for tasks based on "
                      L"search criteria when using a deploy agent that uses the standard deploy behavior.\nPlease "
                      L"select exactly this 'Behavior option'.",
                      &m_cbMode);
    // Tests the UUID and not the edit's text, which can be the drag and drop hint.
    if (m_edited.m_iBehavior != kBehaviorRebuildOriginal && m_edited.m_uuidTargetFolder.IsNull())
        return Refuse(L"You did not yet specify a target folder/project.\nPlease drag'n'drop a folder/project from "
                      L"the target server.",
                      &m_edTarget);
    if (m_edited.m_iBehavior == kBehaviorCopyToTargetOnly && IsScheduleRealtime())
        return Refuse(L"It is not possible to specify 'Copy to target folder only' in the 'Behavior options' for "
                      L"realtime tasks.\nPlease select another 'Behavior option'.",
                      &m_cbMode);
    // The parent rule is checked only for a target that differs from the loaded one, so an
    // existing task with an unchanged folder causes no server call here.
    if (m_edited.m_iBehavior == kBehaviorCopyToTargetOnly &&
        !(m_edited.m_uuidTargetFolder == m_loaded.m_uuidTargetFolder)) {
        // A dropped folder already brought its parent along. Only a target set without one has to
        // be looked up.
        if (m_uuidTargetParent == kParentNotLookedUp) {
            const std::uint16_t serverId = GetServerHandleFrom1stCheckedTargetServer();
            if (serverId == 0)
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"the first checked target server is not known", true);
            CVAcquireExecuteSession acquire(serverId, L"CPropPageDeployOptions::Validate: CKezDbI::GetParentFolder",
                                            nullptr);
            // With an unknown server no session is requested, and validation ends with false just
            // below.
            const CKezDbI* db = serverId != 0 ? acquire.GetSession() : nullptr;
            if (!db)
                return false;
            // The answer is kept, even a null one, so a second attempt to validate the same folder
            // does not ask the server again.
            m_uuidTargetParent = db->GetParentFolder(m_edited.m_uuidTargetFolder);
        }
        // Null means that the target has no parent folder. This is the same rule that the drop
        // target applies, repeated because the mode may have been changed after the drop.
        if (m_uuidTargetParent.IsNull()) {
            std::wstring text;
            m_edTarget.GetWindowText(text);
            return Refuse(L"It is not allowed to set '" + text + L"'\nas target for mode 'Copy to target folder only'!",
                          &m_edTarget);
        }
    }
    return true;
}
