/*
 * Keeps an address list of server roots and folders in a toolbar combo and ties it to the explore
 * tree. The list entries own CServerFileKey objects, while m_mapRecentFolders holds the recent
 * folder ids of each server. AddAddress fills both, loading the saved folders with a server's
 * first root, and RemoveServerAddresses empties them again. Typed text goes through
 * GoToTypedAddress and a picked entry through OnAddressSelected; both end in SelectInTree.
 * m_strCurrentAddress and m_bAddressIsFolder describe the address shown, and m_bAddressAvailable,
 * refreshed by AvailableCombo, steers the enabling.
 */
#include "gui/explore/toolbars/ExploreToolBarServersAndFolders.h"

#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/ContainerType.h"
#include "gui/controls/VMFCToolbarLabel.h"
#include "gui/explore/toolbars/RecentFolders.h"
#include "gui/explore/toolbars/TypedAddress.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/shell/frame/ExploreFrame.h"
#include "gui/shell/frame/ExplorePanes.h"

#include <QWidget>

#include <algorithm>
#include <vector>

IMPLEMENT_SERIAL(CVExploreToolBarServersAndFolders, "CVExploreToolBarServersAndFolders", CVExploreToolBarsBase, 1)

const wchar_t* const CVExploreToolBarServersAndFolders::kSpecifyServerMessage =
    L"Please specify a server by using either its unique ID like '1:' or by specifying its full name like "
    L"'KezDbServer@localhost:'";
const wchar_t* const CVExploreToolBarServersAndFolders::kNoServerWithIdMessage =
    L"Sorry,\nYou are not logged in to any server with that unique ID!";
const wchar_t* const CVExploreToolBarServersAndFolders::kBadServerMessage =
    L"Sorry,\nYou did not specify a server correctly!\nPlease specify a server by using either its unique ID like "
    L"'1:' or by specifying its full name like 'KezDbServer@localhost:'";
const wchar_t* const CVExploreToolBarServersAndFolders::kNoServerWithNameMessage =
    L"Sorry,\nYou are not logged in to any server with that unique Name!";
const wchar_t* const CVExploreToolBarServersAndFolders::kNotFoundMessage =
    L"Sorry,\na project/folder or object with this name could not be found on '";

namespace {

namespace RecentFolders = kez::explore::RecentFolders;
namespace TypedAddress = kez::explore::TypedAddress;

// As an argument to RemoveServerAddresses this id stands for the whole list, so it cannot name a
// single server there.
constexpr std::uint16_t kAllServersAddress = 255;
constexpr int kMaskAny = 7;
constexpr int kMaskContainers = 3;

CKezDbServers* Servers()
{
    return CKezDbServers::PeekInstance();
}

// The id comes from a lookup by display name, the same text that BuildAddressText puts into a
// root's entry. Callers take 0 as no usable server and leave the list alone.
std::uint16_t RegisteredServerId(CKezDbServer* server)
{
    CKezDbServers* servers = Servers();
    if (!server || !servers)
        return 0;
    return servers->GetServerIdByName(CKezDbServerBase::GetDisplayName(server));
}

// The registry key of a server from its full name; empty when the name has no host part.
std::wstring ServerKeyOf(const std::wstring& fullName)
{
    std::wstring name;
    std::wstring host;
    if (!RecentFolders::SplitServerName(fullName, name, host))
        return {};
    // The host as every display name spells it, so that the key found when loading is the
    // one written when detaching.
    std::wstring display;
    CKezDbServerBase::BuildServerDisplayName(name, host, display, true);
    std::wstring resolvedName;
    std::wstring resolvedHost;
    if (!RecentFolders::SplitServerName(display, resolvedName, resolvedHost))
        return {};
    return RecentFolders::ServerKey(name, resolvedHost);
}

} // namespace

BEGIN_MESSAGE_MAP(CVExploreToolBarServersAndFolders, CVExploreToolBarsBase)
ON_WM_DESTROY()
ON_COMMAND(ID_EXPLORE_ONE_LEVEL_UP, &CVExploreToolBarServersAndFolders::OnOneLevelUp)
ON_COMMAND(ID_EXPLORE_GO_TO_ADDRESS, &CVExploreToolBarServersAndFolders::OnGoToAddress)
ON_COMMAND(ID_EXPLORE_ADDRESS, &CVExploreToolBarServersAndFolders::OnGoToAddress)
ON_CONTROL(CBN_SELCHANGE, ID_EXPLORE_ADDRESS, &CVExploreToolBarServersAndFolders::OnSelChangeAddress)
ON_UPDATE_COMMAND_UI(ID_EXPLORE_ONE_LEVEL_UP, &CVExploreToolBarServersAndFolders::OnUpdateOneLevelUp)
ON_UPDATE_COMMAND_UI(ID_EXPLORE_ADDRESS_LABEL, &CVExploreToolBarServersAndFolders::OnUpdateAddress)
ON_UPDATE_COMMAND_UI(ID_EXPLORE_ADDRESS, &CVExploreToolBarServersAndFolders::OnUpdateAddress)
ON_UPDATE_COMMAND_UI(ID_EXPLORE_GO_TO_ADDRESS, &CVExploreToolBarServersAndFolders::OnUpdateGoToAddress)
END_MESSAGE_MAP()

CVExploreToolBarServersAndFolders::CVExploreToolBarServersAndFolders() = default;

CVExploreToolBarServersAndFolders::~CVExploreToolBarServersAndFolders()
{
    // The keys are the toolbar's; a toolbar that never got WM_DESTROY still frees them.
    if (CVToolBarComboBoxButtonAddress* combo = GetAddressComboButton()) {
        // Keys are freed before RemoveAllItems, since without the entries there is no way back to
        // them. After OnDestroy the list is already empty and nothing is freed twice.
        for (int i = 0; i < static_cast<int>(combo->GetCount()); ++i)
            delete combo->GetKey(i);
        combo->RemoveAllItems();
    }
}

CVExploreToolBarServersAndFolders* CVExploreToolBarServersAndFolders::Get(CVExploreFrame* frame)
{
    return dynamic_cast<CVExploreToolBarServersAndFolders*>(
        CVExploreDockablePanesManager::GetToolBarServersAndFolders(CVExploreFrame::GetExplorePanesManager(frame)));
}

void CVExploreToolBarServersAndFolders::OnReset()
{
    ReplaceButton(ID_EXPLORE_ADDRESS_LABEL, CVMFCToolbarLabel(ID_EXPLORE_ADDRESS_LABEL, L"Address:"));
    ReplaceButton(ID_EXPLORE_ADDRESS, CVToolBarComboBoxButtonAddress(ID_EXPLORE_ADDRESS));
}

CVToolBarComboBoxButtonAddress* CVExploreToolBarServersAndFolders::GetAddressComboButton() const
{
    return kez::explore::FindToolBarButton<CVToolBarComboBoxButtonAddress>(this, ID_EXPLORE_ADDRESS);
}

CVToolBarComboBoxButtonAddress* CVExploreToolBarServersAndFolders::AvailableCombo(bool needWindow)
{
    // Each call sets the flag afresh: a missing combo greys the bar, and a later successful call
    // lets it be enabled again. needWindow also asks for a combo window, which AddAddress requires
    // before it lists anything.
    m_bAddressAvailable = true;
    CVToolBarComboBoxButtonAddress* combo = GetAddressComboButton();
    if (!combo || (needWindow && !(combo->GetComboBox() && combo->GetComboBox()->GetSafeHwnd()))) {
        m_bAddressAvailable = false;
        return nullptr;
    }
    return combo;
}

const std::deque<CUUID>* CVExploreToolBarServersAndFolders::GetRecentFolders(std::uint16_t serverId) const
{
    // The pointer leads into the map and ends with the server's queue, which RemoveServerAddresses
    // and RemoveFromRecentFolders can erase; null means that the server has no queue.
    const auto found = m_mapRecentFolders.find(serverId);
    return found == m_mapRecentFolders.end() ? nullptr : &found->second;
}

bool CVExploreToolBarServersAndFolders::IsAnyServerLoggedIn() const
{
    CKezDbServers* servers = Servers();
    return servers && servers->GetNumberOfServers(/*skipReplication=*/false, /*administratorsOnly=*/false,
                                                  /*skipLocal=*/false) > 0;
}

bool CVExploreToolBarServersAndFolders::CanGoToAddress() const
{
    const CVToolBarComboBoxButtonAddress* combo = GetAddressComboButton();
    if (!combo || !m_bAddressAvailable || !IsAnyServerLoggedIn())
        return false;
    // The button's text is replaced by the window's while there is one, so text still being typed
    // counts.
    std::wstring text = combo->GetText();
    if (CComboBox* window = combo->GetComboBox(); window && window->GetSafeHwnd())
        window->GetWindowText(text);
    return !text.empty();
}

bool CVExploreToolBarServersAndFolders::BuildAddressText(CKezDbServer* server, std::uint16_t serverId,
                                                         const std::wstring& displayName, const CUUID& uuid,
                                                         std::wstring& text) const
{
    text.clear();
    // A null id stands for the server's root and needs no server object: server 1 named X gives
    // "1: -> Root of X".
    if (uuid.IsNull()) {
        text = std::to_wstring(serverId) + L": -> Root of " + displayName;
        return true;
    }
    if (!server)
        return false;
    std::wstring path = server->GetPathName(uuid, false);
    if (path.empty())
        return false;
    // The path "/a/b" on server 1 becomes "1:\a\b"; the number in front keeps equal paths of
    // different servers apart in the list.
    std::replace(path.begin(), path.end(), L'/', L'\\');
    text = std::to_wstring(serverId) + L":" + path;
    return true;
}

// Takes ownership of the key in every case: it either goes into the list or is deleted. After -1
// the caller must not touch the key again.
int CVExploreToolBarServersAndFolders::InsertSorted(CVToolBarComboBoxButtonAddress& combo, const std::wstring& text,
                                                    CServerFileKey* key)
{
    const auto exact = [&]() {
        for (int i = 0; i < static_cast<int>(combo.GetCount()); ++i) {
            const LPCWSTR item = combo.GetItem(i);
            if (item && text == item)
                return i;
        }
        return -1;
    };
    if (exact() >= 0) {
        delete key;
        return -1;
    }
    combo.AddItemSorted(text.c_str(), reinterpret_cast<DWORD_PTR>(key));
    // The position is searched for because the sorted insert decides where the text goes; finding
    // nothing means that it was not added, so the key is freed here.
    const int index = exact();
    if (index < 0)
        delete key;
    return index;
}

void CVExploreToolBarServersAndFolders::DeleteEntry(CVToolBarComboBoxButtonAddress& combo, int index)
{
    delete combo.GetKey(index);
    combo.DeleteItem(index);
}

void CVExploreToolBarServersAndFolders::SelectEntry(CVToolBarComboBoxButtonAddress& combo, int index)
{
    const LPCWSTR text = combo.GetItem(index);
    // The fields are set before SelectItem, so if the selection comes back as a change message,
    // OnAddressSelected finds its text already current and stops.
    m_strCurrentAddress = text ? text : L"";
    const CServerFileKey* key = combo.GetKey(index);
    m_bAddressIsFolder = key && !key->IsRoot();
    combo.SelectItem(index, TRUE);
}

void CVExploreToolBarServersAndFolders::Remember(std::uint16_t serverId, const CUUID& uuid)
{
    std::deque<CUUID>& queue = m_mapRecentFolders[serverId];
    // The oldest id leaves at the back before the new one enters at the front, so adding to a full
    // queue leaves its length unchanged. Adding A and then B gives the order B, A.
    if (queue.size() >= RecentFolders::kMaxInMemory)
        queue.pop_back();
    queue.push_front(uuid);
}

void CVExploreToolBarServersAndFolders::LoadRecentFolders(CKezDbServer* server, std::uint16_t serverId,
                                                          const std::wstring& displayName,
                                                          CVToolBarComboBoxButtonAddress& combo)
{
    std::deque<CUUID> queue;
    const std::wstring key = ServerKeyOf(displayName);
    if (!key.empty()) {
        // Folders the server no longer resolves are left out of both the list and the queue, so
        // the next save drops them too. Appending at the back keeps the saved order.
        for (const CUUID& uuid : RecentFolders::Load(key)) {
            std::wstring text;
            if (!BuildAddressText(server, serverId, displayName, uuid, text))
                continue;
            InsertSorted(combo, text, new CServerFileKey(uuid, serverId));
            queue.push_back(uuid);
        }
    }
    // An entry is stored even when nothing was loaded, which marks the server as done: AddAddress
    // loads only while the map has none for it.
    m_mapRecentFolders[serverId] = std::move(queue);
}

void CVExploreToolBarServersAndFolders::AddAddress(CKezDbServer* server, const CUUID& uuid, bool select)
{
    CVToolBarComboBoxButtonAddress* combo = AvailableCombo(true);
    if (!combo || !server)
        return;
    const std::wstring displayName = CKezDbServerBase::GetDisplayName(server);
    const std::uint16_t serverId = RegisteredServerId(server);
    if (serverId == 0)
        return;
    std::wstring text;
    if (!BuildAddressText(server, serverId, displayName, uuid, text))
        return;
    // The entry is searched by key first, so an address already listed is selected again without a
    // second entry or another place in the recent folders.
    int index = combo->FindKey(CServerFileKey(uuid, serverId));
    if (index < 0 && uuid.IsNull()) {
        // The remembered folders come with the server's first root; a root listed after
        // the server's folders is still listed.
        if (m_mapRecentFolders.count(serverId) == 0)
            LoadRecentFolders(server, serverId, displayName, *combo);
        // A root missing by key is looked for by its text as well, for InsertSorted would refuse
        // an equal text and the method would return before selecting anything.
        for (int i = 0; i < static_cast<int>(combo->GetCount()) && index < 0; ++i) {
            const LPCWSTR item = combo->GetItem(i);
            if (item && text == item)
                index = i;
        }
    }
    if (index < 0) {
        index = InsertSorted(*combo, text, new CServerFileKey(uuid, serverId));
        // Roots are listed but not remembered, so this adds folders alone to the queue that is
        // saved later.
        if (!uuid.IsNull())
            Remember(serverId, uuid);
        if (index < 0)
            return;
    }
    if (select)
        SelectEntry(*combo, index);
}

void CVExploreToolBarServersAndFolders::RemoveServerAddresses(std::uint16_t serverId)
{
    if (serverId == 0)
        return;
    CVToolBarComboBoxButtonAddress* combo = AvailableCombo(false);
    if (!combo)
        return;
    bool shownGoes = false;
    // Going backwards keeps the positions still to be visited valid while entries are deleted.
    for (int i = static_cast<int>(combo->GetCount()) - 1; i >= 0; --i) {
        const CServerFileKey* key = combo->GetKey(i);
        if (serverId == kAllServersAddress || (key && key->GetServerId() == serverId)) {
            const LPCWSTR text = combo->GetItem(i);
            // The text has to be compared before DeleteEntry takes the entry away; the result is
            // kept, so later entries that differ do not reset it.
            shownGoes = shownGoes || (text && m_strCurrentAddress == text);
            DeleteEntry(*combo, i);
        }
    }
    // The address shown was one of the server's: the bar shows none.
    if (shownGoes) {
        m_strCurrentAddress.clear();
        m_bAddressIsFolder = false;
        combo->SetText(L"");
        if (CComboBox* window = combo->GetComboBox(); window && window->GetSafeHwnd())
            window->SetWindowText(L"");
    }
    if (serverId == kAllServersAddress) {
        // This way clears the queues without writing them; the saving below is done for a single
        // server id.
        combo->RemoveAllItems();
        m_mapRecentFolders.clear();
        return;
    }
    const auto found = m_mapRecentFolders.find(serverId);
    if (found == m_mapRecentFolders.end())
        return;
    CKezDbServers* servers = Servers();
    // The registry key needs the server's name, so the call has to come while the server list can
    // still give it. Without a name nothing is saved, but the queue is dropped all the same.
    const std::wstring* name = servers ? servers->GetServerName(serverId) : nullptr;
    const std::wstring key = name ? ServerKeyOf(*name) : std::wstring();
    if (!key.empty())
        RecentFolders::Save(key, found->second);
    m_mapRecentFolders.erase(found);
}

void CVExploreToolBarServersAndFolders::GoToTypedAddress()
{
    CVToolBarComboBoxButtonAddress* combo = AvailableCombo(false);
    if (!combo)
        return;
    CComboBox* window = combo->GetComboBox();
    if (!window || !window->GetSafeHwnd())
        return;
    std::wstring typed;
    window->GetWindowText(typed);
    if (typed.empty())
        return;
    m_strTypedAddress = typed;

    const auto tell = [this](const std::wstring& text) {
        AfxMessageBox(text.c_str(), MB_OK);
        FocusCombo();
    };
    TypedAddress::SAddress address;
    switch (TypedAddress::Parse(typed, address)) {
    case TypedAddress::EResult::empty:
        return;
    case TypedAddress::EResult::badServer:
        tell(kBadServerMessage);
        return;
    case TypedAddress::EResult::noSuchServer:
        tell(kNoServerWithIdMessage);
        return;
    case TypedAddress::EResult::ok:
        break;
    }
    CKezDbServers* servers = Servers();
    if (!servers)
        return;
    CKezDbServer* server = nullptr;
    switch (address.serverBy) {
    case TypedAddress::EServerBy::theOnlyOne:
        // This case needs exactly one logged-in server; with none, or with two or more, the user
        // is asked to name one.
        if (servers->GetNumberOfServers(/*skipReplication=*/false, /*administratorsOnly=*/false, /*skipLocal=*/false) !=
            1) {
            tell(kSpecifyServerMessage);
            return;
        }
        server = servers->GetFirstServer();
        break;
    case TypedAddress::EServerBy::id:
        server = servers->GetServer(address.serverId);
        if (!server) {
            tell(kNoServerWithIdMessage);
            return;
        }
        break;
    case TypedAddress::EServerBy::fullName:
        server = servers->GetServerByName(address.serverName);
        if (!server) {
            tell(kNoServerWithNameMessage);
            return;
        }
        break;
    }
    if (!server)
        return;
    const std::wstring displayName = CKezDbServerBase::GetDisplayName(server);
    const std::uint16_t serverId = servers->GetServerIdByName(displayName);
    if (serverId == 0)
        return;

    // A null id means the root, which is what an address without a path leads to.
    CUUID target;
    if (!address.path.empty()) {
        const std::wstring notFound = kNotFoundMessage + displayName + L"'.";
        if (address.path.size() > TypedAddress::kMaxPathLength) {
            tell(notFound);
            return;
        }
        const std::string path = TypedAddress::LibraryPath(address.path);
        target = server->GetUuidFast(path.c_str(), kMaskAny);
        if (target.IsNull()) {
            tell(notFound);
            return;
        }
        // The tree selects folders and projects, so the address of another object leads to the
        // folder holding it: "/docs/x" gives "/docs", while "/x" gives "/" and thereby the root's
        // null id.
        if (!IsContainerType(server->GetTypeEx(target))) {
            const std::size_t slash = path.find_last_of('/');
            const std::string folder =
                slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
            target = folder == "/" ? CUUID() : server->GetUuidFast(folder.c_str(), kMaskContainers);
            // For the root a null id is the right result; for another folder it means that the
            // lookup failed.
            if (folder != "/" && target.IsNull()) {
                tell(notFound);
                return;
            }
        }
    }

    // An address already listed is selected in the combo; when there is none the list is left as
    // it is and the tree is still moved.
    for (int i = static_cast<int>(combo->GetCount()) - 1; i >= 0; --i) {
        const CServerFileKey* key = combo->GetKey(i);
        if (key && key->GetUUID() == target && key->GetServerId() == serverId) {
            SelectEntry(*combo, i);
            break;
        }
    }
    bool gone = false;
    if (SelectInTree(serverId, target, gone))
        FocusList();
}

void CVExploreToolBarServersAndFolders::OnAddressSelected()
{
    CVToolBarComboBoxButtonAddress* combo = AvailableCombo(false);
    if (!combo)
        return;
    const int index = static_cast<int>(combo->GetCurSel());
    const LPCWSTR item = index >= 0 ? combo->GetItem(index) : nullptr;
    CServerFileKey* key = combo->GetKey(index);
    // Choosing the address already shown does nothing, which also keeps a selection made by
    // SelectEntry from moving the tree again.
    if (!item || !key || m_strCurrentAddress == item)
        return;
    m_strCurrentAddress = item;
    m_bAddressIsFolder = !key->IsRoot();
    // A copy is used from here on, so nothing below depends on the list's key still existing once
    // the tree has been moved.
    const CServerFileKey chosen = *key;
    bool gone = false;
    if (SelectInTree(chosen.GetServerId(), chosen.GetUUID(), gone)) {
        FocusList();
        return;
    }
    // The flag separates a folder that was not found from other failures, and just the former
    // removes the address. The entry is searched again by key instead of relying on the earlier
    // index.
    if (gone) {
        RemoveFromRecentFolders(chosen.GetServerId(), chosen.GetUUID());
        const int stale = combo->FindKey(chosen);
        if (stale >= 0)
            DeleteEntry(*combo, stale);
    }
    FocusCombo();
}

void CVExploreToolBarServersAndFolders::ReactOnFolderDeleted(CKezDbServer* server, const CUUID& uuid)
{
    CVToolBarComboBoxButtonAddress* combo = AvailableCombo(false);
    const std::uint16_t serverId = RegisteredServerId(server);
    std::wstring address;
    if (!combo || serverId == 0 ||
        !BuildAddressText(server, serverId, CKezDbServerBase::GetDisplayName(server), uuid, address))
        return;
    for (int i = static_cast<int>(combo->GetCount()) - 1; i >= 0; --i) {
        const LPCWSTR item = combo->GetItem(i);
        const CServerFileKey* key = combo->GetKey(i);
        if (!item || !key || key->IsRoot())
            continue;
        const std::wstring text = item;
        // Entries whose text goes on after the folder's address are candidates: for "1:\a" the
        // entry "1:\a\b" passes, but so does "1:\ab". That is why the server is asked next, and an
        // entry that still has a path stays.
        if (text.size() <= address.size() || text.compare(0, address.size(), address) != 0)
            continue;
        if (!server->GetPathName(key->GetUUID(), false).empty())
            continue;
        // The recent folders are updated first, because DeleteEntry frees the key whose ids are
        // used here.
        RemoveFromRecentFolders(key->GetServerId(), key->GetUUID());
        DeleteEntry(*combo, i);
    }
}

void CVExploreToolBarServersAndFolders::ReactOnFolderRenamed(CKezDbServer* server, const CUUID& uuid)
{
    CVToolBarComboBoxButtonAddress* combo = AvailableCombo(false);
    const std::uint16_t serverId = RegisteredServerId(server);
    const std::wstring displayName = server ? CKezDbServerBase::GetDisplayName(server) : std::wstring();
    std::wstring address;
    if (!combo || serverId == 0 || !BuildAddressText(server, serverId, displayName, uuid, address))
        return;
    const int selected = static_cast<int>(combo->GetCurSel());
    // The selection is remembered as a key pointer, since the index changes as entries move. It is
    // later compared but not followed, as the key may be deleted meanwhile.
    const CServerFileKey* selectedKey = combo->GetKey(selected);
    struct SMoved
    {
        std::wstring text;
        CServerFileKey* key;
    };
    std::vector<SMoved> moved;
    for (int i = static_cast<int>(combo->GetCount()) - 1; i >= 0; --i) {
        CServerFileKey* key = combo->GetKey(i);
        const LPCWSTR item = combo->GetItem(i);
        if (!key || !item || key->GetServerId() != serverId || key->IsRoot())
            continue;
        std::wstring text;
        // The text of each folder of the server is rebuilt, not just of those below the renamed
        // one; a folder without a path is dropped from the list and the recent folders.
        if (!BuildAddressText(server, serverId, displayName, key->GetUUID(), text)) {
            RemoveFromRecentFolders(serverId, key->GetUUID());
            DeleteEntry(*combo, i);
            continue;
        }
        if (text == item)
            continue;
        // The entry leaves the list but its key lives on in this vector, hence DeleteItem and not
        // DeleteEntry. Reinserting waits until the loop is done, as it would shift the positions
        // still to be visited.
        moved.push_back({text, key});
        combo->DeleteItem(i);
    }
    for (const SMoved& entry : moved) {
        const bool wasSelected = entry.key == selectedKey;
        // The ids are copied first because InsertSorted deletes the key when the new text is
        // already listed.
        const CServerFileKey key = *entry.key;
        const int index = InsertSorted(*combo, entry.text, entry.key);
        if (index < 0) {
            RemoveFromRecentFolders(key.GetServerId(), key.GetUUID());
            continue;
        }
        if (wasSelected)
            SelectEntry(*combo, index);
    }
}

bool CVExploreToolBarServersAndFolders::RemoveFromRecentFolders(std::uint16_t serverId, const CUUID& uuid)
{
    const auto found = m_mapRecentFolders.find(serverId);
    if (found == m_mapRecentFolders.end())
        return false;
    std::deque<CUUID>& queue = found->second;
    const auto it = std::find(queue.begin(), queue.end(), uuid);
    if (it == queue.end())
        return false;
    queue.erase(it);
    if (queue.empty())
        m_mapRecentFolders.erase(found);
    return true;
}

void CVExploreToolBarServersAndFolders::OnOneLevelUp()
{
    SelectParentInTree();
    FocusList();
}

void CVExploreToolBarServersAndFolders::OnGoToAddress()
{
    // The go button and the combo's own command both come here, so the check is repeated instead
    // of relying on the enabled state.
    if (CanGoToAddress())
        GoToTypedAddress();
}

void CVExploreToolBarServersAndFolders::OnSelChangeAddress()
{
    OnAddressSelected();
}

void CVExploreToolBarServersAndFolders::OnUpdateOneLevelUp(CCmdUI* pCmdUI)
{
    // A root has nothing above it, so m_bAddressIsFolder is false for it and the button stays
    // grey.
    pCmdUI->Enable(m_bAddressAvailable && m_bAddressIsFolder && IsAnyServerLoggedIn());
}

void CVExploreToolBarServersAndFolders::OnUpdateAddress(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_bAddressAvailable && IsAnyServerLoggedIn());
}

void CVExploreToolBarServersAndFolders::OnUpdateGoToAddress(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(CanGoToAddress());
}

void CVExploreToolBarServersAndFolders::OnDestroy()
{
    // Frees the keys while the combo button can still be reached, before the base class handles
    // the destruction.
    RemoveServerAddresses(kAllServersAddress);
    CVExploreToolBarsBase::OnDestroy();
}

bool CVExploreToolBarServersAndFolders::SelectInTree(std::uint16_t serverId, const CUUID& folder, bool& notFound)
{
    notFound = false;
    CVExploreFrame* explore = kez::explore::GetExploreFrameOfApp();
    auto* tree = dynamic_cast<CVExploreViewServersAndFolders*>(CVExploreFrame::GetViewServersAndFolders(explore));
    if (!explore || !tree) {
        // Without the frame or its tree the bar is greyed until AvailableCombo next finds the
        // combo. The out flag stays false, so OnAddressSelected keeps the entry.
        m_bAddressAvailable = false;
        return false;
    }
    return tree->SelectFolderOrProject(serverId, folder, &notFound, CUUID());
}

void CVExploreToolBarServersAndFolders::SelectParentInTree()
{
    CVExploreFrame* explore = kez::explore::GetExploreFrameOfApp();
    if (auto* tree = dynamic_cast<CVExploreViewServersAndFolders*>(CVExploreFrame::GetViewServersAndFolders(explore)))
        tree->SelectParentFolder();
}

void CVExploreToolBarServersAndFolders::FocusList()
{
    CVExploreFrame* explore = kez::explore::GetExploreFrameOfApp();
    if (CWnd* list = explore ? explore->GetViewWnd() : nullptr; list && list->GetSafeHwnd() && list->GetWidget())
        list->GetWidget()->setFocus(Qt::OtherFocusReason);
}

void CVExploreToolBarServersAndFolders::FocusCombo()
{
    CVToolBarComboBoxButtonAddress* combo = GetAddressComboButton();
    CComboBox* window = combo ? combo->GetComboBox() : nullptr;
    if (window && window->GetSafeHwnd() && window->GetWidget())
        window->GetWidget()->setFocus(Qt::OtherFocusReason);
}
