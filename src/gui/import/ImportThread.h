#pragma once

// One import-engine process and the connection to it, driven by a worker thread with a
// message loop of its own. The load balancer makes one analysis thread (base port) and one
// thread per import engine (the ports above), hangs a job on a thread and posts it a
// request; the thread sends the command, reads the answer into the job and posts "done".

#include "base/import2x/ImportRecords.h"
#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/win/SyncObjects.h"
#include "base/utilities/SocketACEed.h"
#include "gui/platform/ui/WinThread.h"

#include <cstdint>
#include <string>
#include <vector>

class CLoadBalanceImportThread;

// The start-up error codes of an engine.
enum EImportEngineError : std::int32_t
{
    eImportEngineErrorNone = 0,
    eImportEngineErrorProcessNotCreated = 1,
    eImportEngineErrorNotReady = 2,
    eImportEngineErrorNoConnection = 3,
    eImportEngineErrorInitSend = 10,
    eImportEngineErrorInitReceive = 11,
    eImportEngineErrorInitAnswer = 12,
    eImportEngineErrorConnectSend = 20,
    eImportEngineErrorConnectReceive = 21,
    eImportEngineErrorConnectAnswer = 22,
    eImportEngineErrorDbPathSend = 40,
    eImportEngineErrorDbPathReceive = 41,
    eImportEngineErrorDbPathAnswer = 42,
    // 500 to 513: the engine's log-in refusals.
};

// The registered thread messages of the import (one id per text, for the whole process).
struct SImportMessages
{
    UINT uiAnalyzeAFile;             // "KezImportAnalyzeAFile"
    UINT uiImportAFile;              // "KezImportImportAFile"
    UINT uiRestartKezEngine;         // "KezImportRestartKezEngine"
    UINT uiStartSuccessful;          // "KezImportStartSuccessful"
    UINT uiStartUnsuccessful;        // "KezImportStartUnsuccessful"
    UINT uiRealAnalyzeOfOneFileDone; // "KezImportRealAnalyzeOfOneFileDone"
    UINT uiRealImportOfOneFileDone;  // "KezImportRealImportOfOneFileDone"
};
const SImportMessages& GetImportMessages();

class CImportThread : public CWinThread
{
public:
    // Results of CreateKezEngineProcess.
    static constexpr unsigned kEngineStarted = 0;
    static constexpr unsigned kEngineNotCreated = 1;
    static constexpr unsigned kEngineNotReady = 2;
    static constexpr unsigned kEngineWaitMs = 60000;
    static constexpr unsigned kVersionWaitMs = 15000;
    static constexpr unsigned kStartupTokenWaitMs = 70000;
    // The port of the version query: the first import engine's.
    static constexpr std::uint16_t kVersionQueryPortOffset = 1;

    CImportThread();
    ~CImportThread() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // The option "KezImportExe" when set, else the program's folder + "/kez_import.exe".
    static std::wstring GetImportEnginePath();
    // Starts one engine and waits until it signals readiness on its semaphore. The engine
    // runs from an argument vector: the path, then "-C" when the console is hidden, "-D",
    // "-n", "-p<port>". With processHandle the process stays and its handle is given;
    // without, a ready engine is terminated. kEngineStarted, kEngineNotCreated, kEngineNotReady.
    // The arguments given, extra follows them.
    static unsigned CreateKezEngineProcess(const std::wstring& path, unsigned port, bool showConsole, bool highPriority,
                                           unsigned waitMs, HANDLE* processHandle,
                                           const std::vector<std::wstring>& extra = {});
    // The engine's argument vector and working folder: the path with every backslash made '/',
    // cut before its last '/' ("/" when that is the first character); none (the console's
    // own) for an empty path or one without a folder.
    static std::vector<std::wstring> EngineArguments(const std::wstring& path, unsigned port, bool showConsole);
    static std::wstring EngineWorkingFolder(const std::wstring& path);
    // How an engine that logs in to a server of this naming service is to trust its servers, as
    // the console itself trusts them: "--trust", "<HOST>=sha256:<hex>" or "<HOST>=ca:<absolute
    // file>"; none for the system's authorities and for a setting that cannot be read (the
    // engine then fails as the console would).
    static std::vector<std::wstring> EngineTrustArguments(const std::wstring& namingService);
    // Asks a fresh engine on the base port + 1 for its version; CreateKezEngineProcess's result.
    static unsigned GetEngineVersion(const std::wstring& path, DBVERSION& version);
    // The base port of the engines: the option "EngineBasePort" (default 7000); a port set
    // for tests (not 0) takes its place.
    static std::uint16_t GetBasePort();
    static void SetBasePortForTests(std::uint16_t port);

    BOOL SetKezProcessPriorityClass(std::uint8_t priority);

    // Consumes the restart request: true when one was pending.
    bool IsRestartNeeded();
    BOOL StartKezEngine();
    BOOL StopKezEngine(bool graceful);
    void RestartKezEngine(bool graceful);
    BOOL CleanUpAndReturnFALSE(EImportEngineError code);
    void OnFileAnalyzed(const std::string& answer);
    void OnFileImported(const std::string& answer);
    void Init();

    bool IsAnalysisThread() const;
    std::uint16_t GetPort() const { return m_Socket.GetPort(); }

    // Message handlers.
    void OnAnalyzeAFile(WPARAM wParam, LPARAM lParam);
    void OnImportAFile(WPARAM wParam, LPARAM lParam);
    void OnRestartKezEngine(WPARAM wParam, LPARAM lParam);

    // The jobs in hand; made and freed by the load balancer.
    SFileToAnalyze* m_pFileToAnalyze = nullptr;
    SFileToImport* m_pFileToImport = nullptr;
    // Set only by the load balancer for the job in hand.
    bool m_bBigFile = false;
    bool m_bJustFinishedBigFile = false;
    bool m_bMediumFile = false;
    bool m_bFont = false;
    CLoadBalanceImportThread* m_pLoadBalancer = nullptr;
    EImportEngineError m_eError = eImportEngineErrorNone;
    // Manual reset: a start of the engine has ended, well or badly.
    CEvent* m_pEventAvailableAfterStartup = nullptr;
    // Manual reset: the engine is ready and the thread has no job.
    CEvent* m_pEventAvailable = nullptr;
    // Auto reset: the engine must be restarted.
    CEvent* m_pEventRestartNeeded = nullptr;
    HANDLE m_hProcess = nullptr;
    CSocketACEed m_Socket;
    std::uint32_t m_uiImportsSinceStart = 0;
    std::uint8_t m_ucPriority = eImportPriorityNormal;
    std::uint32_t m_uiLastDuration = 0;

protected:
    DECLARE_MESSAGE_MAP()

private:
    // The start-up dialogue after the process is ready; the error code, 0 for success.
    EImportEngineError RunStartupDialogue();
    EImportEngineError LogIn();
    bool Exchange(unsigned id, const std::string& command, std::string& answer, unsigned receiveTimeoutMs);
    // The job result of a failed exchange, once the failure was a transport failure (the
    // engine is then marked for a restart); 0 for a rejected answer.
    std::int32_t TransportFailureResult();
    void MarkForRestart();
    void PostToBalancer(UINT message, LPARAM lParam);
    void Debug(const std::wstring& text, const char* file, int line) const;

    // Whether this thread holds the load balancer's start-up token.
    bool m_bHoldsStartupToken = false;
};
