/*
 * Shows a server's add-on templates as a tree of groups, templates and entries and keeps it in
 * step with the server's caches. SetServer loads two sets and Fill builds the tree from them;
 * after that, receiver messages amend the sets and single items. Each item owns a heap copy of its
 * object as item data, which OnTvnDeleteitem frees. m_selection and m_context point into these
 * copies, so whoever replaces a copy must redirect them first. The flags m_bDeletingAll, m_bMoving
 * and m_bClosing quiet the tree's handlers during bulk work.
 */
#include "gui/addons/VAddOnsViewInfo.h"

#include "base/abstractdata/RowAddOnTemplate.h"
#include "base/platform/dbcommon/VQZAddonXML.h"
#include "base/platform/kezdbi/VQZAddonSort.h"
#include "base/platform/kezdbi/VQZAddons.h"
#include "base/serverdata/VQZServerData.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/TextConversion.h"
#include "gui/addons/AddOnCodeTexts.h"
#include "gui/addons/VAddOnsInfoViewDropTarget.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/WaitCursor.h"

#include <QIcon>
#include <QPushButton>
#include <QString>

#include <algorithm>
#include <list>
#include <tuple>

using NVQZAddons::EVStage;
using NVQZAddons::EVTemplateType;
using TemplatesReceiver = CVQZServerDataAddOnTemplatesUpdateReceiverWin;
using GroupsReceiver = CVQZServerDataAddOnTemplateGroupsUpdateReceiverWin;

namespace {

constexpr UINT kIconSystem = 810;
constexpr UINT kIconKez = 811;
constexpr UINT kIconUserDefined = 812;
constexpr UINT kIconEntry = 813;
constexpr UINT kIconGroup = 814;
constexpr UINT kIconPublished = 677;
constexpr UINT kIconOtherStage = 678;
constexpr UINT kBitmapCreateAddOn = 820;
constexpr UINT kBitmapCreateGroup = 821;
constexpr UINT kBitmapAddEntry = 822;

// The value is stored as item data of the combo entry, so the filter never depends on the position
// or the text of an entry.
struct SComboItem
{
    const wchar_t* text;
    std::uint32_t value;
};

constexpr SComboItem kTypeItems[] = {
    {L"ALL", CVAddOnsViewInfo::kFilterAll},
    {L"User defined", 0},
    {L"Kez", 2},
    {L"System", 1},
};
constexpr SComboItem kStageItems[] = {
    {L"ALL", CVAddOnsViewInfo::kFilterAll},
    {L"Draft", 0},
    {L"Published", 99},
    {L"Retired", static_cast<std::uint32_t>(-1)},
    {L"Imported", 1},
    {L"Copied", 2},
    {L"From archive", 3},
};

// The IDs 0 and 255 name no server that could be shown: nothing is loaded, registered or listed
// for them, and the tree stays empty.
bool IsRealServer(std::uint16_t id)
{
    return id != 0 && id != 255;
}

bool IsKeyDown(int key)
{
    return (GetKeyState(key) & 0x8000) != 0;
}

// The group has a null ID, and InsertGroupItem records its item under that ID. This is how
// GetUngroupedItem finds it again with an empty CUUID, and why a group with a null ID is not
// accepted from a message.
const CVQZTemplateGroup& UngroupedGroup()
{
    static const CVQZTemplateGroup s_ungrouped(CUUID(), "<ungrouped>", 0, CUUID());
    return s_ungrouped;
}

} // namespace

const wchar_t* const CVAddOnsViewInfo::kUngroupedName = L"<ungrouped>";

// OnCommandRange receives every command from ID_CREATE_ADDON to ID_PROPERTIES, so an ID added
// between these two arrives there as well.
BEGIN_MESSAGE_MAP(CVAddOnsViewInfo, CResizableFormView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CONTEXTMENU()
ON_CONTROL(CBN_SELCHANGE, CVAddOnsViewInfo::IDC_CB_FILTER_TYPE, &CVAddOnsViewInfo::OnCbnSelchangeCbFilterType)
ON_CONTROL(CBN_SELCHANGE, CVAddOnsViewInfo::IDC_CB_FILTER_STAGE, &CVAddOnsViewInfo::OnCbnSelchangeCbFilterStage)
ON_COMMAND(CVAddOnsViewInfo::IDC_PB_CREATE_ADDON, &CVAddOnsViewInfo::OnBnClickedPbCreateAddOn)
ON_COMMAND(CVAddOnsViewInfo::IDC_PB_CREATE_ADDON_GROUP, &CVAddOnsViewInfo::OnBnClickedPbCreateAddOnGroup)
ON_NOTIFY(TVN_SELCHANGED, CVAddOnsViewInfo::IDC_TC_ADDONS, &CVAddOnsViewInfo::OnTvnSelchanged)
ON_NOTIFY(TVN_DELETEITEM, CVAddOnsViewInfo::IDC_TC_ADDONS, &CVAddOnsViewInfo::OnTvnDeleteitem)
ON_NOTIFY(NM_DBLCLK, CVAddOnsViewInfo::IDC_TC_ADDONS, &CVAddOnsViewInfo::OnNMDblclk)
ON_NOTIFY(TVN_BEGINLABELEDIT, CVAddOnsViewInfo::IDC_TC_ADDONS, &CVAddOnsViewInfo::OnTvnBeginlabeledit)
ON_NOTIFY(TVN_ENDLABELEDIT, CVAddOnsViewInfo::IDC_TC_ADDONS, &CVAddOnsViewInfo::OnTvnEndlabeledit)
ON_NOTIFY(TVN_BEGINDRAG, CVAddOnsViewInfo::IDC_TC_ADDONS, &CVAddOnsViewInfo::OnTvnBegindrag)
ON_NOTIFY(TVN_BEGINRDRAG, CVAddOnsViewInfo::IDC_TC_ADDONS, &CVAddOnsViewInfo::OnTvnBegindrag)
ON_COMMAND_RANGE(CVAddOnsViewInfo::ID_CREATE_ADDON, CVAddOnsViewInfo::ID_PROPERTIES, &CVAddOnsViewInfo::OnCommandRange)
ON_REGISTERED_MESSAGE(CLabelEdit::m_stcuiMessageIdEditLabel, &CVAddOnsViewInfo::OnEditLabel)
ON_REGISTERED_MESSAGE(CVQZServerDataAddOnTemplatesUpdateReceiverWin::m_stcuiMessageId,
                      &CVAddOnsViewInfo::OnAddOnTemplatesChanged)
ON_REGISTERED_MESSAGE(CVQZServerDataAddOnTemplateGroupsUpdateReceiverWin::m_stcuiMessageId,
                      &CVAddOnsViewInfo::OnAddOnTemplateGroupsChanged)
END_MESSAGE_MAP()

// ---- Codes ----

std::wstring CVAddOnsViewInfo::GetTypeText(std::int32_t type)
{
    return kez::addons::GetTemplateTypeText(type);
}

std::wstring CVAddOnsViewInfo::GetStageText(std::int32_t stage)
{
    return kez::addons::GetStageText(stage);
}

std::wstring CVAddOnsViewInfo::GetDataTypeText(std::int32_t dataType)
{
    return kez::addons::GetDataTypeText(dataType);
}

// The image is more than decoration: GetItemInfo and OnTvnDeleteitem tell a template from a group
// or an entry by it. An unknown type therefore falls back to an image that still marks a template.
int CVAddOnsViewInfo::GetImageOfType(std::int32_t type)
{
    switch (type) {
    case NVQZAddons::eTemplateTypeKez:
        return eImageKez;
    case NVQZAddons::eTemplateTypeUserDefined:
        return eImageUserDefined;
    default:
        return eImageSystem;
    }
}

// The results are the overlay slots OnInitialUpdate fills: 1 for published, 2 for the retired,
// imported, copied and archived stages. 0 means no overlay, which is what a draft gets.
UINT CVAddOnsViewInfo::GetOverlayOfStage(std::int32_t stage)
{
    switch (stage) {
    case NVQZAddons::eStagePublished:
        return 1;
    case NVQZAddons::eStageRetired:
    case NVQZAddons::eStageImported:
    case NVQZAddons::eStageCopied:
    case NVQZAddons::eStageFromArchive:
        return 2;
    default:
        return 0;
    }
}

EAddOnDlgMode CVAddOnsViewInfo::GetEditModeForStage(std::int32_t stage)
{
    return GetAddOnDlgMode(static_cast<EVStage>(stage));
}

// Both filters must accept the template. The codes pass through a signed 32-bit value before they
// become unsigned, so a stage of -1 turns into 4294967295, the same number the "Retired" entry
// holds, and the two compare equal.
bool CVAddOnsViewInfo::PassesFilters(const CVQZTemplate& templ, std::uint32_t typeFilter, std::uint32_t stageFilter)
{
    const auto type = static_cast<std::uint32_t>(static_cast<std::int32_t>(templ.GetType()));
    const auto stage = static_cast<std::uint32_t>(static_cast<std::int32_t>(templ.GetStage()));
    return (typeFilter == kFilterAll || type == typeFilter) && (stageFilter == kFilterAll || stage == stageFilter);
}

std::wstring CVAddOnsViewInfo::ToTreeText(const std::string& name)
{
    return kez::utils::FromUtf8(name);
}

std::string CVAddOnsViewInfo::ToLibraryText(const std::wstring& text)
{
    return kez::utils::ToUtf8(text);
}

// ---- Creation and destruction ----

CVAddOnsViewInfo::CVAddOnsViewInfo()
    : CResizableFormView(IDD), CVQZServerDataAddOnTemplateGroupsUpdateReceiverWin(m_hWnd),
      CVQZServerDataAddOnTemplatesUpdateReceiverWin(m_hWnd)
{
}

// After an ordinary OnDestroy the server ID is already 0, and the call below does nothing.
CVAddOnsViewInfo::~CVAddOnsViewInfo()
{
    // Receivers must not outlive the view, even when its window was never destroyed.
    UnregisterReceivers(m_usServerId);
}

int CVAddOnsViewInfo::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CResizableFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    constexpr DWORD kTab = kChild | WS_TABSTOP;
    const auto make = [this](CWnd& wnd, const wchar_t* cls, const wchar_t* text, DWORD style, int id, RECT rect) {
        return wnd.Create(cls, text, style, rect, this, static_cast<UINT>(id)) != FALSE;
    };
    // The chain stops at the first window that cannot be made, and the -1 below then makes the
    // creation of the whole view fail. The rectangles are meant for a form of kFormWidth by
    // kFormHeight; OnInitialUpdate ties the anchors to that size.
    const bool made =
        make(m_stFilterType, L"Static", L"Filter by type:", kChild | SS_LEFT, IDC_ST_FILTER_TYPE, {8, 10, 100, 26}) &&
        make(m_cbFilterType, L"ComboBox", L"", kTab | WS_VSCROLL | CBS_DROPDOWNLIST, IDC_CB_FILTER_TYPE,
             {104, 6, kFormWidth - 8, 200}) &&
        make(m_stFilterStage, L"Static", L"Filter by stage:", kChild | SS_LEFT, IDC_ST_FILTER_STAGE,
             {8, 38, 100, 54}) &&
        make(m_cbFilterStage, L"ComboBox", L"", kTab | WS_VSCROLL | CBS_DROPDOWNLIST, IDC_CB_FILTER_STAGE,
             {104, 34, kFormWidth - 8, 228}) &&
        make(m_pbCreateAddOn, L"Button", L"", kTab, IDC_PB_CREATE_ADDON, {8, 64, 32, 88}) &&
        make(m_pbCreateAddOnGroup, L"Button", L"", kTab, IDC_PB_CREATE_ADDON_GROUP, {36, 64, 60, 88}) &&
        make(m_tree, L"SysTreeView32", L"",
             kTab | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS,
             IDC_TC_ADDONS, {8, 94, kFormWidth - 8, kFormHeight - 8});
    if (!made)
        return -1;
    // The map owns the pictures by command ID until OnDestroy clears it. A picture that cannot be
    // loaded gets no entry, so a lookup has to allow for a missing one.
    for (const auto& [command, bitmap] :
         {std::pair{ID_CREATE_ADDON, kBitmapCreateAddOn}, std::pair{ID_CREATE_ADDON_GROUP, kBitmapCreateGroup},
          std::pair{ID_ADD_ENTRY, kBitmapAddEntry}}) {
        auto picture = std::make_unique<CBitmap>();
        if (picture->CreateFromPixmap(kez::ui::LoadBitmapPixmap(bitmap)))
            m_mapCommandBitmaps[command] = std::move(picture);
    }
    return 0;
}

void CVAddOnsViewInfo::OnInitialUpdate()
{
    CResizableFormView::OnInitialUpdate();
    // The form squeezes into its pane rather than scrolling.
    SetScaleToFitSize(CSize(kFormWidth, kFormHeight));
    // The anchors are set for the layout size the child rectangles were written for, not for
    // whatever size the pane happens to have at this moment.
    kez::ui::AnchorAtLayoutSize(*this, CSize(kFormWidth, kFormHeight), [this] {
        AddAnchor(&m_stFilterType, TOP_LEFT, TOP_LEFT);
        AddAnchor(&m_cbFilterType, TOP_LEFT, TOP_RIGHT);
        AddAnchor(&m_stFilterStage, TOP_LEFT, TOP_LEFT);
        AddAnchor(&m_cbFilterStage, TOP_LEFT, TOP_RIGHT);
        AddAnchor(&m_pbCreateAddOn, TOP_LEFT, TOP_LEFT);
        AddAnchor(&m_pbCreateAddOnGroup, TOP_LEFT, TOP_LEFT);
        AddAnchor(&m_tree, TOP_LEFT, BOTTOM_RIGHT);
    });
    for (const auto& [button, bitmap, tip] :
         {std::tuple{&m_pbCreateAddOn, kBitmapCreateAddOn, "Create new add-on..."},
          std::tuple{&m_pbCreateAddOnGroup, kBitmapCreateGroup, "Create new add-on group..."}}) {
        if (QPushButton* push = button->Button()) {
            push->setIcon(QIcon(kez::ui::LoadBitmapPixmap(bitmap)));
            push->setToolTip(QString::fromUtf8(tip));
        }
    }

    // The icons must be added in the order of the eImage values, because items refer to them by
    // index and the kind of an item is read back from that index. The test for an existing list
    // keeps a repeated initial update from adding them twice.
    if (!m_images.IsCreated()) {
        CDC dc;
        const UINT depth = (dc.GetDeviceCaps(BITSPIXEL) <= 16 ? ILC_COLOR24 : ILC_COLOR32) | ILC_MASK;
        if (m_images.Create(16, 16, depth, 5, 1)) {
            for (UINT icon :
                 {kIconSystem, kIconKez, kIconUserDefined, kIconEntry, kIconGroup, kIconPublished, kIconOtherStage})
                m_images.Add(kez::ui::LoadIconPixmap(icon));
            // The slots 1 and 2 have to agree with the numbers GetOverlayOfStage returns.
            m_images.SetOverlayImage(eImagePublished, 1);
            m_images.SetOverlayImage(eImageOtherStage, 2);
        }
    }
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    FillFilterCombos();
    if (!GetDropTarget(&m_tree))
        RegisterDropTarget(&m_tree, CVAddOnsInfoViewDropTargetTcInfo());
    // Both buttons stay disabled until Fill has run for a real server.
    m_pbCreateAddOn.EnableWindow(FALSE);
    m_pbCreateAddOnGroup.EnableWindow(FALSE);
}

void CVAddOnsViewInfo::OnDestroy()
{
    // Has to be set before SetServer(0): Fill then empties the tree and returns without touching
    // the panes, and no receivers are registered again.
    m_bClosing = true;
    m_mapCommandBitmaps.clear();
    if (GetDropTarget(&m_tree))
        RevokeDropTarget(&m_tree);
    // Switching to server 0 takes the receivers off the old server while its ID is still known
    // here.
    SetServer(0);
    // The items have to go while the view still gets the tree's notifications, since
    // OnTvnDeleteitem is what frees their copies.
    m_tree.SetRedraw(FALSE);
    m_bDeletingAll = true;
    m_tree.DeleteAllItems();
    m_bDeletingAll = false;
    m_tree.SetImageList(nullptr, TVSIL_NORMAL);
    CResizableFormView::OnDestroy();
}

// Starts from empty combos, so it can run again without doubling entries, and then shows the
// filters the view holds at that time.
void CVAddOnsViewInfo::FillFilterCombos()
{
    m_cbFilterType.ResetContent();
    for (const SComboItem& item : kTypeItems)
        m_cbFilterType.SetItemData(m_cbFilterType.AddString(item.text), item.value);
    m_cbFilterStage.ResetContent();
    for (const SComboItem& item : kStageItems)
        m_cbFilterStage.SetItemData(m_cbFilterStage.AddString(item.text), item.value);
    SelectComboValue(m_cbFilterType, m_uiTypeFilter);
    SelectComboValue(m_cbFilterStage, m_uiStageFilter);
}

// A value without an entry selects the first one, "ALL", but leaves the filter member as it is.
// ApplyFilterChange sets that member before it calls this, so a selection notice for the same
// value would find nothing left to change.
void CVAddOnsViewInfo::SelectComboValue(CComboBox& combo, std::uint32_t value)
{
    for (int index = 0; index < combo.GetCount(); ++index) {
        if (static_cast<std::uint32_t>(combo.GetItemData(index)) == value) {
            combo.SetCurSel(index);
            return;
        }
    }
    combo.SetCurSel(0);
}

// ---- Server and receivers ----

bool CVAddOnsViewInfo::IsShownServer(std::uint16_t serverId) const
{
    // Because the shown server must be a real one, a message with ID 0 is refused even while the
    // view itself stands at 0. The Wants methods and both message handlers rely on this test.
    return IsRealServer(m_usServerId) && serverId == m_usServerId;
}

// Each receiver is registered through its own base class pointer, and UnregisterReceivers has to
// pass the same one to take it off again. The test for an existing registration prevents a double
// one.
void CVAddOnsViewInfo::RegisterReceivers(std::uint16_t serverId)
{
    CVQZServersData* registry = KezServerData::GetServersData();
    if (!IsRealServer(serverId) || !registry)
        return;
    CVQZServerData* data = registry->GetServerData(serverId);
    auto* groups = static_cast<GroupsReceiver*>(this);
    auto* templates = static_cast<TemplatesReceiver*>(this);
    if (!data->m_AddOnTemplateGroups.IsReceiverRegistered(groups))
        data->m_AddOnTemplateGroups.AddReceiver(groups, true);
    if (!data->m_AddOnTemplates.IsReceiverRegistered(templates))
        data->m_AddOnTemplates.AddReceiver(templates, true);
}

void CVAddOnsViewInfo::UnregisterReceivers(std::uint16_t serverId)
{
    CVQZServersData* registry = KezServerData::GetServersData();
    if (!IsRealServer(serverId) || !registry)
        return;
    CVQZServerData* data = registry->GetServerData(serverId);
    data->m_AddOnTemplateGroups.RemoveReceiver(static_cast<GroupsReceiver*>(this));
    data->m_AddOnTemplates.RemoveReceiver(static_cast<TemplatesReceiver*>(this));
}

// With another server it unregisters, loads both sets, fills the tree and registers; with the same
// server it just refills the tree from the sets already held. ApplyFilterChange uses the second
// way to bring back templates a filter had hidden.
void CVAddOnsViewInfo::SetServer(std::uint16_t serverId)
{
    CWaitCursor wait;
    const bool changed = serverId != m_usServerId;
    if (changed) {
        // Must come before the new ID is stored, because the old ID tells which server the
        // receivers are to leave.
        UnregisterReceivers(m_usServerId);
        m_usServerId = serverId;
        m_setAllGroups.clear();
        m_setAllTemplates.clear();
        if (!m_bClosing && IsRealServer(serverId)) {
            CVQZServersData::GetAddOnTemplateGroups(serverId, &m_setAllGroups);
            // Templates of all stages are loaded, so the stage filter can work on the set alone
            // without asking the server again.
            const std::int32_t all = CVQZServerDataAddOnTemplates::kAllStages;
            CVQZServersData::GetAddOnTemplates(serverId, &m_setAllTemplates, &all);
        }
    }
    Fill();
    if (changed && serverId != 0 && !m_bClosing)
        RegisterReceivers(serverId);
}

// Shows sets handed in by the caller: it loads nothing from the caches and leaves the receivers as
// they are.
void CVAddOnsViewInfo::ReplaceSets(std::uint16_t serverId, std::set<CVQZTemplateGroup> groups,
                                   std::set<CVQZTemplate> templates)
{
    m_usServerId = serverId;
    m_setAllGroups = std::move(groups);
    m_setAllTemplates = std::move(templates);
    Fill();
}

bool CVAddOnsViewInfo::IsVisible()
{
    return GetSafeHwnd() && IsWindowVisible();
}

// These answers decide which changes the view is told about. Changes of other servers are refused
// here, and the message handlers test the server once more, because the view may have switched
// before a message is handled.
bool CVAddOnsViewInfo::WantsNameChange(const std::uint16_t& serverId, const GroupKey&)
{
    return IsShownServer(serverId);
}
bool CVAddOnsViewInfo::WantsSortIDChange(const std::uint16_t& serverId, const GroupKey&)
{
    return IsShownServer(serverId);
}
// Groups form a single level below the root, so a new parent would change nothing in the tree.
bool CVAddOnsViewInfo::WantsParentIDChange(const std::uint16_t&, const GroupKey&)
{
    return false;
}
bool CVAddOnsViewInfo::WantsDeleted(const std::uint16_t& serverId, const GroupKey&)
{
    return IsShownServer(serverId);
}
bool CVAddOnsViewInfo::WantsAdded(const std::uint16_t& serverId)
{
    return IsShownServer(serverId);
}
bool CVAddOnsViewInfo::WantsNameChange(const std::uint16_t& serverId, const Stage&, const TemplateKey&)
{
    return IsShownServer(serverId);
}
bool CVAddOnsViewInfo::WantsSortIDChange(const std::uint16_t& serverId, const Stage&, const TemplateKey&)
{
    return IsShownServer(serverId);
}
bool CVAddOnsViewInfo::WantsStageIDChange(const std::uint16_t& serverId, const Stage&, const TemplateKey&)
{
    return IsShownServer(serverId);
}
bool CVAddOnsViewInfo::WantsTypeIDChange(const std::uint16_t& serverId, const Stage&, const TemplateKey&)
{
    return IsShownServer(serverId);
}
bool CVAddOnsViewInfo::WantsModifiedByChange(const std::uint16_t& serverId, const Stage&, const TemplateKey&)
{
    return IsShownServer(serverId);
}
bool CVAddOnsViewInfo::WantsModifiedAtChange(const std::uint16_t& serverId, const Stage&, const TemplateKey&)
{
    return IsShownServer(serverId);
}
bool CVAddOnsViewInfo::WantsDataChange(const std::uint16_t& serverId, const Stage&, const TemplateKey&)
{
    return IsShownServer(serverId);
}
bool CVAddOnsViewInfo::WantsGroupIDChange(const std::uint16_t& serverId, const Stage&, const TemplateKey&)
{
    return IsShownServer(serverId);
}
// HandleTemplateChange drops this kind of change as well; one who wants it shown has to alter both
// places.
bool CVAddOnsViewInfo::WantsAdvancedInfoChange(const std::uint16_t&, const Stage&, const TemplateKey&)
{
    return false;
}
bool CVAddOnsViewInfo::WantsDeleted(const std::uint16_t& serverId, const Stage&, const TemplateKey&)
{
    return IsShownServer(serverId);
}
bool CVAddOnsViewInfo::WantsAdded(const std::uint16_t& serverId, const Stage&)
{
    return IsShownServer(serverId);
}

// ---- Panes ----

void CVAddOnsViewInfo::ClearPanes()
{
    if (!m_pHost)
        return;
    m_pHost->UpdateProperties(nullptr, nullptr, false, false);
    m_pHost->ShowXML(std::wstring());
    m_pHost->BuildMainView(nullptr, m_usServerId);
}

void CVAddOnsViewInfo::ShowTemplateXML()
{
    if (!m_pHost)
        return;
    // Without a template, or when the conversion fails, the text stays empty and replaces the XML
    // of the template selected before.
    std::wstring text;
    if (m_selection.templ) {
        std::string xml;
        if (NVQZAddons::GetTemplateXML(*m_selection.templ, xml, m_pHost->IsXMLReadable()) == NVQZAddons::eErrorSuccess)
            text = kez::utils::Utf8ToWide(xml);
    }
    m_pHost->ShowXML(text);
}

// ---- Filling ----

void CVAddOnsViewInfo::Fill()
{
    // While m_bDeletingAll is set, OnTvnSelchanged ignores selections that wander through dying
    // items, and OnTvnDeleteitem frees the copies without updating the child mark of each parent.
    m_tree.SetRedraw(FALSE);
    m_bDeletingAll = true;
    m_tree.DeleteAllItems();
    m_bDeletingAll = false;
    m_selection = SSelection();
    m_mapGroupItems.clear();
    m_mapTemplateItems.clear();
    // On closing, the emptied tree is all that is wanted; the panes and buttons are left alone.
    if (m_bClosing)
        return;
    ClearPanes();
    if (!IsRealServer(m_usServerId)) {
        m_pbCreateAddOn.EnableWindow(FALSE);
        m_pbCreateAddOnGroup.EnableWindow(FALSE);
        m_tree.SetRedraw(TRUE);
        return;
    }

    std::vector<CUUID> groupOrder;
    NVQZAddons::SortGroups(m_setAllGroups, groupOrder);
    // Groups go in before templates, since a template finds its parent through m_mapGroupItems.
    // The ungrouped item comes first and thus stays on top. The IDs are already in order, so each
    // item is simply appended.
    if (InsertGroupItem(UngroupedGroup(), false)) {
        for (const CUUID& id : groupOrder) {
            const auto group = m_setAllGroups.find(CVQZTemplateGroup(id));
            if (group != m_setAllGroups.end() && !InsertGroupItem(*group, false))
                break;
        }
    }

    // Holds the templates both filters accept; the full set is kept apart, so a later filter can
    // bring the others back.
    std::set<CVQZTemplate> chosen;
    if (m_uiTypeFilter == kFilterAll && m_uiStageFilter == kFilterAll) {
        chosen = m_setAllTemplates;
    } else {
        for (const CVQZTemplate& templ : m_setAllTemplates)
            if (PassesFilters(templ, m_uiTypeFilter, m_uiStageFilter))
                chosen.insert(templ);
    }
    std::vector<CUUID> templateOrder;
    // The order is worked out over all chosen templates at once. Appending them in this order
    // leaves the templates of each group sorted too, wherever their groups stand.
    NVQZAddons::SortTemplates(chosen, m_setAllGroups, templateOrder);
    for (const CUUID& id : templateOrder) {
        const auto templ = chosen.find(CVQZTemplate(id));
        if (templ != chosen.end() && !InsertTemplateItem(*templ, false))
            break;
    }

    // Looks for the first top item with children, opens it and its first child, and selects the
    // first entry in there. If "<ungrouped>" is empty and group A holds a template T with the
    // entries x and y, then A and T are expanded and x is selected.
    bool selected = false;
    for (HTREEITEM top = m_tree.GetRootItem(); top && !selected; top = m_tree.GetNextSiblingItem(top)) {
        HTREEITEM first = m_tree.GetChildItem(top);
        if (!first)
            continue;
        m_tree.Expand(top, TVE_EXPAND);
        m_tree.Expand(first, TVE_EXPAND);
        if (HTREEITEM entry = m_tree.GetChildItem(first))
            selected = m_tree.SelectItem(entry) != FALSE;
        // Just the first filled group is tried. If its first template has no entries, the
        // selection falls to the first visible item below.
        break;
    }
    if (!selected)
        if (HTREEITEM visible = m_tree.GetFirstVisibleItem())
            selected = m_tree.SelectItem(visible) != FALSE && m_tree.GetSelectedItem() == visible;
    // Without a selection OnTvnSelchanged has not filled the panes, so they are emptied here.
    if (!selected)
        ClearPanes();
    m_tree.SetRedraw(TRUE);
    m_pbCreateAddOnGroup.EnableWindow(TRUE);
    // A new add-on needs a selected item, while a new group does not.
    m_pbCreateAddOn.EnableWindow(selected ? TRUE : FALSE);
}

HTREEITEM CVAddOnsViewInfo::FindTemplateItem(const CUUID& templateId) const
{
    const auto it = m_mapTemplateItems.find(templateId);
    return it == m_mapTemplateItems.end() ? nullptr : it->second;
}

HTREEITEM CVAddOnsViewInfo::FindGroupItem(const CUUID& groupId) const
{
    const auto it = m_mapGroupItems.find(groupId);
    return it == m_mapGroupItems.end() ? nullptr : it->second;
}

HTREEITEM CVAddOnsViewInfo::GetUngroupedItem() const
{
    return FindGroupItem(CUUID());
}

// Gives the item to insert behind, not the position itself. The group must already be in
// m_setAllGroups. With the order A, B, C, group B yields the item of A, and A yields the ungrouped
// item, which keeps its place on top. If the order cannot be worked out, the group goes to the
// end.
HTREEITEM CVAddOnsViewInfo::SortedPlaceOfGroup(const CUUID& groupId) const
{
    std::vector<CUUID> order;
    if (NVQZAddons::SortGroups(m_setAllGroups, order) != NVQZAddons::eErrorSuccess)
        return TVI_LAST;
    const auto at = std::find(order.begin(), order.end(), groupId);
    if (at == order.end())
        return TVI_LAST;
    if (at == order.begin()) {
        HTREEITEM ungrouped = GetUngroupedItem();
        return ungrouped ? ungrouped : TVI_FIRST;
    }
    HTREEITEM previous = FindGroupItem(*(at - 1));
    return previous ? previous : TVI_LAST;
}

HTREEITEM CVAddOnsViewInfo::InsertGroupItem(const CVQZTemplateGroup& group, bool sorted)
{
    // The copy belongs to the tree once InsertItem has succeeded; before that, a failure has to
    // free it here.
    auto* copy = new CVQZTemplateGroup(group);
    const std::wstring text = ToTreeText(group.GetName());
    TVINSERTSTRUCTW insert;
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = sorted ? SortedPlaceOfGroup(group.GetID()) : TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.pszText = const_cast<LPWSTR>(text.c_str());
    insert.item.iImage = insert.item.iSelectedImage = eImageGroup;
    insert.item.cChildren = 0;
    insert.item.lParam = reinterpret_cast<LPARAM>(copy);
    HTREEITEM item = m_tree.InsertItem(&insert);
    if (!item) {
        delete copy;
        return nullptr;
    }
    // The ID is already listed, so the new item is taken out again. DeleteItem frees the copy
    // through OnTvnDeleteitem, which leaves the map entry alone because it points to the older
    // item.
    if (!m_mapGroupItems.emplace(group.GetID(), item).second) {
        m_tree.DeleteItem(item);
        return nullptr;
    }
    return item;
}

// A template whose group is null or has no item goes below the ungrouped item, and to the root if
// even that is absent.
HTREEITEM CVAddOnsViewInfo::ParentItemOfTemplate(const CVQZTemplate& templ) const
{
    if (HTREEITEM group = templ.GetGroupID().IsNull() ? nullptr : FindGroupItem(templ.GetGroupID()))
        return group;
    HTREEITEM ungrouped = GetUngroupedItem();
    return ungrouped ? ungrouped : TVI_ROOT;
}

// Sorts the template among the siblings the tree really shows, not among the whole set, because a
// filter may have hidden some. If the siblings are A and C and the new one sorts between them, the
// order is A, B, C and the result is the item of A. TVI_FIRST means it leads its siblings.
HTREEITEM CVAddOnsViewInfo::SortedPlaceOfTemplate(HTREEITEM parent, const CVQZTemplate& templ) const
{
    std::set<CVQZTemplate> siblings;
    for (HTREEITEM child = parent == TVI_ROOT ? m_tree.GetRootItem() : m_tree.GetChildItem(parent); child;
         child = m_tree.GetNextSiblingItem(child)) {
        std::uint32_t kind = eKindNone;
        const CVQZTemplate* other = nullptr;
        // The template's own item is left out: the values passed in count, and the result must not
        // be the very item that is to be placed.
        if (GetItemInfo(child, &kind, &other, nullptr, nullptr, nullptr, nullptr) && kind == eKindTemplate && other &&
            other->GetID() != templ.GetID())
            siblings.insert(*other);
    }
    siblings.insert(templ);
    std::vector<CUUID> order;
    if (NVQZAddons::SortTemplates(siblings, m_setAllGroups, order) != NVQZAddons::eErrorSuccess)
        return TVI_LAST;
    const auto at = std::find(order.begin(), order.end(), templ.GetID());
    if (at == order.end())
        return TVI_LAST;
    if (at == order.begin())
        return TVI_FIRST;
    HTREEITEM previous = FindTemplateItem(*(at - 1));
    return previous ? previous : TVI_LAST;
}

void CVAddOnsViewInfo::SetTemplateItemLook(HTREEITEM item, const CVQZTemplate& templ)
{
    const int image = GetImageOfType(templ.GetType());
    m_tree.SetItemImage(item, image, image);
    // The mask limits the change to the overlay bits, so the item stays selected or expanded as it
    // was.
    m_tree.SetItemState(item, INDEXTOOVERLAYMASK(GetOverlayOfStage(templ.GetStage())), TVIS_OVERLAYMASK);
}

HTREEITEM CVAddOnsViewInfo::InsertTemplateItem(const CVQZTemplate& templ, bool sorted)
{
    HTREEITEM parent = ParentItemOfTemplate(templ);
    auto* copy = new CVQZTemplate(templ);
    const std::wstring text = ToTreeText(templ.GetName());
    const int image = GetImageOfType(templ.GetType());
    TVINSERTSTRUCTW insert;
    insert.hParent = parent;
    insert.hInsertAfter = sorted ? SortedPlaceOfTemplate(parent, templ) : TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN | TVIF_STATE;
    insert.item.pszText = const_cast<LPWSTR>(text.c_str());
    insert.item.iImage = insert.item.iSelectedImage = image;
    insert.item.state = INDEXTOOVERLAYMASK(GetOverlayOfStage(templ.GetStage()));
    insert.item.stateMask = TVIS_OVERLAYMASK;
    // The number of entries serves as the child mark: 0 shows no expand button, anything above
    // shows one.
    insert.item.cChildren = static_cast<int>(templ.SizeOfSubEntries());
    insert.item.lParam = reinterpret_cast<LPARAM>(copy);
    // Groups are inserted without a child mark, so the first template below one has to set it.
    // OnTvnDeleteitem takes it away again with the last one.
    if (parent != TVI_ROOT && !m_tree.ItemHasChildren(parent))
        CVTreeCtrlEx::SetItemHasChildren(m_tree, parent, true);
    HTREEITEM item = m_tree.InsertItem(&insert);
    if (!item) {
        delete copy;
        return nullptr;
    }
    // As with groups, deleting the second item of the same ID frees its copy and keeps the map
    // entry of the first.
    if (!m_mapTemplateItems.emplace(templ.GetID(), item).second) {
        m_tree.DeleteItem(item);
        return nullptr;
    }
    InsertEntryItems(item, *copy, nullptr);
    return item;
}

bool CVAddOnsViewInfo::InsertEntryItems(HTREEITEM templateItem, const CVQZTemplate& templ,
                                        const std::string* reselectName)
{
    // Adds the entries in the template's own order. A missing entry or a failed insert ends the
    // work with false, and the entries added so far stay. If several entries bear the name to
    // reselect, the first one wins.
    HTREEITEM reselect = nullptr;
    for (std::size_t index = 0; index < templ.SizeOfSubEntries(); ++index) {
        const CVQZTemplateEntry* entry = templ.GetSubEntry(index);
        if (!entry)
            return false;
        auto* copy = new CVQZTemplateEntry(*entry);
        const std::wstring text = ToTreeText(entry->GetName());
        TVINSERTSTRUCTW insert;
        insert.hParent = templateItem;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
        insert.item.pszText = const_cast<LPWSTR>(text.c_str());
        insert.item.iImage = insert.item.iSelectedImage = eImageEntry;
        insert.item.lParam = reinterpret_cast<LPARAM>(copy);
        HTREEITEM item = m_tree.InsertItem(&insert);
        if (!item) {
            delete copy;
            return false;
        }
        if (reselectName && !reselect && entry->GetName() == *reselectName)
            reselect = item;
    }
    // Selected after the loop, because the selection runs OnTvnSelchanged, which should find all
    // entries in place.
    if (reselect)
        m_tree.SelectItem(reselect);
    return true;
}

// ---- Resolving items ----

bool CVAddOnsViewInfo::GetItemInfo(HTREEITEM item, std::uint32_t* kind, const CVQZTemplate** templ,
                                   const CVQZTemplateEntry** entry, const CVQZTemplateGroup** group,
                                   HTREEITEM* groupItem, HTREEITEM* templateItem) const
{
    // Each result is optional and is cleared first, so a caller never reads an old value, even
    // when the method returns false.
    if (kind)
        *kind = eKindNone;
    if (templ)
        *templ = nullptr;
    if (entry)
        *entry = nullptr;
    if (group)
        *group = nullptr;
    if (groupItem)
        *groupItem = nullptr;
    if (templateItem)
        *templateItem = nullptr;
    int image = -1;
    int selectedImage = -1;
    if (!item || !m_tree.GetItemImage(item, image, selectedImage))
        return false;
    // The kind follows from the image index alone. It must be known before the item data is read,
    // since it decides which type the data pointer is cast to.
    std::uint32_t found = eKindNone;
    if (image >= eImageSystem && image <= eImageUserDefined)
        found = eKindTemplate;
    else if (image == eImageEntry)
        found = eKindEntry;
    else if (image == eImageGroup)
        found = eKindGroup;
    else
        return false;
    if (kind)
        *kind = found;

    // Turns false when something the caller asked for is missing. For a group, the template and
    // entry stay null without counting as a failure. A template at the root has no group item, so
    // it fails for a caller who asks for the group, but not for one who asks just for the kind and
    // the template.
    bool ok = true;
    HTREEITEM ownTemplateItem = nullptr;
    HTREEITEM ownGroupItem = nullptr;
    if (found == eKindGroup) {
        ownGroupItem = item;
    } else {
        // An entry leads to its template through its parent and to its group through the parent of
        // that; a template starts one level higher.
        ownTemplateItem = found == eKindEntry ? m_tree.GetParentItem(item) : item;
        ownGroupItem = ownTemplateItem ? m_tree.GetParentItem(ownTemplateItem) : nullptr;
        if (found == eKindEntry && entry) {
            *entry = reinterpret_cast<const CVQZTemplateEntry*>(m_tree.GetItemData(item));
            ok = ok && *entry;
        }
        if (templ) {
            *templ =
                ownTemplateItem ? reinterpret_cast<const CVQZTemplate*>(m_tree.GetItemData(ownTemplateItem)) : nullptr;
            ok = ok && *templ;
        }
        if (templateItem) {
            *templateItem = ownTemplateItem;
            ok = ok && ownTemplateItem;
        }
    }
    if (group) {
        *group = ownGroupItem ? reinterpret_cast<const CVQZTemplateGroup*>(m_tree.GetItemData(ownGroupItem)) : nullptr;
        ok = ok && *group;
    }
    if (groupItem) {
        *groupItem = ownGroupItem;
        ok = ok && ownGroupItem;
    }
    return ok;
}

bool CVAddOnsViewInfo::GetSiblingGroup(HTREEITEM item, HTREEITEM* sibling, const CVQZTemplateGroup** group,
                                       bool next) const
{
    if (sibling)
        *sibling = nullptr;
    if (group)
        *group = nullptr;
    if (!item)
        return false;
    // The neighbour's handle is handed out even if it is no group; then the group stays null and
    // the result is false.
    HTREEITEM other = next ? m_tree.GetNextSiblingItem(item) : m_tree.GetPrevSiblingItem(item);
    if (sibling)
        *sibling = other;
    std::uint32_t kind = eKindNone;
    const CVQZTemplateGroup* found = nullptr;
    if (!other || !GetItemInfo(other, &kind, nullptr, nullptr, &found, nullptr, nullptr) || kind != eKindGroup)
        return false;
    if (group)
        *group = found;
    return true;
}

// ---- Tree notifications ----

void CVAddOnsViewInfo::OnTvnSelchanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* info = reinterpret_cast<NMTREEVIEWW*>(pNMHDR);
    HTREEITEM item = info->itemNew.hItem;
    // During a move the handles and the maps do not fit together yet, so the selection is left
    // alone; the methods that move an item select it again afterwards.
    if (m_bMoving || m_bClosing || m_bDeletingAll || !item)
        return;
    std::uint32_t kind = eKindNone;
    const CVQZTemplate* templ = nullptr;
    const CVQZTemplateEntry* entry = nullptr;
    const CVQZTemplateGroup* group = nullptr;
    HTREEITEM groupItem = nullptr;
    HTREEITEM templateItem = nullptr;
    GetItemInfo(item, &kind, &templ, &entry, &group, &groupItem, &templateItem);
    m_selection.kind = kind;
    m_selection.group = group;
    m_selection.groupItem = groupItem;
    // The comparison goes by pointer, so the same copies mean the same objects. From one group to
    // another both are null on either side, and the panes are left as they are; just the handles
    // are brought up to date.
    if (entry == m_selection.entry && templ == m_selection.templ) {
        m_selection.templateItem = templateItem;
        m_selection.entryItem = kind == eKindEntry ? item : nullptr;
        return;
    }
    // From entry x to entry y of the same template this is false, and the properties pane alone is
    // updated. From a template to a group it is true with a null template, which empties the XML
    // and the main view.
    const bool templateChanged = templ != m_selection.templ || !m_selection.templ;
    m_selection.entry = entry;
    m_selection.entryItem = kind == eKindEntry ? item : nullptr;
    if (m_pHost)
        m_pHost->UpdateProperties(templ && templateChanged ? templ : nullptr, entry, false, !templateChanged);
    m_selection.templateItem = templateItem;
    if (templateChanged) {
        m_selection.templ = templ;
        ShowTemplateXML();
        if (m_pHost)
            m_pHost->BuildMainView(templ, m_usServerId);
    }
}

void CVAddOnsViewInfo::OnTvnDeleteitem(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    // During a move the data already belongs to the new item, so it must not be freed with the old
    // one.
    if (m_bMoving)
        return;
    const auto* info = reinterpret_cast<NMTREEVIEWW*>(pNMHDR);
    HTREEITEM item = info->itemOld.hItem;
    const LPARAM data = info->itemOld.lParam;
    int image = -1;
    int selectedImage = -1;
    if (!item || !m_tree.GetItemImage(item, image, selectedImage))
        return;
    // The context record of the next command must not keep pointers to freed data.
    ForgetContextData(item, reinterpret_cast<const void*>(data));
    // The image decides which type the data has, and so which destructor runs. Changing an item's
    // image to one of another kind would free its copy as the wrong type.
    if (image == eImageGroup) {
        auto* group = reinterpret_cast<CVQZTemplateGroup*>(data);
        if (m_selection.kind == eKindGroup && m_selection.groupItem == item)
            m_selection = SSelection();
        if (group) {
            const auto it = m_mapGroupItems.find(group->GetID());
            // The entry goes only if it names this very item. When an insert is undone because its
            // ID was already listed, the entry of the first item has to survive.
            if (it != m_mapGroupItems.end() && it->second == item)
                m_mapGroupItems.erase(it);
        }
        delete group;
    } else if (image >= eImageSystem && image <= eImageUserDefined) {
        auto* templ = reinterpret_cast<CVQZTemplate*>(data);
        if (m_selection.kind == eKindTemplate && m_selection.templateItem == item)
            m_selection = SSelection();
        if (templ) {
            const auto it = m_mapTemplateItems.find(templ->GetID());
            if (it != m_mapTemplateItems.end() && it->second == item)
                m_mapTemplateItems.erase(it);
        }
        HTREEITEM parent = m_tree.GetParentItem(item);
        // The item still hangs in the tree at this point. If it is the first child and has no next
        // sibling, it is the last one left, and its group loses the expand button.
        if (!m_bDeletingAll && parent && m_tree.GetChildItem(parent) == item && !m_tree.GetNextSiblingItem(item))
            CVTreeCtrlEx::SetItemHasChildren(m_tree, parent, false);
        // A template going away takes the selection of its entries with it.
        if (m_selection.templ == templ)
            m_selection = SSelection();
        delete templ;
    } else if (image == eImageEntry) {
        auto* entry = reinterpret_cast<CVQZTemplateEntry*>(data);
        if (m_selection.kind == eKindEntry && m_selection.entryItem == item)
            m_selection = SSelection();
        delete entry;
    }
}

void CVAddOnsViewInfo::OnNMDblclk(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // A result of 1 keeps the tree from adding its own double-click action, expanding or
    // collapsing, to the properties command.
    if (FillContext(m_tree.GetSelectedItem())) {
        OnCommandRange(ID_PROPERTIES);
        *pResult = 1;
    }
}

// ---- Filters ----

void CVAddOnsViewInfo::OnCbnSelchangeCbFilterType()
{
    const int index = m_cbFilterType.GetCurSel();
    if (index >= 0)
        SetTypeFilter(static_cast<std::uint32_t>(m_cbFilterType.GetItemData(index)));
}

void CVAddOnsViewInfo::OnCbnSelchangeCbFilterStage()
{
    const int index = m_cbFilterStage.GetCurSel();
    if (index >= 0)
        SetStageFilter(static_cast<std::uint32_t>(m_cbFilterStage.GetItemData(index)));
}

void CVAddOnsViewInfo::SetTypeFilter(std::uint32_t type)
{
    ApplyFilterChange(true, type);
}

void CVAddOnsViewInfo::SetStageFilter(std::uint32_t stage)
{
    ApplyFilterChange(false, stage);
}

// Coming from "ALL", a filter can just take items away, so they are deleted in place and the rest
// of the tree stays as the user left it. From "Draft" to "Published" or back to "ALL", hidden
// templates have to return, so the tree is filled anew from the sets.
void CVAddOnsViewInfo::ApplyFilterChange(bool typeFilter, std::uint32_t value)
{
    std::uint32_t& filter = typeFilter ? m_uiTypeFilter : m_uiStageFilter;
    if (filter == value)
        return;
    // The old value must be saved first, because filter is a reference to the member overwritten
    // next.
    const std::uint32_t old = filter;
    filter = value;
    SelectComboValue(typeFilter ? m_cbFilterType : m_cbFilterStage, value);
    if (old == kFilterAll)
        NarrowInPlace(typeFilter, value);
    else
        SetServer(m_usServerId);
}

void CVAddOnsViewInfo::NarrowInPlace(bool typeFilter, std::uint32_t value)
{
    // The items are gathered first and deleted after the walk, since deleting one on the way would
    // invalidate the handle needed to reach its next sibling.
    std::list<HTREEITEM> doomed;
    for (HTREEITEM group = m_tree.GetRootItem(); group; group = m_tree.GetNextSiblingItem(group)) {
        std::size_t children = 0;
        std::size_t collected = 0;
        for (HTREEITEM child = m_tree.GetChildItem(group); child; child = m_tree.GetNextSiblingItem(child)) {
            ++children;
            std::uint32_t kind = eKindNone;
            const CVQZTemplate* templ = nullptr;
            // A child that is no template ends the method before anything has been deleted.
            if (!GetItemInfo(child, &kind, &templ, nullptr, nullptr, nullptr, nullptr) || kind != eKindTemplate)
                return;
            // Cast in the same way as in PassesFilters, so negative stages match their filter
            // value.
            const auto code = static_cast<std::uint32_t>(typeFilter ? static_cast<std::int32_t>(templ->GetType())
                                                                    : static_cast<std::int32_t>(templ->GetStage()));
            if (code != value) {
                doomed.push_back(child);
                ++collected;
            }
        }
        // With 5 children and all 5 collected the group will be empty, so its expand button goes;
        // with 4 of 5 it stays.
        if (children == 0 || collected == children)
            CVTreeCtrlEx::SetItemHasChildren(m_tree, group, false);
    }
    CVTreeCtrlEx::DeleteItems(m_tree, doomed, true, true);
}

// ---- Notifications of the server's caches ----

LRESULT CVAddOnsViewInfo::OnAddOnTemplatesChanged(WPARAM wParam, LPARAM)
{
    // The message comes as a raw pointer and belongs to this handler, so it is freed on each way
    // out, also when it is ignored.
    const std::unique_ptr<TemplatesReceiver::SMessageBase> message(
        reinterpret_cast<TemplatesReceiver::SMessageBase*>(wParam));
    // A message may still be on its way after the view has switched servers or begun to close, and
    // then it must not touch the sets.
    if (!message || !IsShownServer(message->m_usServerId) || message->m_uiKind < 1 || m_bClosing)
        return 0;
    if (message->m_uiKind == TemplatesReceiver::eAdded) {
        if (const auto* added = dynamic_cast<const TemplatesReceiver::SMessageAdded*>(message.get()))
            HandleTemplateAdded(*added);
        return 0;
    }
    HandleTemplateChange(*message);
    return 0;
}

void CVAddOnsViewInfo::HandleTemplateAdded(const TemplatesReceiver::SMessageAdded& message)
{
    const CRowSysAddOnTemplate& row = message.m_Row;
    bool groupNull = true;
    const CUUID* group = nullptr;
    // A row with a null group column gives the template an empty group ID, which puts it below the
    // ungrouped item.
    if (row.GetValue(CRowSysAddOnTemplate::eColGroupID, &groupNull) && !groupNull)
        group = &row.GetGroupID();
    CVQZTemplate added(row.GetRowUUID(), row.GetName(), static_cast<std::int32_t>(row.GetSortID()),
                       static_cast<EVStage>(row.GetStageID()), static_cast<EVTemplateType>(row.GetTypeID()),
                       row.GetModifiedAt(), row.GetModifiedBy(), std::string(), group ? *group : CUUID(), false, false,
                       CVQZTemplateData());
    // The columns give the head of the template, and the XML in the data column fills in the rest.
    // If the XML cannot be read, neither the set nor the tree is changed.
    if (added.GetID().IsNull() ||
        CVQZAddonXML::GetTemplate(added, row.GetData(), false, false, nullptr) != NVQZAddons::eErrorSuccess)
        return;
    // The set finds templates by ID, so insert alone would keep an older one with the same ID;
    // hence erase first.
    m_setAllTemplates.erase(added);
    m_setAllTemplates.insert(added);
    // A template the filters reject stays in the set without an item, ready for the next change of
    // filter.
    if (!PassesFilters(added, m_uiTypeFilter, m_uiStageFilter) || FindTemplateItem(added.GetID()))
        return;
    HTREEITEM item = InsertTemplateItem(added, true);
    // Opens the selected group when the new template landed in it, so that the template can be
    // seen at once.
    if (item && m_selection.kind == eKindGroup && m_selection.groupItem &&
        m_tree.GetParentItem(item) == m_selection.groupItem)
        m_tree.Expand(m_selection.groupItem, TVE_EXPAND);
}

void CVAddOnsViewInfo::HandleTemplateChange(const TemplatesReceiver::SMessageBase& message)
{
    const std::uint32_t kind = message.m_uiKind;
    const auto* keyed = dynamic_cast<const TemplatesReceiver::SMessageBasePK*>(&message);
    if (!keyed || kind > TemplatesReceiver::eDeleted || kind == TemplatesReceiver::eAdvancedInfoChanged)
        return;
    const CUUID id = keyed->m_Key.GetTemplateID();
    if (id.IsNull())
        return;
    // Null when the filters hide the template; the set is still updated further down.
    HTREEITEM item = FindTemplateItem(id);

    // The set is cleaned here, while the map, the selection and the item's copy are taken care of
    // by OnTvnDeleteitem.
    if (kind == TemplatesReceiver::eDeleted) {
        m_setAllTemplates.erase(CVQZTemplate(id));
        if (item)
            m_tree.DeleteItem(item);
        return;
    }

    // The set is the first source; the item's copy serves only when the set does not know the
    // template.
    const auto known = m_setAllTemplates.find(CVQZTemplate(id));
    const CVQZTemplate* current = known != m_setAllTemplates.end() ? &*known
                                  : item ? reinterpret_cast<const CVQZTemplate*>(m_tree.GetItemData(item))
                                         : nullptr;
    if (!current)
        return;
    // Elements of a set cannot be altered in place, so the change is made to a copy that later
    // replaces the element. Each case returns when the value is already the same, which spares the
    // tree and the panes needless work.
    CVQZTemplate copy(*current);
    CVQZTemplateValues& values = copy.GetValues();
    switch (kind) {
    case TemplatesReceiver::eNameChanged: {
        const auto* changed = dynamic_cast<const TemplatesReceiver::SMessageStringChanged*>(&message);
        if (!changed || changed->m_strText == values.GetName())
            return;
        values.SetName(changed->m_strText);
        break;
    }
    case TemplatesReceiver::eSortIDChanged: {
        const auto* changed = dynamic_cast<const TemplatesReceiver::SMessageSortIDChanged*>(&message);
        if (!changed || changed->m_iSortID == values.GetSortID())
            return;
        values.SetSortID(changed->m_iSortID);
        break;
    }
    case TemplatesReceiver::eStageIDChanged:
    case TemplatesReceiver::eTypeIDChanged:
    case TemplatesReceiver::eModifiedByChanged: {
        const auto* changed = dynamic_cast<const TemplatesReceiver::SMessageShortChanged*>(&message);
        if (!changed)
            return;
        if (kind == TemplatesReceiver::eStageIDChanged) {
            if (changed->m_sValue == values.GetStage())
                return;
            values.SetStage(static_cast<EVStage>(changed->m_sValue));
        } else if (kind == TemplatesReceiver::eTypeIDChanged) {
            if (changed->m_sValue == values.GetType())
                return;
            values.SetType(static_cast<EVTemplateType>(changed->m_sValue));
        } else {
            if (changed->m_sValue == values.GetModifiedBy())
                return;
            values.SetModifiedBy(changed->m_sValue);
        }
        break;
    }
    case TemplatesReceiver::eModifiedAtChanged: {
        const auto* changed = dynamic_cast<const TemplatesReceiver::SMessageModifiedAtChanged*>(&message);
        if (!changed || changed->m_Time == values.GetModifiedAt())
            return;
        values.SetModifiedAt(changed->m_Time);
        break;
    }
    case TemplatesReceiver::eDataChanged: {
        const auto* changed = dynamic_cast<const TemplatesReceiver::SMessageStringChanged*>(&message);
        // The data is read into the copy, so XML that fails leaves the template in the set and the
        // item as they were.
        if (!changed ||
            CVQZAddonXML::GetTemplate(copy, changed->m_strText, false, false, nullptr) != NVQZAddons::eErrorSuccess)
            return;
        break;
    }
    case TemplatesReceiver::eGroupIDChanged: {
        const auto* changed = dynamic_cast<const TemplatesReceiver::SMessageGroupIDChanged*>(&message);
        if (!changed)
            return;
        // No group ID in the message means the template is now ungrouped.
        const CUUID group = changed->m_pGroupID ? *changed->m_pGroupID : CUUID();
        if (group == values.GetGroupID())
            return;
        values.SetGroupID(group);
        break;
    }
    default:
        return;
    }

    m_setAllTemplates.erase(copy);
    m_setAllTemplates.insert(copy);
    // The change may have carried the template into the filter: with "Draft" chosen, one that
    // turns from published to draft appears now. The test further down handles the opposite way,
    // where a draft that is published disappears.
    if (!item) {
        if (PassesFilters(copy, m_uiTypeFilter, m_uiStageFilter))
            InsertTemplateItem(copy, true);
        return;
    }
    if (!PassesFilters(copy, m_uiTypeFilter, m_uiStageFilter)) {
        m_tree.DeleteItem(item);
        return;
    }

    // The order matters: the new copy is put in place, the selection and the context are
    // redirected to it, and only then is the old copy deleted. Otherwise both could be left
    // pointing to freed memory.
    auto* stored = new CVQZTemplate(copy);
    auto* previous = reinterpret_cast<CVQZTemplate*>(m_tree.GetItemData(item));
    m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(stored));
    const bool wasSelected = previous && m_selection.templ == previous;
    if (wasSelected)
        m_selection.templ = stored;
    if (m_context.templ == previous)
        m_context.templ = stored;
    delete previous;

    switch (kind) {
    case TemplatesReceiver::eStageIDChanged:
    case TemplatesReceiver::eTypeIDChanged:
        SetTemplateItemLook(item, *stored);
        break;
    case TemplatesReceiver::eDataChanged: {
        m_tree.SetRedraw(FALSE);
        const bool entrySelected = wasSelected && m_selection.kind == eKindEntry && m_selection.entry;
        // The name is kept because the entry object is freed together with its item just below,
        // and the name is all that can find its successor.
        std::string remembered = entrySelected ? m_selection.entry->GetName() : std::string();
        if (entrySelected)
            m_selection.reselectEntryName = remembered;
        CVTreeCtrlEx::DeleteChildItems(m_tree, item, false, false);
        // The deleted entries took the entry selection along; the template stays selected.
        if (wasSelected && m_selection.kind == eKindNone) {
            m_selection.kind = eKindTemplate;
            m_selection.templ = stored;
            m_selection.templateItem = item;
        }
        InsertEntryItems(item, *stored, entrySelected ? &remembered : nullptr);
        // The selected entry no longer exists under its name, so the selection moves up to the
        // template.
        if (entrySelected && m_selection.kind != eKindEntry)
            m_tree.SelectItem(item);
        m_selection.reselectEntryName.clear();
        m_tree.SetRedraw(TRUE);
        m_tree.Invalidate();
        break;
    }
    case TemplatesReceiver::eGroupIDChanged: {
        const bool selectionHere = wasSelected || (m_selection.templateItem == item);
        const bool onEntry = selectionHere && m_selection.kind == eKindEntry && m_selection.entry;
        const std::string entryName = onEntry ? m_selection.entry->GetName() : std::string();
        const bool expanded = (m_tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
        // A copy of its own is needed here, because DeleteItem frees the object stored points to.
        const CVQZTemplate moved(*stored);
        m_tree.DeleteItem(item);
        HTREEITEM inserted = InsertTemplateItem(moved, true);
        // The item is a new one, so the selection and the expanded state noted above have to be
        // restored by hand.
        if (inserted && selectionHere) {
            if (HTREEITEM parent = m_tree.GetParentItem(inserted))
                m_tree.Expand(parent, TVE_EXPAND);
            ReselectAfterMove(inserted, true, onEntry ? &entryName : nullptr, inserted);
        }
        if (inserted && expanded)
            m_tree.Expand(inserted, TVE_EXPAND);
        // Leaves at once, since stored has been freed, and selecting the item again has already
        // refreshed the panes.
        return;
    }
    case TemplatesReceiver::eNameChanged:
    case TemplatesReceiver::eSortIDChanged:
        // A move keeps the item's data pointer, so stored remains valid, but it gives the item a
        // new handle. That is why the item is looked up again before its text is set.
        RepositionTemplateItem(item, *stored);
        item = FindTemplateItem(id);
        if (item) {
            m_tree.SetItemText(item, ToTreeText(stored->GetName()).c_str());
            m_tree.Invalidate();
        }
        break;
    default:
        break;
    }

    // The panes show the selected template alone, so changes to any other end here.
    if (!wasSelected || !m_pHost)
        return;
    if (kind == TemplatesReceiver::eStageIDChanged || kind == TemplatesReceiver::eTypeIDChanged) {
        m_pHost->BuildMainView(m_selection.templ, m_usServerId);
        m_pHost->UpdateProperties(m_selection.templ, nullptr, true, false);
    } else if (kind != TemplatesReceiver::eGroupIDChanged) {
        ShowTemplateXML();
        m_pHost->BuildMainView(m_selection.templ, m_usServerId);
        m_pHost->UpdateProperties(m_selection.templ, nullptr, true, false);
    }
}

void CVAddOnsViewInfo::ReselectAfterMove(HTREEITEM newItem, bool onTemplate, const std::string* entryName,
                                         HTREEITEM fallback)
{
    // Entries are matched by name, because the handles from before the move are gone. If none
    // matches, the fallback is selected.
    if (entryName && onTemplate) {
        for (HTREEITEM child = m_tree.GetChildItem(newItem); child; child = m_tree.GetNextSiblingItem(child)) {
            const auto* entry = reinterpret_cast<const CVQZTemplateEntry*>(m_tree.GetItemData(child));
            if (entry && entry->GetName() == *entryName) {
                m_tree.SelectItem(child);
                return;
            }
        }
    }
    m_tree.SelectItem(fallback);
}

// Rebuilds the item at the new place, brings its children over one by one and deletes the old
// item. The copies are not duplicated: their pointers pass to the new items. Callers must set
// m_bMoving around it, and call ForgetSubtree before and RecordSubtree after it, because all
// handles of the subtree change.
HTREEITEM CVAddOnsViewInfo::MoveItem(HTREEITEM item, HTREEITEM parent, HTREEITEM insertAfter)
{
    std::wstring text = m_tree.GetItemText(item);
    TVINSERTSTRUCTW insert;
    insert.item.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN | TVIF_STATE;
    insert.item.hItem = item;
    insert.item.stateMask = TVIS_OVERLAYMASK | TVIS_EXPANDED;
    if (!m_tree.GetItem(&insert.item))
        return nullptr;
    const bool expanded = (insert.item.state & TVIS_EXPANDED) != 0;
    // The handle was needed to read the item and must not go into the insert; the text, read
    // separately, is added instead.
    insert.item.mask = (insert.item.mask & ~TVIF_HANDLE) | TVIF_TEXT;
    insert.item.hItem = nullptr;
    // The new item has no children yet, so it is inserted collapsed and expanded at the end, once
    // they are there.
    insert.item.state &= ~TVIS_EXPANDED;
    insert.item.stateMask = TVIS_OVERLAYMASK;
    insert.item.pszText = text.data();
    insert.hParent = parent;
    insert.hInsertAfter = insertAfter;
    HTREEITEM moved = m_tree.InsertItem(&insert);
    if (!moved)
        return nullptr;
    // It always takes the first child. Moving that one deletes it here and makes the next one the
    // first, so A, B, C arrive at the end of the new list in the same order.
    while (HTREEITEM child = m_tree.GetChildItem(item))
        if (!MoveItem(child, moved, TVI_LAST))
            break;
    // The data now belongs to the new item, so the old one gives up its pointer before it is
    // deleted.
    m_tree.SetItemData(item, 0);
    m_tree.DeleteItem(item);
    if (expanded)
        m_tree.Expand(moved, TVE_EXPAND);
    return moved;
}

// Works by handle, not by ID, so it has to run while the old items still exist. Entries are in
// neither map, and passing over them does no harm.
void CVAddOnsViewInfo::ForgetSubtree(HTREEITEM item)
{
    for (auto* map : {&m_mapGroupItems, &m_mapTemplateItems})
        for (auto it = map->begin(); it != map->end();)
            it = it->second == item ? map->erase(it) : std::next(it);
    for (HTREEITEM child = m_tree.GetChildItem(item); child; child = m_tree.GetNextSiblingItem(child))
        ForgetSubtree(child);
}

// Reads the IDs from the item data and lists them with the new handles. Assigning by key also
// replaces an old handle, should one be left. It goes down below groups only, as entries are not
// listed.
void CVAddOnsViewInfo::RecordSubtree(HTREEITEM item)
{
    std::uint32_t kind = eKindNone;
    const CVQZTemplate* templ = nullptr;
    const CVQZTemplateGroup* group = nullptr;
    GetItemInfo(item, &kind, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (kind == eKindGroup) {
        group = reinterpret_cast<const CVQZTemplateGroup*>(m_tree.GetItemData(item));
        if (group)
            m_mapGroupItems[group->GetID()] = item;
    } else if (kind == eKindTemplate) {
        templ = reinterpret_cast<const CVQZTemplate*>(m_tree.GetItemData(item));
        if (templ)
            m_mapTemplateItems[templ->GetID()] = item;
    }
    if (kind == eKindGroup)
        for (HTREEITEM child = m_tree.GetChildItem(item); child; child = m_tree.GetNextSiblingItem(child))
            RecordSubtree(child);
}

void CVAddOnsViewInfo::RepositionTemplateItem(HTREEITEM item, const CVQZTemplate& templ)
{
    HTREEITEM parent = m_tree.GetParentItem(item);
    const HTREEITEM treeParent = parent ? parent : TVI_ROOT;
    HTREEITEM place = SortedPlaceOfTemplate(treeParent, templ);
    HTREEITEM previous = m_tree.GetPrevSiblingItem(item);
    // Place is the item to stand behind. If the siblings are A, B, C and B now sorts last, place
    // is C while its previous sibling is A, so it moves. TVI_LAST is the answer when no place was
    // found, and then the item stays.
    const bool misplaced = place == TVI_FIRST ? previous != nullptr : (place != TVI_LAST && place != previous);
    if (!misplaced)
        return;
    const bool selectionHere = m_selection.templateItem == item;
    const bool onEntry = selectionHere && m_selection.kind == eKindEntry && m_selection.entry;
    const std::string entryName = onEntry ? m_selection.entry->GetName() : std::string();
    ForgetSubtree(item);
    // Without the flag, OnTvnDeleteitem would react to the old items, and OnTvnSelchanged would
    // follow the selection through a half-moved tree.
    m_bMoving = true;
    HTREEITEM moved = MoveItem(item, treeParent, place);
    m_bMoving = false;
    if (!moved)
        return;
    RecordSubtree(moved);
    if (selectionHere) {
        m_selection.templateItem = moved;
        if (parent)
            m_tree.Expand(parent, TVE_EXPAND);
        // Cleared so that OnTvnSelchanged takes the reselected item for a change; with the same
        // pointers still in place it would return early and leave the entry's properties unshown.
        m_selection.entry = nullptr;
        m_selection.templ = nullptr;
        ReselectAfterMove(moved, true, onEntry ? &entryName : nullptr, moved);
    }
}

LRESULT CVAddOnsViewInfo::OnAddOnTemplateGroupsChanged(WPARAM wParam, LPARAM)
{
    const std::unique_ptr<GroupsReceiver::SMessageBase> message(
        reinterpret_cast<GroupsReceiver::SMessageBase*>(wParam));
    if (!message || !IsShownServer(message->m_usServerId) || message->m_uiKind < 1 || m_bClosing)
        return 0;
    HandleGroupChange(*message);
    return 0;
}

void CVAddOnsViewInfo::HandleGroupChange(const GroupsReceiver::SMessageBase& message)
{
    const std::uint32_t kind = message.m_uiKind;
    if (kind == GroupsReceiver::eAdded) {
        const auto* added = dynamic_cast<const GroupsReceiver::SMessageAdded*>(&message);
        if (!added)
            return;
        const CRowSysAddOnTemplateGroup& row = added->m_Row;
        bool parentNull = true;
        // A null parent column becomes an empty parent ID.
        const bool hasParent = row.GetValue(CRowSysAddOnTemplateGroup::eColParentID, &parentNull) && !parentNull;
        const CVQZTemplateGroup group(row.GetGroupID(), row.GetGroupName(),
                                      static_cast<std::int32_t>(row.GetGroupSortID()),
                                      hasParent ? row.GetParentID() : CUUID());
        // The null ID stands for the ungrouped item and must not be given to another group.
        if (group.GetID().IsNull())
            return;
        m_setAllGroups.erase(group);
        m_setAllGroups.insert(group);
        if (!FindGroupItem(group.GetID()))
            InsertGroupItem(group, true);
        return;
    }
    const auto* keyed = dynamic_cast<const GroupsReceiver::SMessageBasePK*>(&message);
    if (!keyed)
        return;
    const CUUID id = keyed->m_Key.GetGroupID();
    if (id.IsNull())
        return;
    HTREEITEM item = FindGroupItem(id);
    // With the group's item its template items go too, and each frees its copy. The templates
    // themselves stay in m_setAllTemplates, so the next Fill shows them below the ungrouped item
    // unless their own change arrives first.
    if (kind == GroupsReceiver::eDeleted) {
        m_setAllGroups.erase(CVQZTemplateGroup(id));
        if (item)
            m_tree.DeleteItem(item);
        return;
    }
    if (kind != GroupsReceiver::eNameChanged && kind != GroupsReceiver::eSortIDChanged)
        return;
    const auto known = m_setAllGroups.find(CVQZTemplateGroup(id));
    const CVQZTemplateGroup* current = known != m_setAllGroups.end() ? &*known
                                       : item ? reinterpret_cast<const CVQZTemplateGroup*>(m_tree.GetItemData(item))
                                              : nullptr;
    if (!current)
        return;
    CVQZTemplateGroup copy(*current);
    if (kind == GroupsReceiver::eNameChanged) {
        const auto* changed = dynamic_cast<const GroupsReceiver::SMessageNameChanged*>(&message);
        if (!changed || changed->m_strName == copy.GetName())
            return;
        copy.SetName(changed->m_strName);
    } else {
        const auto* changed = dynamic_cast<const GroupsReceiver::SMessageSortIDChanged*>(&message);
        if (!changed || changed->m_iSortID == copy.GetSortID())
            return;
        copy.SetSortID(changed->m_iSortID);
    }
    // The set is updated before the item is placed, because RepositionGroupItem takes its order
    // from the set.
    m_setAllGroups.erase(copy);
    m_setAllGroups.insert(copy);
    if (!item)
        return;
    auto* stored = new CVQZTemplateGroup(copy);
    auto* previous = reinterpret_cast<CVQZTemplateGroup*>(m_tree.GetItemData(item));
    // As with templates, the selection and the context must point to the new copy before the old
    // one is deleted.
    m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(stored));
    if (m_selection.group == previous)
        m_selection.group = stored;
    if (m_context.group == previous)
        m_context.group = stored;
    delete previous;
    RepositionGroupItem(item, *stored);
    // The move may have replaced the item, so its handle is fetched anew before the text is set.
    if (HTREEITEM now = FindGroupItem(id)) {
        m_tree.SetItemText(now, ToTreeText(copy.GetName()).c_str());
        m_tree.Invalidate();
    }
}

void CVAddOnsViewInfo::RepositionGroupItem(HTREEITEM item, const CVQZTemplateGroup& group)
{
    std::vector<CUUID> order;
    if (NVQZAddons::SortGroups(m_setAllGroups, order) != NVQZAddons::eErrorSuccess)
        return;
    const auto at = std::find(order.begin(), order.end(), group.GetID());
    if (at == order.end())
        return;
    HTREEITEM place = nullptr;
    // The first group in the order belongs right behind the ungrouped item, not at the very top.
    if (at == order.begin()) {
        place = GetUngroupedItem();
        if (!place)
            place = TVI_FIRST;
    } else {
        place = FindGroupItem(*(at - 1));
        if (!place)
            return;
    }
    HTREEITEM previous = m_tree.GetPrevSiblingItem(item);
    // Nothing moves when the group already stands behind the right item, so its handles stay
    // valid.
    if (place == TVI_FIRST ? previous == nullptr : previous == place)
        return;
    // Where the selection lay below the group, by names, to find it again after the move.
    const bool selectionHere = m_selection.groupItem == item;
    const std::uint32_t selectedKind = selectionHere ? m_selection.kind : eKindNone;
    // The template is remembered by ID and the entry by name, since the item handles do not
    // survive the move.
    const CUUID selectedTemplate = selectionHere && m_selection.templ ? m_selection.templ->GetID() : CUUID();
    const std::string entryName =
        selectedKind == eKindEntry && m_selection.entry ? m_selection.entry->GetName() : std::string();
    ForgetSubtree(item);
    m_bMoving = true;
    HTREEITEM moved = MoveItem(item, TVI_ROOT, place);
    m_bMoving = false;
    if (!moved)
        return;
    RecordSubtree(moved);
    if (!selectionHere)
        return;
    // An empty selection makes the next SelectItem count as a change, so handles and panes are set
    // afresh.
    m_selection = SSelection();
    HTREEITEM templateItem = selectedTemplate.IsNull() ? nullptr : FindTemplateItem(selectedTemplate);
    // The ID leads to the moved template item through the map RecordSubtree has just updated;
    // without a selected template the group itself is selected again.
    if (templateItem) {
        m_tree.Expand(moved, TVE_EXPAND);
        ReselectAfterMove(templateItem, true, selectedKind == eKindEntry ? &entryName : nullptr, templateItem);
    } else {
        m_tree.SelectItem(moved);
    }
}

// ---- Keys ----

BOOL CVAddOnsViewInfo::PreTranslateMessage(MSG* pMsg)
{
    if (!pMsg || pMsg->message != WM_KEYDOWN)
        return CResizableFormView::PreTranslateMessage(pMsg);
    const auto key = static_cast<int>(pMsg->wParam);
    // While a label is being edited, Enter and Escape end the edit and go no further; the other
    // keys pass on and reach the edit field, so Delete removes a character there and not an
    // add-on.
    if (m_bLabelEditOpen || m_tree.IsEditing()) {
        if (key == VK_RETURN || key == VK_ESCAPE) {
            // Set before the edit is ended, because the tree sends its end notice from within
            // EndEditLabelNow.
            m_bLabelEditConfirmed = key == VK_RETURN;
            m_tree.EndEditLabelNow(key == VK_ESCAPE ? TRUE : FALSE);
            return TRUE;
        }
        return CResizableFormView::PreTranslateMessage(pMsg);
    }
    // The shortcuts below work only with the focus in the tree, so the filter combos keep their
    // own keys.
    if (CWnd::GetFocus() != &m_tree)
        return CResizableFormView::PreTranslateMessage(pMsg);
    const bool ctrl = IsKeyDown(VK_CONTROL);
    const bool shift = IsKeyDown(VK_SHIFT);
    const bool alt = IsKeyDown(VK_MENU);
    // The key is swallowed even if nothing may be removed. The modifier test leaves combinations
    // such as Shift+Delete to the base class.
    if (key == VK_DELETE && !ctrl && !shift && !alt) {
        if (FillContext(m_tree.GetSelectedItem()) && MayRemoveContext())
            OnCommandRange(ID_REMOVE);
        return TRUE;
    }
    // Key codes are compared, not characters: the digit keys have the codes of '1' and '2'.
    if (ctrl && !shift && !alt && (key == '1' || key == '2')) {
        OnCommandRange(key == '1' ? ID_CREATE_ADDON : ID_CREATE_ADDON_GROUP);
        return TRUE;
    }
    // Ctrl+R and F2 both start renaming the selected item. 'R' is the code of the key, so it
    // matches although Shift is not held.
    if ((ctrl && !shift && !alt && key == 'R') || (key == VK_F2 && !ctrl && !shift && !alt)) {
        if (HTREEITEM caret = m_tree.GetSelectedItem())
            EditLabel(caret);
        return TRUE;
    }
    return CResizableFormView::PreTranslateMessage(pMsg);
}
