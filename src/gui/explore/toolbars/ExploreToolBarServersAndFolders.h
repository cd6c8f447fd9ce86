#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "gui/explore/toolbars/ExploreToolBarsBase.h"
#include "gui/explore/toolbars/ServerFileKey.h"
#include "gui/explore/toolbars/ToolBarComboBoxButtonAddress.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>

class CCmdUI;
class CKezDbServer;
class CVExploreFrame;

// The explorer's address bar (toolbar 33701, resource 617): the label "Address:", the address
// combo (33416), "One level up" (33414) and "Go to address" (33417). The combo lists the root
// of every attached server ("1: -> Root of Demo@HOST") and the folders visited or remembered
// from earlier runs ("1:\Shows\News"). Choosing an entry, or typing an address and pressing
// Enter or "Go to address", selects that folder in the servers-and-folders tree.
//
// The toolbar carries out and updates its own buttons' commands (the explore frame routes
// them to it). The tree tells it of selections (AddAddress), attached servers (AddAddress with
// the root), servers about to be detached (RemoveServerAddresses) and folders removed or
// renamed (ReactOnFolderDeleted, ReactOnFolderRenamed). Each server's visited folders are
// remembered in the registry when it is detached (RecentFolders) and added again when its
// root is first added.
class CVExploreToolBarServersAndFolders : public CVExploreToolBarsBase
{
    DECLARE_SERIAL(CVExploreToolBarServersAndFolders)

public:
    // Texts of the messages of GoToTypedAddress.
    static const wchar_t* const kSpecifyServerMessage;
    static const wchar_t* const kNoServerWithIdMessage;
    static const wchar_t* const kBadServerMessage;
    static const wchar_t* const kNoServerWithNameMessage;
    // Followed by the server's display name and "'.".
    static const wchar_t* const kNotFoundMessage;

    CVExploreToolBarServersAndFolders();
    ~CVExploreToolBarServersAndFolders() override;

    // The explore frame's address toolbar; null without one.
    static CVExploreToolBarServersAndFolders* Get(CVExploreFrame* frame);

    // The label and the address combo.
    void OnReset() override;

    // ---- What the tree calls ----

    // Lists the server's folder or project (the null UUID: its root, with the server's
    // remembered folders when the root is new) and, with select, shows it as the current
    // address.
    void AddAddress(CKezDbServer* server, const CUUID& uuid, bool select);
    // Removes the server's entries (255: every server's, without writing anything) and
    // writes the server's recent folders.
    void RemoveServerAddresses(std::uint16_t serverId);
    // An object below the folder (which still exists) was removed: drops the entries below
    // the folder whose objects are gone.
    void ReactOnFolderDeleted(CKezDbServer* server, const CUUID& uuid);
    // The folder was renamed: the server's entries get their new texts.
    void ReactOnFolderRenamed(CKezDbServer* server, const CUUID& uuid);

    // ---- Commands ----

    // Selects the typed address in the tree, or says why it cannot.
    void GoToTypedAddress();
    // Selects the chosen entry's folder in the tree.
    void OnAddressSelected();
    // "1: -> Root of " + display name for the null UUID, else "1:" + the path with '\'
    // separators; false when the object has no path.
    bool BuildAddressText(CKezDbServer* server, std::uint16_t serverId, const std::wstring& displayName,
                          const CUUID& uuid, std::wstring& text) const;
    // Removes uuid from the server's recent folders; false when it was not there.
    bool RemoveFromRecentFolders(std::uint16_t serverId, const CUUID& uuid);

    // ---- State ----

    bool IsAddressAvailable() const { return m_bAddressAvailable; }
    bool IsAddressFolder() const { return m_bAddressIsFolder; }
    const std::wstring& GetTypedAddress() const { return m_strTypedAddress; }
    const std::wstring& GetCurrentAddress() const { return m_strCurrentAddress; }
    // The server's recent folders, most recent first; null when it has none.
    const std::deque<CUUID>* GetRecentFolders(std::uint16_t serverId) const;
    CVToolBarComboBoxButtonAddress* GetAddressComboButton() const;
    // Going to the typed address is allowed: the combo is there, a server is logged in and
    // the combo's text is not empty.
    bool CanGoToAddress() const;

protected:
    void OnOneLevelUp();
    void OnGoToAddress();
    void OnSelChangeAddress();
    void OnUpdateOneLevelUp(CCmdUI* pCmdUI);
    void OnUpdateAddress(CCmdUI* pCmdUI);
    void OnUpdateGoToAddress(CCmdUI* pCmdUI);
    void OnDestroy();

    // The tree's selection and the list's focus; virtual so that tests can stand in for the
    // explore frame. True when the tree selected the folder; notFound tells that the folder
    // is gone.
    virtual bool SelectInTree(std::uint16_t serverId, const CUUID& folder, bool& notFound);
    virtual void SelectParentInTree();
    virtual void FocusList();

    DECLARE_MESSAGE_MAP()

private:
    // The combo button with its window; sets m_bAddressAvailable accordingly.
    CVToolBarComboBoxButtonAddress* AvailableCombo(bool needWindow);
    // Adds the text and key by sorted insertion; -1 (key deleted) when the text was there.
    int InsertSorted(CVToolBarComboBoxButtonAddress& combo, const std::wstring& text, CServerFileKey* key);
    void DeleteEntry(CVToolBarComboBoxButtonAddress& combo, int index);
    void LoadRecentFolders(CKezDbServer* server, std::uint16_t serverId, const std::wstring& displayName,
                           CVToolBarComboBoxButtonAddress& combo);
    void Remember(std::uint16_t serverId, const CUUID& uuid);
    void SelectEntry(CVToolBarComboBoxButtonAddress& combo, int index);
    void FocusCombo();
    bool IsAnyServerLoggedIn() const;

    // Per server id its folders, most recent first.
    std::map<std::uint16_t, std::deque<CUUID>> m_mapRecentFolders;
    bool m_bAddressAvailable = false;
    bool m_bAddressIsFolder = false;
    std::wstring m_strTypedAddress;
    std::wstring m_strCurrentAddress;
};
