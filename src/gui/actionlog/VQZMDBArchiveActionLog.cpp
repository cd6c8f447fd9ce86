#include "gui/actionlog/VQZMDBArchiveActionLog.h"

#include "base/archives/VQZMArchive.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/ActionLogWorkerArchiveRowFilesBase.h"
#include "gui/actionlog/DlgActionLog.h"

#include <algorithm>
#include <climits>
#include <ctime>

CVQZMDBArchiveActionLog::CVQZMDBArchiveActionLog(CActionLogWorkerArchiveRowFilesBase* owner) : m_pOwner(owner) {}

CVQZMDBArchiveActionLog::~CVQZMDBArchiveActionLog() = default;

void CVQZMDBArchiveActionLog::ShowProgress(const std::wstring& caption, const std::wstring& text)
{
    m_uiReportState = eReportProgressWindow;
    m_ui64Notifications = 0;
    m_bReportDue = false;
    if (m_pOwner)
        m_pOwner->CActionLogWorkerBase::ShowProgress(caption, 0, std::wstring(), text);
}

void CVQZMDBArchiveActionLog::HideProgress()
{
    m_ui64Notifications = 0;
    if (m_pOwner)
        m_pOwner->CActionLogWorkerBase::HideProgress();
    m_uiReportState = eReportNone;
}

void CVQZMDBArchiveActionLog::StartReportingEntries()
{
    BeginReportState(eReportEntries, false);
}

void CVQZMDBArchiveActionLog::StartReportingProgress()
{
    BeginReportState(eReportProgressWindow, true);
}

void CVQZMDBArchiveActionLog::StopReporting()
{
    BeginReportState(eReportNone, true);
}

void CVQZMDBArchiveActionLog::BeginReportState(std::uint32_t state, bool resetCount)
{
    m_uiReportState = state;
    if (resetCount)
        m_ui64Notifications = 0;
    m_tCurrent = 0;
    m_tLastReport = 0;
    m_bReportDue = false;
}

std::int64_t CVQZMDBArchiveActionLog::Now() const
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

bool CVQZMDBArchiveActionLog::IsReportDue()
{
    ++m_ui64Notifications;
    if (m_uiReportState == eReportProgressWindow) {
        if (m_ui64Notifications == 1)
            return true;
        const auto count = static_cast<unsigned>(std::min<std::uint64_t>(m_ui64Notifications, UINT_MAX));
        return m_pOwner && m_pOwner->IsProgressUpdateDue(count, kReportStep, kReportSeconds);
    }
    m_tCurrent = Now();
    m_bReportDue = m_ui64Notifications == 1 ||
                   (m_ui64Notifications % kReportStep == 0 && m_tCurrent >= m_tLastReport + kReportSeconds);
    if (m_bReportDue)
        m_tLastReport = m_tCurrent;
    return m_bReportDue;
}

std::wstring CVQZMDBArchiveActionLog::MakeLine(std::uint32_t flags, const CAFileNameBase* entry)
{
    std::wstring line;
    CVQZMArchive::GetNotifyFlagsText(flags, line);
    line += L" - Object: ";
    if (entry)
        line += kez::utils::FromUtf8(entry->Name());
    return line;
}

void CVQZMDBArchiveActionLog::Report(CAFileNameBase* entry, std::uint32_t flags)
{
    const std::wstring line = MakeLine(flags, entry);
    if (m_uiReportState == eReportProgressWindow)
        ShowLineInProgressWindow(line);
    else
        ShowLineInEntry(line);
}

void CVQZMDBArchiveActionLog::ShowLineInProgressWindow(const std::wstring& line)
{
    if (m_pOwner)
        m_pOwner->SetProgressLine(line);
}

void CVQZMDBArchiveActionLog::ShowLineInEntry(const std::wstring& line)
{
    if (CDlgActionLog* window = m_pOwner ? m_pOwner->GetWindow() : nullptr)
        window->SetProgress(line);
}

bool CVQZMDBArchiveActionLog::OnNotify(CAFileNameBase* entry, std::uint32_t flags)
{
    if (m_uiReportState != eReportNone && IsReportDue())
        Report(entry, flags);
    return true;
}

std::uint32_t CVQZMDBArchiveActionLog::OnRestore(CAFileNameBase* entry, std::uint32_t flags)
{
    if (m_uiReportState == eReportNone)
        return 1;
    if (IsReportDue())
        Report(entry, flags | kRestoringFlag);
    return 0;
}
