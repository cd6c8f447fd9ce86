#pragma once

// The client view of the Tavik differences window: one tab per compared table and mode
// (differences only, or all entries), each a differences frame with both servers' entries.
// It keeps which table and mode each tab shows and whether the tab is outdated (the table
// changed on a server since its entries were fetched). UI thread.

#include "base/platform/dbcommon/UUID.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/ResizableFormView.h"
#include "gui/platform/ui/TabCtrl.h"
#include "gui/tavikdiff/TavikDiffDefs.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CVTavikDiffDifferencesFrame;

class CVTavikDiffView : public CResizableFormView
{
    DECLARE_DYNCREATE(CVTavikDiffView)

public:
    static constexpr const wchar_t* kLabelDifferencesOnly = L" (Differences only)";
    static constexpr const wchar_t* kLabelAllEntries = L" (All entries)";
    static constexpr const wchar_t* kLabelOutdated = L" (outdated!)";

    // Key: table id, differences only; all-entries tabs order before differences-only ones.
    struct SKey
    {
        CUUID tableId;
        bool differencesOnly = false;
        bool operator<(const SKey& other) const
        {
            if (differencesOnly != other.differencesOnly)
                return !differencesOnly;
            return tableId < other.tableId;
        }
    };
    struct STab
    {
        bool outdated = false;
        int tabId = -1;
    };
    // An outdated tab: table id, label up to its first "(", mode.
    struct SOutdatedTab
    {
        CUUID tableId;
        std::wstring tableName;
        bool differencesOnly = false;
    };

    CVTavikDiffView();
    ~CVTavikDiffView() override;

    // A new tab for the table and mode (an existing one is closed first); null when it cannot
    // be made.
    CVTavikDiffDifferencesFrame* GetOrCreateDifferencesFrame(const CUUID& tableId, bool differencesOnly,
                                                             const std::wstring& tableName);
    CVTavikDiffDifferencesFrame* FindDifferencesTab(const CUUID& tableId, bool differencesOnly, bool activate,
                                                    bool skipOutdated);
    bool CloseDifferencesTab(const CUUID& tableId, bool differencesOnly);
    // The table's tabs in both modes (every tab for the null UUID) marked outdated.
    void MarkOutdated(const CUUID& tableId);
    bool IsTableOutdated(const CUUID& tableId) const;
    bool CollectOutdatedTabs(std::vector<SOutdatedTab>& tabs);
    CVTavikDiffDifferencesFrame* GetDifferencesFrameAt(int index);
    int GetTabCount() const;
    // The label of the tab at the index; empty when there is none.
    std::wstring GetTabLabel(int index) const;
    // The tab shown now, -1 without tabs.
    int GetActiveTab() const;
    CTabCtrl& GetTabCtrl() { return m_tabs; }
    const std::map<SKey, STab>& GetTabMap() const { return m_tabMap; }

    void OnInitialUpdate() override;

protected:
    CVTavikDiffDifferencesFrame* AddDifferencesTab(const CUUID& tableId, bool differencesOnly,
                                                   const std::wstring& tableName);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* pDC);
    // wParam: the new active tab's index.
    LRESULT OnChangeActiveTab(WPARAM wParam, LPARAM lParam);
    void OnSelChangeTabs(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()

private:
    // The tab's index in the tab control, -1 when it has none.
    int IndexOfTab(int tabId) const;
    int TabIdAt(int index) const;
    CVTavikDiffDifferencesFrame* FrameOfTab(int tabId) const;
    bool SetTabLabel(int index, const std::wstring& label);
    void ActivateTab(int index);
    // Places the active tab's frame below the strip and hides the others.
    void PlaceTabWindows();

    CTabCtrl m_tabs;
    std::map<SKey, STab> m_tabMap;
    // Tab id: the window of its differences frame.
    std::map<int, HWND> m_tabWindows;
    int m_nextTabId = 1;
};
