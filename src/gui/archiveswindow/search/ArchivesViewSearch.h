#pragma once

#include "gui/controls/VTreeCtrl.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/shell/panes/ViewWithFrameBase.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

class CImageList;
class CVArchivesFrame;
class CVArchivesToolBarSearch;
class CVArchivesView;
class CVArchivesViewFilter;
class CVArchivesViewSearchResultMain;
class CVJobMessage;
struct SFilePathParts;

// The archives window's search pane (form 891, tree 3851): a tree with check boxes that
// mirrors the archive tree's folders and archive files. A search runs one free-text job per
// checked archive, at most sixteen at a time, hands the found rows to the search results
// and shows each archive's progress as an overlay. UI thread only.
class CVArchivesViewSearch : public CVViewWithMasterFrameBase<CVArchivesFrame, CVArchivesView>
{
    DECLARE_DYNCREATE(CVArchivesViewSearch)

public:
    static constexpr UINT kTemplateId = 891;
    static constexpr UINT kTreeId = 3851;
    // Archive jobs of one search queued at any time.
    static constexpr std::size_t kMaxRunningSearches = 16;
    // How long a cancellation waits before it drops the messages that arrived meanwhile.
    static constexpr DWORD kCancelWaitMs = 200;

    // Overlays of the search tree's archive items.
    enum EOverlay : UINT
    {
        kOverlayNone = 0,
        kOverlayWatched = 1,
        kOverlayInaccessible = 2,
        kOverlayDamaged = 3,
        kOverlayLoading = 4,
        kOverlaySearching = 5,
        kOverlayDone = 6,
        kOverlayCancelled = 7,
    };

    static const wchar_t* const kNoSearchTermText;
    static const wchar_t* const kNoArchiveText;
    static const wchar_t* const kOnlyCorruptText;

    // One archive of the current search: its full path and its item in this tree.
    struct SSearchEntry
    {
        std::wstring m_strPath;
        HTREEITEM m_hItem = nullptr;
    };

    CVArchivesViewSearch();
    ~CVArchivesViewSearch() override;

    CVTreeCtrlEx& GetTree() { return m_tree; }

    // --- Searching.
    // Begins a search, or, while one runs, cancels it and begins anew afterwards.
    void StartSearch();
    void BeginSearch();
    void CancelSearch();
    bool IsSearching() const { return !m_mapRunning.empty() || !m_dequePending.empty(); }
    bool IsCancelling() const { return m_bCancelling; }
    bool IsRestartPending() const { return m_bRestart; }
    std::size_t GetRunningCount() const { return m_mapRunning.size(); }
    std::size_t GetPendingCount() const { return m_dequePending.size(); }
    const std::vector<SSearchEntry>& GetSearchList() const { return m_vecSearchList; }
    const std::wstring& GetSearchText() const { return m_strSearchText; }
    // Checks the archives below the archive-tree item (none or the root: all archives).
    void CheckArchivesToSearch(HTREEITEM archiveTreeItem);
    // The archive tree clears itself: the search ends, the results are dropped.
    void StopSearch();

    // --- The mirror of the archive tree.
    void AddMirrorItem(HTREEITEM archiveTreeItem, const TVINSERTSTRUCTW& insert, const std::wstring& folderText,
                       bool watched);
    void RemoveMirrorItem(HTREEITEM archiveTreeItem);
    void SetMirrorImage(HTREEITEM archiveTreeItem, int image);
    void MirrorArchiveState(HTREEITEM archiveTreeItem, bool loading, bool failed, bool inaccessible);
    void SetMirrorText(HTREEITEM archiveTreeItem, const std::wstring& text);
    // Orders the mirrors of the folder's archives as the archive tree orders them.
    void SortMirrorItems(HTREEITEM archiveTreeFolder);
    void InitFromArchiveTree(CImageList* images);
    HTREEITEM GetMirrorItem(HTREEITEM archiveTreeItem) const;
    const std::map<HTREEITEM, HTREEITEM>& GetMirrorMap() const { return m_mapMirror; }

    UINT GetItemOverlay(HTREEITEM item) const;
    void SetItemOverlay(HTREEITEM item, UINT overlay);
    bool IsItemBold(HTREEITEM item) const;

    // The check handling of a click on the item (hit flags TVHT_...) and of the space bar.
    void OnItemClicked(HTREEITEM item, UINT hitFlags);
    void OnSpaceOnItem(HTREEITEM item);

    // One archive job message; the view deletes it.
    void HandleJobMessage(CVJobMessage* message);

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnInitialUpdate() override;
    void OnDestroy();
    void OnClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    LRESULT OnArchiveJobMessage(WPARAM wParam, LPARAM lParam);

    // The links to the rest of the archives window; null when one is missing.
    virtual CVArchivesViewFilter* GetArchiveTree();
    virtual CVArchivesToolBarSearch* GetToolBar();
    virtual void ShowMessage(const wchar_t* text);

    DECLARE_MESSAGE_MAP()

private:
    void SearchArchive(std::size_t index);
    void OnArchiveSearchDone(bool cancelled);
    // The archive's mirror item for a message, through the running set; null without one.
    HTREEITEM FindRunningItem(const SFilePathParts& archive, std::wstring* path) const;
    void MarkArchiveLoaded(HTREEITEM item, const SFilePathParts& archive);
    void ApplyLoadResult(HTREEITEM item, const SFilePathParts& archive, std::uint32_t result);
    void SetChildrenChecked(HTREEITEM parent, bool checked);
    void EraseMirror(HTREEITEM archiveTreeItem);
    CVArchivesViewSearchResultMain* GetResultView();

    CVTreeCtrlEx m_tree;
    std::map<HTREEITEM, HTREEITEM> m_mapMirror;
    std::vector<SSearchEntry> m_vecSearchList;
    std::map<std::wstring, HTREEITEM> m_mapRunning;
    std::deque<std::size_t> m_dequePending;
    std::wstring m_strSearchText;
    // The number of the current search, which its jobs carry; a cancellation moves it on.
    std::uint64_t m_ui64Search = 0;
    bool m_bRestart = false;
    bool m_bCancelling = false;
    bool m_bDestroying = false;
};
