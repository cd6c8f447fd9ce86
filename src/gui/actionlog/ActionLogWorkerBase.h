#pragma once

// The root of every action-log worker. A worker decides what an entry is, which columns
// the window shows, how the items handed to it become entries and how one entry is
// processed; the window (CDlgActionLog) owns the entries, the processing thread and the log
// file and calls the worker only through the virtual operations below. Every operation runs
// on the GUI thread except ProcessItem and ConfirmStart, which run on the window's
// processing thread.
//
// Open pattern of a worker: a static open function builds SActionLogParams and a prototype,
// calls CDlgActionLog::Open (which reuses a window or makes one with a Clone of the
// prototype), hands its rows to AddToActionLog of the window's worker and then calls
// CDlgActionLog::DestroyIfHiddenAndEmpty.

#include "gui/controls/KezDragDrop.h"
#include "gui/controls/VListCtrl.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CDlgActionLog;
class CMenu;
class CRow;
class CWnd;
struct SActionLogParams;
struct SProgressWindowHandle;

class CActionLogWorkerBase
{
public:
    // Results of AddToActionLog and the preparation operations.
    enum EResult : int
    {
        eAdded = 0,        // added, or a modeless preparation has started
        eNothingToAdd = 1, // nothing to add or nothing done
        eCancelled = 3,    // cancelled, or no worker session
        eNotPrepared = 4,  // an item could not be prepared
        eServerGone = 9,   // the server is no longer connected
    };
    // The server id of no server.
    static constexpr std::uint16_t kNoServer = 255;
    // The clipboard format of a worker that takes no drops.
    static constexpr std::uint16_t kNoClipboardFormat = 65535;

    // The drop target of the window's list: hands the drag events on to its worker, and
    // answers no drop effect without one.
    class CDropTargetWrapper : public ClipboardUtility::CKezDropTarget
    {
    public:
        CDropTargetWrapper(CActionLogWorkerBase* worker, CLIPFORMAT format);
        CDropTargetWrapper(const CDropTargetWrapper& other) = default;
        CDropTargetWrapper& operator=(const CDropTargetWrapper&) = delete;

        DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point) override;
        DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point) override;
        DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                            CPoint point) override;
        void OnDragLeave(CWnd* wnd) override;
        DROPEFFECT OnDragScroll(CWnd* wnd, DWORD keyState, CPoint point) override;
        ClipboardUtility::CKezDropTarget* Clone() const override;

        CActionLogWorkerBase* GetWorker() const { return m_pWorker; }
        void SetWorker(CActionLogWorkerBase* worker) { m_pWorker = worker; }
        // The base rules, for the worker's defaults.
        DROPEFFECT KeyStateEffect(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point)
        {
            return CKezDropTarget::OnDragOver(wnd, dataObject, keyState, point);
        }
        DROPEFFECT DefaultDragScroll(CWnd* wnd, DWORD keyState, CPoint point)
        {
            return COleDropTarget::OnDragScroll(wnd, keyState, point);
        }

    private:
        // The window's parameters, CanAddItems and CanAcceptData let the drag in.
        bool MayDrop(COleDataObject* dataObject) const;

        CActionLogWorkerBase* m_pWorker;
    };

    CActionLogWorkerBase(std::wstring workerName, std::wstring logSubFolder, std::wstring fileNamePart,
                         std::uint16_t clipboardFormat = kNoClipboardFormat);
    // Copies everything but the pending rows and the progress window: a clone starts with
    // neither, so no two workers ever own the same rows.
    CActionLogWorkerBase(const CActionLogWorkerBase& other);
    CActionLogWorkerBase& operator=(const CActionLogWorkerBase&) = delete;
    // Closes the progress window and destroys the pending rows.
    virtual ~CActionLogWorkerBase();

    // ---- The worker interface ----

    // The window's progress caption; "Progress" without a window.
    virtual void GetCaption(std::wstring& caption) const;
    virtual void FillContextMenu(CMenu* menu, CDlgActionLog* window, void* reserved);
    // 1: PasteItems(false); 2: PasteItems(true); 3: ClearPendingItems; others nothing.
    virtual void ExecuteContextMenuCommand(const unsigned* commandId, CDlgActionLog* window);
    // 1 to 10 run through ExecuteContextMenuCommand; anything else is ignored.
    virtual int GetDoubleClickCommand() { return 0; }
    virtual bool CanAddItems() { return true; }
    // Appends the worker's columns; the window appends its own after them.
    virtual void DefineColumns(CVListCtrl::ColumnDefinitions& columns) = 0;
    // True: the columns in ids stay hidden, every other one shows; false: all show.
    virtual bool GetColumnIds(CVListCtrl::ColumnSet& ids) { return false; }
    virtual bool HasToBePrepared(const std::vector<CRow*>& items) { return true; }
    virtual CActionLogWorkerBase* Clone() const = 0;
    // fromDrag false is a paste: the worker reads the clipboard itself.
    virtual bool CanAcceptData(bool fromDrag, COleDataObject* data) { return true; }
    virtual void AddItemsFromData(bool usePendingRows, COleDataObject* data) {}
    // False cancels the start of a run.
    virtual bool BeginProcessing() { return true; }
    virtual void EndProcessing() {}
    // At the end of a run after which the window stays open: false means the worker took
    // over (it posted the retry command, say) and the window does nothing further now.
    virtual bool ConfirmStart() { return true; }
    virtual bool NeedsWorkerSession() { return false; }
    // ok false marks the entry failed; a false result ends the run after this entry.
    virtual bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) = 0;
    // The same dynamic type and IsSameSource accepts the other.
    virtual bool IsSameWorkerType(const CActionLogWorkerBase* other) const;
    // Reports a failed check and answers eNothingToAdd: a worker that prepares overrides it.
    virtual int PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items);
    // Makes the entry rows and hands them to the window (CDlgActionLog::AddEntries).
    virtual int PrepareAddToActionLog(const std::vector<CRow*>& items) = 0;
    virtual bool IsSameSource(const CActionLogWorkerBase* other) const = 0;
    virtual bool AcceptsDrops(CVListCtrl* list) { return true; }
    virtual bool IsPreparationModeless() { return false; }
    virtual void ClearModelessPreparation() {}
    virtual UINT GetMessageIdModelessPreparationFinished() { return 0; }
    virtual void ResetDragCache(COleDataObject* data) {}
    // The drop target's key-state rule.
    virtual DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point);
    // No drop by default.
    virtual DROPEFFECT OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                              CPoint point);
    // A drag with the right button leaving the list drops the pending rows.
    virtual void OnDragLeave(CWnd* window);
    virtual DROPEFFECT OnDragScroll(CWnd* window, DWORD keyState, CPoint point);
    virtual void ClearPendingItems();
    // Before the failed entries of a run are retried after the user agreed.
    virtual void ClearCaches() {}
    // The server of the worker's objects; kNoServer for a worker bound to none.
    virtual std::uint16_t GetSourceServerId() const { return kNoServer; }

    // ---- Operations of the root ----

    int AddToActionLog(const std::vector<CRow*>& items);
    // The window's answer to a finished modeless preparation.
    void OnModelessPreparationFinished(bool failed);
    // Opens or restarts the progress window with caption + " - " + text; false without a
    // window or when it cannot be opened.
    bool ShowProgress(const std::wstring& text, unsigned total, const std::wstring& caption = std::wstring(),
                      const std::wstring& extraText = std::wstring());
    bool HideProgress();
    void CloseProgress();
    bool IsProgressShown() const;
    bool IsProgressUpdateDue(unsigned item, unsigned step, unsigned short seconds);
    void SetProgressPos(int position);
    // Posts a text line to the progress window.
    void SetProgressLine(const std::wstring& text);
    // "Preparing item <item> of <total>" in the user's digit grouping, when the progress window
    // is shown and an update is due (every step items, at most once a second).
    void UpdatePreparingItemLine(std::size_t item, std::size_t total, unsigned step);
    void PasteItems(bool usePendingRows);
    // The paste conditions of PasteItems on their own.
    bool CanPaste(bool fromDrag, COleDataObject* data);

    // Registers the drop target for the list when AcceptsDrops; says so when that fails.
    void RegisterDropTarget(CVListCtrl* list);
    void RevokeDropTarget();
    CDropTargetWrapper& GetDropTarget() { return m_DropTarget; }

    CDlgActionLog* GetWindow() const { return m_pWindow; }
    void SetWindow(CDlgActionLog* window) { m_pWindow = window; }
    bool IsPrepared() const { return m_bPrepared; }
    void SetPrepared(bool prepared) { m_bPrepared = prepared; }
    bool IsPreparing() const { return m_bPreparing; }
    const std::wstring& GetWorkerName() const { return m_strWorkerName; }
    const std::wstring& GetLogSubFolder() const { return m_strLogSubFolder; }
    const std::wstring& GetFileNamePart() const { return m_strFileNamePart; }
    std::uint16_t GetClipboardFormat() const { return m_uiClipboardFormat; }
    // The pending rows are the worker's; ClearPendingItems destroys them.
    std::vector<CRow*>& GetPendingRows() { return m_vecPendingRows; }

    // The first steps of the open pattern: opens or reuses a window for prototype's class
    // and answers its worker; null after telling the user openFailedText when no window
    // opened, or after reporting a worker of another class. window is the window or null.
    static CActionLogWorkerBase* OpenWindowForPrototype(const SActionLogParams& params,
                                                        const CActionLogWorkerBase& prototype, CWnd* parent, bool reuse,
                                                        HWND notifyWindow, const wchar_t* openFailedText,
                                                        CDlgActionLog*& window);
    template <class TWorker>
    static TWorker* OpenWindowFor(const SActionLogParams& params, const TWorker& prototype, CWnd* parent, bool reuse,
                                  HWND notifyWindow, const wchar_t* openFailedText, CDlgActionLog*& window)
    {
        return static_cast<TWorker*>(
            OpenWindowForPrototype(params, prototype, parent, reuse, notifyWindow, openFailedText, window));
    }
    // The last steps: hands rows to worker, then destroys its window when it is hidden and
    // empty (null then). keepWhenAdded spares it after eAdded: a modeless preparation that
    // has started leaves the window empty until its dialog is done.
    static CDlgActionLog* AddRowsToWindow(CActionLogWorkerBase& worker, CDlgActionLog& window,
                                          const std::vector<CRow*>& rows, bool keepWhenAdded);

protected:
    void SetLogNames(std::wstring workerName, std::wstring logSubFolder, std::wstring fileNamePart);

private:
    CDropTargetWrapper m_DropTarget;
    std::uint16_t m_uiClipboardFormat;
    CDlgActionLog* m_pWindow = nullptr;
    SProgressWindowHandle* m_pProgress = nullptr;
    bool m_bPrepared = false;
    bool m_bPreparing = false;
    std::wstring m_strWorkerName;
    std::wstring m_strLogSubFolder;
    std::wstring m_strFileNamePart;
    std::vector<CRow*> m_vecPendingRows;
};
