#pragma once

// The workers that change the holds of files, one entry per file: check in and check out on
// a worker session of the run, lock and unlock on the server's login connection (so a server
// with such a run in progress is kept from a logout). Folders and projects get an entry that
// says why they were skipped and count as done. After each success the notify windows get
// the member's registered message with wParam a heap copy of the file's CUUID, which the
// receiver deletes.

#include "gui/actionlog/ActionLogParams.h"
#include "gui/actionlog/ActionLogWorkerBaseRowFiles.h"

#include <cstdint>
#include <string>
#include <utility>

class CDlgActionLog;
class CKezDbServerBase;
class CVDBFile;
class CVListCtrl;
class CWnd;

// What tells one member from the others.
struct SFileHoldTexts
{
    const wchar_t* workerName;
    const wchar_t* progressCaption;
    const wchar_t* titlePrefix;
    const wchar_t* actionButton;
    std::uint32_t iconId;
    const wchar_t* notDone;     // "Not locked! (Reason: "
    const wchar_t* projectText; // "Projects cannot be locked!)"
    const wchar_t* folderText;  // "Folders cannot be locked!)"
    const wchar_t* success;
    const wchar_t* failure;
    const wchar_t* message; // the registered message after a success
    const wchar_t* openFailed;
};

// The library call that changes one file's hold.
using FileHoldCall = bool (CVDBFile::*)(const GUID& uuid);

class CActionLogWorkerFileHoldBase : public CActionLogWorkerBaseRowFiles
{
public:
    CActionLogWorkerFileHoldBase(const SFileHoldTexts& texts, FileHoldCall call, std::uint16_t serverId);
    CActionLogWorkerFileHoldBase(const CActionLogWorkerFileHoldBase& other) = default;

    bool HasToBePrepared(const std::vector<CRow*>&) override { return false; }
    // Also takes the window's notify set for the run, so that the processing thread never
    // reads the set the GUI thread changes.
    bool BeginProcessing() override;
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override;

    const SFileHoldTexts& GetTexts() const { return *m_pTexts; }
    // The window's parameters for the server.
    static SActionLogParams MakeParams(const SFileHoldTexts& texts, std::uint16_t serverId);
    static UINT GetMessageId(const SFileHoldTexts& texts);

protected:
    // Opens a window for the list's selection from startIndex (negative: the first selected
    // row) with a worker of the prototype's class; null when nothing is selected or opened.
    static CDlgActionLog* OpenForSelection(const CActionLogWorkerFileHoldBase& prototype, CVListCtrl* list,
                                           int startIndex, CWnd* parent, bool reuse, HWND notifyWindow);
    static CDlgActionLog* OpenForRows(const CActionLogWorkerFileHoldBase& prototype, const std::vector<CRow*>& rows,
                                      CWnd* parent, bool reuse, HWND notifyWindow);

private:
    // logNames: the log folder part and file-name part.
    CActionLogWorkerFileHoldBase(const SFileHoldTexts& texts, FileHoldCall call, std::uint16_t serverId,
                                 std::pair<std::wstring, std::wstring> logNames);

    const SFileHoldTexts* m_pTexts;
    FileHoldCall m_call;
    std::vector<HWND> m_vecNotifyWindows;
};

// One member of its own class: the clone and the open functions make workers of Worker, whose
// kTexts tell it from the others.
template <class Worker> class TActionLogWorkerFileHold : public CActionLogWorkerFileHoldBase
{
public:
    CActionLogWorkerBase* Clone() const override { return new Worker(static_cast<const Worker&>(*this)); }
    // Opens a window for the list's selection from startIndex (negative: the first selected
    // row); null when nothing is selected or opened.
    static CDlgActionLog* OpenActionLog(std::uint16_t serverId, CVListCtrl* list, int startIndex, CWnd* parent,
                                        bool reuse, HWND notifyWindow)
    {
        return OpenForSelection(Worker(serverId), list, startIndex, parent, reuse, notifyWindow);
    }
    // The same for given rows (the caller's).
    static CDlgActionLog* OpenActionLog(std::uint16_t serverId, const std::vector<CRow*>& rows, CWnd* parent,
                                        bool reuse, HWND notifyWindow)
    {
        return OpenForRows(Worker(serverId), rows, parent, reuse, notifyWindow);
    }

protected:
    TActionLogWorkerFileHold(FileHoldCall call, std::uint16_t serverId)
        : CActionLogWorkerFileHoldBase(Worker::kTexts, call, serverId)
    {
    }
};

class CActionLogWorkerCheckInRowFiles : public TActionLogWorkerFileHold<CActionLogWorkerCheckInRowFiles>
{
public:
    static const SFileHoldTexts kTexts;
    explicit CActionLogWorkerCheckInRowFiles(std::uint16_t serverId);
};

class CActionLogWorkerCheckOutRowFiles : public TActionLogWorkerFileHold<CActionLogWorkerCheckOutRowFiles>
{
public:
    static const SFileHoldTexts kTexts;
    explicit CActionLogWorkerCheckOutRowFiles(std::uint16_t serverId);
};

class CActionLogWorkerLockRowFiles : public TActionLogWorkerFileHold<CActionLogWorkerLockRowFiles>
{
public:
    static const SFileHoldTexts kTexts;
    explicit CActionLogWorkerLockRowFiles(std::uint16_t serverId);
    bool NeedsWorkerSession() override { return false; }
    // A locking run is in progress on the server.
    static bool IsRunningOnServer(std::uint16_t serverId);
};

class CActionLogWorkerUnLockRowFiles : public TActionLogWorkerFileHold<CActionLogWorkerUnLockRowFiles>
{
public:
    static const SFileHoldTexts kTexts;
    explicit CActionLogWorkerUnLockRowFiles(std::uint16_t serverId);
    bool NeedsWorkerSession() override { return false; }
    static bool IsRunningOnServer(std::uint16_t serverId);
};
