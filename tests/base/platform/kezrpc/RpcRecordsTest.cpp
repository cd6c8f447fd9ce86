/*
 * Checks that the kez records keep their contents when rpc::ToProto writes them into protobuf
 * messages, the messages are serialized and parsed, and rpc::FromProto reads them back. The
 * round-trip helpers run that path for one record, and the Fields overloads and ExpectSame helpers
 * compare the outcome where a record is not compared with its own operator==. Many cases read into
 * a record that already holds other values, because a reader that skips an absent field would pass
 * against a fresh one. The last tests leave the plain round trip: query results split into a head
 * and rows, messages no record would produce, and object batches whose entries depend on the entry
 * before.
 */
#include "base/platform/kezrpc/RpcRecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace kez;
using DBERROR = CVDBConstants::DBERROR;
using Detail = CVDBConstants::DBERROR::Detail;
using engine::StoreValue;

// The three values differ in what they would expose: kSecond contains zero bytes, at which a copy
// treating the bytes as a C string would stop, and kThird has almost every bit set, which shows
// sign or width errors.
const CUUID kFirst("49DEE533-C6FB-4837-9841B0BF403E0C89");
const CUUID kSecond("0BADF00D-0000-4000-8000000000000001");
const CUUID kThird("FFFFFFFF-FFFF-FFFF-FFFFFFFFFFFFFFFE");

// A message as the peer receives it: serialized and parsed again.
template <typename Message> Message ThroughWire(const Message& message)
{
    std::string bytes;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns Message. After a failure the helper goes on, so the caller's
    // comparison may fail as well.
    EXPECT_TRUE(message.SerializeToString(&bytes));
    Message back;
    EXPECT_TRUE(back.ParseFromString(bytes));
    return back;
}

// Sends record and reads it back into stale, a record already holding other values, so that a
// field FromProto leaves alone shows.
template <typename Message, typename Record> Record RoundTrip(const Record& record, Record stale = {})
{
    // Message appears in no parameter, so callers name it and Record is deduced from the first
    // argument. stale is taken by value: the caller's record stays as it was and can serve again
    // as the expected value or as the next stale one.
    Message message;
    rpc::ToProto(record, message);
    rpc::FromProto(ThroughWire(message), stale);
    return stale;
}

// The counterpart of RoundTrip for types whose FromProto returns the value instead of filling a
// record. There is no target to reuse here, so no stale contents can be tested.
template <typename Message, typename Record> Record RoundTripValue(const Record& record)
{
    Message message;
    rpc::ToProto(record, message);
    return rpc::FromProto(ThroughWire(message));
}

// The fields of the records that have no operator== of their own.
auto Fields(const engine::NewFileRecord& r)
{
    // std::tie makes a tuple of references, so the result may be used only while r lives.
    // Comparing Fields(RoundTrip(...)) within one expression is fine, as the temporary lasts until
    // its end; storing the tuple first would leave it dangling. A field that is not listed is not
    // compared, so a new member of the record has to be added here too.
    return std::tie(r.name, r.type, r.size, r.created, r.modified, r.checksum, r.originalChecksum, r.keywords);
}

auto Fields(const engine::SessionRecord& r)
{
    return std::tie(r.id, r.userId, r.openFiles, r.lockedFiles, r.loginTime, r.lastActivity, r.host, r.processId,
                    r.address, r.appName, r.appVersion, r.extraInfo, r.priority, r.access, r.notificationMask, r.state);
}

auto Fields(const engine::EnumTreeQuery& r)
{
    return std::tie(r.parent, r.selector, r.depth, r.pattern, r.ignoreCase, r.withIcons);
}

// proceed is not part of the tuple; QueriesRoundTrip checks it separately by calling it.
auto Fields(const engine::SearchFilter& r)
{
    return std::tie(r.references, r.keywords, r.includedTypes, r.excludedTypes, r.accessMask, r.referenceDirection,
                    r.owner, r.modifiedBy, r.checkedOutBy, r.useGroups, r.attributes, r.text, r.createdFrom,
                    r.createdUntil, r.modifiedFrom, r.modifiedUntil, r.expirationFrom, r.expirationUntil, r.sizeAtLeast,
                    r.sizeAtMost, r.folder, r.recursive);
}

auto Fields(const engine::CatalogueColumn& r)
{
    return std::tie(r.uuid, r.position, r.name, r.type, r.nullable, r.defaultValue);
}

auto Fields(const engine::RqlResult::SColumnInfo& r)
{
    return std::tie(r.uuid, r.type, r.name, r.tableUuid, r.tableName, r.source);
}

auto Fields(const engine::RqlResult::SRow& r)
{
    return std::tie(r.rowUuids, r.values);
}

template <typename Record> void ExpectSameFields(const std::vector<Record>& actual, const std::vector<Record>& expected)
{
    // ASSERT, because the loop indexes expected with the positions of actual and would read past
    // its end if the sizes differed. It leaves only this helper; the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_TRUE(Fields(actual[i]) == Fields(expected[i])) << "entry " << i;
}

void ExpectSameTable(const engine::CatalogueTable& actual, const engine::CatalogueTable& expected)
{
    EXPECT_EQ(actual.uuid, expected.uuid);
    EXPECT_EQ(actual.name, expected.name);
    EXPECT_EQ(actual.rowUuidColumn, expected.rowUuidColumn);
    ExpectSameFields(actual.columns, expected.columns);
}

void ExpectSameError(const DBERROR& actual, const DBERROR& expected)
{
    EXPECT_EQ(actual.GetCode(), expected.GetCode());
    EXPECT_EQ(actual.GetDetail(), expected.GetDetail());
    EXPECT_EQ(actual.GetText(), expected.GetText());
}

// Supplies an object whose values sit at the edges of their ranges: the largest unsigned and
// signed 64-bit numbers, negative times and ids, 65535, and both ends of the 16-bit range as
// keywords. It also serves as stale content, where a field FromProto forgets to reset stands out.
engine::ObjectRecord FullObject()
{
    engine::ObjectRecord o;
    o.uuid = kFirst;
    o.type = 65535;
    o.name = "Teil \xC3\xA4";
    // Differs from the name on purpose: in the batch test this makes link_name_is_name false for
    // the first object.
    o.linkName = "Verweis";
    o.folder = kSecond;
    o.folderPath = "/a/b";
    o.size = std::numeric_limits<std::uint64_t>::max();
    o.created = -1;
    o.modified = 1700000000;
    o.expiration = std::numeric_limits<std::int64_t>::max();
    o.owner = 7;
    o.modifiedBy = -3;
    o.checkedOutBy = 65535;
    o.lockedBy = 12;
    o.rights = 0x333;
    o.checksum = CCRC64(0xFEDCBA9876543210ULL);
    o.originalChecksum = "d41d8cd98f00b204e9800998ecf8427e";
    o.keywords = {1, -2, 32767, -32768};
    o.referenceCount = 4;
    o.fileLinkCount = 5;
    o.folderLinkCount = 6;
    o.defect = true;
    // Starts and ends with a zero byte, so an icon handled as a C string would come back empty.
    o.icon = {0, 1, 0xFF, 0};
    return o;
}

// The expected bytes come from StoreValue::ToBytes, which ties the two encodings together: a
// change of byte order in one of them alone fails here, even if rpc::UuidFrom still reverses
// rpc::ToBytes.
TEST(RpcRecordsTest, UuidsTravelAsTheirSixteenBytes)
{
    for (const CUUID& uuid : {kFirst, kSecond, kThird, CUUID()}) {
        const std::string bytes = rpc::ToBytes(uuid);
        const StoreValue::UuidBytes expected = StoreValue::ToBytes(uuid);
        EXPECT_EQ(bytes, std::string(expected.begin(), expected.end())) << uuid.ToString();
        EXPECT_EQ(rpc::UuidFrom(bytes), uuid) << uuid.ToString();
    }
    // Anything but 16 bytes is the null UUID, as are 16 zero bytes.
    const std::string full = rpc::ToBytes(kFirst);
    for (const std::string& bytes : {std::string(), full.substr(0, 15), full + '\x01', std::string(16, '\0')})
        EXPECT_TRUE(rpc::UuidFrom(bytes).IsNull()) << bytes.size();
}

TEST(RpcRecordsTest, VersionsAndErrorsRoundTrip)
{
    // 4294967295 is the largest unsigned 32-bit number and does not fit a signed field of that
    // width. The cases also set the flag to both values.
    for (const DBVERSION& version : {DBVERSION(), DBVERSION(2, 2, 1, 0, false),
                                     DBVERSION(255, 255, 65535, 4294967295U, true), DBVERSION(1, 0, 0, 7, true)})
        EXPECT_EQ((RoundTripValue<rpc::Version>(version)), version) << version.ToString(false);

    // Code, detail and text occur here with and without one another, so the conversion may not
    // derive one from another. For example, code 0 must not cause a text or detail codes to be
    // dropped.
    const std::vector<DBERROR> errors = {
        DBERROR(),       // no error
        DBERROR(-32765), // a code without text
        DBERROR(-32706, Detail(0, 1, 1, 2), "wrong password"),
        DBERROR(0, Detail(), "a text without a code"), // as the full constructor keeps it
        DBERROR(0, Detail(1, 2, 3, 4), ""),            // detail codes alone
        DBERROR("message alone"),                      // errUnknown with it
        DBERROR(DBERROR::errUnknown, Detail(-32768, 32767, -1, 100), "\xE2\x82\xAC"),
    };
    for (const DBERROR& error : errors) {
        SCOPED_TRACE(error.GetText());
        ExpectSameError(RoundTripValue<rpc::Error>(error), error);
    }
}

// One message goes through all three steps, so each SetResult meets what the step before left. The
// second call passes the same failure again with true, which shows that the flag decides whether
// the error is set, not the contents of the DBERROR.
TEST(RpcRecordsTest, ResultCarriesTheErrorOnlyOnFailure)
{
    const DBERROR failure(-32706, Detail(20, 6, 2, 13), "refused");
    rpc::Result result;
    rpc::SetResult(false, failure, result);
    result = ThroughWire(result);
    EXPECT_FALSE(result.ok());
    ASSERT_TRUE(result.has_error());
    ExpectSameError(rpc::FromProto(result.error()), failure);

    // Success leaves the error unset, whatever the record holds and the message held before.
    rpc::SetResult(true, failure, result);
    result = ThroughWire(result);
    EXPECT_TRUE(result.ok());
    EXPECT_FALSE(result.has_error());

    // A failure without an error still reads as one.
    rpc::SetResult(false, DBERROR(), result);
    // has_error tells whether the submessage is present, not whether it holds a code. That is how
    // a failure with an empty DBERROR stays distinct from success.
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.has_error());
    ExpectSameError(rpc::FromProto(result.error()), DBERROR());
}

TEST(RpcRecordsTest, DirectoryRecordsRoundTrip)
{
    const engine::ObjectRecord object = FullObject();
    EXPECT_EQ((RoundTrip<rpc::Object>(object)), object);
    engine::ObjectRecord nulls;
    nulls.uuid = kThird; // the folder stays null: the top level
    // The full object is the stale target, so its name, keywords, icon and the rest must all be
    // overwritten by the empty values of nulls.
    EXPECT_EQ((RoundTrip<rpc::Object>(nulls, object)), nulls);

    // These records are filled by position, so the values must follow the order in which the
    // members are declared.
    const engine::UserRecord user{-5, "jdoe", "Jane Doe", 0xFFFFFFFFU, 65535, "Konstruktion", false};
    EXPECT_EQ((RoundTrip<rpc::User>(user)), user);
    const engine::GroupRecord group{0xFFFFFFFFU, "Admins", 0x80000001U, false};
    EXPECT_EQ((RoundTrip<rpc::Group>(group)), group);
    const engine::KeywordRecord keywords[] = {{32767, "max", 0xFFFFFFFFU}, {-32768, "min", 1}, {0, "", 0}};
    // The third keyword consists of zeros and an empty name. Read into {9, "stale", 9}, it would
    // keep those values if FromProto copied only what differs from a default.
    for (const engine::KeywordRecord& keyword : keywords)
        EXPECT_EQ((RoundTrip<rpc::Keyword>(keyword, {9, "stale", 9})), keyword) << keyword.name;
    const engine::ObjectTypeRecord type{-100, "Zeichnung"};
    EXPECT_EQ((RoundTrip<rpc::ObjectType>(type)), type);

    engine::NewFileRecord file;
    file.name = "neu.dat";
    file.type = 40000;
    // 2^40 is 1099511627776, beyond 32 bits, so a size narrowed on the way would come back as 0.
    file.size = 1ULL << 40;
    file.created = 100;
    file.modified = -200;
    file.checksum = CCRC64(1, 2);
    file.originalChecksum = "00ff";
    file.keywords = {3, -4};
    EXPECT_TRUE(Fields(RoundTrip<rpc::NewFile>(file)) == Fields(file));

    engine::SessionRecord session;
    session.id = -9;
    session.userId = 42;
    session.openFiles = 3;
    session.lockedFiles = 4;
    session.loginTime = 1600000000;
    session.lastActivity = -1;
    session.host = "werk-07";
    session.processId = std::numeric_limits<std::int64_t>::min();
    session.address = "::1";
    session.appName = "console";
    session.appVersion = DBVERSION(3, 4, 5, 6, true);
    session.extraInfo = "x=1";
    session.priority = 7;
    session.access = 8;
    session.notificationMask = 0xFFFFFFFFU;
    session.state = 10;
    EXPECT_TRUE(Fields(RoundTrip<rpc::Session>(session)) == Fields(session));
}

TEST(RpcRecordsTest, ContentRecordsRoundTrip)
{
    const engine::UnitHeader unit{1, -1, std::numeric_limits<std::uint64_t>::max(), {"a=1", "", "\xC3\xBC"}, true};
    EXPECT_EQ((RoundTrip<rpc::UnitHeader>(unit)), unit);
    // The stale header holds three strings, which have to be cleared; appending to the list would
    // leave them in place.
    EXPECT_EQ((RoundTrip<rpc::UnitHeader>(engine::UnitHeader{}, unit)), engine::UnitHeader{});

    // A missing text stays apart from an empty one.
    const DBVERSION v1(1, 2, 3, 4, true), v2(5, 6, 7, 8, false), v3(255, 0, 65535, 0, true);
    const engine::VersionTagRecord tags[] = {
        {"app", v1, v2, "sys", v3, "extra"},
        {std::nullopt, v1, v2, std::nullopt, v3, std::nullopt},
        {"", {}, {}, "", {}, ""},
        {"", v1, {}, std::nullopt, {}, "x"},
    };
    // Every tag is read over every tag, 16 pairs in all. This covers a missing text over a present
    // one, such as the second tag over the first, where "app" must become nullopt, and the
    // reverse.
    for (const engine::VersionTagRecord& tag : tags) {
        for (const engine::VersionTagRecord& stale : tags)
            EXPECT_EQ((RoundTrip<rpc::VersionTag>(tag, stale)), tag);
    }

    engine::HistoryRecord entry;
    entry.time = -5;
    entry.serial[0] = 0xFFFFFFFFU;
    entry.serial[1] = 2;
    entry.userId = 3;
    entry.changes = 0x70000000;
    entry.extra = "app=console;";
    EXPECT_EQ((RoundTrip<rpc::History>(entry)), entry);

    // The data has zero bytes at its start and in the middle, so its length must travel with it.
    // Below, the same picture is the stale target for an empty one.
    const engine::PictureRecord picture{16, 8, 24, {0, 0x80, 0xFF, 0, 1}};
    EXPECT_EQ((RoundTrip<rpc::Picture>(picture)), picture);
    EXPECT_EQ((RoundTrip<rpc::Picture>(engine::PictureRecord{}, picture)), engine::PictureRecord{});

    for (const engine::ContentWriteOptions& options :
         {engine::ContentWriteOptions{}, engine::ContentWriteOptions{-7, true},
          engine::ContentWriteOptions{1700000000, false}}) {
        const engine::ContentWriteOptions back = RoundTripValue<rpc::WriteOptions>(options);
        EXPECT_EQ(back.modified, options.modified);
        EXPECT_EQ(back.originalFromContent, options.originalFromContent);
    }
}

TEST(RpcRecordsTest, EveryValueKindRoundTrips)
{
    // Several entries differ in kind but hold an equally empty or zero value: Null, empty text,
    // empty blob and the null UUID, or Int64, Real and Time of 0. -1.5e-310 is a subnormal double;
    // passed through a float it would become zero, and the largest double would become infinity.
    const std::vector<StoreValue> values = {
        StoreValue::Null(),
        StoreValue::Int64(0),
        StoreValue::Int64(std::numeric_limits<std::int64_t>::min()),
        StoreValue::Real(0.0),
        StoreValue::Real(-1.5e-310),
        StoreValue::Real(std::numeric_limits<double>::max()),
        StoreValue::Text(""),
        StoreValue::Text(std::string("a\0b", 3)),
        StoreValue::Uuid(kFirst),
        StoreValue::Uuid(CUUID()),
        StoreValue::Time(CTimeVQZA(0)),
        StoreValue::Time(CTimeVQZA(1700000000)),
        StoreValue::Blob({}),
        StoreValue::Blob({0, 0xFF, 0}),
    };
    for (const StoreValue& value : values) {
        SCOPED_TRACE(engine::ValueKindName(value.Kind()));
        const StoreValue back = RoundTripValue<rpc::Value>(value);
        // Kind is compared apart from the value, so the test does not depend on how operator==
        // treats values of different kinds.
        EXPECT_EQ(back.Kind(), value.Kind());
        EXPECT_EQ(back, value);
    }
}

TEST(RpcRecordsTest, CatalogueTablesKeepWhatIsMissing)
{
    // The three columns separate no default value (nullopt), a text default, and a default that is
    // itself Null. The first and the last must not be merged on the wire.
    engine::CatalogueColumn id{kSecond, 1, "Id", KezDbDB::eDataTypeUUID, false, std::nullopt};
    engine::CatalogueColumn name{kThird, 2, "Name", KezDbDB::eDataTypeText, true, StoreValue::Text("unbenannt")};
    engine::CatalogueColumn note{CUUID(), 3, "Note", KezDbDB::eDataTypeInt64, true, StoreValue::Null()};

    const engine::CatalogueTable tables[] = {
        {kFirst, "Tasks", kSecond, {id, name, note}},
        {kFirst, "Plain", std::nullopt, {note}},
        {CUUID(), "", CUUID(), {}}, // a row UUID column that is the null UUID is still one
    };
    // All nine pairs are tried. The tables have three, one and no columns, so reading a shorter
    // table over a longer one shows whether old columns are removed, and "Plain" over "Tasks"
    // whether the row UUID column is reset.
    for (const engine::CatalogueTable& table : tables) {
        SCOPED_TRACE(table.name);
        for (const engine::CatalogueTable& stale : tables)
            ExpectSameTable(RoundTrip<rpc::CatalogueTable>(table, stale), table);
    }
}

TEST(RpcRecordsTest, QueriesRoundTrip)
{
    // The second query carries a null parent, an empty pattern and two false flags, and is read
    // over the first, where all of these are set.
    const engine::EnumTreeQuery queries[] = {
        {kFirst, engine::EnumTreeQuery::kFiles, -1, "A%", true, true},
        {CUUID(), 40, 3, "", false, false},
    };
    for (const engine::EnumTreeQuery& query : queries)
        EXPECT_TRUE(Fields(RoundTrip<rpc::EnumTreeQuery>(query, queries[0])) == Fields(query));

    engine::SearchFilter filter;
    filter.references = {{0, kFirst}, {1, CUUID()}};
    filter.keywords = {{0, -5}, {7, 32767}};
    filter.includedTypes = {8, 65535};
    filter.excludedTypes = {9};
    filter.accessMask = 0x222;
    filter.referenceDirection = engine::SearchFilter::eDirectionUsedBy;
    filter.owner = 65535;
    filter.modifiedBy = 2;
    filter.checkedOutBy = 3;
    filter.useGroups = true;
    filter.attributes = "a=b";
    filter.text = "$freetext$*";
    filter.createdFrom = 1;
    filter.createdUntil = 2;
    filter.modifiedFrom = -3;
    filter.modifiedUntil = 4;
    filter.expirationFrom = 5;
    filter.expirationUntil = std::numeric_limits<std::int64_t>::max();
    filter.sizeAtLeast = 7;
    filter.sizeAtMost = 0xFFFFFFFFU;
    filter.folder = kThird;
    filter.recursive = false;
    // Returns false while the receiver's own callback below returns true and sets asked, so
    // calling back.proceed tells which of the two is in place.
    filter.proceed = [] { return false; };

    // proceed travels as the call's ask_proceed: ToProto leaves it false, FromProto keeps the
    // receiver's own.
    rpc::SearchFilter message;
    rpc::ToProto(filter, message);
    EXPECT_FALSE(message.ask_proceed());
    // Set by hand, as ToProto leaves it to the caller. With the flag on, FromProto must still
    // leave the receiver's callback untouched.
    message.set_ask_proceed(true);
    engine::SearchFilter back;
    bool asked = false;
    back.proceed = [&asked] { return asked = true; };
    rpc::FromProto(ThroughWire(message), back);
    EXPECT_TRUE(Fields(back) == Fields(filter));
    ASSERT_TRUE(back.proceed);
    EXPECT_TRUE(back.proceed());
    EXPECT_TRUE(asked);

    const engine::SearchFilter empty;
    // back is filled from the filter above, so this checks that lists, texts and limits are all
    // reset by an empty filter. Its proceed is not compared.
    EXPECT_TRUE(Fields(RoundTrip<rpc::SearchFilter>(empty, back)) == Fields(empty));
}

// The head carries the kind, columns, join flag, changed rows and the number of rows, but no rows;
// these follow through the Row overloads in a message of the same type. A reader must therefore
// apply the head first, as it empties the rows, and append the rows afterwards.
TEST(RpcRecordsTest, RqlResultsTravelAsHeadAndRows)
{
    engine::RqlResult result;
    result.kind = engine::RqlResult::EKind::getField;
    result.columns = {{kFirst, KezDbDB::eDataTypeTime, "When", kSecond, "Tasks", 0},
                      {kThird, KezDbDB::eDataTypeInt64, "Count", CUUID(), "Other", 1}};
    // The last row has neither UUIDs nor values, but still counts: row_count must be 3.
    result.rows = {{{kSecond, CUUID()}, {StoreValue::Time(CTimeVQZA(5)), StoreValue::Null()}},
                   {{kThird, kFirst}, {StoreValue::Text("x"), StoreValue::Int64(-1)}},
                   {{}, {}}};
    result.isJoin = true;
    result.changedRows = {kFirst, CUUID(), kThird};

    rpc::RqlReply head;
    rpc::ToProtoHead(result, head);
    head = ThroughWire(head);
    EXPECT_EQ(head.row_count(), result.rows.size());
    EXPECT_EQ(head.rows_size(), 0);

    engine::RqlResult back;
    back.rows.resize(5); // left from an earlier statement
    rpc::FromProtoHead(head, back);
    EXPECT_EQ(back.kind, result.kind);
    ExpectSameFields(back.columns, result.columns);
    EXPECT_EQ(back.isJoin, result.isJoin);
    EXPECT_EQ(back.changedRows, result.changedRows);
    EXPECT_TRUE(back.rows.empty());

    rpc::RqlReply batch;
    for (const engine::RqlResult::SRow& row : result.rows)
        rpc::ToProto(row, *batch.add_rows());
    batch = ThroughWire(batch);
    // Each new row starts as a copy of the first result row, so FromProto has to replace its
    // contents. The empty third row would otherwise keep two UUIDs and two values.
    for (const rpc::RqlReply::Row& row : batch.rows())
        rpc::FromProto(row, back.rows.emplace_back(result.rows[0]));
    ExpectSameFields(back.rows, result.rows);

    // An empty write result: no columns, no rows.
    engine::RqlResult write;
    write.kind = engine::RqlResult::EKind::remove;
    // Both head and back still hold the earlier result with two columns and three changed rows, so
    // this also checks that ToProtoHead clears the message and FromProtoHead the record.
    rpc::ToProtoHead(write, head);
    rpc::FromProtoHead(ThroughWire(head), back);
    EXPECT_EQ(back.kind, write.kind);
    EXPECT_TRUE(back.columns.empty());
    EXPECT_FALSE(back.isJoin);
    EXPECT_TRUE(back.changedRows.empty());
    EXPECT_EQ(head.row_count(), 0U);
}

// What a peer may send that none of our records would make: read without refusing anything.
TEST(RpcRecordsTest, ForeignValuesReadWithoutFailing)
{
    rpc::Error error;
    error.set_code(-1);
    // 70000 - 65536 = 4464 is what the cast to 16 bits leaves on two's complement platforms. The
    // expected values use the same cast.
    error.add_detail(70000); // beyond 16 bits: cast
    rpc::Error longer = error;
    // Gives longer six detail entries: 70000, 1, 2, 3, 4, 5. The first four are read and the rest
    // ignored, while error with its single entry is filled up with zeros.
    for (int i = 0; i < 5; ++i)
        longer.add_detail(i + 1);
    ExpectSameError(rpc::FromProto(error), DBERROR(-1, Detail(static_cast<std::int16_t>(70000), 0, 0, 0), ""));
    ExpectSameError(rpc::FromProto(longer), DBERROR(-1, Detail(static_cast<std::int16_t>(70000), 1, 2, 3), ""));

    rpc::Keyword keyword;
    keyword.set_id(70000);
    engine::KeywordRecord record;
    rpc::FromProto(keyword, record);
    EXPECT_EQ(record.id, static_cast<std::int16_t>(70000));

    rpc::Value uuid;
    // Five bytes are no UUID, yet the field that was set still decides the kind: the value reads
    // as a null UUID, not as Null.
    uuid.set_uuid("short");
    const StoreValue value = rpc::FromProto(uuid);
    EXPECT_EQ(value.Kind(), engine::EValueKind::uuid);
    EXPECT_TRUE(value.AsUuid().IsNull());
}

} // namespace

namespace {

// The context remembers the folder between ToProto calls, so one context belongs to one batch and
// the objects must be written in the order they are sent. The reader has no context: an entry with
// folder_as_before relies on the record still holding the folder of the entry before.
TEST(RpcRecordsTest, ABatchSendsAFolderOnceAndReadsBackEveryObjectWhole)
{
    engine::ObjectRecord first = FullObject();
    engine::ObjectRecord sameFolder = FullObject();
    sameFolder.uuid = kSecond;
    sameFolder.name = "own";
    sameFolder.linkName = "own";
    sameFolder.icon.clear();
    engine::ObjectRecord otherFolder = sameFolder;
    // Each copy changes one thing against its predecessor. Here the folder differs under the same
    // path, and in top the path differs under the same null folder. Both are expected to send the
    // folder anew, so folder and path must both match before it is left out.
    otherFolder.folder = kFirst;
    engine::ObjectRecord samePathOtherFolder = otherFolder;
    samePathOtherFolder.folder = CUUID();
    engine::ObjectRecord top = samePathOtherFolder;
    top.folderPath = "/";
    const std::vector<engine::ObjectRecord> sent = {first, sameFolder, otherFolder, samePathOtherFolder, top};
    // The first entry is false because nothing precedes it; only sameFolder repeats both the
    // folder and the path of its predecessor.
    const std::vector<bool> folderAsBefore = {false, true, false, false, false};

    kez::rpc::ObjectBatch batch;
    kez::rpc::SObjectBatchContext context;
    for (const engine::ObjectRecord& object : sent)
        kez::rpc::ToProto(object, *batch.add_objects(), &context);
    kez::rpc::ObjectBatch received;
    ASSERT_TRUE(received.ParseFromString(batch.SerializeAsString()));
    ASSERT_EQ(received.objects_size(), static_cast<int>(sent.size()));
    // One record read into again and again, as a stream's reader does.
    engine::ObjectRecord record = FullObject();
    // The first entry does not refer back, so this path must be replaced; if it survived, the
    // first comparison would fail. The icon of the first object must likewise be gone once the
    // second has been read.
    record.folderPath = "left over";
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        const kez::rpc::Object& object = received.objects(static_cast<int>(i));
        EXPECT_EQ(object.folder_as_before(), folderAsBefore[i]);
        EXPECT_EQ(object.link_name_is_name(), sent[i].linkName == sent[i].name);
        kez::rpc::FromProto(object, record);
        EXPECT_EQ(record, sent[i]);
    }
}

} // namespace
