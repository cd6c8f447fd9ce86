#pragma once

#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/dbcommon/VQZTemplateGroup.h"
#include "base/platform/engineapi/CatalogueTable.h"
#include "base/platform/engineapi/ContentUnits.h"
#include "base/platform/engineapi/ContentWriteOptions.h"
#include "base/platform/engineapi/GroupRecord.h"
#include "base/platform/engineapi/KeywordRecord.h"
#include "base/platform/engineapi/NotificationSink.h"
#include "base/platform/engineapi/ObjectRecord.h"
#include "base/platform/engineapi/ObjectTypeRecord.h"
#include "base/platform/engineapi/RqlResult.h"
#include "base/platform/engineapi/SearchFilter.h"
#include "base/platform/engineapi/ServerStateRecords.h"
#include "base/platform/engineapi/SessionOpenRequest.h"
#include "base/platform/engineapi/SessionRecord.h"
#include "base/platform/engineapi/UserRecord.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kez::engine {

// One open server, shared by every session of a process that works with it; safe to call from
// any thread. Every call names the session it is made for: rights are those of the user that
// session is logged in as (Rights), whatever the caller checked itself. A failing call answers
// false and fills error with the codes of EngineError; a call never throws.
//
// This is also the seam for a server in a process of its own: a client stub can implement it
// over a wire protocol without the sessions above noticing.
class IServerEngine
{
public:
    using DBERROR = CVDBConstants::DBERROR;

    virtual ~IServerEngine() = default;

    virtual const std::string& GetServerName() const = 0;
    virtual std::uint16_t GetPort() const = 0;
    virtual DBVERSION GetServerVersion() const = 0;
    // 1: a standard server.
    virtual int GetServerType() const = 0;

    // Sessions.
    virtual bool OpenSession(const SessionOpenRequest& request, SessionId& session, DBERROR& error) = 0;
    // Ends the session on the server (a logged-in session is reported as logged out). Without
    // endOnServer only this process forgets it; its row then expires like that of a gone process.
    virtual void CloseSession(SessionId session, bool endOnServer) = 0;
    // The password is the plain password; the console's stored form of a password never logs in.
    virtual bool Login(SessionId session, const std::string& userName, const std::string& password, UserRecord& user,
                       DBERROR& error) = 0;
    virtual bool Login(SessionId session, int userId, const std::string& password, UserRecord& user,
                       DBERROR& error) = 0;
    virtual bool Logout(SessionId session, DBERROR& error) = 0;
    // Open and not lost; logged in or not.
    virtual bool IsSessionActive(SessionId session) const = 0;
    virtual bool SetNotificationMask(SessionId session, std::uint32_t mask, DBERROR& error) = 0;
    virtual bool SetSessionState(SessionId session, std::uint32_t state, DBERROR& error) = 0;
    virtual bool SetAppInfo(SessionId session, const std::string& appName, const DBVERSION& appVersion,
                            const std::string& extraInfo, DBERROR& error) = 0;
    virtual bool ListSessions(SessionId session, std::vector<SessionRecord>& sessions, DBERROR& error) = 0;
    virtual bool DisconnectSession(SessionId session, SessionId target, DBERROR& error) = 0;
    virtual bool GetSessionLimit(SessionId session, int& limit, DBERROR& error) = 0;
    virtual bool SetSessionLimit(SessionId session, int limit, DBERROR& error) = 0;

    // When this server started (seconds since 1970) and the server's time now; open to every
    // session.
    virtual bool GetServerTimes(SessionId session, std::int64_t& startTime, std::int64_t& currentTime,
                                DBERROR& error) = 0;

    // Messages from the session's logged-in user, as UTF-8 text; they reach the sessions whose
    // mask has the user-message bit, on the engine's threads. To every session of a user:
    virtual bool SendMessage(SessionId session, const std::string& text, int userId, DBERROR& error) = 0;
    // To every session whose user is in the group; -1 for every session of the server.
    virtual bool SendGroupMessage(SessionId session, const std::string& text, int groupId, DBERROR& error) = 0;

    // Commands (UTF-8) from the session's logged-in user to the sessions whose mask has the
    // do-command bit, chosen when sent; each answer comes back through the sender's
    // OnCommandAnswer. An empty module (application name) or address matches any session; id
    // -1 matches any user, another value that user, or with useGroups the users of that group.
    virtual bool SendCommand(SessionId session, const std::string& text, const std::string& module,
                             const std::string& address, int id, bool useGroups, DBERROR& error) = 0;
    virtual bool SendSessionCommand(SessionId session, SessionId target, const std::string& text, DBERROR& error) = 0;
    // The session's answer to a command it received (OnDoCommand's commandId): it reaches the
    // sending session through OnCommandAnswer. A command is answered once; an id that names no
    // unanswered command of this session fails as an invalid argument.
    virtual bool AnswerCommand(SessionId session, std::uint64_t commandId, const std::string& answer,
                               DBERROR& error) = 0;

    // Administrators only: the notice "Server shutdown in progress!!!" from "Server" to every
    // session, then every session of the server, in every process, ends (OnConnectionLost).
    // Sessions opened afterwards find the server started again.
    virtual bool Shutdown(SessionId session, DBERROR& error) = 0;
    // Administrators only, as Shutdown: the emergency shutdown of a replication server. The
    // sessions of the server at the serve the session is on end (their connections), not those
    // at its other serves nor its data. Only a replication server has one; another engine fails
    // as an invalid argument.
    virtual bool EmergencyShutdown(SessionId session, DBERROR& error) = 0;
    // Administrators only. A data store without a password of its own (SQLite) answers false.
    virtual bool ReadDataStorePassword(SessionId session, std::string& password, DBERROR& error) = 0;

    // Receives the notifications the session's mask selects, on the engine's threads.
    virtual void Subscribe(SessionId session, INotificationSink* sink) = 0;
    // Returns when no call of the sink runs; none starts afterwards.
    virtual void Unsubscribe(SessionId session) = 0;

    // Users. newId: 0 asks for the next free id; otherwise the id to keep.
    virtual bool GetUsers(SessionId session, std::vector<UserRecord>& users, DBERROR& error) = 0;
    virtual bool GetUser(SessionId session, int id, UserRecord& user, DBERROR& error) = 0;
    virtual bool FindUser(SessionId session, const std::string& name, UserRecord& user, DBERROR& error) = 0;
    virtual bool AddUser(SessionId session, const UserRecord& user, const std::string& password, int& newId,
                         DBERROR& error) = 0;
    // A null password leaves the password as it is. The Administrator (UserRecord::kAdministrator)
    // stays active, in group 1 and with its write rights, and the last active member of group 1
    // stays one: errAccessDenied.
    virtual bool UpdateUser(SessionId session, const UserRecord& user, const std::string* password, DBERROR& error) = 0;
    // Refused with errCantDeleteUser for the Administrator, the last active member of group 1,
    // the caller's own account and a user who owns objects (detail UserOwnsObjects).
    virtual bool DeleteUser(SessionId session, int id, DBERROR& error) = 0;
    // The current password is checked, except when an administrator sets another user's password;
    // the own password (an administrator's too) always needs it.
    virtual bool SetUserPassword(SessionId session, int id, const std::string& newPassword,
                                 const std::string& currentPassword, DBERROR& error) = 0;
    // Administrators only.
    virtual bool ReadUserPassword(SessionId session, int id, std::string& password, DBERROR& error) = 0;

    // Groups. newId as for users.
    virtual bool GetGroups(SessionId session, std::vector<GroupRecord>& groups, DBERROR& error) = 0;
    virtual bool GetGroup(SessionId session, unsigned id, GroupRecord& group, DBERROR& error) = 0;
    virtual bool AddGroup(SessionId session, const GroupRecord& group, unsigned& newId, DBERROR& error) = 0;
    // Group 1 stays active and keeps its write rights (errAccessDenied), and is never deleted.
    virtual bool UpdateGroup(SessionId session, const GroupRecord& group, DBERROR& error) = 0;
    virtual bool DeleteGroup(SessionId session, unsigned id, DBERROR& error) = 0;

    // Keywords; the pattern is a LIKE pattern ("*" or empty for all).
    virtual bool GetKeywords(SessionId session, const std::string& pattern, std::vector<KeywordRecord>& keywords,
                             DBERROR& error) = 0;
    virtual bool GetKeyword(SessionId session, std::int16_t id, KeywordRecord& keyword, DBERROR& error) = 0;
    virtual bool FindKeyword(SessionId session, const std::string& name, KeywordRecord& keyword, DBERROR& error) = 0;
    virtual bool AddKeyword(SessionId session, const std::string& name, std::int16_t& newId, DBERROR& error) = 0;
    virtual bool RenameKeyword(SessionId session, std::int16_t id, const std::string& name, DBERROR& error) = 0;
    virtual bool DeleteKeyword(SessionId session, std::int16_t id, DBERROR& error) = 0;

    // Object types.
    virtual bool GetObjectTypes(SessionId session, std::vector<ObjectTypeRecord>& types, DBERROR& error) = 0;
    virtual bool WriteObjectType(SessionId session, const ObjectTypeRecord& type, DBERROR& error) = 0;
    virtual bool DeleteObjectType(SessionId session, int id, DBERROR& error) = 0;

    // File pool. Objects are named by UUID; the null UUID is the top level. A visitor answering
    // false ends its enumeration (not a failure); visitors run on the calling thread, inside the
    // call, and may call the engine again.
    using ObjectVisitor = std::function<bool(const ObjectRecord&)>;

    // The object as listed in folder (null: its first folder, or the top level).
    virtual bool GetObject(SessionId session, const CUUID& uuid, const CUUID& folder, ObjectRecord& object,
                           DBERROR& error) = 0;
    // "/a/b/c"; every object has a path through its first folder.
    virtual bool GetPath(SessionId session, const CUUID& uuid, std::string& path, DBERROR& error) = 0;
    // The child of parent listed under name whose type matches mask: 3 any container, -1 or 7
    // any object, another value that file type. found is false for none.
    virtual bool FindChild(SessionId session, const CUUID& parent, const std::string& name, int mask, CUUID& uuid,
                           bool& found, DBERROR& error) = 0;
    // A "/"-separated path from the top level, as GetPath gives it (a trailing "/" allowed).
    virtual bool ResolvePath(SessionId session, const std::string& path, int mask, CUUID& uuid, bool& found,
                             DBERROR& error) = 0;
    // type 1 or 2; parent null for the top level.
    virtual bool AddContainer(SessionId session, const CUUID& parent, const std::string& name, std::uint16_t type,
                              CUUID& uuid, DBERROR& error) = 0;
    // AddContainer with the UUID given (not null), for a copy from another server; a UUID that
    // is taken fails with errCantAddFile.
    virtual bool AddContainerWithUuid(SessionId session, const CUUID& parent, const std::string& name,
                                      std::uint16_t type, const CUUID& uuid, DBERROR& error) = 0;
    // Files into one folder, in one transaction; uuids receives their ids in order.
    virtual bool AddFiles(SessionId session, const CUUID& folder, const std::vector<NewFileRecord>& files,
                          std::vector<CUUID>& uuids, DBERROR& error) = 0;
    // Fills record with the next file to add; false when there are no more.
    using NewFileSource = std::function<bool(NewFileRecord& record)>;
    // AddFiles for files made while they are written: each is checked and stored as next gives
    // it, in one transaction that a refused file undoes whole.
    virtual bool AddFilesFrom(SessionId session, const CUUID& folder, const NewFileSource& next,
                              std::vector<CUUID>& uuids, DBERROR& error) = 0;
    // The own name (a container's only name).
    virtual bool Rename(SessionId session, const CUUID& uuid, const std::string& name, DBERROR& error) = 0;
    // The name under which folder lists the object.
    virtual bool RenameLink(SessionId session, const CUUID& folder, const CUUID& uuid, const std::string& name,
                            DBERROR& error) = 0;
    // Moves a folder or project below target (null: the top level, for administrators only),
    // under its own name, which must be free there; never into itself or below it. Needs the
    // write bit on the container and on target. Notified as 102 (old parent, target, it).
    virtual bool MoveContainer(SessionId session, const CUUID& uuid, const CUUID& target, DBERROR& error) = 0;
    // Moves a file's listing from source to target (a container that does not list it yet),
    // under the name source lists it by, which must be free there. Needs the write bit on the
    // file and on target. Notified as 108 (source, target, the file).
    virtual bool MoveFile(SessionId session, const CUUID& uuid, const CUUID& source, const CUUID& target,
                          DBERROR& error) = 0;
    // Null for an object at the top level.
    virtual bool GetParent(SessionId session, const CUUID& uuid, CUUID& parent, DBERROR& error) = 0;
    virtual bool HasSubContainer(SessionId session, const CUUID& parent, bool& has, DBERROR& error) = 0;
    // Files directly in folder; typeFilter 0 for any type.
    virtual bool CountFiles(SessionId session, const CUUID& folder, int typeFilter, int& count, DBERROR& error) = 0;
    // With a folder: removes the object from that folder (deleting it with its last link);
    // without: deletes the object (a container with everything below it).
    virtual bool Remove(SessionId session, const CUUID& uuid, const CUUID& folder, DBERROR& error) = 0;
    // Removes an object whatever its state; administrators only.
    virtual bool Kill(SessionId session, const CUUID& uuid, DBERROR& error) = 0;
    // The object then carries exactly these keywords (at most 20).
    virtual bool SetObjectKeywords(SessionId session, const CUUID& uuid, const std::vector<std::int16_t>& keywords,
                                   DBERROR& error) = 0;
    // The keywords the object carries, in its own order; none for a folder or a project.
    virtual bool GetObjectKeywords(SessionId session, const CUUID& uuid, std::vector<KeywordRecord>& keywords,
                                   DBERROR& error) = 0;
    virtual bool EnumTree(SessionId session, const EnumTreeQuery& query, const ObjectVisitor& visit, int& count,
                          DBERROR& error) = 0;
    // Each listed object once, through its first folder; unknown ones are skipped. withIcons
    // fills the files' small icons.
    virtual bool EnumObjects(SessionId session, const std::vector<CUUID>& uuids, bool withIcons,
                             const ObjectVisitor& visit, int& count, DBERROR& error) = 0;
    bool EnumObjects(SessionId session, const std::vector<CUUID>& uuids, const ObjectVisitor& visit, int& count,
                     DBERROR& error)
    {
        return EnumObjects(session, uuids, false, visit, count, error);
    }
    virtual bool EnumByKeyword(SessionId session, std::int16_t keyword, const ObjectVisitor& visit, int& count,
                               DBERROR& error) = 0;
    // The folders that list the object, each as a record of the folder itself; a link to a folder
    // that does not exist as ObjectRecord::Missing.
    virtual bool EnumFolderLinks(SessionId session, const CUUID& uuid, const ObjectVisitor& visit, int& count,
                                 DBERROR& error) = 0;

    // RQL over the user tables, for a logged-in session (UTF-8 statement). False when it did not
    // do its work; "no row" (an UPDATE, DELETE or single-row command that found nothing) is told
    // from a real failure by detail 4 = 100. The row changes reach every subscribed session.
    virtual bool ExecuteRql(SessionId session, std::string_view statement, RqlResult& result, DBERROR& error) = 0;
    // The table that has this UUID, or the column of this UUID, as the catalogue describes it.
    virtual bool DescribeRqlTable(SessionId session, const CUUID& tableOrColumn, CatalogueTable& table,
                                  DBERROR& error) = 0;

    // Content of a file as one raw data unit (WriteUnits for several). A write replaces any
    // earlier content in one transaction, with the new size, the CRC-64 of the bytes as the checksum,
    // the modification date and modifier; it needs the write bit on the file. Empty content gets
    // the checksum (1, 1): (0, 0) with size 0 marks a corrupt file. The reader runs inside the
    // write and must not call the engine; a failing reader leaves the old content.
    virtual bool WriteContent(SessionId session, const CUUID& file, const ContentReader& reader,
                              const ContentWriteOptions& options, DBERROR& error) = 0;
    bool WriteContent(SessionId session, const CUUID& file, const ContentReader& reader, DBERROR& error)
    {
        return WriteContent(session, file, reader, ContentWriteOptions{}, error);
    }
    // Streams the data units chunk by chunk, in order, inside one read; fails for a container, a
    // defect file or stored content that does not add up to the file's size.
    virtual bool ReadContent(SessionId session, const CUUID& file, const ContentSink& sink, DBERROR& error) = 0;

    // Content units (ContentUnits.h). The unit table of a file, the version unit last when the
    // file has one; empty for a file without content. Open to every session.
    virtual bool GetUnits(SessionId session, const CUUID& file, std::vector<UnitHeader>& units, DBERROR& error) = 0;
    // The raw bytes of one unit (the version unit included), in order, inside one read.
    virtual bool ReadUnit(SessionId session, const CUUID& file, std::uint32_t unit, const ContentSink& sink,
                          DBERROR& error) = 0;
    // At most maxBytes of one unit from offset on (fewer at its end, none past it).
    virtual bool ReadUnitBytes(SessionId session, const CUUID& file, std::uint32_t unit, std::uint64_t offset,
                               std::size_t maxBytes, std::vector<std::uint8_t>& bytes, DBERROR& error) = 0;
    // Replaces the content by these data units, as WriteContent does for one raw unit. The
    // version tag becomes versionTag, or without one the session's application information
    // (application name and version, this library's version, the system). Readers run in order
    // inside the write and must not call the engine.
    virtual bool WriteUnits(SessionId session, const CUUID& file, const std::vector<NewUnit>& units,
                            const std::optional<VersionTagRecord>& versionTag, const ContentWriteOptions& options,
                            DBERROR& error) = 0;
    // What a copy of a file to another server reads, in one call.
    struct FileForCopy
    {
        ObjectRecord object;
        std::vector<UnitHeader> units; // the whole table, the version unit included
        // The data units' bytes, in order, when they add up to at most the bytes asked for;
        // else empty.
        std::vector<std::vector<std::uint8_t>> data;
        std::optional<VersionTagRecord> versionTag;
        std::vector<HistoryRecord> history;
        std::optional<PictureRecord> icon;
        std::optional<PictureRecord> preview;
        std::vector<ObjectRecord> references;
    };
    // The file as GetObject, GetUnits, GetVersionTag, GetHistory, GetPicture and EnumReferences
    // give it, and its data bytes when there are at most maxDataBytes of them; a folder or
    // project is its object alone.
    virtual bool ReadFileForCopy(SessionId session, const CUUID& file, std::uint64_t maxDataBytes, FileForCopy& copy,
                                 DBERROR& error) = 0;
    // nullopt for a file without a version tag.
    virtual bool GetVersionTag(SessionId session, const CUUID& file, std::optional<VersionTagRecord>& tag,
                               DBERROR& error) = 0;
    // Oldest first. Every change of an object adds an entry (its flags in CVHistoryBaseTypes).
    virtual bool GetHistory(SessionId session, const CUUID& object, std::vector<HistoryRecord>& history,
                            DBERROR& error) = 0;
    // The icon or the preview of a file; nullopt when it has none.
    virtual bool GetPicture(SessionId session, const CUUID& file, PictureRecord::EKind kind,
                            std::optional<PictureRecord>& picture, DBERROR& error) = 0;
    // Sets (or with nullopt removes) a picture; needs the write bit on the file.
    virtual bool SetPicture(SessionId session, const CUUID& file, PictureRecord::EKind kind,
                            const std::optional<PictureRecord>& picture, DBERROR& error) = 0;
    // The objects the object references, each once, in UUID order, through its first link; one
    // that does not exist as ObjectRecord::Missing.
    virtual bool EnumReferences(SessionId session, const CUUID& uuid, const ObjectVisitor& visit, int& count,
                                DBERROR& error) = 0;
    // The objects that reference the object, as EnumReferences.
    virtual bool EnumFileLinks(SessionId session, const CUUID& uuid, const ObjectVisitor& visit, int& count,
                               DBERROR& error) = 0;
    // The object then references exactly these objects (each must exist, never itself).
    virtual bool SetReferences(SessionId session, const CUUID& uuid, const std::vector<CUUID>& references,
                               DBERROR& error) = 0;

    // Locks and check-outs of a file. Taking one needs the write bit on the file and that no
    // other user holds it (a lock of a file another user holds fails with errFileLockedByOther,
    // a check-out with errCantSetCheckedOutBy); giving one back needs the holder or an
    // administrator. While another user holds a file, every write of it, its links, its move
    // and its deletion fail with errAccessDenied, for administrators too. Notified as 113 and
    // 114 for locks, 115 and 116 for check-outs.
    enum class EHold
    {
        lock,
        checkOut,
    };
    virtual bool SetHold(SessionId session, const CUUID& file, EHold kind, bool take, DBERROR& error) = 0;
    // A copy of a file listed in target under name (free there): content, attributes, keywords
    // and references, the session's user as owner; source is the folder that lists the original
    // (null: its first). Needs the write bit on target. Notified as 106 (target, the copy).
    virtual bool Duplicate(SessionId session, const CUUID& source, const CUUID& uuid, const CUUID& target,
                           const std::string& name, CUUID& copy, DBERROR& error) = 0;
    // Gives target the content of source, a file of the same server: its data units, version
    // tag, pictures, references (less any to target itself), size and checksums, in one
    // transaction; the content replaced stays as target's newest earlier one (RestoreFile).
    // Needs the write bit on target and the read bit on source; a target another user holds is
    // refused as any write. Neither may be a folder, a project or defect, nor both the same
    // file. Recorded as a change of data and notified as 109 (target).
    virtual bool ReplaceFile(SessionId session, const CUUID& source, const CUUID& target, DBERROR& error) = 0;
    // Replaces original by replacement among the references of file; needs the write bit on file.
    virtual bool ReplaceReference(SessionId session, const CUUID& file, const CUUID& replacement, const CUUID& original,
                                  DBERROR& error) = 0;
    // One object DeleteItems left.
    struct DeleteFailure
    {
        CUUID uuid;
        std::string path;
        DBERROR error;
    };
    // Asked before each object is deleted; false stops there.
    using ContinueCheck = std::function<bool()>;
    // Deletes the objects, containers with everything below them, children first, each object in
    // a transaction of its own. An object the caller may not write or another user holds stays
    // (with the containers above it) and adds a failure. deleted counts the objects deleted.
    virtual bool DeleteItems(SessionId session, const std::vector<CUUID>& uuids, const ContinueCheck& shouldContinue,
                             std::vector<DeleteFailure>& failures, int& deleted, DBERROR& error) = 0;
    // Administrators only: checks that links, counts, references, holders and keywords agree,
    // that files carry dates and a verifiable checksum, that stored content gives each written
    // file's size and checksum, that every user's sealed password copy opens under the server's
    // key, and the database's own integrity. Each fault found adds a line to faults, "what: UUID".
    virtual bool CheckIntegrity(SessionId session, std::vector<std::string>& faults, DBERROR& error) = 0;

    // Attributes; each needs the write bit on the object (administrators exempt).
    // rights: bits 0x333 only.
    virtual bool SetRights(SessionId session, const CUUID& uuid, std::uint16_t rights, DBERROR& error) = 0;
    // owner: an existing user.
    virtual bool SetOwner(SessionId session, const CUUID& uuid, int owner, DBERROR& error) = 0;
    // kind: CVDBConstants::eFileDate (0 creation, 1 modification, 4 expiration, 0 = none).
    virtual bool SetDate(SessionId session, const CUUID& uuid, int kind, std::int64_t value, DBERROR& error) = 0;
    // Lists a file in one more folder under name; needs the write bit on the folder. A
    // container cannot be linked twice.
    virtual bool AddLink(SessionId session, const CUUID& uuid, const CUUID& folder, const std::string& name,
                         DBERROR& error) = 0;

    // Creates one file with its whole content and attributes in one transaction (an archive's
    // restore); needs the write bit on the folder. A kept UUID that is taken fails with
    // errCantAddFile; a bad name with errInvalidArgument.
    virtual bool CreateFileWithContent(SessionId session, const NewFileWithContent& file, CreatedFile& created,
                                       DBERROR& error) = 0;

    // The objects the filter finds, each once, in UUID order: through the first of its links
    // that lies in the filter's folder, or through its first link for the whole server. count
    // receives the number visited. A malformed name pattern fails with errInvalidArgument, a
    // folder that is no container with errCantOpenRead.
    virtual bool Search(SessionId session, const SearchFilter& filter, const ObjectVisitor& visit, int& count,
                        DBERROR& error) = 0;

    // Checksums of file content. Reading one needs the read bit of the caller's class on the
    // file (0x001 its owner, 0x010 the owner's group, 0x100 everyone else), administrators
    // exempt; a folder or project has none.
    // The checksum stored with the file's content.
    virtual bool GetChecksum(SessionId session, const CUUID& file, CCRC64& checksum, DBERROR& error) = 0;
    // The first file after cursor (null: from the start), in UUID order, that carries checksum,
    // is of type (-1: any) and is not exclude; cursor becomes it. found is false, and cursor
    // stays, when there is none. Files the caller may not read are passed over; the null
    // checksum and the "not verifiable" (1, 1) match nothing.
    virtual bool NextDuplicate(SessionId session, const CCRC64& checksum, int type, const CUUID& exclude, CUUID& cursor,
                               bool& found, DBERROR& error) = 0;
    // Verifies a file and brings it back when damaged: one whose defect mark is set, whose
    // checksum is null with size 0, or whose stored content does not give its size and checksum.
    // The newest earlier content that does (each content write keeps a few) becomes its content,
    // as a change of data and state, notified as 109. In the same transaction its folder links to
    // missing folders (or to files), its file links from missing objects and its references to
    // missing objects go and its counts follow the rows left (a change of state with the file
    // link and reference flags); a file left without a folder is listed in "/data/Recovered
    // files". Needs the write bit on the file. A sound file is verified: success, and nothing
    // changes. A damaged one without a sound earlier content fails with errChecksumInvalid, its
    // links untouched; a folder or project with errInvalidArgument.
    virtual bool RestoreFile(SessionId session, const CUUID& file, DBERROR& error) = 0;

    // The server's state. A sample of its monitoring figures, for a logged-in session.
    virtual bool GetMonitoringData(SessionId session, MonitoringRecord& data, DBERROR& error) = 0;
    // Administrators only: the calls of every kind served since the server started, in id order,
    // and those of target, a session of the server (0: the totals again). An unknown target fails
    // with errInvalidArgument.
    virtual bool GetCallCounters(SessionId session, SessionId target, std::vector<CallCounterRecord>& counters,
                                 DBERROR& error) = 0;
    // The next checksum after checksum, in ascending order (CCRC64::ToUInt64), that at least two
    // files of type carry which the caller may read; checksum becomes it. found is false, and
    // checksum stays, when there is none. The null and the "not verifiable" (1, 1) checksums are
    // never answered.
    virtual bool NextDuplicateChecksum(SessionId session, int type, CCRC64& checksum, bool& found, DBERROR& error) = 0;
    // Administrators only: the disk limit in MiB that the monitoring figures deduct from the free
    // space, 0 for none; negative values are refused.
    virtual bool SetDiskLimit(SessionId session, std::int64_t megabytes, DBERROR& error) = 0;
    // The server's place in a cluster; open to every session.
    virtual bool GetClusterState(SessionId session, ClusterRecord& state, DBERROR& error) = 0;
    // The objects of one type, or of every type for type 0, for a logged-in session; each object
    // counts once, however many folders list it.
    virtual bool GetObjectTotals(SessionId session, int type, ObjectTotalsRecord& totals, DBERROR& error) = 0;
    // Administrators only: a CRC-64 over an ordered walk of what request (EServerChecksum) covers,
    // by paths and content, never by UUID, so two servers of the same content answer the same.
    virtual bool GetServerChecksum(SessionId session, int request, CCRC64& checksum, DBERROR& error) = 0;

    // Add-ons: templates (the XML of CVQZAddonXML), their groups and the add-ons of objects (the
    // XML of CVQZAddonsXML). Reading is open to every logged-in session; templates and groups
    // change for administrators only, an object's add-ons with the write bit on the object. Each
    // write is one transaction whose row notifications (13 to 15) are those of the three tables,
    // as RQL writes give them. A refusal for a reason of the add-on model fails with
    // errAddonRefused and the add-on error code as detail 2 (EngineError::AddonRefused).
    //
    // The object's add-ons as one document, in template order; none is an empty document.
    virtual bool GetAddons(SessionId session, const CUUID& object, std::string& addonsXml, DBERROR& error) = 0;
    // The object's add-ons become exactly those of the document, or stay as they were. Each names
    // the object (or no object), a template that is not a draft, and only entries of that
    // template, which are kept in the template's order.
    virtual bool UpdateAddons(SessionId session, const CUUID& object, const std::string& addonsXml, DBERROR& error) = 0;
    // Adds the template; a null id gets a new one. The name must be free, the group one of the
    // server's or none. The server sets the time and user of the change; stored receives the
    // template as kept.
    virtual bool AddAddonTemplate(SessionId session, const std::string& templateXml, std::string& stored,
                                  DBERROR& error) = 0;
    // Replaces the template of that id. One that is no draft stays no draft and keeps its entries
    // (ids and data types, in order), which the add-ons of objects pair with by position.
    virtual bool UpdateAddonTemplate(SessionId session, const std::string& templateXml, DBERROR& error) = 0;
    // A published template is retired first; one that objects still carry is refused with
    // eErrorCantDeleteTemplateHasAssignedSystemObjects.
    virtual bool RemoveAddonTemplate(SessionId session, const CUUID& id, DBERROR& error) = 0;
    // The server's groups become exactly these. A parent that is not among them makes a group a
    // top group; the templates of a group that goes become ungrouped.
    virtual bool UpdateAddonGroups(SessionId session, const std::vector<CVQZTemplateGroup>& groups, DBERROR& error) = 0;
    // How many objects carry an add-on of the template and, with objects, which (UUID order).
    virtual bool GetAddonAssignments(SessionId session, const CUUID& templateId, std::uint32_t& count,
                                     std::vector<CUUID>* objects, DBERROR& error) = 0;
};

} // namespace kez::engine
