#pragma once

// The check thread of a server check: runs the selected phases (folder links, file links,
// references, folders, file open with or without checksum verification, Tavik tables) over the
// objects the coordinator collected, and posts each finding as a check error row to the check
// window through the coordinator's message, waiting for the window's hand-shake before each
// post.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/tavik/TavikImporter.h"
#include "base/platform/win/WinTypes.h"
#include "base/utilities/VThread.h"
#include "base/utilities/VThreadManager.h"
#include "base/utilities/VThreadStopper.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

class CKezDbServerBase;
class CRowFilesForVListCtrlCoIS;
class CVThreadCheckServerCoordinator;
struct SCheckServerEvent;
struct VDBFD;

// The columns a check error row carries besides the file row's own.
enum ECheckErrorColumn : std::uint32_t
{
    eColCheckErrorText = 30,      // AD<std::wstring>
    eColCheckErrorDetail = 31,    // AD<SDbErrorDetail>
    eColCheckFixability = 32,     // the window's
    eColCheckKind = 33,           // AD<int>
    eColCheckOtherObject = 34,    // AD<CUUID>
    eColCheckFixed = 35,          // AD<bool>
    eColCheckFixErrorDetail = 36, // AD<SDbErrorDetail>
    eColCheckFixErrorText = 37,   // AD<std::wstring>
};

class CVThreadServerChecks : public CVThread<CVThreadDataEmpty, CVThreadStopper<bool>, CVThreadManager>
{
public:
    static constexpr DWORD kResultDone = 0;
    static constexpr DWORD kResultNoRow = 3;
    // The end value of a phase that ran out of memory.
    static constexpr std::uint64_t kEndOutOfMemory = 3;

    // Request flags that complete a row from the server.
    static constexpr std::uint32_t kFileRowRequest = 0x4003;
    static constexpr std::uint32_t kFolderRowRequest = 0x2;
    // The least time between two progress messages of a phase.
    static constexpr ULONGLONG kProgressIntervalMs = 100;

    // The thread is not started; both must outlive it.
    CVThreadServerChecks(CVThreadCheckServerCoordinator* coordinator, CKezDbServerBase* session);
    ~CVThreadServerChecks() override;

    DWORD DoProcessing() override;
    void OnStopRequested() override;

    std::uint32_t GetCount() const noexcept { return m_uiCount; }

    // A check error row about the object: the given columns 30, 31 (the session's last error
    // detail, or zeros without a session), 33 and 34 (when not null), completed from the
    // server with the request flags when a session is given. Null when it cannot be made.
    static CRowFilesForVListCtrlCoIS* MakeErrorRow(std::uint16_t serverId, const CUUID& uuid, std::uint16_t type,
                                                   const std::wstring& text, int kind, const CUUID* other,
                                                   CKezDbServerBase* session);

private:
    struct SWorkEntry
    {
        CUUID uuid;
        std::uint16_t usType = 0;
        bool operator<(const SWorkEntry& other) const noexcept { return uuid < other.uuid; }
    };
    enum EPhaseResult
    {
        ePhaseDone,
        ePhaseStopped,
        ePhaseNoRow,
    };

    // The object loop of the phases 4, 5, 6, 7 and 11.
    EPhaseResult RunObjectPhase(int kind, WPARAM startKind, WPARAM errorKind, WPARAM endKind);
    EPhaseResult CheckFolderLinks(const CUUID& file, std::uint16_t type, WPARAM errorKind);
    EPhaseResult CheckLinkTargets(const CUUID& file, std::uint16_t type, int kind, WPARAM errorKind);
    EPhaseResult CheckFolder(const CUUID& folder, std::uint16_t type, WPARAM errorKind);
    EPhaseResult CheckFileOpen(const CUUID& file, std::uint16_t type, WPARAM errorKind);
    void RunTavikPhase();

    // Builds, completes and posts a row; ePhaseNoRow when it could not be made.
    EPhaseResult PostErrorRow(WPARAM errorKind, const CUUID& uuid, std::uint16_t type, const std::wstring& text,
                              int kind, const CUUID* other);
    // The posting rule: nothing without a window or after a stop; otherwise yield, wait for
    // the hand-shake and post. False when nothing was posted (the event is deleted then).
    bool Post(WPARAM kind, std::unique_ptr<SCheckServerEvent> event);
    bool PostValue(WPARAM kind, std::uint64_t value);
    std::wstring LastErrorText() const;

    // Enumeration callbacks: the object into the working set (type 0, or its own for the
    // folders phase); false after a stop.
    static bool OnEnumObject(const char* folderPath, const VDBFD* record, void* context);
    static bool OnEnumTreeObject(const char* folderPath, const VDBFD* record, void* context);
    static void OnTavikProgress(TalmoQZImporterWrapper::EProgressInfo kind,
                                const TalmoQZImporterWrapper::IImporter::SProgressData& progress, void* context);

    bool IsStopSet() const { return m_stopper.IsSet(); }

    CVThreadCheckServerCoordinator* const m_pCoordinator;
    CKezDbServerBase* const m_pSession;
    std::uint32_t m_uiCount = 0;
    std::set<SWorkEntry> m_setWork;
    // Set with the stop request, so that a hand-shake wait ends at once.
    HANDLE m_hStopEvent = nullptr;
};
