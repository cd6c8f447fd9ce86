#include "gui/shell/panes/ListFillThread.h"

#include "base/abstractdata/RowForVListCtrl.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageRegistry.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/StatusBar.h"

#include <climits>
#include <utility>

namespace kez::shell {

namespace {

std::wstring MessageText(const wchar_t* className, const wchar_t* member)
{
    return std::wstring(className ? className : L"") + L"::" + member;
}

} // namespace

UINT RegisterStartFillListMessage(const wchar_t* className)
{
    return ::RegisterWindowMessageW(MessageText(className, L"m_stcuiStartFillList").c_str());
}

UINT RegisterAddEntryToListMessage(const wchar_t* className)
{
    return kez::win::RegisterWindowMessageOwned<CRowForVListCtrl>(
        MessageText(className, L"m_stcuiAddEntryToList").c_str(), kez::win::EParamOwner::WParam);
}

UINT RegisterEndFillListMessage(const wchar_t* className)
{
    return ::RegisterWindowMessageW(MessageText(className, L"m_stcuiEndFillList").c_str());
}

std::wstring FormatObjectCount(std::size_t count)
{
    return KezUtilities::FormatNumber(static_cast<std::uint64_t>(count)) + L" objects";
}

} // namespace kez::shell

// CVListFillThread

CVListFillThread::CVListFillThread(HWND owner, const kez::shell::SListFillMessages& messages)
    : CVThread(nullptr, 3, 0, "CVThread", false, false), m_hOwner(owner), m_messages(messages)
{
}

CVListFillThread::~CVListFillThread() = default;

DWORD CVListFillThread::DoProcessing()
{
    const std::size_t total = GetNumberOfRows();
    ::PostMessageW(m_hOwner, m_messages.start, static_cast<WPARAM>(total), m_fillId);
    for (std::size_t i = 0; i < total; ++i) {
        if (IsStopRequested(nullptr))
            break;
        ::Sleep(i % 10 == 0 ? 2 : 0);
        CRowForVListCtrl* row = CreateRow(i);
        if (!row)
            continue;
        // A post that fails leaves the row with the sender.
        if (!::PostMessageW(m_hOwner, m_messages.add, reinterpret_cast<WPARAM>(row), m_fillId))
            delete row;
    }
    ::PostMessageW(m_hOwner, m_messages.end, 0, m_fillId);
    return 0;
}

// CVListFiller

namespace {

void SetItemCount(CVListCtrl& list, bool invalidateAll)
{
    const std::size_t rows = list.GetRowCount();
    const int count = rows > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(rows);
    list.SetItemCountEx(count, LVSICF_NOSCROLL | (invalidateAll ? 0 : LVSICF_NOINVALIDATEALL));
}

} // namespace

CVListFiller::~CVListFiller()
{
    Stop();
}

bool CVListFiller::Start(CVListCtrl& list, CMFCStatusBar* statusBar, std::unique_ptr<CVListFillThread> thread)
{
    Stop();
    list.DeleteAllRows();
    if (statusBar && statusBar->GetSafeHwnd())
        statusBar->SetPaneText(0, kez::shell::FormatObjectCount(0).c_str());
    if (!thread)
        return false;
    ++m_fillId;
    thread->SetFillId(m_fillId);
    m_thread = std::move(thread);
    return m_thread->Start(nullptr);
}

void CVListFiller::Stop()
{
    if (!m_thread)
        return;
    std::unique_ptr<CVListFillThread> thread = std::move(m_thread);
    if (thread->IsRunning() && !thread->Stop(nullptr, 1) && thread->SetSelfDeleting()) {
        // Still running after the time-out: it deletes itself at its end.
        thread.release();
        return;
    }
    if (thread->GetThreadHandle())
        WaitForSingleObject(thread->GetThreadHandle(), INFINITE);
}

bool CVListFiller::IsFilling() const
{
    return m_thread && m_thread->IsRunning();
}

void CVListFiller::OnStartFillList(CMFCStatusBar* statusBar, WPARAM total, LPARAM fillId)
{
    if (!IsCurrent(fillId) || !statusBar || !statusBar->GetSafeHwnd())
        return;
    statusBar->EnablePaneProgressBar(1, static_cast<long>(total), FALSE);
}

void CVListFiller::OnAddEntryToList(CVListCtrl& list, CMFCStatusBar* statusBar, WPARAM row, LPARAM fillId)
{
    auto* entry = reinterpret_cast<CRowForVListCtrl*>(row);
    if (!entry)
        return;
    if (!IsCurrent(fillId)) {
        delete entry;
        return;
    }
    if (!list.AddRow(entry, false)) {
        delete entry;
        return;
    }
    const std::size_t count = list.GetRowCount();
    if (count % 10 != 0)
        return;
    SetItemCount(list, false);
    if (statusBar && statusBar->GetSafeHwnd()) {
        statusBar->SetPaneText(0, kez::shell::FormatObjectCount(count).c_str());
        statusBar->SetPaneProgress(1, static_cast<long>(count));
    }
}

void CVListFiller::OnEndFillList(CVListCtrl& list, CMFCStatusBar* statusBar, LPARAM fillId)
{
    if (!IsCurrent(fillId))
        return;
    SetItemCount(list, true);
    list.Invalidate();
    if (statusBar && statusBar->GetSafeHwnd()) {
        statusBar->EnablePaneProgressBar(1, -1);
        statusBar->SetPaneText(0, kez::shell::FormatObjectCount(list.GetRowCount()).c_str());
    }
}
