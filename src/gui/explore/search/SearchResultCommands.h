#pragma once

#include "base/platform/win/WinTypes.h"
#include "gui/platform/ui/WindowDefs.h"

#include <cstdint>
#include <string>
#include <vector>

class CKezDbServer;
class CMenu;
class CRow;
class CVExploreFrame;
class CVListCtrl;
class CWnd;

namespace kez::search {

// What the commands of a search-result list need of the view that shows it.
class ISearchResultCommandsHost
{
public:
    virtual ~ISearchResultCommandsHost() = default;
    // The list of file rows; null before it exists.
    virtual CVListCtrl* GetResultList() = 0;
    // 1 to 254: the view shows one server's rows (server mode); 255 several servers; 0 not
    // bound yet.
    virtual std::uint16_t GetResultServerId() const = 0;
    // The server's display name in server mode, else null.
    virtual const std::wstring* GetResultServerName() const = 0;
    // The view: parent of the windows the commands open, target of the popup's commands.
    virtual CWnd* GetResultWindow() = 0;
    // The explore frame hosting the view; null when a link is missing.
    virtual CVExploreFrame* GetResultExploreFrame() = 0;
    // Whether the list shows large icons, and the switch between report and icon view.
    virtual bool IsResultIconView() = 0;
    virtual void SwitchResultView() = 0;
    // Gives the popup menu its bitmaps.
    virtual void DecorateResultMenu(CMenu* menu) = 0;
    // The connected server of the id; null, after telling the user, when it is gone (null
    // at once for 0 and 255).
    virtual CKezDbServer* CheckServerAvailable(std::uint16_t serverId) = 0;
};

// The popup menu of a search-result list and its commands. GUI thread only.
class CSearchResultCommands
{
public:
    explicit CSearchResultCommands(ISearchResultCommandsHost& host) : m_host(host) {}

    // Builds and shows the menu at the point (screen coordinates when inScreen, else the
    // list's client coordinates).
    void DisplayContextMenuForLcSearchResult(POINT point, bool inScreen);
    // Sets the entries of the menu's submenu 0 for the current selection.
    void PrepareContextMenuForLcSearchResult(CMenu& popup);
    // The handler of the commands 32845 to 32868 and 32935 to 32938.
    void OnPopupSearchResult(UINT commandId);

    // The command operations; startIndex is the first selected row (negative: none).
    // keywords: CRowKeyword rows of a keyword drop, not owned (empty: the dialog asks).
    void DoAssignKeywords(int startIndex, const std::vector<CRow*>& keywords);
    void DoUnassignKeywords(int startIndex);
    void DoCheckIn(int startIndex);
    void DoCheckOut(int startIndex);
    void DoLock(int startIndex);
    void DoUnlock(int startIndex);
    void DoSetAccess(int startIndex);
    void DoSetOwner(int startIndex);
    void DoDelete(int startIndex);
    void DoRestore(int startIndex);
    void DoReplaceReferences(int startIndex);
    void DoDeploy(int startIndex);
    void DoSetExpirationDate(int startIndex);
    void DoSetCreationDate(int startIndex);
    void DoCompressImages(int startIndex);
    void DoResaveWithKez(int startIndex);
    void DoForcedRemoveCorruptFile(int startIndex);
    void DoOpenContainingFolderInExplorer(int startIndex);
    void DoDisplayProperties(int startIndex);
    void DoCreateDeployTask(bool searchCriteria, int startIndex);

    // The clipboard commands of the list's keys and menu: 2 duplicate (Ctrl+C), 3 link
    // (Ctrl+X, Ctrl+Y); nothing in combined mode.
    void CopySelectionToClipboard(int headerValue);

private:
    ISearchResultCommandsHost& m_host;
};

} // namespace kez::search
