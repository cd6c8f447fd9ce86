#pragma once

// The archive object of one run of an archive worker: the library's notifications become
// short progress lines, shown as the text of the worker's progress window while the archive
// is loaded or saved, and in the "Progress" column of the entry being processed while the
// entries are worked on. Lines are throttled: the first of a phase at once, later ones only
// on every tenth notification and at most once a second.

#include "base/archives/VDBArchiveForQZM.h"

#include <cstdint>
#include <string>

class CActionLogWorkerArchiveRowFilesBase;

class CVQZMDBArchiveActionLog : public CVDBArchiveForQZM
{
public:
    enum EReportState : std::uint32_t
    {
        eReportNone = 0,
        eReportProgressWindow = 1,
        eReportEntries = 2,
    };
    // Every tenth notification may be reported, at most once per this many seconds.
    static constexpr unsigned kReportStep = 10;
    static constexpr unsigned short kReportSeconds = 1;
    // The flag added to a restore's flag word before its line is made.
    static constexpr std::uint32_t kRestoringFlag = 0x800000;

    // owner is not owned; it outlives the archive object.
    explicit CVQZMDBArchiveActionLog(CActionLogWorkerArchiveRowFilesBase* owner);
    ~CVQZMDBArchiveActionLog() override;

    // Reports into the owner's progress window, shown with the caption and the text.
    void ShowProgress(const std::wstring& caption, const std::wstring& text);
    // Hides it and reports nothing.
    void HideProgress();
    // Reports into the entries from now on; the count is kept.
    void StartReportingEntries();
    // Reports into the progress window again, counting from zero.
    void StartReportingProgress();
    // Reports nothing, with every counter cleared.
    void StopReporting();

    // Reports; always true.
    bool OnNotify(CAFileNameBase* entry, std::uint32_t flags) override;
    // Reports as a restore; 1 while nothing is reported, else 0.
    std::uint32_t OnRestore(CAFileNameBase* entry, std::uint32_t flags) override;

    std::uint32_t GetReportState() const noexcept { return m_uiReportState; }
    std::uint64_t GetNotificationCount() const noexcept { return m_ui64Notifications; }

    // The phase text of the flags, " - Object: " and the entry's name.
    static std::wstring MakeLine(std::uint32_t flags, const CAFileNameBase* entry);

protected:
    // Seconds; the clock of the throttle while entries are reported.
    virtual std::int64_t Now() const;
    virtual void ShowLineInProgressWindow(const std::wstring& line);
    virtual void ShowLineInEntry(const std::wstring& line);

private:
    // Enters a report state with its throttle cleared (and its count, with resetCount).
    void BeginReportState(std::uint32_t state, bool resetCount);
    // Whether this notification is reported; counts it.
    bool IsReportDue();
    void Report(CAFileNameBase* entry, std::uint32_t flags);

    CActionLogWorkerArchiveRowFilesBase* m_pOwner;
    std::uint32_t m_uiReportState = eReportNone;
    std::uint64_t m_ui64Notifications = 0;
    std::int64_t m_tCurrent = 0;
    std::int64_t m_tLastReport = 0;
    bool m_bReportDue = false;
};
