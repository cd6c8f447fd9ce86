/*
 * Turns a SearchFilter into SQL conditions with bound values, plus in-memory tests for what the
 * statement leaves open. Compile sets up both parts and clears the results of an earlier filter.
 * LoadFreeTextNames, LoadScope and then PlanAddons prepare one search; PlanAddons uses the link
 * count that LoadScope leaves behind. After that, ReadCandidates delivers batches in UUID order,
 * LoadAddons replaces the add-on cache for a batch, and Matches decides on each record from that
 * cache. The conditions carry fixed parameter numbers, so the candidate statements must agree on
 * what the first four parameters are.
 */
#include "base/platform/engine/core/FileSearch.h"

#include "base/platform/dbcommon/VQZAddonsXML.h"
#include "base/platform/engine/core/AddonStore.h"

#include <algorithm>
#include <set>

namespace kez::engine {

namespace {

// ?1 to ?4 belong to the statement itself; the criteria are bound from here on.
constexpr int kFirstCriterion = 5;
// Deeper than any real tree; only a damaged database could recurse further.
constexpr int kMaxSearchDepth = 65536;
// Type ids up to this one are no file types; in a filter they stand for any type.
constexpr std::uint16_t kLastPseudoType = 7;

// The offset must not lie beyond the end of the text, since std::string::compare throws then.
// ParseText keeps to this by moving the offset only past a marker it has just found. A text
// shorter than the prefix simply compares unequal.
bool StartsWith(const std::string& text, std::size_t offset, const char* prefix)
{
    return text.compare(offset, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Only the last criterion's connector decides, and it holds for the whole list. A list of fewer
// than two needs no connector and counts as "all", which for one entry gives the same result as
// "any".
bool AllConnected(std::uint32_t lastConnector, std::size_t count)
{
    return count < 2 || lastConnector == SearchFilter::kConnectorAll;
}

// At most this many objects' add-ons are read by one statement.
constexpr std::size_t kAddonChunk = 256;

// The add-ons of an attribute text; false with a message when it is damaged or holds none.
bool ParseAttributes(const std::string& attributes, std::vector<CVQZAddon>& criteria, std::string& problem)
{
    std::set<CVQZAddon> read;
    const NVQZAddons::EVErrorCode code = CVQZAddonsXML::GetAddons(read, attributes);
    if (code != NVQZAddons::eErrorSuccess) {
        problem = std::string("the add-on criteria are not valid: ") + NVQZAddons::GetErrorCodeText(code);
        return false;
    }
    // A readable document without add-ons is refused too: it would add no condition, and the
    // search would find objects as if no add-on criteria had been given.
    if (read.empty()) {
        problem = "the add-on criteria hold no add-on";
        return false;
    }
    criteria.assign(read.begin(), read.end());
    return true;
}

// Looks through the whole subtree, so an entry that is empty itself still has a value when a
// nested one does. HoldsValues uses this to tell an entry that asks for something from one that is
// mere structure.
bool HasValue(const CVQZAddonEntry& entry)
{
    return !entry.GetValue().empty() ||
           std::any_of(entry.GetSubEntries().begin(), entry.GetSubEntries().end(), HasValue);
}

// The free-text mark is read from the criterion, not from the stored entry. With it, "bolt" is
// found in "Steel Bolts"; without it, the two texts must be identical, including their case.
bool ValueMatches(const CVQZAddonEntry& given, const std::string& held)
{
    if (!given.GetIsFreeTextSearch())
        return held == given.GetValue();
    return FilePool::NameKey(held).find(FilePool::NameKey(given.GetValue())) != std::string::npos;
}

// Whether held has every value of given's entries (recursively into sub-entries).
bool HoldsValues(const CVQZAddonEntry& given, const CVQZAddonEntry& held)
{
    // The walk follows the criterion's entries, so extra entries in the held add-on do not matter.
    // The value of the outermost entry itself is not compared, only those below it.
    return std::all_of(given.GetSubEntries().begin(), given.GetSubEntries().end(), [&](const CVQZAddonEntry& entry) {
        const CVQZAddonEntry* match = held.GetSubEntryByID(entry.GetID());
        // An entry the object lacks is a mismatch only if a value was asked for in it or below it.
        // For example, a criterion entry with the value "red" fails here, while an empty one
        // without filled sub-entries passes.
        if (match == nullptr)
            return !HasValue(entry);
        return (entry.GetValue().empty() || ValueMatches(entry, match->GetValue())) && HoldsValues(entry, *match);
    });
}

// Whether a value of entry's sub-entries (recursively) contains the folded key.
bool AnyValueContains(const CVQZAddonEntry& entry, const std::string& key)
{
    // The key must already be folded and must not be empty: an empty key would be found in every
    // value that is not empty. Matches returns before it gets here when there is no key.
    return std::any_of(entry.GetSubEntries().begin(), entry.GetSubEntries().end(), [&](const CVQZAddonEntry& sub) {
        return (!sub.GetValue().empty() && FilePool::NameKey(sub.GetValue()).find(key) != std::string::npos) ||
               AnyValueContains(sub, key);
    });
}

} // namespace

// Without the free-text marker the whole text is returned unchanged as a name pattern, even if it
// begins with one of the other markers. Behind the marker at most one restriction is taken off;
// whatever follows belongs to the text searched for.
FileSearch::SText FileSearch::ParseText(const std::string& text)
{
    SText parsed;
    parsed.text = text;
    if (!StartsWith(text, 0, SearchFilter::kFreeTextMarker))
        return parsed;
    std::size_t offset = std::char_traits<char>::length(SearchFilter::kFreeTextMarker);
    parsed.freeText = true;
    if (StartsWith(text, offset, SearchFilter::kObjectsOnlyMarker)) {
        parsed.where = 1;
        offset += std::char_traits<char>::length(SearchFilter::kObjectsOnlyMarker);
    } else if (StartsWith(text, offset, SearchFilter::kAddOnsOnlyMarker)) {
        parsed.where = 2;
        offset += std::char_traits<char>::length(SearchFilter::kAddOnsOnlyMarker);
    }
    parsed.text = text.substr(offset);
    return parsed;
}

// Runs the same parsers as Compile but keeps none of their results, so it needs no FileSearch
// object. A rule that makes Compile refuse a filter has to be added here as well, or a client
// would start a search that then fails.
bool FileSearch::Check(const SearchFilter& filter, std::string& problem)
{
    std::vector<CVQZAddon> criteria;
    if (!filter.attributes.empty() && !ParseAttributes(filter.attributes, criteria, problem))
        return false;
    const SText text = ParseText(filter.text);
    // Free text is not compiled as a pattern, so there is nothing in it that could be malformed,
    // and an empty text sets no name criterion.
    if (text.freeText || text.text.empty())
        return true;
    rql::LikePattern::Error error;
    if (rql::LikePattern::Compile(FilePool::NameKey(text.text), &error))
        return true;
    problem = "the name pattern is not valid at offset " + std::to_string(error.offset) + ": " + error.message;
    return false;
}

// Stores the value and returns the placeholder that refers to it. The first value gives 5 - 1 + 1,
// so "?5", the second "?6". As the number is part of the returned text, the placeholders may be
// put into the statement in another order than they were bound, or more than once.
std::string FileSearch::Bind(StoreValue value)
{
    m_parameters.push_back(std::move(value));
    return "?" + std::to_string(kFirstCriterion - 1 + static_cast<int>(m_parameters.size()));
}

// An empty input gives an empty text and so an empty IN list; the callers therefore build a list
// only from a filter field that has entries.
std::string FileSearch::BindList(const std::vector<std::int64_t>& values)
{
    std::string list;
    for (const std::int64_t value : values) {
        if (!list.empty())
            list += ", ";
        list += Bind(StoreValue::Int64(value));
    }
    return list;
}

// A false return leaves the members partly set, so the object must not be used for searching until
// a later Compile succeeds. The link count, the keyword and user names and the add-on plan are not
// reset here; the load and plan methods do that for each search.
bool FileSearch::Compile(const SearchFilter& filter, std::string& problem)
{
    m_conditions.clear();
    m_parameters.clear();
    m_pattern.reset();
    m_freeText = false;
    m_freeTextKey.clear();
    m_where = 0;
    m_addonText = false;
    m_addonCriteria.clear();
    m_addons.clear();
    m_folder = filter.folder;
    // The whole server is every object through its first link; anything narrower needs the
    // folders of the scope.
    m_scoped = !filter.folder.IsNull() || !filter.recursive;
    // A null folder with recursion is the whole server. A null folder without recursion still
    // counts as scoped, and its scope is then that one folder value alone.
    m_recursive = filter.recursive;
    m_scope.clear();
    m_walk = false;

    const SText text = ParseText(filter.text);
    if (text.freeText) {
        m_freeText = true;
        m_where = text.where;
        // The text "*" leaves the key empty, which Matches takes as "no text criterion". A
        // restriction to add-ons still has its effect then, through the statement's condition
        // below.
        if (text.text != "*")
            m_freeTextKey = FilePool::NameKey(text.text);
        // Decides through NeedsAddons whether add-on data is read at all, so a search that looks
        // at objects only, or has no key, is spared that work.
        m_addonText = m_where != 1 && !m_freeTextKey.empty();
    } else if (!text.text.empty()) {
        rql::LikePattern::Error error;
        m_pattern = rql::LikePattern::Compile(FilePool::NameKey(text.text), &error);
        if (!m_pattern) {
            problem = "the name pattern is not valid at offset " + std::to_string(error.offset) + ": " + error.message;
            return false;
        }
    }
    if (!filter.attributes.empty() && !ParseAttributes(filter.attributes, m_addonCriteria, problem))
        return false;

    // Every condition begins with " AND ", so a statement that takes m_conditions must already
    // have a condition in its WHERE clause. With no criteria the text stays empty and the
    // statement is still valid.
    const auto add = [&](const std::string& condition) { m_conditions += " AND " + condition; };
    if (m_where == 2)
        add(HasAddon(nullptr));
    // This only narrows the candidates to objects that have the templates. The values inside the
    // add-ons are compared later by MatchesAddonCriteria.
    for (const CVQZAddon& criterion : m_addonCriteria)
        add(HasAddon(&criterion.GetTemplateID()));

    // A single id up to 7 switches the type condition off altogether: included types 3 and 20 find
    // objects of every type, not just those of type 20.
    const bool anyType = std::any_of(filter.includedTypes.begin(), filter.includedTypes.end(),
                                     [](std::uint16_t type) { return type <= kLastPseudoType; });
    if (!filter.includedTypes.empty() && !anyType) {
        // The set drops duplicates, so included types 20, 20 and 31 bind two values. The excluded
        // types below are treated the same way, but there the low ids have no special meaning.
        const std::set<std::int64_t> types(filter.includedTypes.begin(), filter.includedTypes.end());
        // "+": no index on the type may set the statement's order, which the UUID's index gives.
        add("+o.type IN (" + BindList({types.begin(), types.end()}) + ")");
    }
    if (!filter.excludedTypes.empty()) {
        const std::set<std::int64_t> types(filter.excludedTypes.begin(), filter.excludedTypes.end());
        add("+o.type NOT IN (" + BindList({types.begin(), types.end()}) + ")");
    }
    // All bits of the mask must be present. With mask 6, rights of 7 give 7 & 6 = 6 and match,
    // while rights of 4 give 4 and do not. The value is bound once and its placeholder used twice.
    if (filter.accessMask != 0) {
        const std::string mask = Bind(StoreValue::Int64(filter.accessMask));
        add("(o.rights & " + mask + ") = " + mask);
    }
    // An id of 0 means no criterion. With useGroups the id is taken as a group's, and the column
    // may name any user of that group; otherwise it must be that very user.
    const auto user = [&](const char* column, std::uint16_t id) {
        if (id == 0)
            return;
        const std::string value = Bind(StoreValue::Int64(id));
        if (filter.useGroups)
            add(std::string("o.") + column + " IN (SELECT u.id FROM engine_users u WHERE u.group_id = " + value + ")");
        else
            add(std::string("o.") + column + " = " + value);
    };
    user("owner", filter.owner);
    user("modified_by", filter.modifiedBy);
    user("checked_out_by", filter.checkedOutBy);

    // The range includes its start and excludes its end: from 100 until 200 accepts 100 and 199
    // but not 200. A bound of 0 leaves that side open. The size limits below differ, as both of
    // them are inclusive.
    const auto range = [&](const char* column, std::int64_t from, std::int64_t until) {
        if (from != 0)
            add(std::string("o.") + column + " >= " + Bind(StoreValue::Int64(from)));
        if (until != 0)
            add(std::string("o.") + column + " < " + Bind(StoreValue::Int64(until)));
    };
    range("created", filter.createdFrom, filter.createdUntil);
    range("modified", filter.modifiedFrom, filter.modifiedUntil);
    range("expires", filter.expirationFrom, filter.expirationUntil);
    if (filter.sizeAtLeast != 0)
        add("o.size >= " + Bind(StoreValue::Int64(filter.sizeAtLeast)));
    if (filter.sizeAtMost != 0)
        add("o.size <= " + Bind(StoreValue::Int64(filter.sizeAtMost)));

    if (!filter.keywords.empty()) {
        // The ids must be distinct because their number is compared with COUNT(DISTINCT ...).
        // Keywords 3, 3 and 5 ask for a count of 2; counting the list as given would ask for 3,
        // which no object could reach.
        std::set<std::int64_t> ids;
        for (const auto& keyword : filter.keywords)
            ids.insert(keyword.id);
        const std::string list = BindList({ids.begin(), ids.end()});
        const std::string matching =
            "FROM engine_object_keywords k WHERE k.object = o.uuid AND k.keyword IN (" + list + ")";
        if (AllConnected(filter.keywords.back().connector, filter.keywords.size()))
            add("(SELECT COUNT(DISTINCT k.keyword) " + matching +
                ") = " + Bind(StoreValue::Int64(static_cast<std::int64_t>(ids.size()))));
        else
            add("EXISTS (SELECT 1 " + matching + ")");
    }

    if (!filter.references.empty()) {
        // Distinct for the same reason as the keywords: the number of these UUIDs is what the
        // "all" condition compares its count with.
        std::set<CUUID> uuids;
        for (const auto& reference : filter.references)
            uuids.insert(reference.uuid);
        std::string list;
        for (const CUUID& uuid : uuids) {
            if (!list.empty())
                list += ", ";
            list += Bind(StoreValue::Uuid(uuid));
        }
        // "Used by" finds the objects that the given ones refer to, so the given UUIDs stand on
        // the referring side. The other direction finds the objects that refer to the given ones.
        // The counted column is in both cases the one holding the given UUIDs.
        const bool usedBy = filter.referenceDirection == SearchFilter::eDirectionUsedBy;
        const std::string matching =
            usedBy ? "FROM engine_references r WHERE r.referenced = o.uuid AND r.object IN (" + list + ")"
                   : "FROM engine_references r WHERE r.object = o.uuid AND r.referenced IN (" + list + ")";
        const char* column = usedBy ? "r.object" : "r.referenced";
        if (AllConnected(filter.references.back().connector, filter.references.size()))
            add(std::string("(SELECT COUNT(DISTINCT ") + column + ") " + matching +
                ") = " + Bind(StoreValue::Int64(static_cast<std::int64_t>(uuids.size()))));
        else
            add("EXISTS (SELECT 1 " + matching + ")");
    }
    return true;
}

// With a template this binds a value, so it belongs in Compile, after the parameters were cleared.
// With null it binds nothing and accepts an add-on of any template.
std::string FileSearch::HasAddon(const CUUID* templateId)
{
    // An add-on is a values row with its "sys_AddOn" row; leftovers of either are none.
    const Dialect& d = m_sql.GetDialect();
    std::string condition = "EXISTS (SELECT 1 FROM engine_addon_values av JOIN " +
                            d.QuoteIdentifier(AddonStore::kAddonTable) + " ar ON ar." +
                            d.QuoteIdentifier(Catalogue::kRowUuidColumn) + " = av.row WHERE av.object = o.uuid";
    if (templateId != nullptr)
        condition += " AND av.template = " + Bind(StoreValue::Uuid(*templateId));
    return condition + ")";
}

// Chooses between the two ways LoadAddons can read. When no criterion needs add-ons, both flags
// stay false and no statement is run.
bool FileSearch::PlanAddons(ITransaction& transaction, StoreError& error)
{
    m_addonRange = false;
    m_anyAddon = false;
    if (!NeedsAddons())
        return true;
    std::int64_t addons = 0;
    // For a scoped search the links in the scope stand in for the candidates. That is an upper
    // estimate, as an object linked twice counts twice and the criteria are not applied. An
    // unscoped search replaces it with the number of objects.
    std::int64_t candidates = m_scopeLinks;
    bool found = false;
    if (!m_sql.ReadInt(transaction, "SELECT COUNT(*) FROM engine_addon_values", {}, addons, found, error) ||
        (!m_scoped && !m_sql.ReadInt(transaction, "SELECT COUNT(*) FROM engine_objects", {}, candidates, found, error)))
        return false;
    // With 300 add-ons and 5000 candidates, reading by range touches few rows that are not wanted.
    // With the numbers the other way round, a range could run over many foreign add-ons, so the
    // objects are named one by one.
    m_addonRange = addons <= candidates;
    m_anyAddon = addons > 0;
    return true;
}

// Drops the previous batch's add-ons first, so Matches may only be asked about objects of the
// batch loaded last. An object without an entry afterwards has no readable add-on.
bool FileSearch::LoadAddons(ITransaction& transaction, const std::vector<CUUID>& objects, StoreError& error)
{
    m_addons.clear();
    if (!m_anyAddon || objects.empty())
        return true;
    const Dialect& d = m_sql.GetDialect();
    const std::string head = "SELECT av.object, av.data FROM engine_addon_values av JOIN " +
                             d.QuoteIdentifier(AddonStore::kAddonTable) + " ar ON ar." +
                             d.QuoteIdentifier(Catalogue::kRowUuidColumn) + " = av.row WHERE ";
    // Of a range, only the objects asked for; the set is made once a row comes.
    std::unordered_set<CUUID> wanted;
    const auto read = [&](const std::string& sql, const std::vector<StoreValue>& parameters) {
        std::unique_ptr<IStatement> s = m_sql.Query(transaction, sql, parameters, error);
        return s && s->ForEachRow(error, [&](const IStatement& row) {
            const CUUID object = EngineSql::Uuid(row, 0);
            if (m_addonRange && wanted.empty())
                wanted.insert(objects.begin(), objects.end());
            // The range also covers objects that lie between the first and last UUID but were not
            // asked for. Returning true skips such a row and goes on reading.
            if (m_addonRange && !wanted.contains(object))
                return true;
            std::set<CVQZAddon> one;
            // A stored text that cannot be parsed, or does not hold exactly one add-on, is passed
            // over without failing the search.
            if (CVQZAddonsXML::GetAddons(one, EngineSql::Text(row, 1)) == NVQZAddons::eErrorSuccess && one.size() == 1)
                m_addons[object].push_back(*one.begin());
            return true;
        });
    };
    // The range is taken from the first and last element, so the objects must be sorted by UUID;
    // in an unsorted list, add-ons outside those two would be missed.
    if (m_addonRange) {
        // Objects come in UUID order and batches follow each other: over a whole search this
        // reads each add-on once at most.
        return read(head + "av.object >= ?1 AND av.object <= ?2",
                    {StoreValue::Uuid(objects.front()), StoreValue::Uuid(objects.back())});
    }
    // A batch of 600 objects takes three statements, for 256, 256 and 88 objects. The placeholders
    // start at ?1 in each, since this statement does not contain the compiled conditions.
    for (std::size_t start = 0; start < objects.size(); start += kAddonChunk) {
        const std::size_t end = std::min(objects.size(), start + kAddonChunk);
        std::string sql = head + "av.object IN (";
        std::vector<StoreValue> parameters;
        for (std::size_t i = start; i < end; ++i) {
            sql += (i == start ? "?" : ", ?") + std::to_string(i - start + 1);
            parameters.push_back(StoreValue::Uuid(objects[i]));
        }
        if (!read(sql + ")", parameters))
            return false;
    }
    return true;
}

bool FileSearch::MatchesAddonCriteria(const CUUID& object) const
{
    const auto found = m_addons.find(object);
    if (found == m_addons.end())
        return false;
    // Different criteria may be met by different add-ons of the object, but all values of one
    // criterion must be found in the same add-on. Values from two add-ons of one template are not
    // combined.
    return std::all_of(m_addonCriteria.begin(), m_addonCriteria.end(), [&](const CVQZAddon& criterion) {
        return std::any_of(found->second.begin(), found->second.end(), [&](const CVQZAddon& held) {
            return held.GetTemplateID() == criterion.GetTemplateID() &&
                   HoldsValues(criterion.GetAddonData(), held.GetAddonData());
        });
    });
}

bool FileSearch::AddonValueContains(const CUUID& object) const
{
    const auto found = m_addons.find(object);
    return found != m_addons.end() &&
           std::any_of(found->second.begin(), found->second.end(),
                       [&](const CVQZAddon& held) { return AnyValueContains(held.GetAddonData(), m_freeTextKey); });
}

// Keyword names are all kept in folded form, because Matches looks for the key inside them. Of the
// users only the ids with an equal name are kept, which leaves a simple lookup of the owner.
// Without a key both stay empty and nothing is read.
bool FileSearch::LoadFreeTextNames(ITransaction& transaction, StoreError& error)
{
    m_keywordKeys.clear();
    m_owners.clear();
    if (!m_freeText || m_freeTextKey.empty())
        return true;
    std::unique_ptr<IStatement> s = m_sql.Query(transaction, "SELECT id, name FROM engine_keywords", {}, error);
    if (!s || !s->ForEachRow(error, [&](const IStatement& row) {
            m_keywordKeys.emplace(EngineSql::Int(row, 0), FilePool::NameKey(EngineSql::Text(row, 1)));
            return true;
        }))
        return false;
    s = m_sql.Query(transaction, "SELECT id, name FROM engine_users", {}, error);
    return s && s->ForEachRow(error, [&](const IStatement& row) {
        if (FilePool::NameKey(EngineSql::Text(row, 1)) == m_freeTextKey)
            m_owners.insert(EngineSql::Int(row, 0));
        return true;
    });
}

namespace {

// The scope's folders: the folder itself, and with recursion every container below it.
const char* const kTree = "WITH RECURSIVE tree (uuid, level) AS ("
                          " SELECT ?3, 0"
                          " UNION ALL"
                          " SELECT l.object, t.level + 1 FROM tree t"
                          " JOIN engine_links l ON l.folder = t.uuid AND l.container = 1"
                          " WHERE t.level < ?4)";

// Parameters ?3 and ?4, null where a statement needs them for nothing but their numbers; the
// casts give them a type, which a backend with typed parameters needs.
const char* const kUnusedNulls = "CAST(?3 AS TEXT) IS NULL AND CAST(?4 AS TEXT) IS NULL";

} // namespace

bool FileSearch::LoadScope(ITransaction& transaction, StoreError& error)
{
    m_scope.clear();
    m_walk = false;
    m_scopeLinks = 0;
    if (!m_scoped)
        return true;
    // ?1 and ?2 are bound as null and tested only so that the folder and depth keep the numbers
    // the shared tree text uses. DISTINCT matters because the tree may reach a folder by several
    // paths, and its links would otherwise be counted more than once.
    const std::string sql = std::string(kTree) +
                            " SELECT t.uuid, (SELECT COUNT(*) FROM engine_links s WHERE s.folder = t.uuid)"
                            " FROM (SELECT DISTINCT uuid FROM tree) t"
                            " WHERE CAST(?1 AS TEXT) IS NULL AND CAST(?2 AS TEXT) IS NULL";
    // A depth of 0 stops the recursion at once, as the start folder has level 0 and 0 < 0 is
    // false, so the scope is then the folder alone. The limit also ends the recursion if
    // containers form a cycle.
    std::unique_ptr<IStatement> s = m_sql.Query(transaction, sql,
                                                {StoreValue::Null(), StoreValue::Null(), StoreValue::Uuid(m_folder),
                                                 StoreValue::Int64(m_recursive ? kMaxSearchDepth : 0)},
                                                error);
    if (!s)
        return false;
    std::int64_t links = 0;
    if (!s->ForEachRow(error, [&](const IStatement& row) {
            m_scope.insert(EngineSql::Uuid(row, 0));
            links += EngineSql::Int(row, 1);
            return true;
        }))
        return false;
    m_scopeLinks = links;
    const auto batch = static_cast<std::int64_t>(FilePool::kBatch);
    // A scope that fits into one batch is read once by the ordinary statement, so the count of all
    // links can be saved.
    if (links <= batch)
        return true;
    // The batched statement reads the whole scope once per batch, a walk every link of the
    // server once: the walk only where it is the cheaper one.
    std::int64_t all = 0;
    bool found = false;
    if (!m_sql.ReadInt(transaction, "SELECT COUNT(*) FROM engine_links", {}, all, found, error))
        return false;
    // Rounds up. With a batch size of 1000, for example, 2500 links make 3 batches and a cost of
    // 7500 link reads. On a server with 5000 links the walk is cheaper and is chosen; with 10000
    // links it is not.
    const std::int64_t batches = (links + batch - 1) / batch;
    m_walk = links * batches > all;
    return true;
}

// Uses one of three statements, depending on m_walk and m_scoped. Each returns objects beyond
// afterUuid in UUID order, so passing the last UUID of one batch fetches the next without gaps or
// repeats. The name pattern and free text are not applied yet, so a full batch may hold few or no
// final matches.
bool FileSearch::ReadCandidates(ITransaction& transaction, const CUUID& afterUuid, std::size_t limit,
                                std::vector<SCandidate>& candidates, std::vector<std::optional<ObjectRecord>>& records,
                                StoreError& error) const
{
    candidates.clear();
    records.clear();
    std::vector<StoreValue> parameters = {StoreValue::Uuid(afterUuid),
                                          StoreValue::Int64(static_cast<std::int64_t>(limit))};
    std::string sql;
    if (m_walk) {
        // Every link after afterUuid in object order, and by position within an object: the
        // first one whose folder lies in the scope is the object's. Reads up to the batch's last
        // object, so a whole search walks the links once.
        parameters.push_back(StoreValue::Null());
        parameters.push_back(StoreValue::Null());
        sql = "SELECT l.object, l.folder, o.name, l.name FROM engine_links l " +
              std::string(m_sql.GetDialect().OrderedJoin()) +
              " engine_objects o ON o.uuid = l.object"
              " WHERE l.object > ?1 AND ?2 IS NOT NULL AND " +
              kUnusedNulls + m_conditions + " ORDER BY l.object, l.position";
    } else if (m_scoped) {
        // The object is reported through the first of its links that lies in the scope.
        parameters.push_back(StoreValue::Uuid(m_folder));
        parameters.push_back(StoreValue::Int64(m_recursive ? kMaxSearchDepth : 0));
        sql = std::string(kTree) +
              ", scope (object, folder, name) AS ("
              " SELECT s.object, s.folder, s.name FROM engine_links s WHERE s.folder IN (SELECT uuid FROM tree)"
              " AND s.position = (SELECT MIN(p.position) FROM engine_links p"
              " WHERE p.object = s.object AND p.folder IN (SELECT uuid FROM tree)))"
              " SELECT o.uuid, c.folder, o.name, c.name FROM scope c JOIN engine_objects o ON o.uuid = c.object"
              " WHERE o.uuid > ?1" +
              m_conditions + " ORDER BY o.uuid LIMIT ?2";
    } else {
        // Each object with its links in order, or once without one (the column after the record
        // tells): the first row of an object is its record through its first link. Reads up to
        // the batch's last object. ?3 and ?4 keep their numbers, so the criteria's numbers hold
        // for every statement.
        parameters.push_back(StoreValue::Null());
        parameters.push_back(StoreValue::Null());
        sql = "SELECT " + FilePool::RecordColumns() +
              ", l.object IS NOT NULL FROM engine_objects o LEFT JOIN engine_links l ON l.object = o.uuid"
              " WHERE o.uuid > ?1 AND ?2 IS NOT NULL AND " +
              kUnusedNulls + m_conditions + " ORDER BY o.uuid, l.position";
    }
    // The criteria must come after exactly four values, since Bind numbered them from ?5. Each
    // branch above therefore adds two to the first two, even where it has no use for them.
    parameters.insert(parameters.end(), m_parameters.begin(), m_parameters.end());
    std::unique_ptr<IStatement> s = m_sql.Query(transaction, sql, parameters, error);
    if (!s)
        return false;
    if (m_walk) {
        // Stepping ends early once the batch is full; the statement is dropped unfinished.
        CUUID current;
        bool taken = false;
        bool full = false;
        const bool ok = s->ForEachRow(error, [&](const IStatement& row) {
            const CUUID object = EngineSql::Uuid(row, 0);
            if (object != current) {
                current = object;
                taken = false;
            }
            // Rows of an object come by link position, so the first one in the scope wins. An
            // object linked at position 1 outside and at position 2 inside is reported through
            // position 2, and its later links are skipped.
            if (taken || !m_scope.contains(EngineSql::Uuid(row, 1)))
                return true;
            taken = true;
            candidates.push_back({object, EngineSql::Uuid(row, 1), EngineSql::Text(row, 2), EngineSql::Text(row, 3)});
            full = candidates.size() >= limit;
            return !full;
        });
        // The callback ends a full batch by returning false, so the result of ForEachRow alone
        // cannot tell that from a failure; full marks the intended stop as success.
        return ok || full;
    }
    if (!m_scoped) {
        // As the walk: the statement is dropped unfinished once the batch is full.
        std::string scratch;
        bool full = false;
        const bool ok = s->ForEachRow(error, [&](const IStatement& row) {
            const CUUID object = EngineSql::Uuid(row, 0);
            // The join gives an object with three links three rows in succession. Comparing with
            // the last candidate is enough to drop the second and third because the rows are
            // ordered by UUID.
            if (!candidates.empty() && candidates.back().uuid == object)
                return true;
            // One record is added for each candidate added below, so both vectors have the same
            // length and an index means the same object in both.
            ObjectRecord& record = records.emplace_back().emplace();
            FilePool::ReadRecord(row, record, scratch);
            // The record fills the columns from 0 to kRecordColumns - 1, so this index is the link
            // flag selected behind it. A change to the statement's column list must keep the flag
            // there.
            const bool unlinked = row.ColumnInt64(FilePool::kRecordColumns) == 0;
            if (unlinked) {
                // An object in no folder (a damaged server) is still the server's: it comes by
                // its own name, with no folder, no path and no folder link, so a check finds it.
                record.folder = CUUID();
                record.linkName = record.name;
                record.folderLinkCount = 0;
            }
            candidates.push_back({object, CUUID(), record.name, record.linkName, unlinked});
            full = candidates.size() >= limit;
            return !full;
        });
        return ok || full;
    }
    // This statement carries a LIMIT of its own, so each row is a candidate and the loop needs no
    // early stop. The records stay empty here.
    return s->ForEachRow(error, [&](const IStatement& row) {
        candidates.push_back(
            {EngineSql::Uuid(row, 0), EngineSql::Uuid(row, 1), EngineSql::Text(row, 2), EngineSql::Text(row, 3)});
        return true;
    });
}

// An object matches by the name of its link or by its own name. The second is folded and tested
// only if it differs, as an equal one would fail again.
bool FileSearch::MatchesName(const SCandidate& candidate) const
{
    if (!m_pattern)
        return true;
    if (m_pattern->Matches(FilePool::NameKey(candidate.linkName)))
        return true;
    return candidate.name != candidate.linkName && m_pattern->Matches(FilePool::NameKey(candidate.name));
}

// The criteria of all kinds must hold together, while the places where free text may occur are
// alternatives. Needs LoadFreeTextNames for the search and, if NeedsAddons is true, LoadAddons for
// the object's batch.
bool FileSearch::Matches(const ObjectRecord& object) const
{
    if (m_pattern && !MatchesName({object.uuid, object.folder, object.name, object.linkName}))
        return false;
    if (!m_addonCriteria.empty() && !MatchesAddonCriteria(object.uuid))
        return false;
    if (!m_freeText || m_freeTextKey.empty())
        return true;
    // Restricted to add-ons, the text may not match by names, path, owner or keywords, so the
    // add-on values alone give the answer.
    if (m_where == 2)
        return AddonValueContains(object.uuid);
    if (m_addonText && AddonValueContains(object.uuid))
        return true;
    const auto contains = [&](const std::string& text) {
        return FilePool::NameKey(text).find(m_freeTextKey) != std::string::npos;
    };
    if (m_owners.contains(object.owner) || contains(object.linkName) || contains(object.name) ||
        contains(object.folderPath))
        return true;
    // The object holds keyword ids, whose folded names come from LoadFreeTextNames. An id without
    // a known keyword is passed over and cannot match.
    return std::any_of(object.keywords.begin(), object.keywords.end(), [&](std::int16_t id) {
        const auto found = m_keywordKeys.find(id);
        return found != m_keywordKeys.end() && found->second.find(m_freeTextKey) != std::string::npos;
    });
}

} // namespace kez::engine
