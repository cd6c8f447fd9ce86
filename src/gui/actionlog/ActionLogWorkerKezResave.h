#pragma once

// The worker that has the renderer re-save the objects of one server, one entry per object,
// so that each is stored again in the renderer's current version. Its preparation dialog
// descends into folders, filters by type, records the version the renderer last saved each
// object with (column 30) and sets the force flag. Before every object the worker makes the
// renderer ready (starting it when none answers, connecting it to the worker's server as the
// worker's user), skips objects already at the renderer's version unless forced, has the
// renderer save the others and reads the new version back (column 31). When the worker goes,
// a renderer it started is terminated; one that ran before is put back on the connection it
// had first.

#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/win/WinTypes.h"
#include "gui/actionlog/ActionLogParams.h"
#include "gui/actionlog/ActionLogWorkerBaseRowFilesWithModelessPreparation.h"
#include "gui/actionlog/KezRendererCommands.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CDlgActionLog;
class CKezDbServerBase;
class CVListCtrl;
class CWnd;
struct SProgressWindowHandle;

class CActionLogWorkerKezResave : public CActionLogWorkerBaseRowFilesWithModelessPreparation
{
public:
    static constexpr const wchar_t* kCaption = L"Re-save with kez...";

    explicit CActionLogWorkerKezResave(std::uint16_t serverId);
    // Copies the fields but neither the started renderer nor the progress window: each has
    // one owner.
    CActionLogWorkerKezResave(const CActionLogWorkerKezResave& other);
    // Terminates a renderer it started, else restores the renderer's first connection.
    ~CActionLogWorkerKezResave() override;

    CActionLogWorkerBase* Clone() const override;
    // The base's file columns, then "Type" (3), "Version before save" (30) and "Version after
    // save" (31).
    void DefineColumns(CVListCtrl::ColumnDefinitions& columns) override;
    // Returns what "Automatically continue on error" says after a failure.
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override;
    // Any re-save worker, whatever its server: OpenActionLog switches a finished window over.
    bool IsSameWorkerType(const CActionLogWorkerBase* other) const override;
    int PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items) override;
    int PrepareAddToActionLog(const std::vector<CRow*>& items) override;
    bool CreateModelessPreparationDialog(CDlgActionLog* window, UINT finishedMessageId,
                                         CActionLogWorkerBaseRowFilesWithModelessPreparation* worker,
                                         std::uint16_t serverId) override;

    // The rows stay the caller's. Null when no window is left open or the window holds
    // unprocessed entries of another server.
    static CDlgActionLog* OpenActionLog(std::uint16_t serverId, const std::vector<CRow*>& rows, CWnd* parent,
                                        bool reuse, HWND notifyWindow, bool hideRecursion);
    static CDlgActionLog* OpenActionLogForSelection(std::uint16_t serverId, CVListCtrl* list, int startItem,
                                                    CWnd* parent, bool reuse, HWND notifyWindow, bool hideRecursion);
    static SActionLogParams MakeParams(std::uint16_t serverId);

    // ---- The renderer ----

    // "1 MAIN VERSION" on a connection of its own; the only test whether a renderer is up.
    bool GetKezVersion(DBVERSION* version = nullptr);
    // The run's started renderer path when there is one, else the option "KezExe".
    const std::wstring& GetKezExecutablePath();
    // True when a renderer answers, after starting one when needed.
    bool EnsureKezRunning();
    // Before each object: the renderer runs, is registered, in hidden external mode and on the
    // worker's server as the worker's user; sets the target version.
    bool PrepareKez();
    // One step of PrepareKez after a status reply that does not fit; false ends it.
    bool AskReconnectKez(kez::renderer::IKezLink& link, const std::string& statusReply, bool started, bool sameServer,
                         bool& retry, bool& ignore);
    // "1 DATABASE CONNECT" for the session's server and user; accepted when the reply is not
    // empty and holds no error. Refused unsent when a field cannot be carried.
    bool ConnectKezToDatabase(CKezDbServerBase& session, kez::renderer::IKezLink& link, std::string& reply);
    // Puts the renderer back on its first remembered connection and in hidden edit mode.
    void RestoreKezConnection();
    void ReleaseKez();
    // Opens the own progress window ("Progress") the first time, restarts it afterwards.
    void ShowKezProgress(const std::wstring& text, int delayMs, bool show);
    bool HideKezProgress();

    // The start wait's poll and length and the pause before registering (1,000 ms, 120 s and
    // 200 ms); negative values restore the defaults.
    static void SetTimings(int pollMs, int waitMs, int pauseMs);
    // Stands for the open-file dialog that asks for a missing executable: the chosen path, or
    // none for Cancel. Null restores the dialog.
    using FChooseExecutable = std::function<std::optional<std::wstring>()>;
    static void SetExecutableChooser(FChooseExecutable chooser);

    bool IsHideRecursion() const { return m_bHideRecursion; }
    void SetHideRecursion(bool hide) { m_bHideRecursion = hide; }
    bool IsForce() const { return m_bForce; }
    void SetForce(bool force) { m_bForce = force; }
    const DBVERSION& GetTargetVersion() const { return m_TargetVersion; }
    bool HasStartedKez() const { return m_hStartedKez != nullptr; }
    // The started renderer's process id; 0 without one.
    DWORD GetStartedKezProcessId() const;
    const std::vector<kez::renderer::SKezDbConnection>& GetKezConnections() const { return m_vecConnections; }

private:
    static std::uint16_t GetKezPort();
    bool StartKezProcess();
    bool WaitForKez();
    void DropExitedKez();
    int AskUser(const std::wstring& text, UINT type) const;

    SProgressWindowHandle* m_pKezProgress = nullptr;
    bool m_bHideRecursion = false;
    bool m_bForce = false;
    DBVERSION m_TargetVersion;
    std::wstring m_strKezExe;
    HANDLE m_hStartedKez = nullptr;
    std::vector<kez::renderer::SKezDbConnection> m_vecConnections;
};
