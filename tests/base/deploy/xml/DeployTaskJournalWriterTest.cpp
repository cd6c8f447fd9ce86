/*
 * Checks the journal writer in three ways: by the exact text it produces, by sending its output
 * through the reader, and by calling its single steps on one pugixml document. FileItem and
 * MessageItem build entries of the mixed item list, and Summary gives a summary whose fields all
 * differ from their defaults, so a field lost on the way shows in the round trip. Further cases
 * pin the limit on written entries and the texts composed from error codes and object types.
 */
#include "base/deploy/xml/DeployTaskJournalWriter.h"

#include "base/deploy/xml/DeployTaskJournalReader.h"
#include "base/utilities/TextConversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const CUUID kDeployTaskJournalWriterTaskId("49DEE533-C6FB-4837-9841B0BF403E0C89");
const CUUID kDeployTaskJournalWriterFileId("0A1B2C3D-4E5F-6071-8293A4B5C6D7E8F9");

SDeployTaskJournalItem FileItem(const std::wstring& name)
{
    SDeployTaskJournalItem item;
    item.file.fileName = name;
    return item;
}

SDeployTaskJournalItem MessageItem(const std::wstring& message, std::int64_t time = 0)
{
    SDeployTaskJournalItem item;
    // Selects the list the item goes to. A message carries its text and time in the item itself,
    // not in item.file.
    item.isMessage = true;
    item.message = message;
    item.time = time;
    return item;
}

SDeployTaskFinishedData Summary()
{
    // Positional, so it follows the field order of the structure. The name holds the five
    // characters that have a meaning in XML, and all of them must come back unchanged.
    return {kDeployTaskJournalWriterTaskId,
            9000000000,
            -5,
            12,
            L"name \u00E4<&>\"'",
            L"host",
            L"owner",
            L"src@NS",
            -3,
            1700000000,
            1700000100,
            L"line\ntwo"};
}

} // namespace

TEST(DeployTaskJournalWriterTest, WritesTheDocumentInOrder)
{
    SDeployTaskFinishedData summary;
    summary.taskId = kDeployTaskJournalWriterTaskId;
    // The comparison covers the whole document, so tabs, element order and the separate closing
    // tags of empty values are all fixed here. The status is 1 because a new summary starts with
    // it.
    EXPECT_EQ(kez::utils::WideToUtf8(WriteDeployTaskFinishedDataToXml(summary)),
              "<NKEZXML version=\"1\">\n"
              "\t<KEZApplication main=\"KezDb\" func=\"KezQZDeployTaskJournal\" version=\"1\">\n"
              "\t\t<JournalType>0</JournalType>\n"
              "\t\t<FinishedData>\n"
              "\t\t\t<BytesProcessedSuccess>0</BytesProcessedSuccess>\n"
              "\t\t\t<BytesProcessedNoSuccess>0</BytesProcessedNoSuccess>\n"
              "\t\t\t<TaskName></TaskName>\n"
              "\t\t\t<TaskId>49DEE533-C6FB-4837-9841B0BF403E0C89</TaskId>\n"
              "\t\t\t<TaskStatus>1</TaskStatus>\n"
              "\t\t\t<SourceServer></SourceServer>\n"
              "\t\t\t<Host></Host>\n"
              "\t\t\t<FileTransfered>0</FileTransfered>\n"
              "\t\t\t<StartTime>0</StartTime>\n"
              "\t\t\t<EndTime>0</EndTime>\n"
              "\t\t\t<TaskOwner></TaskOwner>\n"
              "\t\t\t<Text></Text>\n"
              "\t\t</FinishedData>\n"
              "\t</KEZApplication>\n"
              "</NKEZXML>\n");

    // The file name loses its quotes, angle brackets and ampersand and becomes abc, while the
    // destination server keeps them in escaped form. A closing angle bracket needs no escape in an
    // attribute value and stays as it is.
    SDeployTaskJournalItem file = FileItem(L"a\"b'c<>&");
    file.file.fileId = kDeployTaskJournalWriterFileId;
    file.file.destinationServer = L"d\"<>&";
    // The fileType is empty here, so FT is derived from type 49, which gives IMAGE. Where both are
    // set the text wins, as GEOM does in RoundTripsThroughTheReader.
    file.file.objectType = 49;
    file.file.internalError = {CVDBConstants::DBERROR::Detail(-32700, 1, 2, 3), -32752};
    file.file.errorMessage = L"x";
    file.file.errorTime = -2;
    file.file.onDestinationServer = true;
    // The message is passed first, yet ErrorFiles must stand before ErrorMessages: the order of
    // the items does not decide the order of the lists.
    const std::string lists =
        kez::utils::WideToUtf8(WriteDeployTaskJournalToXml(summary, {MessageItem(L"m<\"&", 5), file}));
    EXPECT_NE(lists.find("\t\t<JournalType>1</JournalType>\n"), std::string::npos) << lists;
    EXPECT_NE(
        lists.find("\t\t\t<Text></Text>\n"
                   "\t\t\t<ErrorFiles>\n"
                   "\t\t\t\t<EF FI=\"0A1B2C3D-4E5F-6071-8293A4B5C6D7E8F9\" FP=\"00000000-0000-0000-0000000000000000\" "
                   "DE=\"-32700,1,2,3\" DS=\"d&quot;&lt;>&amp;\" EM=\"access denied : x\" ET=\"-2\" ED=\"1\" "
                   "FN=\"abc\" FT=\"IMAGE\" EX=\"-32752\" />\n"
                   "\t\t\t</ErrorFiles>\n"
                   "\t\t\t<ErrorMessages>\n"
                   "\t\t\t\t<EE EM=\"m&lt;&quot;&amp;\" ET=\"5\" />\n"
                   "\t\t\t</ErrorMessages>\n"
                   "\t\t</FinishedData>\n"),
        std::string::npos)
        << lists;
}

TEST(DeployTaskJournalWriterTest, RoundTripsThroughTheReader)
{
    SDeployTaskJournalItem file = FileItem(L"f\u00E4<\"name\">.png");
    file.file.fileType = L"GEOM";
    file.file.objectType = 49;
    file.file.destinationServer = L"d<\"'&>@NS";
    file.file.fileId = kDeployTaskJournalWriterFileId;
    file.file.parentId = kDeployTaskJournalWriterTaskId;
    // The ends of the 16-bit range, -32768 and 32767, must come back unchanged in the detail
    // parts.
    file.file.internalError = {CVDBConstants::DBERROR::Detail(-32768, 32767, -1, 0), 133};
    file.file.errorMessage = L"lost <it>";
    file.file.errorTime = -9000000000;
    file.file.onDestinationServer = true;
    SDeployTaskJournalItem typed = FileItem(L"t");
    typed.file.objectType = 314;
    SDeployTaskJournalItem unnamed = FileItem(L"u");
    unnamed.file.objectType = 999;

    // What the reader gives back: names and messages stripped, the code composed into the message
    // and not read back, the object type named.
    SDeployTaskUnsuccessfulFile fileRead = file.file;
    fileRead.fileName = L"f\u00E4name.png";
    fileRead.objectType = 0;
    fileRead.internalError.code = 0;
    // Made of the text for code 133, the separator " : " and the message without its angle
    // brackets.
    fileRead.errorMessage = L"RQL session lost(133) : lost it";
    SDeployTaskUnsuccessfulFile typedRead;
    typedRead.fileName = L"t";
    typedRead.fileType = L"FUSION_SHADER";
    SDeployTaskUnsuccessfulFile unnamedRead;
    unnamedRead.fileName = L"u";

    struct Case
    {
        const char* name;
        SDeployTaskFinishedData summary;
        std::vector<SDeployTaskJournalItem> items;
        std::vector<SDeployTaskUnsuccessfulFile> files;
        std::vector<SDeployTaskErrorMessage> messages;
    };
    // The last case mixes both kinds of item. Reading gives two lists, each in the order of its
    // own kind, so the empty message is the second message and "u" the third file. The line break
    // and tab in the first message must survive, although XML turns unescaped ones in an attribute
    // into spaces.
    const std::vector<Case> cases = {
        {"empty", SDeployTaskFinishedData(), {}, {}, {}},
        {"summary", Summary(), {}, {}, {}},
        {"files and messages",
         Summary(),
         {MessageItem(L"first \u20AC <&>\"'\n\tend", -1), file, typed, MessageItem(L""), unnamed},
         {fileRead, typedRead, unnamedRead},
         {{-1, L"first \u20AC <&>\"'\n\tend"}, {0, L""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDeployTaskJournalEntry entry;
        ASSERT_TRUE(ReadDeployTaskJournalFromXml(WriteDeployTaskJournalToXml(c.summary, c.items), entry));
        EXPECT_EQ(entry, (SDeployTaskJournalEntry{c.summary, c.files, c.messages}));
        EXPECT_EQ(GetDeployTaskJournalVersionFromXml(WriteDeployTaskJournalToXml(c.summary, c.items)), 1u);

        SDeployTaskJournalEntry summaryOnly;
        // This leftover file must vanish when a document without lists is read into the record.
        summaryOnly.unsuccessfulFiles.resize(1);
        ASSERT_TRUE(ReadDeployTaskJournalFromXml(WriteDeployTaskFinishedDataToXml(c.summary), summaryOnly));
        EXPECT_EQ(summaryOnly, (SDeployTaskJournalEntry{c.summary, {}, {}}));
        SDeployTaskFinishedData summary;
        ASSERT_TRUE(ReadDeployTaskFinishedDataFromXml(WriteDeployTaskFinishedDataToXml(c.summary), summary));
        EXPECT_EQ(summary, c.summary);
    }
}

TEST(DeployTaskJournalWriterTest, LimitsTheListPositions)
{
    struct Case
    {
        const char* name;
        // Runs of items: count and whether they are messages.
        std::vector<std::pair<std::size_t, bool>> runs;
        std::size_t files;
        bool hasMessages;
        std::size_t messages;
    };
    // The counts fit 501 positions shared by two walks over all items, first for files, then for
    // messages. With 250 files before 250 messages the first walk uses 500, and the one position
    // left falls on item 0, a file, so no message is written. With the messages first it falls on
    // a message, which gives 1. From 501 items on nothing is left, and the ErrorMessages element
    // itself is absent.
    const std::vector<Case> cases = {
        {"100 files, 100 messages", {{100, false}, {100, true}}, 100, true, 100},
        {"300 files, 300 messages", {{300, false}, {300, true}}, 300, false, 0},
        {"250 files, 250 messages", {{250, false}, {250, true}}, 250, true, 0},
        {"250 messages, 250 files", {{250, true}, {250, false}}, 250, true, 1},
        {"500 messages", {{500, true}}, 0, true, 1},
        {"501 files", {{501, false}}, 501, false, 0},
        {"502 files", {{502, false}}, 501, false, 0},
        {"none", {}, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SDeployTaskJournalItem> items;
        for (const auto& [count, isMessage] : c.runs)
            for (std::size_t i = 0; i < count; ++i)
                items.push_back(isMessage ? MessageItem(L"m" + std::to_wstring(i)) : FileItem(std::to_wstring(i)));
        const std::wstring text = WriteDeployTaskJournalToXml(SDeployTaskFinishedData(), items);
        SDeployTaskJournalEntry entry;
        // The reader has to accept 501 files, so its cap can't be set below what the writer puts
        // out.
        ASSERT_TRUE(ReadDeployTaskJournalFromXml(text, entry));
        EXPECT_EQ(entry.unsuccessfulFiles.size(), c.files);
        EXPECT_EQ(entry.errorMessages.size(), c.messages);
        if (!entry.errorMessages.empty()) {
            EXPECT_EQ(entry.errorMessages.front().message, L"m0");
        }
        // Searches the raw text because the reader gives an empty list both for an empty element
        // and for an absent one.
        EXPECT_EQ(text.find(L"<ErrorMessages") != std::wstring::npos, c.hasMessages);
        EXPECT_NE(text.find(L"<ErrorFiles"), std::wstring::npos);
    }
}

TEST(DeployTaskJournalWriterTest, StepsReplaceWhatTheyWrite)
{
    pugi::xml_document document;
    const pugi::xml_node first = CreateDeployTaskJournalEnvelope(document);
    CreateDeployTaskJournalEnvelope(document);
    EXPECT_EQ(std::distance(document.children().begin(), document.children().end()), 1);
    // The second call keeps the single root but adds another KEZApplication behind the first. The
    // steps below work on the first one.
    EXPECT_EQ(first, GetFirstKezApplicationNode(document));
    EXPECT_NE(first.next_sibling("KEZApplication"), pugi::xml_node());

    // Without "FinishedData" the lists are not written.
    WriteErrorLists(document, {FileItem(L"f")});
    EXPECT_FALSE(first.child("FinishedData"));
    WriteJournalType(document, 0);
    WriteJournalType(document, 7);
    WriteFinishedData(document, SDeployTaskFinishedData());
    WriteFinishedData(document, Summary());
    WriteErrorLists(document, {FileItem(L"f")});
    WriteErrorLists(document, {FileItem(L"g"), MessageItem(L"m")});
    EXPECT_EQ(std::string(first.child("JournalType").child_value()), "7");
    EXPECT_FALSE(first.child("JournalType").next_sibling("JournalType"));
    // Fetched after the last write, because WriteFinishedData replaces the element and an older
    // handle could refer to a removed node.
    const pugi::xml_node data = first.child("FinishedData");
    EXPECT_FALSE(data.next_sibling("FinishedData"));
    EXPECT_EQ(std::string(data.child("TaskStatus").child_value()), "-3");
    EXPECT_EQ(std::string(data.child("ErrorFiles").child("EF").attribute("FN").value()), "g");
    EXPECT_FALSE(data.child("ErrorFiles").next_sibling("ErrorFiles"));
    // An existing "ErrorMessages" stays: the second call adds another.
    EXPECT_TRUE(data.child("ErrorMessages").next_sibling("ErrorMessages"));
}

TEST(DeployTaskJournalWriterTest, ComposesTexts)
{
    struct ErrorCase
    {
        std::int32_t code;
        std::wstring message;
        std::wstring text;
    };
    // A code with a text gives that text, " : " and the message, but a message equal to the text
    // is not repeated. A code without a text, such as 0 or -32670, leaves the message alone.
    const std::vector<ErrorCase> errors = {
        {-32752, L"x", L"access denied : x"},
        {-32752, L"access denied", L"access denied"},
        {-32752, L"", L"access denied"},
        {0, L"x", L"x"},
        {-32670, L"x", L"x"},
        {0, L"", L""},
    };
    for (const ErrorCase& c : errors) {
        SDeployTaskUnsuccessfulFile file;
        file.internalError.code = c.code;
        file.errorMessage = c.message;
        EXPECT_EQ(GetUnsuccessfulFileErrorText(file), c.text) << c.code;
    }

    // The codes with an empty text probe gaps and edges: -32670 lies between two named codes, and
    // -32768, -32661 and 55 each lie next to a named one.
    const std::vector<std::pair<std::int32_t, std::wstring>> dbTexts = {
        {-32767, L"file is not open or not opened correctly (read/write)"},
        {-32755, L"ReplaceReference: the file already has the reference in its reference-table! (checked on "
                 L"parameter 'ruuidNewReference' of 'ReplaceReference'!)"},
        {-32734, L"failed to get group-id"},
        {-32715, L"failed to get group-id"},
        {-32714, L"failed to get user-id"},
        {-32671, L"failed to set user-status"},
        {-32669, L"database error"},
        {-32662, L"connection transient"},
        {54, L"session not active"},
        {132, L"RQL session not active(132)"},
        {133, L"RQL session lost(133)"},
        {-32768, L""},
        {-32670, L""},
        {-32661, L""},
        {0, L""},
        {55, L""},
    };
    for (const auto& [code, text] : dbTexts)
        EXPECT_EQ(GetDbErrorText(code), text) << code;

    // A number without a name gives an empty string, also right beside named ones: 3 follows 2,
    // and 315 follows 314.
    const std::vector<std::pair<std::uint16_t, std::wstring>> typeNames = {
        {1, L"Folder"},          {2, L"Project"}, {47, L"MATERIAL"}, {49, L"IMAGE"}, {148, L"BASE_FONT"},
        {314, L"FUSION_SHADER"}, {0, L""},        {3, L""},          {315, L""},     {65535, L""},
    };
    for (const auto& [type, name] : typeNames)
        EXPECT_EQ(GetObjectTypeName(type), name) << type;

    // Characters are dropped one by one, without regard to entities, so "&amp;" leaves "amp;". The
    // result is UTF-8, which makes U+00E4 two bytes.
    EXPECT_EQ(StripXmlSpecialChars(L"a\"b'c<>&"), "abc");
    EXPECT_EQ(StripXmlSpecialChars(L"\u00E4 &amp; ok"), "\xC3\xA4 amp; ok");
}
