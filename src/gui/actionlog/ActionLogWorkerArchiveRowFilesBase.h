#pragma once

// The base of the workers that read or write one archive file. A run loads the archive when
// the user starts it (asking for its password when it has one), the processing thread works on
// the open archive entry by entry, and the end of the run writes and closes it. The archive
// workers need no preparation dialog of their own; their entries are reduced copies of the
// rows handed to them.

#include "base/abstractdata/FilePathParts.h"
#include "gui/actionlog/ActionLogParams.h"
#include "gui/actionlog/ActionLogWorkerBaseRowFilesWithModelessPreparation.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class CVQZMDBArchiveActionLog;

namespace KezAD {
class ADTexterBase;
class ADLesserBase;
} // namespace KezAD

class CActionLogWorkerArchiveRowFilesBase : public CActionLogWorkerBaseRowFilesWithModelessPreparation
{
public:
    // Results of PrepareAddToActionLog beyond the framework's.
    enum EArchiveResult : int
    {
        eNoWindow = 5,
        eNoSourceServer = 8,
    };
    // A preparation asked for while the prepared items of an earlier one still wait.
    static constexpr int ePreparationPending = 11;
    // The load modes: reading, and writing with entry points set by the worker.
    static constexpr std::uint32_t kLoadModeRead = 0x10000400;
    static constexpr std::uint32_t kLoadModeWrite = 0x10000C02;
    static constexpr std::uint32_t kLoadQuickInfo = 0x400;
    static constexpr unsigned char kPasswordTries = 5;
    static constexpr const wchar_t* kPasswordPrompt = L"Please enter the password to unlock the archive";

    CActionLogWorkerArchiveRowFilesBase(std::wstring workerName, std::wstring logSubFolder, std::wstring fileNamePart,
                                        std::uint16_t serverId, const SFilePathParts& archivePath);
    // Takes the flag and the path; a copy holds no archive.
    CActionLogWorkerArchiveRowFilesBase(const CActionLogWorkerArchiveRowFilesBase& other);
    ~CActionLogWorkerArchiveRowFilesBase() override;

    virtual void SetArchiveFlag(bool flag) { m_bArchiveFlag = flag; }
    virtual bool GetArchiveFlag() const { return m_bArchiveFlag; }
    // Called just before the archive is closed at the end of a run.
    virtual void ApplyEntryPoints() {}
    // Decides the load mode and the session root of a run.
    virtual bool ModifiesArchive() const { return true; }
    // Called once at the start of PrepareAddToActionLog, after the server check.
    virtual void ResolveTargetServer() {}
    virtual void FillItemOptionColumns(CRowFiles& item) {}
    // The last step of a successful BeginProcessing.
    virtual void PrepareArchive() {}
    virtual void StoreArchiveMode() {}

    // Loads and unlocks the archive (UI thread); false after telling the user why.
    bool BeginProcessing() override;
    // Writes and closes the archive and gives the session back.
    void EndProcessing() override;
    int PrepareAddToActionLog(const std::vector<CRow*>& items) override;
    // The same archive path and server, and no prepared items waiting when they would be.
    bool IsSameSource(const CActionLogWorkerBase* other) const override;

    // Whether the file can be opened for reading and writing with nobody else holding it;
    // with explain, a failure is told in a message box with its reason.
    static bool CanOpenArchiveForWriting(const std::wstring& fullPath, bool explain);
    // The reason told for a failed open with the system error number.
    static std::wstring GetCannotOpenReason(const std::wstring& fullPath, int error);

    const SFilePathParts& GetArchivePath() const { return m_ArchivePath; }
    // The archive of the run; null outside one.
    CVQZMDBArchiveActionLog* GetArchive() const { return m_pArchive.get(); }
    // The entry made of a row: a reduced copy, with the row's folder when the flag is set.
    CRowFiles* CreateArchiveItem(const CRow* row) const;

protected:
    // A sortable column of an entry value, "N/A" where the entry has none.
    struct SValueColumn
    {
        unsigned id;
        const wchar_t* title;
        std::uint32_t width;
        bool alignRight;
        const KezAD::ADTexterBase& texter;
        const KezAD::ADLesserBase& lesser;
    };
    static void AddValueColumns(CVListCtrl::ColumnDefinitions& columns, std::initializer_list<SValueColumn> definitions,
                                bool removable);
    // The file row an entry's item is, when the window and the open archive are there to
    // process it; else null.
    const CRowFiles* GetFileToProcess(const CDlgActionLog* window, const CRow* item) const;

    // The window settings all archive workers share, with their own texts and icon.
    static SActionLogParams MakeArchiveParams(std::wstring progressCaption, std::wstring title,
                                              std::wstring actionButtonText, std::uint32_t iconId);
    // title, followed by " (<preposition> server '<name>')" when the server has a name.
    static std::wstring AppendServerName(std::wstring title, const wchar_t* preposition, std::uint16_t serverId);
    // Hands rows to the worker of a window just opened for the operation named: the window, or
    // null with code telling why (noWindowCode without a window, which the user is told;
    // noWorkerCode when adopt, which sets the worker up, finds none; else AddToActionLog's).
    // A window left without the rows is destroyed when it is hidden and empty.
    static CDlgActionLog*
    AddRowsToOpenedWindow(CDlgActionLog* window, const wchar_t* operation, const std::vector<CRow*>& rows,
                          int noWindowCode, int noWorkerCode, int& code,
                          const std::function<CActionLogWorkerArchiveRowFilesBase*(CActionLogWorkerBase*)>& adopt);

    // Whether a preparation can start: eAdded, or eNoWindow, eNoSourceServer or
    // ePreparationPending.
    int CheckPreparationStart();
    // Appends reduced copies of the rows, each with the folder it was listed in, to the prepared
    // items under a progress window; complete (when given) adds more of the row to its copy.
    // False for a null row.
    bool AppendReducedItems(const std::vector<CRow*>& items,
                            void (*complete)(CRowFiles& item, const CRowFiles& row) = nullptr);

private:
    bool LoadArchive();
    // False when the user abandoned the password.
    bool UnlockArchive();

    bool m_bArchiveFlag = false;
    SFilePathParts m_ArchivePath;
    std::unique_ptr<CVQZMDBArchiveActionLog> m_pArchive;
};
