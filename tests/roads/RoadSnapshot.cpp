/*
 * Turns a live server folder into a plain in-memory map and compares two such maps. A caller opens
 * a RoadSession first, since Snapshot uses its engine without a check, then takes a picture of
 * each side and hands both to Differences, or one to FilesWithoutTheirContent. Failing to list the
 * folder or to read the users or keywords stops a snapshot with a problem text, while a failure on
 * one object's history, content or references only leaves that object's fields short. The
 * comparing functions work on the maps alone and need no session.
 */
#include "roads/RoadSnapshot.h"

#include "base/platform/kezrpc/EngineConnector.h"

#include <algorithm>
#include <sstream>

namespace kez::roads {

namespace {

// The code comes first, then the values at indexes 1 to 4, then the text: code 5 with values 1, 2,
// 0 and 0 reads "5 [1,2,0,0] " followed by the error's text.
std::string Describe(const CVDBConstants::DBERROR& error)
{
    return std::to_string(error.GetCode()) + " [" + std::to_string(error[1]) + "," + std::to_string(error[2]) + "," +
           std::to_string(error[3]) + "," + std::to_string(error[4]) + "] " + error.GetText();
}

// Lower case, without prefix or leading zeros: 255 gives "ff" and 0 gives "0".
std::string Hex(std::uint64_t value)
{
    std::ostringstream text;
    text << std::hex << value;
    return text.str();
}

// The comma goes in only once text holds something, so "a" and "b" give "[a, b]" and an empty list
// gives "[]", which still shows up in a difference line.
std::string Join(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : ", ") + word;
    return "[" + text + "]";
}

} // namespace

RoadSession::~RoadSession()
{
    Close();
}

bool RoadSession::Open(const std::string& namingService, const std::string& server, std::uint16_t port,
                       const std::string& user, const std::string& password, std::string& problem)
{
    // A session may be opened again; without this the earlier engine would be replaced while its
    // session is still open.
    Close();
    CVDBConstants::DBERROR error;
    if (!kez::rpc::EngineConnector::Connect(namingService, server, port, m_engine, error)) {
        problem = "cannot reach " + server + "@" + namingService + ": " + Describe(error);
        return false;
    }
    engine::SessionOpenRequest request;
    request.appName = "road";
    engine::UserRecord record;
    // Login runs only after OpenSession succeeded. If the login is what fails, a session is
    // already open, and the Close below ends it and drops the engine.
    if (!m_engine->OpenSession(request, m_session, error) ||
        !m_engine->Login(m_session, user, password, record, error)) {
        problem = "cannot log in to " + server + "@" + namingService + " as " + user + ": " + Describe(error);
        Close();
        return false;
    }
    return true;
}

void RoadSession::Close()
{
    // Id 0 stands for no session. Both members are reset afterwards, so a second call, such as the
    // destructor's after an explicit Close, does nothing.
    if (m_engine && m_session != 0)
        m_engine->CloseSession(m_session, true);
    m_session = 0;
    m_engine.reset();
}

bool Snapshot(RoadSession& session, const std::string& path, RoadTree& tree, std::string& problem)
{
    // Every failing return comes before the first entry is added, so a false result leaves the
    // tree empty and not half filled.
    tree.clear();
    engine::IServerEngine& engine = session.Engine();
    const engine::SessionId id = session.Id();
    CVDBConstants::DBERROR error;
    CUUID base;
    // For "/" nothing is resolved: base keeps its default value and goes into the query below as
    // it is.
    if (path != "/") {
        bool found = false;
        if (!engine.ResolvePath(id, path, 3, base, found, error) || !found) {
            problem = "no folder " + path + (found ? "" : " on the server") + " " + Describe(error);
            return false;
        }
    }
    // Users and keywords are read once, ahead of the objects, to turn ids into names. Names can be
    // compared between two servers even where these number them differently.
    std::map<int, std::string> users;
    std::vector<engine::UserRecord> userRecords;
    if (!engine.GetUsers(id, userRecords, error)) {
        problem = "cannot read the users: " + Describe(error);
        return false;
    }
    for (const auto& user : userRecords)
        users[user.id] = user.name;
    std::map<std::int16_t, std::string> keywordNames;
    std::vector<engine::KeywordRecord> keywords;
    if (!engine.GetKeywords(id, "", keywords, error)) {
        problem = "cannot read the keywords: " + Describe(error);
        return false;
    }
    for (const auto& keyword : keywords)
        keywordNames[keyword.id] = keyword.name;

    // Paths below the base: the base's own path is cut off.
    std::string basePath;
    if (!base.IsNull() && !engine.GetPath(id, base, basePath, error)) {
        problem = "cannot read the path of " + path + ": " + Describe(error);
        return false;
    }
    // "/Docs/" becomes "/Docs" and "/" becomes empty, so what is left after cutting the prefix
    // still starts with its slash.
    while (!basePath.empty() && basePath.back() == '/')
        basePath.pop_back();
    // With the base "/Docs", an object "x" in "/Docs/In" gets "/In/x" and one directly in "/Docs"
    // gets "/x". A folder path of "/" is emptied first, or the result would be "//x". Source and
    // target may thus lie under different folders and still have equal keys.
    const auto relative = [&](const engine::ObjectRecord& object) {
        std::string folder = object.folderPath == "/" ? "" : object.folderPath;
        if (folder.rfind(basePath, 0) == 0)
            folder = folder.substr(basePath.size());
        return folder + "/" + object.linkName;
    };

    // The objects are gathered first and looked at in a second pass, so no other engine call is
    // made from inside the enumeration's callback.
    std::vector<std::pair<std::string, engine::ObjectRecord>> objects;
    engine::EnumTreeQuery query;
    query.parent = base;
    query.depth = -1;
    int count = 0;
    if (!engine.EnumTree(
            id, query,
            [&](const engine::ObjectRecord& object) {
                objects.emplace_back(relative(object), object);
                return true;
            },
            count, error)) {
        problem = "cannot list " + path + ": " + Describe(error);
        return false;
    }
    for (const auto& [name, object] : objects) {
        SRoadObject& image = tree[name];
        image.type = object.type;
        // An id without a known user is kept as "#" and its number, so that it still shows in a
        // comparison.
        image.owner = users.count(object.owner) ? users[object.owner] : "#" + std::to_string(object.owner);
        image.rights = object.rights;
        image.created = object.created;
        image.modified = object.modified;
        image.expiration = object.expiration;
        for (std::int16_t keyword : object.keywords)
            image.keywords.push_back(keywordNames.count(keyword) ? keywordNames[keyword]
                                                                 : "#" + std::to_string(keyword));
        // Sorted, so that the order in which a server returns keywords does not count as a
        // difference.
        std::sort(image.keywords.begin(), image.keywords.end());
        std::vector<engine::HistoryRecord> history;
        // An unreadable history does not end the snapshot; the count stays 0.
        if (engine.GetHistory(id, object.uuid, history, error))
            image.history = history.size();
        // Containers end here with size 0, no content and readable false, which is why both
        // functions below treat them apart from files.
        if (engine::ObjectRecord::IsContainerType(object.type))
            continue;
        image.size = object.size;
        image.declared = object.checksum.ToUInt64();
        // Checksum and byte count grow with each chunk, so the bytes themselves are not kept. If
        // the read breaks off, they cover what arrived until then and readable is false.
        CCRC64 content;
        std::uint64_t bytes = 0;
        image.readable = engine.ReadContent(
            id, object.uuid,
            [&](const void* data, std::size_t size) {
                content.calc(data, size);
                bytes += size;
                return true;
            },
            error);
        image.content = content.ToUInt64();
        image.contentBytes = bytes;
        int referenceCount = 0;
        engine.EnumReferences(
            id, object.uuid,
            [&](const engine::ObjectRecord& referenced) {
                // A missing object keeps its place in the list, so a reference that lost its
                // target in the job shows up as a change.
                image.references.push_back(referenced.IsMissing() ? "(missing)" : referenced.name);
                return true;
            },
            referenceCount, error);
        std::sort(image.references.begin(), image.references.end());
    }
    return true;
}

std::vector<std::string> Differences(const RoadTree& source, const RoadTree& target, const SCompare& compare)
{
    std::vector<std::string> lines;
    for (const auto& [path, a] : source) {
        const auto found = target.find(path);
        if (found == target.end()) {
            lines.push_back(path + ": missing in the target");
            continue;
        }
        const SRoadObject& b = found->second;
        // Values are compared as text, and only unequal ones give a line: sizes 10 and 12 of
        // "/In/x" give "/In/x: size 10 became 12".
        const auto differ = [&](const std::string& what, const std::string& was, const std::string& is) {
            if (was != is)
                lines.push_back(path + ": " + what + " " + was + " became " + is);
        };
        differ("type", std::to_string(a.type), std::to_string(b.type));
        // Only a pair of containers stops here. If one side is a file, the file fields are
        // compared too, after the type line.
        if (engine::ObjectRecord::IsContainerType(a.type) && engine::ObjectRecord::IsContainerType(b.type)) {
            if (compare.keywords)
                differ("keywords", Join(a.keywords), Join(b.keywords));
            continue;
        }
        // Compared whatever the options say. The declared and the computed checksum are separate
        // lines because a target can carry the right declaration over wrong bytes.
        differ("size", std::to_string(a.size), std::to_string(b.size));
        differ("declared checksum", Hex(a.declared), Hex(b.declared));
        differ("content bytes", std::to_string(a.contentBytes), std::to_string(b.contentBytes));
        differ("content checksum", Hex(a.content), Hex(b.content));
        differ("readable", a.readable ? "yes" : "no", b.readable ? "yes" : "no");
        if (compare.keywords)
            differ("keywords", Join(a.keywords), Join(b.keywords));
        if (compare.owner)
            differ("owner", a.owner, b.owner);
        if (compare.rights)
            differ("rights", Hex(a.rights), Hex(b.rights));
        if (compare.dates) {
            differ("created", std::to_string(a.created), std::to_string(b.created));
            differ("modified", std::to_string(a.modified), std::to_string(b.modified));
            differ("expiration", std::to_string(a.expiration), std::to_string(b.expiration));
        }
        // Only a loss counts, as the target may gain entries: 3 against 4 gives no line, 3 against
        // 2 does.
        if (compare.history && b.history < a.history)
            lines.push_back(path + ": " + std::to_string(a.history) + " history entries became " +
                            std::to_string(b.history));
        if (compare.references)
            differ("references", Join(a.references), Join(b.references));
    }
    // The first pass walks the source alone, so objects that only the target has need this second
    // one.
    for (const auto& [path, object] : target)
        if (!source.contains(path))
            lines.push_back(path + ": only in the target");
    return lines;
}

std::vector<std::string> FilesWithoutTheirContent(const RoadTree& tree)
{
    std::vector<std::string> files;
    for (const auto& [path, object] : tree) {
        if (engine::ObjectRecord::IsContainerType(object.type))
            continue;
        // A file must pass all three tests. One of size 10 that yields 7 bytes is listed, and so
        // is one with all 10 bytes but another checksum.
        if (!object.readable || object.contentBytes != object.size || object.content != object.declared)
            files.push_back(path);
    }
    return files;
}

} // namespace kez::roads
