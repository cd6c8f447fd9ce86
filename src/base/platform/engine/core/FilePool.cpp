/*
 * Reads and changes a tree of objects held in SQL tables: one row per object in engine_objects,
 * and one row in engine_links for its place and name in a folder, where a null folder stands for
 * the root. Calls run their statements in the transaction they are handed, and report failure as
 * false with the StoreError set; an object that is not there leaves an empty result instead.
 * Listings share one column list and one row reader. The object row carries counts of links and
 * references and a keyword list that repeat what other tables hold, so the writers here change
 * both sides together. New files go through a batch writer that must be prepared first and
 * finished last.
 */
#include "base/platform/engine/core/FilePool.h"

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/dbcommon/VIconData.h"
#include "base/platform/engine/core/ContentStore.h"
#include "base/platform/engine/core/ContentVersions.h"
#include "base/platform/win/Text.h"
#include "base/platform/win/Uuid.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <mutex>
#include <random>

namespace kez::engine {

namespace {

// Container sizes are their child counts, computed here rather than stored, so they cannot
// drift. The link and reference counts and the keyword list are the object row's own, which
// every write of links, references and keywords keeps. folder is the SQL of the folder
// column: a listing of one folder leaves it out (NULL) and fills it in itself.
std::string ObjectColumns(std::string_view folder = "l.folder")
{
    // The order here is a contract with ReadObjectRow, which reads by position from 0 (uuid) to 21
    // (link name). A column added in the middle shifts the numbers after it. The query around it
    // must name the object table o and the link table l.
    return std::string(
               "o.uuid, o.type, o.name, "
               "CASE WHEN o.type IN (1, 2) THEN (SELECT COUNT(*) FROM engine_links c WHERE c.folder = o.uuid) "
               "ELSE o.size END, "
               "o.created, o.modified, o.expires, o.owner, o.modified_by, o.checked_out_by, o.locked_by, o.rights, "
               "o.crc_lo, o.crc_hi, o.original_checksum, o.defect, o.keywords, "
               "o.reference_count, o.referenced_count, o.link_count, ") +
           std::string(folder) + ", l.name";
}

// Gives an object that sits in several folders one row instead of one per link. MIN is used rather
// than position 0 because deleting a link leaves the other positions as they were, so the lowest
// one left may be higher. The text starts with " JOIN" so that ReadObject can put " LEFT" before
// it.
const char* const kFirstLinkJoin = " JOIN engine_links l ON l.object = o.uuid AND l.position = "
                                   "(SELECT MIN(p.position) FROM engine_links p WHERE p.object = o.uuid)";

// Deeper than any real tree; only a damaged database could recurse further.
constexpr int kMaxFolderDepth = 65536;

// The inverse of KeywordList: "12,7,300" gives 12, 7, 300 in that order, and an empty text gives
// an empty list.
std::vector<std::int16_t> ParseKeywords(const std::string& text)
{
    std::vector<std::int16_t> ids;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        int value = 0;
        const auto [next, ec] = std::from_chars(p, end, value);
        // from_chars skips no blanks, so "12, 7" yields 12 and stops at the blank. A number too
        // large for int ends the list as well. The ids read up to then are kept, and no error is
        // reported.
        if (ec != std::errc())
            break;
        ids.push_back(static_cast<std::int16_t>(value));
        p = next;
        if (p < end && *p == ',')
            ++p;
    }
    return ids;
}

// Fills o from the current row of s, reusing the storage o already holds.
void ReadObjectRow(const IStatement& s, ObjectRecord& o, std::string& keywords)
{
    // The numbers are the positions in ObjectColumns. A field that is not assigned here keeps
    // whatever the record held before.
    o.uuid = EngineSql::Uuid(s, 0);
    o.type = static_cast<std::uint16_t>(EngineSql::Int(s, 1));
    EngineSql::Text(s, 2, o.name);
    o.size = static_cast<std::uint64_t>(EngineSql::Int(s, 3));
    o.created = EngineSql::Int(s, 4);
    o.modified = EngineSql::Int(s, 5);
    o.expiration = EngineSql::Int(s, 6);
    o.owner = static_cast<int>(EngineSql::Int(s, 7));
    o.modifiedBy = static_cast<int>(EngineSql::Int(s, 8));
    o.checkedOutBy = static_cast<int>(EngineSql::Int(s, 9));
    o.lockedBy = static_cast<int>(EngineSql::Int(s, 10));
    o.rights = static_cast<std::uint16_t>(EngineSql::Int(s, 11));
    // The constructor takes the high half first, while the columns come low half first, hence 13
    // before 12. FileInserter::WriteRows stores the halves to match: checksum[0] as crc_lo and
    // checksum[1] as crc_hi.
    o.checksum =
        CCRC64(static_cast<std::uint32_t>(EngineSql::Int(s, 13)), static_cast<std::uint32_t>(EngineSql::Int(s, 12)));
    EngineSql::Text(s, 14, o.originalChecksum);
    o.defect = EngineSql::Int(s, 15) != 0;
    // The text lands in the caller's buffer, so that reading many rows can use one string again
    // and again for the keyword lists.
    EngineSql::Text(s, 16, keywords);
    o.keywords = ParseKeywords(keywords);
    o.referenceCount = static_cast<std::uint32_t>(EngineSql::Int(s, 17));
    // fileLinkCount is the number of objects that refer to this one (referenced_count);
    // folderLinkCount is the number of folders it is linked in (link_count).
    o.fileLinkCount = static_cast<std::uint32_t>(EngineSql::Int(s, 18));
    o.folderLinkCount = static_cast<std::uint32_t>(EngineSql::Int(s, 19));
    // In a listing built with "NULL" as the folder column there is nothing to read here, and the
    // caller sets the folder after the rows are in.
    o.folder = EngineSql::Uuid(s, 20);
    EngineSql::Text(s, 21, o.linkName);
}

// The conditions of ReadChildren: the listed object's type BETWEEN low AND high, no container
// when filesOnly, and the entry's kind (engine_links.container) when entry is not -1.
struct STypeFilter
{
    std::int64_t low = 0;
    std::int64_t high = 65535;
    bool filesOnly = false;
    int entry = -1;
};

// Turns a listing's selector into conditions on the object's type and on the entry's kind. A file
// type such as 12 becomes the range 12 to 12 with no condition on the entry.
STypeFilter FilterOf(int selector)
{
    switch (selector) {
    case EnumTreeQuery::kFolders:
        return {1, 1, false, 1};
    case EnumTreeQuery::kProjects:
        return {2, 2, false, 1};
    // The folder's sub-folder and file listings go by the kind of the entry, so that an entry
    // of the wrong kind is listed with its object's real type.
    case EnumTreeQuery::kContainers:
        return {0, 65535, false, 1};
    case EnumTreeQuery::kFiles:
        return {0, 65535, false, 0};
    default:
        // Ids up to 7 are no real file types, so only a higher one filters.
        if (selector > 7 && selector <= 65535)
            return {selector, selector, true};
        // The default filter spans the types 0 to 65535 and both kinds of entry, so
        // ChildConditions adds nothing for it. Selectors above 65535 and negative ones that are
        // not named above end up here too.
        return {};
    }
}

} // namespace

std::string FilePool::RecordColumns()
{
    return ObjectColumns();
}

// Builds the text kept in engine_objects.keywords: {12, 7} becomes "12,7" and no keywords become
// an empty text. The order is kept, as it is the keyword order.
std::string FilePool::KeywordList(const std::vector<std::int16_t>& keywords)
{
    std::string list;
    for (const std::int16_t id : keywords) {
        if (!list.empty())
            list += ',';
        list += std::to_string(id);
    }
    return list;
}

// SQLite's group_concat follows the scan order, which the primary key (object, position) makes
// the keyword order.
std::string FilePool::KeywordListOf(const Dialect& dialect, std::string_view object)
{
    // The object argument is spliced in as SQL, for instance a column of the outer query, and is
    // not a bound value. An aggregate over no rows is NULL, so COALESCE turns it into the empty
    // text that KeywordList gives for an object without keywords.
    return "COALESCE((SELECT " + dialect.GroupConcat("k.keyword", "k.position") +
           " FROM engine_object_keywords k WHERE k.object = " + std::string(object) + "), '')";
}

// The row must come from a query that selects RecordColumns() first and in that order. Handing in
// the same scratch string for each row saves allocations.
void FilePool::ReadRecord(const IStatement& row, ObjectRecord& object, std::string& scratch)
{
    ReadObjectRow(row, object, scratch);
}

// Gives the key under which a link is found and sorted in its folder. Inserts, renames and lookups
// must all take it from here, or a stored name would no longer be found.
std::string FilePool::NameKey(const std::string& name)
{
    return NameRules::FoldedKey(name);
}

namespace {

// The time part of the identifiers this process makes: the wall clock's millisecond and a
// counter within it, never going back, so that an identifier made later in the process orders
// after every one made before it, within one millisecond or across a clock set back too (the
// references of an object, ordered by identifier, then come in the order they were made).
struct STimeOrder
{
    std::uint64_t ms = 0;
    std::uint64_t counter = 0;
};

STimeOrder NextTimeOrder()
{
    constexpr std::uint64_t kCounterSpan = std::uint64_t{1} << 26;
    static std::mutex lock;
    static STimeOrder last;
    const auto now = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    // The clock is read before the lock is taken, so a thread may arrive with an older time than
    // the one last handed out. The branches below treat it like a clock that went back.
    std::lock_guard guard(lock);
    // With last at {1000, 5}, a clock at 1001 gives {1001, 0}, while a clock at 1000 or 998 gives
    // {1000, 6}.
    if (now > last.ms) {
        last = {now, 0};
    } else if (++last.counter == kCounterSpan) {
        // The counter has only 26 bits in the identifier. When they are used up, the next
        // millisecond is borrowed ahead of the clock, and later calls count on from there until
        // the clock passes it.
        last = {last.ms + 1, 0};
    }
    return last;
}

} // namespace

// Seeds the random generator once per maker from a system UUID, so that Next needs no system call
// for its random part. Check Ready() before calling Next().
FilePool::UuidMaker::UuidMaker()
{
    UUID seed{};
    // UuidCreate has success codes other than RPC_S_OK, such as the one for an identifier unique
    // only on this machine. Those are turned down too, and the maker is not marked ready.
    if (UuidCreate(&seed) != RPC_S_OK)
        return;
    const auto seedBytes = CUUID(seed).ToBytes();
    std::seed_seq sequence(seedBytes.begin(), seedBytes.end());
    m_random.seed(sequence);
    m_ready = true;
}

// Lays out a version 7 UUID: 48 bits of milliseconds with the highest byte first, then the 26-bit
// counter from its high bits down, then 48 random bits. Because time and counter lead, comparing
// the bytes compares the order of creation within the process.
CUUID FilePool::UuidMaker::Next()
{
    const STimeOrder order = NextTimeOrder();
    const std::uint64_t ms = order.ms;
    const std::uint64_t counter = order.counter;
    const std::uint64_t noise = m_random();
    std::array<std::uint8_t, 16> b{};
    for (int k = 0; k < 6; ++k)
        b[k] = static_cast<std::uint8_t>(ms >> (40 - 8 * k));
    // The high four bits of byte 6 are the version, 7, and the top two bits of byte 8 are the
    // variant. The counter goes around them as 4 + 8 + 6 + 8 = 26 bits: bits 22 to 25 here, then
    // 14 to 21, 8 to 13 and 0 to 7.
    b[6] = static_cast<std::uint8_t>(0x70 | ((counter >> 22) & 0x0F));
    b[7] = static_cast<std::uint8_t>(counter >> 14);
    b[8] = static_cast<std::uint8_t>(0x80 | ((counter >> 8) & 0x3F));
    b[9] = static_cast<std::uint8_t>(counter);
    // The random tail is what tells apart identifiers that two processes make in the same
    // millisecond with the same counter.
    for (int k = 0; k < 6; ++k)
        b[10 + k] = static_cast<std::uint8_t>(noise >> (8 * k));
    return CUUID::FromBytes(b);
}

// Makes the identifiers with one maker, so the seeding is paid once for the whole batch, and
// returns them in ascending order. The list is empty when the maker could not be seeded, so a
// caller that asked for some must check for that.
std::vector<CUUID> FilePool::NewUuids(std::size_t count)
{
    UuidMaker maker;
    if (!maker.Ready())
        return {};
    std::vector<CUUID> uuids;
    uuids.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        uuids.push_back(maker.Next());
    return uuids;
}

// Seeds a maker for a single identifier, so NewUuids is the cheaper way to get many. A null result
// means failure; CreateDataProject turns it into an error.
CUUID FilePool::NewUuid()
{
    const std::vector<CUUID> uuids = NewUuids(1);
    return uuids.empty() ? CUUID() : uuids.front();
}

// The mask 3 takes containers of either type, -1 and 7 take everything, and another value takes
// just the type equal to it, so 1 matches folders but not projects.
bool FilePool::MatchesMask(std::uint16_t type, int mask) noexcept
{
    if (mask == 3)
        return ObjectRecord::IsContainerType(type);
    if (mask == -1 || mask == 7)
        return true;
    return type == mask;
}

// Adds the project as a container at the root, which is what the null parent stands for. It does
// not look whether there is one already; a second call would try to insert the same name into the
// root again.
bool FilePool::CreateDataProject(ITransaction& transaction, int ownerId, std::int64_t now, StoreError& error) const
{
    const CUUID uuid = NewUuid();
    if (uuid.IsNull())
        return error.Set(EStoreCode::error, "no identifier for the data project");
    return InsertContainer(transaction, CUUID(), uuid, kDataProject, ObjectRecord::kTypeProject, ownerId, kSharedRights,
                           now, error);
}

// Reads just the columns that a decision on access needs, without the counts and names of a full
// record. The LEFT JOIN keeps an object whose owner has no user row; its group is then 0. If the
// object does not exist, access stays empty.
bool FilePool::ReadAccess(ITransaction& transaction, const CUUID& uuid, std::optional<SAccess>& access,
                          StoreError& error) const
{
    access.reset();
    return m_sql.ReadRow(transaction,
                         "SELECT o.type, o.owner, COALESCE(u.group_id, 0), o.rights, o.locked_by, "
                         "o.checked_out_by FROM engine_objects o "
                         "LEFT JOIN engine_users u ON u.id = o.owner WHERE o.uuid = ?1",
                         {StoreValue::Uuid(uuid)}, error, [&](const IStatement& row) {
                             access = SAccess{static_cast<std::uint16_t>(EngineSql::Int(row, 0)),
                                              static_cast<int>(EngineSql::Int(row, 1)),
                                              static_cast<int>(EngineSql::Int(row, 2)),
                                              static_cast<std::uint16_t>(EngineSql::Int(row, 3)),
                                              static_cast<int>(EngineSql::Int(row, 4)),
                                              static_cast<int>(EngineSql::Int(row, 5))};
                             return true;
                         });
}

// Appends to objects and does not clear it, so callers that page must note the old size first.
// After a failure part way, the rows read until then are still in the list. The SQL must select
// ObjectColumns() first.
bool FilePool::ReadRows(ITransaction& transaction, const std::string& sql, const std::vector<StoreValue>& parameters,
                        std::vector<ObjectRecord>& objects, StoreError& error) const
{
    std::unique_ptr<IStatement> s = m_sql.Query(transaction, sql, parameters, error);
    if (!s)
        return false;
    std::string keywords;
    return s->ForEachRow(error, [&](const IStatement& row) {
        ReadObjectRow(row, objects.emplace_back(), keywords);
        return true;
    });
}

// With a folder, the record describes the link in that folder, and an object that is not linked
// there counts as not found. With a null folder it describes the first link. An object without
// links is found only if unlinked is passed. True with an empty object means not found; false
// means the read failed.
bool FilePool::ReadObject(ITransaction& transaction, const CUUID& uuid, const CUUID& folder,
                          std::optional<ObjectRecord>& object, StoreError& error, bool* unlinked) const
{
    object.reset();
    if (unlinked != nullptr)
        *unlinked = false;
    std::vector<ObjectRecord> rows;
    // Every link has a name, so a record without one is an object in no folder.
    const std::string firstLink = unlinked != nullptr ? " LEFT" + std::string(kFirstLinkJoin) : kFirstLinkJoin;
    const bool ok =
        folder.IsNull()
            ? ReadRows(transaction,
                       "SELECT " + ObjectColumns() + " FROM engine_objects o" + firstLink + " WHERE o.uuid = ?1",
                       {StoreValue::Uuid(uuid)}, rows, error)
            : ReadRows(transaction,
                       "SELECT " + ObjectColumns() +
                           " FROM engine_objects o JOIN engine_links l ON l.object = o.uuid AND l.folder = ?2"
                           " WHERE o.uuid = ?1",
                       {StoreValue::Uuid(uuid), StoreValue::Uuid(folder)}, rows, error);
    if (!ok)
        return false;
    if (rows.empty())
        return true;
    object = std::move(rows.front());
    // The LEFT JOIN gave no link columns, so the record is filled as for an object outside the
    // tree: no folder, its own name in place of a link name, and no links counted.
    if (unlinked != nullptr && folder.IsNull() && object->linkName.empty()) {
        *unlinked = true;
        object->folder = CUUID();
        object->linkName = object->name;
        object->folderLinkCount = 0;
    }
    return true;
}

// Lists the folders an object is in, by position, so the front entry is the first link, the one
// that ReadObject and ReadPath go by.
bool FilePool::ReadLinks(ITransaction& transaction, const CUUID& uuid, std::vector<SLink>& links,
                         StoreError& error) const
{
    links.clear();
    std::unique_ptr<IStatement> s =
        m_sql.Query(transaction, "SELECT folder, name FROM engine_links WHERE object = ?1 ORDER BY position",
                    {StoreValue::Uuid(uuid)}, error);
    if (!s)
        return false;
    return s->ForEachRow(error, [&](const IStatement& row) {
        links.push_back({EngineSql::Uuid(row, 0), EngineSql::Text(row, 1)});
        return true;
    });
}

// Climbs from the object to the root along first links, collecting names on the way. For a file
// that is linked in several folders, this gives the path through its first one. The null
// identifier is the root itself, with the path "/".
bool FilePool::ReadPath(ITransaction& transaction, const CUUID& uuid, std::string& path, bool& found,
                        StoreError& error) const
{
    path.clear();
    found = false;
    if (uuid.IsNull()) {
        path.assign(1, '/');
        found = true;
        return true;
    }
    std::vector<std::string> names;
    CUUID current = uuid;
    while (!current.IsNull()) {
        // A chain of parents that loops never reaches the null folder, so the climb gives up once
        // more names are collected than kMaxFolderDepth.
        if (names.size() > static_cast<std::size_t>(kMaxFolderDepth))
            return error.Set(EStoreCode::damaged, "the folder links form a cycle");
        std::unique_ptr<IStatement> s = m_sql.Query(
            transaction, "SELECT folder, name FROM engine_links WHERE object = ?1 ORDER BY position LIMIT 1",
            {StoreValue::Uuid(current)}, error);
        if (!s)
            return false;
        const EStepResult step = s->Step(error);
        if (step == EStepResult::error)
            return false;
        if (step == EStepResult::done) {
            // If the very first lookup finds no link, the object is unknown or in no folder, which
            // is an ordinary "not found". Once a name has been collected, a parent without a link
            // means a broken tree, and that is an error.
            if (names.empty())
                return true;
            return error.Set(EStoreCode::damaged, "a folder on the path has no link");
        }
        names.push_back(EngineSql::Text(*s, 1));
        current = EngineSql::Uuid(*s, 0);
    }
    // The names were collected from the bottom up: "c", "b", "a" become "/a/b/c".
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        path.push_back('/');
        path += *it;
    }
    found = true;
    return true;
}

// Looks the name up by its folded key, so the spelling asked for may differ from the stored one as
// far as the folding allows.
bool FilePool::FindChild(ITransaction& transaction, const CUUID& parent, const std::string& name, int mask,
                         std::optional<CUUID>& child, StoreError& error) const
{
    child.reset();
    return m_sql.ReadRow(transaction,
                         "SELECT l.object, o.type FROM engine_links l JOIN engine_objects o ON o.uuid = l.object "
                         "WHERE l.folder = ?1 AND l.name_key = ?2",
                         {StoreValue::Uuid(parent), StoreValue::Text(NameKey(name))}, error,
                         [&](const IStatement& row) {
                             // An entry of that name whose type the mask does not take leaves
                             // child empty, the same as no entry. An empty child therefore does
                             // not mean that the name is free; IsNameUsed answers that.
                             if (MatchesMask(static_cast<std::uint16_t>(EngineSql::Int(row, 1)), mask))
                                 child = EngineSql::Uuid(row, 0);
                             return true;
                         });
}

// Asks with the mask -1, since a name in a folder is taken whatever the type of the entry that has
// it. On failure, used is left as it was.
bool FilePool::IsNameUsed(ITransaction& transaction, const CUUID& folder, const std::string& name, bool& used,
                          StoreError& error) const
{
    std::optional<CUUID> child;
    if (!FindChild(transaction, folder, name, -1, child, error))
        return false;
    used = child.has_value();
    return true;
}

// Only whether a row came back matters, and has tells that; the value read is dropped. LIMIT 1
// ends the search at the first container entry.
bool FilePool::HasSubContainer(ITransaction& transaction, const CUUID& parent, bool& has, StoreError& error) const
{
    std::int64_t one = 0;
    return m_sql.ReadInt(transaction, "SELECT 1 FROM engine_links WHERE folder = ?1 AND container = 1 LIMIT 1",
                         {StoreValue::Uuid(parent)}, one, has, error);
}

// Counts the file entries directly in the folder, not those in sub-folders. A typeFilter of 0
// counts files of all types; another value joins the objects to compare their type. With 10
// entries of which 3 are containers, the first form gives 10 - 3 = 7.
bool FilePool::CountFiles(ITransaction& transaction, const CUUID& folder, int typeFilter, int& count,
                          StoreError& error) const
{
    std::int64_t value = 0;
    bool found = false;
    const bool ok =
        typeFilter == 0
            // All links less the container links: both counts are read from indexes alone.
            ? m_sql.ReadInt(transaction,
                            "SELECT (SELECT COUNT(*) FROM engine_links WHERE folder = ?1)"
                            " - (SELECT COUNT(*) FROM engine_links WHERE folder = ?1 AND container = 1)",
                            {StoreValue::Uuid(folder)}, value, found, error)
            : m_sql.ReadInt(transaction,
                            "SELECT COUNT(*) FROM engine_links l JOIN engine_objects o ON o.uuid = l.object "
                            "WHERE l.folder = ?1 AND l.container = 0 AND o.type = ?2",
                            {StoreValue::Uuid(folder), StoreValue::Int64(typeFilter)}, value, found, error);
    // Assigned on failure too, so the count means something only when the result is true.
    count = static_cast<int>(value);
    return ok;
}

// Stops at the first id without a row in engine_keywords. An empty list passes. A missing keyword
// is reported through exist, while a false result means that a query failed.
bool FilePool::AllKeywordsExist(ITransaction& transaction, const std::vector<std::int16_t>& ids, bool& exist,
                                StoreError& error) const
{
    exist = true;
    for (const std::int16_t id : ids) {
        std::int64_t one = 0;
        bool found = false;
        if (!m_sql.ReadInt(transaction, "SELECT 1 FROM engine_keywords WHERE id = ?1", {StoreValue::Int64(id)}, one,
                           found, error))
            return false;
        if (!found) {
            exist = false;
            return true;
        }
    }
    return true;
}

// Writes the object and its single link. The link_count of 1 in the first statement stands for the
// link that the second one adds, so both must succeed or be rolled back together. The name is not
// checked here; the caller finds out beforehand whether it is free in the parent.
bool FilePool::InsertContainer(ITransaction& transaction, const CUUID& parent, const CUUID& uuid,
                               const std::string& name, std::uint16_t type, int owner, std::uint16_t rights,
                               std::int64_t now, StoreError& error) const
{
    return m_sql.Run(transaction,
                     "INSERT INTO engine_objects (uuid, type, name, size, created, modified, expires, owner, "
                     "modified_by, checked_out_by, locked_by, rights, crc_lo, crc_hi, original_checksum, defect, "
                     "link_count) VALUES (?1, ?2, ?3, 0, ?4, ?4, 0, ?5, ?5, 0, 0, ?6, 0, 0, '', 0, 1)",
                     {StoreValue::Uuid(uuid), StoreValue::Int64(type), StoreValue::Text(name), StoreValue::Int64(now),
                      StoreValue::Int64(owner), StoreValue::Int64(rights)},
                     error) &&
           m_sql.Run(transaction,
                     "INSERT INTO engine_links (folder, object, name, name_key, position, container) "
                     "VALUES (?1, ?2, ?3, ?4, 0, 1)",
                     {StoreValue::Uuid(parent), StoreValue::Uuid(uuid), StoreValue::Text(name),
                      StoreValue::Text(NameKey(name))},
                     error);
}

std::unique_ptr<IStatement> FilePool::FileInserter::PrepareBatch(std::size_t rows, bool objects,
                                                                 StoreError& error) const
{
    // ?1 and ?2 are shared by every row of the objects (the owner and the rights), ?1 by every
    // row of the links (the folder). The rows' own values follow, kObjectValues or kLinkValues
    // to a row; in each row's pattern, @ stands for the next of them. Every number is used, so
    // that a backend with typed parameters can type each of them.
    std::string sql(m_sql->GetDialect().BatchInsert());
    sql += objects ? " INTO engine_objects (uuid, type, name, size, created, modified, expires, owner, modified_by, "
                     "checked_out_by, locked_by, rights, crc_lo, crc_hi, original_checksum, defect, link_count, "
                     "keywords, checksum_recent) VALUES "
                   : " INTO engine_links (folder, object, name, name_key, position, container) VALUES ";
    const std::string_view pattern =
        objects ? "(@, @, @, @, @, @, 0, ?1, ?1, 0, 0, ?2, @, @, @, 0, 1, @, @)" : "(?1, @, @, @, 0, 0)";
    // Numbering runs on from row to row. An object row has 11 values of its own after the two
    // shared ones, so row 0 takes ?3 to ?13 and row 1 takes ?14 to ?24. WriteRows computes the
    // same numbers, so a change to a pattern must be matched there and in kObjectValues or
    // kLinkValues.
    std::size_t next = objects ? kFirstObjectValue : kFirstLinkValue;
    for (std::size_t row = 0; row < rows; ++row) {
        if (row != 0)
            sql += ", ";
        for (const char c : pattern) {
            if (c != '@') {
                sql += c;
                continue;
            }
            sql += '?';
            sql += std::to_string(next++);
        }
    }
    return m_transaction->Prepare(m_sql->Translate(sql), error);
}

// Must come before the first Insert. The inserter keeps pointers to the transaction and to the SQL
// helper, so both have to outlive it. The folder and the owner hold for all files inserted until
// the next Prepare.
bool FilePool::FileInserter::Prepare(ITransaction& transaction, const EngineSql& sql, const CUUID& folder, int owner,
                                     const ChecksumRuns::SShape& runs, StoreError& error)
{
    m_transaction = &transaction;
    m_sql = &sql;
    m_folder = folder;
    m_owner = owner;
    // The rows are allocated once and overwritten batch after batch; m_held tells how many of them
    // are waiting.
    m_rows.resize(kBatchRows);
    m_held = 0;
    m_keepRuns = ChecksumRuns::Kept(sql.GetDialect());
    m_shape = runs;
    m_entries.clear();
    // Each statement is prepared only if the one before it succeeded, so error keeps the first
    // failure, and checking the last pointer is enough for all three.
    m_objects = PrepareBatch(kBatchRows, true, error);
    m_links = m_objects ? PrepareBatch(kBatchRows, false, error) : nullptr;
    m_keyword = m_links ? transaction.Prepare(sql.Translate("INSERT INTO engine_object_keywords (object, position, "
                                                            "keyword) VALUES (?1, ?2, ?3)"),
                                              error)
                        : nullptr;
    return m_keyword != nullptr;
}

// Holds the file until a batch is full and then writes the batch. The object and its link are
// therefore not in the tables when this returns, unless this file filled the batch. Finish must
// follow the last Insert, or the files still held are never written.
bool FilePool::FileInserter::Insert(const CUUID& uuid, const NewFileRecord& file, std::int64_t now, StoreError& error)
{
    SRow& row = m_rows[m_held++];
    row.uuid = uuid;
    row.file = file;
    row.nameKey = NameKey(file.name);
    // A zero time means "not given". With now at 500, a file without times gets 500 for both; one
    // created at 200 without a modification time gets 200 for both, so it does not look changed
    // after its creation.
    row.created = file.created != 0 ? file.created : now;
    row.modified = file.modified != 0 ? file.modified : row.created;
    // Keyword rows are written at once, one by one, ahead of the batched object row. Their
    // positions count from 0 in list order, as in WriteKeywords.
    for (std::size_t i = 0; i < file.keywords.size(); ++i) {
        IStatement& keyword = *m_keyword;
        keyword.Reset();
        if (!keyword.BindUuid(1, uuid, error) || !keyword.BindInt64(2, static_cast<std::int64_t>(i), error) ||
            !keyword.BindInt64(3, file.keywords[i], error) || !keyword.Run(error))
            return false;
    }
    return m_held < kBatchRows || WriteRows(*m_objects, *m_links, error);
}

// Writes what the last batch left over, then hands the remaining checksum entries to the runs.
bool FilePool::FileInserter::Finish(StoreError& error)
{
    if (m_held != 0) {
        // The number of rows is part of the SQL text, so the full-batch statements do not fit a
        // smaller rest; it gets statements of its own size. With a batch of 100, for example, 250
        // files make two full batches and one of 50.
        const std::unique_ptr<IStatement> objects = PrepareBatch(m_held, true, error);
        const std::unique_ptr<IStatement> links = objects ? PrepareBatch(m_held, false, error) : nullptr;
        if (!links || !WriteRows(*objects, *links, error))
            return false;
    }
    return ChecksumRuns::Add(*m_transaction, *m_sql, m_entries, m_shape, error);
}

// Binds the held rows to both statements and runs them. The statements must have been prepared for
// exactly m_held rows, since a larger one would keep parameters that this loop does not reach.
bool FilePool::FileInserter::WriteRows(IStatement& objects, IStatement& links, StoreError& error)
{
    // The full-batch statements are used again for each batch, so they are reset before new values
    // are bound.
    objects.Reset();
    links.Reset();
    if (!objects.BindInt64(1, m_owner, error) || !objects.BindInt64(2, kDefaultRights, error) ||
        !links.BindUuid(1, m_folder, error))
        return false;
    for (std::size_t index = 0; index < m_held; ++index) {
        const SRow& row = m_rows[index];
        const NewFileRecord& file = row.file;
        // No content and content that cannot be verified are no checksums to seek: their
        // files go into the settled index, in the order they come. A store that logs its
        // changes row by row takes every file into the settled one: a run would only copy the
        // rows there.
        const bool recent = m_keepRuns && !file.checksum.IsNull() && file.checksum != ContentStore::kNotVerifiable;
        if (recent)
            m_entries.push_back(
                {file.type, file.checksum[1], file.checksum[0], row.uuid, static_cast<std::int64_t>(file.size)});
        // Row 1 of the objects starts at 3 + 1 * 11 = 14, the number that PrepareBatch gave its
        // first value. The offsets after o and l follow the order of the @ signs in the patterns.
        const int o = static_cast<int>(kFirstObjectValue + index * kObjectValues);
        const int l = static_cast<int>(kFirstLinkValue + index * kLinkValues);
        if (!objects.BindUuid(o, row.uuid, error) || !objects.BindInt64(o + 1, file.type, error) ||
            !objects.BindText(o + 2, file.name, error) ||
            !objects.BindInt64(o + 3, static_cast<std::int64_t>(file.size), error) ||
            !objects.BindInt64(o + 4, row.created, error) || !objects.BindInt64(o + 5, row.modified, error) ||
            !objects.BindInt64(o + 6, file.checksum[0], error) || !objects.BindInt64(o + 7, file.checksum[1], error) ||
            !objects.BindText(o + 8, file.originalChecksum, error) ||
            !objects.BindText(o + 9, KeywordList(file.keywords), error) ||
            !objects.BindInt64(o + 10, recent ? 1 : 0, error) || !links.BindUuid(l, row.uuid, error) ||
            !links.BindText(l + 1, file.name, error) || !links.BindText(l + 2, row.nameKey, error))
            return false;
    }
    m_held = 0;
    // The object rows go in before the links that name them, and the links are skipped if the
    // objects fail.
    if (!objects.Run(error) || !links.Run(error))
        return false;
    // Into the runs a run's worth at a time, so that a fill of any size holds few in memory.
    if (static_cast<std::int64_t>(m_entries.size()) < std::max<std::int64_t>(1, m_shape.runFiles))
        return true;
    return ChecksumRuns::Add(*m_transaction, *m_sql, m_entries, m_shape, error);
}

// Changes the object's own name and no link. Paths and lookups by name go by the links, so a
// rename that should show in a folder needs RenameLink as well.
bool FilePool::RenameObject(ITransaction& transaction, const CUUID& uuid, const std::string& name,
                            StoreError& error) const
{
    return m_sql.Run(transaction, "UPDATE engine_objects SET name = ?2 WHERE uuid = ?1",
                     {StoreValue::Uuid(uuid), StoreValue::Text(name)}, error);
}

// Name and key are set in one statement, since FindChild searches by the key while listings show
// the name. Links of the same object in other folders keep their names.
bool FilePool::RenameLink(ITransaction& transaction, const CUUID& folder, const CUUID& uuid, const std::string& name,
                          StoreError& error) const
{
    return m_sql.Run(
        transaction, "UPDATE engine_links SET name = ?3, name_key = ?4 WHERE folder = ?1 AND object = ?2",
        {StoreValue::Uuid(folder), StoreValue::Uuid(uuid), StoreValue::Text(name), StoreValue::Text(NameKey(name))},
        error);
}

// The link keeps its name, key and position, and the object's link count stays right because no
// link is added or removed. The caller must see to it that the name is free in the target, and
// that a container is not moved below itself, which IsWithin can tell.
bool FilePool::MoveLink(ITransaction& transaction, const CUUID& from, const CUUID& to, const CUUID& uuid,
                        StoreError& error) const
{
    return m_sql.Run(transaction, "UPDATE engine_links SET folder = ?2 WHERE folder = ?1 AND object = ?3",
                     {StoreValue::Uuid(from), StoreValue::Uuid(to), StoreValue::Uuid(uuid)}, error);
}

// Climbs from container towards the root and looks for ancestor on the way. A container counts as
// within itself. The root is never matched, because the loop ends at the null identifier before
// comparing it.
bool FilePool::IsWithin(ITransaction& transaction, const CUUID& container, const CUUID& ancestor, bool& within,
                        StoreError& error) const
{
    within = false;
    CUUID current = container;
    for (int depth = 0; !current.IsNull(); ++depth) {
        if (current == ancestor) {
            within = true;
            return true;
        }
        if (depth > kMaxFolderDepth)
            return error.Set(EStoreCode::damaged, "the folder links form a cycle");
        std::vector<SLink> links;
        if (!ReadLinks(transaction, current, links, error))
            return false;
        if (links.empty())
            return true;
        // Only the first link is followed. That suffices for containers, which InsertContainer
        // gives a single link.
        current = links.front().folder;
    }
    return true;
}

// Fills the icons of the records from index first on, so that a caller who appended a page can
// treat just the new ones. Containers are skipped without a query, and an object that has no
// picture of kind 0 ends up with an empty icon.
bool FilePool::ReadIcons(ITransaction& transaction, std::vector<ObjectRecord>& objects, std::size_t first,
                         StoreError& error) const
{
    for (std::size_t i = first; i < objects.size(); ++i) {
        ObjectRecord& object = objects[i];
        object.icon.clear();
        if (ObjectRecord::IsContainerType(object.type))
            continue;
        if (!m_sql.ReadRow(transaction,
                           "SELECT width, height, bits, pixels FROM engine_pictures WHERE object = ?1 AND kind = 0",
                           {StoreValue::Uuid(object.uuid)}, error, [&](const IStatement& row) {
                               StoreValue pixels;
                               if (!row.Column(3, EValueKind::blob, pixels, error))
                                   return false;
                               const std::int64_t width = EngineSql::Int(row, 0);
                               const std::int64_t height = EngineSql::Int(row, 1);
                               const std::int64_t bits = EngineSql::Int(row, 2);
                               // The numbers come from the database and are checked before they
                               // are narrowed and encoded. A picture out of range counts as no
                               // icon and does not fail the listing; a pixel column that cannot be
                               // read does.
                               if (width <= 0 || height <= 0 || bits <= 0 || width > CVIconData::kMaxSide ||
                                   height > CVIconData::kMaxSide || bits > 32)
                                   return true;
                               object.icon = CVIconData::Encode(static_cast<std::uint32_t>(width),
                                                                static_cast<std::uint32_t>(height),
                                                                static_cast<std::uint32_t>(bits), pixels.AsBlob());
                               return true;
                           }))
            return false;
    }
    return true;
}

// A holder of 0 means nobody. An object that does not exist gives two zeros as well, so a caller
// who needs to know must check for the object separately.
bool FilePool::ReadHolders(ITransaction& transaction, const CUUID& uuid, int& lockedBy, int& checkedOutBy,
                           StoreError& error) const
{
    lockedBy = 0;
    checkedOutBy = 0;
    return m_sql.ReadRow(transaction, "SELECT locked_by, checked_out_by FROM engine_objects WHERE uuid = ?1",
                         {StoreValue::Uuid(uuid)}, error, [&](const IStatement& row) {
                             lockedBy = static_cast<int>(EngineSql::Int(row, 0));
                             checkedOutBy = static_cast<int>(EngineSql::Int(row, 1));
                             return true;
                         });
}

// The lock flag picks which of the two columns is written. A userId of 0 releases the object. The
// present holder is overwritten unchecked, so read it with ReadHolders in the same transaction
// first.
bool FilePool::WriteHolder(ITransaction& transaction, const CUUID& uuid, bool lock, int userId, StoreError& error) const
{
    return m_sql.Run(transaction,
                     lock ? "UPDATE engine_objects SET locked_by = ?2 WHERE uuid = ?1"
                          : "UPDATE engine_objects SET checked_out_by = ?2 WHERE uuid = ?1",
                     {StoreValue::Uuid(uuid), StoreValue::Int64(userId)}, error);
}

// Takes the object out of one folder but keeps its row, even when the last link goes. The count
// falls by one whether or not a link was deleted, so the link must be known to exist.
bool FilePool::DeleteLink(ITransaction& transaction, const CUUID& folder, const CUUID& uuid, StoreError& error) const
{
    return m_sql.Run(transaction, "DELETE FROM engine_links WHERE folder = ?1 AND object = ?2",
                     {StoreValue::Uuid(folder), StoreValue::Uuid(uuid)}, error) &&
           AddLinkCount(transaction, uuid, -1, error);
}

// The database does the addition, so no earlier read of the count is needed. Whoever inserts or
// deletes a link of an existing object has to call this with +1 or -1 in the same transaction.
bool FilePool::AddLinkCount(ITransaction& transaction, const CUUID& uuid, int delta, StoreError& error) const
{
    return m_sql.Run(transaction, "UPDATE engine_objects SET link_count = link_count + ?2 WHERE uuid = ?1",
                     {StoreValue::Uuid(uuid), StoreValue::Int64(delta)}, error);
}

// Adds the reference and raises the count on both ends. One UPDATE serves both objects, and its
// CASE terms also cover an object that refers to itself: its one row then gets both increments.
bool FilePool::InsertReference(ITransaction& transaction, const CUUID& object, const CUUID& referenced,
                               StoreError& error) const
{
    const std::vector<StoreValue> ids = {StoreValue::Uuid(object), StoreValue::Uuid(referenced)};
    return m_sql.Run(transaction, "INSERT INTO engine_references (object, referenced) VALUES (?1, ?2)", ids, error) &&
           m_sql.Run(
               transaction,
               "UPDATE engine_objects SET reference_count = reference_count + CASE WHEN uuid = ?1 THEN 1 ELSE 0 END, "
               "referenced_count = referenced_count + CASE WHEN uuid = ?2 THEN 1 ELSE 0 END "
               "WHERE uuid IN (?1, ?2)",
               ids, error);
}

// Points an existing reference elsewhere. The referring object still has as many references, so
// only the two targets are recounted. If original and replacement are the same, the one row gets
// +1 and -1 and stays as it was. The counts change even if no reference matched, so the reference
// must exist.
bool FilePool::ReplaceReference(ITransaction& transaction, const CUUID& object, const CUUID& original,
                                const CUUID& replacement, StoreError& error) const
{
    const std::vector<StoreValue> ids = {StoreValue::Uuid(object), StoreValue::Uuid(original),
                                         StoreValue::Uuid(replacement)};
    return m_sql.Run(transaction, "UPDATE engine_references SET referenced = ?3 WHERE object = ?1 AND referenced = ?2",
                     ids, error) &&
           m_sql.Run(
               transaction,
               "UPDATE engine_objects SET referenced_count = referenced_count + CASE WHEN uuid = ?3 THEN 1 ELSE 0 END "
               "- CASE WHEN uuid = ?2 THEN 1 ELSE 0 END WHERE uuid IN (?2, ?3)",
               ids, error);
}

// Gives copy the references of object. If object refers to X and Y, then X and Y are each
// referenced once more, and the copy gets a count of 2. The rows go in first because both counts
// are read from them. The copy must have no references before, or the targets of those would be
// counted twice.
bool FilePool::CopyReferences(ITransaction& transaction, const CUUID& object, const CUUID& copy,
                              StoreError& error) const
{
    const std::vector<StoreValue> ids = {StoreValue::Uuid(object), StoreValue::Uuid(copy)};
    return m_sql.Run(transaction,
                     "INSERT INTO engine_references (object, referenced) SELECT ?2, referenced FROM "
                     "engine_references WHERE object = ?1",
                     ids, error) &&
           m_sql.Run(transaction,
                     "UPDATE engine_objects SET referenced_count = referenced_count + 1 "
                     "WHERE uuid IN (SELECT referenced FROM engine_references WHERE object = ?2)",
                     ids, error) &&
           m_sql.Run(transaction,
                     "UPDATE engine_objects SET reference_count = (SELECT COUNT(*) FROM engine_references "
                     "WHERE object = ?2) WHERE uuid = ?2",
                     ids, error);
}

// The counts of the targets are lowered while the reference rows still exist, since the subquery
// finds the targets through them. Deleting first would leave those counts too high.
bool FilePool::DeleteReferencesFrom(ITransaction& transaction, const CUUID& object, StoreError& error) const
{
    const std::vector<StoreValue> id = {StoreValue::Uuid(object)};
    return m_sql.Run(transaction,
                     "UPDATE engine_objects SET referenced_count = referenced_count - 1 "
                     "WHERE uuid IN (SELECT referenced FROM engine_references WHERE object = ?1)",
                     id, error) &&
           m_sql.Run(transaction, "UPDATE engine_objects SET reference_count = 0 WHERE uuid = ?1", id, error) &&
           m_sql.Run(transaction, "DELETE FROM engine_references WHERE object = ?1", id, error);
}

// Removes the object with all its links and everything stored under its identifier. References it
// makes are dropped before those made to it, so an object that refers to itself is not counted
// down twice. Links of children in a deleted folder are not touched, so a folder's contents must
// be dealt with first; ReadSubtreePostOrder lists them in such an order.
bool FilePool::DeleteObject(ITransaction& transaction, const CUUID& uuid, StoreError& error) const
{
    const std::vector<StoreValue> id = {StoreValue::Uuid(uuid)};
    return m_sql.Run(transaction, "DELETE FROM engine_object_keywords WHERE object = ?1", id, error) &&
           DeleteReferencesFrom(transaction, uuid, error) &&
           m_sql.Run(transaction,
                     "UPDATE engine_objects SET reference_count = reference_count - 1 "
                     "WHERE uuid IN (SELECT object FROM engine_references WHERE referenced = ?1)",
                     id, error) &&
           m_sql.Run(transaction, "DELETE FROM engine_references WHERE referenced = ?1", id, error) &&
           m_sql.Run(transaction, "DELETE FROM engine_content WHERE object = ?1", id, error) &&
           m_sql.Run(transaction, "DELETE FROM engine_units WHERE object = ?1", id, error) &&
           m_sql.Run(transaction, "DELETE FROM engine_unit_attributes WHERE object = ?1", id, error) &&
           m_sql.Run(transaction, "DELETE FROM engine_version_tags WHERE object = ?1", id, error) &&
           m_sql.Run(transaction, "DELETE FROM engine_history WHERE object = ?1", id, error) &&
           m_sql.Run(transaction, "DELETE FROM engine_pictures WHERE object = ?1", id, error) &&
           ContentVersions(m_sql).DeleteAll(transaction, uuid, error) &&
           m_sql.Run(transaction, "DELETE FROM engine_links WHERE object = ?1", id, error) &&
           m_sql.Run(transaction, "DELETE FROM engine_objects WHERE uuid = ?1", id, error);
}

// Replaces the whole set of keywords, so an empty list clears it. Positions are numbered anew from
// 0 and carry the order of the list.
bool FilePool::WriteKeywords(ITransaction& transaction, const CUUID& uuid, const std::vector<std::int16_t>& keywords,
                             StoreError& error) const
{
    if (!m_sql.Run(transaction, "DELETE FROM engine_object_keywords WHERE object = ?1", {StoreValue::Uuid(uuid)},
                   error))
        return false;
    for (std::size_t i = 0; i < keywords.size(); ++i) {
        if (!m_sql.Run(transaction,
                       "INSERT INTO engine_object_keywords (object, position, keyword) VALUES (?1, ?2, ?3)",
                       {StoreValue::Uuid(uuid), StoreValue::Int64(static_cast<std::int64_t>(i)),
                        StoreValue::Int64(keywords[i])},
                       error))
            return false;
    }
    // Record reads take the keywords from this column and not from the keyword rows, so leaving
    // this out would make them show the old list.
    return m_sql.Run(transaction, "UPDATE engine_objects SET keywords = ?2 WHERE uuid = ?1",
                     {StoreValue::Uuid(uuid), StoreValue::Text(KeywordList(keywords))}, error);
}

namespace {

// What the selector adds to the conditions of a listing of a folder's children.
std::string ChildConditions(int selector)
{
    // For kFolders this gives " AND l.container = 1 AND o.type = 1", for kContainers only the
    // container condition, and for the file type 12 only " AND o.type = 12".
    const STypeFilter filter = FilterOf(selector);
    // Container entries only: the partial index of container links answers without reading the
    // folder's files, so a folder of a million files lists its few folders at once.
    std::string conditions = filter.entry == 1   ? " AND l.container = 1"
                             : filter.entry == 0 ? " AND l.container = 0"
                                                 : "";
    // The type conditions are the selector's constants, written out rather than bound: a plan
    // made for any value (as PostgreSQL makes for a statement run often) would take a range
    // of types for a selective one and join the whole folder for every page.
    const bool pinned = filter.low == filter.high;
    if (pinned)
        conditions += " AND o.type = " + std::to_string(filter.low);
    else if (filter.low != 0 || filter.high != 65535)
        conditions += " AND o.type BETWEEN " + std::to_string(filter.low) + " AND " + std::to_string(filter.high);
    if (filter.filesOnly && !(pinned && filter.low > 2))
        conditions += " AND o.type NOT IN (1, 2)";
    return conditions;
}

// The children of folder ?1 that the selector takes, in key order after the key ?2, at most ?3;
// through is a further condition on the key.
std::string ChildrenQuery(int selector, std::string_view through)
{
    return "SELECT " + ObjectColumns("NULL") +
           " FROM engine_links l JOIN engine_objects o ON o.uuid = l.object"
           " WHERE l.folder = ?1 AND l.name_key > ?2" +
           std::string(through) + ChildConditions(selector) + " ORDER BY l.name_key LIMIT ?3";
}

} // namespace

// Appends one page of at most limit children whose keys come after afterKey, and gives in lastKey
// the key to pass for the next page. Going by key rather than by offset keeps the place when
// entries are added or removed between pages. An empty lastKey means that there are no more.
bool FilePool::ReadChildren(ITransaction& transaction, const CUUID& folder, int selector, const std::string& afterKey,
                            std::size_t limit, std::vector<ObjectRecord>& children, std::string& lastKey,
                            StoreError& error) const
{
    const std::size_t first = children.size();
    if (!ReadRows(
            transaction, ChildrenQuery(selector, ""),
            {StoreValue::Uuid(folder), StoreValue::Text(afterKey), StoreValue::Int64(static_cast<std::int64_t>(limit))},
            children, error))
        return false;
    for (std::size_t i = first; i < children.size(); ++i)
        children[i].folder = folder;
    // A page shorter than the limit is the last one. With a limit of 100, a folder of 250 ends at
    // the third page of 50; one of 200 gives a key after its second page, and a third call then
    // finds nothing.
    lastKey.clear();
    if (children.size() - first < limit || children.size() == first)
        return true;
    // The stored key, not the name folded again: a key an upgrade gave a colliding name
    // differs. Read apart, as a listing's rows would carry it in vain but for the last.
    std::unique_ptr<IStatement> key =
        m_sql.Query(transaction, "SELECT name_key FROM engine_links WHERE folder = ?1 AND object = ?2",
                    {StoreValue::Uuid(folder), StoreValue::Uuid(children.back().uuid)}, error);
    if (!key)
        return false;
    const EStepResult step = key->Step(error);
    if (step == EStepResult::error)
        return false;
    // The object was listed from this very link in the same transaction, so a missing row cannot
    // be taken for the end of the listing.
    if (step != EStepResult::row)
        return error.Set(EStoreCode::damaged, "the link of a listed object is gone from its own listing");
    EngineSql::Text(*key, 0, lastKey);
    return true;
}

// Finds the key at which a stretch of count entries after afterKey ends, without reading the
// objects. Entries are counted before the selector's type condition, and for selectors other than
// the container ones the folders count too, so ReadChildrenThrough may return fewer than count. An
// empty end means that fewer than count entries are left.
bool FilePool::ReadPageEnd(ITransaction& transaction, const CUUID& folder, int selector, const std::string& afterKey,
                           std::size_t count, std::optional<std::string>& end, StoreError& error) const
{
    end.reset();
    // Without this, count - 1 would wrap around to a huge offset. For a count of 100 the offset is
    // 99, which lands on the hundredth key.
    if (count == 0)
        return true;
    // The keys alone, from the index of the folder's entries (or of its container entries);
    // the offset is written out, so that a plan made for any value still walks the index.
    const bool containers = FilterOf(selector).entry == 1;
    return m_sql.ReadRow(transaction,
                         std::string("SELECT name_key FROM engine_links WHERE folder = ?1 AND name_key > ?2") +
                             (containers ? " AND container = 1" : "") + " ORDER BY name_key LIMIT 1 OFFSET " +
                             std::to_string(count - 1),
                         {StoreValue::Uuid(folder), StoreValue::Text(afterKey)}, error, [&](const IStatement& row) {
                             end = EngineSql::Text(row, 0);
                             return true;
                         });
}

// Reads the children in the range after afterKey up to and including end, or to the end of the
// folder when end is empty. As one bound is exclusive and the other inclusive, ranges that share a
// key neither overlap nor leave a gap. The limit still applies within the range.
bool FilePool::ReadChildrenThrough(ITransaction& transaction, const CUUID& folder, int selector,
                                   const std::string& afterKey, const std::optional<std::string>& end,
                                   std::size_t limit, std::vector<ObjectRecord>& children, StoreError& error) const
{
    const std::size_t first = children.size();
    std::vector<StoreValue> parameters = {StoreValue::Uuid(folder), StoreValue::Text(afterKey),
                                          StoreValue::Int64(static_cast<std::int64_t>(limit))};
    // The fourth value is added only together with the condition that uses ?4, so that the number
    // of parameters matches the SQL.
    if (end)
        parameters.push_back(StoreValue::Text(*end));
    if (!ReadRows(transaction, ChildrenQuery(selector, end ? " AND l.name_key <= ?4" : ""), parameters, children,
                  error))
        return false;
    for (std::size_t i = first; i < children.size(); ++i)
        children[i].folder = folder;
    return true;
}

// Lists start and the containers below it, with paths and levels, in one recursive query. A
// maxLevel of 0 gives start alone, 2 goes two levels down, and a negative one goes as deep as
// kMaxFolderDepth. The query has no ORDER BY, so callers should not count on an order. The CASE
// keeps a start at "/" from giving "//a".
bool FilePool::ReadSubtreeFolders(ITransaction& transaction, const SFolder& start, int maxLevel,
                                  std::vector<SFolder>& folders, StoreError& error) const
{
    folders.clear();
    std::unique_ptr<IStatement> s = m_sql.Query(
        transaction,
        "WITH RECURSIVE tree (uuid, path, level) AS ("
        " SELECT ?1, ?2, 0"
        " UNION ALL"
        " SELECT l.object, CASE WHEN t.path = '/' THEN '/' || l.name ELSE t.path || '/' || l.name END, t.level + 1"
        " FROM tree t JOIN engine_links l ON l.folder = t.uuid AND l.container = 1"
        " WHERE (?3 < 0 AND t.level < ?4) OR t.level < ?3)"
        " SELECT uuid, path, level FROM tree",
        {StoreValue::Uuid(start.uuid), StoreValue::Text(start.path), StoreValue::Int64(maxLevel),
         StoreValue::Int64(kMaxFolderDepth)},
        error);
    if (!s)
        return false;
    return s->ForEachRow(error, [&](const IStatement& row) {
        // The query counts levels from 0 at start; adding start.level makes them fit the caller's
        // numbering. With start at level 3, its direct sub-folders get 4.
        folders.push_back(
            {EngineSql::Uuid(row, 0), EngineSql::Text(row, 1), static_cast<int>(EngineSql::Int(row, 2)) + start.level});
        return true;
    });
}

// Pages through the objects that carry a keyword, in order of identifier: pass the last uuid of a
// page to get the next. Each object comes once, with its first link, and an object in no folder is
// left out because the join requires a link.
bool FilePool::ReadByKeyword(ITransaction& transaction, std::int16_t keyword, const CUUID& afterUuid, std::size_t limit,
                             std::vector<ObjectRecord>& objects, StoreError& error) const
{
    return ReadRows(
        transaction,
        "SELECT " + ObjectColumns() + " FROM engine_object_keywords w JOIN engine_objects o ON o.uuid = w.object" +
            kFirstLinkJoin + " WHERE w.keyword = ?1 AND w.object > ?2 ORDER BY w.object LIMIT ?3",
        {StoreValue::Int64(keyword), StoreValue::Uuid(afterUuid), StoreValue::Int64(static_cast<std::int64_t>(limit))},
        objects, error);
}

// Lists a container's subtree with the contents of each folder before the folder itself, and
// container as the last entry. If it holds file a and folder s with file b, the result is a, b, s,
// container. An object that is linked twice in the subtree appears once per link, each time with
// the folder of that link.
bool FilePool::ReadSubtreePostOrder(ITransaction& transaction, const CUUID& container, const CUUID& parent,
                                    std::vector<SSubtreeEntry>& entries, StoreError& error) const
{
    struct SFrame
    {
        SSubtreeEntry entry;
        std::vector<SSubtreeEntry> children;
        std::size_t next = 0;
    };
    // Reads a folder's entries in full and lets the statement go before the walk descends, so no
    // query stays open for each level of depth.
    const auto childrenOf = [&](const CUUID& folder, std::vector<SSubtreeEntry>& children) {
        std::unique_ptr<IStatement> s =
            m_sql.Query(transaction, "SELECT object, container FROM engine_links WHERE folder = ?1 ORDER BY name_key",
                        {StoreValue::Uuid(folder)}, error);
        if (!s)
            return false;
        return s->ForEachRow(error, [&](const IStatement& row) {
            children.push_back({EngineSql::Uuid(row, 0), folder, EngineSql::Int(row, 1) != 0});
            return true;
        });
    };
    entries.clear();
    std::vector<SFrame> stack;
    stack.push_back({{container, parent, true}, {}, 0});
    if (!childrenOf(container, stack.back().children))
        return false;
    // An explicit stack replaces recursion, so the depth of the tree does not use up the thread's
    // stack. Each frame remembers which child comes next.
    while (!stack.empty()) {
        SFrame& top = stack.back();
        if (top.next == top.children.size()) {
            entries.push_back(top.entry);
            stack.pop_back();
            continue;
        }
        // A copy, not a reference: the push_back below may move the frames, and top and its
        // children could then no longer be used.
        const SSubtreeEntry child = top.children[top.next++];
        if (!child.container) {
            entries.push_back(child);
            continue;
        }
        // One frame stands for each level, so a folder linked somewhere below itself makes the
        // stack grow until this limit ends the walk.
        if (stack.size() > static_cast<std::size_t>(kMaxFolderDepth))
            return error.Set(EStoreCode::damaged, "the folder links form a cycle");
        stack.push_back({child, {}, 0});
        if (!childrenOf(child.uuid, stack.back().children))
            return false;
    }
    return true;
}

} // namespace kez::engine
