// The content of `qzserver demo`: what each file holds, what the scenes reference, what the
// journal names, and how the second demo differs from the first. Each case makes its demos with
// the tool itself, in a naming root of its own.

#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/RqlResult.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/imaging/ImageDecode.h"
#include "support/PeerProcess.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace kez::engine;
using DBERROR = CVDBConstants::DBERROR;

namespace {

// Reaches the tool as the line of users.pw. The space and the apostrophe belong to the password,
// so the tool has to take the line whole instead of splitting or unquoting it.
constexpr const char* kUsersPassword = "demo users' secret";

// One file of a server as Files reports it. The path joins the folder path, a slash and the link
// name, for example "/data" and "a.ttf" to "/data/a.ttf", and is the key by which the cases
// compare files across servers.
struct SFile
{
    std::string path;
    ObjectRecord object;
};

// Cuts from the last dot and keeps it, so "a.b.png" gives ".png"; a name without a dot gives an
// empty string. Callers that need the bare extension drop the first character.
std::string Extension(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot);
}

// MakeDemos builds servers with the tool in child processes; Files, Content and Holdings then read
// them in this process through the one session that Open keeps for each server. A demo therefore
// has to be made before a helper names it, because Open connects to a server that exists already.
class QzServerDemoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The temporary stream is destroyed at the end of its statement, which flushes and closes
        // the file, so the content is complete before the path is handed to a child process.
        const auto write = [this](const char* name, const std::string& text) {
            std::ofstream(m_root.Path() / name) << text << "\n";
            return (m_root.Path() / name).string();
        };
        m_adminFile = write("admin.pw", kez::test::kAdminPassword);
        m_usersFile = write("users.pw", kUsersPassword);
    }
    // Ends the sessions that Open kept. Fixture members are destroyed after TearDown, so the
    // engines in m_open are still there to be called.
    void TearDown() override
    {
        for (auto& [name, open] : m_open)
            open.engine->CloseSession(open.session, true);
    }

    // Makes the demo servers (name, whether the second demo) with the tool, all at once; their
    // summary lines, each empty on a failure.
    std::vector<std::string> MakeDemos(const std::vector<std::pair<std::string, bool>>& servers)
    {
        // This loop starts the tools and waits for none, so the demos are made side by side and
        // the case takes about as long as the slowest one. Waiting inside the loop would add their
        // times up.
        std::vector<std::unique_ptr<kez::test::PeerProcess>> tools;
        for (const auto& [server, second] : servers) {
            std::vector<std::string> argv = {KEZ_QZSERVER_BINARY, "demo",      server,
                                             "--password-file",   m_adminFile, "--users-password-file",
                                             m_usersFile};
            if (second)
                argv.emplace_back("--second");
            tools.push_back(std::make_unique<kez::test::PeerProcess>());
            EXPECT_TRUE(tools.back()->Start(argv)) << server;
        }
        std::vector<std::string> summaries;
        // Results are collected in the order of starting, so summaries[i] belongs to servers[i]. A
        // failure adds an empty string instead of being left out, which keeps the indexes matched.
        for (auto& tool : tools) {
            std::string line;
            // Reading the line first puts a limit of 100 seconds on the tool. Wait stands before
            // the read flag in the condition below, so the process is waited for even when no line
            // came.
            const bool read = tool->IsRunning() && tool->ReadLine(line, std::chrono::seconds(100));
            summaries.push_back(tool->Wait() == 0 && read ? line : std::string());
        }
        return summaries;
    }
    std::string MakeDemo(const std::string& server, bool second = false) { return MakeDemos({{server, second}})[0]; }

    // An Administrator's session of the server, kept until the case ends.
    IServerEngine& Open(const std::string& server, SessionId& session)
    {
        SOpen& open = m_open[server];
        // The first call for a server connects and logs in; later calls find the engine in the map
        // and return the same session. Reading thousands of files so costs one login instead of
        // one each.
        if (!open.engine) {
            DBERROR error;
            EXPECT_TRUE(ServerConnector::Connect("LOCALHOST", server, kez::test::kPort, open.engine, error))
                << error.GetText();
            EXPECT_TRUE(open.engine->OpenSession({}, open.session, error));
            UserRecord user;
            EXPECT_TRUE(open.engine->Login(open.session, "Administrator", kez::test::kAdminPassword, user, error))
                << error.GetText();
        }
        session = open.session;
        return *open.engine;
    }

    // Leaves the parent at its default and asks for depth -1, which lists the files of nested
    // folders too, not just those at the top.
    std::vector<SFile> Files(const std::string& server)
    {
        SessionId session = 0;
        IServerEngine& engine = Open(server, session);
        EnumTreeQuery query;
        query.selector = EnumTreeQuery::kFiles;
        query.depth = -1;
        std::vector<SFile> files;
        int count = 0;
        DBERROR error;
        EXPECT_TRUE(engine.EnumTree(
            session, query,
            [&](const ObjectRecord& object) {
                files.push_back({object.folderPath + "/" + object.linkName, object});
                return true;
            },
            count, error))
            << error.GetText();
        return files;
    }

    // Content may arrive in several pieces; they are appended in the order in which the callback
    // gets them.
    std::vector<std::uint8_t> Content(const std::string& server, const CUUID& file)
    {
        SessionId session = 0;
        IServerEngine& engine = Open(server, session);
        std::vector<std::uint8_t> bytes;
        DBERROR error;
        EXPECT_TRUE(engine.ReadContent(
            session, file,
            [&](const void* data, std::size_t size) {
                const auto* begin = static_cast<const std::uint8_t*>(data);
                bytes.insert(bytes.end(), begin, begin + size);
                return true;
            },
            error))
            << error.GetText();
        return bytes;
    }

    // Each file's path with its size and checksum.
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> Holdings(const std::string& server)
    {
        // Size and checksum stand in for the content, so two servers can be compared with one map
        // comparison and without reading the files themselves.
        std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> holdings;
        for (const SFile& file : Files(server))
            holdings[file.path] = {file.object.size, file.object.checksum.ToUInt64()};
        return holdings;
    }

    // Declared before m_open and therefore destroyed after it, so the engines are released while
    // the naming root they work in still exists.
    kez::test::TestServerRoot m_root{"demo"};
    std::string m_adminFile;
    std::string m_usersFile;

private:
    struct SOpen
    {
        std::shared_ptr<IServerEngine> engine;
        SessionId session = 0;
    };
    // By server name. Open fills an entry on first use and TearDown closes its session.
    std::map<std::string, SOpen> m_open;
};

// Every file's stored bytes give the size and CRC-64 it declares and look like their kind; the
// pictures decode to what their icons show; the whole demo stays small.
TEST_F(QzServerDemoTest, EveryFileHoldsContentOfItsSizeAndChecksumInTheFormOfItsKind)
{
    const std::string summary = MakeDemo("Demo");
    ASSERT_FALSE(summary.empty());

    // What a file with this extension has to begin with, at which offset, and how a picture
    // decodes. The value unknown for the picture marks the kinds that are not decoded.
    struct SKind
    {
        const char* extension;
        std::string start; // the first bytes
        std::size_t offset;
        kez::imaging::EImageFormat picture;
    };
    using F = kez::imaging::EImageFormat;
    // The start of the .tga row is built with an explicit length because it contains zero bytes,
    // at which a plain C string would end. The two movie kinds are compared from offset 4, since
    // such a file opens with the four-byte length of its first box.
    const SKind kinds[] = {
        {".png", "\x89PNG\r\n\x1a\n", 0, F::png},
        {".tga", std::string("\0\0\x0a", 3), 0, F::tga},
        {".jpg", "\xff\xd8\xff", 0, F::jpeg},
        {".scn", "# Kez QZ scene\n", 0, F::unknown},
        {".mtl", "# Kez QZ material\n", 0, F::unknown},
        {".obj", "# Kez QZ demo mesh\n", 0, F::unknown},
        {".fbx", "KGEOfbx", 0, F::unknown},
        {".abc", "KGEOabc", 0, F::unknown},
        {".ttf", "KEZFONT 1\n", 0, F::unknown},
        {".otf", "KEZFONT 1\n", 0, F::unknown},
        {".wav", "RIFF", 0, F::unknown},
        {".aif", "FORM", 0, F::unknown},
        {".mov", "ftypqt  ", 4, F::unknown},
        {".mp4", "ftypisom", 4, F::unknown},
    };
    // Holds pointers into the kinds array, which lives to the end of the case.
    std::map<std::string, const SKind*> byExtension;
    for (const SKind& kind : kinds)
        byExtension[kind.extension] = &kind;

    SessionId session = 0;
    IServerEngine& engine = Open("Demo", session);
    const std::vector<SFile> files = Files("Demo");
    EXPECT_GE(files.size(), 2000u);
    std::map<std::string, int> counts;
    std::uint64_t total = 0;
    for (const SFile& file : files) {
        SCOPED_TRACE(file.path);
        const std::vector<std::uint8_t> bytes = Content("Demo", file.object.uuid);
        EXPECT_EQ(bytes.size(), file.object.size);
        EXPECT_GT(bytes.size(), 50u);
        // The upper bound is 16 * 1024 = 16384 bytes a file. Together with the lower bound it
        // rules out both empty placeholders and large media.
        EXPECT_LE(bytes.size(), 16u << 10);
        EXPECT_EQ(CCRC64().calc(bytes.data(), bytes.size()), file.object.checksum);
        total += bytes.size();
        const std::string extension = Extension(file.object.name);
        const auto kind = byExtension.find(extension);
        // Has to be an ASSERT: the iterator is dereferenced two lines further on, and an extension
        // the table does not know would give the end iterator.
        ASSERT_NE(kind, byExtension.end());
        ++counts[extension];
        const SKind& expected = *kind->second;
        // Guards the slice below. For ".mov" the offset 4 and the 8 characters of the start need
        // at least 12 bytes.
        ASSERT_GE(bytes.size(), expected.offset + expected.start.size());
        EXPECT_EQ(std::string(bytes.begin() + static_cast<long>(expected.offset),
                              bytes.begin() + static_cast<long>(expected.offset + expected.start.size())),
                  expected.start);
        if (expected.picture == F::unknown)
            continue;
        kez::imaging::SDecodedImage image;
        kez::imaging::EImageFormat format = F::unknown;
        std::string problem;
        ASSERT_TRUE(kez::imaging::DecodeImage(bytes, extension.substr(1), image, format, problem)) << problem;
        EXPECT_EQ(format, expected.picture);
        EXPECT_GE(image.width, 16u);
        EXPECT_GE(image.height, 16u);
        // Where a picture has an icon, the icon samples it; JPEG's loss keeps to a few steps.
        std::optional<PictureRecord> icon;
        DBERROR error;
        ASSERT_TRUE(engine.GetPicture(session, file.object.uuid, PictureRecord::eIcon, icon, error));
        if (!icon)
            continue;
        // 16 by 16 pixels of three channels, 768 bytes, without the alpha that the decoded image
        // carries.
        ASSERT_EQ(icon->pixels.size(), 16u * 16u * 3u);
        // Lossless pictures give the icon's pixels exactly, JPEG within a few steps on average.
        long difference = 0;
        long largest = 0;
        for (std::uint32_t y = 0; y < 16; ++y) {
            for (std::uint32_t x = 0; x < 16; ++x) {
                // Picks the source pixel of icon pixel (x, y) in four-byte RGBA. For a 64 by 64
                // image and x = 5, y = 2 that is row 8, column 20, so (8 * 64 + 20) * 4 = 2128.
                // Multiplying before dividing by 16 keeps sides right that are no multiple of 16:
                // with height 24, y = 3 gives row 72 / 16 = 4.
                const std::size_t at = (y * image.height / 16 * image.width + x * image.width / 16) * 4;
                for (std::size_t c = 0; c < 3; ++c) {
                    const long step = std::labs(long(image.rgba[at + c]) - long(icon->pixels[(y * 16 + x) * 3 + c]));
                    difference += step;
                    largest = std::max(largest, step);
                }
            }
        }
        // The average runs over 16 * 16 * 3 = 768 channel values in integer division, so a JPEG
        // passes while its differences add up to less than 6144.
        if (format == F::jpeg) {
            EXPECT_LT(difference / (16 * 16 * 3), 8);
        } else {
            EXPECT_EQ(largest, 0);
        }
    }
    // Without this a kind that the demo no longer makes would go unnoticed, because the loop above
    // checks just the files it meets.
    for (const SKind& kind : kinds)
        EXPECT_GT(counts[kind.extension], 0) << kind.extension;
    // A few megabytes in all.
    EXPECT_LT(total, 4u << 20);
    EXPECT_NE(summary.find(std::to_string(files.size()) + " files, 2000 journal entries, "), std::string::npos)
        << summary;

    std::vector<std::string> faults;
    DBERROR error;
    ASSERT_TRUE(engine.CheckIntegrity(session, faults, error)) << error.GetText();
    // The streamed faults.front() is evaluated on failure alone, so an empty vector is not touched
    // when the server is sound.
    EXPECT_TRUE(faults.empty()) << faults.front();
}

// The current scene of each task references the textures, the material and the font its text
// names, all files of the server; earlier versions reference nothing.
TEST_F(QzServerDemoTest, CurrentScenesReferenceTheTexturesMaterialAndFontTheirTextNames)
{
    ASSERT_FALSE(MakeDemo("Demo").empty());
    SessionId session = 0;
    IServerEngine& engine = Open("Demo", session);
    std::map<std::string, CUUID> byPath;
    std::map<std::string, int> latest; // folder and task: the last version
    // The captures are the folder, the task and the version. "/Harbor
    // Documentary/Scenes/Shot_010/sh010_layout_v001.scn" gives the folder up to "Shot_010", then
    // "layout" and "001", so its key in latest is the folder, a space and "layout".
    const std::regex scene(R"((.*)/sh\d{3}_(\w+)_v(\d{3})\.scn)");
    std::vector<SFile> scenes;
    for (const SFile& file : Files("Demo")) {
        byPath[file.path] = file.object.uuid;
        std::smatch parts;
        if (!std::regex_match(file.path, parts, scene))
            continue;
        scenes.push_back(file);
        // A new key starts at 0, and the larger version wins whatever order the files are listed
        // in.
        int& last = latest[parts[1].str() + " " + parts[2].str()];
        last = std::max(last, std::stoi(parts[3]));
    }
    ASSERT_GE(scenes.size(), 500u);
    std::map<std::uint16_t, int> referencedTypes;
    int current = 0;
    // Needs a second pass: which version is the last of its task is known after the whole list has
    // been seen.
    for (const SFile& file : scenes) {
        SCOPED_TRACE(file.path);
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(file.path, parts, scene));
        const bool isCurrent = latest[parts[1].str() + " " + parts[2].str()] == std::stoi(parts[3]);
        const std::vector<std::uint8_t> bytes = Content("Demo", file.object.uuid);
        std::istringstream text(std::string(bytes.begin(), bytes.end()));
        std::set<CUUID> named;
        // The raw string has the delimiter x because the pattern itself contains a closing
        // parenthesis followed by a quote, which would end a plain raw string early.
        const std::regex use(R"x((texture|material|font) "(.*)")x");
        for (std::string line; std::getline(text, line);) {
            std::smatch used;
            if (!std::regex_match(line, used, use))
                continue;
            const auto found = byPath.find(used[2]);
            ASSERT_NE(found, byPath.end()) << used[2];
            named.insert(found->second);
        }
        std::set<CUUID> referenced;
        int count = 0;
        DBERROR error;
        ASSERT_TRUE(engine.EnumReferences(
            session, file.object.uuid,
            [&](const ObjectRecord& object) {
                EXPECT_FALSE(object.IsMissing());
                referenced.insert(object.uuid);
                ++referencedTypes[object.type];
                return true;
            },
            count, error));
        // Compared as sets of UUIDs, so the order of the text does not matter, and a reference
        // that the text lacks fails just like a named file that is not referenced.
        EXPECT_EQ(referenced, named);
        // Holds in both directions: a current scene without references fails, and so does an older
        // version that has some.
        EXPECT_EQ(referenced.empty(), !isCurrent);
        current += isCurrent;
    }
    // Each pair of folder and task has one current scene, so this asks for at least 144 such
    // pairs.
    EXPECT_GE(current, 4 * 36);
    // Images, materials and fonts (FileTypes' ids), four maps for each material and font.
    EXPECT_EQ(referencedTypes[49], 4 * current);
    EXPECT_EQ(referencedTypes[47], current);
    EXPECT_EQ(referencedTypes[51], current);
}

// What the journal's entries name: users, files and folders of the server, and no task but the
// journal backup it has.
TEST_F(QzServerDemoTest, JournalEntriesNameTheServersUsersFilesAndFolders)
{
    ASSERT_FALSE(MakeDemo("Demo").empty());
    SessionId session = 0;
    IServerEngine& engine = Open("Demo", session);
    RqlResult rows;
    DBERROR error;
    ASSERT_TRUE(engine.ExecuteRql(session, "SELECT [sys_Journal].[SystemID], [sys_Journal].[Data] FROM [sys_Journal]",
                                  rows, error))
        << error.GetText();
    RqlResult tasks;
    ASSERT_TRUE(
        engine.ExecuteRql(session, "SELECT [sys_Scheduler_Task].[TaskID] FROM [sys_Scheduler_Task]", tasks, error))
        << error.GetText();
    // Collected first so that each journal entry's task can be looked up without another query.
    std::set<CUUID> taskIds;
    for (const auto& row : tasks.rows)
        taskIds.insert(row.values[0].AsUuid());

    // The first capture of the pattern is the name to look up on the server. The counter shows
    // afterwards that the pattern matched real entries.
    struct SKind
    {
        const char* name;
        std::regex pattern;
        int seen = 0;
    };
    // The file pattern takes a UUID of 35 characters: groups of 8, 4, 4 and 16 digits with three
    // hyphens, one hyphen fewer than the usual form.
    SKind kinds[] = {
        {"user", std::regex(R"(.*[Uu]ser '([^']+)'.*)")},
        {"file", std::regex(R"(The integrity check found 1 fault; the first: .*: ([0-9A-F-]{35})\.)")},
        {"folder", std::regex(R"(Deploy task of '([^']+)' (finished|failed).*)")},
    };
    std::set<std::string> users;
    for (int i = 0; i < static_cast<int>(rows.rows.size()); ++i) {
        const auto& values = rows.rows[static_cast<std::size_t>(i)].values;
        const std::string text = values[1].AsText();
        SCOPED_TRACE(text);
        // An entry without a task can carry a database NULL or an all-zero UUID; both are passed
        // over before the lookup.
        if (!values[0].IsNull() && !values[0].AsUuid().IsNull()) {
            EXPECT_EQ(taskIds.count(values[0].AsUuid()), 1u);
        }
        for (SKind& kind : kinds) {
            std::smatch named;
            if (!std::regex_match(text, named, kind.pattern))
                continue;
            ++kind.seen;
            const std::string name = named[1];
            // Building a std::string on one side makes this compare the text; two character
            // pointers would compare addresses.
            if (kind.name == std::string("user")) {
                UserRecord user;
                EXPECT_TRUE(engine.FindUser(session, name, user, error)) << name;
                users.insert(name);
            } else if (kind.name == std::string("file")) {
                ObjectRecord object;
                EXPECT_TRUE(engine.GetObject(session, CUUID(name.c_str()), CUUID(), object, error)) << name;
                EXPECT_FALSE(ObjectRecord::IsContainerType(object.type));
            } else {
                CUUID folder;
                bool found = false;
                // A path that does not exist is reported through found and not through the return
                // value, so both are checked.
                EXPECT_TRUE(engine.ResolvePath(session, name, 3, folder, found, error));
                EXPECT_TRUE(found) << name;
            }
        }
    }
    // A changed wording of the entries would match no pattern and make the loop above pass without
    // a check; the count prevents that.
    for (const SKind& kind : kinds)
        EXPECT_GT(kind.seen, 20) << kind.name;
    // The demo's users, the Administrator among them.
    EXPECT_EQ(users.size(), 7u);
}

// The second demo has the users, the shared fonts and "Harbor Documentary" of the first; in
// that project some files of the same name hold the same content, others other content, and
// each demo has files the other lacks; the other projects are its own.
TEST_F(QzServerDemoTest, SecondDemoSharesSomeNamesWithTheFirstAndDiffersInOthers)
{
    const std::vector<std::string> summaries = MakeDemos({{"First", false}, {"Second", true}});
    ASSERT_NE(summaries[0].find("Created demo server \"First\""), std::string::npos) << summaries[0];
    ASSERT_NE(summaries[1].find("Created demo server \"Second\""), std::string::npos) << summaries[1];
    const auto first = Holdings("First");
    const auto second = Holdings("Second");

    struct SCount
    {
        int onlyFirst = 0;
        int onlySecond = 0;
        int same = 0;
        int differ = 0;
    };
    std::map<std::string, SCount> byProject;
    // Takes the path up to its second slash: "/data/x.ttf" gives "/data". The search starts at 1
    // to step over the leading slash.
    const auto project = [](const std::string& path) { return path.substr(0, path.find('/', 1)); };
    for (const auto& [path, held] : first) {
        const auto other = second.find(path);
        SCount& count = byProject[project(path)];
        if (other == second.end())
            ++count.onlyFirst;
        else
            ++(other->second == held ? count.same : count.differ);
    }
    for (const auto& [path, held] : second) {
        // Paths that both demos have were counted in the first loop; this one adds those of the
        // second demo alone.
        if (first.count(path) == 0)
            ++byProject[project(path)].onlySecond;
    }
    struct SCase
    {
        const char* project;
        bool onlyFirst, onlySecond, same, differ;
    };
    // Each flag says whether that count must be above zero. The exact numbers are left open, so
    // the demo may grow without a change here.
    const SCase cases[] = {
        {"/data", false, false, true, false},
        {"/Harbor Documentary", true, true, true, true},
        {"/Aurora Commercial", true, false, false, false},
        {"/Northwind Trailer", true, false, false, false},
        {"/Lighthouse Series", false, true, false, false},
        {"/Summit Feature", false, true, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.project);
        const SCount& count = byProject[c.project];
        EXPECT_EQ(count.onlyFirst > 0, c.onlyFirst);
        EXPECT_EQ(count.onlySecond > 0, c.onlySecond);
        EXPECT_EQ(count.same > 0, c.same);
        EXPECT_EQ(count.differ > 0, c.differ);
    }
    // Each row above expects at least one kind of file, so equal sizes mean that there is no
    // further top-level project.
    EXPECT_EQ(byProject.size(), std::size(cases));
    // The same textures under the same names, scenes of other content under the same names.
    const std::string texture = "/Harbor Documentary/Images/Textures/tex_wood_oak_albedo_32.png";
    // Asserted first because at() throws for a path that is not in the map.
    ASSERT_TRUE(first.count(texture) && second.count(texture));
    EXPECT_EQ(first.at(texture), second.at(texture));
    const std::string scene = "/Harbor Documentary/Scenes/Shot_010/sh010_layout_v001.scn";
    ASSERT_TRUE(first.count(scene) && second.count(scene));
    EXPECT_NE(first.at(scene), second.at(scene));

    // The same users log in to both.
    for (const char* server : {"First", "Second"}) {
        SessionId session = 0;
        IServerEngine& engine = Open(server, session);
        std::vector<UserRecord> users;
        DBERROR error;
        ASSERT_TRUE(engine.GetUsers(session, users, error));
        std::set<std::string> names;
        for (const UserRecord& user : users)
            names.insert(user.name);
        EXPECT_EQ(names, (std::set<std::string>{"Administrator", "anna", "ben", "carla", "dmitri", "eve", "farid"}))
            << server;
    }
}

// The same variant gives the same files with the same content, whenever it is made.
TEST_F(QzServerDemoTest, TheSameVariantGivesTheSameFilesAndContent)
{
    const std::vector<std::string> summaries =
        MakeDemos({{"FirstA", false}, {"FirstB", false}, {"SecondA", true}, {"SecondB", true}});
    for (const std::string& summary : summaries)
        ASSERT_FALSE(summary.empty());
    for (const char* variant : {"First", "Second"}) {
        SCOPED_TRACE(variant);
        const auto holdings = Holdings(std::string(variant) + "A");
        // Two empty or broken demos would also compare equal; the lower bound rules that out.
        EXPECT_GE(holdings.size(), 2000u);
        EXPECT_EQ(Holdings(std::string(variant) + "B"), holdings);
    }
    // Shows that the option has an effect, without which the comparisons above would say little
    // about the second variant.
    EXPECT_NE(Holdings("FirstA"), Holdings("SecondA"));
}

} // namespace
