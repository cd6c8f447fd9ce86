#pragma once

#include "base/abstractdata/FilePathParts.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezdbi/VPWD.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/shell/panes/ViewWithFrameBase.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CBitmap;
class CCmdUI;
class CFMFCStatusBar;
class CMenu;
class CRowFiles;
class CVArchivesFrame;
class CVArchivesFrameInner;
class CVArchivesToolBarObjectTypesAndViewType;
class CVArchivesViewFilter;
class CVJobArchive;
class CVJobMessageArchiveFileProp;
struct SProgressWindowHandle;

// The content list of the archives window (form 537, list 1363): the objects of the archive
// tree's selected item, filled by the archive tree as the archive jobs answer. It owns the
// rows, also those the type filter hides, and keeps the passwords entered for protected
// archives while it lives (in memory only; wiped when the window goes). UI thread only,
// except the password map, which any thread may use.
class CVArchivesView : public CVViewWithFrameInnerStandardBase<CVArchivesFrameInner>,
                       public ClipboardUtility::CKezDropable
{
    DECLARE_DYNCREATE(CVArchivesView)

public:
    static constexpr UINT kTemplateId = 537;
    static constexpr UINT kListId = 1363;
    static constexpr UINT kMenuResource = 911;

    // Context-menu commands.
    static constexpr UINT kCmdDelete = 32935;
    static constexpr UINT kCmdDeleteEverywhereElse = 32936;
    static constexpr UINT kCmdShowAsIcons = 33730;
    static constexpr UINT kCmdShowProjectsAndFolders = 33731;
    static constexpr UINT kCmdOpen = 33732;
    static constexpr UINT kCmdCopy = 33733;
    static constexpr UINT kCmdExport = 33734;
    static constexpr UINT kCmdUnused = 33735;
    static constexpr UINT kCmdProperties = 33736;
    static constexpr UINT kCmdToggleSearchPane = 33395;
    // The list's Delete-key notification code.
    static constexpr UINT kNotifyDeleteKey = 32935;

    // The toolbar's type filter that admits every object type.
    static constexpr std::uint16_t kTypeFilterAll = 4;
    // Status pane 0's colour for archive errors.
    static constexpr COLORREF kErrorColor = 255;
    // The large images every fill starts with.
    static constexpr int kLargeImagesFixed = 6;
    // The registry key of the column layout below a layout section.
    static constexpr const wchar_t* kListSettingsKey = L"archives\\listcontrols\\main";

    CVArchivesView();
    ~CVArchivesView() override;

    // --- The fill interface of the archive tree.
    void ClearContent();
    bool SetShownTreeItem(HTREEITEM item);
    bool BeginFill(HTREEITEM item, std::uint64_t expectedRows, const CUUID* select);
    // Takes the row over.
    bool AddRow(CRowFiles* row);
    bool EndFill();
    void ShowArchiveError(const SFilePathParts& archive, bool cannotBeAccessed);
    void SetStatusText(const std::wstring& text);
    // The status line once a load's progress has ended: the shown list's count, else nothing.
    void EndProgressText();
    // Selects the listed object of the UUID alone and shows it; while a fill runs, the object
    // is selected when its row arrives. False when it is not in the list.
    bool SelectObject(const CUUID& uuid);
    void ApplyDisplayFilter();
    void SetViewTypeFromToolBar(bool forToolBarButton);
    void LoadListLayout(const std::wstring& section);
    void SaveListLayout(const std::wstring& section);
    std::uint32_t GetShownItemKind();

    // "The archive '<path>' cannot be accessed!" or "... is corrupt!".
    static std::wstring FormatArchiveErrorText(const std::wstring& archivePath, bool cannotBeAccessed);
    // "Properties for '<name>' in archive '<path>'"; the name is "content" for several rows.
    static std::wstring FormatPropertiesTitle(const std::vector<const CRowFiles*>& rows,
                                              const std::wstring& archivePath);

    // --- The passwords of protected archives, by full path (compared exactly).
    void SetArchivePassword(const std::wstring& archivePath, const CVPWD& password);
    bool GetArchivePassword(const std::wstring& archivePath, CVPWD& password) const;
    bool HasArchivePassword(const std::wstring& archivePath) const;
    // Clears every remembered password and forgets the paths.
    void WipeArchivePasswords();
    // Runs action on the content list that lives now (the one created last); false, and
    // nothing run, while none does. Any thread; the list stays while action runs.
    static bool WithLiveView(const std::function<void(CVArchivesView&)>& action);

    // --- The object operations (context menu, keys, double click).
    // Sets the states of the context menu's popup for the selection and the clipboard.
    void PrepareContextMenu(CMenu& popup);
    void ExecuteCommand(UINT id);
    void OpenRow(const CRowFiles* row);
    void CopyOrDragSelection(bool drag);
    void DeleteSelected();
    void DeleteEverywhereElse();
    void ShowPropertiesOfRows(const std::vector<const CRowFiles*>& rows);
    void ShowPropertiesOfRow(const CRowFiles* row);
    // The result of the folder-link request of DeleteEverywhereElse.
    void OnFileLinksReceived(const CVJobMessageArchiveFileProp& result);
    // Whether the clipboard holds server objects to export into the shown archive; the
    // archive's file name in *archiveFileName.
    bool CanExportClipboard(std::wstring* archiveFileName = nullptr);

    CVListCtrl& GetList() { return m_list; }
    // The archive tree of the window; null without it.
    CVArchivesViewFilter* GetFilterView() { return GetViewFilter(); }
    HTREEITEM GetShownTreeItem() const { return m_hShownItem; }
    const std::wstring& GetArchivePath() const { return m_strArchivePath; }
    const std::deque<CRowFiles*>& GetStoredRows() const { return m_dequeRows; }
    std::uint64_t GetProjectCount() const { return m_ui64Projects; }
    std::uint64_t GetFolderCount() const { return m_ui64Folders; }
    std::uint64_t GetObjectCount() const { return m_ui64Objects; }
    std::uint64_t GetExpectedCount() const { return m_ui64Expected; }
    bool IsShowingFolders() const { return m_ucShowFolders != 0; }
    std::uint16_t GetTypeFilter() const { return m_usTypeFilter; }
    bool IsLinksBusy() const { return m_bLinksBusy; }
    CImageList& GetLargeImageList() { return m_ilLarge; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void OnInitialUpdate() override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    void OnContextMenu(CWnd* pWnd, CPoint point);
    void OnCommandRange(UINT id);
    void OnToggleSearchPane();
    void OnUpdateMenuCommand(CCmdUI* pCmdUI);
    void OnListDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    void OnListBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    void OnListDeleteKey(NMHDR* pNMHDR, LRESULT* pResult);
    LRESULT OnArchiveJobMessage(WPARAM wParam, LPARAM lParam);

    // The links to the rest of the archives window, each null (or false) without it.
    virtual CVArchivesFrame* GetArchivesFrame();
    virtual CFMFCStatusBar* GetStatusBar();
    virtual CVArchivesToolBarObjectTypesAndViewType* GetObjectTypeToolBar();
    virtual CVArchivesViewFilter* GetViewFilter();
    // The archive at or above the tree item.
    virtual bool ResolveArchivePath(HTREEITEM item, SFilePathParts& archive);
    virtual std::uint32_t GetItemKind(HTREEITEM item);
    virtual void SelectFolderInTree(const CUUID& folder);
    virtual bool QueueArchiveJob(const CVJobArchive& job);

    DECLARE_MESSAGE_MAP()

private:
    void DefineColumns();
    void BuildLargeImageList();
    void TrimLargeImageList();
    void DeleteStoredRows();
    bool ListRow(CRowFiles* row);
    // Whether the show-folders flag and type filter admit a row of the type.
    static bool Admits(std::uint16_t type, bool showFolders, std::uint16_t typeFilter);
    void CountRow(std::uint16_t type, int delta);
    void UpdateCountText();
    void ShowFirstRows();
    void SetStatusPane(int pane, const std::wstring& text);
    void SetStatusPaneColor(int pane, COLORREF color, bool useDefault);
    void RemoveProgressBar();
    void ShowBusyWindow(const std::wstring& text);
    void HideBusyWindow();
    std::vector<const CRowFiles*> SelectedRows() const;
    bool ListHasFocus(HWND target) const;
    void ShowContextMenuAt(CPoint screenPoint);
    void AppendPaneEntries(CMenu& popup);
    bool ToggleListView(bool* nowIconView);
    void RegisterLiveView(bool live);

    CVListCtrl m_list;
    std::deque<CRowFiles*> m_dequeRows;
    HTREEITEM m_hShownItem = nullptr;
    SFilePathParts m_archiveParts;
    std::wstring m_strArchivePath;
    // The process-wide copy of the path that the rows' column 26 refers to.
    const std::wstring* m_pRowPath = nullptr;
    CUUID m_uuidToSelect;
    CRowFiles* m_pRowToSelect = nullptr;
    std::uint64_t m_ui64Projects = 0;
    std::uint64_t m_ui64Folders = 0;
    std::uint64_t m_ui64Objects = 0;
    std::uint64_t m_ui64Expected = 0;
    bool m_bProgressShown = false;
    bool m_bFilling = false;
    // The first rows of a fill were drawn while the list does not redraw.
    bool m_bFirstRowsShown = false;
    std::uint8_t m_ucShowFolders = 1;
    std::uint16_t m_usTypeFilter = kTypeFilterAll;
    CImageList m_ilLarge;
    // The bitmaps beside context-menu entries, by command.
    std::map<UINT, std::unique_ptr<CBitmap>> m_mapMenuBitmaps;
    bool m_bTrackingMenu = false;

    // Archive path -> password; the export thread writes it too.
    mutable std::mutex m_csPasswords;
    std::map<std::wstring, CVPWD> m_mapPasswords;

    bool m_bLinksBusy = false;
    std::map<CUUID, bool> m_mapSelectedFolders;
    SProgressWindowHandle* m_pBusyWindow = nullptr;
};
