#pragma once

#include "base/abstractdata/RowForVListCtrl.h"
#include "base/abstractdata/VListCtrlColumn.h"
#include "gui/controls/VListCtrlKeyIndex.h"
#include "gui/controls/VListCtrlSortJob.h"
#include "gui/controls/VListCtrlSortKey.h"
#include "gui/platform/ui/ListCtrl.h"
#include "gui/platform/ui/Menu.h"

#include <QTableView>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

// One colour-removal request of CVListCtrl::SyncRowsByKey: with colour A equal to colour
// B that colour goes from every column and the whole row; otherwise colour A from the
// columns and colour B from the whole-row entry.
struct SVListCtrlColorRemovalRequest
{
    bool m_bEnabled = false;
    COLORREF m_crColorA = 0;
    COLORREF m_crColorB = 0;
};

// The list control of every list: an owner-data list whose rows live in the control's
// row store as CRowForVListCtrl pointers. The window knows only the item count; a
// cell's text and images are made from the row's value when the cell is painted,
// through the column definitions' texters. Used on the GUI thread only.
class QObject;

class CVListCtrl : public CListCtrl
{
public:
    // Column definitions are referred to by pointer from the maps below, so the vector
    // never grows past the capacity reserved at construction.
    static constexpr std::size_t kMaxColumns = 300;
    static constexpr std::uint32_t kColumnNotDisplayed = 0xFFFFFFFF;
    // The identifier field of a check-count notification that concerns several rows.
    static constexpr UINT_PTR kNotifyManyRows = 0xFFFFFFFF;

    using ColumnDefinitions = std::vector<std::pair<std::int32_t, SVListCtrlColumn>>;
    using ColumnMap = std::map<std::int32_t, SVListCtrlColumn*>;
    using ColumnSet = std::set<std::int32_t>;
    using Rows = std::deque<CRowForVListCtrl*>;
    // Key mode 1 enters each row here under its key text.
    using KeyMap = CVListCtrlKeyIndex;
    using SyncRows = std::map<std::wstring, CRow*>;

    enum EUniqueKeyMode : std::uint32_t
    {
        eKeyModePlain = 0,
        eKeyModeUnique = 1,
    };

    using SColorRemovalRequest = SVListCtrlColorRemovalRequest;

    explicit CVListCtrl(bool ownsRows = true);
    ~CVListCtrl() override;
    CVListCtrl(const CVListCtrl&) = delete;
    CVListCtrl& operator=(const CVListCtrl&) = delete;

    // Called when the window is created; sets colours and appearance flags.
    virtual void InitializeAppearance(bool unused = false);

    // ---- Column definitions ----

    // More than kMaxColumns definitions change nothing.
    void SetColumns(const ColumnDefinitions& columns);
    // Reports a fatal error and adds nothing once kMaxColumns definitions exist.
    void AddColumn(std::int32_t id, const SVListCtrlColumn& column);
    void ResetColumns();
    void ClearColumns();
    void AddToColumnSet(std::int32_t id);
    void AddColumnSet(const ColumnSet& columnSet);
    const ColumnDefinitions& GetColumnDefinitions() const { return m_vecColumns; }
    const ColumnMap& GetDefinedColumns() const { return m_mapDefinedColumns; }
    const ColumnMap& GetDisplayedColumns() const { return m_mapDisplayedColumns; }
    const ColumnSet& GetColumnSet() const { return m_setColumnSet; }
    const std::vector<ColumnSet>& GetColumnSets() const { return m_vecColumnSets; }

    // ---- Displayed columns ----

    void DisplayColumn(std::int32_t id, bool computeWidth);
    void DisplayColumns(const ColumnSet& ids, bool computeWidth);
    void DisplayAllColumns();
    void ShowColumn(std::int32_t id, bool all);
    void ShowHiddenColumn(std::int32_t id);
    void HideColumn(std::int32_t id);
    void RemoveColumn(std::int32_t id);
    void RemoveAllColumns();
    void SetColumnName(std::int32_t id, const std::wstring& name);
    void CopyColumnLayoutFrom(const CVListCtrl& other);
    // columnIndex -1: every list column; -2: every one with a spare column so the last is
    // not stretched.
    void AutoSizeColumns(int columnIndex = -1, bool stopDrawing = true, bool skipHidden = true);
    // While no width was chosen or loaded: widens the columns that the first page's texts,
    // changed since the rows were shown, no longer fit (up to half the list); narrows none.
    void WidenColumnsToFirstRows();

    SVListCtrlColumn* GetColumn(std::int32_t id) const;
    using CListCtrl::GetColumn;
    // Number of list columns (header items).
    int GetColumnCount() const;
    // 0 for an index that does not exist.
    std::int32_t GetColumnIdAt(int index) const;
    // kColumnNotDisplayed when the column has no list column.
    std::uint32_t GetColumnIndexById(std::int32_t id) const;
    bool IsColumnDisplayed(std::int32_t id) const;
    // The list column's width, or 0 without one.
    int GetColumnWidthById(std::int32_t id) const;

    // Until the user sets the widths (also through a layout saved with them), the displayed
    // columns show their headers whole and take the widths that fit their header and the
    // texts of the first page of rows once the list shows rows, each at most half the list's
    // width. Off for lists whose columns follow another's.
    void SetFitColumnsToFirstRows(bool fit) { m_bFitColumnsPending = fit; }
    bool IsFitColumnsToFirstRowsPending() const { return m_bFitColumnsPending; }

    std::uint32_t GetMinimumColumnWidth() const { return m_uiMinColumnWidth; }
    void SetMinimumColumnWidth(std::uint32_t width) { m_uiMinColumnWidth = width; }

    // ---- Row store ----

    // The item count of rows stored without updating it; those the list first shows fit
    // the columns as rows added with the count do.
    BOOL SetItemCountEx(int iCount, DWORD dwFlags = LVSICF_NOINVALIDATEALL);
    void SetItemCount(int nItems) { SetItemCountEx(nItems, 0); }

    // Null when the row was not inserted; the caller then keeps it.
    CRowForVListCtrl* InsertRow(CRowForVListCtrl* row, bool updateCount = true, bool allowScroll = false,
                                bool invalidateAll = false, bool append = true, std::uint64_t position = 0,
                                std::int64_t* outIndex = nullptr, bool selectNewRow = false,
                                bool deselectOthers = false);
    bool AddRow(CRowForVListCtrl* row, bool updateCount = true, bool allowScroll = false, bool invalidateAll = false,
                bool selectNewRow = false, bool deselectOthers = false);
    // Adds a clone of row; null when the clone is no list row or was refused.
    CRowForVListCtrl* AddRowCopy(const CRow& row, bool updateCount = true, bool allowScroll = false,
                                 bool invalidateAll = false, bool selectNewRow = false, bool deselectOthers = false);
    // True only when every row was inserted; refused rows stay with the caller.
    bool AddRows(const Rows& rows, bool updateCount = true, bool allowScroll = true, bool invalidateAll = false);
    // Inserts the row where sorting the rows again would put it: between the fixed top and
    // bottom rows, after the rows that tie with it under the sort keys (before the fixed
    // bottom rows without keys). Rows out of order (a key's value changed since the last sort)
    // are sorted again with it. The selection stays with its rows and nobody is told of it;
    // the visible rows from the new one on are redrawn. Null when the row was not inserted
    // (the caller keeps it).
    CRowForVListCtrl* InsertRowSorted(CRowForVListCtrl* row, std::int64_t* outIndex = nullptr);
    // Replaces the rows without deleting the previous ones.
    void SetRows(const Rows& rows, bool redraw = true, bool stopDrawing = true);

    bool DeleteRowAt(std::uint64_t index, bool updateCount = true, bool allowScroll = false,
                     bool redrawMovedRows = true, bool* wasChecked = nullptr);
    bool DeleteRowByPointer(const CRowForVListCtrl* row, bool updateCount = true, bool allowScroll = false,
                            bool redrawMovedRows = true, bool* wasChecked = nullptr);
    bool DeleteMatchingRow(const CRow& row, bool updateCount = true, bool allowScroll = false,
                           bool redrawMovedRows = true);
    void DeleteRowsAt(const std::set<std::uint64_t>& indices, bool redraw = true, bool stopDrawing = true);
    void DeleteSelectedRows(bool redraw = true, bool stopDrawing = true);
    // keepRows true leaves the rows to the caller even when the control owns them.
    void DeleteAllRows(bool redraw = true, bool stopDrawing = true, const bool* keepRows = nullptr);

    // The map owns its rows and is emptied.
    void SyncRowsByKey(SyncRows& rows, bool deleteMissing, bool updateValues, bool forceResort,
                       const SColorRemovalRequest& backgroundRemoval = SColorRemovalRequest(),
                       const SColorRemovalRequest& textRemoval = SColorRemovalRequest());

    void SetUniqueKeyMode(std::uint32_t mode);
    std::uint32_t GetUniqueKeyMode() const { return m_uiKeyMode; }

    std::size_t GetRowCount() const { return m_dequeRows.size(); }
    const Rows& GetRows() const { return m_dequeRows; }
    const KeyMap& GetKeyMap() const { return m_mapKeys; }
    CRowForVListCtrl* GetRowAt(std::uint64_t index) const;
    CRowForVListCtrl* FindRowByKey(const std::wstring& key) const;
    CRowForVListCtrl* FindMatchingRow(const CRow& row) const;
    CRowForVListCtrl* FindMatchingRowByKey(const CRow& row, const CUniqueKeyOfRow& key, bool visibleOnly = false) const;
    bool FindRowIndexByPointer(const CRowForVListCtrl* row, std::uint64_t& index, bool visibleOnly = false) const;
    bool FindMatchingRowIndex(const CRow& row, std::uint64_t& index, bool visibleOnly = false) const;
    bool FindMatchingRowIndexByKey(const CRow& row, const CUniqueKeyOfRow& key, std::uint64_t& index,
                                   bool visibleOnly = false) const;
    // Whether a partial deletion by SyncRowsByKey calls for sorting again: not when every
    // sort key lies in the column set, or when some column set leads the keys.
    static bool NeedsResortAfterDeletion(const std::vector<SVListCtrlSortKey>& keys, const ColumnSet& columnSet,
                                         const std::vector<ColumnSet>& columnSets);
    // Measured once from the first row and cached; 0 while the list is empty.
    std::uint32_t GetRowHeight();

    bool OwnsRows() const { return m_bOwnsRows; }
    // A list that shows another list's rows never deletes them; set while it holds none.
    void SetOwnsRows(bool owns) { m_bOwnsRows = owns; }
    std::uint32_t GetCheckedCount() const { return m_uiCheckedCount; }

    // The row lock: held around each display request, and by owners whose rows are
    // written on other threads (a critical section, so the GUI thread may nest it).
    std::recursive_mutex& GetRowLock() { return m_RowLock; }
    void LockRowsForPaint() override;
    void UnlockRowsForPaint() override;

    // ---- Notification codes (0: not sent) ----

    void SetNotifyCheckCountChanged(UINT code) { m_uiNotifyCheckCountChanged = code; }
    void SetNotifyDeleteKey(UINT code) { m_uiNotifyDeleteKey = code; }
    void SetNotifyHScroll(UINT code) { m_uiNotifyHScroll = code; }
    void SetNotifyVScroll(UINT code) { m_uiNotifyVScroll = code; }
    void SetNotifyBeforeSort(UINT code) { m_uiNotifyBeforeSort = code; }
    void SetNotifyAfterSort(UINT code) { m_uiNotifyAfterSort = code; }
    void SetNotifyColumnWidthChanged(UINT code) { m_uiNotifyColumnWidthChanged = code; }
    void SetNotifyToolTipShown(UINT code) { m_uiNotifyToolTipShown = code; }
    void SetNotifyToolTipText(UINT code) { m_uiNotifyToolTipText = code; }
    UINT GetNotifyCheckCountChanged() const { return m_uiNotifyCheckCountChanged; }
    UINT GetNotifyDeleteKey() const { return m_uiNotifyDeleteKey; }
    UINT GetNotifyHScroll() const { return m_uiNotifyHScroll; }
    UINT GetNotifyVScroll() const { return m_uiNotifyVScroll; }
    UINT GetNotifyBeforeSort() const { return m_uiNotifyBeforeSort; }
    UINT GetNotifyAfterSort() const { return m_uiNotifyAfterSort; }
    UINT GetNotifyColumnWidthChanged() const { return m_uiNotifyColumnWidthChanged; }
    UINT GetNotifyToolTipShown() const { return m_uiNotifyToolTipShown; }
    UINT GetNotifyToolTipText() const { return m_uiNotifyToolTipText; }
    void SetCheckNotificationPerRow(bool perRow) { m_bCheckNotificationPerRow = perRow; }
    bool GetCheckNotificationPerRow() const { return m_bCheckNotificationPerRow; }

    // ---- Plain settings ----

    void SetSortOnHeaderClick(bool sort) { m_bSortOnHeaderClick = sort; }
    bool GetSortOnHeaderClick() const { return m_bSortOnHeaderClick; }
    void SetSelectionEnabled(bool enabled) { m_bSelectionEnabled = enabled; }
    bool IsSelectionEnabled() const { return m_bSelectionEnabled; }
    void SetSyncHorizontalScrolling(bool sync) { m_bSyncHorizontalScrolling = sync; }
    bool GetSyncHorizontalScrolling() const { return m_bSyncHorizontalScrolling; }
    void SetNumberSortKeys(bool number) { m_bNumberSortKeys = number; }
    bool GetNumberSortKeys() const { return m_bNumberSortKeys; }
    void SetSortKeySuffix(const std::wstring& suffix) { m_strSortKeySuffix = suffix; }
    const std::wstring& GetSortKeySuffix() const { return m_strSortKeySuffix; }
    void SetFixedTopRows(std::uint64_t rows) { m_ui64FixedTopRows = rows; }
    std::uint64_t GetFixedTopRows() const { return m_ui64FixedTopRows; }
    void SetFixedBottomRows(std::uint64_t rows) { m_ui64FixedBottomRows = rows; }
    std::uint64_t GetFixedBottomRows() const { return m_ui64FixedBottomRows; }
    void SetShadeSortColumn(bool shade) { m_bShadeSortColumn = shade; }
    bool GetShadeSortColumn() const { return m_bShadeSortColumn; }
    void SetShadeAlternateRows(bool shade) { m_bShadeAlternateRows = shade; }
    bool GetShadeAlternateRows() const { return m_bShadeAlternateRows; }
    void SetShadeAmount(std::uint32_t amount) { m_uiShadeAmount = amount; }
    std::uint32_t GetShadeAmount() const { return m_uiShadeAmount; }
    void EnableCellToolTips(bool enable) { m_bCellToolTips = enable; }
    void EnableHeaderToolTips(bool enable) { m_bHeaderToolTips = enable; }
    const std::vector<SVListCtrlSortKey>& GetSortKeys() const { return m_vecSortKeys; }

    // ---- Members of the sorting, selection and appearance parts this part calls ----

    bool Sort(bool waitCursor = true);
    // A sort of the sorted range off this thread, for the large lists a load fills. Start
    // reads the rows' values into keys here in steps of a few milliseconds, each step posting
    // message with wParam and lParam to window for the next; a thread then orders the keys
    // alone, touching no row, and posts the same message. The window answers each message with
    // Continue, which takes the next step, or puts the rows in that order as Sort does, or sorts
    // them itself when rows entered, left or moved meanwhile (or a value gives no key): eDone;
    // eRunning while steps or the thread remain; eNone when no background sort runs. Start is
    // false (nothing started) when a key's column gives no keys or Sort would do nothing.
    // Cancel waits for the thread, keeping the rows as they are.
    enum class EBackgroundSort
    {
        eNone,
        eRunning,
        eDone,
    };
    bool StartBackgroundSort(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool IsBackgroundSortRunning() const { return m_pBackgroundSort != nullptr; }
    EBackgroundSort ContinueBackgroundSort();
    // How long a step of reading the keys may take (8 ms); the previous budget.
    static std::chrono::steady_clock::duration SetBackgroundSortStepBudget(std::chrono::steady_clock::duration budget);
    void CancelBackgroundSort();
    // The sort keys against the column definitions; the orderings stay the definitions'.
    std::vector<SVListCtrlResolvedSortKey> ResolveSortKeys() const;
    // Orders the rows stably by the keys. With keysOnly nothing changes, and the answer is
    // false, unless every key's column gives precomputed keys: the comparisons then call no
    // ordering, so any thread may sort rows that it alone holds.
    static bool SortRowsByKeys(std::vector<CRowForVListCtrl*>& rows, const std::vector<SVListCtrlResolvedSortKey>& keys,
                               bool keysOnly);
    // Whether a comes before b under the keys, as SortRowsByKeys orders them.
    static bool IsRowBefore(const CRowForVListCtrl& a, const CRowForVListCtrl& b,
                            const std::vector<SVListCtrlResolvedSortKey>& keys);
    // The rows between the fixed top and bottom ones: [first, end).
    void GetSortedRange(std::uint64_t& first, std::uint64_t& end) const;
    // Whether the rows between the fixed ones are in order under the keys.
    bool AreRowsInOrder(const std::vector<SVListCtrlResolvedSortKey>& keys) const;
    // The first index in [first, end) whose row the row comes before, end when none: the
    // rows there must be in order under the keys.
    std::uint64_t FindUpperBound(const CRowForVListCtrl& row, const std::vector<SVListCtrlResolvedSortKey>& keys,
                                 std::uint64_t first, std::uint64_t end) const;
    // Changes whenever rows enter, leave or move in the row store.
    std::uint64_t GetRowsStamp() const { return m_ui64RowsStamp; }
    void UpdateHeaderSortMarks();
    void ClearHeaderSortMarks();
    bool GetVisibleRange(std::uint64_t& first, std::uint64_t& last) const;
    bool SelectRowAt(std::uint64_t index, bool deselectOthers, bool ensureVisible);
    void SelectRows(std::set<const CRowForVListCtrl*>& rows, bool clearSet);
    void DeselectAllRows(std::set<const CRowForVListCtrl*>* rows = nullptr);
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    BOOL OnReflectedNotify(NMHDR* pNMHDR, LRESULT* pResult) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // Answers the list's display request for one cell.
    void OnGetDispInfo(NMLVDISPINFO& info);
    // WM_NOTIFY to the parent with the list as sender; a code of 0 sends nothing. hdr
    // may be a larger record that starts with an NMHDR.
    LRESULT NotifyParent(UINT code, UINT_PTR idFrom, WPARAM wParam = 0, NMHDR* hdr = nullptr) const;
    void NotifyCheckCountChanged(UINT_PTR idFrom) const;

    // Drawing of the list window, as WM_SETREDRAW stops and resumes it.
    void StopDrawing();
    void ResumeDrawing();
    void InvalidateList();

private:
    void RebuildDefinedColumns();
    int TextWidth(const std::wstring& text) const;
    int ClientWidth() const;
    void SetListColumnWidth(int index, int width, SVListCtrlColumn* definition);
    // The width that makes the column end at the client area's right edge; at least its name's.
    int FillWidth(int index, const SVListCtrlColumn& definition) const;
    // Columns displayed to fill the client area take its width again after a resize.
    void FitFillColumns();
    // A column's name with the header's margins.
    int NameWidth(const SVListCtrlColumn& definition) const;
    // Sizes the list columns first to last to their header texts (with the sort mark) and
    // the cells of the rows on the page, at least the minimum column width. A spare column
    // keeps the last from stretching to the client width. A maxWidth above 0 bounds them
    // (never below the header text) and leaves the fill columns alone.
    void FitColumns(int first, int last, bool skipHidden, bool spare, int maxWidth, bool widenOnly = false);
    // The pending fit of the columns, once the list shows rows in its report view.
    void FitColumnsToFirstRows();
    // One fit of the columns after the events at hand, as the view lays out its client area.
    void QueueColumnFits();
    bool IsSortKey(std::int32_t id) const;
    void EraseSortKey(std::int32_t id);
    void SetItemCountFromRows(bool invalidateAll, bool allowScroll);
    bool EnterKey(CRowForVListCtrl* row);
    // EnterKey for a whole set at once, in row order (a key already entered, also by an
    // earlier row of the set, is not); whether each row was entered. Null rows are not.
    std::vector<std::uint8_t> EnterKeys(const std::vector<CRowForVListCtrl*>& rows);
    // Deletes the rows at the indices (those beyond the rows are skipped) and their items,
    // keeping the selection of the others by row; whether fewer items are selected now.
    // The item count follows; the check count changes without a notification.
    bool DeleteRowRuns(const std::set<std::uint64_t>& indices);
    // One LVN_ITEMCHANGED for every item, as after deselecting rows.
    void NotifySelectionShrank();
    void RememberSelection(std::set<const CRowForVListCtrl*>& selection);
    void RestoreSelection(std::set<const CRowForVListCtrl*>& selection);
    void OnViewScrolled(bool horizontal);

protected:
    // Column definitions: capacity kMaxColumns, in definition order.
    ColumnDefinitions m_vecColumns;
    ColumnMap m_mapDefinedColumns;
    ColumnMap m_mapDisplayedColumns;
    std::vector<SVListCtrlSortKey> m_vecSortKeys;
    ColumnSet m_setColumnSet;
    std::set<std::int32_t> m_setFillColumns;
    // The receiver of the fits queued after a resize or a show; they go with the list.
    std::unique_ptr<QObject> m_pFitContext;
    bool m_bFitQueued = false;
    // Columns fit their texts while no width was chosen: the first page of each fill from
    // empty, the first fit exactly, later ones widening only.
    bool m_bFitColumnsPending = true;
    bool m_bFitDue = true;
    bool m_bColumnsFitted = false;
    std::vector<ColumnSet> m_vecColumnSets;
    bool m_bOwnsRows;
    bool m_bNumberSortKeys = true;
    std::wstring m_strSortKeySuffix = L" (%ld)";
    bool m_bShadeSortColumn = true;
    bool m_bShadeAlternateRows = true;
    std::uint32_t m_uiShadeAmount = 8;
    std::unique_ptr<CMenu> m_pHeaderMenu;
    Rows m_dequeRows;
    KeyMap m_mapKeys;
    std::uint32_t m_uiKeyMode = eKeyModeUnique;
    bool m_bSortOnHeaderClick = true;
    bool m_bSelectionEnabled = true;
    std::int32_t m_iDropHighlight = -1;
    std::uint32_t m_uiCheckedCount = 0;
    UINT m_uiNotifyCheckCountChanged = 0;
    UINT m_uiNotifyDeleteKey = 0;
    UINT m_uiNotifyHScroll = 0;
    UINT m_uiNotifyVScroll = 0;
    UINT m_uiNotifyBeforeSort = 0;
    UINT m_uiNotifyAfterSort = 0;
    UINT m_uiNotifyColumnWidthChanged = 0;
    UINT m_uiNotifyToolTipShown = 0;
    UINT m_uiNotifyToolTipText = 0;
    bool m_bCheckNotificationPerRow = false;
    bool m_bSyncHorizontalScrolling = true;
    bool m_bCellToolTips = false;
    bool m_bHeaderToolTips = false;
    std::int32_t m_iLastToolRow = -1;
    std::int32_t m_iLastToolColumn = -1;
    std::unique_ptr<wchar_t[]> m_pToolTipText;
    HBITMAP m_hAscendingImage = nullptr;
    HBITMAP m_hDescendingImage = nullptr;
    std::uint64_t m_ui64FixedTopRows = 0;
    std::uint64_t m_ui64FixedBottomRows = 0;
    std::uint32_t m_uiMinColumnWidth = 10;
    std::uint32_t m_uiRowHeight = 0;
    bool m_bRangeSelectionGuard = false;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_vecSelectedRanges;
    bool m_bUseTheme = true;
    bool m_bExplorerThemeInReportView = true;
    bool m_bExplorerThemeInIconView = true;
    bool m_bDoubleBufferInReportView = true;
    bool m_bDoubleBufferInIconView = true;
    bool m_bAppearanceInitialized = false;

    std::uint64_t m_ui64RowsStamp = 0;

private:
    // Whether Sort has anything to do: sort keys and two rows at least between the fixed ones.
    bool CanSort() const;
    // Puts the sorted range in the order order gives it, keeping the selection, and redraws.
    void ReorderSortedRange(const std::function<void(std::vector<CRowForVListCtrl*>&)>& order, bool waitCursor);
    // The background sort's rows taken again and its keys begun; its next step of keys, which
    // sorts here when a value gives no key and sortWithoutKeys is set.
    bool BeginBackgroundSortKeys(SVListCtrlBackgroundSort& sort);
    // Whether rows entered, left or moved since the sort's rows were taken.
    bool HaveRowsMovedSince(const SVListCtrlBackgroundSort& sort) const;
    EBackgroundSort StepBackgroundSort(bool sortWithoutKeys);
    std::unique_ptr<SVListCtrlBackgroundSort> m_pBackgroundSort;

    friend class CVListCtrlRowSync;
    std::recursive_mutex m_RowLock;

    // --- appear: begin
public:
    // What the parent gets with the tool-tip-shown and tool-tip-text codes; idFrom and
    // wParam are the control's dialog id, row -1 stands for a header tool.
    struct SToolTipShown
    {
        NMHDR hdr;
        std::int64_t m_i64Row = -1;
        std::int32_t m_iColumnId = 0;
        HWND m_hToolTip = nullptr;
    };
    struct SToolTipText
    {
        NMHDR hdr;
        std::int64_t m_i64Row = -1;
        std::int32_t m_iColumnId = 0;
        std::wstring m_strText;
    };

    // Menu commands of the column menu; the per-column ones add the list column index
    // (remove, hide) or the definition index (display).
    static constexpr UINT kCmdRemoveAllOptional = 1;
    static constexpr UINT kCmdDisplayAll = 3;
    static constexpr UINT kCmdSizeAllVisible = 4;
    static constexpr UINT kCmdSizeAllWithSpare = 5;
    static constexpr UINT kCmdToggleSyncHScroll = 6;
    static constexpr UINT kCmdRemoveFirst = 100;
    static constexpr UINT kCmdHideFirst = 400;
    static constexpr UINT kCmdDisplayFirst = 700;
    static constexpr UINT kCmdLast = 1000;

    static inline COLORREF s_crDefaultBkColor = 0xF7F7F7;
    static inline COLORREF s_crDefaultTextBkColor = 0xF7F7F7;
    static inline COLORREF s_crDefaultTextColor = 0x000000;

    // Each answers whether the value changed, the previous one in *oldValue.
    static bool SetDefaultUseTheme(bool value, bool* oldValue = nullptr);
    static bool SetDefaultExplorerThemeInReportView(bool value, bool* oldValue = nullptr);
    static bool SetDefaultExplorerThemeInIconView(bool value, bool* oldValue = nullptr);
    static bool SetDefaultDoubleBufferInReportView(bool value, bool* oldValue = nullptr);
    static bool SetDefaultDoubleBufferInIconView(bool value, bool* oldValue = nullptr);
    bool SetUseTheme(bool value, bool* oldValue = nullptr);
    bool SetExplorerThemeInReportView(bool value, bool* oldValue = nullptr);
    bool SetExplorerThemeInIconView(bool value, bool* oldValue = nullptr);
    bool SetDoubleBufferInReportView(bool value, bool* oldValue = nullptr);
    bool SetDoubleBufferInIconView(bool value, bool* oldValue = nullptr);
    bool IsAppearanceInitialized() const { return m_bAppearanceInitialized; }
    bool IsDoubleBuffered() const { return (GetExtendedStyle() & LVS_EX_DOUBLEBUFFER) != 0; }

    // The view style (LVS_ICON ... LVS_LIST) the window shows, which the theme rule, the
    // custom draw, the display requests and the drag image follow.
    DWORD GetViewStyle() const { return GetListStyle() & LVS_TYPEMASK; }
    bool SetReportView(bool report, bool recomputeFrame);
    bool ToggleReportView(bool* nowIconView = nullptr);

    // maxWidth negative: 300.
    void EnableCellToolTips(bool cells, bool header, int maxWidth);
    int GetToolTipMaxWidth() const { return m_iToolTipMaxWidth; }
    // The text the last tool-tip request was given.
    const wchar_t* GetToolTipText() const { return m_pToolTipText.get(); }

    // A new image list the caller deletes, or null; maxRows 0 takes every selected row.
    CImageList* CreateDragImageOfSelection(CPoint* hotSpot = nullptr, std::uint32_t maxRows = 0);

    static COLORREF DarkenColor(COLORREF color, std::uint32_t amount);
    // The colours of one cell, by row index and list column index, as custom draw gives them.
    bool GetCellColors(std::uint64_t row, int columnIndex, COLORREF& text, COLORREF& background);
    // The answer to the list's NM_CUSTOMDRAW.
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW& draw);
    BOOL OnToolTipNeedText(NMTTDISPINFOW& info);

    // Builds the column menu for a point in header coordinates; the control keeps it
    // until the next one. Null when the point is outside the header.
    CMenu* BuildColumnMenu(CPoint headerPoint);
    CMenu* GetColumnMenu() const { return m_pHeaderMenu.get(); }
    // Commands 0 ... 1000 of the column menu; false for another id.
    bool OnColumnCommand(UINT id);

    // The layout below HKEY_CURRENT_USER\key[\subKey].
    bool SaveSettingsToRegistry(const std::wstring& key, const std::wstring& subKey);
    bool LoadSettingsFromRegistry(const std::wstring& key, const std::wstring& subKey);

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // Keeps the column menu's items enabled while it shows, the mandatory columns'
    // remove entries grayed.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

private:
    static bool SetDefaultFlag(bool& flag, bool value, bool* oldValue);
    bool SetAppearanceFlag(bool& flag, bool value, bool* oldValue);
    void ApplyThemeRule(bool viewSwitch);
    static void LoadSharedSortImages(HBITMAP& ascending, HBITMAP& descending);
    void ShowColumnMenuAtCursor();

    static inline bool s_bDefaultUseTheme = false;
    static inline bool s_bDefaultExplorerThemeInReportView = true;
    static inline bool s_bDefaultExplorerThemeInIconView = true;
    static inline bool s_bDefaultDoubleBufferInReportView = true;
    static inline bool s_bDefaultDoubleBufferInIconView = true;

    int m_iToolTipMaxWidth = 300;
    // --- appear: end

    // --- selsort: begin
public:
    // FindSortKeyPosition of a column that is no sort key.
    static constexpr std::uint32_t kNoSortKey = 0xFFFFFFFF;

    // ---- Visible range ----

    using CListCtrl::GetCountPerPage;
    using CListCtrl::GetTopIndex;
    // Icon view: the top row of the view rectangle times the items per row; false when a
    // spacing is 0.
    bool GetTopIndex(std::uint64_t& index, bool iconView) const;
    bool GetItemsPerRow(std::uint64_t& count, bool iconView) const;
    bool GetCountPerPage(std::uint64_t& count, bool iconView) const;
    std::size_t GetVisibleRowIndices(std::vector<std::uint64_t>& indices) const;

    // ---- Selection ----

    void SelectRowsByKey(std::set<std::wstring>& keys, bool deselectAllFirst, bool clearSet);
    void GetSelectedRowKeys(std::set<std::wstring>* keys, bool deselect);
    void InvertSelection();
    bool HasSelection() const;

    // ---- Check marks ----

    bool SetRowCheck(std::uint64_t index, bool checked);
    bool SetRowCheckByPointer(const CRowForVListCtrl* row, bool checked, bool* found = nullptr);
    // The new state; false past the end.
    bool ToggleRowCheck(std::uint64_t index);
    void SetAllRowsCheck(bool checked);
    void SetSelectedRowsCheck(bool checked);
    void ToggleAllRowsCheck();
    void ToggleSelectedRowsCheck();

    // ---- Moving rows ----

    bool MoveSelectedUp();
    bool MoveSelectedDown();
    bool MoveSelectedToTop();
    bool MoveSelectedToBottom();
    bool CanMoveSelectionUp(bool severalRows) const;
    bool CanMoveSelectionDown(bool severalRows) const;

    // ---- Drop highlight and redrawing ----

    // index -1 removes the highlight.
    bool SetDropHighlight(std::int32_t index, bool redraw);
    std::int32_t GetDropHighlight() const { return m_iDropHighlight; }
    bool RedrawItem(std::uint64_t index, bool updateNow);
    bool RedrawRow(const CRowForVListCtrl* row, bool updateNow);
    bool RedrawCell(std::uint64_t index, std::int32_t columnId, bool updateNow);
    bool RedrawRowCell(const CRowForVListCtrl* row, std::int32_t columnId, bool updateNow);
    void RedrawColumn(std::int32_t columnId, bool updateNow);
    void RedrawVisibleRows(bool updateNow);
    // Negative first or last: the visible range's.
    void RedrawRowsFrom(std::int64_t index, std::int64_t first = -1, std::int64_t last = -1);

    const std::vector<std::pair<std::uint64_t, std::uint64_t>>& GetSelectedRanges() const
    {
        return m_vecSelectedRanges;
    }

    // ---- Sorting ----

    void SortByColumn(std::int32_t id, bool resort, bool addKey, bool removeKey, bool ascending);
    void SortByColumnIndex(int index, bool resort, bool addKey, bool removeKey, bool ascending);
    void RemoveSortKey(std::int32_t id, bool resort);
    void RemoveSortKeyAtIndex(int index, bool resort);
    // Removes the header marks, then the keys; the rows stay as they are.
    void ClearSortKeys();
    bool IsSortColumn(std::int32_t id) const;
    // 1-based; 0 when the column is no key.
    std::uint32_t GetSortKeyPosition(std::int32_t id) const;
    // 1-based; kNoSortKey when the column is no key.
    std::uint32_t FindSortKeyPosition(std::int32_t id) const;

    // The list's own notifications that selection, check marks, keys, type-to-find and
    // header-click sorting answer; TRUE when consumed, with the result in *pResult. The
    // control's OnReflectedNotify hands them here first.
    BOOL OnInputNotify(NMHDR* pNMHDR, LRESULT* pResult);

protected:
    LRESULT OnMouseWheelMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnVScrollMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnHScrollMessage(WPARAM wParam, LPARAM lParam);

private:
    bool OnKeyDownNotify(const NMLVKEYDOWN& key);
    void OnClickNotify(const NMITEMACTIVATE& click);
    LRESULT OnFindItemNotify(const NMLVFINDITEMW& find);
    bool OnItemChangedNotify(const NMLISTVIEW& change);
    bool OnColumnClickNotify(const NMLISTVIEW& click);
    bool IsRowSelectedAt(std::uint64_t index) const;
    std::vector<std::uint64_t> SelectedIndices() const;
    // Sets or toggles each row of indices, holding the check-count code back unless the
    // parent hears of every row.
    template <class Change> void ChangeChecksInBatch(const std::vector<std::uint64_t>& indices, Change change);
    bool MoveSelectedOnePlace(bool down);
    bool MoveSelectedToEnd(bool bottom);
    void SelectIndexRange(std::uint64_t first, std::uint64_t last);
    void ScrollView(bool horizontal, int code);

    // The item a Shift selection reaches from: the last one selected without Shift.
    std::int64_t m_i64SelectionMark = -1;

    DECLARE_MESSAGE_MAP()
    // --- selsort: end
};
