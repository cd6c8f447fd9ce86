#pragma once

// The error-fixing thread of the check window: repairs the check error rows it is given one
// by one on a worker session of its own (each repair step fixes one fault through calls that
// are each one transaction of the server), records on every row whether it is fixed and why
// not, colours it, reports it and waits for the window's answer before the next row; then,
// when asked, lets the Tavik importer clean up the server's Tavik tables.

#include "base/deploy/xml/DeployTaskJournal.h"
#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/tavik/TavikImporter.h"
#include "base/platform/win/WinTypes.h"
#include "base/utilities/VThread.h"
#include "base/utilities/VThreadManager.h"
#include "base/utilities/VThreadStopper.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CKezDbServerBase;
class CRowFilesForVListCtrlCoIS;

class CVThreadFixErrors : public CVThread<CVThreadDataEmpty, CVThreadStopper<bool>, CVThreadManager>
{
public:
    // "CVThreadFixErrors::m_stcuiEventMessage": wParam an EEventKind, lParam an owned
    // SFixErrorsEvent* (CheckServerEvents.h).
    static const UINT m_stcuiEventMessage;

    enum EEventKind : WPARAM
    {
        eEventRowProcessed = 0,
        eEventFinished = 1,
        eEventNoSession = 2,
        eEventTavikProgress = 3,
    };

    using Rows = std::vector<CRowFilesForVListCtrlCoIS*>;

    static constexpr DWORD kResultDone = 0;
    static constexpr DWORD kResultNoSession = 1;
    static constexpr DWORD kAnswerTimeoutMs = 4000;
    // Whole-row backgrounds (COLORREF) of a fixed and of a not fixed row.
    static constexpr std::uint32_t kColourFixed = 0x008D2D;
    static constexpr std::uint32_t kColourNotFixed = 0x9999FF;
    static constexpr const char* kResaveSuffix = "~tmp~resave";
    static constexpr const char* kRecoveryPrefix = "QZM_Temp_Recovery_Folder-";
    // Column 37 of a re-save after which the file's content still does not match its checksum.
    static constexpr const wchar_t* kChecksumStillDiffers = L"File checksum still differs after the re-save";
    // Column 37 of a misfiled folder or project that no other folder lists.
    static constexpr const wchar_t* kOnlyListing = L"Not removed: it is the only listing of the folder or project";

    // The thread is not started. rows (may be null) and the rows it points to belong to the
    // window, which leaves them unchanged while the thread runs.
    CVThreadFixErrors(std::uint16_t serverId, Rows* rows, bool tavikCleanup);
    ~CVThreadFixErrors() override;

    // Set by the window right after construction, before Start.
    void SetWindowHandle(HWND window) noexcept { m_hWnd = window; }
    HWND GetWindowHandle() const noexcept { return m_hWnd; }
    // The lock under which the window's list reads its rows; the thread holds it while it
    // reads or writes a row's columns (never across a server call or a post). Null: none.
    void SetRowLock(std::recursive_mutex* lock) noexcept { m_pRowLock = lock; }
    std::uint16_t GetServerId() const noexcept { return m_usServerId; }
    bool IsTavikCleanup() const noexcept { return m_bTavikCleanup; }

    DWORD DoProcessing() override;
    void OnStopRequested() override;

    // The window handled a row's report.
    void SignalToContinueProcessing();
    // True when the window answered within kAnswerTimeoutMs.
    bool WaitForSignalToContinueProcessing();

    // Column 35; false (and the result false) without it.
    static bool GetIsFixed(const CRowFilesForVListCtrlCoIS& row, bool& fixed);
    // Columns 31 and 33; a missing or mistyped column is a failed assertion (false).
    static bool GetDBErrorDetail(const CRowFilesForVListCtrlCoIS& row, SDbErrorDetail& detail, int& kind);
    // Column 35 and the row's background.
    static void SetStatusErrorProcessed(CRowFilesForVListCtrlCoIS& row, bool fixed);

    // The repair steps: true when fixed. A failure writes the session's last error detail and
    // text to the columns 36 and 37.
    bool FixSizeAndChecksumError(CKezDbServerBase& session, CRowFilesForVListCtrlCoIS& row);
    bool FixCreateAndModifyDateError(CKezDbServerBase& session, CRowFilesForVListCtrlCoIS& row);
    bool FixFolderLinkError(CKezDbServerBase& session, CRowFilesForVListCtrlCoIS& row);
    bool FixFileLinkError(CKezDbServerBase& session, CRowFilesForVListCtrlCoIS& row);
    bool FixReferenceError(CKezDbServerBase& session, CRowFilesForVListCtrlCoIS& row);
    bool FixFolderError1(CKezDbServerBase& session, CRowFilesForVListCtrlCoIS& row);
    bool FixFolderError2(CKezDbServerBase& session, CRowFilesForVListCtrlCoIS& row);
    bool FixFolderError3(CKezDbServerBase& session, CRowFilesForVListCtrlCoIS& row);
    bool FixChecksumError(CKezDbServerBase& session, CRowFilesForVListCtrlCoIS& row);

    // The name of a recovery project made at the local time with the tick count.
    static std::string MakeRecoveryFolderName(const std::tm& localTime, std::uint64_t tickCount);
    // The temporary name of a re-save of an object named baseName (UTF-8): baseName
    // + "~tmp~resave", or that followed by "~1", "~2", ... while taken(name) says the earlier
    // names are taken in the host folder.
    static std::string MakeResaveName(const std::string& baseName,
                                      const std::function<bool(const std::string&)>& taken);
    // Creates the recovery project at the root; the null UUID when that failed.
    static CUUID CreateTempRecoveryFolder(CKezDbServerBase& session);
    // Whether name is one MakeResaveName gives for some base name.
    static bool IsResaveName(const std::string& name);
    // Deletes the re-save copies that runs which ended early left in recovery projects, and
    // each recovery project that holds nothing else.
    static void ClearLostResaveCopies(CKezDbServerBase& session);

    // Whether a temporary duplicate was left behind by the last failed re-save (its UUID).
    const CUUID& GetLeftoverDuplicate() const noexcept { return m_uuidLeftoverDuplicate; }

private:
    struct SCachedResult
    {
        bool bResult = false;
        SDbErrorDetail detail;
        std::wstring strText;
    };

    DWORD FixErrors();
    void CleanupTavikTables();
    // stepped is false for a kind without a repair step.
    bool RunRepairStep(CKezDbServerBase& session, CRowFilesForVListCtrlCoIS& row, int kind, bool& stepped);
    bool ResaveThroughTemporaryCopy(CKezDbServerBase& session, CRowFilesForVListCtrlCoIS& row);
    // Writes the session's last error detail and text to the columns 36 and 37; false.
    bool RecordError(CKezDbServerBase& session, CRowFilesForVListCtrlCoIS& row);
    void WriteErrorColumns(CRowFilesForVListCtrlCoIS& row, const SDbErrorDetail& detail, const std::wstring& text);
    // Column 37 alone, for the thread's own texts.
    void WriteErrorText(CRowFilesForVListCtrlCoIS& row, const std::wstring& text);
    bool Supports7() const;
    bool PostEvent(WPARAM kind, std::uint64_t value);
    static void OnTavikProgress(TalmoQZImporterWrapper::EProgressInfo kind,
                                const TalmoQZImporterWrapper::IImporter::SProgressData& progress, void* context);

    const std::uint16_t m_usServerId;
    Rows* const m_pRows;
    const bool m_bTavikCleanup;
    HWND m_hWnd = nullptr;
    std::recursive_mutex* m_pRowLock = nullptr;
    HANDLE m_hContinue = nullptr;
    std::map<CUUID, SCachedResult> m_mapResults;
    DBVERSION m_version;
    bool m_bSupports7 = false;
    CUUID m_uuidLeftoverDuplicate;
    std::string m_strLeftoverName;
    std::string m_strLeftoverProject;
    bool m_bErrorRecorded = false;
    bool m_bChecksumStillDiffers = false;
};
