#pragma once

#include "base/platform/win/WinTypes.h"
#include "base/utilities/VThread.h"

#include <cstddef>
#include <memory>
#include <string>

class CMFCStatusBar;
class CRowForVListCtrl;
class CVListCtrl;

namespace kez::shell {

// The three messages a fill thread posts to its list view: start (wParam the number of
// rows to come), add (wParam a heap CRowForVListCtrl the view takes over) and end. lParam
// names the fill they belong to, so that a view drops what a fill it stopped still had
// under way.
struct SListFillMessages
{
    UINT start = 0;
    UINT add = 0;
    UINT end = 0;
};

// Registers "<className>::m_stcuiStartFillList", "::m_stcuiAddEntryToList" and
// "::m_stcuiEndFillList"; the add message owns its row.
UINT RegisterStartFillListMessage(const wchar_t* className);
UINT RegisterAddEntryToListMessage(const wchar_t* className);
UINT RegisterEndFillListMessage(const wchar_t* className);

// The count with the user's digit grouping and " objects".
std::wstring FormatObjectCount(std::size_t count);

} // namespace kez::shell

// The thread that fills a standard list window's list: it touches nothing of the view
// and only posts the fill messages to the view's window. The owner stops it (waiting for
// it) before deleting it.
class CVListFillThread : public CVThread<CVThreadDataEmpty, CVThreadStopper<bool>, CVThreadManager>
{
public:
    CVListFillThread(HWND owner, const kez::shell::SListFillMessages& messages);
    ~CVListFillThread() override;

    DWORD DoProcessing() override;
    // A thread whose stop timed out finishes on its own; its posts fail once the view is gone.
    bool CanDeleteItself() override { return true; }

    void SetFillId(LPARAM id) { m_fillId = id; }
    HWND GetOwnerWindow() const { return m_hOwner; }

protected:
    // The number of rows to come, asked once before the first row.
    virtual std::size_t GetNumberOfRows() = 0;
    // A new row with the window's columns; null skips the position.
    virtual CRowForVListCtrl* CreateRow(std::size_t index) = 0;

private:
    HWND m_hOwner;
    kez::shell::SListFillMessages m_messages;
    LPARAM m_fillId = 0;
};

// The list view's side of filling: at most one fill thread, owned; the three message
// handlers update the list, status-bar pane 0 (the count) and the progress bar of pane 1.
// The list's item count, the text and the progress change on every tenth row and at the end.
class CVListFiller
{
public:
    CVListFiller() = default;
    ~CVListFiller();
    CVListFiller(const CVListFiller&) = delete;
    CVListFiller& operator=(const CVListFiller&) = delete;

    // Stops a running fill, empties the list, shows "0 objects" and starts the thread,
    // which it takes over; the thread start's result.
    bool Start(CVListCtrl& list, CMFCStatusBar* statusBar, std::unique_ptr<CVListFillThread> thread);
    // Stops and deletes a running fill thread, waiting for it; the list keeps its rows.
    void Stop();
    bool IsFilling() const;
    bool HasThread() const { return m_thread != nullptr; }

    void OnStartFillList(CMFCStatusBar* statusBar, WPARAM total, LPARAM fillId);
    // Takes over the row in every case; a row of another fill is deleted.
    void OnAddEntryToList(CVListCtrl& list, CMFCStatusBar* statusBar, WPARAM row, LPARAM fillId);
    void OnEndFillList(CVListCtrl& list, CMFCStatusBar* statusBar, LPARAM fillId);

private:
    bool IsCurrent(LPARAM fillId) const { return fillId == m_fillId; }

    std::unique_ptr<CVListFillThread> m_thread;
    LPARAM m_fillId = 0;
};
