/*
 * Feeds small hand-built journal documents to the reader and compares the whole record it fills,
 * so a wrong conversion and a stray change to a neighbouring field both show. Entry wraps content
 * in the outer elements, Finished adds the journal type and the summary element, and Read runs the
 * reader on the result. Filled supplies a record with stale data, Missing the values that must
 * replace it. The cases rest on one rule: the reader resets the record it is given, also when it
 * returns false.
 */
#include "base/deploy/xml/DeployTaskJournalReader.h"

#include "base/utilities/TextConversion.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

const char* const kTaskId = "49DEE533-C6FB-4837-9841B0BF403E0C89";
const char* const kFileId = "0A1B2C3D-4E5F-6071-8293A4B5C6D7E8F9";
const char* const kParentId = "FFFFFFFF-0000-1111-2222333344445555";

// An entry with the given application attributes around the "KEZApplication" content.
std::wstring Entry(const std::string& content,
                   const std::string& application = "main=\"KezDb\" "
                                                    "func=\"KezQZDeployTaskJournal\" "
                                                    "version=\"1\"",
                   const std::string& envelope = "1")
{
    // Both arguments go in verbatim, without escaping, so a case can pass child elements, broken
    // text or an attribute list with parts left out.
    const std::string text = "<NKEZXML version=\"" + envelope + "\"><KEZApplication " + application + ">" + content +
                             "</KEZApplication></NKEZXML>";
    return kez::utils::Utf8ToWide(text);
}

std::wstring Finished(const std::string& content)
{
    return Entry("<JournalType>1</JournalType><FinishedData>" + content + "</FinishedData>");
}

SDeployTaskJournalEntry Read(const std::wstring& data)
{
    SDeployTaskJournalEntry entry;
    // The result is dropped, so a failed read shows here only as a record with empty values.
    ReadDeployTaskJournalFromXml(data, entry);
    return entry;
}

// A record whose every field differs from what any case reads.
SDeployTaskJournalEntry Filled()
{
    SDeployTaskJournalEntry entry;
    entry.summary.taskName = L"old";
    entry.summary.taskStatus = 77;
    // Sizes 2 and 3 expose a reader that appends: ReadsAWholeEntry would then see 3 files and 5
    // messages in place of 1 and 2.
    entry.unsuccessfulFiles.resize(2);
    entry.errorMessages.resize(3);
    return entry;
}

// What an entry without any field reads as.
SDeployTaskJournalEntry Missing()
{
    SDeployTaskJournalEntry entry;
    // A new summary has status 1, but an absent TaskStatus reads as 0, so a default record can't
    // serve as the expected value.
    entry.summary.taskStatus = 0;
    return entry;
}

} // namespace

TEST(DeployTaskJournalReaderTest, ReadsAWholeEntry)
{
    // Elements in another order than the writer's, with unknown elements and attributes between.
    const std::wstring data = Finished(
        std::string("<Text>t\xC3\xA4xt</Text><TaskOwner>owner</TaskOwner><EndTime>1700000100</EndTime>"
                    "<StartTime>1700000000</StartTime><Unknown>9</Unknown><FileTransfered>12</FileTransfered>"
                    "<Host>host</Host><SourceServer>src@NS</SourceServer><TaskStatus>3</TaskStatus><TaskId>") +
        kTaskId +
        "</TaskId><TaskName>name</TaskName><BytesProcessedNoSuccess>-5</BytesProcessedNoSuccess>"
        "<BytesProcessedSuccess>9000000000</BytesProcessedSuccess>"
        "<ErrorMessages><EE EM=\"m1\" ET=\"11\"/><EE X=\"y\" ET=\"12\" EM=\"m2\"/></ErrorMessages>"
        "<ErrorFiles><EF FI=\"" +
        kFileId + "\" FP=\"" + kParentId +
        "\" DE=\"-32700,1,2,3\" DS=\"dst@NS\" EM=\"em\" ET=\"10\" ED=\"1\" FN=\"f.png\" FT=\"IMAGE\" EX=\"-32752\" "
        "Q=\"q\"/></ErrorFiles>");

    SDeployTaskJournalEntry expected;
    // Positional, in the field order of the structure. 9000000000 does not fit in 32 bits, so it
    // also checks the width of the byte counter.
    expected.summary = {CUUID(kTaskId), 9000000000, -5, 12,         L"name",    L"host",
                        L"owner",       L"src@NS",  3,  1700000000, 1700000100, L"t\u00E4xt"};
    SDeployTaskUnsuccessfulFile file;
    file.fileName = L"f.png";
    file.fileType = L"IMAGE";
    file.destinationServer = L"dst@NS";
    file.fileId = CUUID(kFileId);
    file.parentId = CUUID(kParentId);
    // Only DE reaches internalError. The EX value -32752 in the data is not read back, so the code
    // keeps its default.
    file.internalError.detail = CVDBConstants::DBERROR::Detail(-32700, 1, 2, 3);
    file.errorMessage = L"em";
    file.errorTime = 10;
    file.onDestinationServer = true;
    expected.unsuccessfulFiles = {file};
    expected.errorMessages = {{11, L"m1"}, {12, L"m2"}};

    SDeployTaskJournalEntry entry = Filled();
    EXPECT_TRUE(ReadDeployTaskJournalFromXml(data, entry));
    EXPECT_EQ(entry, expected);

    SDeployTaskFinishedData summary;
    summary.text = L"old";
    EXPECT_TRUE(ReadDeployTaskFinishedDataFromXml(data, summary));
    EXPECT_EQ(summary, expected.summary);
}

// False here means that the text is not usable XML. A well-formed document with envelope version 2
// or without FinishedData gives true and empty values. In both outcomes the stale contents must be
// gone.
TEST(DeployTaskJournalReaderTest, MissingPartsReadAsEmpty)
{
    const SDeployTaskFinishedData missing = Missing().summary;
    struct Case
    {
        const char* name;
        std::wstring data;
        bool result;
    };
    // The first 60 characters end inside the func attribute: 21 for the envelope tag, 16 for the
    // start of KEZApplication, 13 for main, then 10 of func. In "no finished data" the TaskName
    // stands directly under KEZApplication and must not be picked up there.
    const std::vector<Case> cases = {
        {"no xml", L"not xml", false},
        {"empty", L"", false},
        {"cut short", Finished("<TaskName>n</TaskName>").substr(0, 60), false},
        {"envelope version 2", Entry("<FinishedData><TaskName>n</TaskName></FinishedData>", "", "2"), true},
        {"no finished data", Entry("<JournalType>0</JournalType><TaskName>n</TaskName>"), true},
        {"empty finished data", Finished(""), true},
        {"empty application", Entry(""), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDeployTaskJournalEntry entry = Filled();
        EXPECT_EQ(ReadDeployTaskJournalFromXml(c.data, entry), c.result);
        EXPECT_EQ(entry, Missing());
        SDeployTaskFinishedData summary = Filled().summary;
        EXPECT_EQ(ReadDeployTaskFinishedDataFromXml(c.data, summary), c.result);
        EXPECT_EQ(summary, missing);
    }

    // Type 0: the summary alone.
    const SDeployTaskJournalEntry summaryOnly =
        Read(Entry("<JournalType>0</JournalType><FinishedData><TaskName>n</TaskName><TaskStatus>2</TaskStatus>"
                   "</FinishedData>"));
    EXPECT_EQ(summaryOnly.summary.taskName, L"n");
    EXPECT_EQ(summaryOnly.summary.taskStatus, 2);
    EXPECT_TRUE(summaryOnly.unsuccessfulFiles.empty());
    EXPECT_TRUE(summaryOnly.errorMessages.empty());
}

TEST(DeployTaskJournalReaderTest, ConvertsSummaryFields)
{
    struct Case
    {
        std::string element;
        std::string text;
        SDeployTaskFinishedData expected;
    };
    // Starts from what an empty summary reads as and changes the one field under test. Comparing
    // whole summaries then also shows that the other fields stayed empty.
    auto with = [](auto set) {
        SDeployTaskFinishedData data;
        data.taskStatus = 0;
        set(data);
        return data;
    };
    // TaskStatus is cut to 16 signed bits: 70000 - 65536 = 4464, and 65535 becomes -1. File and
    // byte counts stop at the limit of their type instead, so 4294967296 gives INT32_MAX. A number
    // may follow a space and ends at the first foreign character: "12x3" is 12 and "abc" is 0.
    // Text behind a child element is not taken.
    const std::vector<Case> cases = {
        {"TaskStatus", "70000", with([](auto& d) { d.taskStatus = 4464; })},
        {"TaskStatus", "65535", with([](auto& d) { d.taskStatus = -1; })},
        {"TaskStatus", " 42abc", with([](auto& d) { d.taskStatus = 42; })},
        {"TaskStatus", "abc", with([](auto&) {})},
        {"FileTransfered", "4294967296", with([](auto& d) { d.filesProcessed = INT32_MAX; })},
        {"FileTransfered", "-7", with([](auto& d) { d.filesProcessed = -7; })},
        {"BytesProcessedSuccess", "99999999999999999999", with([](auto& d) { d.bytesProcessedSuccess = INT64_MAX; })},
        {"StartTime", "-1", with([](auto& d) { d.startTime = -1; })},
        {"EndTime", "12x3", with([](auto& d) { d.endTime = 12; })},
        {"TaskId", "not a uuid", with([](auto&) {})},
        {"TaskId", "{49dee533-c6fb-4837-9841-b0bf403e0c89}", with([](auto& d) { d.taskId = CUUID(kTaskId); })},
        {"TaskName", "<x/>after", with([](auto&) {})},
        {"Host", "\xFF", with([](auto& d) { d.host = L"\uFFFD"; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element + " = " + c.text);
        EXPECT_EQ(Read(Finished("<" + c.element + ">" + c.text + "</" + c.element + ">")).summary, c.expected);
    }
}

TEST(DeployTaskJournalReaderTest, ConvertsUnsuccessfulFileAttributes)
{
    struct Case
    {
        std::string attributes;
        CVDBConstants::DBERROR::Detail detail;
        bool onDestination;
        std::int64_t time;
    };
    // DE is split at commas into four 16-bit parts: missing or non-numeric parts are 0, a fifth is
    // ignored, and 70000 wraps to 4464. ED is a number with an optional hex prefix, and non-zero
    // means true, so "0x1" and " -0X10" both count. ET stops at INT64_MAX.
    const std::vector<Case> cases = {
        {"DE=\"-32700,1,2,3\" EX=\"5\"", {-32700, 1, 2, 3}, false, 0},
        {"DE=\"1,2\"", {1, 2, 0, 0}, false, 0},
        {"DE=\"1,2,3,4,5\"", {1, 2, 3, 4}, false, 0},
        {"DE=\",70000,x,-1\"", {0, 4464, 0, -1}, false, 0},
        {"ED=\"0x1\"", {}, true, 0},
        {"ED=\"5\"", {}, true, 0},
        {"ED=\"0\"", {}, false, 0},
        {"ED=\" -0X10\" ET=\"-3\"", {}, true, -3},
        {"ET=\"99999999999999999999\"", {}, false, INT64_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const SDeployTaskJournalEntry entry = Read(Finished("<ErrorFiles><EF " + c.attributes + "/></ErrorFiles>"));
        // Calling front() on an empty vector is undefined, so the test has to stop here if no file
        // was found.
        ASSERT_EQ(entry.unsuccessfulFiles.size(), 1u);
        const SDeployTaskUnsuccessfulFile& file = entry.unsuccessfulFiles.front();
        EXPECT_EQ(file.internalError.detail, c.detail);
        EXPECT_EQ(file.internalError.code, 0);
        EXPECT_EQ(file.objectType, 0);
        EXPECT_EQ(file.onDestinationServer, c.onDestination);
        EXPECT_EQ(file.errorTime, c.time);
        EXPECT_TRUE(file.fileId.IsNull());
    }
}

// Just the first list of each kind is read, and in it just the direct children of the expected
// name. The EF inside Y and the one inside ErrorMessages leave no trace, while an EE without
// attributes still yields an entry with time 0 and an empty message.
TEST(DeployTaskJournalReaderTest, FindsListEntriesByName)
{
    const SDeployTaskJournalEntry entry =
        Read(Finished("<ErrorFiles><X/><EF FN=\"a\"/>text<Y><EF FN=\"nested\"/></Y><EF FN=\"b\"/></ErrorFiles>"
                      "<ErrorFiles><EF FN=\"second\"/></ErrorFiles>"
                      "<ErrorMessages><EF EM=\"wrong\"/><EE EM=\"m\"/><!-- c --><EE/></ErrorMessages>"
                      "<ErrorMessages><EE EM=\"second\"/></ErrorMessages>"));
    ASSERT_EQ(entry.unsuccessfulFiles.size(), 2u);
    EXPECT_EQ(entry.unsuccessfulFiles[0].fileName, L"a");
    EXPECT_EQ(entry.unsuccessfulFiles[1].fileName, L"b");
    EXPECT_EQ(entry.errorMessages, (std::vector<SDeployTaskErrorMessage>{{0, L"m"}, {0, L""}}));

    // One list missing leaves the other read.
    EXPECT_EQ(Read(Finished("<ErrorMessages><EE EM=\"m\"/></ErrorMessages>")).errorMessages.size(), 1u);
    EXPECT_EQ(Read(Finished("<ErrorFiles><EF/></ErrorFiles>")).unsuccessfulFiles.size(), 1u);
}

TEST(DeployTaskJournalReaderTest, RefusesListsOverTheCap)
{
    std::string many;
    for (std::size_t i = 0; i < kMaxDeployTaskJournalListEntries; ++i)
        many += "<EE/>";
    // The name and the file give the failing read below something it must discard. They also show
    // that the cap holds for each list by itself, since one file plus a full message list is
    // accepted.
    const std::string head = "<TaskName>n</TaskName><ErrorFiles><EF/></ErrorFiles><ErrorMessages>";
    EXPECT_EQ(Read(Finished(head + many + "</ErrorMessages>")).errorMessages.size(), kMaxDeployTaskJournalListEntries);

    SDeployTaskJournalEntry entry = Filled();
    EXPECT_FALSE(ReadDeployTaskJournalFromXml(Finished(head + many + "<EE/></ErrorMessages>"), entry));
    EXPECT_EQ(entry, Missing());
}

TEST(DeployTaskJournalReaderTest, ChecksTheApplication)
{
    struct Case
    {
        std::string application;
        std::uint32_t version;
    };
    // The names in main and func are compared with case. A mismatch, a missing main or a missing
    // version gives 0, while a version other than 1 is returned as it stands, so 7 comes back as
    // 7.
    const std::vector<Case> cases = {
        {"main=\"KezDb\" func=\"KezQZDeployTaskJournal\" version=\"1\"", 1},
        {"main=\"KezDb\" func=\"KezQZDeployTaskJournal\" version=\"7\"", 7},
        {"main=\"KezDb\" func=\"KezQZImExJournal\" version=\"1\"", 0},
        {"main=\"kezdb\" func=\"KezQZDeployTaskJournal\" version=\"1\"", 0},
        {"func=\"KezQZDeployTaskJournal\" version=\"1\"", 0},
        {"main=\"KezDb\" func=\"KezQZDeployTaskJournal\" version=\"0\"", 0},
        {"main=\"KezDb\" func=\"KezQZDeployTaskJournal\"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.application);
        EXPECT_EQ(GetDeployTaskJournalVersionFromXml(Entry("", c.application)), c.version);
    }
    // The envelope version takes part too: the application that gave 1 above gives 0 inside
    // envelope version 2.
    EXPECT_EQ(GetDeployTaskJournalVersionFromXml(Entry("", cases[0].application, "2")), 0u);
    EXPECT_EQ(GetDeployTaskJournalVersionFromXml(L"<NKEZXML"), 0u);
}
