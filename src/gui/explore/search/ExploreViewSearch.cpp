/*
 * Builds and runs the explorer's search form: a scrolling view with rows for type and place and
 * six groups of criteria that can be switched on and expanded. OnCreate makes the controls at
 * template positions, OnInitDialog fills and anchors them, and OnInitialUpdate measures the
 * optional rows and collapses the groups. After that the kPlaces table decides which controls move
 * when a row or group changes its height. Checked servers, the toolbar's search kind and the use
 * boxes meet in UpdateControls, which picks the form's server, refills what depends on it and
 * enables the groups.
 */
#include "gui/explore/search/ExploreViewSearch.h"

#include "base/abstractdata/RowServer.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/KezDbServerList.h"
#include "gui/explore/search/ComboSelection.h"
#include "gui/explore/search/ExploreFrameSearch.h"
#include "gui/explore/search/ExploreSearch.h"
#include "gui/explore/search/ExploreToolBarSearch.h"
#include "gui/explore/search/ExploreViewSearchMenu.h"
#include "gui/explore/search/SearchCriteria.h"
#include "gui/explore/toolbars/ExploreToolBarsBase.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/shell/frame/ExploreFrame.h"
#include "gui/shell/frame/ExplorePanes.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <QCheckBox>
#include <QWidget>

#include <algorithm>
#include <array>
#include <climits>
#include <cwctype>
#include <new>

namespace {

using CSearchFormBase = CVViewWithMasterFrameBase<CVExploreFrame, CVExploreView>;
using Self = CVExploreViewSearch;

// A button's click notification.
constexpr WORD kBnClicked = 0;
constexpr DWORD kTab = WS_TABSTOP;
// Closed lists only: the user picks an entry and cannot type, so a selection can be read from the
// entry's item data.
constexpr DWORD kDropList = WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
// The spin controls take their range as int, hence the cast here.
constexpr int kLargestSize = static_cast<int>(kez::search::kMaxSizeKb);
// The largest value of a signed 32-bit count of seconds; it becomes the upper end of the date
// pickers' range.
constexpr std::int64_t kLatestTime = 2147483647;
// The where list's row under its label, in dialog units.
constexpr int kWhereRowHeight = 12;

// Where a control sits in the form: its group (0 the type and where rows, then servers,
// folder, advanced properties, keywords, references, add-ons), its row inside the group
// (-1 the group's header) and how it follows the form's width.
enum EGroup : int
{
    // The numbers follow the groups from top to bottom. MoveControlsBelow moves whatever has a
    // larger number than the resized group, so a new group has to get the number that matches its
    // place in the form.
    eGroupTop = 0,
    eGroupServers = 1,
    eGroupFolder = 2,
    eGroupAdvanced = 3,
    eGroupKeywords = 4,
    eGroupReferences = 5,
    eGroupAddOns = 6,
};
// How a control's left and right edges follow the width of the form; AnchorOf turns each value
// into a pair of anchors. Vertical positions are not anchored to the height but are moved by hand
// when a row opens or closes.
enum EAnchor
{
    eLeft,
    eStretch,
    eRight,
    eToMiddle,
    eFromMiddle,
    eMiddle,
};
// Rows of the advanced group.
enum EAdvancedRow : int
{
    // The rows also count from top to bottom, because MoveAdvancedRowsBelow compares them.
    // Controls that move together share a number: the groups box and the three owner lines are one
    // row, since nothing between them opens or closes.
    eRowSize1 = 0,
    eRowSize2,
    eRowCreate1,
    eRowCreate2,
    eRowModify1,
    eRowModify2,
    eRowExp1,
    eRowExp2,
    eRowOwners,
    eRowAccess,
    eRowAccessBoxes,
};

// One line of the layout table. Inside a group the row matters only for the advanced properties;
// the other groups move as a whole.
struct SPlace
{
    UINT id;
    int group;
    int row;
    EAnchor anchor;
};

// The table drives the whole layout: SetupAnchors anchors what is listed, and the move functions
// shift only what is listed, so a control that is left out stays behind when something above it
// opens. In each group's header row only the group box may have eStretch, because
// ApplyExpandButton recognises the box by exactly that.
constexpr SPlace kPlaces[] = {
    {Self::kIdStType, eGroupTop, 0, eLeft},
    {Self::kIdCcbType, eGroupTop, 0, eStretch},
    {Self::kIdStWhere, eGroupTop, 1, eLeft},
    {Self::kIdCbWhere, eGroupTop, 2, eStretch},
    {Self::kIdGbSelectedServersOnly, eGroupServers, -1, eStretch},
    {Self::kIdCbUseSelectedServersOnly, eGroupServers, -1, eLeft},
    {Self::kIdStSelectedServersOnly, eGroupServers, -1, eLeft},
    {Self::kIdPbExpandSelectedServersOnly, eGroupServers, -1, eRight},
    {Self::kIdLcServers, eGroupServers, 0, eStretch},
    {Self::kIdGbSearchInFolder, eGroupFolder, -1, eStretch},
    {Self::kIdCbUseSearchInFolder, eGroupFolder, -1, eLeft},
    {Self::kIdStSearchInFolder, eGroupFolder, -1, eLeft},
    {Self::kIdPbExpandSearchInFolder, eGroupFolder, -1, eRight},
    {Self::kIdTcFolders, eGroupFolder, 0, eStretch},
    {Self::kIdCbSearchInSubfolders, eGroupFolder, 1, eLeft},
    {Self::kIdGbMoreProperties, eGroupAdvanced, -1, eStretch},
    {Self::kIdCbUseMoreProperties, eGroupAdvanced, -1, eLeft},
    {Self::kIdStMoreProperties, eGroupAdvanced, -1, eLeft},
    {Self::kIdPbExpandMoreProperties, eGroupAdvanced, -1, eRight},
    {Self::kIdStSize, eGroupAdvanced, eRowSize1, eLeft},
    {Self::kIdCbSize, eGroupAdvanced, eRowSize1, eToMiddle},
    {Self::kIdEdSize1, eGroupAdvanced, eRowSize1, eFromMiddle},
    {Self::kIdSpSize1, eGroupAdvanced, eRowSize1, eRight},
    {Self::kIdStSizeAnd, eGroupAdvanced, eRowSize2, eMiddle},
    {Self::kIdEdSize2, eGroupAdvanced, eRowSize2, eFromMiddle},
    {Self::kIdSpSize2, eGroupAdvanced, eRowSize2, eRight},
    {Self::kIdStCreateDate, eGroupAdvanced, eRowCreate1, eLeft},
    {Self::kIdCbCreateDate, eGroupAdvanced, eRowCreate1, eToMiddle},
    {Self::kIdDpCreateDate1, eGroupAdvanced, eRowCreate1, eFromMiddle},
    {Self::kIdStCreateDateAnd, eGroupAdvanced, eRowCreate2, eMiddle},
    {Self::kIdDpCreateDate2, eGroupAdvanced, eRowCreate2, eFromMiddle},
    {Self::kIdStModifyDate, eGroupAdvanced, eRowModify1, eLeft},
    {Self::kIdCbModifyDate, eGroupAdvanced, eRowModify1, eToMiddle},
    {Self::kIdDpModifyDate1, eGroupAdvanced, eRowModify1, eFromMiddle},
    {Self::kIdStModifyDateAnd, eGroupAdvanced, eRowModify2, eMiddle},
    {Self::kIdDpModifyDate2, eGroupAdvanced, eRowModify2, eFromMiddle},
    {Self::kIdStExpDate, eGroupAdvanced, eRowExp1, eLeft},
    {Self::kIdCbExpDate, eGroupAdvanced, eRowExp1, eToMiddle},
    {Self::kIdDpExpDate1, eGroupAdvanced, eRowExp1, eFromMiddle},
    {Self::kIdStExpDateAnd, eGroupAdvanced, eRowExp2, eMiddle},
    {Self::kIdDpExpDate2, eGroupAdvanced, eRowExp2, eFromMiddle},
    {Self::kIdCbUseGroups, eGroupAdvanced, eRowOwners, eLeft},
    {Self::kIdStOwnedBy, eGroupAdvanced, eRowOwners, eLeft},
    {Self::kIdCbOwnedBy, eGroupAdvanced, eRowOwners, eStretch},
    {Self::kIdStModifiedBy, eGroupAdvanced, eRowOwners, eLeft},
    {Self::kIdCbModifiedBy, eGroupAdvanced, eRowOwners, eStretch},
    {Self::kIdStCheckedOutBy, eGroupAdvanced, eRowOwners, eLeft},
    {Self::kIdCbCheckedOutBy, eGroupAdvanced, eRowOwners, eStretch},
    {Self::kIdCbSearchByAccessRights, eGroupAdvanced, eRowAccess, eStretch},
    {Self::kIdCbUserWrite, eGroupAdvanced, eRowAccessBoxes, eLeft},
    {Self::kIdCbGroupWrite, eGroupAdvanced, eRowAccessBoxes, eLeft},
    {Self::kIdCbWorldWrite, eGroupAdvanced, eRowAccessBoxes, eLeft},
    {Self::kIdGbSearchByKeywords, eGroupKeywords, -1, eStretch},
    {Self::kIdCbUseSearchByKeywords, eGroupKeywords, -1, eLeft},
    {Self::kIdStSearchByKeywords, eGroupKeywords, -1, eLeft},
    {Self::kIdPbExpandSearchByKeywords, eGroupKeywords, -1, eRight},
    {Self::kIdEdKeywordSearch, eGroupKeywords, 0, eStretch},
    {Self::kIdLcKeywords, eGroupKeywords, 0, eStretch},
    {Self::kIdCbSearchByAllKeywords, eGroupKeywords, 0, eLeft},
    {Self::kIdGbSearchByReferences, eGroupReferences, -1, eStretch},
    {Self::kIdCbUseSearchByReferences, eGroupReferences, -1, eLeft},
    {Self::kIdStSearchByReferences, eGroupReferences, -1, eLeft},
    {Self::kIdPbExpandSearchByReferences, eGroupReferences, -1, eRight},
    {Self::kIdLcReferences, eGroupReferences, 0, eStretch},
    {Self::kIdCbSearchByAllReferences, eGroupReferences, 0, eLeft},
    {Self::kIdCbSearchByReferenced, eGroupReferences, 0, eLeft},
    {Self::kIdPbRemoveAllReferences, eGroupReferences, 0, eRight},
    {Self::kIdGbSearchInAddOns, eGroupAddOns, -1, eStretch},
    {Self::kIdCbUseSearchInAddOns, eGroupAddOns, -1, eLeft},
    {Self::kIdStSearchInAddOns, eGroupAddOns, -1, eLeft},
    {Self::kIdPbExpandSearchInAddOns, eGroupAddOns, -1, eRight},
    {Self::kIdAddOnsCtrl, eGroupAddOns, 0, eStretch},
};

// A linear search is enough for a table of this size. Null means that the id has no place in the
// layout, and the callers then leave the control unanchored or do nothing.
const SPlace* FindPlace(UINT id)
{
    for (const SPlace& place : kPlaces) {
        if (place.id == id)
            return &place;
    }
    return nullptr;
}

// NOANCHOR as the second anchor keeps the control's size and lets it move only with the first.
// When the form gets 20 pixels wider, an eToMiddle control grows by 10, while an eFromMiddle
// control starts 10 further right and also grows by 10, so the pair keeps its gap.
void AnchorOf(EAnchor anchor, ANCHOR& topLeft, ANCHOR& bottomRight)
{
    switch (anchor) {
    case eStretch:
        topLeft = TOP_LEFT;
        bottomRight = TOP_RIGHT;
        return;
    case eRight:
        topLeft = TOP_RIGHT;
        bottomRight = NOANCHOR;
        return;
    case eToMiddle:
        topLeft = TOP_LEFT;
        bottomRight = TOP_CENTER;
        return;
    case eFromMiddle:
        topLeft = TOP_CENTER;
        bottomRight = TOP_RIGHT;
        return;
    case eMiddle:
        topLeft = TOP_CENTER;
        bottomRight = NOANCHOR;
        return;
    case eLeft:
    default:
        topLeft = TOP_LEFT;
        bottomRight = NOANCHOR;
        return;
    }
}

// Shown by its own style, whatever its parents.
bool IsShown(const CWnd& wnd)
{
    // The style bit is read because IsWindowVisible is false for every child of a hidden form. The
    // code that compares a row before and after a change would then see no difference and leave
    // the layout wrong.
    return wnd.GetSafeHwnd() && (wnd.GetStyle() & WS_VISIBLE) != 0;
}

// A control without a window is passed over, so the layout code can call this for optional
// controls without a test of its own.
void Show(CWnd& wnd, bool show)
{
    if (wnd.GetSafeHwnd())
        wnd.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Like Show, this ignores a control that has no window.
void Enable(CWnd& wnd, bool enable)
{
    if (wnd.GetSafeHwnd())
        wnd.EnableWindow(enable ? TRUE : FALSE);
}

int HeightOf(const CRect& rect)
{
    return rect.bottom - rect.top;
}

// Marks a criterion that narrows the search by the colour of its label. The colour is display
// only; whether a group counts is decided by IsUsed.
void SetLabelInUse(CColorCtrl<CStatic>& label, bool inUse)
{
    if (inUse)
        label.SetTextColor(kez::search::kCriterionInUseColor);
    else
        label.SetDefaultColors();
}

// Splits seconds since 1970 in UTC into the fields the date pickers take. The C library counts
// years from 1900 and months from 0, so for 0 seconds the parts 70 and 0 become year 1970 and
// month 1. Weekdays start with Sunday as 0 on both sides and need no shift; the milliseconds stay
// 0.
SYSTEMTIME SystemTimeOf(std::int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    SYSTEMTIME result{};
    result.wYear = static_cast<WORD>(parts.tm_year + 1900);
    result.wMonth = static_cast<WORD>(parts.tm_mon + 1);
    result.wDay = static_cast<WORD>(parts.tm_mday);
    result.wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    result.wHour = static_cast<WORD>(parts.tm_hour);
    result.wMinute = static_cast<WORD>(parts.tm_min);
    result.wSecond = static_cast<WORD>(parts.tm_sec);
    return result;
}

struct STypeEntry
{
    const wchar_t* name;
    std::uint32_t id;
};
// The name is both the text in the type combo and the key of m_mapTypes, so names have to be
// unique. The order here is not what the user sees, because the combo is created with CBS_SORT.
constexpr STypeEntry kTypes[] = {
    {L"Any type", 0},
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
// Has to match the name in the first entry of kTypes, because the entry is looked up by its text
// in the sorted combo.
constexpr const wchar_t* kAnyTypeName = L"Any type";

} // namespace

// CVExploreViewSearch

IMPLEMENT_DYNCREATE(CVExploreViewSearch, "CVExploreViewSearch", CView)

BEGIN_MESSAGE_MAP(CVExploreViewSearch, CSearchFormBase)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_CONTROL(kBnClicked, CVExploreViewSearch::kIdCbUseSelectedServersOnly,
           &CVExploreViewSearch::OnClickedUseSelectedServersOnly)
ON_CONTROL(kBnClicked, CVExploreViewSearch::kIdCbUseSearchInFolder, &CVExploreViewSearch::OnClickedUseSearchInFolder)
ON_CONTROL(kBnClicked, CVExploreViewSearch::kIdCbUseMoreProperties, &CVExploreViewSearch::OnClickedUseMoreProperties)
ON_CONTROL(kBnClicked, CVExploreViewSearch::kIdCbUseSearchByKeywords,
           &CVExploreViewSearch::OnClickedUseSearchByKeywords)
ON_CONTROL(kBnClicked, CVExploreViewSearch::kIdCbUseSearchByReferences,
           &CVExploreViewSearch::OnClickedUseSearchByReferences)
ON_CONTROL(kBnClicked, CVExploreViewSearch::kIdCbUseSearchInAddOns, &CVExploreViewSearch::OnClickedUseSearchInAddOns)
ON_CONTROL(kBnClicked, CVExploreViewSearch::kIdPbExpandSelectedServersOnly,
           &CVExploreViewSearch::OnClickedExpandSelectedServersOnly)
ON_CONTROL(kBnClicked, CVExploreViewSearch::kIdPbExpandSearchInFolder,
           &CVExploreViewSearch::OnClickedExpandSearchInFolder)
ON_CONTROL(kBnClicked, CVExploreViewSearch::kIdPbExpandMoreProperties,
           &CVExploreViewSearch::OnClickedExpandMoreProperties)
ON_CONTROL(kBnClicked, CVExploreViewSearch::kIdPbExpandSearchByKeywords,
           &CVExploreViewSearch::OnClickedExpandSearchByKeywords)
ON_CONTROL(kBnClicked, CVExploreViewSearch::kIdPbExpandSearchByReferences,
           &CVExploreViewSearch::OnClickedExpandSearchByReferences)
ON_CONTROL(kBnClicked, CVExploreViewSearch::kIdPbExpandSearchInAddOns,
           &CVExploreViewSearch::OnClickedExpandSearchInAddOns)
ON_CONTROL(kBnClicked, CVExploreViewSearch::kIdCbSearchByAccessRights,
           &CVExploreViewSearch::OnClickedSearchByAccessRights)
ON_CONTROL(kBnClicked, CVExploreViewSearch::kIdCbUseGroups, &CVExploreViewSearch::OnClickedUseGroups)
ON_CONTROL(kBnClicked, CVExploreViewSearch::kIdPbRemoveAllReferences,
           &CVExploreViewSearch::OnClickedRemoveAllReferences)
ON_CONTROL(CBN_SELCHANGE, CVExploreViewSearch::kIdCcbType, &CVExploreViewSearch::OnSelChangeType)
ON_CONTROL(CBN_SELCHANGE, CVExploreViewSearch::kIdCbWhere, &CVExploreViewSearch::OnSelChangeWhere)
ON_CONTROL(CBN_SELCHANGE, CVExploreViewSearch::kIdCbSize, &CVExploreViewSearch::OnSelChangeSize)
ON_CONTROL(CBN_SELCHANGE, CVExploreViewSearch::kIdCbCreateDate, &CVExploreViewSearch::OnSelChangeCreateDate)
ON_CONTROL(CBN_SELCHANGE, CVExploreViewSearch::kIdCbModifyDate, &CVExploreViewSearch::OnSelChangeModifyDate)
ON_CONTROL(CBN_SELCHANGE, CVExploreViewSearch::kIdCbExpDate, &CVExploreViewSearch::OnSelChangeExpDate)
ON_CONTROL(CBN_SELCHANGE, CVExploreViewSearch::kIdCbOwnedBy, &CVExploreViewSearch::OnSelChangeOwnedBy)
ON_CONTROL(CBN_SELCHANGE, CVExploreViewSearch::kIdCbModifiedBy, &CVExploreViewSearch::OnSelChangeModifiedBy)
ON_CONTROL(CBN_SELCHANGE, CVExploreViewSearch::kIdCbCheckedOutBy, &CVExploreViewSearch::OnSelChangeCheckedOutBy)
ON_CONTROL(EN_CHANGE, CVExploreViewSearch::kIdEdSize1, &CVExploreViewSearch::OnChangeSize1)
ON_CONTROL(EN_CHANGE, CVExploreViewSearch::kIdEdSize2, &CVExploreViewSearch::OnChangeSize2)
ON_CONTROL(EN_KILLFOCUS, CVExploreViewSearch::kIdEdSize1, &CVExploreViewSearch::OnKillFocusSize1)
ON_CONTROL(EN_KILLFOCUS, CVExploreViewSearch::kIdEdSize2, &CVExploreViewSearch::OnKillFocusSize2)
ON_CONTROL(EN_CHANGE, CVExploreViewSearch::kIdEdKeywordSearch, &CVExploreViewSearch::OnChangeKeywordSearch)
ON_NOTIFY(DTN_DATETIMECHANGE, CVExploreViewSearch::kIdDpCreateDate1, &CVExploreViewSearch::OnDateTimeChangeCreateDate1)
ON_NOTIFY(DTN_DATETIMECHANGE, CVExploreViewSearch::kIdDpCreateDate2, &CVExploreViewSearch::OnDateTimeChangeCreateDate2)
ON_NOTIFY(DTN_DATETIMECHANGE, CVExploreViewSearch::kIdDpModifyDate1, &CVExploreViewSearch::OnDateTimeChangeModifyDate1)
ON_NOTIFY(DTN_DATETIMECHANGE, CVExploreViewSearch::kIdDpModifyDate2, &CVExploreViewSearch::OnDateTimeChangeModifyDate2)
ON_NOTIFY(DTN_DATETIMECHANGE, CVExploreViewSearch::kIdDpExpDate1, &CVExploreViewSearch::OnDateTimeChangeExpDate1)
ON_NOTIFY(DTN_DATETIMECHANGE, CVExploreViewSearch::kIdDpExpDate2, &CVExploreViewSearch::OnDateTimeChangeExpDate2)
ON_NOTIFY(static_cast<UINT>(CVExploreViewSearch::kNotifyServerCheckChanged), CVExploreViewSearch::kIdLcServers,
          &CVExploreViewSearch::OnServerCheckChanged)
ON_NOTIFY(TVN_ITEMEXPANDING, CVExploreViewSearch::kIdTcFolders, &CVExploreViewSearch::OnItemExpandingTcFolders)
ON_NOTIFY(TVN_DELETEITEM, CVExploreViewSearch::kIdTcFolders, &CVExploreViewSearch::OnDeleteItemTcFolders)
ON_NOTIFY(TVN_KEYDOWN, CVExploreViewSearch::kIdTcFolders, &CVExploreViewSearch::OnKeyDownTcFolders)
ON_NOTIFY(NM_RCLICK, CVExploreViewSearch::kIdTcFolders, &CVExploreViewSearch::OnRClickTcFolders)
ON_NOTIFY(LVN_BEGINDRAG, CVExploreViewSearch::kIdLcKeywords, &CVExploreViewSearch::OnBeginDragLcKeywords)
ON_NOTIFY(LVN_BEGINRDRAG, CVExploreViewSearch::kIdLcKeywords, &CVExploreViewSearch::OnBeginRDragLcKeywords)
ON_NOTIFY(NM_RCLICK, CVExploreViewSearch::kIdLcReferences, &CVExploreViewSearch::OnRClickLcReferences)
ON_NOTIFY(NM_DBLCLK, CVExploreViewSearch::kIdLcReferences, &CVExploreViewSearch::OnDblClkLcReferences)
ON_CONTROL(kez::search::kAddOnsCtrlHeightChanged, CVExploreViewSearch::kIdAddOnsCtrl,
           &CVExploreViewSearch::OnAddOnsCtrlHeightChanged)
ON_COMMAND(kez::explore::searchmenu::kReferencesRemoveSelected, &CVExploreViewSearch::OnReferencesRemoveSelected)
ON_COMMAND(kez::explore::searchmenu::kReferencesOpenInExplorer, &CVExploreViewSearch::OnReferencesOpenInExplorer)
ON_COMMAND(kez::explore::searchmenu::kReferencesProperties, &CVExploreViewSearch::OnReferencesProperties)
ON_COMMAND(kez::explore::searchmenu::kFoldersProperties, &CVExploreViewSearch::OnFoldersProperties)
ON_COMMAND(kez::explore::searchmenu::kFoldersRefresh, &CVExploreViewSearch::OnFoldersRefresh)
ON_UPDATE_COMMAND_UI_RANGE(kez::explore::searchmenu::kReferencesRemoveSelected,
                           kez::explore::searchmenu::kReferencesProperties, &CVExploreViewSearch::OnUpdatePopupCommand)
ON_UPDATE_COMMAND_UI(kez::explore::searchmenu::kFoldersProperties, &CVExploreViewSearch::OnUpdatePopupCommand)
ON_UPDATE_COMMAND_UI(kez::explore::searchmenu::kFoldersRefresh, &CVExploreViewSearch::OnUpdatePopupCommand)
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CVExploreViewSearch::OnAttachServer)
ON_REGISTERED_MESSAGE(IVUpdateInDBEngineReceiverWin::m_stcuiNewMessageId, &CVExploreViewSearch::OnUpdateInDBEngine)
ON_REGISTERED_MESSAGE(CVQZServerDataAddOnTemplatesUpdateReceiverWin::m_stcuiMessageId,
                      &CVExploreViewSearch::OnAddOnTemplatesChanged)
ON_REGISTERED_MESSAGE(CVQZServerDataAddOnTemplateGroupsUpdateReceiverWin::m_stcuiMessageId,
                      &CVExploreViewSearch::OnAddOnTemplateGroupsChanged)
END_MESSAGE_MAP()

CVExploreViewSearch::CVExploreViewSearch()
    : CSearchFormBase(IDD), CVQZServerDataAddOnTemplateGroupsUpdateReceiverWin(m_hWnd),
      CVQZServerDataAddOnTemplatesUpdateReceiverWin(m_hWnd), m_AddOnsCtrl(kez::search::CreateSearchAddOnsCtrl()),
      m_pUpdateReceiver(std::make_unique<CVUpdateReceiver>(m_hWnd, this))
{
}

CVExploreViewSearch::~CVExploreViewSearch() = default;

void CVExploreViewSearch::OnUpdatePopupCommand(CCmdUI* pCmdUI)
{
    // The popups' states are set when they are built; the update pass keeps them.
    if (pCmdUI)
        pCmdUI->KeepMenuItemState();
}

CVExploreFrame* CVExploreViewSearch::GetMasterFrame()
{
    // The nearest explore frame among the ancestors wins, so a docked form answers for the frame
    // it lies in.
    for (CWnd* parent = GetParent(); parent; parent = parent->GetParent())
        if (auto* frame = dynamic_cast<CVExploreFrame*>(parent))
            return frame;
    // A floating pane lies in a frame of its own: the main window's explore frame then.
    return kez::explore::GetExploreFrameOfApp();
}

CVExploreViewSearch* CVExploreViewSearch::GetFromExploreFrame(CVExploreFrame* frame)
{
    // This only finds a form that exists: the result is null while the frame has no search frame
    // or while that frame shows a view of another class. MakeInExploreFrame is the call that
    // creates one.
    CVExploreFrameSearch* searchFrame = kez::explore::GetExploreFrameSearch(frame);
    return searchFrame ? dynamic_cast<CVExploreViewSearch*>(searchFrame->GetViewWnd()) : nullptr;
}

CVExploreViewSearch* CVExploreViewSearch::MakeInExploreFrame(CVExploreFrame* frame)
{
    CVExploreDockablePaneSearch* pane = CVExploreFrame::GetDockablePaneSearch(frame);
    // The pane makes its inner window on demand. Only after that can the lookup below find the
    // view, so the order must stay.
    if (!pane || !pane->EnsureInnerWindow())
        return nullptr;
    return GetFromExploreFrame(frame);
}

BOOL CVExploreViewSearch::PreCreateWindow(CREATESTRUCT& cs)
{
    return CSearchFormBase::PreCreateWindow(cs);
}

int CVExploreViewSearch::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CSearchFormBase::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Any -1 from here on makes the window's creation fail. The controls come after the thread
    // manager and the scroll size, and OnInitDialog runs last because it works on finished
    // controls.
    if (!CreateThreadManager())
        return -1;
    // The form scrolls over the template's size.
    const RECT design = ::DialogUnitsToPixels(0, 0, kTemplateWidth, kTemplateHeight);
    // The full template size is set first, so the controls are placed and later anchored in a form
    // as wide as the template. OnInitDialog lowers the width afterwards.
    SetScrollSizes(MM_TEXT, CSize(design.right - design.left, design.bottom - design.top));
    if (!CreateControls())
        return -1;
    // A view gets no dialog initialisation message, so the call is made here by hand.
    OnInitDialog();
    return 0;
}

bool CVExploreViewSearch::CreateControls()
{
    using kez::preferences::CreatePageControl;
    CWnd& form = *this;
    // Each step has the form "create && ok", with the creation on the left. A failure therefore
    // does not keep the later controls from being created, yet one failure is enough to make the
    // result false. Written the other way round, the first failure would skip the rest. Positions
    // and sizes are in dialog units.
    bool ok = true;
    auto label = [&](CWnd& control, UINT id, const wchar_t* text, int x, int y, int cx) {
        ok = CreatePageControl(control, form, L"Static", text, SS_LEFT, id, x, y, cx, 8) && ok;
    };
    auto check = [&](CWnd& control, UINT id, const wchar_t* text, int x, int y, int cx) {
        ok = CreatePageControl(control, form, L"Button", text, kTab, id, x, y, cx, 10) && ok;
    };
    auto combo = [&](CWnd& control, UINT id, DWORD style, int x, int y, int cx) {
        ok = CreatePageControl(control, form, L"ComboBox", L"", style, id, x, y, cx, 100) && ok;
    };
    auto list = [&](CWnd& control, UINT id, DWORD style, int x, int y, int cx, int cy) {
        ok = CreatePageControl(control, form, L"ListView", L"", kTab | WS_BORDER | LVS_REPORT | style, id, x, y, cx,
                               cy) &&
             ok;
    };
    // Makes the header of one group: the box, the use box, its caption and the expand button,
    // placed relative to the top of the box. The caption is a separate static control because its
    // colour shows whether the group is in use.
    auto group = [&](kez::preferences::CGroupBox& box, CCheckButton& use, CColorCtrl<CStatic>& caption,
                     CCheckButton& expand, UINT boxId, UINT useId, UINT captionId, UINT expandId, const wchar_t* text,
                     int y, int cy) {
        ok = CreatePageControl(box, form, L"Button", L"", 0, boxId, 4, y, 160, cy) && ok;
        check(use, useId, L"", 8, y + 1, 10);
        label(caption, captionId, text, 20, y + 2, 126);
        // The text tells the layout's state: "-" expanded, "+" collapsed; created expanded.
        ok = CreatePageControl(expand, form, L"Button", L"-", kTab | BS_PUSHLIKE, expandId, 150, y + 1, 12, 10) && ok;
    };
    // A date criterion takes two lines, the second 14 units below the first. OnInitialUpdate
    // measures this distance and uses it to close and open the second line.
    auto dateRow = [&](CColorCtrl<CStatic>& st, CComboBox& cb, CDateTimeCtrl& dp1, CStatic& stAnd, CDateTimeCtrl& dp2,
                       UINT stId, UINT cbId, UINT dp1Id, UINT andId, UINT dp2Id, const wchar_t* text, int y) {
        label(st, stId, text, 8, y + 2, 44);
        combo(cb, cbId, kDropList, 52, y, 44);
        ok = CreatePageControl(dp1, form, L"SysDateTimePick32", L"", kTab, dp1Id, 98, y, 62, 12) && ok;
        label(stAnd, andId, L"and", 82, y + 16, 14);
        ok = CreatePageControl(dp2, form, L"SysDateTimePick32", L"", kTab, dp2Id, 98, y + 14, 62, 12) && ok;
    };

    label(m_StType, kIdStType, L"Type:", 8, 6, 30);
    // Created disabled, like the where list below; SetSearchTypeControls and UpdateControls enable
    // both unless the search runs in add-ons. The height of 120 units includes the dropped list.
    ok = m_ccbType.Create(WS_CHILD | WS_VISIBLE | kTab | WS_VSCROLL | WS_DISABLED | CBS_SORT,
                          ::DialogUnitsToPixels(40, 4, 121, 120), this, kIdCcbType) &&
         ok;
    // The where list has a row of its own under its label: its texts are the form's widest.
    label(m_stWhere, kIdStWhere, L"Where:", 8, 22, 30);
    combo(m_cbWhere, kIdCbWhere, kDropList | WS_DISABLED, 8, 32, 153);
    // Taken at this point because the form has only the type and where rows so far. The loop at
    // the end leaves these controls in place and shifts the ones made later.
    const std::vector<CWnd*> topRows = GetChildren();

    group(m_GbSelectedServersOnly, m_CbUseSelectedServersOnly, m_StSelectedServersOnly, m_PbExpandSelectedServersOnly,
          kIdGbSelectedServersOnly, kIdCbUseSelectedServersOnly, kIdStSelectedServersOnly,
          kIdPbExpandSelectedServersOnly, L"Search on checked servers only", 36, 78);
    list(m_LcServers, kIdLcServers, LVS_SHOWSELALWAYS, 8, 50, 152, 60);

    group(m_GbSearchInFolder, m_CbUseSearchInFolder, m_StSearchInFolder, m_PbExpandSearchInFolder, kIdGbSearchInFolder,
          kIdCbUseSearchInFolder, kIdStSearchInFolder, kIdPbExpandSearchInFolder, L"Search in specified folder", 116,
          108);
    ok = CreatePageControl(m_TcFolders, form, L"SysTreeView32", L"",
                           kTab | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                           kIdTcFolders, 8, 130, 152, 80) &&
         ok;
    check(m_CbSearchInSubfolders, kIdCbSearchInSubfolders, L"Search in subfolders", 8, 212, 100);

    group(m_GbMoreProperties, m_CbUseMoreProperties, m_StMoreProperties, m_PbExpandMoreProperties, kIdGbMoreProperties,
          kIdCbUseMoreProperties, kIdStMoreProperties, kIdPbExpandMoreProperties, L"Search by advanced properties", 228,
          220);
    label(m_StSize, kIdStSize, L"Size (in KB):", 8, 244, 44);
    combo(m_CbSize, kIdCbSize, kDropList, 52, 242, 44);
    ok = CreatePageControl(m_EdSize1, form, L"Edit", L"0", kTab | WS_BORDER | ES_NUMBER | ES_RIGHT | ES_AUTOHSCROLL,
                           kIdEdSize1, 98, 242, 50, 12) &&
         ok;
    // UDS_SETBUDDYINT makes the spin write its position into the edit field. UDS_NOTHOUSANDS is
    // needed with it: a separator in "10,000" would be treated as a wrong character by
    // ValidateSizeEdit.
    ok = CreatePageControl(m_SpSize1, form, L"msctls_updown32", L"",
                           UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ALIGNRIGHT | UDS_ARROWKEYS, kIdSpSize1, 148, 242, 10,
                           12) &&
         ok;
    label(m_StSizeAnd, kIdStSizeAnd, L"and", 82, 258, 14);
    ok = CreatePageControl(m_EdSize2, form, L"Edit", L"1", kTab | WS_BORDER | ES_NUMBER | ES_RIGHT | ES_AUTOHSCROLL,
                           kIdEdSize2, 98, 256, 50, 12) &&
         ok;
    ok = CreatePageControl(m_SpSize2, form, L"msctls_updown32", L"",
                           UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ALIGNRIGHT | UDS_ARROWKEYS, kIdSpSize2, 148, 256, 10,
                           12) &&
         ok;
    dateRow(m_StCreateDate, m_CbCreateDate, m_DpCreateDate1, m_StCreateDateAnd, m_DpCreateDate2, kIdStCreateDate,
            kIdCbCreateDate, kIdDpCreateDate1, kIdStCreateDateAnd, kIdDpCreateDate2, L"Created:", 272);
    dateRow(m_StModifyDate, m_CbModifyDate, m_DpModifyDate1, m_StModifyDateAnd, m_DpModifyDate2, kIdStModifyDate,
            kIdCbModifyDate, kIdDpModifyDate1, kIdStModifyDateAnd, kIdDpModifyDate2, L"Modified:", 302);
    dateRow(m_stExpDate, m_cbExpDate, m_dpExpDate1, m_stExpDateAnd, m_dpExpDate2, kIdStExpDate, kIdCbExpDate,
            kIdDpExpDate1, kIdStExpDateAnd, kIdDpExpDate2, L"Expiration:", 332);
    check(m_CbUseGroups, kIdCbUseGroups, L"Use groups inst. of users", 8, 362, 150);
    label(m_StOwnedBy, kIdStOwnedBy, L"Owned by:", 8, 376, 56);
    combo(m_CbOwnedBy, kIdCbOwnedBy, kDropList | CBS_SORT, 66, 374, 94);
    label(m_StModifiedBy, kIdStModifiedBy, L"Modified by:", 8, 390, 56);
    combo(m_CbModifiedBy, kIdCbModifiedBy, kDropList | CBS_SORT, 66, 388, 94);
    label(m_StCheckedOutBy, kIdStCheckedOutBy, L"Checked out by:", 8, 404, 56);
    combo(m_CbCheckedOutBy, kIdCbCheckedOutBy, kDropList | CBS_SORT, 66, 402, 94);
    check(m_CbSearchByAccessRights, kIdCbSearchByAccessRights, L"Search by access-rights", 8, 418, 150);
    // The reversed direction puts the box to the right of its text.
    if (QCheckBox* box = m_CbSearchByAccessRights.CheckBox())
        box->setLayoutDirection(Qt::RightToLeft);
    check(m_CbUserWrite, kIdCbUserWrite, L"UW", 8, 432, 30);
    check(m_CbGroupWrite, kIdCbGroupWrite, L"GW", 40, 432, 30);
    check(m_CbWorldWrite, kIdCbWorldWrite, L"WW", 72, 432, 30);

    group(m_GbSearchByKeywords, m_CbUseSearchByKeywords, m_StSearchByKeywords, m_PbExpandSearchByKeywords,
          kIdGbSearchByKeywords, kIdCbUseSearchByKeywords, kIdStSearchByKeywords, kIdPbExpandSearchByKeywords,
          L"Search by selected keywords", 452, 102);
    ok = CreatePageControl(m_EdKeywordSearch, form, L"Edit", L"", kTab | WS_BORDER | ES_AUTOHSCROLL, kIdEdKeywordSearch,
                           8, 466, 152, 12) &&
         ok;
    list(m_LcKeywords, kIdLcKeywords, LVS_SHOWSELALWAYS, 8, 480, 152, 60);
    check(m_CbSearchByAllKeywords, kIdCbSearchByAllKeywords, L"All", 8, 542, 40);

    group(m_GbSearchByReferences, m_CbUseSearchByReferences, m_StSearchByReferences, m_PbExpandSearchByReferences,
          kIdGbSearchByReferences, kIdCbUseSearchByReferences, kIdStSearchByReferences, kIdPbExpandSearchByReferences,
          L"Search by referenced/referencing files", 558, 90);
    list(m_LcReferences, kIdLcReferences, LVS_SHOWSELALWAYS, 8, 572, 152, 60);
    check(m_CbSearchByAllReferences, kIdCbSearchByAllReferences, L"All", 8, 634, 30);
    combo(m_CbSearchByReferenced, kIdCbSearchByReferenced, kDropList, 40, 632, 60);
    ok = CreatePageControl(m_PbRemoveAllReferences, form, L"Button", L"Remove all", kTab, kIdPbRemoveAllReferences, 110,
                           632, 50, 14) &&
         ok;

    // The box is only as high as its header. The control for its content is made in OnInitDialog
    // and brings its own height.
    group(m_GbSearchInAddOns, m_CbUseSearchInAddOns, m_StSearchInAddOns, m_PbExpandSearchInAddOns, kIdGbSearchInAddOns,
          kIdCbUseSearchInAddOns, kIdStSearchInAddOns, kIdPbExpandSearchInAddOns, L"Search in add-ons (metadata)", 652,
          16);
    // The add-ons group starts collapsed: nothing to show yet.
    m_PbExpandSearchInAddOns.SetWindowTextW(L"+");
    // The groups lie below the where row.
    const RECT shift = ::DialogUnitsToPixels(0, 0, 0, kWhereRowHeight);
    // The y values above do not count the where list's own row, so the groups are moved down by
    // its height here. The servers box, created at 36, ends up at 48 units, clear of the where
    // list that starts at 32.
    for (CWnd* control : GetChildren()) {
        if (std::find(topRows.begin(), topRows.end(), control) != topRows.end())
            continue;
        CRect rect = kez::ui::GetRectInAncestor(*control, *this);
        rect.OffsetRect(0, shift.bottom - shift.top);
        kez::ui::MoveInAncestor(*control, *this, rect);
    }
    return ok;
}

BOOL CVExploreViewSearch::OnInitDialog()
{
    // The remembered selection has to match the combo's first state, "Any type" alone, because
    // OnSelChangeType decides by comparing with it.
    m_vecPreviousIncluded.assign(1, kAnyType);
    m_vecPreviousExcluded.clear();
    FillTypeMap();

    // The add-ons control lies in its group box as the servers list lies in its own.
    const CRect serversBox = kez::ui::GetRectInAncestor(m_GbSelectedServersOnly, *this);
    const CRect serversList = kez::ui::GetRectInAncestor(m_LcServers, *this);
    const CRect addOnsBox = kez::ui::GetRectInAncestor(m_GbSearchInAddOns, *this);
    // The servers list starts at 8 and its box at 4, so the add-ons control gets the same indent
    // of 4 units on both sides.
    const int indent = serversList.left - serversBox.left;
    const int bottom = addOnsBox.bottom - 2;
    // Top and bottom are equal: the control starts with no height, 2 pixels above the lower edge
    // of its box, and gets its height when it has something to show.
    const RECT addOnsRect{addOnsBox.left + indent, bottom, addOnsBox.right - indent, bottom};
    if (m_AddOnsCtrl && m_AddOnsCtrl->Create(*this, kIdAddOnsCtrl, addOnsRect)) {
        if (CWnd* addOns = m_AddOnsCtrl->GetWindow())
            addOns->SetFont(GetFont(), FALSE);
    }

    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        m_TcFolders.SetImageList(app->GetCImageListOfTreeIcons(), TVSIL_NORMAL);
    // True fits the toolbar, which starts with "Freetext:". The call also fills the type and where
    // lists for the first time.
    SetSearchTypeControls(true);

    m_LcServers.SetExtendedStyle(m_LcServers.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT |
                                 LVS_EX_HEADERDRAGDROP);
    // With this code the list reports changed check marks to OnServerCheckChanged, which brings
    // the form up to date.
    m_LcServers.SetNotifyCheckCountChanged(static_cast<UINT>(kNotifyServerCheckChanged));
    {
        const SVListCtrlColumnADInfo text(KezAD::GetPlainTexter(), KezAD::GetGlobalDefaultNullTexter(), L"N/A");
        const SVListCtrlColumnNullInfo order(KezAD::GetPlainLesser(), KezAD::GetGlobalDefaultNullLesser());
        auto column = [&](std::int32_t id, const wchar_t* title, std::uint32_t width) {
            return SVListCtrlColumn(id, title, width, SVListCtrlColumn::kAlignLeft, true, text, order, false, 0, true,
                                    RGB(247, 247, 247), true, true, true);
        };
        CVListCtrl::ColumnDefinitions columns;
        columns.emplace_back(CRowServer::eColServer, column(CRowServer::eColServer, L"Name", 202));
        columns.emplace_back(CRowServer::eColType, column(CRowServer::eColType, L"Type", 64));
        columns.emplace_back(CRowServer::eColVersion, column(CRowServer::eColVersion, L"Version", 50));
        columns.emplace_back(CRowServer::eColUserName, column(CRowServer::eColUserName, L"User", 62));
        columns.emplace_back(CRowServer::eColAsSysAdmin, column(CRowServer::eColAsSysAdmin, L"SysA", 40));
        m_LcServers.SetColumns(columns);
        m_LcServers.DisplayAllColumns();
        m_LcServers.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    }

    // These boxes start checked, so switching on their criterion begins with the widest choice of
    // rights, with subfolders, and with "All" for keywords and references.
    for (CCheckButton* box : {&m_CbUserWrite, &m_CbGroupWrite, &m_CbWorldWrite, &m_CbSearchInSubfolders,
                              &m_CbSearchByAllKeywords, &m_CbSearchByAllReferences})
        box->SetCheck(BST_CHECKED);

    m_CbSearchByReferenced.ResetContent();
    // "Uses" has to stay the first entry: IsReferenceDirectionUses tests for position 0 and does
    // not read the item data.
    m_CbSearchByReferenced.SetItemData(m_CbSearchByReferenced.AddString(L"Uses"), eReferenceUses);
    m_CbSearchByReferenced.SetItemData(m_CbSearchByReferenced.AddString(L"Used by"), eReferenceUsedBy);
    m_CbSearchByReferenced.SetCurSel(0);
    m_CbSearchByReferenced.SetItemHeight(-1, 13);

    m_LcKeywords.SetExtendedStyle(m_LcKeywords.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    {
        const SVListCtrlColumnADInfo text(KezAD::GetPlainTexter(), KezAD::GetGlobalDefaultNullTexter(), L"N/A");
        const SVListCtrlColumnNullInfo order(KezAD::GetPlainLesser(), KezAD::GetGlobalDefaultNullLesser());
        CVListCtrl::ColumnDefinitions columns;
        // The keyword list shows this one column; its id 2 has to agree in the definition, in
        // DisplayColumn and in SortByColumn.
        columns.emplace_back(2, SVListCtrlColumn(2, L"Name", 0, SVListCtrlColumn::kAlignLeft, false, text, order, false,
                                                 0, false, 0, true, true, true));
        m_LcKeywords.SetColumns(columns);
        m_LcKeywords.DisplayColumn(2, true);
        m_LcKeywords.SortByColumn(2, false, false, false, true);
    }

    m_LcReferences.SetExtendedStyle(m_LcReferences.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    m_LcReferences.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    // The references list starts with a hint in place of rows. Code that counts references
    // therefore has to ask IsReferencesHintLayout as well as the row count.
    SetReferencesHintLayout();

    // The buddies come first, because SetPos32 below writes the number into the buddy's text.
    m_SpSize1.SetBuddy(&m_EdSize1);
    m_SpSize2.SetBuddy(&m_EdSize2);
    // The lower bound may be 0 but the upper bound starts at 1, so "between" cannot begin with an
    // upper limit of 0.
    m_SpSize1.SetRange32(0, kLargestSize);
    m_SpSize2.SetRange32(1, kLargestSize);
    m_SpSize1.SetPos32(0);
    m_SpSize2.SetPos32(10000);

    const SYSTEMTIME earliest = SystemTimeOf(0);
    const SYSTEMTIME latest = SystemTimeOf(kLatestTime);
    // The six pickers get the same limits at first. In "between" mode the change handlers narrow
    // the partner of the picker that was changed.
    for (CDateTimeCtrl* picker :
         {&m_DpCreateDate1, &m_DpCreateDate2, &m_DpModifyDate1, &m_DpModifyDate2, &m_dpExpDate1, &m_dpExpDate2})
        picker->SetRange(&earliest, &latest);

    // An anchor remembers the control's place relative to the form's present size, so this has to
    // run while the form still has the template's width and before the smaller minimum below.
    SetupAnchors();
    // Anchored at the template's width, the form now follows its pane's width.
    const RECT narrowest = ::DialogUnitsToPixels(0, 0, kNarrowestWidth, 0);
    // Only the width is lowered. The height keeps its total, because ResizeGroupBox goes on adding
    // to it and subtracting from it.
    SetScrollSizes(MM_TEXT, CSize(narrowest.right - narrowest.left, GetTotalSize().cy));
    ArrangeLayout();

    FillSizeCombo();
    FillDateCombo(m_CbCreateDate);
    FillDateCombo(m_CbModifyDate);
    FillDateCombo(m_cbExpDate);

    // Paired with RevokeDropTarget in OnDestroy.
    RegisterDropTarget(&m_LcReferences, CKezDropTargetLcReferences());

    FillWhereCombo();
    // The sizes ValidateSizeEdit puts back when a number is too large and no earlier entry has
    // been accepted.
    m_uiLastSize1 = 0;
    m_uiLastSize2 = 1;
    return TRUE;
}

void CVExploreViewSearch::SetupAnchors()
{
    for (const SPlace& place : kPlaces) {
        // An entry of the table without a control is passed over, so one missing control does not
        // stop the rest from being anchored.
        CWnd* control = GetDlgItem(static_cast<int>(place.id));
        if (!control)
            continue;
        ANCHOR topLeft;
        ANCHOR bottomRight;
        AnchorOf(place.anchor, topLeft, bottomRight);
        AddAnchor(control, topLeft, bottomRight);
    }
}

void CVExploreViewSearch::OnInitialUpdate()
{
    // The measured height doubles as the mark of the first run. A second call must not measure
    // again, because rows may be closed by then and the stored heights would come out too small.
    if (m_uiHeightMoreProperties != 0) {
        CSearchFormBase::OnInitialUpdate();
        return;
    }
    const auto rectOf = [this](const CWnd& wnd) { return kez::ui::GetRectInAncestor(wnd, *this); };
    // A negative distance becomes 0 before the conversion, which would otherwise turn it into a
    // huge unsigned number.
    const auto distance = [](int a, int b) { return static_cast<std::uint32_t>(std::max(0, b - a)); };
    // The heights are measured while every row is still open. From the first size field at 242 to
    // the bottom of the box at 448 there are 206 units, and 2 pixels are left off for the border.
    // The optional lines and the row of access boxes measure 14 units each.
    m_uiHeightMoreProperties = distance(rectOf(m_EdSize1).top, rectOf(m_GbMoreProperties).bottom) - 2;
    m_uiHeightSize2 = distance(rectOf(m_EdSize1).bottom, rectOf(m_EdSize2).bottom);
    m_uiHeightCreateDate2 = distance(rectOf(m_DpCreateDate1).bottom, rectOf(m_DpCreateDate2).bottom);
    m_uiHeightModifyDate2 = distance(rectOf(m_DpModifyDate1).bottom, rectOf(m_DpModifyDate2).bottom);
    m_uiHeightExpDate2 = distance(rectOf(m_dpExpDate1).bottom, rectOf(m_dpExpDate2).bottom);
    m_uiHeightAccessRights = distance(rectOf(m_CbSearchByAccessRights).bottom, rectOf(m_CbWorldWrite).bottom);

    CSearchFormBase::OnInitialUpdate();
    m_CbUseGroups.EnableWindow(FALSE);

    // The second lines are still shown while the combos say "any size" and "anytime", so these
    // calls close them and make the advanced box shorter. This has to happen before the groups are
    // collapsed, because GetGroupHeight already leaves these lines out and would otherwise
    // subtract less than the box really contains.
    ApplySizeMode();
    ApplyDateMode(m_cbExpDate, m_stExpDate, m_dpExpDate1, m_stExpDateAnd, m_dpExpDate2,
                  static_cast<int>(m_uiHeightExpDate2));
    ApplyDateMode(m_CbModifyDate, m_StModifyDate, m_DpModifyDate1, m_StModifyDateAnd, m_DpModifyDate2,
                  static_cast<int>(m_uiHeightModifyDate2));
    ApplyDateMode(m_CbCreateDate, m_StCreateDate, m_DpCreateDate1, m_StCreateDateAnd, m_DpCreateDate2,
                  static_cast<int>(m_uiHeightCreateDate2));
    ApplyAccessRights();
    // The expand buttons were created unchecked. Five of them still read "-", so their groups
    // collapse here; the add-ons button reads "+", so nothing moves there and only its content is
    // hidden.
    for (UINT id : {kIdPbExpandSelectedServersOnly, kIdPbExpandSearchInFolder, kIdPbExpandMoreProperties,
                    kIdPbExpandSearchByKeywords, kIdPbExpandSearchByReferences, kIdPbExpandSearchInAddOns})
        ApplyExpandButton(id);
    FillTypeCombo();
    FillWhereCombo();
    UpdateControls();
    // A form made after servers logged in takes them as it would have at their login.
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    for (unsigned id = 1; servers && id <= 254; ++id)
        if (servers->GetServer(static_cast<std::uint16_t>(id)))
            OnAttachServer(id, 0);
}

void CVExploreViewSearch::OnDestroy()
{
    // No change may reach the form once it is gone.
    UnregisterUpdateReceiver();
    CSearchFormBase::OnDestroy();
    DeleteThreadManager();
    // Receivers may be registered for the server in use or for the one before it. The comparison
    // avoids a second call for the same id.
    UnregisterAddOnReceivers(m_usServerId);
    if (m_usPreviousServerId != m_usServerId)
        UnregisterAddOnReceivers(m_usPreviousServerId);
    RevokeDropTarget(&m_LcReferences);
}

void CVExploreViewSearch::OnSize(UINT nType, int cx, int cy)
{
    // The size is packed again in the layout of the WM_SIZE message, which is what HandleSize
    // takes.
    HandleSize(nType, MAKELPARAM(cx, cy));
}

// ---- Fills ----

void CVExploreViewSearch::FillTypeMap()
{
    m_mapTypes.clear();
    for (const STypeEntry& type : kTypes)
        m_mapTypes.emplace(type.name, type.id);
}

void CVExploreViewSearch::FillSizeCombo()
{
    m_CbSize.ResetContent();
    // The mode travels as item data, and the rest of the form reads it through SelectedData, so
    // the texts may change without touching the logic. Position 0 has to stay "any size", because
    // it is selected below as the neutral start.
    for (const auto& [text, data] : std::array<std::pair<const wchar_t*, ESizeMode>, 4>{{{L"any size", eSizeAny},
                                                                                         {L"at least", eSizeAtLeast},
                                                                                         {L"at most", eSizeAtMost},
                                                                                         {L"between", eSizeBetween}}})
        m_CbSize.SetItemData(m_CbSize.AddString(text), data);
    m_CbSize.SetCurSel(0);
}

void CVExploreViewSearch::FillDateCombo(CComboBox& combo)
{
    combo.ResetContent();
    // The same scheme as in FillSizeCombo, shared by the created, modified and expiration rows,
    // with "anytime" as the neutral first entry.
    for (const auto& [text, data] : std::array<std::pair<const wchar_t*, EDateMode>, 4>{
             {{L"anytime", eDateAnytime}, {L"from", eDateFrom}, {L"until", eDateUntil}, {L"between", eDateBetween}}})
        combo.SetItemData(combo.AddString(text), data);
    combo.SetCurSel(0);
}

void CVExploreViewSearch::FillWhereCombo()
{
    // Unlike FillTypeCombo, this rebuilds the list on every call, so the choice goes back to
    // "Everywhere". Callers that run it again also have to set the label back to its default
    // colour, as SetSearchTypeControls does.
    m_cbWhere.ResetContent();
    const std::pair<const wchar_t*, std::uint32_t> items[] = {
        {L"Everywhere (objects and add-ons)", kez::search::kWhereEverywhere},
        {L"In objects (files/folders) only", kez::search::kWhereObjectsOnly},
        {L"In add-ons (metadata) only", kez::search::kWhereAddOnsOnly},
    };
    int position = 0;
    for (const auto& [text, data] : items) {
        // InsertString keeps the order of the array, and the returned index ties the data to the
        // entry just added.
        const int index = m_cbWhere.InsertString(position++, text);
        m_cbWhere.SetItemData(index, data);
    }
    m_cbWhere.SetCurSel(0);
}

void CVExploreViewSearch::FillTypeCombo()
{
    // A filled list is left alone, so the user's checked types survive when SetSearchTypeControls
    // calls this again after a change of search type.
    if (m_ccbType.GetCount() > 0)
        return;
    // Entries can then take a third state besides checked and unchecked, and it has to be set
    // before the entries are used.
    m_ccbType.m_bAllowThirdState = TRUE;
    for (const STypeEntry& type : kTypes)
        m_ccbType.AddString(type.name);
    ResetTypeCombo();
}

void CVExploreViewSearch::ResetTypeCombo()
{
    // Clears every entry and then checks "Any type" alone, the state that stands for no
    // restriction. The entry is found by its text because sorting decides its position.
    m_ccbType.CheckAll(0);
    const int any = m_ccbType.FindStringExact(-1, kAnyTypeName);
    if (any != CB_ERR)
        m_ccbType.SetCheck(any, 1);
    m_ccbType.Refresh();
}

// ---- Queries ----

bool CVExploreViewSearch::IsUsed(const CCheckButton& useBox)
{
    // A checked box counts only while it is enabled. A group that is switched off for a while, for
    // example because a second server was checked, keeps its check mark, drops out of the search,
    // and counts again as soon as it is enabled.
    return useBox.GetSafeHwnd() && useBox.IsWindowEnabled() && useBox.GetCheck() == BST_CHECKED;
}

bool CVExploreViewSearch::IsReferenceDirectionUses() const
{
    return m_CbSearchByReferenced.GetCurSel() == 0;
}

CVExploreToolBarSearch* CVExploreViewSearch::GetSearchToolBar() const
{
    // The toolbar belongs to the search frame, so the form finds it only as that frame's direct
    // child. The const_cast is there because GetParent is called from a const method.
    auto* frame = dynamic_cast<CVExploreFrameSearch*>(const_cast<CVExploreViewSearch*>(this)->GetParent());
    return frame ? frame->GetSearchToolBar() : nullptr;
}

bool CVExploreViewSearch::IsFreeTextSearch() const
{
    CVExploreToolBarSearch* toolBar = GetSearchToolBar();
    // The toolbar starts with "Freetext:".
    return !toolBar || toolBar->GetSearchKind() == CVExploreToolBarSearch::kKindFreeText;
}

std::wstring CVExploreViewSearch::GetSearchText() const
{
    CVExploreToolBarSearch* toolBar = GetSearchToolBar();
    // Without a toolbar the text is empty, which callers cannot tell from a field left blank.
    return toolBar ? toolBar->GetSearchText() : std::wstring();
}

CKezDbServer* CVExploreViewSearch::GetFormServer() const
{
    // 0 means that the form is bound to no single server, and 255 is not a server id either; both
    // give null without asking the server list.
    if (m_usServerId == 0 || m_usServerId == 255)
        return nullptr;
    CKezDbServers* servers = CKezDbServers::Instance();
    return servers ? servers->GetServer(m_usServerId) : nullptr;
}

bool CVExploreViewSearch::SupportsFreeText(const DBVERSION& version)
{
    return CKezDbI::Supports(version, CKezDbI::eFeatureFreeTextSearch, nullptr);
}

bool CVExploreViewSearch::SupportsFreeText(const CKezDbServer* server)
{
    // A missing server counts as one without free-text search, so the caller needs no null test.
    return server && SupportsFreeText(server->GetServerVersion());
}

// ---- Groups and their heights ----

void CVExploreViewSearch::UpdateCaption(const CCheckButton& useBox, CColorCtrl<CStatic>& caption)
{
    // Has to run after the use box was enabled or disabled, because IsUsed reads that state.
    SetLabelInUse(caption, IsUsed(useBox));
    caption.Invalidate();
}

// Gives the height, in pixels, by which a group grows or shrinks with its expand button. Opening
// and closing have to get the same answer, so whatever changes the height of an open group must
// show up in this calculation too. An id that is no expand button gives 0.
int CVExploreViewSearch::GetGroupHeight(UINT expandButtonId) const
{
    const auto rectOf = [this](const CWnd& wnd) {
        return kez::ui::GetRectInAncestor(wnd, *const_cast<CVExploreViewSearch*>(this));
    };
    switch (expandButtonId) {
    case kIdPbExpandSelectedServersOnly:
        return HeightOf(rectOf(m_LcServers)) + 3;
    case kIdPbExpandSearchInFolder:
        return rectOf(m_CbSearchInSubfolders).bottom - rectOf(m_TcFolders).top + 2;
    case kIdPbExpandMoreProperties: {
        // Starts from the height with every line open and takes off the closed ones. With no mode
        // at "between" and the access rights off, five parts of 14 units are missing: of the 206
        // units (less 2 pixels), 136 remain.
        int height = static_cast<int>(m_uiHeightMoreProperties);
        if (SelectedData(m_CbSize) != eSizeBetween)
            height -= static_cast<int>(m_uiHeightSize2);
        if (SelectedData(m_CbCreateDate) != eDateBetween)
            height -= static_cast<int>(m_uiHeightCreateDate2);
        if (SelectedData(m_CbModifyDate) != eDateBetween)
            height -= static_cast<int>(m_uiHeightModifyDate2);
        if (SelectedData(m_cbExpDate) != eDateBetween)
            height -= static_cast<int>(m_uiHeightExpDate2);
        if (!IsSearchByAccessRights())
            height -= static_cast<int>(m_uiHeightAccessRights);
        return height;
    }
    case kIdPbExpandSearchByKeywords:
        return rectOf(m_CbSearchByAllKeywords).bottom - rectOf(m_EdKeywordSearch).top + 2;
    case kIdPbExpandSearchByReferences:
        return rectOf(m_CbSearchByAllReferences).bottom - rectOf(m_LcReferences).top + 2;
    case kIdPbExpandSearchInAddOns:
        // The add-ons control reports its own height, because its content depends on the server.
        return m_AddOnsCtrl ? m_AddOnsCtrl->GetTotalHeight() : 0;
    default:
        return 0;
    }
}

void CVExploreViewSearch::ResizeGroupBox(CWnd& groupBox, int diff)
{
    if (diff == 0)
        return;
    CSize total = GetTotalSize();
    // The form's total height changes together with the box, so the scroll range still ends at the
    // last group; it cannot fall below 0.
    total.cy = std::max<LONG>(0, total.cy + diff);
    SetScrollSizes(MM_TEXT, total);
    // A vertical scroll bar that comes or goes changes the width the controls follow.
    ArrangeLayout();
    // The rectangle is read after ArrangeLayout. Read earlier, it would carry the old width, and
    // the move below would put that width back.
    CRect rect = kez::ui::GetRectInAncestor(groupBox, *this);
    rect.bottom += diff;
    kez::ui::MoveInAncestor(groupBox, *this, rect);
    // The anchor is set again because it holds the old position; without this the next layout pass
    // would undo the new height.
    AddAnchor(&groupBox, TOP_LEFT, TOP_RIGHT);
}

void CVExploreViewSearch::MoveControlVertically(CWnd& control, int diff)
{
    if (diff == 0 || !control.GetSafeHwnd())
        return;
    CRect rect = kez::ui::GetRectInAncestor(control, *this);
    rect.OffsetRect(0, diff);
    // As in ResizeGroupBox, the move is followed by a new anchor, or the next change of width
    // would take the control back to its old row. A control that is missing from kPlaces is moved
    // but not anchored.
    kez::ui::MoveInAncestor(control, *this, rect);
    if (const SPlace* place = FindPlace(static_cast<UINT>(control.GetDlgCtrlID()))) {
        ANCHOR topLeft;
        ANCHOR bottomRight;
        AnchorOf(place->anchor, topLeft, bottomRight);
        AddAnchor(&control, topLeft, bottomRight);
    }
    // A list that moves up is drawn again as a whole.
    if (diff < 0 && dynamic_cast<CListCtrl*>(&control))
        control.Invalidate();
}

void CVExploreViewSearch::MoveControlsBelow(const CWnd& groupBox, int diff)
{
    const SPlace* boxPlace = FindPlace(static_cast<UINT>(groupBox.GetDlgCtrlID()));
    if (!boxPlace || diff == 0)
        return;
    for (const SPlace& place : kPlaces) {
        // Only groups with a larger number move. When the folder group (2) opens, groups 3 to 6 go
        // down, while the servers group and the controls inside the folder group stay.
        if (place.group <= boxPlace->group)
            continue;
        if (CWnd* control = GetDlgItem(static_cast<int>(place.id)))
            MoveControlVertically(*control, diff);
    }
}

namespace {

// The controls of the advanced group below the row, and those of the groups below it, move.
template <class Form> void MoveAdvancedRowsBelow(Form& form, int row, int diff, void (Form::*move)(CWnd&, int))
{
    for (const SPlace& place : kPlaces) {
        // With row eRowCreate2 (3), the advanced rows 4 to 10 and groups 4 to 6 move, while the
        // size and created rows stay. The advanced group's header has row -1, so it is never below
        // a row.
        const bool below = place.group > eGroupAdvanced || (place.group == eGroupAdvanced && place.row > row);
        if (!below)
            continue;
        if (CWnd* control = form.GetDlgItem(static_cast<int>(place.id)))
            (form.*move)(*control, diff);
    }
}

} // namespace

void CVExploreViewSearch::SetExpanded(CCheckButton& expandButton, bool expanded)
{
    // SetCheck does not act like a click and calls no handler, so the layout is brought up to date
    // by the explicit call.
    expandButton.SetCheck(expanded ? BST_CHECKED : BST_UNCHECKED);
    ApplyExpandButton(static_cast<UINT>(expandButton.GetDlgCtrlID()));
}

void CVExploreViewSearch::ShowGroupContent(UINT expandButtonId, bool show)
{
    switch (expandButtonId) {
    case kIdPbExpandSelectedServersOnly:
        Show(m_LcServers, show);
        return;
    case kIdPbExpandSearchInFolder:
        Show(m_TcFolders, show);
        Show(m_CbSearchInSubfolders, show);
        return;
    case kIdPbExpandMoreProperties: {
        // The second size line and the second date lines appear only in "between" mode, and the
        // access boxes only with their check box on. These are the same conditions GetGroupHeight
        // uses; if the two differed, controls would lie outside the box or leave a gap in it.
        const bool sizeBetween = SelectedData(m_CbSize) == eSizeBetween;
        for (CWnd* wnd : {static_cast<CWnd*>(&m_StSize), static_cast<CWnd*>(&m_CbSize), static_cast<CWnd*>(&m_EdSize1),
                          static_cast<CWnd*>(&m_SpSize1)})
            Show(*wnd, show);
        for (CWnd* wnd :
             {static_cast<CWnd*>(&m_StSizeAnd), static_cast<CWnd*>(&m_EdSize2), static_cast<CWnd*>(&m_SpSize2)})
            Show(*wnd, show && sizeBetween);
        const auto dateRow = [&](CComboBox& mode, CWnd& label, CWnd& first, CWnd& andLabel, CWnd& second) {
            const bool between = SelectedData(mode) == eDateBetween;
            Show(label, show);
            Show(mode, show);
            Show(first, show);
            Show(andLabel, show && between);
            Show(second, show && between);
        };
        dateRow(m_CbCreateDate, m_StCreateDate, m_DpCreateDate1, m_StCreateDateAnd, m_DpCreateDate2);
        dateRow(m_CbModifyDate, m_StModifyDate, m_DpModifyDate1, m_StModifyDateAnd, m_DpModifyDate2);
        dateRow(m_cbExpDate, m_stExpDate, m_dpExpDate1, m_stExpDateAnd, m_dpExpDate2);
        for (CWnd* wnd : {static_cast<CWnd*>(&m_CbUseGroups), static_cast<CWnd*>(&m_StOwnedBy),
                          static_cast<CWnd*>(&m_CbOwnedBy), static_cast<CWnd*>(&m_StModifiedBy),
                          static_cast<CWnd*>(&m_CbModifiedBy), static_cast<CWnd*>(&m_StCheckedOutBy),
                          static_cast<CWnd*>(&m_CbCheckedOutBy), static_cast<CWnd*>(&m_CbSearchByAccessRights)})
            Show(*wnd, show);
        for (CCheckButton* box : {&m_CbUserWrite, &m_CbGroupWrite, &m_CbWorldWrite})
            Show(*box, show && IsSearchByAccessRights());
        return;
    }
    case kIdPbExpandSearchByKeywords:
        Show(m_EdKeywordSearch, show);
        Show(m_LcKeywords, show);
        Show(m_CbSearchByAllKeywords, show);
        return;
    case kIdPbExpandSearchByReferences:
        Show(m_LcReferences, show);
        Show(m_CbSearchByAllReferences, show);
        Show(m_CbSearchByReferenced, show);
        Show(m_PbRemoveAllReferences, show);
        return;
    case kIdPbExpandSearchInAddOns:
        // The add-ons control may be missing or have no window yet; then there is nothing to show
        // or hide.
        if (CWnd* addOns = m_AddOnsCtrl ? m_AddOnsCtrl->GetWindow() : nullptr)
            Show(*addOns, show);
        return;
    default:
        return;
    }
}

// The button carries two states: its check mark is what is wanted, and its text, "-" or "+", is
// what the layout shows now. Controls move only when the two differ, so the function can be called
// as often as needed without shifting anything twice.
void CVExploreViewSearch::ApplyExpandButton(UINT expandButtonId)
{
    auto* button = dynamic_cast<CCheckButton*>(GetDlgItem(static_cast<int>(expandButtonId)));
    const SPlace* place = FindPlace(expandButtonId);
    if (!button || !place)
        return;
    CWnd* groupBox = nullptr;
    for (const SPlace& other : kPlaces) {
        // The group box is the one control in the header row that stretches with the form; the use
        // box, the caption and the button have other anchors.
        if (other.group == place->group && other.row == -1 && other.anchor == eStretch)
            groupBox = GetDlgItem(static_cast<int>(other.id));
    }
    if (!groupBox)
        return;
    std::wstring text;
    button->GetWindowText(text);
    const bool expanded = text == L"-";
    const bool expand = button->GetCheck() == BST_CHECKED;
    if (expand != expanded) {
        button->SetWindowTextW(expand ? L"-" : L"+");
        // The height is taken once and used for the box and for the groups below it, so both
        // change by the same amount. A checked button that still reads "+" adds the height; an
        // unchecked one that reads "-" takes it away.
        const int diff = GetGroupHeight(expandButtonId);
        ResizeGroupBox(*groupBox, expand ? diff : -diff);
        MoveControlsBelow(*groupBox, expand ? diff : -diff);
    }
    // This also runs when nothing moved, so at the start the content of the add-ons group, whose
    // button already reads "+", gets hidden as well.
    ShowGroupContent(expandButtonId, expand);
    // Lines that have just become visible get their enabled state from the present modes and
    // servers.
    if (expandButtonId == kIdPbExpandMoreProperties)
        UpdateAdvancedPropertiesControls();
}

void CVExploreViewSearch::EnableGroup(CWnd& groupBox, CCheckButton& useBox, CColorCtrl<CStatic>& caption, bool enable)
{
    Enable(groupBox, enable);
    Enable(useBox, enable);
    Enable(caption, enable);
    // The caption comes last, because its colour depends on whether the use box is enabled. The
    // expand button is left to the caller.
    UpdateCaption(useBox, caption);
}

// Brings a group in line with its use box: the caption's colour, the enabled state of its content,
// and the group opened or closed to match. The servers and add-ons cases go on to UpdateControls,
// because other groups depend on them.
void CVExploreViewSearch::ApplyUseBox(UINT useBoxId)
{
    switch (useBoxId) {
    case kIdCbUseSelectedServersOnly: {
        const bool used = IsSelectedServersOnlyUsed();
        UpdateCaption(m_CbUseSelectedServersOnly, m_StSelectedServersOnly);
        Enable(m_LcServers, used);
        SetExpanded(m_PbExpandSelectedServersOnly, used);
        // This box can change which servers count for the search, and with that every group that
        // needs exactly one server.
        UpdateControls();
        return;
    }
    case kIdCbUseSearchInFolder: {
        const bool used = IsSearchInFolderUsed();
        UpdateCaption(m_CbUseSearchInFolder, m_StSearchInFolder);
        Enable(m_TcFolders, used);
        Enable(m_CbSearchInSubfolders, used);
        SetExpanded(m_PbExpandSearchInFolder, used);
        // The folder tree is read only when the group is used for the first time or after the tree
        // was emptied, so a form that does not use it asks the server for nothing here.
        if (used && m_usServerId != 0 && m_TcFolders.GetSafeHwnd() && m_TcFolders.GetCount() == 0)
            FillTcFolders(TVI_ROOT);
        return;
    }
    case kIdCbUseMoreProperties:
        UpdateCaption(m_CbUseMoreProperties, m_StMoreProperties);
        UpdateAdvancedPropertiesControls();
        SetExpanded(m_PbExpandMoreProperties, IsMorePropertiesUsed());
        return;
    case kIdCbUseSearchByKeywords: {
        const bool used = IsSearchByKeywordsUsed();
        UpdateCaption(m_CbUseSearchByKeywords, m_StSearchByKeywords);
        Enable(m_EdKeywordSearch, used);
        Enable(m_LcKeywords, used);
        Enable(m_CbSearchByAllKeywords, used);
        SetExpanded(m_PbExpandSearchByKeywords, used);
        return;
    }
    case kIdCbUseSearchByReferences: {
        const bool used = IsSearchByReferencesUsed();
        UpdateCaption(m_CbUseSearchByReferences, m_StSearchByReferences);
        Enable(m_LcReferences, used);
        Enable(m_CbSearchByAllReferences, used);
        Enable(m_CbSearchByReferenced, used);
        // "Remove all" needs real references. The hint does not count, so both the layout and the
        // number of rows are tested.
        Enable(m_PbRemoveAllReferences, used && !IsReferencesHintLayout() && m_LcReferences.GetRowCount() > 0);
        SetExpanded(m_PbExpandSearchByReferences, used);
        return;
    }
    case kIdCbUseSearchInAddOns: {
        const bool used = IsSearchInAddOnsUsed();
        UpdateCaption(m_CbUseSearchInAddOns, m_StSearchInAddOns);
        if (m_AddOnsCtrl)
            m_AddOnsCtrl->EnableControls(used);
        SetExpanded(m_PbExpandSearchInAddOns, used);
        // A search in add-ons shuts out the type, where, advanced, keyword and reference criteria,
        // and UpdateControls applies that.
        UpdateControls();
        return;
    }
    default:
        return;
    }
}

void CVExploreViewSearch::OnClickedUseSelectedServersOnly()
{
    ApplyUseBox(kIdCbUseSelectedServersOnly);
}
void CVExploreViewSearch::OnClickedUseSearchInFolder()
{
    ApplyUseBox(kIdCbUseSearchInFolder);
}
void CVExploreViewSearch::OnClickedUseMoreProperties()
{
    ApplyUseBox(kIdCbUseMoreProperties);
}
void CVExploreViewSearch::OnClickedUseSearchByKeywords()
{
    ApplyUseBox(kIdCbUseSearchByKeywords);
}
void CVExploreViewSearch::OnClickedUseSearchByReferences()
{
    ApplyUseBox(kIdCbUseSearchByReferences);
}
void CVExploreViewSearch::OnClickedUseSearchInAddOns()
{
    ApplyUseBox(kIdCbUseSearchInAddOns);
}
void CVExploreViewSearch::OnClickedExpandSelectedServersOnly()
{
    // The expand button only opens and closes the group. The use box stays as it is, so a
    // criterion can be looked at without being switched on.
    ApplyExpandButton(kIdPbExpandSelectedServersOnly);
}
void CVExploreViewSearch::OnClickedExpandSearchInFolder()
{
    ApplyExpandButton(kIdPbExpandSearchInFolder);
}
void CVExploreViewSearch::OnClickedExpandMoreProperties()
{
    ApplyExpandButton(kIdPbExpandMoreProperties);
}
void CVExploreViewSearch::OnClickedExpandSearchByKeywords()
{
    ApplyExpandButton(kIdPbExpandSearchByKeywords);
}
void CVExploreViewSearch::OnClickedExpandSearchByReferences()
{
    ApplyExpandButton(kIdPbExpandSearchByReferences);
}
void CVExploreViewSearch::OnClickedExpandSearchInAddOns()
{
    ApplyExpandButton(kIdPbExpandSearchInAddOns);
}

// ---- Enabling ----

void CVExploreViewSearch::UpdateControls()
{
    // The central update. It has to run after any change to the checked servers, the search type
    // or the use of add-ons. It works out the one server the form is bound to, replaces the data
    // of the former server, and then enables the groups according to the result. It reads the
    // whole state anew, so it can be called again at any time.
    CMainFrame* main = kez::explore::GetMainFrameOfApp();
    // While the program closes, the form only gives up its receivers and no longer fills or lays
    // out anything.
    if (main && main->IsCloseInProgress()) {
        UnregisterAddOnReceivers(m_usServerId);
        return;
    }
    const bool loggingIn = main && main->IsAutoLoginRunning();
    // Caught up by the first update after the logins.
    if (m_bUpdatePostponedByLogin && !loggingIn)
        m_bUpdatePostponedByLogin = false;
    // During the automatic logins each server that is added would start a full update; the flag
    // holds them back until one call can do the work for all of them.
    if (loggingIn)
        m_bUpdatePostponedByLogin = true;
    if (m_bUpdatePostponedByLogin || m_bUpdatePostponedByLogout)
        return;
    if (!m_LcServers.GetSafeHwnd())
        return;

    bool freeText = false;
    std::uint16_t serverId = 0;
    bool checkedOnly = false;
    int rowCount = 0;
    // The number of servers decides most of what follows: the folder, keyword, reference and
    // add-ons groups need exactly one, the advanced properties at least one.
    const int count = CountServersToSearch(&freeText, &serverId, &checkedOnly, &rowCount);

    if (serverId != m_usServerId) {
        // The form may be bound to no server for a while, so the last real one is remembered.
        // Going from server 5 to none and back to 5 finds 5 as the previous server and keeps its
        // folders and keywords. Going from 5 to none and then to 7 still finds 5, and its data is
        // cleared.
        const std::uint16_t previous = m_usServerId != 0 ? m_usServerId : m_usPreviousServerId;
        m_usServerId = serverId;
        if (serverId != 0 && serverId != previous) {
            // What belonged to the former server goes first: folders, receivers, add-ons and
            // keywords. Folders left in the tree would also keep the test for an empty tree
            // further down from loading those of the new server.
            if (previous != 0 && previous != 255) {
                ClearTcFolders();
                UnregisterAddOnReceivers(previous);
                if (m_AddOnsCtrl)
                    m_AddOnsCtrl->Detach();
                m_LcKeywords.DeleteAllRows();
            }
            // References to files of the former server make way for the hint. A hint that is
            // already in place is not built again.
            if (!IsReferencesHintLayout() || m_LcReferences.GetRowCount() == 0)
                SetReferencesHintLayout();
            // User and group names differ between servers, so the owner lists are rebuilt and fall
            // back to their "any" entry.
            FillOwnerCombos();
            if (IsSearchByKeywordsUsed()) {
                m_EdKeywordSearch.SetWindowText(L"");
                if (QWidget* widget = m_EdKeywordSearch.GetWidget())
                    widget->setFocus(Qt::OtherFocusReason);
            }
        }
        m_usPreviousServerId = previous;
    }

    // The add-ons are loaded before the next lines ask for content, because that answer decides
    // whether the group can be used.
    if (m_usServerId != 0 && m_AddOnsCtrl && !m_AddOnsCtrl->HasContent())
        FillAddOnsCtrl(false);

    const bool hasAddOns = m_AddOnsCtrl && m_AddOnsCtrl->HasContent();
    const bool addOnsEnabled = count == 1 && hasAddOns;
    // The group is touched only when its state really changes. Without this comparison each update
    // would open or close it to match the use box and undo what the user did with the expand
    // button.
    if (addOnsEnabled != (m_CbUseSearchInAddOns.IsWindowEnabled() != FALSE)) {
        EnableGroup(m_GbSearchInAddOns, m_CbUseSearchInAddOns, m_StSearchInAddOns, addOnsEnabled);
        if (m_AddOnsCtrl)
            m_AddOnsCtrl->EnableControls(IsSearchInAddOnsUsed());
        SetExpanded(m_PbExpandSearchInAddOns, IsSearchInAddOnsUsed());
    }
    const bool addOnsUsed = IsSearchInAddOnsUsed();
    // Type and where do not apply to a search in add-ons, so they are locked as long as that group
    // is in use.
    Enable(m_StType, !addOnsUsed);
    Enable(m_ccbType, !addOnsUsed);
    Enable(m_stWhere, !addOnsUsed);
    Enable(m_cbWhere, !addOnsUsed);
    // The button depends on the content alone, so the group can be opened for a look even when its
    // criteria cannot be used.
    Enable(m_PbExpandSearchInAddOns, hasAddOns);

    UpdateAdvancedPropertiesControls();

    const bool folderEnabled = count == 1;
    if (folderEnabled != (m_CbUseSearchInFolder.IsWindowEnabled() != FALSE)) {
        EnableGroup(m_GbSearchInFolder, m_CbUseSearchInFolder, m_StSearchInFolder, folderEnabled);
        // The content follows the use box only after EnableGroup, because IsSearchInFolderUsed
        // also asks whether that box is enabled. The same order holds for the keyword and
        // reference groups below.
        Enable(m_TcFolders, IsSearchInFolderUsed());
        Enable(m_CbSearchInSubfolders, IsSearchInFolderUsed());
        SetExpanded(m_PbExpandSearchInFolder, IsSearchInFolderUsed());
    }
    // Covers a change of server while the group stays in use: the tree was emptied above and the
    // group's own state has not changed.
    if (IsSearchInFolderUsed() && m_usServerId != 0 && m_TcFolders.GetCount() == 0)
        FillTcFolders(TVI_ROOT);

    // Keywords and references work only for a name search on a single server outside the add-ons.
    // Switching to free text therefore disables both groups, and their check marks take effect
    // again afterwards.
    const bool listsEnabled = !freeText && count == 1 && !addOnsUsed;
    if (listsEnabled != (m_CbUseSearchByKeywords.IsWindowEnabled() != FALSE)) {
        EnableGroup(m_GbSearchByKeywords, m_CbUseSearchByKeywords, m_StSearchByKeywords, listsEnabled);
        const bool used = IsSearchByKeywordsUsed();
        Enable(m_EdKeywordSearch, used);
        Enable(m_LcKeywords, used);
        Enable(m_CbSearchByAllKeywords, used);
        SetExpanded(m_PbExpandSearchByKeywords, used);
    }
    if (listsEnabled != (m_CbUseSearchByReferences.IsWindowEnabled() != FALSE)) {
        EnableGroup(m_GbSearchByReferences, m_CbUseSearchByReferences, m_StSearchByReferences, listsEnabled);
        const bool used = IsSearchByReferencesUsed();
        Enable(m_LcReferences, used);
        Enable(m_CbSearchByAllReferences, used);
        Enable(m_CbSearchByReferenced, used);
        Enable(m_PbRemoveAllReferences, used && !IsReferencesHintLayout() && m_LcReferences.GetRowCount() > 0);
        SetExpanded(m_PbExpandSearchByReferences, used);
    }
    Invalidate();
}

// The combo and its label follow the row, the first field needs a mode other than "any size", and
// the second needs "between". An inactive row is disabled as a whole, whatever its mode.
void CVExploreViewSearch::EnableSizeRow(bool active)
{
    const std::uint32_t mode = SelectedData(m_CbSize);
    Enable(m_StSize, active);
    Enable(m_CbSize, active);
    Enable(m_EdSize1, active && mode != eSizeAny);
    Enable(m_SpSize1, active && mode != eSizeAny);
    Enable(m_StSizeAnd, active && mode == eSizeBetween);
    Enable(m_EdSize2, active && mode == eSizeBetween);
    Enable(m_SpSize2, active && mode == eSizeBetween);
}

void CVExploreViewSearch::EnableDateRow(CComboBox& mode, CColorCtrl<CStatic>& label, CDateTimeCtrl& first,
                                        CWnd& andLabel, CDateTimeCtrl& second, bool active)
{
    // The same rule as for the size row: one date for "from" and "until", two for "between", none
    // for "anytime".
    const std::uint32_t data = SelectedData(mode);
    Enable(label, active);
    Enable(mode, active);
    Enable(first, active && data != eDateAnytime);
    Enable(andLabel, active && data == eDateBetween);
    Enable(second, active && data == eDateBetween);
}

void CVExploreViewSearch::UpdateAdvancedPropertiesControls()
{
    bool freeText = false;
    std::uint16_t serverId = 0;
    bool checkedOnly = false;
    int rowCount = 0;
    // The servers are counted again here, because the expand and use buttons also call this
    // directly, without going through UpdateControls.
    const int count = CountServersToSearch(&freeText, &serverId, &checkedOnly, &rowCount);
    const bool addOnsUsed = IsSearchInAddOnsUsed();
    if (!addOnsUsed) {
        Enable(m_StMoreProperties, true);
        Enable(m_CbUseMoreProperties, true);
    } else {
        Enable(m_StMoreProperties, false);
        Enable(m_CbUseMoreProperties, false);
    }
    // Comes after the use box was enabled or disabled, since the caption's colour depends on both
    // its check mark and that state.
    UpdateCaption(m_CbUseMoreProperties, m_StMoreProperties);
    Enable(m_GbMoreProperties, !addOnsUsed && count >= 1 && !freeText);

    // The two date criteria that a free-text search supports get a weaker condition than the rest.
    // With the use box checked, one server and free text, the created and modified rows can be
    // edited, while size, expiration, owners and access rights are disabled. A name search enables
    // them all.
    const bool datesActive = !addOnsUsed && count >= 1 && m_CbUseMoreProperties.GetCheck() == BST_CHECKED;
    const bool restActive = !addOnsUsed && IsMorePropertiesUsed() && count >= 1 && !freeText;
    EnableDateRow(m_CbCreateDate, m_StCreateDate, m_DpCreateDate1, m_StCreateDateAnd, m_DpCreateDate2, datesActive);
    EnableDateRow(m_CbModifyDate, m_StModifyDate, m_DpModifyDate1, m_StModifyDateAnd, m_DpModifyDate2, datesActive);
    EnableSizeRow(restActive);
    EnableDateRow(m_cbExpDate, m_stExpDate, m_dpExpDate1, m_stExpDateAnd, m_dpExpDate2, restActive);
    for (CWnd* wnd :
         {static_cast<CWnd*>(&m_CbSearchByAccessRights), static_cast<CWnd*>(&m_CbUserWrite),
          static_cast<CWnd*>(&m_CbGroupWrite), static_cast<CWnd*>(&m_CbWorldWrite), static_cast<CWnd*>(&m_CbUseGroups),
          static_cast<CWnd*>(&m_StOwnedBy), static_cast<CWnd*>(&m_CbOwnedBy), static_cast<CWnd*>(&m_StModifiedBy),
          static_cast<CWnd*>(&m_CbModifiedBy), static_cast<CWnd*>(&m_StCheckedOutBy),
          static_cast<CWnd*>(&m_CbCheckedOutBy)})
        Enable(*wnd, restActive);
}

// ---- Servers ----

void CVExploreViewSearch::UnregisterUpdateReceiver()
{
    if (!m_pUpdateReceiver)
        return;
    auto* app = dynamic_cast<CKezDbManagerShellApp*>(AfxGetApp());
    // The rows tell which servers the receiver was registered for in AddServer. The list therefore
    // still has to hold its rows, which is why OnDestroy calls this before the base class takes
    // the window down.
    for (std::size_t i = 0; app && i < m_LcServers.GetRowCount(); ++i) {
        if (auto* row = dynamic_cast<CRowServer*>(m_LcServers.GetRowAt(i)))
            app->RemoveUpdateInDBEngineReceiver(row->GetColumn<unsigned char>(CRowServer::eColServerId),
                                                m_pUpdateReceiver.get());
    }
}

bool CVExploreViewSearch::AddServer(CKezDbServer& server)
{
    CKezDbServers* servers = CKezDbServers::Instance();
    const std::wstring name = CKezDbServerBase::GetDisplayName(&server);
    const std::uint16_t serverId = servers ? servers->GetServerIdByName(name) : 0;
    if (serverId == 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);

    // In a free-text search, a server that cannot search free text is added unchecked, so it does
    // not take part. In a name search every new server starts checked.
    const bool checked = !(IsFreeTextSearch() && !SupportsFreeText(&server));
    const CVDBUser& user = server.GetUser();
    auto* row =
        new CRowServerCheckable(name, static_cast<unsigned char>(server.GetServerType()), server.GetServerVersion(),
                                static_cast<unsigned short>(user.GetID()), server.GetUserName(), L"",
                                server.GetSessionPriority() == 2048, static_cast<unsigned char>(serverId));
    row->SetCheck(checked);
    // 0 stands for no colour of its own, and the row then keeps the list's colours.
    const COLORREF color = CVExploreViewServersAndFolders::GetServerTextColor(serverId);
    if (color != 0)
        row->SetColor(CVListCtrlColor(color, true), 0, 1);
    // The same pair of numbers, 0 and 2, is used by ApplyFreeTextSupport to take this background
    // off again; the server's own colour above uses 1 and so stays.
    if (!checked)
        row->SetColor(CVListCtrlColor(kUnsupportedServerBackground, true), 0, 2);
    // The list owns the row only once AddRow has succeeded; after a failure it is deleted here.
    if (!m_LcServers.AddRow(row)) {
        delete row;
        return false;
    }
    // The list is opened so that the user sees that a server was left out. With the group in use
    // or already open there is no need.
    if (!checked && !IsSelectedServersOnlyUsed() && m_PbExpandSelectedServersOnly.GetCheck() != BST_CHECKED)
        SetExpanded(m_PbExpandSelectedServersOnly, true);
    // Appending a row sends no check notification.
    UpdateControls();
    // Registered only after the row is in the list, because UnregisterUpdateReceiver finds the
    // servers through the rows.
    if (auto* app = dynamic_cast<CKezDbManagerShellApp*>(AfxGetApp()))
        app->AddUpdateInDBEngineReceiver(serverId, m_pUpdateReceiver.get(), true);
    return true;
}

LRESULT CVExploreViewSearch::OnAttachServer(WPARAM wParam, LPARAM)
{
    // Serves both the login message and the direct call from OnInitialUpdate. The result is 0 when
    // the server was added and 1 when it was not, which includes a server that is in the list
    // already.
    const auto serverId = static_cast<std::uint16_t>(wParam);
    if (serverId == 0 || serverId == 255)
        return 1;
    CKezDbServers* servers = CKezDbServers::Instance();
    CKezDbServer* server = servers ? servers->GetServer(serverId) : nullptr;
    if (!server)
        return 1;
    // A form made after a login may take the server before the login's own message comes.
    for (std::size_t i = 0; i < m_LcServers.GetRowCount(); ++i) {
        const auto* row = dynamic_cast<const CRowServer*>(m_LcServers.GetRowAt(i));
        if (row && row->GetColumn<unsigned char>(CRowServer::eColServerId) == serverId)
            return 1;
    }
    return AddServer(*server) ? 0 : 1;
}

void CVExploreViewSearch::RemoveServer(std::uint16_t serverId)
{
    if (serverId == 0 || serverId == 255) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    // The search on this server is stopped first, while its row and its receiver are still in
    // place.
    StopServerSearch(serverId);
    CKezDbServers* servers = CKezDbServers::Instance();
    const std::wstring* name = servers ? servers->GetServerName(serverId) : nullptr;
    // The row is found by server id and name together. When the server list no longer knows the
    // name, an empty one is used for the key.
    CRowServerPrimaryKey key;
    key.SetServerId(static_cast<unsigned char>(serverId));
    key.SetServer(name ? *name : std::wstring());
    if (m_pUpdateReceiver) {
        if (auto* app = dynamic_cast<CKezDbManagerShellApp*>(AfxGetApp()))
            app->RemoveUpdateInDBEngineReceiver(serverId, m_pUpdateReceiver.get());
    }
    // Only a row that was really removed changes what the form searches, so only then is it
    // updated.
    if (m_LcServers.DeleteMatchingRow(key))
        UpdateControls();
}

void CVExploreViewSearch::OnServerCheckChanged(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    UpdateControls();
}

// Adapts one server row to the search type and tells whether it took a check mark away. Servers
// that support free text are not touched. On the way back to a name search the background goes,
// but the check mark does not return; the user has to set it again.
bool CVExploreViewSearch::ApplyFreeTextSupport(int row, bool freeText)
{
    auto* server = dynamic_cast<CRowServerCheckable*>(m_LcServers.GetRowAt(static_cast<std::uint64_t>(row)));
    if (!server)
        return false;
    bool unchecked = false;
    if (!SupportsFreeText(server->GetVersion())) {
        if (freeText) {
            server->SetColor(CVListCtrlColor(kUnsupportedServerBackground, true), 0, 2);
            if (server->IsChecked()) {
                m_LcServers.SetRowCheck(static_cast<std::uint64_t>(row), false);
                unchecked = true;
            }
        } else {
            server->RemoveColor(0, 2);
        }
        m_LcServers.RedrawRow(server, false);
    }
    return unchecked;
}

void CVExploreViewSearch::OnSearchTypeChanged()
{
    const bool freeText = IsFreeTextSearch();
    SetSearchTypeControls(freeText);
    bool unchecked = false;
    // The call stands on the left of the "or" so that it runs for every row; the other way round,
    // the rows after the first unchecked server would be skipped.
    for (std::size_t row = 0; row < m_LcServers.GetRowCount(); ++row)
        unchecked = ApplyFreeTextSupport(static_cast<int>(row), freeText) || unchecked;
    if (unchecked && m_PbExpandSelectedServersOnly.GetCheck() != BST_CHECKED)
        SetExpanded(m_PbExpandSelectedServersOnly, true);
    // Runs last, because the rows above may have lost check marks and the number of servers has to
    // be taken from the final state.
    UpdateControls();
}

void CVExploreViewSearch::SetSearchTypeControls(bool freeText)
{
    m_StType.SetDefaultColors();
    m_stWhere.SetDefaultColors();
    const bool addOnsUsed = IsSearchInAddOnsUsed();
    Enable(m_StType, !addOnsUsed);
    Enable(m_ccbType, !addOnsUsed);
    // The choice of place applies to free text only. The row is hidden for a name search, but the
    // groups below do not move up.
    Show(m_stWhere, freeText);
    Show(m_cbWhere, freeText);
    Enable(m_stWhere, !addOnsUsed);
    Enable(m_cbWhere, !addOnsUsed);
    FillTypeCombo();
    FillWhereCombo();
}

// ---- Type and where ----

void CVExploreViewSearch::OnSelChangeType()
{
    // Keeps "Any type" and the single types from being chosen together. The combo only reports
    // that something changed, so the new selection is compared with the remembered one to find out
    // which side the user just touched.
    std::vector<std::uint32_t> included;
    std::vector<std::uint32_t> excluded;
    GetTypeSelection(included, excluded);
    const auto has = [](const std::vector<std::uint32_t>& ids, std::uint32_t id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    const bool previousAnyAlone =
        m_vecPreviousIncluded.size() == 1 && m_vecPreviousIncluded.front() == kAnyType && m_vecPreviousExcluded.empty();
    bool reset = false;
    // "Any type" was added to other types, so it wins and clears them. The same reset follows when
    // the last type is unchecked or when "Any type" itself is excluded, so the combo is never left
    // without a meaning.
    if (has(included, kAnyType) && !previousAnyAlone)
        reset = true;
    else if ((included.empty() && excluded.empty()) || has(excluded, kAnyType))
        reset = true;
    if (reset) {
        ResetTypeCombo();
        included.assign(1, kAnyType);
        excluded.clear();
    } else if (previousAnyAlone &&
               (included.size() > 1 || !excluded.empty() || (included.size() == 1 && included.front() != kAnyType))) {
        // The opposite case: "Any type" stood alone and the user checks IMAGE. The selection is
        // then both entries, and "Any type" is taken out of the combo and the list, leaving IMAGE.
        const int any = m_ccbType.FindStringExact(-1, kAnyTypeName);
        if (any != CB_ERR)
            m_ccbType.SetCheck(any, 0);
        included.erase(std::remove(included.begin(), included.end(), kAnyType), included.end());
        m_ccbType.Refresh();
    }
    // The corrected selection is remembered, not the reported one, so the next comparison starts
    // from what the combo really shows.
    m_vecPreviousIncluded = included;
    m_vecPreviousExcluded = excluded;
    const bool narrowed = !excluded.empty() || std::any_of(included.begin(), included.end(),
                                                           [](std::uint32_t id) { return id != kAnyType; });
    SetLabelInUse(m_StType, narrowed);
}

void CVExploreViewSearch::OnSelChangeWhere()
{
    SetLabelInUse(m_stWhere, SelectedData(m_cbWhere) != kez::search::kWhereEverywhere);
}

// ---- Size row ----

void CVExploreViewSearch::ApplySizeMode()
{
    const int rowHeight = static_cast<int>(m_uiHeightSize2);
    // Read before anything is shown or hidden. The box shrinks only if the second line was open,
    // so choosing "at least" after "any size" moves nothing.
    const bool secondShown = IsShown(m_EdSize2);
    const auto collapseSecond = [&] {
        Show(m_StSizeAnd, false);
        Show(m_EdSize2, false);
        Show(m_SpSize2, false);
        if (secondShown) {
            ResizeGroupBox(m_GbMoreProperties, -rowHeight);
            // The rows from the created date down follow, together with the groups below, by the
            // height of one line.
            MoveAdvancedRowsBelow(*this, eRowSize2, -rowHeight, &CVExploreViewSearch::MoveControlVertically);
        }
    };
    const auto resetRanges = [&] {
        // Outside "between" the two numbers do not limit each other, so both spins get their full
        // range back.
        m_SpSize1.SetRange32(0, kLargestSize);
        m_SpSize2.SetRange32(1, kLargestSize);
    };
    switch (SelectedData(m_CbSize)) {
    case eSizeAny:
        resetRanges();
        Enable(m_EdSize1, false);
        Enable(m_SpSize1, false);
        collapseSecond();
        m_StSize.SetDefaultColors();
        return;
    case eSizeAtLeast:
    case eSizeAtMost:
        resetRanges();
        Enable(m_EdSize1, true);
        Enable(m_SpSize1, true);
        collapseSecond();
        m_StSize.SetTextColor(kez::search::kCriterionInUseColor);
        return;
    case eSizeBetween:
        if (secondShown) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        } else {
            // The space is made first, then the second line is shown in it. This runs only if the
            // line was hidden, or the box would grow twice.
            ResizeGroupBox(m_GbMoreProperties, rowHeight);
            MoveAdvancedRowsBelow(*this, eRowSize2, rowHeight, &CVExploreViewSearch::MoveControlVertically);
        }
        for (CWnd* wnd :
             {static_cast<CWnd*>(&m_StSizeAnd), static_cast<CWnd*>(&m_EdSize2), static_cast<CWnd*>(&m_SpSize2)}) {
            Show(*wnd, true);
            Enable(*wnd, true);
        }
        Enable(m_EdSize1, true);
        Enable(m_SpSize1, true);
        m_StSize.SetTextColor(kez::search::kCriterionInUseColor);
        // Has to come after the second field is shown and enabled, because NormaliseSizeFromFirst
        // tests both before it lets the first value limit the second.
        NormaliseSizeFromFirst();
        return;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
}

void CVExploreViewSearch::OnSelChangeSize()
{
    ApplySizeMode();
}

// Keeps a size field a plain number within the limit while the user types or pastes. Wrong
// characters are dropped, a number that is too large is replaced by the last good one, and an
// empty field becomes 0. Afterwards lastValue holds the accepted number for the next call.
void CVExploreViewSearch::ValidateSizeEdit(CEdit& edit, std::uint32_t& lastValue)
{
    std::wstring text;
    edit.GetWindowText(text);
    std::wstring digits;
    int firstBad = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= L'0' && text[i] <= L'9')
            digits += text[i];
        else if (firstBad < 0)
            firstBad = static_cast<int>(i);
    }
    if (firstBad >= 0) {
        MessageBeep(0xFFFFFFFF);
        edit.SetWindowText(digits.c_str());
        // The caret goes where the first wrong character stood. Only digits came before it, so the
        // position is the same in the cleaned text: "12a3" becomes "123" with the caret after the
        // 2.
        edit.SetSel(firstBad, firstBad);
        text = digits;
    }
    if (!text.empty()) {
        // Values past the largest stop counting once they cannot fit.
        std::uint64_t value = 0;
        for (wchar_t c : text) {
            value = value * 10 + static_cast<std::uint64_t>(c - L'0');
            // Stopping at the limit keeps the 64-bit number from overflowing, however long the
            // pasted text is.
            if (value > kez::search::kMaxSizeKb)
                break;
        }
        if (value > kez::search::kMaxSizeKb) {
            MessageBeep(0xFFFFFFFF);
            text = std::to_wstring(lastValue);
            edit.SetWindowText(text.c_str());
            edit.SetSel(static_cast<int>(text.size()), static_cast<int>(text.size()));
        } else if (text.size() > 1 && text.front() == L'0') {
            text.erase(0, 1);
            edit.SetWindowText(text.c_str());
            edit.SetSel(static_cast<int>(text.size()), static_cast<int>(text.size()));
        }
    }
    if (text.empty()) {
        text = L"0";
        edit.SetWindowText(text.c_str());
        edit.SetSel(1, 1);
    }
    std::uint32_t value = 0;
    // By now the text has at least one digit and lies within the limit, so the 32-bit sum cannot
    // overflow.
    for (wchar_t c : text)
        value = value * 10 + static_cast<std::uint32_t>(c - L'0');
    lastValue = value;
}

void CVExploreViewSearch::OnChangeSize1()
{
    ValidateSizeEdit(m_EdSize1, m_uiLastSize1);
}

void CVExploreViewSearch::OnChangeSize2()
{
    ValidateSizeEdit(m_EdSize2, m_uiLastSize2);
}

void CVExploreViewSearch::NormaliseSizeFromFirst()
{
    // The first value limits the second only while the second can be used; otherwise both spins
    // keep their full ranges.
    if (IsShown(m_EdSize2) && m_EdSize2.IsWindowEnabled())
        kez::search::AdjustSizeSpinsFromLowerValue(m_EdSize1, m_EdSize2, m_SpSize1, m_SpSize2);
    else {
        m_SpSize1.SetRange32(0, kLargestSize);
        m_SpSize2.SetRange32(1, kLargestSize);
    }
}

void CVExploreViewSearch::NormaliseSizeFromSecond()
{
    kez::search::AdjustSizeSpinsFromUpperValue(m_EdSize2, m_EdSize1, m_SpSize2, m_SpSize1);
}

void CVExploreViewSearch::OnKillFocusSize1()
{
    // The two bounds are compared only when the field loses the focus. During typing, the 1 of a
    // planned 150 would otherwise already count as the bound.
    NormaliseSizeFromFirst();
}

void CVExploreViewSearch::OnKillFocusSize2()
{
    NormaliseSizeFromSecond();
}

// ---- Date rows ----

void CVExploreViewSearch::ApplyDateMode(CComboBox& mode, CColorCtrl<CStatic>& label, CDateTimeCtrl& first,
                                        CWnd& andLabel, CDateTimeCtrl& second, int rowHeight)
{
    const bool wasShown = IsShown(second);
    const std::uint32_t data = SelectedData(mode);
    // The layout follows the second picker's own visibility, not the answer, which counts a
    // hidden form as a shown row.
    kez::search::EnableDateFilterControls(data, first, andLabel, second, true, rowHeight, IsWindowVisible() != FALSE,
                                          &label);
    // The change in height comes from comparing the second picker before and after. From "anytime"
    // to "between" it is plus one line, from "between" to "until" minus one line, and from "from"
    // to "until" 0, which ends the function.
    const int diff = (IsShown(second) ? rowHeight : 0) - (wasShown ? rowHeight : 0);
    if (diff == 0)
        return;
    // The second picker tells which of the three date rows is meant. The move starts below that
    // picker's own line; the created row is the default.
    int row = eRowCreate2;
    if (&second == &m_DpModifyDate2)
        row = eRowModify2;
    else if (&second == &m_dpExpDate2)
        row = eRowExp2;
    ResizeGroupBox(m_GbMoreProperties, diff);
    MoveAdvancedRowsBelow(*this, row, diff, &CVExploreViewSearch::MoveControlVertically);
}

void CVExploreViewSearch::OnSelChangeCreateDate()
{
    ApplyDateMode(m_CbCreateDate, m_StCreateDate, m_DpCreateDate1, m_StCreateDateAnd, m_DpCreateDate2,
                  static_cast<int>(m_uiHeightCreateDate2));
}

void CVExploreViewSearch::OnSelChangeModifyDate()
{
    ApplyDateMode(m_CbModifyDate, m_StModifyDate, m_DpModifyDate1, m_StModifyDateAnd, m_DpModifyDate2,
                  static_cast<int>(m_uiHeightModifyDate2));
}

void CVExploreViewSearch::OnSelChangeExpDate()
{
    ApplyDateMode(m_cbExpDate, m_stExpDate, m_dpExpDate1, m_stExpDateAnd, m_dpExpDate2,
                  static_cast<int>(m_uiHeightExpDate2));
}

namespace {

// The later date becomes the largest value the earlier picker accepts, so the range cannot be
// turned round. The handlers of the first pickers do the reverse and set the smallest value of the
// second. A change of the second date is expected in "between" mode only; in another mode it is
// reported and ignored.
void OnSecondDateChanged(const CComboBox& mode, const CDateTimeCtrl& second, CDateTimeCtrl& first)
{
    if (SelectedData(mode) != CVExploreViewSearch::eDateBetween) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    kez::search::SetDateTimeCtrlRangeMaximum(second, first);
}

} // namespace

void CVExploreViewSearch::OnDateTimeChangeCreateDate1(NMHDR*, LRESULT* pResult)
{
    kez::search::SetDateTimeCtrlRangeMinimum(m_DpCreateDate1, m_DpCreateDate2);
    if (pResult)
        *pResult = 0;
}

void CVExploreViewSearch::OnDateTimeChangeCreateDate2(NMHDR*, LRESULT* pResult)
{
    OnSecondDateChanged(m_CbCreateDate, m_DpCreateDate2, m_DpCreateDate1);
    if (pResult)
        *pResult = 0;
}

void CVExploreViewSearch::OnDateTimeChangeModifyDate1(NMHDR*, LRESULT* pResult)
{
    kez::search::SetDateTimeCtrlRangeMinimum(m_DpModifyDate1, m_DpModifyDate2);
    if (pResult)
        *pResult = 0;
}

void CVExploreViewSearch::OnDateTimeChangeModifyDate2(NMHDR*, LRESULT* pResult)
{
    OnSecondDateChanged(m_CbModifyDate, m_DpModifyDate2, m_DpModifyDate1);
    if (pResult)
        *pResult = 0;
}

void CVExploreViewSearch::OnDateTimeChangeExpDate1(NMHDR*, LRESULT* pResult)
{
    kez::search::SetDateTimeCtrlRangeMinimum(m_dpExpDate1, m_dpExpDate2);
    if (pResult)
        *pResult = 0;
}

void CVExploreViewSearch::OnDateTimeChangeExpDate2(NMHDR*, LRESULT* pResult)
{
    OnSecondDateChanged(m_cbExpDate, m_dpExpDate2, m_dpExpDate1);
    if (pResult)
        *pResult = 0;
}

// ---- Owner rows ----

void CVExploreViewSearch::FillOwnerCombos()
{
    // The lists are emptied before the server is tested, so names of a former server do not remain
    // when the form is bound to none.
    for (CComboBox* combo : {&m_CbOwnedBy, &m_CbModifiedBy, &m_CbCheckedOutBy})
        combo->ResetContent();
    if (m_usServerId == 0 || m_usServerId == 255)
        return;
    if (IsUseGroups())
        FillOwnerCombosWithGroups();
    else
        FillOwnerCombosWithUsers();
}

namespace {

void FillOwnerCombo(CComboBox& combo, const CVQZServersData::NameMap& names, const wchar_t* anyText)
{
    // The combo sorts, so AddString returns the place where the name landed, and the id is
    // attached to that place.
    for (const auto& [id, name] : names)
        combo.SetItemData(combo.AddString(name.c_str()), id);
    // InsertString does not sort, and as it comes last the "any" entry ends up on top. Its data 0
    // means no restriction, which is what UpdateOwnerLabel tests for.
    combo.SetItemData(combo.InsertString(0, anyText), 0);
    combo.SetCurSel(0);
}

} // namespace

void CVExploreViewSearch::FillOwnerCombosWithUsers()
{
    CVQZServersData::NameMap names;
    CVQZServersData::GetUserNames(m_usServerId, &names);
    for (CComboBox* combo : {&m_CbOwnedBy, &m_CbModifiedBy, &m_CbCheckedOutBy})
        FillOwnerCombo(*combo, names, L"anyone");
    // The lists now stand on "anyone", so a colour left from an earlier choice is taken off the
    // labels.
    for (CColorCtrl<CStatic>* label : {&m_StOwnedBy, &m_StModifiedBy, &m_StCheckedOutBy})
        label->SetDefaultColors();
}

void CVExploreViewSearch::FillOwnerCombosWithGroups()
{
    CVQZServersData::NameMap names;
    CVQZServersData::GetGroupNames(m_usServerId, &names);
    for (CComboBox* combo : {&m_CbOwnedBy, &m_CbModifiedBy, &m_CbCheckedOutBy})
        FillOwnerCombo(*combo, names, L"any group");
    for (CColorCtrl<CStatic>* label : {&m_StOwnedBy, &m_StModifiedBy, &m_StCheckedOutBy})
        label->SetDefaultColors();
}

void CVExploreViewSearch::OnClickedUseGroups()
{
    // Users and groups share the same three lists, so switching between them rebuilds the lists
    // and drops the names chosen before.
    FillOwnerCombos();
}

void CVExploreViewSearch::UpdateOwnerLabel(CComboBox& combo, CColorCtrl<CStatic>& label)
{
    SetLabelInUse(label, SelectedData(combo) != 0);
}

void CVExploreViewSearch::OnSelChangeOwnedBy()
{
    UpdateOwnerLabel(m_CbOwnedBy, m_StOwnedBy);
}

void CVExploreViewSearch::OnSelChangeModifiedBy()
{
    UpdateOwnerLabel(m_CbModifiedBy, m_StModifiedBy);
}

void CVExploreViewSearch::OnSelChangeCheckedOutBy()
{
    UpdateOwnerLabel(m_CbCheckedOutBy, m_StCheckedOutBy);
}

// ---- Access rights ----

void CVExploreViewSearch::ApplyAccessRights()
{
    const bool checked = IsSearchByAccessRights();
    // The last of the three boxes stands for the whole row. Comparing it with the check box makes
    // a repeated call harmless: the box and the groups move only when the row really opens or
    // closes.
    const bool shown = IsShown(m_CbWorldWrite);
    const int height = static_cast<int>(m_uiHeightAccessRights);
    if (checked != shown) {
        const int diff = checked ? height : -height;
        ResizeGroupBox(m_GbMoreProperties, diff);
        // The access boxes are the last advanced row (10), so only the keyword, reference and
        // add-ons groups move.
        MoveAdvancedRowsBelow(*this, eRowAccessBoxes, diff, &CVExploreViewSearch::MoveControlVertically);
    }
    for (CCheckButton* box : {&m_CbUserWrite, &m_CbGroupWrite, &m_CbWorldWrite}) {
        Show(*box, checked);
        Enable(*box, checked);
    }
}

void CVExploreViewSearch::OnClickedSearchByAccessRights()
{
    ApplyAccessRights();
}
