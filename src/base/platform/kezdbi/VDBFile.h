#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/dbcommon/VHistoryEntry.h"
#include "base/platform/dbcommon/VOFChecksum.h"
#include "base/platform/dbcommon/VPBM.h"
#include "base/platform/engineapi/ObjectRecord.h"
#include "base/platform/kezdbi/FileToken.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VKeyword.h"
#include "base/platform/kezdbi/VersionTag.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Where a CVDBFile reads: GetFileStatus fills it.
struct FileState
{
    static constexpr std::uint64_t kBlockSize = 51200;
    std::int32_t unit = -1;         // the positioned unit, -1 for none
    std::uint64_t unitPosition = 0; // bytes of that unit consumed
    std::uint64_t unitSize = 0;
    std::uint64_t position = 0; // GetVirtualFilePos
};

// One object of the file pool on a session: opened by UUID, then asked for what it is. Used on
// one thread at a time. A failing call keeps its reason in the object's own last error and in
// the session's.
class CVDBFile
{
public:
    enum EOpenMode : int
    {
        eOpenRead = 0x1000,
        eOpenCopy = 0x2000,
    };

    explicit CVDBFile(const CKezDbI* db);
    CVDBFile(const CVDBFile&) = delete;
    CVDBFile& operator=(const CVDBFile&) = delete;
    ~CVDBFile();

    // 0 when opened, else the error code: -32717 for an object that is gone, -32703 for one
    // that cannot be read. An open object opened again is closed first.
    int Open(const GUID& uuid, int mode = eOpenRead, int unused1 = -1, CVOFChecksum* checksum = nullptr,
             int unused2 = 0);
    // Closes the open object (uuid, when given, must name it); 0, or an error code.
    int Close(const GUID* uuid = nullptr, bool flag = false);
    int Close(const GUID& uuid, bool flag = false);
    bool IsOpen() const noexcept { return m_open; }
    bool IsReadable() const noexcept { return m_open && !m_object.defect; }

    // Of the open object; empty values when none is open.
    CUUID GetUuid() const;
    std::string GetName() const;
    // The name under which folder lists the open object; empty when it does not.
    std::string GetName(const GUID& folder) const;
    std::uint16_t GetType() const;
    std::uint64_t GetFileSize() const;
    // The owner's user id: of the open object, or of the object named; 0 on failure.
    int GetOwner() const;
    int GetOwner(const GUID& uuid) const;

    // The folders and projects that list the object, each as a record of the folder (request
    // chooses its fields as for EnumTree). With eRequestFolderLinkPath the path handed to the
    // callback is the folder's own path, else the path of the folder that holds it. The number
    // of folders reported, -1 on failure.
    int EnumFolderLinks(const GUID& uuid, CKezDbI::EnumTreeCallback callback, void* userData,
                        std::uint32_t request) const;
    int EnumFolderLinks(const GUID& uuid, const CKezDbI::EnumTreeFunction& callback, void* userData,
                        std::uint32_t request) const;

    // The folders that list the open file, one a call, in the order EnumFolderLinks gives them:
    // with a null folder the first, else the one after folder. False at the end, for a folder
    // that does not list it, and when no file is open (with a last error).
    bool GetNextHostFolder(CUUID& folder);

    // Unit access. The unit table is read when the object is opened (empty for a container).
    struct SUnitInfo
    {
        std::uint8_t flag = 0; // non-zero: the version unit (version tag and history)
        int fragments = 0;
        std::uint64_t size = 0;
        std::vector<std::string> attributes; // UTF-8
        bool tokens = false;                 // a token unit; else raw
    };
    // -32759, what Seek answers for a unit that holds no tokens.
    static constexpr int errNoTokenUnit = -32759;

    // Opens the object for reading its units with a unit table read before (an archive keeps
    // the one it recorded while adding the file), sparing the engine the object and unit
    // reads; each read still asks the engine, which checks the object and the session's
    // rights. Only the unit calls serve: the object's other values stay empty. 0 when opened.
    int OpenWithUnits(const GUID& uuid, std::vector<SUnitInfo> units);

    const std::vector<SUnitInfo>& GetUnitTable() const noexcept { return m_units; }
    std::uint32_t GetUnitCount() const noexcept { return static_cast<std::uint32_t>(m_units.size()); }
    // -1 for no such unit.
    int GetFragmentCount(std::uint32_t unit) const;
    // Positions the file at the start of a unit (offset and relative must be 0 and false):
    // 0 when positioned. Reading for tokens (the default), a raw or version unit answers
    // errNoTokenUnit; reading raw, any unit is positioned. Other failures answer their code;
    // each failure leaves the file unpositioned, with a last error.
    int Seek(std::uint32_t unit, std::int64_t offset = 0, bool relative = false);
    // How Seek and Read work from now on: tokens (true) or raw bytes (false). With a unit
    // positioned it is positioned again at its start; false when it cannot be read so (a raw
    // unit for tokens), leaving the file unpositioned.
    bool ReadForTokens(bool tokens);
    bool IsReadingForTokens() const noexcept { return m_readTokens; }
    // The next token of the positioned token unit, skipping data bytes not read; tokNone at its
    // end. Throws TOK::CTokenStreamError on a malformed stream, std::runtime_error when the
    // server cannot be read or nothing is positioned.
    std::uint32_t ReadNextTokenEx();
    // Non-zero when a token (not a data byte) comes next; throws as ReadNextTokenEx.
    std::uint32_t GetNextToken();
    // The positioned unit is at its end (also when nothing is positioned).
    bool IsEOU();
    // For tokens: data bytes of the current token (or BINARY); raw: the unit's next bytes. The
    // number copied, 0 at the end or on failure (with a last error).
    std::uint32_t Read(void* buffer, std::uint32_t count);
    // The data size of the BINARY token just read.
    std::uint32_t GetBinarySize() const noexcept;
    // The block (FileState::kBlockSize bytes) that GetVirtualFilePos lies in.
    std::uint32_t GetFileStatus(FileState& state) const;
    // Bytes of the units before the positioned one plus the bytes of it consumed.
    std::uint64_t GetVirtualFilePos() const;

    // The version tag of the open file's content (empty when it has none).
    CVersionTag GetVersion() const;
    // The open file's history, oldest first: non-zero on success.
    int GetHistory(std::vector<CVHistoryEntry>& history) const;
    // The preview picture of the open file; false when it has none or it cannot be read.
    bool GetIcon(CVPBM& picture) const;
    // The small icon of the open file.
    bool GetSmallIcon(CVPBM& picture) const;
    // The open file's keywords by position (0, 1, ...); null after the last. The keyword
    // stays valid until the file is closed or opened again.
    CVKeyword* GetCVKeyword(int index);

    // The objects the object references, one callback each (request as for EnumTree, the path
    // that of the referenced object's folder); the number reported, -1 on failure.
    int EnumReferences(const GUID& uuid, CKezDbI::EnumTreeCallback callback, void* userData, std::uint32_t request,
                       int unused = 0) const;
    int EnumReferences(const GUID& uuid, const CKezDbI::EnumTreeFunction& callback, void* userData,
                       std::uint32_t request, int unused = 0) const;
    // The objects that reference the object, as EnumReferences.
    int EnumFileLinks(const GUID& uuid, CKezDbI::EnumTreeCallback callback, void* userData, std::uint32_t flags,
                      int unused = 0) const;
    int EnumFileLinks(const GUID& uuid, const CKezDbI::EnumTreeFunction& callback, void* userData, std::uint32_t flags,
                      int unused = 0) const;

    // Writes on the object named (not necessarily the open one); false with a last error.
    bool SetOwner(int owner, const GUID& uuid);
    bool SetDateCreated(const GUID& uuid, std::int64_t seconds);
    bool SetDateModified(const GUID& uuid, std::int64_t seconds);

    // Locks and check-outs of a file: a user takes one on a file they may write that no other
    // user holds; only the holder or an administrator gives it back. While another user holds
    // a file, its content, names, attributes and links cannot be changed and it cannot be moved
    // or deleted, by administrators neither. Refusals: -32695 for a check-out and
    // kFileLockedByOther for a lock of a file another user holds, -32752 for a missing right.
    bool CheckOut(const GUID& uuid);
    bool CheckIn(const GUID& uuid);
    bool Lock(const GUID& uuid);
    bool Unlock(const GUID& uuid);
    // Removes the object from folder (null: deletes it); flags 0.
    bool Delete(const GUID& folder, const GUID& uuid, int flags = 0);

    // Files of the same content, found in a stable order through cursor (null: from the
    // first), which becomes the file found. With a file: another file of any type carrying its
    // checksum (the flag is kept for callers and means nothing here). With a checksum and a
    // type id: the next file of that type carrying it. False when there is none, and on
    // failure (with a last error). Files the user may not read are not found; the null and the
    // "not verifiable" (1, 1) checksums match nothing.
    bool GetNextDuplicate(const GUID& uuid, CUUID& cursor, bool flag) const;
    bool GetNextDuplicate(const CCRC64& checksum, int type, CUUID& cursor) const;

    // ---- Copy to another server ----
    // One object copied, as the progress callback of ServerCopy sees it.
    struct SServerCopyInfo
    {
        std::string name; // UTF-8
        std::uint64_t size = 0;
        std::uint16_t type = 0;
    };
    // A user of the source server whose objects the copy gives to the same user on the target.
    struct SServerCopyUser
    {
        std::string name;     // the login name, the same on both servers
        int targetUserId = 0; // 0 until the target's user is found
    };
    // Answers true to go on (progress) or to allow (confirmation).
    using ServerCopyCallback = bool (*)(const SServerCopyInfo& object, void* data);

    // Copies the object uuid of the session source, with everything it references directly or
    // indirectly, into this file's session (another server; this process reads one side and
    // writes the other; a copy onto the source's own server is refused). The source is never
    // changed; the target's engine checks every right.
    // - A file is made whole in one transaction of the target or not at all, with the source's
    //   UUID, content units, version tag, history, pictures, rights, expiration, keywords and
    //   references; its content must come out with the source's checksum (unless that is
    //   (1, 1)), so a source whose content does not give its checksum, or that declares one
    //   without content, is never copied. A file the target already holds under that UUID is
    //   recognised wherever it lies: with overwrite (the main object) or overwriteReferences
    //   (the others), and when confirm (if given) allows it, its content is replaced in one
    //   transaction and its attributes follow; otherwise it is kept and only gets the source's
    //   references it lacks (those of a copy cut short in a reference cycle). Either way it
    //   counts as copied. Another type under that UUID fails.
    // - A file of the source's type that holds the name where the copy goes is overwritten in
    //   the same way, under the same two flags and confirm; it keeps its own UUID, which copied
    //   then tells. Without them, or when the name is held by an object of another type, the
    //   copy fails.
    // - A folder or project (the object alone, not its content) the target holds under its
    //   UUID is the copy, wherever it lies; else one of its name where it goes; else it is made
    //   there with its UUID (a server that cannot keep it gives one of its own, which copied
    //   tells), then gets owner and dates.
    // - targetPath is "<target folder>/<name>" for the main object, which takes that name;
    //   referenced objects keep theirs. By mode every object goes into the target folder, into
    //   its own folder's path from the top level, or into that path below the target folder.
    //   Missing folders are made.
    // - Owner: with useSourceOwner the target's user of the source owner's login name (users,
    //   keyed by the source's user id, and owners, the ids whose names users holds, cache the
    //   source's names), else or without one the copying user. Dates: the source's creation
    //   and modification dates with the two flags, else now.
    // - Keywords are matched by name; one the target lacks is made, or left out when the
    //   session may not make keywords.
    // - progress is told of every object copied (false stops the copy: a failure). copied maps
    //   source UUIDs to copies and is skipped through; an object joins it once its references
    //   are set.
    // - addons gets status 1: the engine keeps no add-ons of objects.
    // The copy's UUID; null on failure, with the engine's error as the last error here and on
    // this file's session. A failed call removes again every object and folder it made (a
    // folder only while empty) and forgets them in copied; objects it overwrote stay
    // overwritten. The error's text ends with what became of them: "; nothing was copied",
    // "; the object copied before was removed again", "; the N objects copied before were
    // removed again" or "; M of the N objects copied before could not be removed again".
    CUUID ServerCopy(const CKezDbI* source, const GUID& uuid, const std::string& targetPath,
                     CVDBConstants::EServerCopyMode mode, std::uint16_t type, std::uint64_t size,
                     const CCRC64& checksum, int unused1, int unused2, bool overwrite, bool overwriteReferences,
                     bool useSourceOwner, bool flag1, bool flag2, bool flag3, ServerCopyCallback progress,
                     void* progressData, std::map<CUUID, CUUID>* copied, bool flag4, std::set<std::int32_t>* owners,
                     std::map<std::int32_t, SServerCopyUser>* users, void* unused3, void* unused4,
                     CVDBConstants::SC_QZAddons* addons, bool flag5, const CUUID& unused5, void* unused6,
                     const CUUID& unused7, const CUUID& unused8, const CUUID& unused9, bool overwriteCreationDate,
                     bool overwriteModificationDate, bool flag6, ServerCopyCallback confirm, void* confirmData);
    // The object's content checksum (null uuid: the open file's); CCRC64(1, 1) when it cannot be
    // verified, (0, 0) on failure.
    CCRC64 GetCheckSum(const GUID& uuid) const;
    // The checksum of the open file's content as it reads now (CKezDbI::CalcCheckSum): 0, or the
    // error code. *versionUnitAdded, when given, tells whether the version unit entered the
    // calculation; it never does here, as the stored checksum covers the data units alone.
    int CalcCheckSum(CCRC64& checksum, CKezDbI::CheckSumProgressCallback progress = nullptr,
                     bool* versionUnitAdded = nullptr);
    // Gives target the content of source (CKezDbI::ReplaceFile), in one change of target's data.
    // The flag means nothing here.
    bool CopyContent(const GUID& source, const GUID& target, bool flag = false);

    int GetLastError() const noexcept { return m_lastError.GetCode(); }
    const CVDBConstants::DBERROR& GetLastErrorDetail() const noexcept { return m_lastError; }

private:
    template <typename Call> bool Run(Call call) const;
    int Fail(int code, std::string text) const;
    // Whether uuid names an object; the top level does not, and fails as an invalid argument.
    bool NamesObject(const CUUID& uuid) const;

    const CKezDbI* m_db;
    bool m_open = false;
    int m_mode = 0;
    // The unit table of the open file; false with a last error.
    bool LoadUnits();
    void ResetContent();
    // The next bytes of the positioned unit, fetched from the server a chunk at a time; throws
    // std::runtime_error when the server cannot be read.
    std::size_t Pull(void* buffer, std::size_t size);
    void Unposition();
    // Positions at the start of unit (which exists) as the reading mode allows.
    bool Position(std::uint32_t unit);
    bool ReadPicture(int kind, CVPBM& picture) const;
    int EnumRelated(const GUID& uuid, bool references, const CKezDbI::EnumTreeFunction& callback, void* userData,
                    std::uint32_t request) const;
    bool SetDate(const GUID& uuid, int kind, std::int64_t seconds);

    kez::engine::ObjectRecord m_object;
    std::vector<SUnitInfo> m_units;
    std::vector<CVKeyword> m_keywords;
    bool m_readTokens = true;
    std::int32_t m_unit = -1;
    std::uint64_t m_unitOffset = 0;  // bytes of the unit fetched from the server
    std::uint64_t m_unitStart = 0;   // bytes of the units before it
    std::vector<std::uint8_t> m_raw; // raw reading: fetched, not yet read
    std::size_t m_rawBegin = 0;
    TOK::CTokenReader m_tokens;
    mutable CVDBConstants::DBERROR m_lastError;
};
