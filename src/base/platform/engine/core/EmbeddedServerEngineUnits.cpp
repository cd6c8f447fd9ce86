/*
 * Carries out requests on stored objects as callback bodies that run inside a transaction. A body
 * reports a failed statement through storeError and a refused request through failure, and
 * returning false ends it in both cases. Reads of content start from a table that puts a made-up
 * version unit behind the data units, so the index of a unit decides where its bytes come from.
 * Writes check their arguments first, then change the rows, add an entry to the object's history
 * and push a notification. Content that is replaced is kept as an earlier version before its rows
 * are deleted.
 */
#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/dbcommon/VHistoryEntry.h"
#include "base/platform/dbcommon/VPBM.h"
#include "base/platform/engine/core/ContentStore.h"
#include "base/platform/engine/core/ContentVersions.h"
#include "base/platform/engine/core/EmbeddedServerEngine.h"
#include "base/platform/engine/core/FilePool.h"
#include "base/platform/engine/core/FilePoolRights.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/NameRules.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>

// Content units, version tags, history, pictures, references and the attribute writes of the
// file pool. Rights as FilePoolRights: reads need a logged-in session, writes the write bit on
// the object (on the folder too for a new link or file), administrators exempt.

namespace kez::engine {

namespace {

using DBERROR = CVDBConstants::DBERROR;
using namespace filepool;
using EChange = CVHistoryBaseTypes::EChange;

// The reads below take each chunk of a unit except its last to have this length. Chunks stored
// with another length would therefore be reported as damaged, so this value cannot change apart
// from the stored data.
constexpr std::size_t kChunkSize = kContentChunkSize;
// Allows the two low bits in each of three hex digits. For example 0x331 passes, while 0x400 or
// 0x004 has a bit outside the mask and is refused by SetRights and CreateFileWithContent.
constexpr std::uint16_t kRightsMask = 0x333;

// Sets the error and hands back the failing result, as the three helpers below do too, so a body
// can refuse and leave in one statement: return NoContent(failure).
bool NoContent(DBERROR& error)
{
    return EngineError::Fail(error, EngineError::errInvalidArgument, "a folder or project has no content");
}

bool Defect(DBERROR& error)
{
    return EngineError::Fail(error, EngineError::errCantOpenRead,
                             "the file is defect; restore or remove it before using its content");
}

bool NoUnit(DBERROR& error)
{
    return EngineError::Fail(error, EngineError::errInvalidPosition, "invalid position: the file has no such unit");
}

bool Damaged(DBERROR& error)
{
    return EngineError::Fail(error, EngineError::errCantOpenRead, "the stored content of the unit is damaged");
}

// One row of engine_objects, cut down to what the content methods decide on: the type tells
// containers from files, defect blocks the use of the content, and created and owner feed the
// creation entry that FullHistory may add.
struct SFileInfo
{
    std::uint16_t type = 0;
    bool defect = false;
    std::uint64_t size = 0;
    std::int64_t created = 0;
    int owner = 0;
};

// The stored facts of the object uuid; no such object fails.
bool ReadFileInfo(ITransaction& transaction, const EngineSql& sql, const CUUID& uuid, SFileInfo& info,
                  StoreError& storeError, DBERROR& failure)
{
    // A query without a row still counts as a successful read, so the row callback has to record
    // that it ran. Otherwise an unknown uuid would pass as an object with all fields zero.
    bool found = false;
    if (!sql.ReadRow(transaction, "SELECT type, defect, size, created, owner FROM engine_objects WHERE uuid = ?1",
                     {StoreValue::Uuid(uuid)}, storeError, [&](const IStatement& row) {
                         info =
                             SFileInfo{static_cast<std::uint16_t>(EngineSql::Int(row, 0)), EngineSql::Int(row, 1) != 0,
                                       static_cast<std::uint64_t>(EngineSql::Int(row, 2)), EngineSql::Int(row, 3),
                                       static_cast<int>(EngineSql::Int(row, 4))};
                         found = true;
                         return true;
                     }))
        return false;
    return found || NoObject(failure);
}

// The history as reported: the stored entries, after an entry of the creation when none of
// them records it (objects made in bulk, and those of servers older than the history). That
// entry takes the object's creation date, so without one (0, a lost date) there is none: an
// entry never tells a date of 0, and the first one stays the oldest date known of the file.
std::vector<HistoryRecord> FullHistory(std::vector<HistoryRecord> stored, const SFileInfo& info)
{
    // The change value is a set of bits, so an entry that records the creation together with other
    // changes counts as well.
    const bool recorded = std::any_of(stored.begin(), stored.end(), [](const HistoryRecord& entry) {
        return (entry.changes & CVHistoryBaseTypes::eChangeCreated) != 0;
    });
    // Example: stored holds one data change and info.created is 1000, so the result is a creation
    // entry at 1000 followed by the data change. With info.created 0 the stored entries come back
    // unchanged. The added entry exists only in the result and is not written to the store.
    if (!recorded && info.created != 0) {
        HistoryRecord created;
        created.time = info.created;
        created.userId = static_cast<std::uint32_t>(info.owner);
        created.changes = CVHistoryBaseTypes::eChangeCreated;
        stored.insert(stored.begin(), std::move(created));
    }
    return stored;
}

// What a unit to write holds that it must not; null when it is fine.
const char* UnitFault(const UnitHeader& header)
{
    // The list from GetUnits ends with the version unit when there is one, and that unit has a
    // flag. A caller that writes such a list back has to leave this unit out, or the whole write
    // is refused here.
    if (header.flag != 0)
        return "the version unit is made from the version tag and the history, not written";
    if (header.fragments < 0)
        return "a unit has no negative number of fragments";
    if (header.attributes.size() > UnitHeader::kMaxAttributes)
        return "a unit carries too many attribute texts";
    for (const std::string& text : header.attributes) {
        if (text.size() > UnitHeader::kMaxAttributeBytes)
            return "an attribute text of a unit is too long";
    }
    return nullptr;
}

// Stops at the first fault, so the error names one problem even when several units are wrong. An
// empty list is fine and stands for a file without content.
const char* UnitsFault(const std::vector<NewUnit>& units)
{
    if (units.size() > UnitHeader::kMaxUnits)
        return "a file has too many units";
    for (const NewUnit& unit : units) {
        if (const char* fault = UnitFault(unit.header))
            return fault;
    }
    return nullptr;
}

// No picture at all is fine. A given one must have dimensions and a depth that agree with the
// number of its pixel bytes. GetPicture uses the same test on what it reads.
const char* PictureFault(const std::optional<PictureRecord>& picture)
{
    if (picture && !CVPBM::IsValid(picture->width, picture->height, picture->bitsPerPixel, picture->pixels.size()))
        return "the picture is not a valid bitmap";
    return nullptr;
}

// Limits the entries a caller brings along for a new file. The entry that CreateFileWithContent
// adds for itself is not counted here, and its extra text is checked there.
const char* HistoryFault(const std::vector<HistoryRecord>& history)
{
    if (history.size() > HistoryRecord::kMaxEntries)
        return "too many history entries";
    for (const HistoryRecord& entry : history) {
        if (entry.extra.size() > HistoryRecord::kMaxExtraBytes)
            return "the extra text of a history entry is too long";
    }
    return nullptr;
}

// The leading numbers of a release text such as "6.1.0-18-amd64".
DBVERSION ReleaseVersion(const char* release)
{
    std::uint32_t parts[4] = {0, 0, 0, 0};
    int index = 0;
    for (const char* p = release; *p != '\0' && index < 4;) {
        if (*p < '0' || *p > '9')
            break;
        std::uint64_t value = 0;
        while (*p >= '0' && *p <= '9') {
            // Holds the value at the 32-bit maximum instead of letting it wrap. The product is
            // taken in 64 bits, where ten times that maximum plus nine still fits, so the limit
            // can be applied after each digit however long the number is.
            value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(*p - '0'), 0xFFFFFFFFu);
            ++p;
        }
        parts[index++] = static_cast<std::uint32_t>(value);
        if (*p != '.')
            break;
        ++p;
    }
    return DBVERSION(parts[0], parts[1], parts[2], parts[3], false);
}

void AppendBytes(std::vector<std::uint8_t>& out, const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), p, p + size);
}

// Writes the low bytes of the value, lowest first, whatever the byte order of the machine.
// Append(out, 0x0102, 2) adds 02 and then 01. Higher bytes that do not fit into the given count
// are dropped.
void Append(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Writes a presence byte before the length, so that a text that is absent and one that is empty
// stay different: the first takes one byte, 0, the second five, 1 and a length of 0.
void AppendText(std::vector<std::uint8_t>& out, const std::optional<std::string>& text)
{
    out.push_back(text ? 1 : 0);
    if (text) {
        Append(out, text->size(), 4);
        AppendBytes(out, text->data(), text->size());
    }
}

// Takes 12 bytes for a version: 1 for major, 1 for minor, 2 for revision, 4 for build, 1 for the
// debug mark and 3 zero bytes to fill up. Larger parts lose their high bytes, so a minor of 257 is
// written as 1.
void AppendVersion(std::vector<std::uint8_t>& out, const DBVERSION& version)
{
    Append(out, version.GetMajor(), 1);
    Append(out, version.GetMinor(), 1);
    Append(out, version.GetRevision(), 2);
    Append(out, version.GetBuild(), 4);
    out.push_back(version.IsDebug() ? 1 : 0);
    Append(out, 0, 3);
}

} // namespace

// Builds the bytes that readers get as the version unit. After the four letters come a byte for
// the presence of the tag, the tag's fields, the number of history entries and the entries. With
// neither tag nor entries that makes 4 + 1 + 4 = 9 bytes, so the result is not empty in any case.
// Readers depend on the order and widths of the fields, so a change to them changes the format.
std::vector<std::uint8_t> VersionUnitBytes(const std::optional<VersionTagRecord>& tag,
                                           const std::vector<HistoryRecord>& history)
{
    std::vector<std::uint8_t> out = {'K', 'V', 'U', '1'};
    out.push_back(tag ? 1 : 0);
    if (tag) {
        AppendText(out, tag->appName);
        AppendVersion(out, tag->appVersion);
        AppendVersion(out, tag->dbiVersion);
        AppendText(out, tag->sysName);
        AppendVersion(out, tag->sysVersion);
        AppendText(out, tag->extra);
    }
    Append(out, history.size(), 4);
    // An entry takes 28 bytes and then its extra text: 8 for the time, four for each of the two
    // serial numbers, the user and the changes, and 4 for the length of the text. An extra text of
    // 5 bytes makes it 33.
    for (const HistoryRecord& entry : history) {
        Append(out, static_cast<std::uint64_t>(entry.time), 8);
        Append(out, entry.serial[0], 4);
        Append(out, entry.serial[1], 4);
        Append(out, entry.userId, 4);
        Append(out, entry.changes, 4);
        Append(out, entry.extra.size(), 4);
        AppendBytes(out, entry.extra.data(), entry.extra.size());
    }
    return out;
}

// Resolves the session in the same transaction that the body reads in, and does not run the body
// when that fails. The caller's rights are dropped here, so a body that has to check more than the
// login needs another way in.
bool EmbeddedServerEngine::ReadLoggedIn(SessionId session, DBERROR& error, const ReadBody& body)
{
    return Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
        Rights::Caller caller;
        return ResolveLoggedIn(transaction, session, caller, storeError, failure) &&
               body(transaction, storeError, failure);
    });
}

// Collects all that a read of units needs in one transaction: the headers, the tag and the
// finished bytes of the version unit. Containers and defect files are refused here, so GetUnits,
// ReadUnit and ReadUnitBytes share these checks.
bool EmbeddedServerEngine::ReadUnitTable(ITransaction& transaction, const CUUID& file, SUnitTable& table,
                                         StoreError& storeError, DBERROR& failure) const
{
    const ContentStore content(m_sql);
    table = {};
    SFileInfo info;
    if (!ReadFileInfo(transaction, m_sql, file, info, storeError, failure))
        return false;
    if (ObjectRecord::IsContainerType(info.type))
        return NoContent(failure);
    if (info.defect)
        return Defect(failure);
    std::vector<HistoryRecord> stored;
    if (!content.ReadUnits(transaction, file, table.units, storeError) ||
        !content.ReadVersionTag(transaction, file, table.tag, storeError) ||
        !content.ReadHistory(transaction, file, stored, storeError))
        return false;
    // Must be taken before the version unit is appended, since it marks where the stored units
    // end. With two stored units and a tag, dataUnits is 2, units.size() is 3, and index 2 is
    // served from versionBytes instead of the chunks.
    table.dataUnits = table.units.size();
    // The unit exists only when a tag or a stored history entry does. A creation entry that
    // FullHistory would make up is not enough by itself, so a file with neither shows its data
    // units alone.
    if (table.tag || !stored.empty()) {
        table.versionBytes = VersionUnitBytes(table.tag, FullHistory(std::move(stored), info));
        UnitHeader version;
        version.flag = UnitHeader::kVersionUnitFlag;
        version.fragments = 1;
        version.size = table.versionBytes.size();
        table.units.push_back(std::move(version));
    }
    return true;
}

// Hands out the headers only after the table was read in full, and leaves the list empty on
// failure. The version unit comes last when it exists, so the positions of the data units match
// those in the store.
bool EmbeddedServerEngine::GetUnits(SessionId session, const CUUID& file, std::vector<UnitHeader>& units,
                                    DBERROR& error)
{
    units.clear();
    return ReadLoggedIn(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
        SUnitTable table;
        if (!ReadUnitTable(transaction, file, table, storeError, failure))
            return false;
        units = std::move(table.units);
        return true;
    });
}

// Streams one unit to the sink chunk by chunk, without holding the unit in memory. Gaps are
// noticed along the way and a short end only after the last chunk, so the sink may already have
// bytes when the method returns false. The receiver must then throw them away.
bool EmbeddedServerEngine::ReadUnit(SessionId session, const CUUID& file, std::uint32_t unit, const ContentSink& sink,
                                    DBERROR& error)
{
    if (!sink)
        return EngineError::Fail(error, EngineError::errInvalidArgument, "no receiver for the content");
    const ContentStore content(m_sql);
    return ReadLoggedIn(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
        SUnitTable table;
        if (!ReadUnitTable(transaction, file, table, storeError, failure))
            return false;
        if (unit >= table.units.size())
            return NoUnit(failure);
        // The version unit has no rows in the chunk table. Its bytes were built together with the
        // unit table and go out in a single call, so the sink's answer has nothing left to stop
        // and is not looked at.
        if (unit >= table.dataUnits) {
            if (!table.versionBytes.empty())
                sink(table.versionBytes.data(), table.versionBytes.size());
            return true;
        }
        const UnitHeader& header = table.units[unit];
        // These four carry the check across the chunks. Take a unit of two whole chunks and 5
        // bytes: chunks 0, 1 and 2 arrive and total ends at the header's size. If chunk 1 is
        // missing, chunk 2 arrives while 1 is expected, and the read ends as damaged.
        std::uint64_t total = 0;
        std::int64_t expected = 0;
        bool damaged = false;
        bool stopped = false;
        if (!content.ReadChunks(
                transaction, file, unit, 0, std::numeric_limits<std::int64_t>::max(),
                [&](std::int64_t chunk, const std::vector<std::uint8_t>& data) {
                    // Every chunk but the last is whole, and none is missing.
                    if (chunk != expected++ || (total % kChunkSize) != 0 || total + data.size() > header.size) {
                        // Set before anything of this chunk reaches the sink, so the sink does not
                        // get more bytes than the header's size. The mark is needed because
                        // returning false also ends the loop when the sink wants to stop, which is
                        // no damage.
                        damaged = true;
                        return false;
                    }
                    // Counted before the sink is called. The next chunk is accepted only if this
                    // total is a multiple of the chunk size, which is how a short chunk in the
                    // middle comes to light.
                    total += data.size();
                    if (!data.empty() && !sink(data.data(), data.size())) {
                        stopped = true;
                        return false;
                    }
                    return true;
                },
                storeError))
            return false;
        // A receiver that wants no more has got what it asked for, so this is success. It has to
        // come before the size check, as the total usually falls short of the header's size after
        // a stop.
        if (stopped)
            return true;
        // Catches missing chunks at the end, which the check per chunk cannot see because no
        // further chunk arrives to show the gap. A unit with a size above 0 and no chunks at all
        // ends here too.
        if (damaged || total != header.size)
            return Damaged(failure);
        return true;
    });
}

// Reads a range out of one unit and touches only the chunks that overlap it. Fewer than maxBytes
// come back when the unit ends first, and that is no error.
bool EmbeddedServerEngine::ReadUnitBytes(SessionId session, const CUUID& file, std::uint32_t unit, std::uint64_t offset,
                                         std::size_t maxBytes, std::vector<std::uint8_t>& bytes, DBERROR& error)
{
    bytes.clear();
    const ContentStore content(m_sql);
    return ReadLoggedIn(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
        SUnitTable table;
        if (!ReadUnitTable(transaction, file, table, storeError, failure))
            return false;
        if (unit >= table.units.size())
            return NoUnit(failure);
        const std::uint64_t size = table.units[unit].size;
        // A range that begins at or behind the end is a success without bytes, so a caller can
        // read on until nothing comes. From here on offset is below size, which the subtractions
        // below depend on.
        if (offset >= size || maxBytes == 0)
            return true;
        // Limits the length before adding it, so the sum cannot overflow even with a huge
        // maxBytes. With size 100, offset 90 and maxBytes 50 the length is 10 and end is 100, one
        // behind the last byte.
        const std::uint64_t end = offset + std::min<std::uint64_t>(maxBytes, size - offset);
        if (unit >= table.dataUnits) {
            bytes.assign(table.versionBytes.begin() + static_cast<std::ptrdiff_t>(offset),
                         table.versionBytes.begin() + static_cast<std::ptrdiff_t>(end));
            return true;
        }
        bytes.reserve(static_cast<std::size_t>(end - offset));
        // Example: offset is 10 below kChunkSize and maxBytes is 20, in a unit long enough. Then
        // end is 10 above kChunkSize, first is 0 and last is 1. The first chunk gives its last 10
        // bytes and the second its first 10.
        const std::int64_t first = static_cast<std::int64_t>(offset / kChunkSize);
        // Uses end - 1, the last byte wanted. With end itself, a range that stops exactly at a
        // chunk border would ask for one chunk too many. The early return above makes sure that
        // end is at least 1.
        const std::int64_t last = static_cast<std::int64_t>((end - 1) / kChunkSize);
        std::int64_t expected = first;
        bool damaged = false;
        if (!content.ReadChunks(
                transaction, file, unit, first, last,
                [&](std::int64_t chunk, const std::vector<std::uint8_t>& data) {
                    // The position of the chunk within the unit follows from its number alone.
                    // That holds only while all chunks before it are whole, hence the check on the
                    // length of each one read.
                    const std::uint64_t start = static_cast<std::uint64_t>(chunk) * kChunkSize;
                    // The chunk that reaches the unit's size may be short, all others must be
                    // whole. This method sees only part of the chunks, so it cannot count a
                    // running total from the start of the unit as ReadUnit does.
                    const bool lastOfUnit = start + data.size() >= size;
                    if (chunk != expected++ || (!lastOfUnit && data.size() != kChunkSize) ||
                        start + data.size() > size) {
                        damaged = true;
                        return false;
                    }
                    // Both ends are taken relative to the chunk. For a chunk that starts before
                    // the range, from skips the bytes in front of offset, and for one that runs
                    // past it, to cuts off what lies behind end. Chunks in the middle are taken
                    // whole.
                    const std::uint64_t from = std::max(start, offset) - start;
                    const std::uint64_t to = std::min<std::uint64_t>(start + data.size(), end) - start;
                    if (from < to)
                        bytes.insert(bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(from),
                                     data.begin() + static_cast<std::ptrdiff_t>(to));
                    return true;
                },
                storeError))
            return false;
        // The count also finds chunks missing at the end of the range, for which the callback did
        // not run. The bytes gathered so far are dropped, so a caller that gets the damage error
        // holds no partial range.
        if (damaged || bytes.size() != end - offset) {
            bytes.clear();
            return Damaged(failure);
        }
        return true;
    });
}

// Makes the tag for content that came without one, from the application that opened the session,
// the server's own version and the operating system. WriteUnits calls it inside its transaction.
bool EmbeddedServerEngine::SessionVersionTag(ITransaction& transaction, SessionId session, VersionTagRecord& tag,
                                             StoreError& storeError) const
{
    tag = {};
    std::unique_ptr<IStatement> s =
        m_sql.Query(transaction, "SELECT app_name, app_version FROM engine_sessions WHERE id = ?1",
                    {StoreValue::Int64(session)}, storeError);
    if (!s)
        return false;
    const EStepResult step = s->Step(storeError);
    if (step == EStepResult::error)
        return false;
    // A session without a row is no failure: the tag then has no application name or version but
    // still tells server and system. An empty name is left out too, so the version unit marks it
    // as absent and not as an empty text.
    if (step == EStepResult::row) {
        std::string name = EngineSql::Text(*s, 0);
        if (!name.empty())
            tag.appName = std::move(name);
        tag.appVersion = DBVERSION(EngineSql::Text(*s, 1));
    }
    tag.dbiVersion = GetServerVersion();
    struct utsname system
    {
    };
    // When the system does not answer, its name and version stay unset and the tag is used without
    // them. The release text goes through ReleaseVersion, which keeps its leading numbers only.
    if (uname(&system) == 0) {
        tag.sysName = std::string(system.sysname);
        tag.sysVersion = ReleaseVersion(system.release);
    }
    return true;
}

// Replaces the units of a file and returns the size and checksums of what was written. It does not
// touch the object's own row: WriteUnits updates that afterwards, and CreateFileWithContent
// inserts it with these values. On failure some rows may be changed already, so a caller must let
// its transaction fail too.
bool EmbeddedServerEngine::StoreUnits(ITransaction& transaction, const CUUID& file, const std::vector<NewUnit>& units,
                                      bool originalFromContent, SStoredUnits& stored, StoreError& storeError,
                                      DBERROR& failure) const
{
    const ContentStore content(m_sql);
    stored = {};
    // Runs over the bytes of all units in order, as one digest for the file. It is given to
    // WriteUnit only when the original checksum is to come from the content.
    CVOFChecksum md5;
    // The content replaced stays as the file's newest earlier version (RestoreFile).
    if (!ContentVersions(m_sql).Keep(transaction, file, storeError) ||
        !content.DeleteUnits(transaction, file, storeError))
        return false;
    // The position in the list becomes the stored unit number, so units are numbered from 0
    // without gaps. The same checksum object is handed to each call and thus covers all units
    // together.
    for (std::size_t i = 0; i < units.size(); ++i) {
        ContentStore::SWritten written;
        if (!content.WriteUnit(transaction, file, static_cast<std::uint32_t>(i), units[i], stored.checksum,
                               originalFromContent ? &md5 : nullptr, written, storeError))
            return false;
        // The source can fail halfway through a unit, after the old units were deleted above. The
        // promise in this text holds because the false result ends the body and its changes are
        // not to be kept.
        if (written.readerFailed)
            return EngineError::Fail(failure, EngineError::errCantOpenCreate,
                                     "the source of the content failed; the file keeps its earlier content");
        // The header's size is what ReadUnit and ReadUnitBytes later measure the chunks against. A
        // unit stored with another size would be reported as damaged at its first full read, so it
        // is refused at the time of writing.
        if (written.sizeMismatch)
            return EngineError::Fail(failure, EngineError::errInvalidArgument,
                                     "unit " + std::to_string(i) + " holds other than the size its header gives");
        stored.size += written.size;
    }
    // Units without bytes, or no units at all, leave nothing to sum up. The special value sets
    // such a file apart from one whose content was summed.
    if (stored.size == 0)
        stored.checksum = ContentStore::kNotVerifiable;
    if (originalFromContent) {
        if (!md5.finalize())
            return EngineError::Fail(failure, EngineError::errDatabaseError, "no MD5 digest of the content");
        stored.originalChecksum = md5.ToString(false);
    }
    return true;
}

// Replaces the whole content of a file. The rows of the units, the object's size and checksums,
// the version tag and the history entry change in one transaction, so a reader does not see a new
// size beside old content.
bool EmbeddedServerEngine::WriteUnits(SessionId session, const CUUID& file, const std::vector<NewUnit>& units,
                                      const std::optional<VersionTagRecord>& versionTag,
                                      const ContentWriteOptions& options, DBERROR& error)
{
    if (const char* fault = UnitsFault(units))
        return EngineError::Fail(error, EngineError::errInvalidArgument, fault);
    const FilePool pool(m_sql);
    const ContentStore content(m_sql);
    return WriteObject(
        session, file, error,
        [&](ITransaction& transaction, Notes& notes, Rights::Caller& caller, const FilePool::SAccess& access,
            StoreError& storeError, DBERROR& failure) {
            if (ObjectRecord::IsContainerType(access.type))
                return NoContent(failure);
            // The access record serves the rights and the type but is not asked about the defect
            // mark here, so the row is read as well. A defect file takes no new content before it
            // was restored.
            SFileInfo info;
            if (!ReadFileInfo(transaction, m_sql, file, info, storeError, failure))
                return false;
            if (info.defect)
                return Defect(failure);
            SStoredUnits stored;
            if (!StoreUnits(transaction, file, units, options.originalFromContent, stored, storeError, failure))
                return false;
            // A date of 0 means none was given, and the time of the write is used. An import can
            // pass the date the content had before.
            const std::int64_t modified = options.modified != 0 ? options.modified : CTimeVQZA::Now().GetTime();
            std::vector<StoreValue> values = {StoreValue::Uuid(file),
                                              StoreValue::Int64(static_cast<std::int64_t>(stored.size)),
                                              StoreValue::Int64(stored.checksum[0]),
                                              StoreValue::Int64(stored.checksum[1]),
                                              StoreValue::Int64(modified),
                                              StoreValue::Int64(caller.userId)};
            // The numbers refer to places in values, with ?1 being the uuid. The seventh value is
            // pushed only together with the text that uses it, so placeholders and values stay
            // equal in number. Without it the stored original_checksum remains as it was.
            std::string update = "UPDATE engine_objects SET size = ?2, crc_lo = ?3, crc_hi = ?4, modified = ?5, "
                                 "modified_by = ?6";
            if (options.originalFromContent) {
                update += ", original_checksum = ?7";
                values.push_back(StoreValue::Text(stored.originalChecksum));
            }
            update += " WHERE uuid = ?1";
            if (!m_sql.Run(transaction, update, values, storeError))
                return false;
            // A tag from the caller is stored as it is, which keeps the origin of imported
            // content. Without one the content counts as made by the application of this session.
            VersionTagRecord tag;
            if (versionTag)
                tag = *versionTag;
            else if (!SessionVersionTag(transaction, session, tag, storeError))
                return false;
            if (!content.WriteVersionTag(transaction, file, tag, storeError) ||
                !content.RecordChange(transaction, file,
                                      options.originalFromContent
                                          ? CVHistoryBaseTypes::eChangeData | CVHistoryBaseTypes::eChangeImported
                                          : CVHistoryBaseTypes::eChangeData,
                                      caller.userId, session, storeError))
                return false;
            notes.push_back(Notification::Update(Notification::kFileChanged, file, CUUID(), CUUID(), session));
            return true;
        });
}

// Gives the target the content, tag, pictures, references and original checksum of the source. The
// target keeps its uuid, name, folder links, owner, rights and history, which gets a data change
// added. The caller needs the write access to the target that WriteObject checks, and read access
// to the source.
bool EmbeddedServerEngine::ReplaceFile(SessionId session, const CUUID& source, const CUUID& target, DBERROR& error)
{
    if (source.IsNull() || target.IsNull())
        return EngineError::Fail(error, EngineError::errInvalidArgument, "the top level has no content");
    if (source == target)
        return EngineError::Fail(error, EngineError::errInvalidArgument, "a file cannot be overwritten with itself");
    const FilePool pool(m_sql);
    const ContentStore content(m_sql);
    return WriteObject(
        session, target, error,
        [&](ITransaction& transaction, Notes& notes, Rights::Caller& caller, const FilePool::SAccess& access,
            StoreError& storeError, DBERROR& failure) {
            if (ObjectRecord::IsContainerType(access.type))
                return NoContent(failure);
            // The source is not the object WriteObject was called for, so its existence, type and
            // read right are checked here by hand. A login alone is not enough to copy content
            // into another file.
            std::optional<FilePool::SAccess> from;
            if (!pool.ReadAccess(transaction, source, from, storeError))
                return false;
            if (!from)
                return NoObject(failure);
            if (ObjectRecord::IsContainerType(from->type))
                return NoContent(failure);
            if (!MayRead(caller, *from))
                return NotReadable(failure);
            SFileInfo sourceInfo;
            SFileInfo targetInfo;
            if (!ReadFileInfo(transaction, m_sql, source, sourceInfo, storeError, failure) ||
                !ReadFileInfo(transaction, m_sql, target, targetInfo, storeError, failure))
                return false;
            // Either side stops the copy: a defect source has no content to give, and a defect
            // target has to be restored or removed first.
            if (sourceInfo.defect || targetInfo.defect)
                return Defect(failure);
            // The order matters for all statements that take this list: ?1 is the source and ?2
            // the target. CopyContentRows and TakeCopiedSums count on the same order, and swapping
            // the two would delete the wrong file's rows.
            const std::vector<StoreValue> ids = {StoreValue::Uuid(source), StoreValue::Uuid(target)};
            // The content replaced stays as the target's newest earlier version (RestoreFile).
            if (!ContentVersions(m_sql).Keep(transaction, target, storeError) ||
                !content.DeleteUnits(transaction, target, storeError) ||
                !m_sql.Run(transaction, "DELETE FROM engine_version_tags WHERE object = ?2", ids, storeError) ||
                !m_sql.Run(transaction, "DELETE FROM engine_pictures WHERE object = ?2", ids, storeError) ||
                !pool.DeleteReferencesFrom(transaction, target, storeError))
                return false;
            // The target counts as modified now, not at the source's date, because this is the
            // moment its content changed.
            const std::int64_t now = CTimeVQZA::Now().GetTime();
            // The rows are inserted, not merged, so the target's old ones had to go first.
            // References follow with their counts: each object now referenced gains one, and the
            // target's own count is taken anew from the rows. If the source references the target
            // and one other object, only the other is carried over and the count is 1 if the
            // source has no more.
            if (!CopyContentRows(transaction, ids, storeError) ||
                // A file never references itself.
                !m_sql.Run(transaction,
                           "INSERT INTO engine_references (object, referenced) SELECT ?2, referenced FROM "
                           "engine_references WHERE object = ?1 AND referenced <> ?2",
                           ids, storeError) ||
                !m_sql.Run(transaction,
                           "UPDATE engine_objects SET referenced_count = referenced_count + 1 "
                           "WHERE uuid IN (SELECT referenced FROM engine_references WHERE object = ?2)",
                           ids, storeError) ||
                !m_sql.Run(transaction,
                           "UPDATE engine_objects SET reference_count = (SELECT COUNT(*) FROM engine_references "
                           "WHERE object = ?2) WHERE uuid = ?2",
                           ids, storeError) ||
                !m_sql.Run(transaction,
                           "UPDATE engine_objects SET original_checksum = (SELECT original_checksum FROM "
                           "engine_objects WHERE uuid = ?1), modified = ?3, modified_by = ?4 WHERE uuid = ?2",
                           {ids[0], ids[1], StoreValue::Int64(now), StoreValue::Int64(caller.userId)}, storeError) ||
                !content.RecordChange(transaction, target, CVHistoryBaseTypes::eChangeData, caller.userId, session,
                                      storeError))
                return false;
            notes.push_back(Notification::Update(Notification::kFileChanged, target, CUUID(), CUUID(), session));
            return true;
        });
}

// Reads the stored tag and nothing else, so it answers for containers and defect files as well,
// where ReadUnitTable would refuse. An existing object without a tag is a success.
bool EmbeddedServerEngine::GetVersionTag(SessionId session, const CUUID& file, std::optional<VersionTagRecord>& tag,
                                         DBERROR& error)
{
    tag.reset();
    const ContentStore content(m_sql);
    return ReadLoggedIn(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
        SFileInfo info;
        if (!ReadFileInfo(transaction, m_sql, file, info, storeError, failure))
            return false;
        return content.ReadVersionTag(transaction, file, tag, storeError);
    });
}

// Gives the entries as FullHistory completes them, the same way the version unit does, so both
// tell the same history. Containers have a history too and are not refused.
bool EmbeddedServerEngine::GetHistory(SessionId session, const CUUID& object, std::vector<HistoryRecord>& history,
                                      DBERROR& error)
{
    history.clear();
    const ContentStore content(m_sql);
    return ReadLoggedIn(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
        SFileInfo info;
        if (!ReadFileInfo(transaction, m_sql, object, info, storeError, failure))
            return false;
        std::vector<HistoryRecord> stored;
        if (!content.ReadHistory(transaction, object, stored, storeError))
            return false;
        history = FullHistory(std::move(stored), info);
        return true;
    });
}

// Refuses containers but not defect files, since the pictures are stored apart from the content. A
// missing picture is a success with picture left empty.
bool EmbeddedServerEngine::GetPicture(SessionId session, const CUUID& file, PictureRecord::EKind kind,
                                      std::optional<PictureRecord>& picture, DBERROR& error)
{
    picture.reset();
    const ContentStore content(m_sql);
    return ReadLoggedIn(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
        SFileInfo info;
        if (!ReadFileInfo(transaction, m_sql, file, info, storeError, failure))
            return false;
        if (ObjectRecord::IsContainerType(info.type))
            return NoContent(failure);
        if (!content.ReadPicture(transaction, file, kind, picture, storeError))
            return false;
        // A stored picture that is no bitmap is no picture.
        if (picture && PictureFault(picture) != nullptr)
            picture.reset();
        return true;
    });
}

bool EmbeddedServerEngine::SetPicture(SessionId session, const CUUID& file, PictureRecord::EKind kind,
                                      const std::optional<PictureRecord>& picture, DBERROR& error)
{
    // The kind may come in as any number cast to the enum, so both known values are compared
    // before one reaches the store.
    if (kind != PictureRecord::eIcon && kind != PictureRecord::ePreview)
        return EngineError::Fail(error, EngineError::errInvalidArgument, "no such picture kind");
    // An absent picture passes this check and goes on to WritePicture as it is, so the call can
    // also be made without one.
    if (const char* fault = PictureFault(picture))
        return EngineError::Fail(error, EngineError::errInvalidArgument, fault);
    const ContentStore content(m_sql);
    return WriteObject(session, file, error,
                       [&](ITransaction& transaction, Notes& notes, Rights::Caller& caller,
                           const FilePool::SAccess& access, StoreError& storeError, DBERROR& failure) {
                           if (ObjectRecord::IsContainerType(access.type))
                               return NoContent(failure);
                           if (!content.WritePicture(transaction, file, kind, picture, storeError) ||
                               !content.RecordChange(transaction, file, CVHistoryBaseTypes::eChangeData, caller.userId,
                                                     session, storeError))
                               return false;
                           notes.push_back(
                               Notification::Update(Notification::kFileChanged, file, CUUID(), CUUID(), session));
                           return true;
                       });
}

// Serves both directions of the reference table: with referenced set it lists what uuid points to,
// otherwise what points to uuid. The records are gathered first and shown to the visitor after the
// read has ended, so the visitor does not run inside the transaction.
bool EmbeddedServerEngine::EnumRelated(SessionId session, const CUUID& uuid, bool referenced,
                                       const ObjectVisitor& visit, int& count, DBERROR& error)
{
    count = 0;
    const FilePool pool(m_sql);
    std::vector<ObjectRecord> objects;
    if (!ReadLoggedIn(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
            std::optional<FilePool::SAccess> access;
            if (!pool.ReadAccess(transaction, uuid, access, storeError))
                return false;
            if (!access)
                return NoObject(failure);
            // The uuids are collected in a block of their own, so the statement is finished before
            // the loop below starts further queries on the same transaction. The ORDER BY keeps
            // the result in the same order between calls.
            std::vector<CUUID> related;
            {
                std::unique_ptr<IStatement> s = m_sql.Query(
                    transaction,
                    referenced ? "SELECT referenced FROM engine_references WHERE object = ?1 ORDER BY referenced"
                               : "SELECT object FROM engine_references WHERE referenced = ?1 ORDER BY object",
                    {StoreValue::Uuid(uuid)}, storeError);
                if (!s || !s->ForEachRow(storeError, [&](const IStatement& row) {
                        related.push_back(EngineSql::Uuid(row, 0));
                        return true;
                    }))
                    return false;
            }
            for (const CUUID& other : related) {
                std::optional<ObjectRecord> object;
                if (!pool.ReadObject(transaction, other, CUUID(), object, storeError))
                    return false;
                // A reference can outlive the object it names. Such an entry is still reported, as
                // a record marked missing, so the caller sees that the reference is there.
                // ReadFileForCopy filters these out.
                if (!object) {
                    objects.push_back(ObjectRecord::Missing(other));
                    continue;
                }
                // The value of found is not looked at: an object whose folder path cannot be found
                // is still listed. Only a failed statement ends the enumeration.
                bool found = false;
                if (!pool.ReadPath(transaction, object->folder, object->folderPath, found, storeError))
                    return false;
                objects.push_back(std::move(*object));
            }
            return true;
        }))
        return false;
    VisitRecords(objects, visit, count);
    return true;
}

bool EmbeddedServerEngine::EnumReferences(SessionId session, const CUUID& uuid, const ObjectVisitor& visit, int& count,
                                          DBERROR& error)
{
    return EnumRelated(session, uuid, true, visit, count, error);
}

bool EmbeddedServerEngine::EnumFileLinks(SessionId session, const CUUID& uuid, const ObjectVisitor& visit, int& count,
                                         DBERROR& error)
{
    return EnumRelated(session, uuid, false, visit, count, error);
}

// Sets the references of an object to exactly the given list, by deleting the old ones and adding
// the new ones one at a time. The caller chooses through missing what an unknown object means:
// null makes it an error, a list collects it and goes on.
bool EmbeddedServerEngine::WriteReferences(ITransaction& transaction, const CUUID& uuid,
                                           const std::vector<CUUID>& references, std::vector<CUUID>* missing,
                                           StoreError& storeError, DBERROR& failure) const
{
    const FilePool pool(m_sql);
    if (!pool.DeleteReferencesFrom(transaction, uuid, storeError))
        return false;
    // Repeated uuids are taken once. For the list A, A, B with B unknown, A is inserted once and B
    // lands in missing, or the call fails when missing is null.
    std::unordered_set<CUUID> seen;
    for (const CUUID& other : references) {
        // Checked before the existence of the object, so a reference to itself is refused in both
        // modes and does not end up in the missing list.
        if (other.IsNull() || other == uuid)
            return EngineError::Fail(failure, EngineError::errInvalidArgument,
                                     "an object references neither itself nor the top level");
        if (!seen.insert(other).second)
            continue;
        std::optional<FilePool::SAccess> access;
        if (!pool.ReadAccess(transaction, other, access, storeError))
            return false;
        if (!access) {
            if (missing == nullptr)
                return EngineError::Fail(failure, EngineError::errCantOpenRead,
                                         "a referenced object does not exist: " + other.ToString());
            missing->push_back(other);
            continue;
        }
        if (!pool.InsertReference(transaction, uuid, other, storeError))
            return false;
    }
    return true;
}

// Passes null for the missing list, so one unknown object fails the call. An empty list is valid
// and removes all references.
bool EmbeddedServerEngine::SetReferences(SessionId session, const CUUID& uuid, const std::vector<CUUID>& references,
                                         DBERROR& error)
{
    const ContentStore content(m_sql);
    return WriteObject(session, uuid, error,
                       [&](ITransaction& transaction, Notes& notes, Rights::Caller& caller, const FilePool::SAccess&,
                           StoreError& storeError, DBERROR& failure) {
                           if (!WriteReferences(transaction, uuid, references, nullptr, storeError, failure) ||
                               !content.RecordChange(transaction, uuid, CVHistoryBaseTypes::eChangeReference,
                                                     caller.userId, session, storeError))
                               return false;
                           notes.push_back(
                               Notification::Update(Notification::kFileChanged, uuid, CUUID(), CUUID(), session));
                           return true;
                       });
}

// The common frame of SetRights, SetOwner and SetDate. The body runs the update and chooses the
// notification kind, and the frame adds the history entry and the notification, so a new attribute
// needs only its own statement.
bool EmbeddedServerEngine::WriteAttribute(SessionId session, const CUUID& uuid, std::uint32_t change,
                                          const AttributeBody& body, DBERROR& error)
{
    const FilePool pool(m_sql);
    const ContentStore content(m_sql);
    return WriteObject(session, uuid, error,
                       [&](ITransaction& transaction, Notes& notes, Rights::Caller& caller,
                           const FilePool::SAccess& access, StoreError& storeError, DBERROR& failure) {
                           const bool container = ObjectRecord::IsContainerType(access.type);
                           // Only a container names its parent folder in the notification, as it
                           // is listed in one folder at most (see AddLink). A file may have
                           // several links, so none is picked and the null uuid is sent.
                           CUUID parent;
                           if (container) {
                               std::vector<FilePool::SLink> links;
                               if (!pool.ReadLinks(transaction, uuid, links, storeError))
                                   return false;
                               if (!links.empty())
                                   parent = links.front().folder;
                           }
                           // The body must set this before it returns true, because it goes
                           // straight into the notification.
                           int kind = 0;
                           if (!body(transaction, container, kind, storeError, failure) ||
                               !content.RecordChange(transaction, uuid, change, caller.userId, session, storeError))
                               return false;
                           notes.push_back(Notification::Update(kind, uuid, parent, CUUID(), session));
                           return true;
                       });
}

// Replaces all rights at once, so bits that are not given are taken away. Bits outside the mask
// are refused and not cut off silently.
bool EmbeddedServerEngine::SetRights(SessionId session, const CUUID& uuid, std::uint16_t rights, DBERROR& error)
{
    if ((rights & ~kRightsMask) != 0)
        return EngineError::Fail(error, EngineError::errInvalidArgument,
                                 "access rights have only the read and write bits of user, group and world");
    return WriteAttribute(
        session, uuid, CVHistoryBaseTypes::eChangeRights,
        [&](ITransaction& transaction, bool container, int& kind, StoreError& storeError, DBERROR&) {
            kind = container ? Notification::kFolderPermissionChanged : Notification::kFilePermissionChanged;
            return m_sql.Run(transaction, "UPDATE engine_objects SET rights = ?2 WHERE uuid = ?1",
                             {StoreValue::Uuid(uuid), StoreValue::Int64(rights)}, storeError);
        },
        error);
}

// The new owner must be a known user, which is checked in the same transaction as the update. The
// history records the change under the same mark as a change of rights.
bool EmbeddedServerEngine::SetOwner(SessionId session, const CUUID& uuid, int owner, DBERROR& error)
{
    return WriteAttribute(
        session, uuid, CVHistoryBaseTypes::eChangeRights,
        [&](ITransaction& transaction, bool container, int& kind, StoreError& storeError, DBERROR& failure) {
            std::int64_t value = 0;
            bool found = false;
            if (!m_sql.ReadInt(transaction, "SELECT id FROM engine_users WHERE id = ?1", {StoreValue::Int64(owner)},
                               value, found, storeError))
                return false;
            if (!found)
                return EngineError::Fail(failure, EngineError::errCantGetUserID, "no such user");
            kind = container ? Notification::kFolderOwnerChanged : Notification::kFileOwnerChanged;
            return m_sql.Run(transaction, "UPDATE engine_objects SET owner = ?2 WHERE uuid = ?1",
                             {StoreValue::Uuid(uuid), StoreValue::Int64(owner)}, storeError);
        },
        error);
}

bool EmbeddedServerEngine::SetDate(SessionId session, const CUUID& uuid, int kind, std::int64_t value, DBERROR& error)
{
    // The column name cannot be a bound value, so it is put into the statement as text. It comes
    // only from the literals in this switch and no input from the caller gets into the SQL. An
    // unknown kind ends here, before the transaction.
    const char* column = nullptr;
    switch (kind) {
    case CVDBConstants::eFileDateCreated:
        column = "created";
        break;
    case CVDBConstants::eFileDateModified:
        column = "modified";
        break;
    case CVDBConstants::eFileDateExpiration:
        column = "expires";
        break;
    default:
        return EngineError::Fail(error, EngineError::errInvalidArgument, "no such kind of date");
    }
    // 0 passes and stands for no date. A creation date set to 0 also means that FullHistory can no
    // longer make up a creation entry from it.
    if (value < 0)
        return EngineError::Fail(error, EngineError::errInvalidArgument, "a date lies after 1970");
    return WriteAttribute(
        session, uuid, CVHistoryBaseTypes::eChangeDate,
        [&](ITransaction& transaction, bool container, int& note, StoreError& storeError, DBERROR&) {
            switch (kind) {
            case CVDBConstants::eFileDateCreated:
                note = container ? Notification::kFolderCreationDateChanged : Notification::kFileCreationDateChanged;
                break;
            case CVDBConstants::eFileDateModified:
                note = Notification::kFileModificationDateChanged;
                break;
            // Only the expiration date can arrive here, since the first switch has refused all
            // other kinds. A new kind of date has to be added to both switches, or it would be
            // announced as an expiration.
            default:
                note =
                    container ? Notification::kFolderExpirationDateChanged : Notification::kFileExpirationDateChanged;
                break;
            }
            return m_sql.Run(transaction, std::string("UPDATE engine_objects SET ") + column + " = ?2 WHERE uuid = ?1",
                             {StoreValue::Uuid(uuid), StoreValue::Int64(value)}, storeError);
        },
        error);
}

// Lists an existing file in one more folder under a name of its own. The name in engine_objects is
// not changed. The caller needs write access on both sides: WriteContainer checks the folder and
// ResolveWriter the file.
bool EmbeddedServerEngine::AddLink(SessionId session, const CUUID& uuid, const CUUID& folder, const std::string& name,
                                   DBERROR& error)
{
    if (!NameRules::IsValid(name, NameRules::EKind::object))
        return BadName(error);
    if (folder.IsNull())
        return EngineError::Fail(error, EngineError::errInvalidArgument,
                                 "the top level holds only folders and projects");
    const FilePool pool(m_sql);
    const ContentStore content(m_sql);
    return WriteContainer(
        session, folder, error,
        [&](ITransaction& transaction, Notes& notes, Rights::Caller& caller, const FilePool::SAccess&,
            StoreError& storeError, DBERROR& failure) {
            FilePool::SAccess access;
            if (!ResolveWriter(transaction, session, uuid, false, caller, access, storeError, failure))
                return false;
            // Keeps containers in a tree with one parent each. WriteAttribute relies on this when
            // it takes the first link as the parent.
            if (ObjectRecord::IsContainerType(access.type))
                return EngineError::Fail(failure, EngineError::errInvalidArgument,
                                         "a folder or project is listed in one folder only");
            std::vector<FilePool::SLink> links;
            if (!pool.ReadLinks(transaction, uuid, links, storeError))
                return false;
            // A file appears at most once in a folder, even under different names. This is tested
            // before the name, so a repeated call gets this error and not the one about a used
            // name.
            if (std::any_of(links.begin(), links.end(), [&](const auto& link) { return link.folder == folder; }))
                return EngineError::Fail(failure, EngineError::errInvalidArgument,
                                         "the file is already listed in that folder");
            bool used = false;
            if (!pool.IsNameUsed(transaction, folder, name, used, storeError))
                return false;
            if (used)
                return NameUsed(failure);
            // Numbers the links of a file in the order they were made. CreateFileWithContent
            // writes the first at position 0, so the next link gets 0 + 1 = 1. The link count of
            // the object is raised along with the row so the two stay equal.
            std::int64_t last = 0;
            bool found = false;
            if (!m_sql.ReadInt(transaction, "SELECT MAX(position) FROM engine_links WHERE object = ?1",
                               {StoreValue::Uuid(uuid)}, last, found, storeError) ||
                !m_sql.Run(transaction,
                           "INSERT INTO engine_links (folder, object, name, name_key, position, container) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, 0)",
                           {StoreValue::Uuid(folder), StoreValue::Uuid(uuid), StoreValue::Text(name),
                            StoreValue::Text(FilePool::NameKey(name)), StoreValue::Int64(last + 1)},
                           storeError) ||
                !pool.AddLinkCount(transaction, uuid, 1, storeError) ||
                !content.RecordChange(transaction, uuid, CVHistoryBaseTypes::eChangeFileLink, caller.userId, session,
                                      storeError))
                return false;
            notes.push_back(Notification::Update(Notification::kFileFolderLinkAdded, folder, uuid, CUUID(), session));
            return true;
        });
}

// Gathers what a copy of an object takes along by calling the public read methods one after
// another. Each call does its own rights check and its own read. A defect file fails at GetUnits,
// so it cannot be copied this way.
bool EmbeddedServerEngine::ReadFileForCopy(SessionId session, const CUUID& file, std::uint64_t maxDataBytes,
                                           FileForCopy& copy, DBERROR& error)
{
    copy = {};
    if (!GetObject(session, file, {}, copy.object, error))
        return false;
    // A container is the object alone.
    if (ObjectRecord::IsContainerType(copy.object.type))
        return true;
    if (!GetUnits(session, file, copy.units, error) || !GetVersionTag(session, file, copy.versionTag, error) ||
        !GetHistory(session, file, copy.history, error) ||
        !GetPicture(session, file, PictureRecord::eIcon, copy.icon, error) ||
        !GetPicture(session, file, PictureRecord::ePreview, copy.preview, error))
        return false;
    // The enumeration needs a counter, but its value is not used. The stored reference count saves
    // the query for files without references.
    int count = 0;
    if (copy.object.referenceCount > 0 && !EnumReferences(
                                              session, file,
                                              [&copy](const ObjectRecord& object) {
                                                  // A copy never carries a reference that leads nowhere.
                                                  if (!object.IsMissing())
                                                      copy.references.push_back(object);
                                                  return true;
                                              },
                                              count, error))
        return false;
    // Sums the data units only, because the version unit is not loaded. Above the limit the call
    // still succeeds, with headers but no data. Units of 3 and 5 bytes are loaded with a limit of
    // 8 and left out with a limit of 7, so the caller compares data with units to know.
    std::uint64_t total = 0;
    for (const UnitHeader& unit : copy.units)
        if (unit.flag == 0)
            total += unit.size;
    if (total > maxDataBytes)
        return true;
    for (std::uint32_t index = 0; index < copy.units.size(); ++index) {
        // Skipped units get no entry in copy.data. The version unit comes last, so the entries
        // still have the same index as the data units.
        if (copy.units[index].flag != 0)
            continue;
        std::vector<std::uint8_t> bytes;
        if (!ReadUnitBytes(session, file, index, 0, static_cast<std::size_t>(copy.units[index].size), bytes, error))
            return false;
        // The size was read by an earlier call than the bytes. If the unit became shorter in
        // between, ReadUnitBytes succeeds with fewer bytes, and only this comparison notices.
        if (bytes.size() != copy.units[index].size)
            return EngineError::Fail(error, EngineError::errCantOpenRead,
                                     "failed to open/read file: a unit ends before its size");
        copy.data.push_back(std::move(bytes));
    }
    return true;
}

// Creates a file with all its parts in one transaction, so it appears complete or not at all. What
// can be judged from the arguments alone is refused first, before the store is touched. References
// to unknown objects do not fail the call but are reported in created.
bool EmbeddedServerEngine::CreateFileWithContent(SessionId session, const NewFileWithContent& file,
                                                 CreatedFile& created, DBERROR& error)
{
    created = {};
    const auto refuse = [&](const char* text) {
        return EngineError::Fail(error, EngineError::errInvalidArgument, text);
    };
    if (!NameRules::IsValid(file.name, NameRules::EKind::object))
        return refuse("the name is not valid");
    if (file.folder.IsNull())
        return refuse("the top level holds only folders and projects");
    if (file.type == 0 || ObjectRecord::IsContainerType(file.type))
        return refuse("a file needs a file type");
    if (file.rights && (*file.rights & ~kRightsMask) != 0)
        return refuse("access rights have only the read and write bits of user, group and world");
    if (file.keywords.size() > FilePool::kMaxKeywords)
        return refuse("a file carries at most 20 keywords");
    // A set drops repeated keywords, so a smaller set than the list means one was given twice. The
    // list 3, 5, 3 gives a set of two against three entries.
    if (std::unordered_set<std::int16_t>(file.keywords.begin(), file.keywords.end()).size() != file.keywords.size())
        return refuse("a keyword is given twice");
    if (file.created < 0 || file.modified < 0 || file.expiration < 0)
        return refuse("a date lies after 1970");
    if (const char* fault = UnitsFault(file.units))
        return refuse(fault);
    if (const char* fault = HistoryFault(file.history))
        return refuse(fault);
    if (const char* fault = PictureFault(file.icon))
        return refuse(fault);
    if (const char* fault = PictureFault(file.preview))
        return refuse(fault);
    if (file.historyExtra.size() > HistoryRecord::kMaxExtraBytes)
        return refuse("the extra text of a history entry is too long");

    const FilePool pool(m_sql);
    const ContentStore content(m_sql);
    // A uuid given by the caller is kept, which lets a copy keep its identity. That it is still
    // free can be checked only inside the transaction. A null result of NewUuid is caught next, as
    // the null uuid stands for the top level.
    const CUUID uuid = file.uuid.IsNull() ? FilePool::NewUuid() : file.uuid;
    if (uuid.IsNull())
        return EngineError::Fail(error, EngineError::errDatabaseError, "no identifier for the new object");
    // Lives outside the body because the result is filled only after the transaction succeeded.
    std::vector<CUUID> missing;
    if (!WriteContainer(
            session, file.folder, error,
            [&](ITransaction& transaction, Notes& notes, Rights::Caller& caller, const FilePool::SAccess&,
                StoreError& storeError, DBERROR& failure) {
                std::optional<FilePool::SAccess> taken;
                if (!pool.ReadAccess(transaction, uuid, taken, storeError))
                    return false;
                if (taken)
                    return EngineError::Fail(failure, EngineError::errCantAddFile,
                                             "failed to add file: an object with the UUID " + uuid.ToString() +
                                                 " exists already");
                bool used = false;
                if (!pool.IsNameUsed(transaction, file.folder, file.name, used, storeError))
                    return false;
                if (used)
                    return NameUsed(failure);
                // An owner of 0 means the caller, who is known from the session and needs no
                // lookup. Any other owner must exist.
                const int owner = file.owner != 0 ? file.owner : caller.userId;
                if (file.owner != 0) {
                    std::int64_t value = 0;
                    bool found = false;
                    if (!m_sql.ReadInt(transaction, "SELECT id FROM engine_users WHERE id = ?1",
                                       {StoreValue::Int64(owner)}, value, found, storeError))
                        return false;
                    if (!found)
                        return EngineError::Fail(failure, EngineError::errCantGetUserID, "no such user");
                }
                bool keywordsExist = false;
                if (!pool.AllKeywordsExist(transaction, file.keywords, keywordsExist, storeError))
                    return false;
                if (!keywordsExist)
                    return EngineError::Fail(failure, EngineError::errCantGetKeyword, "no such keyword");

                // The units are written before the object's row, because that row needs their size
                // and checksum. The check above has made sure that no object has this uuid yet.
                SStoredUnits stored;
                if (!StoreUnits(transaction, uuid, file.units, false, stored, storeError, failure))
                    return false;
                // Compares against the bytes actually stored, not against what the caller read.
                // For a file without bytes the checksum is kNotVerifiable, so an expected value
                // must equal that to pass.
                if (file.expectedChecksum && *file.expectedChecksum != stored.checksum)
                    return EngineError::Fail(failure, EngineError::errCantAddFile,
                                             "failed to add file: its content does not have the checksum given");
                const std::int64_t now = CTimeVQZA::Now().GetTime();
                // The dates fall back step by step. With created 1000 and modified 0, both become
                // 1000. With both 0, both become now, and with only modified given, the file is
                // created now and keeps the modification date.
                const std::int64_t createdAt = file.created != 0 ? file.created : now;
                const std::int64_t modified = file.modified != 0 ? file.modified : createdAt;
                const StoreValue id = StoreValue::Uuid(uuid);
                // The new object starts neither checked out, locked nor defect. Its link count of
                // 1 stands for the one row put into engine_links right after it, so the two
                // statements belong together.
                if (!m_sql.Run(transaction,
                               "INSERT INTO engine_objects (uuid, type, name, size, created, modified, expires, owner, "
                               "modified_by, checked_out_by, locked_by, rights, crc_lo, crc_hi, original_checksum, "
                               "defect, link_count) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 0, 0, ?10, ?11, ?12, "
                               "?13, 0, 1)",
                               {id, StoreValue::Int64(file.type), StoreValue::Text(file.name),
                                StoreValue::Int64(static_cast<std::int64_t>(stored.size)), StoreValue::Int64(createdAt),
                                StoreValue::Int64(modified), StoreValue::Int64(file.expiration),
                                StoreValue::Int64(owner), StoreValue::Int64(caller.userId),
                                StoreValue::Int64(file.rights ? *file.rights : FilePool::kDefaultRights),
                                StoreValue::Int64(stored.checksum[0]), StoreValue::Int64(stored.checksum[1]),
                                StoreValue::Text(file.originalChecksum)},
                               storeError) ||
                    !m_sql.Run(transaction,
                               "INSERT INTO engine_links (folder, object, name, name_key, position, container) "
                               "VALUES (?1, ?2, ?3, ?4, 0, 0)",
                               {StoreValue::Uuid(file.folder), id, StoreValue::Text(file.name),
                                StoreValue::Text(FilePool::NameKey(file.name))},
                               storeError) ||
                    !pool.WriteKeywords(transaction, uuid, file.keywords, storeError) ||
                    !content.WriteVersionTag(transaction, uuid, file.versionTag, storeError) ||
                    !content.WritePicture(transaction, uuid, PictureRecord::eIcon, file.icon, storeError) ||
                    !content.WritePicture(transaction, uuid, PictureRecord::ePreview, file.preview, storeError) ||
                    !WriteReferences(transaction, uuid, file.references, &missing, storeError, failure))
                    return false;
                // The entries brought along are added before the new one, so the history of a
                // copied file reads on from the old one to its creation here.
                for (const HistoryRecord& entry : file.history) {
                    if (!content.AppendHistory(transaction, uuid, entry, storeError))
                        return false;
                }
                // This entry bears the present time even if the file has an older creation date.
                // If historyChanges lacks the creation bit and no given entry has it either,
                // FullHistory will show a creation entry with the file's own date in front.
                HistoryRecord entry;
                entry.time = now;
                entry.serial[1] = static_cast<std::uint32_t>(session);
                entry.userId = static_cast<std::uint32_t>(caller.userId);
                entry.changes = file.historyChanges != 0 ? file.historyChanges : CVHistoryBaseTypes::eChangeCreated;
                entry.extra = file.historyExtra;
                // An extra text from the caller wins, otherwise the session supplies it. The
                // length was checked at the start for the caller's text only.
                if (entry.extra.empty() && !content.SessionExtra(transaction, session, entry.extra, storeError))
                    return false;
                if (!content.AppendHistory(transaction, uuid, std::move(entry), storeError))
                    return false;
                notes.push_back(Notification::Update(Notification::kFileCreated, file.folder, uuid, CUUID(), session));
                return true;
            }))
        return false;
    // Filled only after WriteContainer succeeded, so a failed call leaves the result empty,
    // without a uuid that does not exist.
    created.uuid = uuid;
    created.missingReferences = std::move(missing);
    return true;
}

// Copies chunks, units, attribute texts, the tag and the pictures from ids[0] to ids[1]. The
// target must have none of these rows beforehand. References and history are not included and are
// the caller's part. The sums come last, because they are computed from the rows just copied.
bool EmbeddedServerEngine::CopyContentRows(ITransaction& transaction, const std::vector<StoreValue>& ids,
                                           StoreError& storeError) const
{
    return m_sql.Run(transaction,
                     "INSERT INTO engine_content (object, unit, chunk, data) SELECT ?2, unit, chunk, data "
                     "FROM engine_content WHERE object = ?1",
                     ids, storeError) &&
           m_sql.Run(transaction,
                     "INSERT INTO engine_units (object, unit, flag, fragments, size, tokens) SELECT ?2, unit, "
                     "flag, fragments, size, tokens FROM engine_units WHERE object = ?1",
                     ids, storeError) &&
           m_sql.Run(transaction,
                     "INSERT INTO engine_unit_attributes (object, unit, position, text) SELECT ?2, unit, "
                     "position, text FROM engine_unit_attributes WHERE object = ?1",
                     ids, storeError) &&
           m_sql.Run(transaction,
                     "INSERT INTO engine_version_tags (object, has_app_name, app_name, app_version, "
                     "dbi_version, has_sys_name, sys_name, sys_version, has_extra, extra) SELECT ?2, "
                     "has_app_name, app_name, app_version, dbi_version, has_sys_name, sys_name, sys_version, "
                     "has_extra, extra FROM engine_version_tags WHERE object = ?1",
                     ids, storeError) &&
           m_sql.Run(transaction,
                     "INSERT INTO engine_pictures (object, kind, width, height, bits, pixels) SELECT ?2, kind, "
                     "width, height, bits, pixels FROM engine_pictures WHERE object = ?1",
                     ids, storeError) &&
           TakeCopiedSums(transaction, ids, storeError);
}

// Gives the copy its size and checksum. It reads the target's rows, so it works only after the
// content was copied.
bool EmbeddedServerEngine::TakeCopiedSums(ITransaction& transaction, const std::vector<StoreValue>& ids,
                                          StoreError& storeError) const
{
    std::int64_t units = 0;
    std::int64_t declared = 0;
    {
        // The sum over no rows is NULL in SQL, and COALESCE turns it into 0. An aggregate query
        // gives one row even for an empty table, so anything else counts as a failure. The block
        // closes the statement before the next query.
        std::unique_ptr<IStatement> s =
            m_sql.Query(transaction, "SELECT COUNT(*), COALESCE(SUM(size), 0) FROM engine_units WHERE object = ?2", ids,
                        storeError);
        if (!s || s->Step(storeError) != EStepResult::row)
            return false;
        units = EngineSql::Int(*s, 0);
        declared = EngineSql::Int(*s, 1);
    }
    ContentVersions::SComputed computed;
    // Skipped for a target without units, where the branch below takes over the source's values
    // anyway.
    if (units > 0 && !ContentVersions(m_sql).ComputeCurrent(transaction, ids[1].AsUuid(), computed, storeError))
        return false;
    // The sums of the bytes copied, never the source's stored ones, which may be stale. A file
    // made without content has no bytes to sum, and content whose bytes fall short of its units
    // has none that stand for it: either keeps what the source carries, damage and all.
    if (units == 0 || static_cast<std::int64_t>(computed.size) != declared)
        return m_sql.Run(transaction,
                         "UPDATE engine_objects SET (size, crc_lo, crc_hi) = (SELECT size, crc_lo, crc_hi FROM "
                         "engine_objects WHERE uuid = ?1) WHERE uuid = ?2",
                         ids, storeError);
    // Reached only when the bytes match the unit headers. Units of 10 and 20 bytes declare 30: if
    // 30 bytes were copied, the computed sums are stored here, and with only 25 the source's
    // values were taken above.
    return m_sql.Run(transaction, "UPDATE engine_objects SET size = ?3, crc_lo = ?4, crc_hi = ?5 WHERE uuid = ?2",
                     {ids[0], ids[1], StoreValue::Int64(static_cast<std::int64_t>(computed.size)),
                      StoreValue::Int64(computed.checksum[0]), StoreValue::Int64(computed.checksum[1])},
                     storeError);
}

} // namespace kez::engine
