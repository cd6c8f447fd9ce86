#pragma once

// The archive library: creates, reads and writes ".kza" archives. Texts are UTF-8; entries are
// named by UUID. Without a server session the object reads archives and runs archive jobs; with
// one (a logged-in session) it also exports server objects into an archive and imports them.
//
// The objects handed out belong to the archive object and stay valid until it loads, writes,
// closes or clears the archive; a removal ends those it removes.
//
// Results are bool (or the counts each call gives); a failure leaves its reason in
// GetLastError, GetLastErrorStr and GetLastErrorDetail. Calls back into the program come on
// the calling thread, through the virtual operations in this order: destructor, OnNotify,
// DoDuplicateSelect, OnFileError, OnRestore, OnProgressInfo, OnDebugInfo.

#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/kezarchive/AAddonTempl.h"
#include "base/platform/kezarchive/AComment.h"
#include "base/platform/kezarchive/AContentTree.h"
#include "base/platform/kezarchive/ADBFile.h"
#include "base/platform/kezarchive/AFileTable.h"
#include "base/platform/kezarchive/AHeader.h"
#include "base/platform/kezarchive/AKeywordTable.h"
#include "base/platform/kezarchive/APathNameTable.h"
#include "base/platform/kezarchive/AUserTable.h"
#include "base/platform/kezarchive/KzaFile.h"
#include "base/platform/kezarchive/KzaModel.h"
#include "base/platform/kezdbi/VPWD.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CKezDbI;
class CVArchiveDB;

class CVDBArchive
{
public:
    // Mode words of Load, Open, ReOpen, OpenFile and Create.
    enum EMode : std::uint32_t
    {
        eModeWritable = 0x2,           // open for a change (exclusive lock)
        eModeHeader = 0x200,           // header, comment and the tables
        eModeQuickInfo = 0x400,        // file headers from the quick-info index where there is one
        eModeFileTable = 0x800,        // the full file table
        eModeContent = 0x3C00,         // header, tables and the whole file table
        eModeHeaderOnly = 0x20000,     // with eModeWritable: a change of the header only
        eModeExtendedHeader = 0x80000, // Create: the archive carries an extended header
        eModeOpenFile = 0x10000000,    // keep the file open after loading
    };

    // Mode bits of an import (SetMode).
    enum EImportMode : std::uint32_t
    {
        eImportOverwrite = 0x1,         // an existing object is overwritten
        eImportKeepCreated = 0x10,      // creation date from the archive
        eImportOwner = 0x20,            // owner from the archive
        eImportRights = 0x40,           // rights from the archive
        eImportKeywords = 0x80,         // keywords from the archive
        eImportDuplicate = 0x100,       // an existing object is kept and the archived one added beside it
        eImportSkip = 0x200,            // an existing object is kept
        eImportAlways = 0x400,          // import even when the object is identical
        eImportContinue = 0x800,        // go on after an object failed
        eImportForceLinkNames = 0x2000, // a linked object takes the name the archive gives it
        eImportStructure = 0x8000,      // rebuild the folder structure of the archive
        eImportAddons = 0x10000,        // assigned add-ons from the archive
        eImportByName = 0x20000,        // an existing object is found by its name in the target
        eImportKeepModified = 0x40000,  // modification date from the archive
        eImportNewNames = 0x100000,     // objects take new names instead of keeping the old ones
    };

    // Bits of the flag word handed to OnNotify, OnRestore and OnFileError.
    enum ENotify : std::uint32_t
    {
        eNotifyOverwrite = 0x1,
        eNotifySkip = 0x2,
        eNotifyAbort = 0x4,
        eNotifyNoFile = 0x8,
        eNotifyMismatch = 0x10,
        eNotifyIdentical = 0x20,
        eNotifyOlder = 0x40,
        eNotifyNewer = 0x80,
        eNotifyDuplicate = 0x200,
        eNotifyNoSpace = 0x400,
        eNotifyRetry = 0x800,
        eNotifyAll = 0x100000,
        eNotifySub = 0x200000,
        eNotifyBuildTree = 0x400000,
        eNotifyRestoring = 0x800000,
        eNotifyFileData = 0x1000000,
        eNotifyWriting = 0x2000000,
        eNotifyLoading = 0x4000000,
        eNotifyRestored = 0x8000000,
        eNotifyCalcCrc = 0x10000000,
        eNotifyAsk = 0x20000000,
        eNotifyError = 0x40000000,
        eNotifyNotify = 0x80000000,
    };

    // Error codes beside those of the file layer (kez::kza::KzaError).
    enum EError : int
    {
        eErrNotFound = 2,
        eErrInUse = 13,
        eErrRetry = -32668,       // an entry write failed for now; OnFileError may ask to retry
        eErrFolderLinks = -32752, // not every folder link could be made
        eErrAborted = 0x7A10,     // OnNotify answered false
        eErrNoSession = 0x7A11,   // export or import without a logged-in server session
        eErrInvalid = 0x7A12,     // an argument or a stored name or root the call refuses
        eErrNoEntry = 0x7A13,     // no such object, folder or entry in the archive or on the server
        eErrServer = 0x7A14,      // the server refused; the detail holds its error
        eErrNotLoaded = 0x7A15,
    };

    // The special folder of SetSpecialFolder: where an import puts objects whose folder is
    // neither in the archive nor on the server.
    static constexpr int eSpecialFolderLostAndFound = 148;

    // An enumeration callback answers true to go on and false to end the enumeration.
    using EnumCallback = bool (*)(CAFileNameBase* entry, void* context);

    // db, when given, is the session of export and import (see SetServerExt); not owned.
    explicit CVDBArchive(const CKezDbI* db = nullptr);
    CVDBArchive(const CVDBArchive&) = delete;
    CVDBArchive& operator=(const CVDBArchive&) = delete;

    // Slot 0.
    virtual ~CVDBArchive();
    // Slot 1: progress of a long operation on entry (never null); false aborts it.
    virtual bool OnNotify(CAFileNameBase* entry, std::uint32_t flags);
    // Slot 2: an import that finds existing objects by name (eImportByName) met several objects
    // of the target folder whose names fold like the entry's (kez::win::CaseFoldUtf8); the one
    // the entry meets. The null GUID, or one not among them, keeps them all as they are and
    // skips the entry (notified with eNotifyDuplicate | eNotifySkip).
    virtual GUID DoDuplicateSelect(const std::vector<GUID>& guids);
    // Slot 3: reading or writing entry failed; 0, or eNotifyRetry (0x800) to try once more.
    virtual std::uint32_t OnFileError(CAFileNameBase* entry, std::uint32_t flags);
    // Slot 4: entry meets an existing object on an import whose mode decides nothing (none of
    // 0x1, 0x100, 0x200); 1 overwrite, 2 skip, any other answer skips.
    virtual std::uint32_t OnRestore(CAFileNameBase* entry, std::uint32_t flags);
    // Slot 5: a phase text and a value (a count or a percentage).
    virtual void OnProgressInfo(const char* text, int value);
    // Slot 6: a debug text, printf-style. The library never puts a password or key into one.
    virtual void OnDebugInfo(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Whether path names an archive; reply gets the file layer's code (13: locked by a writer,
    // still an archive).
    static bool IsArchive(const char* path, int* reply = nullptr);
    // The extension of archive files, without a dot.
    static const char* GetDefaultExtension() noexcept;

    // The archive file; set before any load or open.
    const std::string& GetFileName() const noexcept { return m_strFileName; }
    void SetFileName(std::string name) { m_strFileName = std::move(name); }
    // The archive's name for log texts: the file name without its folder.
    std::string GetName() const;

    // Reads the archive (null name: the file name) as mode says. False with the last error.
    bool Load(const char* name, std::uint32_t mode);
    // Takes the tables of an archive held in memory, as Load does after reading the file. No
    // file is open afterwards; unit data comes from SetUnitData.
    bool LoadModel(kez::kza::ArchiveModel model);
    // The raw bytes of a unit of a file taken by LoadModel or added by an export; written to
    // the file by Save.
    bool SetUnitData(const CUUID& file, std::size_t unit, std::vector<std::uint8_t> bytes);

    // Loads and keeps the file open for a change (mode holds eModeWritable) or for reading.
    bool Open(const char* name, std::uint32_t mode);
    bool ReOpen(std::uint32_t mode);
    // Opens the loaded archive's file for reading file data (eModeOpenFile: pictures only).
    bool OpenFile(std::uint32_t mode);
    // Writes pending changes, then releases the file; the tables stay.
    bool CloseFile();
    bool IsOpen() const noexcept;
    bool IsLoaded() const noexcept { return m_loaded; }
    // Writes pending changes (unless discard) and forgets the archive.
    bool Close(bool discard = false);
    // Forgets everything without writing.
    void Clear();

    // A new, empty archive file at name (replacing one that is there), open for changes:
    // SetCrypted protects it, Add and Save fill it. mode eModeExtendedHeader gives it an
    // extended header; text, when given, becomes its comment.
    bool Create(const char* name, std::uint32_t mode, const char* text = nullptr);
    // Writes the archive (null or empty: the name of Create or Load).
    bool Save(const char* name = nullptr);
    // Rewrites the open archive without the space of removed data.
    bool Pack();

    // The server session of export and import: true when the archive can use it as its
    // server (a logged-in session that is a CVArchiveDB).
    bool SetServerExt(CKezDbI* session);
    // The session the archive works on, as given at construction or by SetServerExt; null
    // without one.
    CVArchiveDB* DB() const noexcept { return m_pDB; }
    CVArchiveDB* EditableDB() noexcept { return m_pDB; }

    // Header and properties.
    const CAHeader& GetHeader() const noexcept { return m_header; }
    std::string GetUserNameMfc() const { return m_model.info.userName; }
    std::string GetServerName() const { return m_model.info.serverName; }
    std::string GetApplication() const { return m_model.info.application; }
    std::string GetRoot() const { return m_model.info.rootPath; }
    CUUID GetRootUuid() const noexcept { return m_model.info.root; }
    CUUID GetOriginalRoot() const noexcept { return m_model.info.originalRoot; }
    // The first 8 bytes of the archive's application identifier.
    std::uint64_t GetIdentifier() const noexcept;
    bool Is32BitArchive() const noexcept;
    bool IsArchive2() const noexcept;
    bool ArchiveSupportAddOns() const noexcept { return m_model.info.addOns; }
    bool HasQuickInfo() const noexcept;
    int HasQuickInfoAny() const noexcept;
    bool HasExternalQuickInfo() const noexcept { return false; }
    // Writes the quick-info index into the archive file.
    bool SaveQuickInfo(bool force);
    bool NeedPassword() const noexcept;
    bool HasFreeSpace() const noexcept;
    bool HasAddonTemplates() const noexcept { return !m_addonTempls.empty(); }
    std::uint32_t GetUserID() const noexcept { return m_model.info.userId; }
    std::int64_t GetDateCreated() const noexcept { return m_model.info.created; }
    std::int64_t GetDateModified() const noexcept { return m_model.info.modified; }
    std::int64_t GetNewestFileDate() const noexcept { return m_model.info.newestFile; }
    std::uint32_t GetNumberEntries() const noexcept;
    std::uint64_t GetTotalDataSize() const noexcept { return m_model.info.totalDataSize; }
    std::uint64_t GetTotalFileSize() const noexcept { return m_model.info.totalFileSize; }
    CCRC64 GetCheckSum() const noexcept;
    DBVERSION GetArchiveVersion() const noexcept { return m_model.info.archiveVersion; }
    DBVERSION GetServerVersion() const noexcept { return m_model.info.serverVersion; }
    DBVERSION GetClientVersion() const noexcept { return m_model.info.clientVersion; }
    DBVERSION GetAppVersion() const noexcept { return m_model.info.appVersion; }
    // The comment; "N/A" when there is none.
    std::string GetComment() const;
    const CAComment* GetCommentObject() const noexcept { return m_comment.get(); }
    // A protected archive never yields its password: pwd is cleared and the answer is false.
    bool GetPwd(CVPWD& pwd) const;

    // Tables.
    const CAUserTable& GetUserTable() const noexcept { return m_users; }
    const CAKeywordTable& GetKeywordTable() const noexcept { return m_keywords; }
    // The keyword of that id; null when none.
    CAKeyword* GetKeyword(std::uint32_t id) const noexcept { return m_keywords.GetKeyword(id); }
    const CAPathNameTable& GetPathTable() const noexcept { return m_paths; }
    const CAFileTable& GetFileTable() const noexcept { return m_files; }
    // A copy of the file-type table (id -> name).
    std::map<std::uint32_t, std::string> GetFileTypes() const;
    const std::vector<CAAddonTempl*>& GetAddonTemplates() const noexcept { return m_addonView; }
    const CAHeaderExt& GetExtendedHeader() const noexcept { return m_extHeader; }

    // Entry points: the objects an export selected.
    const std::vector<CAFileNameBase*>& GetEntryPoints() const noexcept { return m_entryPoints; }
    bool AddEntryPoint(const GUID& uuid);
    bool AddEntryPoint(const CUUID* uuid);
    bool AddEntryPoint(CAFileNameBase* entry);
    // With true, entry points come only from AddEntryPoint; else an export makes each added
    // object one.
    void SetEntryPointsManual(bool manual) noexcept { m_entryPointsManual = manual; }

    // Every file in stored order.
    const std::vector<CAFileHeader*>& GetContent() const noexcept { return m_files.Unsorted(); }
    const CAContentTree& GetContentTree(bool rebuild = false);

    // The entries below folder (null: the archive's top) that the type filter flags accepts
    // (0 all, 1 folders, 2 projects, 3 folders, projects and files of type 3, 4 files of type 4
    // or more, any other value files of that type); depth 0 the folder's own entries, -1 every
    // level. pattern, when given, must match the name ('*' and '?', no case). The number of
    // entries handed to callback, -1 on failure.
    int EnumTree(const GUID& folder, EnumCallback callback, void* context, std::uint32_t flags, int depth,
                 const char* pattern);
    // Every file entry below folder, every level; order 0 stored order, 1 by name. The number
    // handed to callback, -1 on failure.
    int EnumFiles(const GUID& folder, EnumCallback callback, void* context, int order = 0);
    // Entries whose name, file name, keyword or comment contains text (no case).
    int FreeTextSearch(const char* text, EnumCallback callback, void* context);
    // Referenced objects that the archive lacks (or holds as reference only), each with the
    // files that refer to it.
    std::map<CUUID, std::set<CUUID>> GetMissingReferences() const;
    // Every stored object by position (with framed true the segment starts); positions come
    // from the open file.
    std::map<std::uint64_t, std::vector<CAHeaderBase*>> GetSegments(bool framed = true);
    const std::vector<CAFreeBlock>& GetFreeBlocks() const noexcept { return m_freeBlocks; }

    // Changes on an archive opened for writing; written at Close or CloseFile.
    bool SetComment(const char* text);
    // Removes the object from folder (null: from every folder; its header goes with its last
    // name). flags are reserved (0).
    bool Remove(const GUID& object, const GUID& folder, int flags = 0);
    bool Remove(const GUID& object, int flags = 0);
    // Removes a folder or project with everything below it.
    bool RemoveFolder(const GUID& folder, int flags = 0);

    // Passwords: true when password opens the archive (always for one without protection).
    bool Approve(const char* password);
    // The password for what Save or CloseFile writes next; null or empty removes protection.
    bool SetCrypted(const char* password);

    // Export from the server session.
    void DoNotAddLinkedFolders(bool doNot) noexcept { m_doNotAddLinkedFolders = doNot; }
    // Adds object (a file, folder or project) with what it refers to; with recursive a folder
    // brings everything below it. With folder the object is added under that folder only.
    bool Add(const GUID& object, bool recursive);
    bool Add(const GUID& folder, const GUID& object, bool recursive);

    // Import into the server session.
    void SetMode(std::uint32_t mode) noexcept { m_importMode = mode; }
    std::uint32_t GetMode() const noexcept { return m_importMode; }
    // Prepares a run of Restore calls: resolves the archive's users, keywords and types on the
    // server (with create true those missing are created).
    bool PrepareImport(bool create);
    bool SetSpecialFolder(int which, const GUID& folder);
    // Restores entry (and what lies below it) into the server folder at targetPath (null: the
    // place the archive gives). The number of objects imported, 0 none, -1 an error, -2 aborted.
    int Restore(CAFileNameBase* entry, const char* targetPath);
    // Restores what lies below the archive path (only "/" is accepted).
    int Restore(const char* archivePath);

    int GetLastError() const noexcept { return m_lastError.GetCode(); }
    std::string GetLastErrorStr() const { return m_lastError.GetText(); }
    const CVDBConstants::DBERROR& GetLastErrorDetail() const noexcept { return m_lastError; }

protected:
    bool Fail(int code, std::string text);
    bool FailDetail(const CVDBConstants::DBERROR& error);
    void ClearError() noexcept { m_lastError = CVDBConstants::DBERROR(); }

private:
    struct ExportState;
    struct ImportState;
    friend class CADBFile;

    void ResetContent();
    void StartNew(std::uint32_t mode, const char* text);
    bool WritePendingContent();
    int RestoreEntries(const std::vector<CAFileNameBase*>& entries, const char* targetPath);
    void ClearObjects();
    // ClearObjects, then the objects of every record of m_model.
    void BuildObjects();
    // The objects of every record of m_model but the file headers'.
    void BuildTableObjects();
    void RebuildModel();
    void RefreshEntryPoints();
    bool OpenArchiveFile(kez::kza::KzaFile::Access access);
    bool ReadTables();
    bool CommitChange(bool pack, bool quickInfo);
    bool BeginWriter(const std::string& path);
    bool FailFile(int code, const std::string& text);
    bool Notify(CAFileNameBase* entry, std::uint32_t flags);
    bool CheckWritable();
    CAFileNameBase* TopEntry();
    void RemoveUnnamedHeader(CAFileHeader* header);
    const kez::kza::KzaFile* GetFile() const noexcept { return m_pFile.get(); }
    const std::vector<std::uint8_t>* GetPendingUnitData(const CUUID& file, std::size_t unit) const;

    CVArchiveDB* m_pDB = nullptr;
    std::string m_strFileName;
    std::string m_strLoadedName;
    std::unique_ptr<kez::kza::KzaFile> m_pFile;
    std::unique_ptr<kez::kza::KzaWriter> m_pWriter;
    std::string m_strWriterPath;
    kez::kza::ArchiveModel m_model;
    kez::kza::FileSummary m_summary;
    bool m_loaded = false;
    bool m_created = false;
    bool m_dirty = false;
    bool m_tablesPending = false; // a protected archive waits for Approve
    std::uint32_t m_mode = 0;
    CVPWD m_password;    // what unlocked the archive; wiped with the object
    CVPWD m_newPassword; // what SetCrypted asked for
    bool m_passwordChange = false;

    CAHeader m_header;
    CAHeaderExt m_extHeader;
    std::unique_ptr<CAComment> m_comment;
    CAUserTable m_users;
    CAKeywordTable m_keywords;
    CAPathNameTable m_paths;
    CAFileTable m_files;
    std::vector<std::unique_ptr<CAAddonTempl>> m_addonTempls;
    std::vector<CAAddonTempl*> m_addonView;
    std::vector<CAFileNameBase*> m_entryPoints;
    std::vector<CAFreeBlock> m_freeBlocks;
    std::vector<std::unique_ptr<CAHeaderBase>> m_otherSegments;
    std::unique_ptr<CAPathName> m_top;
    CAContentTree m_tree;
    bool m_treeBuilt = false;
    std::map<std::pair<CUUID, std::size_t>, std::vector<std::uint8_t>> m_pendingUnits;

    bool m_entryPointsManual = false;
    bool m_doNotAddLinkedFolders = false;
    std::uint32_t m_importMode = 0x15A4F1;
    std::map<int, CUUID> m_specialFolders;
    std::unique_ptr<ExportState> m_export;
    std::unique_ptr<ImportState> m_import;

    CVDBConstants::DBERROR m_lastError;
};
