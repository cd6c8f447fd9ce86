/*
 * Keeps the server combo and the group combo of the users window in step and tells the frame when
 * the choice changes. OnReset puts the combos and text buttons in place first and attaches the
 * servers last, because attaching works on the bound server combo. A new server leads to
 * OnAfterChangingServer, which rebuilds the groups and ends in the frame's OnGroupChanged. Before
 * a server goes, OnPreDetachServer lets the view drop what belongs to it.
 */
#include "gui/users/UsersToolBar.h"

#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/CbServerInToolBar.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ToolBarTemplate.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "gui/users/UsersFrame.h"
#include "gui/users/UsersView.h"

#include <QString>

using namespace kez::users;

// MFC's ReplaceButton inserts a copy that it creates through the runtime class, so the combo
// button needs this entry and its default constructor.
IMPLEMENT_SERIAL(CVToolBarComboBoxButtonGroup, "CVToolBarComboBoxButtonGroup", CFMFCToolBarComboBoxButton, 1)
IMPLEMENT_SERIAL(CVUsersToolBar, "CVUsersToolBar", CFMFCToolBarNonFloatable, 1)

namespace {

constexpr int kServerComboWidth = 274;

// OnReset replaces buttons by command id, so an id that is absent from this list leaves it nothing
// to replace.
const kez::ui::CToolBarTemplateRegistrar
    g_usersToolBar(kUsersToolBarResource,
                   {{ID_USERS_SERVER, 0, ID_USERS_GROUP, 0, ID_USERS_NEW, 0, ID_USERS_EDIT, 0, ID_USERS_DELETE}, 0, 0});

// Gives null for a missing toolbar, an unknown id or a button of another type, such as the plain
// resource button before OnReset has replaced it.
template <class Button> Button* FindButton(const CMFCToolBar* toolBar, UINT id)
{
    const int index = toolBar ? toolBar->CommandToIndex(id) : -1;
    return index < 0 ? nullptr : dynamic_cast<Button*>(toolBar->GetButton(index));
}

void ReplaceByTextButton(CMFCToolBar& toolBar, UINT id, const wchar_t* text)
{
    // A local object is enough here, since ReplaceButton stores a copy.
    CMFCToolBarButton button(id, -1, text);
    button.m_bText = TRUE;
    button.m_bImage = FALSE;
    toolBar.ReplaceButton(id, button);
}

} // namespace

// CVToolBarComboBoxButtonGroup

const wchar_t* const CVToolBarComboBoxButtonGroup::kAllGroups = L"All groups";

// Tests the second text first, then the first: comparing "Admins" with "All groups" gives 1, so
// "All groups" stays ahead although "ad" sorts before "al". Other texts are case-folded before the
// locale compare, so "Sales" and "sales" give 0. Null counts as empty text.
int CVToolBarComboBoxButtonGroup::Compare(LPCWSTR lpszItem1, LPCWSTR lpszItem2)
{
    const std::wstring second = lpszItem2 ? lpszItem2 : L"";
    if (second == kAllGroups)
        return 1;
    const std::wstring first = lpszItem1 ? lpszItem1 : L"";
    if (first == kAllGroups)
        return -1;
    return QString::localeAwareCompare(QString::fromStdWString(first).toCaseFolded(),
                                       QString::fromStdWString(second).toCaseFolded());
}

std::uint16_t CVToolBarComboBoxButtonGroup::GetSelectedGroup() const
{
    if (GetCurSel() < 0)
        return 0;
    return static_cast<std::uint16_t>(GetItemData(static_cast<int>(GetCurSel())) & 0xFFFF);
}

// "All groups" is told apart by its text, because its item data 0 could otherwise match a search
// for group 0.
bool CVToolBarComboBoxButtonGroup::SelectGroup(std::uint16_t groupId)
{
    for (int index = static_cast<int>(GetCount()) - 1; index >= 0; --index) {
        if (static_cast<std::uint16_t>(GetItemData(index) & 0xFFFF) == groupId && GetItem(index) != nullptr &&
            std::wstring(GetItem(index)) != kAllGroups)
            return SelectItem(index, TRUE) != FALSE;
    }
    return false;
}

// CVUsersToolBar

BEGIN_MESSAGE_MAP(CVUsersToolBar, CFMFCToolBarNonFloatable)
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CVUsersToolBar::OnAttachServerMessage)
END_MESSAGE_MAP()

CVUsersToolBar::CVUsersToolBar()
    : CKezDbServerListForCbServer(nullptr, /*doCallOnPostAttachServer=*/false, /*doCallOnPreDetachServer=*/true,
                                  /*doCallOnBeforeChangingServer=*/false, /*supportAllServers=*/true)
{
}

CVUsersToolBar::~CVUsersToolBar() = default;

void CVUsersToolBar::OnReset()
{
    if (!GetSafeHwnd())
        return;
    ReplaceButton(ID_USERS_SERVER, CCbServerInToolBar(ID_USERS_SERVER, -1, CBS_DROPDOWNLIST, kServerComboWidth));
    ReplaceButton(ID_USERS_GROUP, CVToolBarComboBoxButtonGroup(ID_USERS_GROUP, -1, CBS_DROPDOWNLIST));
    ReplaceByTextButton(*this, ID_USERS_NEW, L"New...");
    ReplaceByTextButton(*this, ID_USERS_EDIT, L"Edit...");
    ReplaceByTextButton(*this, ID_USERS_DELETE, L"Delete...");
    // Each reset creates new button objects, so the server list must be bound again to the combo
    // that now stands in the toolbar.
    SetComboBox(GetServerCombo());
    if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp()) {
        if (const std::set<std::uint16_t>* servers = app->GetSetOfGlobalServers())
            AttachServers(*servers, app->GetCurrentServerHandle(), false);
    }
}

// Looked up on each call, because a stored pointer would be left dangling when OnReset replaces
// the button.
CCbServerInToolBar* CVUsersToolBar::GetServerCombo() const
{
    return FindButton<CCbServerInToolBar>(this, ID_USERS_SERVER);
}

CVToolBarComboBoxButtonGroup* CVUsersToolBar::GetGroupCombo() const
{
    return FindButton<CVToolBarComboBoxButtonGroup>(this, ID_USERS_GROUP);
}

std::uint16_t CVUsersToolBar::GetSelectedServer() const
{
    return GetCurrentServer();
}

std::uint16_t CVUsersToolBar::GetSelectedGroup() const
{
    const CVToolBarComboBoxButtonGroup* groups = GetGroupCombo();
    if (!groups) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"CVUsersToolBar: the group combo is missing", true);
        return 0;
    }
    return groups->GetSelectedGroup();
}

bool CVUsersToolBar::SelectGroup(std::uint16_t groupId)
{
    CVToolBarComboBoxButtonGroup* groups = GetGroupCombo();
    return groups && groups->SelectGroup(groupId);
}

void CVUsersToolBar::SetButtonText(UINT id, const std::wstring& text)
{
    const int index = CommandToIndex(id);
    CMFCToolBarButton* button = index < 0 ? nullptr : GetButton(index);
    // An unchanged text ends here and saves the layout pass below, which is needed only because a
    // new text can change the button's width.
    if (!button || button->m_strText == text)
        return;
    button->m_strText = text;
    InvalidateButton(index);
    AdjustLayout();
}

void CVUsersToolBar::Refresh()
{
    if (!SelChangeServer())
        OnAfterChangingServer();
}

void CVUsersToolBar::OnAfterChangingServer()
{
    CUsersFrame* frame = CUsersFrame::FindFrame();
    if (!frame) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"CVUsersToolBar: the users window is missing", true);
        return;
    }
    if (!frame->IsLive())
        return;
    CCbServerInToolBar* servers = GetServerCombo();
    CVToolBarComboBoxButtonGroup* groups = GetGroupCombo();
    if (!servers || !groups) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"CVUsersToolBar: a combo is missing", true);
        return;
    }
    const std::uint16_t serverId = GetCurrentServer();
    // Without a server even "All groups" is taken out, and the frame is still told, so that the
    // list doesn't keep users of the former server.
    if (servers->GetCurSel() < 0 || serverId == 0) {
        groups->RemoveAllItems();
        frame->OnGroupChanged();
        return;
    }
    // Copied before RemoveAllItems, which discards the entry's text. The name is kept rather than
    // the id, because group names and ids are read for each server separately.
    const std::wstring previous = groups->GetCurSel() >= 0 && groups->GetItem() ? groups->GetItem() : L"";
    groups->RemoveAllItems();
    groups->AddItem(CVToolBarComboBoxButtonGroup::kAllGroups, 0);
    // For all servers there is no single server object, so the combo holds just "All groups".
    CKezDbServer* server =
        serverId == CCbServerBase::kAllServers ? nullptr : CKezDbServers::Instance()->GetServer(serverId);
    if (server && CKezDbServers::CheckServerRequirements(server, CKezDbServers::kRequireNoReplication)) {
        CVQZServersData::NameMap names;
        CVQZServersData::GetGroupNames(serverId, &names);
        for (const auto& [id, name] : names)
            groups->AddSortedItem(name.c_str(), id);
    }
    // If "Sales" was chosen and the new server has no such group, found is negative and entry 0,
    // "All groups", is selected.
    const int found = previous.empty() ? -1 : groups->FindItem(previous.c_str());
    groups->SelectItem(found >= 0 ? found : 0, TRUE);
    if (const int index = CommandToIndex(ID_USERS_GROUP); index >= 0)
        InvalidateButton(index);
    frame->OnGroupChanged();
}

// Runs while the server is still registered, which the view needs to find its rows by server name.
// Each path returns true, also after a reported error.
bool CVUsersToolBar::OnPreDetachServer(CKezDbServer* server)
{
    if (!server)
        return true;
    CUsersFrame* frame = CUsersFrame::FindFrame();
    CUsersView* view = frame ? frame->GetViewTyped() : nullptr;
    if (!view) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"CVUsersToolBar: the users view is missing", true);
        return true;
    }
    if (frame->IsLive())
        view->HandlePreDetachServer(server);
    return true;
}

LRESULT CVUsersToolBar::OnAttachServerMessage(WPARAM wParam, LPARAM lParam)
{
    const auto serverId = static_cast<std::uint16_t>(wParam);
    // The full wParam is checked because the cast keeps 16 bits: 0x10001 would otherwise pass as
    // server 1. The answer is 0 for success and 1 for failure.
    if (serverId == 0 || wParam > 0xFFFF)
        return 1;
    return AttachServer(serverId, lParam != 0) ? 0 : 1;
}

void CVUsersToolBar::OnDestroy()
{
    // Comes before the base class call, while the toolbar window and its combos still exist.
    DetachAllServers();
    CFMFCToolBarNonFloatable::OnDestroy();
}

// CVUsersDockablePanesManagerToolBarAndStatusBar

bool CVUsersDockablePanesManagerToolBarAndStatusBar::SetStatusBarIndicators()
{
    if (!statusBar)
        return false;
    static const UINT indicators[] = {0, 0, 0};
    if (!statusBar->SetIndicators(indicators, 3))
        return false;
    // Pane 0 stretches over the free width, as the view writes its user count there.
    statusBar->SetPaneInfo(0, 0, SBPS_STRETCH | SBPS_NOBORDERS, 0);
    statusBar->SetPaneInfo(1, 0, SBPS_NOBORDERS, 0);
    statusBar->SetPaneInfo(2, 0, SBPS_NOBORDERS, 140);
    return true;
}
