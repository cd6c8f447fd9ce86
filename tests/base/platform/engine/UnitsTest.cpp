/*
 * Tests the engine's file content and everything kept beside it: units, version tags, history,
 * pictures, references, links, rights, whole-file creation and replacement. The shared fixture
 * logs in an administrator and makes one image file. It also opens a second connection to the same
 * server's database, so a test can read the notifications the engine wrote and set up states with
 * plain SQL. A typical test notes the last notification or history count, makes one engine call,
 * then compares what was added. Many tests run a table of cases against the same objects, so the
 * order of the cases and the state left by earlier ones matter.
 */
#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/VHistoryEntry.h"
#include "base/platform/dbcommon/VPBM.h"
#include "base/platform/engine/EngineErrorText.h"
#include "base/platform/engine/core/EngineSchema.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/Notification.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/ContentUnits.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezdbi/FileToken.h"
#include "support/Crc64Of.h"
#include "support/EngineFixture.h"
#include "support/ServerDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace kez::engine;
using DBERROR = CVDBConstants::DBERROR;
using Bytes = std::vector<std::uint8_t>;
using H = CVHistoryBaseTypes;

namespace {

constexpr const char* kUnitsServer = "Units";
constexpr const char* kUnitsUserPassword = "user secret";
constexpr std::uint16_t kUnitsImage = 49;
constexpr std::uint16_t kScene = 48;
// Test sizes are built around the chunk size because a unit's fragment count follows from it.
// Content of 2 * kChunk + 17 bytes is stored as three fragments, kChunk + 10 as two, and an empty
// unit as none.
constexpr std::size_t kChunk = kContentChunkSize;
// A fixed UUID handed to the engine on creation, to show that a restored file keeps the identity
// it is given and that a second file cannot take it.
const CUUID kKept("{6B29FC40-CA47-1067-B31D-00DD010662DA}");
// No test creates an object with this UUID, so it stands for a missing source, target or
// reference.
const CUUID kNowhere("{0BADF00D-0000-4000-8000-000000000002}");

// The same size and seed give the same bytes, so a test can call this again for the expected value
// instead of keeping the first result. A shorter pattern is a prefix of a longer one with the same
// seed, so contents that must differ use different seeds. The unsigned multiplication wraps by
// design, and the top byte is taken because the low bits of such a generator repeat quickly.
Bytes Pattern(std::size_t size, std::uint32_t seed)
{
    Bytes bytes(size);
    std::uint32_t state = seed;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

// A reader over bytes kept alive with it.
ContentReader ReaderOf(Bytes bytes)
{
    // The bytes and the position live on the heap and the reader holds shared pointers to them, so
    // copies of one reader advance together. A reader can therefore be consumed once; a second
    // write needs a new one.
    auto data = std::make_shared<Bytes>(std::move(bytes));
    auto position = std::make_shared<std::size_t>(0);
    return [data, position](void* buffer, std::size_t size) -> long {
        // Hands out at most 100000 bytes a call, however much is asked for, so the engine has to
        // cope with short reads and keep asking. At the end of the data the minimum becomes 0,
        // which is the end signal.
        const std::size_t n = std::min({size, data->size() - *position, std::size_t(100000)});
        // An empty vector may give a null data pointer, which memcpy must not get even for zero
        // bytes. The empty unit of the round trip test comes through here.
        if (n != 0)
            std::memcpy(buffer, data->data() + *position, n);
        *position += n;
        return static_cast<long>(n);
    };
}

// Leaves the header's size and fragment count at their defaults: the engine works them out from
// the bytes, and the unit table read back later shows the real values. A size set by hand has to
// match the bytes or the write is refused.
NewUnit Unit(Bytes bytes, bool tokens = false, std::vector<std::string> attributes = {})
{
    NewUnit unit;
    unit.header.tokens = tokens;
    unit.header.attributes = std::move(attributes);
    unit.reader = ReaderOf(std::move(bytes));
    return unit;
}

// Builds a small but well nested token stream: a name inside a document, followed by three binary
// bytes. Each Open has its Close in reverse order, so the result can serve as the content of a
// unit marked as tokens.
Bytes TokenBytes()
{
    TOK::CTokenWriter writer;
    writer.Open(TOK::tokDocument);
    writer.Open(TOK::tokName);
    writer.Data("plate", 5);
    writer.Close(TOK::tokName);
    writer.Binary("\x01\x02\x03", 3);
    writer.Close(TOK::tokDocument);
    return writer.Bytes();
}

// Fills exactly width * height * (bits / 8) bytes, so 16 x 16 at 32 bits gives 1024. The cast
// widens the product before it can overflow 32 bits. For a depth that is no multiple of 8 the
// division rounds down, as with 12 bits, which gives one byte a pixel; such pictures serve as
// refused input.
PictureRecord Picture(std::uint32_t width, std::uint32_t height, std::uint32_t bits, std::uint8_t fill = 7)
{
    return PictureRecord{width, height, bits, Bytes(std::size_t(width) * height * (bits / 8), fill)};
}

// Holds what the tests share: the administrator's id, one file without content in the data folder,
// and the direct database connection. The helpers report a failed engine call without stopping the
// test and then return an empty or partial value, so a later mismatch may just be the echo of an
// earlier failure.
class UnitsTest : public kez::test::EngineFixture
{
protected:
    UnitsTest() : EngineFixture(kUnitsServer, "units test", "units") {}

    // The base class goes first because the engine, the administrator's session and the data
    // folder used below come from it. A fatal assertion leaves just the function it stands in, so
    // the nested calls are wrapped to make their failure end the setup as well.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EngineFixture::SetUp());
        DBERROR error;
        UserRecord admin;
        ASSERT_TRUE(m_engine->FindUser(m_admin, "Administrator", admin, error)) << Describe(error);
        m_adminId = admin.id;
        m_file = AddFile(m_data, "plate.png");
        ASSERT_NO_FATAL_FAILURE(OpenLog());
    }
    // The direct connection is closed before the base class takes the server down, the reverse of
    // the order in SetUp.
    void TearDown() override
    {
        m_log.Close();
        EngineFixture::TearDown();
    }

    // Kept apart from SetUp because the upgrade test closes this connection, restarts the engine
    // and then opens it again.
    void OpenLog()
    {
        StoreError storeError;
        ASSERT_TRUE(m_log.Open(ServerFolder(), storeError)) << storeError.message;
    }

    // The file starts without content, so it has no units and no version tag until something
    // writes to it. When the engine refuses the file, the list stays empty and a null UUID is
    // returned rather than reading the front of an empty vector.
    CUUID AddFile(const CUUID& folder, const std::string& name, std::uint16_t type = kUnitsImage)
    {
        NewFileRecord file;
        file.name = name;
        file.type = type;
        std::vector<CUUID> uuids;
        DBERROR error;
        EXPECT_TRUE(m_engine->AddFiles(m_admin, folder, {file}, uuids, error)) << Describe(error);
        return uuids.empty() ? CUUID() : uuids.front();
    }

    CUUID AddFolder(const CUUID& parent, const std::string& name)
    {
        CUUID uuid;
        DBERROR error;
        EXPECT_TRUE(m_engine->AddContainer(m_admin, parent, name, 1, uuid, error)) << Describe(error);
        return uuid;
    }

    // A user of a group of its own, logged in on a session of its own.
    SessionId AddUser(const std::string& name, int& id)
    {
        // The group has to exist first, since the user record carries its id. With a group of its
        // own, the new user is neither the owner of the administrator's files nor in a group with
        // the administrator, so the rights for everyone else decide what the user may do.
        DBERROR error;
        GroupRecord group;
        group.name = name + " group";
        unsigned groupId = 0;
        EXPECT_TRUE(m_engine->AddGroup(m_admin, group, groupId, error)) << Describe(error);
        EXPECT_TRUE(m_engine->AddUser(m_admin, UserRecord{0, name, name, 0, static_cast<int>(groupId), {}, true},
                                      kUnitsUserPassword, id, error))
            << Describe(error);
        // Opening a session and logging in are separate steps. A session that was opened but not
        // logged in is what the tests use as the anonymous caller.
        SessionId session = 0;
        EXPECT_TRUE(m_engine->OpenSession({}, session, error)) << Describe(error);
        UserRecord user;
        EXPECT_TRUE(m_engine->Login(session, name, kUnitsUserPassword, user, error)) << Describe(error);
        return session;
    }

    std::vector<UnitHeader> Units(const CUUID& file)
    {
        std::vector<UnitHeader> units;
        DBERROR error;
        EXPECT_TRUE(m_engine->GetUnits(m_admin, file, units, error)) << Describe(error);
        return units;
    }

    // The engine delivers the unit in pieces, and each is appended in the order it arrives.
    // Returning true asks for the next piece.
    Bytes ReadUnit(const CUUID& file, std::uint32_t unit)
    {
        Bytes bytes;
        DBERROR error;
        EXPECT_TRUE(m_engine->ReadUnit(
            m_admin, file, unit,
            [&](const void* data, std::size_t size) {
                const auto* p = static_cast<const std::uint8_t*>(data);
                bytes.insert(bytes.end(), p, p + size);
                return true;
            },
            error))
            << Describe(error);
        return bytes;
    }

    std::vector<HistoryRecord> History(const CUUID& object)
    {
        std::vector<HistoryRecord> history;
        DBERROR error;
        EXPECT_TRUE(m_engine->GetHistory(m_admin, object, history, error)) << Describe(error);
        return history;
    }

    ObjectRecord Object(const CUUID& uuid)
    {
        ObjectRecord object;
        DBERROR error;
        EXPECT_TRUE(m_engine->GetObject(m_admin, uuid, CUUID(), object, error)) << Describe(error);
        return object;
    }

    // The update notifications of the log after sequence since: (kind, first, second).
    using Note = std::tuple<int, CUUID, CUUID>;
    // Returns the notifications strictly after the given sequence number, oldest first. Taking
    // LastNote() before a call and passing it here afterwards yields just what that call added.
    // Notifications of other categories are left out.
    std::vector<Note> Notes(std::int64_t since = 0)
    {
        std::vector<Note> notes;
        StoreError error;
        auto transaction = m_log.Begin(ETransactionKind::read, error);
        const EngineSql sql(m_log.GetDialect());
        // A transaction that could not begin leaves the statement null, which the expectation
        // below reports with the store's message. The loop is then skipped and the list stays
        // empty, so a check for no notifications would hold, but the test has already failed.
        auto s = transaction ? sql.Query(*transaction,
                                         "SELECT kind, first, second FROM engine_notifications WHERE category = ?1 "
                                         "AND seq > ?2 ORDER BY seq",
                                         {StoreValue::Int64(static_cast<int>(Notification::ECategory::update)),
                                          StoreValue::Int64(since)},
                                         error)
                             : nullptr;
        EXPECT_TRUE(s) << error.message;
        while (s && s->Step(error) == EStepResult::row)
            notes.emplace_back(static_cast<int>(EngineSql::Int(*s, 0)), EngineSql::Uuid(*s, 1), EngineSql::Uuid(*s, 2));
        return notes;
    }
    // Takes the highest sequence number over all categories, not just updates, so it can serve as
    // a lower bound for Notes. An empty table gives 0 through COALESCE, which matches the default
    // start of Notes.
    std::int64_t LastNote()
    {
        StoreError error;
        auto transaction = m_log.Begin(ETransactionKind::read, error);
        std::int64_t last = 0;
        bool found = false;
        EXPECT_TRUE(transaction && EngineSql(m_log.GetDialect())
                                       .ReadInt(*transaction, "SELECT COALESCE(MAX(seq), 0) FROM engine_notifications",
                                                {}, last, found, error));
        return last;
    }

    // Changes the database behind the engine's back to reach states the tests need. The values
    // bind by position, the first to ?1. The function returns void because fatal assertions
    // require it, and callers wrap it in ASSERT_NO_FATAL_FAILURE so that a failed statement ends
    // the test.
    void RunSql(const std::string& statement, const std::vector<StoreValue>& values = {})
    {
        StoreError error;
        auto transaction = m_log.Begin(ETransactionKind::write, error);
        ASSERT_TRUE(transaction) << error.message;
        ASSERT_TRUE(EngineSql(m_log.GetDialect()).Run(*transaction, statement, values, error))
            << statement << ": " << error.message;
        ASSERT_TRUE(transaction->Commit(error)) << error.message;
    }

    kez::test::ServerDatabase m_log;
    // Looked up by name in SetUp and compared with owners, modifiers and the user ids in history
    // entries. The history keeps the id unsigned, hence the casts in those comparisons.
    int m_adminId = 0;
    CUUID m_file;
};

} // namespace

// Writes three units that differ in kind: one spanning several chunks, one of tokens and one
// empty. It then checks the unit table, whole reads, partial reads and the joined content against
// the same bytes.
TEST_F(UnitsTest, UnitsRoundTripWithTheirHeadersAndAVersionUnitLast)
{
    const Bytes big = Pattern(2 * kChunk + 17, 3);
    const Bytes tokens = TokenBytes();
    std::vector<NewUnit> units;
    units.push_back(Unit(big, false, {"RAW DATA"}));
    units.push_back(Unit(tokens, true, {"SCENE", "second text"}));
    units.push_back(Unit({}, false));
    DBERROR error;
    ASSERT_TRUE(m_engine->WriteUnits(m_admin, m_file, units, std::nullopt, {}, error)) << Describe(error);

    const std::vector<UnitHeader> table = Units(m_file);
    // Three data units were written; the fourth entry is the version unit the engine adds after
    // them.
    ASSERT_EQ(table.size(), 4u);
    // The second value is the fragment count: two full chunks and 17 bytes make 3, the short token
    // unit makes 1 and the empty unit 0. An empty unit still keeps its place in the table, so the
    // version unit has index 3.
    EXPECT_EQ(table[0], (UnitHeader{0, 3, big.size(), {"RAW DATA"}, false}));
    EXPECT_EQ(table[1], (UnitHeader{0, 1, tokens.size(), {"SCENE", "second text"}, true}));
    EXPECT_EQ(table[2], (UnitHeader{0, 0, 0, {}, false}));
    EXPECT_EQ(table[3].flag, UnitHeader::kVersionUnitFlag);
    EXPECT_FALSE(table[3].tokens);

    EXPECT_EQ(ReadUnit(m_file, 0), big);
    EXPECT_EQ(ReadUnit(m_file, 1), tokens);
    EXPECT_TRUE(ReadUnit(m_file, 2).empty());
    std::optional<VersionTagRecord> tag;
    ASSERT_TRUE(m_engine->GetVersionTag(m_admin, m_file, tag, error)) << Describe(error);
    const Bytes version = ReadUnit(m_file, 3);
    // The version unit's bytes are made from the current tag and history. Any recorded change
    // would alter them, so nothing may modify the file between reading the unit and reading the
    // history.
    EXPECT_EQ(version, VersionUnitBytes(tag, History(m_file)));
    EXPECT_EQ(version.size(), table[3].size);

    // Ranges across chunk boundaries, at the end and past it.
    struct SRange
    {
        std::uint64_t offset;
        std::size_t count;
        std::size_t expected;
    };
    // The third range starts on the last byte of the first chunk, covers the whole second one and
    // ends on the first byte of the third: 1 + kChunk + 1 bytes. A range that runs past the end is
    // cut, so 100 bytes asked for at 3 before the end give 3. One that starts exactly at the end
    // succeeds with no bytes.
    for (const SRange& r : std::vector<SRange>{{0, 10, 10},
                                               {kChunk - 5, 10, 10},
                                               {kChunk - 1, kChunk + 2, kChunk + 2},
                                               {big.size() - 3, 100, 3},
                                               {big.size(), 10, 0}}) {
        Bytes bytes;
        ASSERT_TRUE(m_engine->ReadUnitBytes(m_admin, m_file, 0, r.offset, r.count, bytes, error)) << Describe(error);
        // This check is fatal because the comparison below runs over the returned length; too many
        // bytes would carry it past the end of the expected data.
        ASSERT_EQ(bytes.size(), r.expected) << r.offset;
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), big.begin() + static_cast<std::ptrdiff_t>(r.offset)));
    }
    Bytes bytes;
    // Units 0 to 3 exist, so 4 is the first index out of range. Unlike an offset at the end of a
    // unit, a missing unit is an error.
    EXPECT_FALSE(m_engine->ReadUnitBytes(m_admin, m_file, 4, 0, 1, bytes, error));
    EXPECT_EQ(error.GetCode(), EngineError::errInvalidPosition);

    // The file's content is its data units in order.
    Bytes all = big;
    // The size and checksum of the object cover the first and second unit joined together; the
    // empty unit adds nothing and the version unit does not count. That is why they can be
    // compared with bytes known before the write.
    all.insert(all.end(), tokens.begin(), tokens.end());
    const ObjectRecord object = Object(m_file);
    EXPECT_EQ(object.size, all.size());
    EXPECT_EQ(object.checksum, Crc(all));
    Bytes read;
    ASSERT_TRUE(m_engine->ReadContent(
        m_admin, m_file,
        [&](const void* data, std::size_t size) {
            read.insert(read.end(), static_cast<const std::uint8_t*>(data),
                        static_cast<const std::uint8_t*>(data) + size);
            return true;
        },
        error));
    EXPECT_EQ(read, all);
}

// Each case starts from a valid unit of five bytes and spoils one property of its header. All must
// fail with the same code and leave the earlier content in place.
TEST_F(UnitsTest, WritesOfUnitsThatAreNotDataUnitsAreRefused)
{
    struct SCase
    {
        const char* label;
        std::function<void(NewUnit&)> spoil;
    };
    const std::vector<SCase> cases = {
        {"a version unit", [](NewUnit& u) { u.header.flag = 1; }},
        {"a size other than the bytes", [](NewUnit& u) { u.header.size = 3; }},
        {"too many attributes", [](NewUnit& u) { u.header.attributes.resize(UnitHeader::kMaxAttributes + 1); }},
        {"a long attribute", [](NewUnit& u) { u.header.attributes = {std::string(2000, 'a')}; }},
        {"a negative fragment count", [](NewUnit& u) { u.header.fragments = -1; }},
    };
    DBERROR error;
    // This content differs in seed and length from the units tried below, so a refused write that
    // still stored something would show in the final read.
    ASSERT_TRUE(m_engine->WriteContent(m_admin, m_file, ReaderOf(Pattern(10, 1)), error)) << Describe(error);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The unit is built anew for each case, so the damage done by one case does not reach the
        // next.
        std::vector<NewUnit> units;
        units.push_back(Unit(Pattern(5, 2)));
        c.spoil(units.back());
        EXPECT_FALSE(m_engine->WriteUnits(m_admin, m_file, units, std::nullopt, {}, error));
        EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument) << Describe(error);
    }
    EXPECT_EQ(ReadUnit(m_file, 0), Pattern(10, 1));
}

// A write without a tag of its own gets one built from the session: its application name, the
// server's version and the system. A write that brings a tag stores that one unchanged.
TEST_F(UnitsTest, VersionTagComesFromTheSessionOrTheWrite)
{
    DBERROR error;
    ASSERT_TRUE(m_engine->WriteContent(m_admin, m_file, ReaderOf(Pattern(4, 4)), error)) << Describe(error);
    std::optional<VersionTagRecord> tag;
    ASSERT_TRUE(m_engine->GetVersionTag(m_admin, m_file, tag, error)) << Describe(error);
    ASSERT_TRUE(tag);
    // This is the application name the fixture's constructor hands to the base class. The same
    // name appears in the extra text of history entries.
    EXPECT_EQ(tag->appName, std::optional<std::string>("units test"));
    EXPECT_EQ(tag->dbiVersion, m_engine->GetServerVersion());
    EXPECT_EQ(tag->sysName, std::optional<std::string>("Linux"));
    EXPECT_FALSE(tag->extra);

    // The application name is absent here although the session has one. The comparison below shows
    // that a given tag is taken as a whole and its gaps are not filled from the session.
    const VersionTagRecord given{std::nullopt, DBVERSION(3, 1, 0, 7, false), DBVERSION(2, 5, 0, 0, false),
                                 "Other",      DBVERSION(10, 0, 0, 0, true), ""};
    std::vector<NewUnit> units;
    units.push_back(Unit(Pattern(4, 5)));
    ASSERT_TRUE(m_engine->WriteUnits(m_admin, m_file, units, given, {}, error)) << Describe(error);
    ASSERT_TRUE(m_engine->GetVersionTag(m_admin, m_file, tag, error)) << Describe(error);
    EXPECT_EQ(tag, std::optional<VersionTagRecord>(given));

    // A file never written has no tag and, with no change, no version unit.
    const CUUID fresh = AddFile(m_data, "fresh.png");
    ASSERT_TRUE(m_engine->GetVersionTag(m_admin, fresh, tag, error)) << Describe(error);
    EXPECT_FALSE(tag);
    EXPECT_TRUE(Units(fresh).empty());
}

// Runs one change after another on the same file and expects each to add exactly one history entry
// with the right flags, user and session.
TEST_F(UnitsTest, EveryChangeWritesItsHistoryEntry)
{
    const CUUID other = AddFolder(m_data, "Other");
    const CUUID image = AddFile(m_data, "wood.png");
    std::int16_t keyword = 0;
    DBERROR error;
    ASSERT_TRUE(m_engine->AddKeyword(m_admin, "Wood", keyword, error)) << Describe(error);
    struct SCase
    {
        const char* label;
        std::function<bool(DBERROR&)> change;
        std::uint32_t flag;
    };
    // The order matters. The link has to be added before it can be removed, and each case builds
    // on the name and content left by the one before. A write that takes the original from the
    // content carries two flags at once, and a picture counts as a data change.
    const std::vector<SCase> cases = {
        {"content", [&](DBERROR& e) { return m_engine->WriteContent(m_admin, m_file, ReaderOf(Pattern(3, 1)), e); },
         H::eChangeData},
        {"imported content",
         [&](DBERROR& e) {
             ContentWriteOptions options;
             options.originalFromContent = true;
             return m_engine->WriteContent(m_admin, m_file, ReaderOf(Pattern(3, 2)), options, e);
         },
         H::eChangeData | H::eChangeImported},
        {"own name", [&](DBERROR& e) { return m_engine->Rename(m_admin, m_file, "plate2.png", e); }, H::eChangeName},
        {"link name", [&](DBERROR& e) { return m_engine->RenameLink(m_admin, m_data, m_file, "plate3.png", e); },
         H::eChangeLinkName},
        {"date", [&](DBERROR& e) { return m_engine->SetDate(m_admin, m_file, 4, 5000, e); }, H::eChangeDate},
        {"rights", [&](DBERROR& e) { return m_engine->SetRights(m_admin, m_file, 0x313, e); }, H::eChangeRights},
        {"owner", [&](DBERROR& e) { return m_engine->SetOwner(m_admin, m_file, m_adminId, e); }, H::eChangeRights},
        {"keywords", [&](DBERROR& e) { return m_engine->SetObjectKeywords(m_admin, m_file, {keyword}, e); },
         H::eChangeKeyword},
        {"references", [&](DBERROR& e) { return m_engine->SetReferences(m_admin, m_file, {image}, e); },
         H::eChangeReference},
        {"link added", [&](DBERROR& e) { return m_engine->AddLink(m_admin, m_file, other, "copy.png", e); },
         H::eChangeFileLink},
        {"link removed", [&](DBERROR& e) { return m_engine->Remove(m_admin, m_file, other, e); }, H::eChangeFileLink},
        {"picture",
         [&](DBERROR& e) { return m_engine->SetPicture(m_admin, m_file, PictureRecord::eIcon, Picture(2, 2, 8), e); },
         H::eChangeData},
    };
    // The count before the first case already includes the creation of the file. After each case
    // it moves on to the new length, so every case is measured against its own start.
    std::size_t entries = History(m_file).size();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(c.change(error)) << Describe(error);
        const std::vector<HistoryRecord> history = History(m_file);
        ASSERT_EQ(history.size(), entries + 1);
        entries = history.size();
        const HistoryRecord& last = history.back();
        EXPECT_EQ(last.changes, c.flag);
        EXPECT_EQ(last.userId, static_cast<std::uint32_t>(m_adminId));
        // The second serial number is the id of the session that made the change, while the first
        // is the entry's position in the file's history.
        EXPECT_EQ(last.serial[1], static_cast<std::uint32_t>(m_admin));
        EXPECT_EQ(last.extra, "app=units test");
        EXPECT_GT(last.time, 0);
    }
    // Oldest first: the creation of a file made in bulk comes first, with its numbered entries
    // after it.
    const std::vector<HistoryRecord> history = History(m_file);
    EXPECT_EQ(history.front().changes, H::eChangeCreated);
    EXPECT_EQ(history.front().time, Object(m_file).created);
    // Starts at 1 because the creation entry is not one of the numbered ones. From there on, the
    // entry at index i has serial i, so a gap or a repeated number would show here.
    for (std::size_t i = 1; i < history.size(); ++i)
        EXPECT_EQ(history[i].serial[0], i);
    // A container's changes are recorded too.
    ASSERT_TRUE(m_engine->Rename(m_admin, other, "Renamed", error)) << Describe(error);
    EXPECT_EQ(History(other).back().changes, H::eChangeName);
}

// Stores an icon and a preview of different sizes and depths, reads both back, then tries pictures
// that break one limit each. The two kinds are stored independently: writing the preview leaves
// the icon alone.
TEST_F(UnitsTest, PicturesRoundTripWithinTheirLimits)
{
    DBERROR error;
    const PictureRecord icon = Picture(16, 16, 32, 1);
    const PictureRecord preview = Picture(64, 48, 24, 2);
    ASSERT_TRUE(m_engine->SetPicture(m_admin, m_file, PictureRecord::eIcon, icon, error)) << Describe(error);
    ASSERT_TRUE(m_engine->SetPicture(m_admin, m_file, PictureRecord::ePreview, preview, error)) << Describe(error);
    std::optional<PictureRecord> read;
    ASSERT_TRUE(m_engine->GetPicture(m_admin, m_file, PictureRecord::eIcon, read, error));
    EXPECT_EQ(read, std::optional<PictureRecord>(icon));
    ASSERT_TRUE(m_engine->GetPicture(m_admin, m_file, PictureRecord::ePreview, read, error));
    EXPECT_EQ(read, std::optional<PictureRecord>(preview));

    struct SCase
    {
        const char* label;
        PictureRecord picture;
    };
    // A 4 x 4 picture at 24 bits needs 48 bytes; dropping one leaves 47, so the pixels no longer
    // match the stated size.
    PictureRecord shortPixels = Picture(4, 4, 24);
    shortPixels.pixels.pop_back();
    // The picture of 2048 x 1024 at 32 bits has its full 8388608 bytes, so it is refused for its
    // amount of data and not for missing pixels. The one that is too wide has a height of 1, which
    // keeps its byte count small and leaves the width as the reason.
    const std::vector<SCase> cases = {
        {"unknown depth", Picture(4, 4, 16)},
        {"no width", Picture(0, 4, 8)},
        {"wider than allowed", Picture(CVPBM::kMaxSide + 1, 1, 8)},
        {"more bytes than allowed", Picture(2048, 1024, 32)},
        {"pixels that do not fill it", shortPixels},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(m_engine->SetPicture(m_admin, m_file, PictureRecord::ePreview, c.picture, error));
        EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument);
    }
    // Passing no picture removes the stored one. Reading it afterwards succeeds with an empty
    // result, so a missing picture on a file is not an error, whereas asking a folder for one is.
    ASSERT_TRUE(m_engine->SetPicture(m_admin, m_file, PictureRecord::ePreview, std::nullopt, error));
    ASSERT_TRUE(m_engine->GetPicture(m_admin, m_file, PictureRecord::ePreview, read, error));
    EXPECT_FALSE(read);
    EXPECT_FALSE(m_engine->GetPicture(m_admin, m_data, PictureRecord::eIcon, read, error));
}

// Runs the same writes as a user without the needed write bit and as a session without a login,
// and expects access to be denied in both. Afterwards the same user succeeds on objects of her
// own.
TEST_F(UnitsTest, WritesNeedTheWriteBitAndALogin)
{
    int janeId = 0;
    const SessionId jane = AddUser("jane", janeId);
    SessionId anonymous = 0;
    DBERROR error;
    ASSERT_TRUE(m_engine->OpenSession({}, anonymous, error));
    // Jane owns a folder of her own in "/data" (everyone writes there) and a file in it.
    CUUID own;
    ASSERT_TRUE(m_engine->AddContainer(jane, m_data, "Jane", 1, own, error)) << Describe(error);
    NewFileRecord mine;
    mine.name = "mine.png";
    mine.type = kUnitsImage;
    std::vector<CUUID> created;
    ASSERT_TRUE(m_engine->AddFiles(jane, own, {mine}, created, error)) << Describe(error);
    const CUUID janeFile = created.front();
    // The administrator's file in a folder only its owner's class writes.
    const CUUID closed = AddFolder(m_data, "Closed");
    // The highest hex digit holds the rights of everyone else, with 1 for reading and 2 for
    // writing. In 0x133 that digit is 1, so Jane can read the folder but not write in it.
    ASSERT_TRUE(m_engine->SetRights(m_admin, closed, 0x133, error)) << Describe(error);

    // Shared by reference between the case that aims it at the closed folder and the later call
    // that aims it at Jane's own, so its folder has to be set before each use.
    NewFileWithContent restore;
    restore.name = "restored.png";
    restore.type = kUnitsImage;
    struct SCase
    {
        const char* label;
        std::function<bool(SessionId, DBERROR&)> write;
    };
    // The link cases separate the two sides of the check. Linking the administrator's file into
    // Jane's own folder fails because of the file, and linking her own file into the closed folder
    // fails because of the folder.
    const std::vector<SCase> cases = {
        {"rights", [&](SessionId s, DBERROR& e) { return m_engine->SetRights(s, m_file, 0x333, e); }},
        {"owner", [&](SessionId s, DBERROR& e) { return m_engine->SetOwner(s, m_file, janeId, e); }},
        {"date", [&](SessionId s, DBERROR& e) { return m_engine->SetDate(s, m_file, 0, 100, e); }},
        {"references", [&](SessionId s, DBERROR& e) { return m_engine->SetReferences(s, m_file, {janeFile}, e); }},
        {"picture",
         [&](SessionId s, DBERROR& e) {
             return m_engine->SetPicture(s, m_file, PictureRecord::eIcon, Picture(1, 1, 8), e);
         }},
        {"units",
         [&](SessionId s, DBERROR& e) {
             // Built inside the lambda because it runs twice, once for Jane and once for the
             // anonymous session, and the unit's reader can be consumed just once.
             std::vector<NewUnit> units;
             units.push_back(Unit(Pattern(2, 2)));
             return m_engine->WriteUnits(s, m_file, units, std::nullopt, {}, e);
         }},
        {"a link of another's file",
         [&](SessionId s, DBERROR& e) { return m_engine->AddLink(s, m_file, own, "x", e); }},
        {"a link into a closed folder",
         [&](SessionId s, DBERROR& e) { return m_engine->AddLink(s, janeFile, closed, "x", e); }},
        {"a file restored into a closed folder",
         [&](SessionId s, DBERROR& e) {
             CreatedFile made;
             restore.folder = closed;
             return m_engine->CreateFileWithContent(s, restore, made, e);
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        DBERROR failure;
        EXPECT_FALSE(c.write(jane, failure));
        EXPECT_EQ(failure.GetCode(), EngineError::errAccessDenied) << Describe(failure);
        EXPECT_FALSE(c.write(anonymous, failure));
        EXPECT_EQ(failure.GetCode(), EngineError::errAccessDenied) << Describe(failure);
    }
    // Jane writes what is hers; the administrator writes what nobody's class may.
    EXPECT_TRUE(m_engine->SetRights(jane, janeFile, 0x313, error)) << Describe(error);
    EXPECT_TRUE(m_engine->SetDate(jane, janeFile, 4, 9000, error)) << Describe(error);
    CreatedFile made;
    restore.folder = own;
    EXPECT_TRUE(m_engine->CreateFileWithContent(jane, restore, made, error)) << Describe(error);
    EXPECT_EQ(Object(made.uuid).owner, janeId);
    // With rights of 0 no class has a read or write bit left, yet the administrator still changes
    // the date.
    ASSERT_TRUE(m_engine->SetRights(m_admin, m_file, 0, error)) << Describe(error);
    EXPECT_TRUE(m_engine->SetDate(m_admin, m_file, 1, 7000, error)) << Describe(error);
}

// Each write has to change one property of the object and produce exactly one notification of the
// matching kind. The refusals that follow must produce none.
TEST_F(UnitsTest, AttributeWritesChangeTheObjectAndNotifyTheirKinds)
{
    const CUUID folder = AddFolder(m_data, "Folder");
    const CUUID other = AddFolder(m_data, "Other");
    int janeId = 0;
    AddUser("jane", janeId);
    DBERROR error;
    struct SCase
    {
        const char* label;
        std::function<bool(DBERROR&)> write;
        std::function<bool(const ObjectRecord&)> check;
        CUUID object;
        int kind;
        CUUID first;
        CUUID second;
    };
    // File notifications name the file and leave the second UUID null, while those for a folder
    // add its parent. A new link names the destination folder first and the file second. The date
    // kinds accepted here are 0 for creation, 1 for modification and 4 for expiration.
    const std::vector<SCase> cases = {
        {"file rights", [&](DBERROR& e) { return m_engine->SetRights(m_admin, m_file, 0x311, e); },
         [](const ObjectRecord& o) { return o.rights == 0x311; }, m_file, Notification::kFilePermissionChanged, m_file,
         CUUID()},
        {"folder rights", [&](DBERROR& e) { return m_engine->SetRights(m_admin, folder, 0x300, e); },
         [](const ObjectRecord& o) { return o.rights == 0x300; }, folder, Notification::kFolderPermissionChanged,
         folder, m_data},
        {"file owner", [&](DBERROR& e) { return m_engine->SetOwner(m_admin, m_file, janeId, e); },
         [&](const ObjectRecord& o) { return o.owner == janeId; }, m_file, Notification::kFileOwnerChanged, m_file,
         CUUID()},
        {"folder owner", [&](DBERROR& e) { return m_engine->SetOwner(m_admin, folder, janeId, e); },
         [&](const ObjectRecord& o) { return o.owner == janeId; }, folder, Notification::kFolderOwnerChanged, folder,
         m_data},
        {"file created", [&](DBERROR& e) { return m_engine->SetDate(m_admin, m_file, 0, 1111, e); },
         [](const ObjectRecord& o) { return o.created == 1111; }, m_file, Notification::kFileCreationDateChanged,
         m_file, CUUID()},
        {"folder created", [&](DBERROR& e) { return m_engine->SetDate(m_admin, folder, 0, 2222, e); },
         [](const ObjectRecord& o) { return o.created == 2222; }, folder, Notification::kFolderCreationDateChanged,
         folder, m_data},
        {"file modified", [&](DBERROR& e) { return m_engine->SetDate(m_admin, m_file, 1, 3333, e); },
         [](const ObjectRecord& o) { return o.modified == 3333; }, m_file, Notification::kFileModificationDateChanged,
         m_file, CUUID()},
        {"file expires", [&](DBERROR& e) { return m_engine->SetDate(m_admin, m_file, 4, 4444, e); },
         [](const ObjectRecord& o) { return o.expiration == 4444; }, m_file, Notification::kFileExpirationDateChanged,
         m_file, CUUID()},
        {"folder expires", [&](DBERROR& e) { return m_engine->SetDate(m_admin, folder, 4, 5555, e); },
         [](const ObjectRecord& o) { return o.expiration == 5555; }, folder, Notification::kFolderExpirationDateChanged,
         folder, m_data},
        {"link added", [&](DBERROR& e) { return m_engine->AddLink(m_admin, m_file, other, "Plate", e); },
         [](const ObjectRecord& o) { return o.folderLinkCount == 2; }, m_file, Notification::kFileFolderLinkAdded,
         other, m_file},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Taken right before the write, so the comparison sees this case's notifications alone.
        // Comparing the whole list catches a surplus notification as well as a wrong one.
        const std::int64_t since = LastNote();
        ASSERT_TRUE(c.write(error)) << Describe(error);
        EXPECT_TRUE(c.check(Object(c.object)));
        EXPECT_EQ(Notes(since), (std::vector<Note>{{c.kind, c.first, c.second}}));
    }
    CUUID found;
    bool exists = false;
    // The link was named "Plate" and is looked up as "plate", so paths resolve without regard to
    // case.
    ASSERT_TRUE(m_engine->ResolvePath(m_admin, "/data/Other/plate", -1, found, exists, error));
    EXPECT_TRUE(exists);
    EXPECT_EQ(found, m_file);

    struct SRefusal
    {
        const char* label;
        std::function<bool(DBERROR&)> write;
        int code;
    };
    // Several refusals rely on the state left above: the file already has a link in the second
    // folder, and the data folder already contains the name "Other". Rights may use the bits of
    // 0x333, so 0x400 is out of range, and date kind 2 is not one that can be set.
    const std::vector<SRefusal> refusals = {
        {"rights beyond the read and write bits",
         [&](DBERROR& e) { return m_engine->SetRights(m_admin, m_file, 0x400, e); }, EngineError::errInvalidArgument},
        {"no such owner", [&](DBERROR& e) { return m_engine->SetOwner(m_admin, m_file, 999, e); },
         EngineError::errCantGetUserID},
        {"no such date kind", [&](DBERROR& e) { return m_engine->SetDate(m_admin, m_file, 2, 1, e); },
         EngineError::errInvalidArgument},
        {"a date before 1970", [&](DBERROR& e) { return m_engine->SetDate(m_admin, m_file, 0, -1, e); },
         EngineError::errInvalidArgument},
        {"a second link in one folder", [&](DBERROR& e) { return m_engine->AddLink(m_admin, m_file, other, "B", e); },
         EngineError::errInvalidArgument},
        {"a link name in use", [&](DBERROR& e) { return m_engine->AddLink(m_admin, m_file, m_data, "Other", e); },
         EngineError::errInvalidArgument},
        {"a bad link name", [&](DBERROR& e) { return m_engine->AddLink(m_admin, m_file, folder, "a/b", e); },
         EngineError::errInvalidArgument},
        {"a link of a folder", [&](DBERROR& e) { return m_engine->AddLink(m_admin, folder, other, "F", e); },
         EngineError::errInvalidArgument},
        {"a link at the top level", [&](DBERROR& e) { return m_engine->AddLink(m_admin, m_file, CUUID(), "T", e); },
         EngineError::errInvalidArgument},
        {"a link into a file", [&](DBERROR& e) { return m_engine->AddLink(m_admin, folder, m_file, "F", e); },
         EngineError::errCantOpenRead},
    };
    for (const SRefusal& r : refusals) {
        SCOPED_TRACE(r.label);
        const std::int64_t since = LastNote();
        EXPECT_FALSE(r.write(error));
        EXPECT_EQ(error.GetCode(), r.code) << Describe(error);
        EXPECT_TRUE(Notes(since).empty());
    }
}

// References are followed from both ends: what a file refers to, and which files refer to it. The
// counts on the objects have to agree with what the enumerations visit.
TEST_F(UnitsTest, ReferencesAndFileLinksAreCountedBothWays)
{
    const CUUID scene = AddFile(m_data, "shot.scn", kScene);
    const CUUID wood = AddFile(m_data, "wood.png");
    const CUUID stone = AddFile(m_data, "stone.png");
    const CUUID other = AddFile(m_data, "other.scn", kScene);
    DBERROR error;
    // The first image is listed twice but counts once, so the scene has two references. The second
    // scene refers to that image too, which gives the image two file links.
    ASSERT_TRUE(m_engine->SetReferences(m_admin, scene, {wood, stone, wood}, error)) << Describe(error);
    ASSERT_TRUE(m_engine->SetReferences(m_admin, other, {wood}, error)) << Describe(error);
    // With true it collects what the object refers to, with false the objects that refer to it. It
    // also checks that the reported count equals the number of visits. The result is sorted
    // because the test does not depend on the order in which the engine visits.
    const auto uuids = [&](bool references, const CUUID& uuid) {
        std::vector<CUUID> found;
        int count = 0;
        const auto visit = [&](const ObjectRecord& o) {
            found.push_back(o.uuid);
            EXPECT_EQ(o.folderPath, "/data");
            return true;
        };
        EXPECT_TRUE(references ? m_engine->EnumReferences(m_admin, uuid, visit, count, error)
                               : m_engine->EnumFileLinks(m_admin, uuid, visit, count, error))
            << Describe(error);
        EXPECT_EQ(count, static_cast<int>(found.size()));
        std::sort(found.begin(), found.end());
        return found;
    };
    const auto sorted = [](std::vector<CUUID> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(uuids(true, scene), sorted({wood, stone}));
    EXPECT_EQ(uuids(true, wood), std::vector<CUUID>{});
    EXPECT_EQ(uuids(false, wood), sorted({scene, other}));
    EXPECT_EQ(uuids(false, stone), std::vector<CUUID>{scene});
    EXPECT_EQ(Object(scene).referenceCount, 2u);
    EXPECT_EQ(Object(wood).fileLinkCount, 2u);

    // A visitor that answers false ends the enumeration.
    int count = 0;
    ASSERT_TRUE(m_engine->EnumFileLinks(
        m_admin, wood, [](const ObjectRecord&) { return false; }, count, error));
    // The object on which the visitor stopped is counted too, so stopping at once gives 1 and not
    // 0. The call itself still succeeds.
    EXPECT_EQ(count, 1);

    // Setting references is all or nothing: a missing object or the file itself in the list
    // refuses the call. The check further down shows that the earlier two references are still
    // there.
    EXPECT_FALSE(m_engine->SetReferences(m_admin, scene, {kNowhere}, error));
    EXPECT_EQ(error.GetCode(), EngineError::errCantOpenRead);
    EXPECT_FALSE(m_engine->SetReferences(m_admin, scene, {scene}, error));
    EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument);
    EXPECT_FALSE(m_engine->EnumReferences(
        m_admin, kNowhere, [](const ObjectRecord&) { return true; }, count, error));
    EXPECT_EQ(uuids(true, scene), sorted({wood, stone}));
    // A deleted object is no reference any more.
    ASSERT_TRUE(m_engine->Remove(m_admin, stone, CUUID(), error)) << Describe(error);
    EXPECT_EQ(uuids(true, scene), std::vector<CUUID>{wood});
}

// Creates a file in one call with everything a restore brings along, then reads each part back
// through the ordinary calls. A second file with the bare minimum shows the defaults.
TEST_F(UnitsTest, CreateFileWithContentMakesTheWholeFileAtOnce)
{
    const CUUID wood = AddFile(m_data, "wood.png");
    const CUUID folder = AddFolder(m_data, "Restored");
    int janeId = 0;
    AddUser("jane", janeId);
    std::int16_t keyword = 0;
    DBERROR error;
    ASSERT_TRUE(m_engine->AddKeyword(m_admin, "Wood", keyword, error)) << Describe(error);

    const Bytes raw = Pattern(kChunk + 10, 8);
    const Bytes tokens = TokenBytes();
    // The expected checksum handed to the engine covers the data units joined in order, so the
    // same joined bytes are built here. A value that does not match makes the creation fail.
    Bytes all = raw;
    all.insert(all.end(), tokens.begin(), tokens.end());
    NewFileWithContent file;
    file.folder = folder;
    file.name = "shot.scn";
    file.type = kScene;
    file.uuid = kKept;
    file.owner = janeId;
    file.rights = 0x331;
    file.created = 1000;
    file.modified = 2000;
    file.expiration = 3000;
    file.keywords = {keyword};
    file.originalChecksum = "00112233445566778899aabbccddeeff";
    file.expectedChecksum = Crc(all);
    file.units.push_back(Unit(raw, false, {"RAW"}));
    file.units.push_back(Unit(tokens, true, {"SCENE"}));
    file.versionTag = VersionTagRecord{"kez",   DBVERSION(4, 2, 0, 0, false), DBVERSION(2, 5, 0, 0, false),
                                       "Linux", DBVERSION(6, 1, 0, 0, false), std::nullopt};
    // Past entries are taken over as given, including their times, users and serials. The engine
    // then adds one entry of its own for the restore, so two entries become three, and the extra
    // text set below lands in that last one.
    file.history = {HistoryRecord{900, {1, 12}, 7, H::eChangeCreated, "app=kez"},
                    HistoryRecord{950, {2, 12}, 7, H::eChangeData, ""}};
    file.historyExtra = "archive=/backups/a.kza;server=Main";
    file.icon = Picture(8, 8, 32);
    file.preview = Picture(32, 24, 24);
    // One reference exists and one does not. Unlike SetReferences, the creation goes ahead: it
    // keeps the first, giving a count of 1, and reports the other as missing.
    file.references = {wood, kNowhere};
    const std::int64_t since = LastNote();
    CreatedFile created;
    ASSERT_TRUE(m_engine->CreateFileWithContent(m_admin, file, created, error)) << Describe(error);
    EXPECT_EQ(created.uuid, kKept);
    EXPECT_EQ(created.missingReferences, std::vector<CUUID>{kNowhere});
    // Although content, pictures, keywords and references are stored as well, the whole creation
    // gives a single notification, with the folder first and the new file second.
    EXPECT_EQ(Notes(since), (std::vector<Note>{{Notification::kFileCreated, folder, kKept}}));

    const ObjectRecord object = Object(kKept);
    EXPECT_EQ(object.name, "shot.scn");
    EXPECT_EQ(object.folder, folder);
    EXPECT_EQ(object.type, kScene);
    EXPECT_EQ(object.owner, janeId);
    // The owner comes from the request, but the modifier is the user who ran the restore.
    EXPECT_EQ(object.modifiedBy, m_adminId);
    EXPECT_EQ(object.rights, 0x331);
    EXPECT_EQ(object.created, 1000);
    EXPECT_EQ(object.modified, 2000);
    EXPECT_EQ(object.expiration, 3000);
    EXPECT_EQ(object.keywords, std::vector<std::int16_t>{keyword});
    EXPECT_EQ(object.originalChecksum, file.originalChecksum);
    EXPECT_EQ(object.size, all.size());
    EXPECT_EQ(object.checksum, Crc(all));
    EXPECT_EQ(object.referenceCount, 1u);

    const std::vector<UnitHeader> units = Units(kKept);
    // Two data units and the version unit. The raw unit is 10 bytes longer than a chunk and so has
    // two fragments.
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0], (UnitHeader{0, 2, raw.size(), {"RAW"}, false}));
    EXPECT_EQ(units[1], (UnitHeader{0, 1, tokens.size(), {"SCENE"}, true}));
    EXPECT_EQ(units[2].flag, UnitHeader::kVersionUnitFlag);
    EXPECT_EQ(ReadUnit(kKept, 0), raw);
    EXPECT_EQ(ReadUnit(kKept, 1), tokens);
    std::optional<VersionTagRecord> tag;
    ASSERT_TRUE(m_engine->GetVersionTag(m_admin, kKept, tag, error));
    EXPECT_EQ(tag, file.versionTag);
    const std::vector<HistoryRecord> history = History(kKept);
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0], file.history[0]);
    EXPECT_EQ(history[1], file.history[1]);
    EXPECT_EQ(history[2].changes, H::eChangeExternalCopy);
    EXPECT_EQ(history[2].extra, file.historyExtra);
    EXPECT_EQ(history[2].userId, static_cast<std::uint32_t>(m_adminId));
    std::optional<PictureRecord> picture;
    ASSERT_TRUE(m_engine->GetPicture(m_admin, kKept, PictureRecord::eIcon, picture, error));
    EXPECT_EQ(picture, file.icon);
    ASSERT_TRUE(m_engine->GetPicture(m_admin, kKept, PictureRecord::ePreview, picture, error));
    EXPECT_EQ(picture, file.preview);

    // A new UUID when none is given; the engine's own history entry by default.
    NewFileWithContent plain;
    plain.folder = folder;
    plain.name = "plain.png";
    plain.type = kUnitsImage;
    ASSERT_TRUE(m_engine->CreateFileWithContent(m_admin, plain, created, error)) << Describe(error);
    EXPECT_FALSE(created.uuid.IsNull());
    EXPECT_NE(created.uuid, kKept);
    // A file created without units has no bytes to add to the checksum, so this is the value for
    // empty content.
    EXPECT_EQ(Object(created.uuid).checksum, CCRC64(1, 1));
    EXPECT_EQ(History(created.uuid).back().extra, "app=units test");
}

// Takes a valid request, spoils one thing at a time and expects the matching error, no
// notification and no new file.
TEST_F(UnitsTest, CreateFileWithContentRefusesWhatItCannotKeep)
{
    const CUUID folder = AddFolder(m_data, "Restored");
    DBERROR error;
    NewFileWithContent taken;
    taken.folder = folder;
    taken.name = "first.png";
    taken.type = kUnitsImage;
    taken.uuid = kKept;
    CreatedFile created;
    // Occupies both the UUID and the name that some of the cases below try to use again.
    ASSERT_TRUE(m_engine->CreateFileWithContent(m_admin, taken, created, error)) << Describe(error);

    struct SCase
    {
        const char* label;
        std::function<void(NewFileWithContent&)> spoil;
        int code;
    };
    // The name in use differs from the existing one in case alone, so names within a folder are
    // compared without regard to it. An unknown owner or keyword has an error code of its own,
    // while a taken UUID and a wrong checksum share one.
    const std::vector<SCase> cases = {
        {"a taken UUID", [](NewFileWithContent& f) { f.uuid = kKept; }, EngineError::errCantAddFile},
        {"the UUID of a folder", [&](NewFileWithContent& f) { f.uuid = folder; }, EngineError::errCantAddFile},
        {"an invalid name", [](NewFileWithContent& f) { f.name = "a|b"; }, EngineError::errInvalidArgument},
        {"an empty name", [](NewFileWithContent& f) { f.name.clear(); }, EngineError::errInvalidArgument},
        {"a name in use", [](NewFileWithContent& f) { f.name = "FIRST.png"; }, EngineError::errInvalidArgument},
        {"a container type", [](NewFileWithContent& f) { f.type = 1; }, EngineError::errInvalidArgument},
        {"the top level", [](NewFileWithContent& f) { f.folder = CUUID(); }, EngineError::errInvalidArgument},
        {"a folder that is a file", [&](NewFileWithContent& f) { f.folder = m_file; }, EngineError::errCantOpenRead},
        {"rights beyond 0x333", [](NewFileWithContent& f) { f.rights = 0x1333; }, EngineError::errInvalidArgument},
        {"no such owner", [](NewFileWithContent& f) { f.owner = 999; }, EngineError::errCantGetUserID},
        {"no such keyword", [](NewFileWithContent& f) { f.keywords = {77}; }, EngineError::errCantGetKeyword},
        {"a version unit among the units",
         [](NewFileWithContent& f) {
             f.units.push_back(Unit({1}));
             f.units.back().header.flag = 1;
         },
         EngineError::errInvalidArgument},
        {"another checksum than the content's", [](NewFileWithContent& f) { f.expectedChecksum = CCRC64(5, 5); },
         EngineError::errCantAddFile},
        {"a bad icon", [](NewFileWithContent& f) { f.icon = Picture(3, 3, 12); }, EngineError::errInvalidArgument},
        {"too many history entries", [](NewFileWithContent& f) { f.history.resize(HistoryRecord::kMaxEntries + 1); },
         EngineError::errInvalidArgument},
        {"a reference to itself", [](NewFileWithContent& f) { f.references = {f.uuid}; },
         EngineError::errInvalidArgument},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh request for every case keeps the spoiled property the sole reason for the
        // refusal, and gives each attempt an unread content reader.
        NewFileWithContent file;
        file.folder = folder;
        file.name = "second.png";
        file.type = kUnitsImage;
        // Fixed rather than left to the engine, so that the last case can list the file's own UUID
        // as a reference. It can be used again in each round because every earlier attempt was
        // refused.
        file.uuid = CUUID("{6B29FC40-CA47-1067-B31D-00DD010662DB}");
        file.units.push_back(Unit(Pattern(10, 1)));
        c.spoil(file);
        const std::int64_t since = LastNote();
        EXPECT_FALSE(m_engine->CreateFileWithContent(m_admin, file, created, error));
        EXPECT_EQ(error.GetCode(), c.code) << Describe(error);
        EXPECT_TRUE(Notes(since).empty());
    }
    // The folder still holds just the first file, so no refused attempt left a file behind.
    int count = 0;
    ASSERT_TRUE(m_engine->CountFiles(m_admin, folder, 0, count, error));
    EXPECT_EQ(count, 1);
}

// A server of the previous version kept content as unit 0 of engine_content without a unit
// table. The old state is made with SQL from a current server: the new tables go, the version
// is set back.
TEST_F(UnitsTest, ASingleUnitServerGetsItsContentAsUnitZero)
{
    // Five bytes more than a chunk, so the upgrade has to count two fragments from the stored
    // content to fill in the unit's header.
    const Bytes bytes = Pattern(kChunk + 5, 6);
    DBERROR error;
    ASSERT_TRUE(m_engine->WriteContent(m_admin, m_file, ReaderOf(bytes), error)) << Describe(error);
    // A file without content has to come out of the upgrade with no units at all, not with one
    // empty unit.
    const CUUID empty = AddFile(m_data, "empty.png");
    for (const char* table :
         {"engine_units", "engine_unit_attributes", "engine_version_tags", "engine_history", "engine_pictures"})
        ASSERT_NO_FATAL_FAILURE(RunSql(std::string("DROP TABLE ") + table));
    ASSERT_NO_FATAL_FAILURE(RunSql("UPDATE engine_server SET schema_version = ?1 WHERE id = 1",
                                   {StoreValue::Int64(EngineSchema::kSingleUnitVersion)}));
    // The direct connection and the engine are both let go before connecting again, so that the
    // server is opened afresh and finds the old version number.
    m_log.Close();
    m_engine.reset();
    ASSERT_TRUE(ServerConnector::Connect("LOCALHOST", kUnitsServer, kez::test::kPort, m_engine, error))
        << Describe(error);
    // The earlier session belonged to the engine that was just released. The shared session id is
    // overwritten here, so the helpers work again after the login below.
    ASSERT_TRUE(m_engine->OpenSession({}, m_admin, error));
    UserRecord user;
    ASSERT_TRUE(m_engine->Login(m_admin, "Administrator", kAdminPassword, user, error)) << Describe(error);
    ASSERT_NO_FATAL_FAILURE(OpenLog());

    const std::vector<UnitHeader> units = Units(m_file);
    // There is no version unit: the tag was dropped with its table, and the history holds nothing
    // beyond the creation. The same holds for any file that was never written or changed.
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0], (UnitHeader{0, 2, bytes.size(), {}, false}));
    EXPECT_EQ(ReadUnit(m_file, 0), bytes);
    EXPECT_TRUE(Units(empty).empty());
    // The history starts with the creation; new changes are recorded.
    EXPECT_EQ(History(m_file).size(), 1u);
    ASSERT_TRUE(m_engine->Rename(m_admin, m_file, "renamed.png", error)) << Describe(error);
    EXPECT_EQ(History(m_file).back().changes, H::eChangeName);

    StoreError storeError;
    auto transaction = m_log.Begin(ETransactionKind::read, storeError);
    std::int64_t version = 0;
    bool found = false;
    ASSERT_TRUE(transaction && EngineSql(m_log.GetDialect())
                                   .ReadInt(*transaction, "SELECT schema_version FROM engine_server WHERE id = 1", {},
                                            version, found, storeError));
    // The stored version has been raised, so the upgrade was recorded and the next start does not
    // find the old number again.
    EXPECT_EQ(version, EngineSchema::kVersion);
}

// Gives the source two units, a tag, an icon and references, and the target some older content.
// After the replacement the target has to match the source in all of these while it keeps its own
// type, name and history.
TEST_F(UnitsTest, ReplaceFileGivesTheTargetTheSourcesWholeContent)
{
    const CUUID source = AddFile(m_data, "source.scn", kScene);
    const CUUID image = AddFile(m_data, "wood.png");
    const Bytes big = Pattern(kChunk + 99, 8);
    const Bytes tokens = TokenBytes();
    const VersionTagRecord tag{"kez",   DBVERSION(4, 2, 0, 0, false), DBVERSION(2, 5, 0, 0, false),
                               "Other", DBVERSION(10, 0, 0, 0, true), "extra"};
    const PictureRecord icon = Picture(4, 4, 24, 3);
    DBERROR error;
    std::vector<NewUnit> units;
    units.push_back(Unit(big, false, {"first", "second"}));
    units.push_back(Unit(tokens, true));
    ASSERT_TRUE(m_engine->WriteUnits(m_admin, source, units, tag, {}, error)) << Describe(error);
    ASSERT_TRUE(m_engine->SetPicture(m_admin, source, PictureRecord::eIcon, icon, error)) << Describe(error);
    // The source references the target too: the target never references itself.
    ASSERT_TRUE(m_engine->SetReferences(m_admin, source, {image, m_file}, error)) << Describe(error);
    // Kept to the end of the test, where restoring the target has to bring back exactly these 300
    // bytes.
    const Bytes old = Pattern(300, 9);
    ASSERT_TRUE(m_engine->WriteContent(m_admin, m_file, ReaderOf(old), error)) << Describe(error);
    const std::size_t entries = History(m_file).size();
    const std::vector<HistoryRecord> sourceHistory = History(source);
    // The state of the source before the call serves twice: as the expected size and checksum of
    // the target, and to show that the source itself was not changed.
    const ObjectRecord before = Object(source);

    const std::int64_t since = LastNote();
    ASSERT_TRUE(m_engine->ReplaceFile(m_admin, source, m_file, error)) << Describe(error);

    const ObjectRecord target = Object(m_file);
    EXPECT_EQ(target.size, before.size);
    EXPECT_EQ(target.checksum, before.checksum);
    EXPECT_EQ(target.type, kUnitsImage) << "the target keeps its type, name and links";
    EXPECT_EQ(target.name, "plate.png");
    EXPECT_EQ(target.modifiedBy, m_adminId);
    // The data units; the version unit holds each file's own history.
    const auto dataUnits = [&](const CUUID& file) {
        std::vector<UnitHeader> units = Units(file);
        // Drops the version unit, whose flag is not 0. Its bytes include the file's own history,
        // so its size may differ between source and target even when the content is equal.
        std::erase_if(units, [](const UnitHeader& unit) { return unit.flag != 0; });
        return units;
    };
    EXPECT_EQ(dataUnits(m_file), dataUnits(source));
    EXPECT_EQ(dataUnits(m_file).size(), 2u);
    EXPECT_TRUE(ReadUnit(m_file, 0) == big);
    EXPECT_TRUE(ReadUnit(m_file, 1) == tokens);
    std::optional<VersionTagRecord> read;
    ASSERT_TRUE(m_engine->GetVersionTag(m_admin, m_file, read, error)) << Describe(error);
    EXPECT_EQ(read, std::optional<VersionTagRecord>(tag));
    std::optional<PictureRecord> picture;
    ASSERT_TRUE(m_engine->GetPicture(m_admin, m_file, PictureRecord::eIcon, picture, error)) << Describe(error);
    EXPECT_EQ(picture, std::optional<PictureRecord>(icon));
    std::vector<CUUID> references;
    int count = 0;
    ASSERT_TRUE(m_engine->EnumReferences(
        m_admin, m_file,
        [&](const ObjectRecord& o) {
            references.push_back(o.uuid);
            return true;
        },
        count, error))
        << Describe(error);
    // The source refers to the image and to the target. The second would become a reference to
    // itself, which SetReferences refuses as well, so it is left out and the count is 1.
    EXPECT_EQ(references, std::vector<CUUID>{image});
    EXPECT_EQ(Object(m_file).referenceCount, 1u);

    const std::vector<HistoryRecord> history = History(m_file);
    // The replacement is one data change in the target's own history. The source's entries are not
    // copied over.
    ASSERT_EQ(history.size(), entries + 1);
    EXPECT_EQ(history.back().changes, H::eChangeData);
    EXPECT_EQ(history.back().userId, static_cast<std::uint32_t>(m_adminId));
    EXPECT_EQ(Notes(since), (std::vector<Note>{{Notification::kFileChanged, m_file, CUUID()}}));
    // The source stays as it was.
    EXPECT_EQ(History(source).size(), sourceHistory.size());
    EXPECT_EQ(Object(source).checksum, before.checksum);
    EXPECT_TRUE(ReadUnit(source, 0) == big);

    // What was overwritten can be brought back.
    ASSERT_NO_FATAL_FAILURE(RunSql("UPDATE engine_content SET data = ?2 WHERE object = ?1",
                                   {StoreValue::Uuid(m_file), StoreValue::Blob(StoreValue::Bytes{0})}));
    ASSERT_TRUE(m_engine->RestoreFile(m_admin, m_file, error)) << Describe(error);
    EXPECT_EQ(Object(m_file).checksum, Crc(old));
}

// Goes through the reasons for refusing a replacement: the wrong kind of object, a missing or
// defect file, a lacking read or write bit, a lock and no login. Then it shows who may overwrite.
TEST_F(UnitsTest, ReplaceFileIsRefusedWithoutItsRightsOrOnAHeldTarget)
{
    int janeId = 0;
    const SessionId jane = AddUser("jane", janeId);
    int joeId = 0;
    const SessionId joe = AddUser("joe", joeId);
    SessionId anonymous = 0;
    DBERROR error;
    ASSERT_TRUE(m_engine->OpenSession({}, anonymous, error));
    const CUUID folder = AddFolder(m_data, "Folder");
    // Readable and writable by everyone, but for the closed ones.
    const auto file = [&](const std::string& name, std::uint16_t rights, const Bytes& bytes) {
        const CUUID uuid = AddFile(m_data, name);
        // Each file gets content of its own length and seed, so their checksums tell afterwards
        // whose content a file holds.
        EXPECT_TRUE(m_engine->WriteContent(m_admin, uuid, ReaderOf(bytes), error)) << Describe(error);
        EXPECT_TRUE(m_engine->SetRights(m_admin, uuid, rights, error)) << Describe(error);
        return uuid;
    };
    const CUUID open = file("open.png", 0x333, Pattern(50, 1));
    const CUUID target = file("target.png", 0x333, Pattern(60, 2));
    // For Jane the highest digit counts: 2 lets her write but not read, so this file fails as a
    // source. The 1 in the next file lets her read but not write, so that one fails as a target
    // but works as a source further down.
    const CUUID unreadable = file("unreadable.png", 0x233, Pattern(70, 3));
    const CUUID unwritable = file("unwritable.png", 0x133, Pattern(80, 4));
    const CUUID held = file("held.png", 0x333, Pattern(90, 5));
    // The lock belongs to Joe. It stops other users although the file's rights allow everyone to
    // write, and it stops the administrator too.
    ASSERT_TRUE(m_engine->SetHold(joe, held, IServerEngine::EHold::lock, true, error)) << Describe(error);
    const CUUID defect = file("defect.png", 0x333, Pattern(40, 6));
    // Marks the file as defect directly in the database. Such a file is refused both as source and
    // as target, with the same code as a file that does not exist.
    ASSERT_NO_FATAL_FAILURE(RunSql("UPDATE engine_objects SET defect = 1 WHERE uuid = ?1", {StoreValue::Uuid(defect)}));

    struct SCase
    {
        const char* label;
        SessionId session;
        CUUID source;
        CUUID target;
        int code;
    };
    const std::vector<SCase> cases = {
        {"the file itself", m_admin, target, target, EngineError::errInvalidArgument},
        {"a folder as the target", m_admin, open, folder, EngineError::errInvalidArgument},
        {"a folder as the source", m_admin, folder, target, EngineError::errInvalidArgument},
        {"the top level", m_admin, CUUID(), target, EngineError::errInvalidArgument},
        {"no source", m_admin, kNowhere, target, EngineError::errCantOpenRead},
        {"no target", m_admin, open, kNowhere, EngineError::errCantOpenRead},
        {"a defect source", m_admin, defect, target, EngineError::errCantOpenRead},
        {"a defect target", m_admin, open, defect, EngineError::errCantOpenRead},
        {"no read bit on the source", jane, unreadable, target, EngineError::errAccessDenied},
        {"no write bit on the target", jane, open, unwritable, EngineError::errAccessDenied},
        {"a target another user locked", jane, open, held, EngineError::errAccessDenied},
        {"a target another user locked, for an administrator", m_admin, open, held, EngineError::errAccessDenied},
        {"not logged in", anonymous, open, target, EngineError::errAccessDenied},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A null or unknown target cannot be read, so the ordinary target is watched instead.
        // Every case thus has a real object whose checksum must stay the same.
        const ObjectRecord before = Object(c.target.IsNull() || c.target == kNowhere ? target : c.target);
        const std::int64_t since = LastNote();
        DBERROR failure;
        EXPECT_FALSE(m_engine->ReplaceFile(c.session, c.source, c.target, failure));
        EXPECT_EQ(failure.GetCode(), c.code) << Describe(failure);
        EXPECT_EQ(Object(before.uuid).checksum, before.checksum) << "a refused replace changes nothing";
        EXPECT_TRUE(Notes(since).empty());
    }
    // Repeats the refusal on the locked file to look at the details of the error, which tell what
    // kind of hold is in the way and the id of the user who has it.
    DBERROR failure;
    ASSERT_FALSE(m_engine->ReplaceFile(m_admin, open, held, failure));
    EXPECT_EQ(failure.GetDetail()[1], 1) << "a lock";
    EXPECT_EQ(failure.GetDetail()[4], joeId);
    // The holder overwrites; a user with both bits does too.
    EXPECT_TRUE(m_engine->ReplaceFile(joe, open, held, error)) << Describe(error);
    EXPECT_EQ(Object(held).checksum, Crc(Pattern(50, 1)));
    // Jane owns neither file. The read bit on the source and the write bit on the target are
    // enough, and the source's missing write bit does not matter.
    EXPECT_TRUE(m_engine->ReplaceFile(jane, unwritable, target, error)) << Describe(error);
    EXPECT_EQ(Object(target).checksum, Crc(Pattern(80, 4)));
}
