/*
 * Checks how CVXMLDeployTaskCommandIO turns a deploy command into XML text and back. The reading
 * tests wrap a piece of XML with Command, often by way of Options or WithValue, and look at the
 * command that comes out; the writing tests fill a command in code and send it through Write. A
 * text that is refused leaves the command held before in place, marked invalid and with a reason,
 * and much of the checking rests on that. Reading and writing do not mirror each other in full, so
 * the states a text cannot carry have a test of their own.
 */
#include "base/abstractdata/VXMLDeployTaskCommandIO.h"

#include <gtest/gtest.h>

#include "base/utilities/TextConversion.h"

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

const CUUID kFolder("49DEE533-C6FB-4837-9841B0BF403E0C89");
const CUUID kProject("0A1B2C3D-4E5F-6071-8293A4B5C6D7E8F9");

// Wraps the body in the envelope and application elements. The defaults make a text that is
// accepted, so a test that replaces one argument spoils just that one point. Nothing is escaped,
// which lets a test put in broken markup; an empty envelopeVersion gives an empty attribute, not a
// missing one.
std::wstring Command(const std::wstring& body, const wchar_t* func = L"KezDbDeployTaskCommand",
                     const wchar_t* envelopeVersion = L"1",
                     const wchar_t* application = L"main=\"KezDb\" version=\"1\"")
{
    return std::wstring(L"<?xml version=\"1.0\"?>\n<NKEZXML version=\"") + envelopeVersion +
           L"\">\n\t<KEZApplication " + application + L" func=\"" + func + L"\">\n" + body +
           L"\t</KEZApplication>\n</NKEZXML>\n";
}

// The mode goes in as raw XML, so it can be a number as well as a comment, a CDATA section or an
// entity reference.
std::wstring Options(const std::wstring& deployMode)
{
    return L"\t\t<Options>\n\t\t\t<CopyBehaviour>2</CopyBehaviour>\n\t\t\t<DeployMode>" + deployMode +
           L"</DeployMode>\n\t\t</Options>\n";
}

// Returns a copy, since the reader that holds the command is a temporary and ends with the
// statement. Where the text read or the command held before matters, the tests use a reader of
// their own.
CVXMLDeployTaskCommand Read(const std::wstring& text)
{
    return CVXMLDeployTaskCommandIO(text).GetCommand();
}

// The order counts: SetCommand hands over the command, Write makes the text from it, and only then
// does GetText have it.
std::wstring Write(const CVXMLDeployTaskCommand& command)
{
    CVXMLDeployTaskCommandIO io;
    io.SetCommand(command);
    io.Write();
    return io.GetText();
}

TEST(VXMLDeployTaskCommandIOTest, ReadsTheDeployMode)
{
    struct Case
    {
        const char* name;
        std::wstring text;
        std::uint32_t mode;
    };
    // A missing or empty DeployMode reads as 0 and leaves the command valid, and a number with no
    // known mode is kept. Signed and unsigned spellings meet in the same 32 bits, so -1 reads as
    // 4294967295. Names count by case and by place: deploymode in lower case, or DeployMode
    // outside Options, is the same as no element.
    const std::vector<Case> cases = {
        {"FileBased", Command(Options(L"0")), 0},
        {"SearchBased", Command(Options(L"1")), 1},
        {"Realtime", Command(Options(L"3")), 3},
        {"UnknownModeKept", Command(Options(L"7")), 7},
        {"NoOptions", Command(L""), 0},
        {"EmptyDeployMode", Command(Options(L"")), 0},
        {"EmptyElementTag", Command(L"<Options><DeployMode /></Options>"), 0},
        {"BlanksAround", Command(Options(L" \t1 ")), 1},
        {"PlusSign", Command(Options(L"+3")), 3},
        {"LargestUnsigned", Command(Options(L"4294967295")), 4294967295u},
        {"MinusOneIsAllBits", Command(Options(L"-1")), 4294967295u},
        {"CommentPassedOver", Command(Options(L"<!-- mode -->3")), 3},
        {"CdataIsText", Command(Options(L"<![CDATA[1]]>")), 1},
        {"SecondElementIgnored", Command(L"<Options><DeployMode>1</DeployMode><DeployMode>3</DeployMode></Options>"),
         1},
        {"CaseSensitiveName", Command(L"<Options><deploymode>1</deploymode></Options>"), 0},
        {"ModeOutsideOptions", Command(L"<DeployMode>1</DeployMode>"), 0},
    };
    for (const Case& c : cases) {
        // Adds the row's name to a failure, as the expectations below are the same for each row.
        SCOPED_TRACE(c.name);
        const CVXMLDeployTaskCommandIO io(c.text);
        EXPECT_TRUE(io.GetCommand().IsValid());
        // Compared as a number, so that the unknown mode 7 and the all-bits value can be checked
        // too.
        EXPECT_EQ(static_cast<std::uint32_t>(io.GetCommand().Options.DeployMode), c.mode);
        // Reading leaves the text as it was given, down to comments and blanks; only Write makes a
        // new one.
        EXPECT_EQ(io.GetText(), c.text);
    }

    // A document type is skipped, never processed: the entity is no number.
    const CVXMLDeployTaskCommandIO entity(L"<!DOCTYPE NKEZXML [<!ENTITY m \"3\">]>" +
                                          Command(Options(L"&m;")).substr(sizeof("<?xml version=\"1.0\"?>")));
    // The text above had its XML declaration cut off, because the document type was put in front.
    // The literal has 21 characters and sizeof counts its terminator as well, which takes in the
    // line break behind the declaration. The entity stays unexpanded, and as a plain text it is no
    // number.
    EXPECT_FALSE(entity.GetCommand().IsValid());
    EXPECT_NE(entity.GetCommand().GetInvalidReason().find(L"'DeployMode' '&m;'"), std::wstring::npos);
}

TEST(VXMLDeployTaskCommandIOTest, DamagedTextsAreNoCommandAndChangeNothing)
{
    // Filled with values in several places, among them a version of 9 that no text here contains,
    // so that a reader which starts to overwrite before it has accepted the text is caught.
    CVXMLDeployTaskCommand held;
    held.Options.DeployMode = SDeployTaskOptions::DeployModeRealtime;
    held.SourceServer.ServerName = L"kept";
    held.DeployListFiles.push_back({4, kFolder});
    held.SetVersion(9);

    const std::wstring good = Command(Options(L"1"));
    struct Case
    {
        const char* name;
        std::wstring text;
    };
    // Func is compared with its case, the envelope version has to be 1, and only the first
    // application element counts, even if the second has the right func. The first 120 characters
    // of the good text end just inside the application element, so its tag and the root stay open.
    // The NUL needs the constructor with a length: from the bare pointer the string would be
    // empty, and the row would be the good text.
    const std::vector<Case> cases = {
        {"Empty", L""},
        {"NotXml", L"copy everything"},
        {"CutShort", good.substr(0, 120)},
        {"UnclosedRoot", L"<NKEZXML version=\"1\"><KEZApplication func=\"KezDbDeployTaskCommand\"/>"},
        {"OtherEnvelopeVersion", Command(Options(L"1"), L"KezDbDeployTaskCommand", L"2")},
        {"NoEnvelopeVersion", Command(Options(L"1"), L"KezDbDeployTaskCommand", L"")},
        {"OtherApplication", Command(Options(L"1"), L"KezDbDeployTaskJournal")},
        {"FuncInOtherCase", Command(Options(L"1"), L"kezdbdeploytaskcommand")},
        {"NoEnvelope", L"<Options><DeployMode>1</DeployMode></Options>"},
        {"NoApplication", L"<NKEZXML version=\"1\"><Options/></NKEZXML>"},
        {"SecondApplicationOnly", L"<NKEZXML version=\"1\"><KEZApplication func=\"Other\"/>"
                                  L"<KEZApplication func=\"KezDbDeployTaskCommand\"/></NKEZXML>"},
        {"EmbeddedNul", std::wstring(L"\0", 1) + good},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The static check has to give the same answer as a full read.
        EXPECT_FALSE(CVXMLDeployTaskCommandIO::IsDeployTaskCommand(c.text));
        CVXMLDeployTaskCommandIO io(c.text, held);
        EXPECT_FALSE(io.GetCommand().IsValid());
        EXPECT_FALSE(io.GetCommand().GetInvalidReason().empty());
        // Comparing whole commands covers each field at once: apart from the invalid mark and its
        // reason, the result has to equal the command held before.
        CVXMLDeployTaskCommand expected = held;
        expected.SetInvalid(io.GetCommand().GetInvalidReason());
        EXPECT_EQ(io.GetCommand(), expected);
        EXPECT_EQ(io.GetText(), c.text);
    }

    // A later command reads in full again, and a later damaged text only clears the flag.
    CVXMLDeployTaskCommandIO io(L"", held);
    // The reader is reused after a failed start, and a successful read makes its command valid
    // again.
    EXPECT_TRUE(io.Read(good));
    EXPECT_TRUE(io.GetCommand().IsValid());
    EXPECT_EQ(io.GetCommand().Options.DeployMode, SDeployTaskOptions::DeployModeSearchBased);
    // The good text has no list of files, and the entry held from the start is gone: a successful
    // read replaces the command and does not merge into it.
    EXPECT_TRUE(io.GetCommand().DeployListFiles.empty());
    EXPECT_FALSE(io.Read(L"no command"));
    EXPECT_FALSE(io.GetCommand().IsValid());
    // The mode of the last good text is still there although the command is invalid. The values
    // alone do not tell whether the last read succeeded; IsValid has to be asked.
    EXPECT_EQ(io.GetCommand().Options.DeployMode, SDeployTaskOptions::DeployModeSearchBased);
}

TEST(VXMLDeployTaskCommandIOTest, MissingElementsReadAsZeroNotAsDefaults)
{
    // Starts with one file and one server, to tell a list that is replaced from one that is added
    // to.
    CVXMLDeployTaskCommand held;
    held.DeployListFiles.push_back({4, kFolder});
    held.DestinationServers.emplace_back();
    CVXMLDeployTaskCommandIO io(Command(L"<DeployListSearch><SearchEntry/></DeployListSearch>"
                                        L"<DestinationServers><ServerInfo/></DestinationServers>"),
                                held);
    const CVXMLDeployTaskCommand& command = io.GetCommand();
    ASSERT_TRUE(command.IsValid());
    EXPECT_EQ(command.GetVersion(), 1u);
    EXPECT_EQ(command.SourceServer, (SDeployTaskServerInfo{L"", L"", 0, 0, 0}));
    // A fresh SDeployTaskOptions is no stand for missing elements, since absent flags read as
    // false. The flags are therefore turned off by hand.
    SDeployTaskOptions zero;
    zero.CopyBehaviour = SDeployTaskOptions::ProcessingSequenceFilesServers;
    zero.OverwriteExistingObjects = zero.OverwriteExistingReferences = zero.KeepOriginalOwner = zero.IncludeSubFolders =
        false;
    EXPECT_EQ(command.Options, zero);
    // One, not two: the server in the text takes the place of the one held.
    ASSERT_EQ(command.DestinationServers.size(), 1u);
    EXPECT_EQ(command.DestinationServers[0].SessionPriority, 0u);
    EXPECT_TRUE(command.DestinationServers[0].DeployTargetUUID.IsNull());
    ASSERT_EQ(command.DeployListSearch.size(), 1u);
    SDeployTaskSearchEntry empty;
    // Turned off for the same reason as the option flags: an entry without the element reads as
    // false, whatever a new entry starts with.
    empty.UseSubFolders = false;
    EXPECT_EQ(command.DeployListSearch[0], empty);
    EXPECT_TRUE(command.DeployListFiles.empty()) << "the list read replaces the one held";
}

TEST(VXMLDeployTaskCommandIOTest, ReadsTheApplicationVersion)
{
    struct Case
    {
        const wchar_t* application;
        std::uint32_t version;
    };
    // The version counts only if main is KezDb; with another name or none it is 0, even where the
    // attribute says 3. It is read more loosely than the numbers in elements: blanks in front and
    // letters behind are passed over, so " 12b" gives 12, and "x" gives 0 without making the
    // command invalid.
    const std::vector<Case> cases = {
        {L"main=\"KezDb\" version=\"1\"", 1},     {L"main=\"KezDb\" version=\"0\"", 0},
        {L"main=\"KezDb\" version=\"\"", 0},      {L"main=\"KezDb\"", 0},
        {L"main=\"KezDb\" version=\" 12b\"", 12}, {L"main=\"KezDb\" version=\"x\"", 0},
        {L"main=\"Other\" version=\"3\"", 0},     {L"version=\"3\"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.application)));
        const CVXMLDeployTaskCommand command =
            Read(Command(Options(L"3"), L"KezDbDeployTaskCommand", L"1", c.application));
        EXPECT_TRUE(command.IsValid());
        EXPECT_EQ(command.GetVersion(), c.version);
        EXPECT_EQ(command.Options.DeployMode, SDeployTaskOptions::DeployModeRealtime) << "sections read all the same";
    }
}

TEST(VXMLDeployTaskCommandIOTest, ReadsListsAndAttributesAsStored)
{
    // One text with many odd entries: empty and repeated values, unknown elements, missing
    // attributes and a Task section. None of them makes the command invalid.
    const CVXMLDeployTaskCommand command = Read(Command(
        L"<Options><UseIncludeList> 1</UseIncludeList><IncludeList><FileType>5</FileType><FileType>3</FileType>"
        L"<FileType></FileType><FileType>5</FileType><Other>8</Other></IncludeList>"
        L"<UseExcludeList>0</UseExcludeList><ExludeList><FileType>7</FileType></ExludeList></Options>"
        L"<DestinationServers><ServerInfo><DeployTargetAlternatePath></DeployTargetAlternatePath>"
        L"<DeployTargetDoCreatePathIfNotExist>1</DeployTargetDoCreatePathIfNotExist></ServerInfo>"
        L"<ServerInfo><DeployTargetAlternatePath>/in</DeployTargetAlternatePath>"
        L"<DeployTargetDoCreatePathIfNotExist>2</DeployTargetDoCreatePathIfNotExist></ServerInfo>"
        L"<Other/></DestinationServers>"
        L"<DeployListFiles><DS id=\"49DEE533-C6FB-4837-9841B0BF403E0C89\" t=\"16\"/><DS t=\"4464\"/>"
        L"<DS id=\"bad\" t=\" 7 \"/><DS/><DS t=\"65535\"/></DeployListFiles>"
        L"<DeployListSearch><SearchEntry><KeywordEntrys><Keyword KeywordName=\"a &amp; b\"/><Keyword/>"
        L"<Other KeywordName=\"x\"/></KeywordEntrys><UUIDEntrys><UUID Id=\"49DEE533-C6FB-4837-9841B0BF403E0C89\"/>"
        L"<UUID/></UUIDEntrys><Attribute>&lt;q&gt;\u00E9</Attribute><UseSubFolders>1</UseSubFolders></SearchEntry>"
        L"</DeployListSearch>"
        L"<DeployListDifferences><DifferencesEntry><IgnoreDifferentSizeBecauseOfHistoryOnly>1"
        L"</IgnoreDifferentSizeBecauseOfHistoryOnly></DifferencesEntry></DeployListDifferences>"
        L"<Task><TaskID>49DEE533-C6FB-4837-9841B0BF403E0C89</TaskID><TaskName>n</TaskName></Task>"));
    ASSERT_TRUE(command.IsValid());
    EXPECT_TRUE(command.Options.UseIncludeList);
    // From 5, 3, an empty entry and 5 again, the set keeps 3 and 5. The empty entry adds no 0, and
    // the element named Other is passed over although it holds a number.
    EXPECT_EQ(command.Options.IncludeList, (std::set<std::int32_t>{3, 5}));
    EXPECT_FALSE(command.Options.UseExcludeList);
    // The text lists a 7, but with the flag at 0 the list is not taken.
    EXPECT_TRUE(command.Options.ExcludeList.empty());

    ASSERT_EQ(command.DestinationServers.size(), 2u);
    // The first server has the flag at 1 and an empty path, and a flag without a path reads as
    // false. The second has a path and the value 2: any number but 0 is true.
    EXPECT_FALSE(command.DestinationServers[0].DeployTargetDoCreatePathIfNotExist);
    EXPECT_TRUE(command.DestinationServers[1].DeployTargetDoCreatePathIfNotExist);

    // An entry is kept even if its parts are missing: no id, or one that cannot be read as in
    // "bad", gives the null id, and no type gives 0. Blanks around the 7 do no harm.
    const std::vector<SDeployTaskObject> files = {
        {16, kFolder}, {4464, CUUID()}, {7, CUUID()}, {0, CUUID()}, {65535, CUUID()}};
    EXPECT_EQ(command.DeployListFiles, files);

    ASSERT_EQ(command.DeployListSearch.size(), 1u);
    const SDeployTaskSearchEntry& entry = command.DeployListSearch[0];
    // A keyword or id without its attribute still takes its place in the list, as an empty text or
    // a null id, while an element of another name is skipped.
    EXPECT_EQ(entry.KeywordEntrys, (std::vector<std::wstring>{L"a & b", L""}));
    EXPECT_EQ(entry.UUIDEntrys, (std::vector<CUUID>{kFolder, CUUID()}));
    // Attribute is a narrow string, unlike the other texts: the character U+00E9 arrives as the
    // two bytes C3 A9, with the escaped angle brackets resolved.
    EXPECT_EQ(entry.Attribute, "<q>\xC3\xA9") << "the UTF-8 bytes, unconverted";
    EXPECT_TRUE(entry.UseSubFolders);

    EXPECT_FALSE(command.DeployListDifferences.DeleteMissingFilesOnMasterFromSlave);
    EXPECT_TRUE(command.DeployListDifferences.IgnoreDifferentSizeBecauseOfHistoryOnly);
}

// The options text with {use}, {list} and {other} replaced by the names of one type list.
std::wstring FillOptions(std::wstring text, bool include)
{
    // The exclude list's element is spelled ExludeList in the text while the field is ExcludeList;
    // the element has to be spelled as here to be found.
    const std::vector<std::pair<std::wstring, std::wstring>> names = {
        {L"{use}", include ? L"UseIncludeList" : L"UseExcludeList"},
        {L"{list}", include ? L"IncludeList" : L"ExludeList"},
        {L"{other}", include ? L"ExludeList" : L"IncludeList"},
    };
    // The search goes on behind the name just put in, so replaced text is not searched again.
    for (const auto& [from, to] : names)
        for (std::size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    return L"<Options>" + text + L"</Options>";
}

TEST(VXMLDeployTaskCommandIOTest, TypeListsNeedTheirFlagAndTheirElement)
{
    struct Case
    {
        const wchar_t* options;
        bool use;
        std::set<std::int32_t> list;
    };
    // The flag is true only if its number is not 0 and the list's element is there. An empty
    // element is enough, and gives a true flag with an empty list; a flag alone, a list alone or
    // the other list's element gives false and nothing. Entries are signed and may have blanks
    // around them, so -4 and 9 both arrive.
    const std::vector<Case> cases = {
        {L"<{use}>1</{use}>", false, {}},
        {L"<{use}>0</{use}><{list}><FileType>4</FileType></{list}>", false, {}},
        {L"<{list}><FileType>4</FileType></{list}>", false, {}},
        {L"<{use}>1</{use}><{list}/>", true, {}},
        {L"<{use}>-1</{use}><{list}><FileType>-4</FileType><FileType> 9 </FileType></{list}>", true, {-4, 9}},
        {L"<{use}>1</{use}><{other}><FileType>4</FileType></{other}>", false, {}},
    };
    for (const Case& c : cases) {
        // Each row runs for both lists, since they follow the same rules and differ only in their
        // names.
        for (const bool include : {true, false}) {
            const std::wstring options = FillOptions(c.options, include);
            SCOPED_TRACE(testing::PrintToString(options));
            const SDeployTaskOptions read = Read(Command(options)).Options;
            EXPECT_EQ(include ? read.UseIncludeList : read.UseExcludeList, c.use);
            EXPECT_EQ(include ? read.IncludeList : read.ExcludeList, c.list);
        }
    }
}

// The names of the child elements, in order.
std::vector<std::string> ChildNames(const pugi::xml_node& node)
{
    // Text nodes have an empty name in pugixml, but its default parsing drops those that are only
    // white space. The indentation of a written document therefore adds no empty names here.
    std::vector<std::string> names;
    for (const pugi::xml_node& child : node.children())
        names.emplace_back(child.name());
    return names;
}

TEST(VXMLDeployTaskCommandIOTest, WritesTheDocumentForm)
{
    // Built so that the special cases of writing show: an empty target path, a flag with an empty
    // list, a number above the signed range and type numbers given out of order.
    CVXMLDeployTaskCommand command;
    command.SourceServer = {L"naming", L"source", 7, 19100, 1};
    command.DestinationServers.emplace_back(SDeployTaskServerInfo{L"n2", L"t", 0, 0, 1}, kFolder, L"", false);
    command.Options.UseIncludeList = true;
    command.Options.IncludeList = {5, 3};
    command.Options.UseExcludeList = true; // empty list: written as "0" without a list
    command.Options.SynchSystemData = 4294967295u;
    command.DeployListFiles.push_back({12, kProject});
    command.DeployListSearch.emplace_back();
    command.DeployListSearch[0].KeywordEntrys = {L"k"};
    command.DeployListSearch[0].UUIDEntrys = {kFolder};
    const std::wstring text = Write(command);

    // Compared character for character, so it fixes the tabs for each level, the bare line feeds
    // and the order of the attributes. The version is written as 1 although the command was given
    // none.
    const std::wstring head =
        L"<?xml version=\"1.0\"?>\n<NKEZXML version=\"1\">\n"
        L"\t<KEZApplication main=\"KezDb\" func=\"KezDbDeployTaskCommand\" version=\"1\">\n"
        L"\t\t<SourceServer>\n\t\t\t<ServerInfo>\n\t\t\t\t<Namingservice>naming</Namingservice>\n"
        L"\t\t\t\t<ServerName>source</ServerName>\n\t\t\t\t<User>7</User>\n\t\t\t\t<Port>19100</Port>\n"
        L"\t\t\t\t<SessionPriority>1</SessionPriority>\n\t\t\t</ServerInfo>\n\t\t</SourceServer>\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find(L"\t\t\t\t<DeployTargetAlternatePath></DeployTargetAlternatePath>\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"\t\t\t<DS id=\"0A1B2C3D-4E5F-6071-8293A4B5C6D7E8F9\" t=\"12\" />\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"<Keyword KeywordName=\"k\" />"), std::wstring::npos);
    EXPECT_NE(text.find(L"<UUID Id=\"49DEE533-C6FB-4837-9841B0BF403E0C89\" />"), std::wstring::npos);
    EXPECT_EQ(text.find(L'\r'), std::wstring::npos);
    // Eleven is the length of the closing tag, ten characters, and one line break.
    EXPECT_EQ(text.substr(text.size() - 11), L"</NKEZXML>\n");

    pugi::xml_document document;
    // pugixml takes narrow text here, hence the conversion. It keeps a copy of its own, so the
    // temporary string may end with this statement.
    ASSERT_TRUE(document.load_string(kez::utils::ToUtf8(text).c_str()));
    const pugi::xml_node application = document.child("NKEZXML").child("KEZApplication");
    using Names = std::vector<std::string>;
    // The names are compared as a list, so a section that is added, left out or moved fails here
    // even if reading would still find it.
    EXPECT_EQ(ChildNames(application), (Names{"SourceServer", "DestinationServers", "Options", "DeployListSearch",
                                              "DeployListFiles", "DeployListDifferences"}));
    EXPECT_EQ(ChildNames(application.child("DestinationServers").child("ServerInfo")),
              (Names{"Namingservice", "ServerName", "User", "Port", "SessionPriority", "DeployTargetUUID",
                     "DeployTargetAlternatePath", "DeployTargetDoCreatePathIfNotExist"}));
    const pugi::xml_node options = application.child("Options");
    // IncludeList stands right behind its flag, while UseExcludeList is followed by no list, as
    // its list was empty.
    EXPECT_EQ(ChildNames(options),
              (Names{"DeployMode", "CopyBehaviour", "CopyMode", "OverwriteExistingObjects",
                     "OverwriteExistingReferences", "KeepOriginalOwner", "DoDelete", "SynchSystemData",
                     "SynchTavikData", "IncludeSubFolders", "UseIncludeList", "IncludeList", "UseExcludeList",
                     "OverwriteCreationDate", "OverwriteModificationDate"}));
    EXPECT_STREQ(options.child_value("UseExcludeList"), "0");
    // Unsigned 32-bit numbers go out as the signed number with the same bits, so 4294967295 is
    // written as -1.
    EXPECT_STREQ(options.child_value("SynchSystemData"), "-1");
    EXPECT_EQ(ChildNames(options.child("IncludeList")), (Names{"FileType", "FileType"}));
    // The types were given as 5 and 3; the set sorts them, and they are written in that order.
    EXPECT_STREQ(options.child("IncludeList").first_child().child_value(), "3");
    EXPECT_STREQ(options.child("IncludeList").last_child().child_value(), "5");
    EXPECT_EQ(ChildNames(application.child("DeployListSearch").child("SearchEntry")),
              (Names{"Rights",       "UseRights",  "FileType",      "LinkType",   "Owner",        "Modifier",
                     "CheckedOutBy", "GroupIDs",   "Attribute",     "Name",       "CreatedFrom",  "CreatedTo",
                     "ModifiedFrom", "ModifiedTo", "FileSizeFrom",  "FileSizeTo", "KeywordAndOr", "KeywordEntrys",
                     "UIDAndOr",     "FolderId",   "UseSubFolders", "UUIDEntrys"}));
    EXPECT_EQ(ChildNames(application.child("DeployListDifferences").child("DifferencesEntry")),
              (Names{"DeleteMissingFilesOnMasterFromSlave", "IgnoreDifferentSizeBecauseOfHistoryOnly"}));

    // Empty lists still give their sections.
    const std::wstring empty = Write(CVXMLDeployTaskCommand());
    // There are two forms for nothing: a section without entries is a single self-closing tag,
    // while an empty text such as the target path above keeps an opening and a closing tag.
    EXPECT_NE(empty.find(L"\t\t<DestinationServers />\n"), std::wstring::npos);
    EXPECT_NE(empty.find(L"\t\t<DeployListSearch />\n"), std::wstring::npos);
    EXPECT_NE(empty.find(L"\t\t<DeployListFiles />\n"), std::wstring::npos);
}

// Takes the command by value and gives the changed copy back, so calls can be nested. The
// innermost call adds its target first.
CVXMLDeployTaskCommand WithTarget(CVXMLDeployTaskCommand command, const wchar_t* name, const CUUID& uuid,
                                  const wchar_t* path)
{
    command.DestinationServers.emplace_back(SDeployTaskServerInfo{L"ns-" + std::wstring(name), name, 2, 19100, 1}, uuid,
                                            path, true);
    return command;
}

TEST(VXMLDeployTaskCommandIOTest, RoundTripsEveryKindAndOption)
{
    using Edit = std::function<void(CVXMLDeployTaskCommand&)>;
    struct Case
    {
        const char* name;
        Edit edit;
    };
    // Each row edits a fresh command and has to come back equal after writing and reading. States
    // that do not survive belong in the normalising test below, not here.
    const std::vector<Case> cases = {
        {"Default", [](CVXMLDeployTaskCommand&) {}},
        {"FileBasedFiles",
         [](CVXMLDeployTaskCommand& c) {
             c.SourceServer = {L"host.example", L"Main", 12, 19100, 1};
             c = WithTarget(c, L"A", CUUID(), L"");
             c.DeployListFiles = {{3, kFolder}, {7, kProject}};
         }},
        {"FolderUnderTarget",
         [](CVXMLDeployTaskCommand& c) {
             c.Options.CopyMode = SDeployTaskOptions::CopyModeRebuildStructureUnderTargetFolder;
             c = WithTarget(c, L"A", kFolder, L"/Media/Incoming");
             c.DeployListFiles = {{1, kProject}};
         }},
        {"CopyToTargetFolderOnly",
         [](CVXMLDeployTaskCommand& c) {
             c.Options.CopyMode = SDeployTaskOptions::CopyModeCopyToTargetFolderOnly;
             c = WithTarget(c, L"A", kFolder, L"/x");
         }},
        {"ThreeTargetsInOrder",
         [](CVXMLDeployTaskCommand& c) {
             c.Options.CopyBehaviour = SDeployTaskOptions::ProcessingSequenceServersFiles;
             // The innermost call runs first, so the targets are C, A, B. They are out of
             // alphabetical order on purpose of the check: a sorted list would not compare equal.
             c = WithTarget(WithTarget(WithTarget(c, L"C", kFolder, L"/c"), L"A", kProject, L""), L"B", CUUID(), L"/b");
         }},
        {"FilesThenServers",
         [](CVXMLDeployTaskCommand& c) {
             c.Options.CopyBehaviour = SDeployTaskOptions::ProcessingSequenceFilesServers;
         }},
        {"SearchBased",
         [](CVXMLDeployTaskCommand& c) {
             c.Options.DeployMode = SDeployTaskOptions::DeployModeSearchBased;
             // Puts the fields at their limits, such as both ends of the signed 32-bit range,
             // 65535 and 4294967295, which goes through the text as -1. The texts hold an
             // ampersand, angle brackets and both kinds of quotes to test the escaping, and the
             // last one is given as UTF-8 bytes.
             c.DeployListSearch.emplace_back(
                 L"$freetext$AddOnOnly$blue <sky> & \"sea\"", 70, -86400, -3600,
                 std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), true, 65535, 2, 3,
                 kFolder, false, 4294967295u, 100, true, 0x8001, std::vector<std::wstring>{L"r\u00F6t", L"'q'", L""},
                 true, std::vector<CUUID>{kProject, kFolder}, true, 4294967295u, "<Add on=\"x\">\xC3\xA9</Add>");
             // A second entry with nothing set checks that the first one's values do not carry
             // over and that an entry's defaults survive as well.
             c.DeployListSearch.emplace_back();
         }},
        {"Realtime",
         [](CVXMLDeployTaskCommand& c) {
             c.Options.DeployMode = SDeployTaskOptions::DeployModeRealtime;
             c.Options.DoDelete = true;
             c.Options.SynchSystemData = 0xFE;
             c.DeployListFiles = {{1, kFolder}};
         }},
        {"TavikSync",
         [](CVXMLDeployTaskCommand& c) {
             c.Options.SynchTavikData = 1;
             c.Options.SynchSystemData = 0x01;
         }},
        {"UnknownModeKept",
         [](CVXMLDeployTaskCommand& c) { c.Options.DeployMode = static_cast<SDeployTaskOptions::EDeployMode>(7); }},
        {"AllFlagsFlipped",
         [](CVXMLDeployTaskCommand& c) {
             SDeployTaskOptions& o = c.Options;
             o.OverwriteExistingObjects = o.OverwriteExistingReferences = o.KeepOriginalOwner = o.IncludeSubFolders =
                 false;
             o.OverwriteCreationDate = o.OverwriteModificationDate = true;
             c.DeployListDifferences = {true, true};
         }},
        {"TypeLists",
         [](CVXMLDeployTaskCommand& c) {
             c.Options.UseIncludeList = c.Options.UseExcludeList = true;
             c.Options.IncludeList = {5, 3, -7};
             c.Options.ExcludeList = {std::numeric_limits<std::int32_t>::max()};
         }},
        {"Extremes",
         [](CVXMLDeployTaskCommand& c) {
             // The largest user number is written as -1 and has to come back as 4294967295, while
             // the port stays 65535.
             c.SourceServer = {L"", L"", 4294967295u, 65535, 0};
             c.Options.SynchSystemData = 4294967295u;
             c.DeployListFiles = {{65535, CUUID()}};
         }},
        {"WideTexts",
         [](CVXMLDeployTaskCommand& c) {
             // The last character, U+1F600, lies beyond 16 bits and takes four bytes in UTF-8, so
             // the conversion is tested past the common range, together with characters that need
             // escaping.
             c.SourceServer.ServerName = L"\u6771\u4EAC & <Osaka> \U0001F600";
             c = WithTarget(c, L"\u00C4", kFolder, L"/\u00FCber/\"a\"/'b'");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVXMLDeployTaskCommand command;
        c.edit(command);
        const std::wstring text = Write(command);
        CVXMLDeployTaskCommandIO io(text);
        CVXMLDeployTaskCommand expected = command;
        // The version comes from the text, where Write puts a 1, and not from the command that was
        // edited.
        expected.SetVersion(1);
        EXPECT_EQ(io.GetCommand(), expected) << testing::PrintToString(text);
        io.Write();
        // Writing again what was read catches a difference that comparing the commands would miss,
        // such as another order or another form of a number.
        EXPECT_EQ(io.GetText(), text) << "writing what was read gives the same text";
    }
}

TEST(VXMLDeployTaskCommandIOTest, RoundTripNormalisesWhatTheTextCannotCarry)
{
    struct Case
    {
        const char* name;
        std::function<void(CVXMLDeployTaskCommand&)> edit;
        std::function<void(CVXMLDeployTaskCommand&)> expect;
    };
    // The first function sets up a state, and the second turns a copy of it into what comes back.
    // A flag with an empty list is written as 0, and a list without its flag is not written. Text
    // of nothing but blanks reads as empty, and a carriage return with line feed comes back as the
    // line feed alone.
    const std::vector<Case> cases = {
        {"EmptyIncludeList", [](CVXMLDeployTaskCommand& c) { c.Options.UseIncludeList = true; },
         [](CVXMLDeployTaskCommand& c) { c.Options.UseIncludeList = false; }},
        {"EmptyExcludeList", [](CVXMLDeployTaskCommand& c) { c.Options.UseExcludeList = true; },
         [](CVXMLDeployTaskCommand& c) { c.Options.UseExcludeList = false; }},
        {"UnusedListNotWritten", [](CVXMLDeployTaskCommand& c) { c.Options.IncludeList = {4}; },
         [](CVXMLDeployTaskCommand& c) { c.Options.IncludeList.clear(); }},
        {"CreateFlagWithoutPath",
         [](CVXMLDeployTaskCommand& c) {
             // The server is added empty and the flag set afterwards, so it stands without a path.
             // Reading takes the flag only along with a path, hence the false below.
             c.DestinationServers.emplace_back();
             c.DestinationServers[0].DeployTargetDoCreatePathIfNotExist = true;
         },
         [](CVXMLDeployTaskCommand& c) { c.DestinationServers[0].DeployTargetDoCreatePathIfNotExist = false; }},
        {"BlankText", [](CVXMLDeployTaskCommand& c) { c.SourceServer.ServerName = L" "; },
         [](CVXMLDeployTaskCommand& c) { c.SourceServer.ServerName.clear(); }},
        {"CarriageReturn", [](CVXMLDeployTaskCommand& c) { c.SourceServer.ServerName = L"a\r\nb"; },
         [](CVXMLDeployTaskCommand& c) { c.SourceServer.ServerName = L"a\nb"; }},
        // Attribute values are written with their white space escaped, so it survives.
        {"TabInAttribute",
         [](CVXMLDeployTaskCommand& c) {
             // A keyword is stored in an attribute, while the server name above is the text of an
             // element. The same carriage return that is lost there has to stay here.
             c.DeployListSearch.emplace_back();
             c.DeployListSearch[0].KeywordEntrys = {L"a\tb\r\n"};
         },
         [](CVXMLDeployTaskCommand&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVXMLDeployTaskCommand command;
        c.edit(command);
        // Starts from the edited command, so the second function has to name only what changes;
        // the rest is still checked to be equal.
        CVXMLDeployTaskCommand expected = command;
        c.expect(expected);
        expected.SetVersion(1);
        EXPECT_EQ(Read(Write(command)), expected);
    }
}

// A command with one value put into the element path given, such as "Options/DeployMode".
std::wstring WithValue(const std::wstring& path, const std::wstring& value)
{
    std::vector<std::wstring> names;
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find(L'/', start);
        // For the last name slash is npos, and the length asked for is then longer than what is
        // left, so substr gives the rest of the path.
        names.push_back(path.substr(start, slash - start));
        if (slash == std::wstring::npos)
            break;
        start = slash + 1;
    }
    std::wstring open;
    std::wstring close;
    for (std::size_t i = 0; i < names.size(); ++i) {
        open += L"<" + names[i] + L">";
        // Closing tags are put in front of those collected so far and thus come out in reverse
        // order: for "Options/DeployMode", DeployMode closes before Options.
        close = L"</" + names[i] + L">" + close;
    }
    return Command(open + value + close);
}

TEST(VXMLDeployTaskCommandIOTest, RefusesNumbersTheirFieldCannotTake)
{
    struct Case
    {
        const wchar_t* path;
        const wchar_t* value;
    };
    // Rows are either no whole number to their end or just outside their field. DeployMode takes
    // -2147483648 to 4294967295 and so fails at one step beyond either end; a flag is signed and
    // fails at 2147483648; Port fails at 65536. Unlike User, the Owner of a search entry does not
    // take -1. Hexadecimal, fractions, words such as "true" and a sign without digits are refused
    // as well.
    const std::vector<Case> refused = {
        {L"Options/DeployMode", L"search"},
        {L"Options/DeployMode", L" \t1x"},
        {L"Options/DeployMode", L"0x10"},
        {L"Options/DeployMode", L"1.5"},
        {L"Options/DeployMode", L"4294967296"},
        {L"Options/DeployMode", L"-2147483649"},
        {L"Options/DeployMode", L"99999999999999999999"},
        {L"Options/DeployMode", L"+-1"},
        {L"Options/DeployMode", L"+"},
        {L"Options/DoDelete", L"yes"},
        {L"Options/DoDelete", L"2147483648"},
        {L"SourceServer/ServerInfo/Port", L"-32769"},
        {L"SourceServer/ServerInfo/Port", L"65536"},
        {L"DestinationServers/ServerInfo/SessionPriority", L"4294967296"},
        {L"DeployListSearch/SearchEntry/FileType", L"65536"},
        {L"DeployListSearch/SearchEntry/Owner", L"-1"},
        {L"DeployListSearch/SearchEntry/CreatedFrom", L"2147483648"},
        {L"DeployListSearch/SearchEntry/ModifiedTo", L"-2147483649"},
        {L"DeployListSearch/SearchEntry/UseSubFolders", L"1x"},
        {L"DeployListDifferences/DifferencesEntry/DeleteMissingFilesOnMasterFromSlave", L"true"},
        {L"Options/IncludeList/FileType", L"9x"},
        {L"Options/IncludeList/FileType", L"2147483648"},
        {L"DeployListFiles", L"<DS t=\"70000\"/>"},
        {L"DeployListFiles", L"<DS t=\"0x10\"/>"},
        {L"DeployListFiles", L"<DS t=\"-1\"/>"},
        {L"DeployListFiles", L"<DS t=\" 7z\"/>"},
    };
    CVXMLDeployTaskCommand held;
    held.SourceServer.ServerName = L"kept";
    for (const Case& c : refused) {
        std::wstring text = WithValue(c.path, c.value);
        // An include list is read only if its flag is set. The text from WithValue has no flag, so
        // the bad entry would go unnoticed; this one sets it.
        if (std::wstring(c.path).find(L"IncludeList") != std::wstring::npos)
            text = Command(L"<Options><UseIncludeList>1</UseIncludeList><IncludeList><FileType>" +
                           std::wstring(c.value) + L"</FileType></IncludeList></Options>");
        SCOPED_TRACE(testing::PrintToString(text));
        CVXMLDeployTaskCommandIO io(text, held);
        EXPECT_FALSE(io.GetCommand().IsValid());
        EXPECT_FALSE(CVXMLDeployTaskCommandIO::IsDeployTaskCommand(text));
        const std::wstring& reason = io.GetCommand().GetInvalidReason();
        const std::wstring path = c.path;
        // The reason names the element, which is the last part of the path. For entries in the
        // file list the number sits in the attribute t, and that is named instead.
        const std::wstring field =
            std::wstring(c.path) == L"DeployListFiles" ? L"t" : path.substr(path.rfind(L'/') + 1);
        EXPECT_NE(reason.find(L"'" + field + L"'"), std::wstring::npos) << testing::PrintToString(reason);
        EXPECT_NE(reason.find(L"no whole number"), std::wstring::npos) << testing::PrintToString(reason);
        EXPECT_EQ(io.GetCommand().SourceServer.ServerName, L"kept") << "a refused command changes nothing";
        EXPECT_EQ(io.GetText(), text);
    }

    // The counterpart of the rows above, mostly with the last value that still fits. The same
    // -32769 that Port refuses is taken by SynchSystemData, which has 32 bits.
    const std::vector<Case> accepted = {
        {L"SourceServer/ServerInfo/Port", L"65535"},
        {L"SourceServer/ServerInfo/User", L"4294967295"},
        // Unsigned 32-bit numbers are written as their signed value: read back modulo 2^32.
        {L"SourceServer/ServerInfo/User", L"-1"},
        {L"Options/DeployMode", L"-1"},
        {L"Options/SynchSystemData", L"-32769"},
        {L"DeployListSearch/SearchEntry/FileSizeTo", L"-2147483648"},
        {L"DeployListSearch/SearchEntry/CreatedFrom", L"-2147483648"},
        {L"DeployListSearch/SearchEntry/Rights", L"65535"},
        {L"Options/DoDelete", L"-1"},
        {L"DeployListFiles", L"<DS t=\"65535\"/>"},
    };
    for (const Case& c : accepted) {
        const std::wstring text = WithValue(c.path, c.value);
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_TRUE(CVXMLDeployTaskCommandIO(text).GetCommand().IsValid());
    }
}

TEST(VXMLDeployTaskCommandIOTest, RefusesReferencesToCharactersNoTextCanHold)
{
    // Zero in both spellings, a surrogate, the first number past the last Unicode character, and
    // 4294967297, which is 2^32 + 1: added up in 32 bits it would wrap to 1 and pass as a harmless
    // character.
    for (const wchar_t* reference : {L"&#0;", L"&#x0;", L"&#xD800;", L"&#x110000;", L"&#4294967297;"}) {
        // Tried in the text of an element and in an attribute value, as a check on just one of
        // them would let the other through.
        for (const std::wstring& text :
             {WithValue(L"SourceServer/ServerInfo/ServerName", std::wstring(L"a") + reference + L"b"),
              WithValue(L"DeployListSearch/SearchEntry/KeywordEntrys",
                        std::wstring(L"<Keyword KeywordName=\"") + reference + L"\"/>")}) {
            SCOPED_TRACE(testing::PrintToString(text));
            const CVXMLDeployTaskCommandIO io(text);
            EXPECT_FALSE(io.GetCommand().IsValid());
            EXPECT_NE(io.GetCommand().GetInvalidReason().find(L"character reference"), std::wstring::npos);
        }
    }
    // The lowest and highest characters that are still accepted, next to the refused 0 and
    // 0x110000.
    const CVXMLDeployTaskCommandIO io(WithValue(L"SourceServer/ServerInfo/ServerName", L"a&#1;b&#x10FFFF;"));
    ASSERT_TRUE(io.GetCommand().IsValid());
    // The literal is split because b is a hexadecimal digit: written in one piece, the escape
    // would take it in and give the character 0x1B.
    EXPECT_EQ(io.GetCommand().SourceServer.ServerName, L"a\x01"
                                                       L"b\U0010FFFF");
}

TEST(VXMLDeployTaskCommandIOTest, RefusesMarkupWhereATextBelongs)
{
    struct Case
    {
        const wchar_t* path;
        const wchar_t* value;
    };
    // A child element is refused before, behind and around the text, even where a usable number
    // stands beside it, and also where there is no text at all. Markup meant as the value of
    // Attribute has to be escaped or put in CDATA.
    const std::vector<Case> refused = {
        {L"Options/DeployMode", L"<x/>1"},
        {L"Options/DeployMode", L"1<x/>"},
        {L"Options/DoDelete", L"<b>1</b>"},
        {L"SourceServer/ServerInfo/ServerName", L"<b>main</b>"},
        {L"SourceServer/ServerInfo/Port", L"<p/>"},
        {L"DestinationServers/ServerInfo/DeployTargetUUID", L"<u>49DEE533-C6FB-4837-9841B0BF403E0C89</u>"},
        {L"DestinationServers/ServerInfo/DeployTargetAlternatePath", L"/in<x/>"},
        {L"DeployListSearch/SearchEntry/Name", L"<n/>"},
        {L"DeployListSearch/SearchEntry/Attribute", L"<Add on=\"x\">v</Add>"},
        {L"Options/IncludeList/FileType", L"<x/>4"},
    };
    for (const Case& c : refused) {
        // Built with the flag set, as in the test of refused numbers, since the entry is not read
        // without it.
        std::wstring text = WithValue(c.path, c.value);
        if (std::wstring(c.path).find(L"IncludeList") != std::wstring::npos)
            text = Command(L"<Options><UseIncludeList>1</UseIncludeList><IncludeList><FileType>" +
                           std::wstring(c.value) + L"</FileType></IncludeList></Options>");
        SCOPED_TRACE(testing::PrintToString(text));
        const CVXMLDeployTaskCommandIO io(text);
        EXPECT_FALSE(io.GetCommand().IsValid());
        const std::wstring path = c.path;
        EXPECT_NE(io.GetCommand().GetInvalidReason().find(L"'" + path.substr(path.rfind(L'/') + 1) +
                                                          L"' holds markup instead of text"),
                  std::wstring::npos)
            << testing::PrintToString(io.GetCommand().GetInvalidReason());
    }

    // Text in pieces, in CDATA, around comments and processing instructions reads whole.
    const CVXMLDeployTaskCommand command = Read(
        Command(L"<SourceServer><ServerInfo><ServerName>a<!-- c -->b<![CDATA[<c>]]><?pi x?>d</ServerName>"
                L"<Port><!-- p -->19<!-- q -->100</Port></ServerInfo></SourceServer>"
                L"<DeployListSearch><SearchEntry><Attribute><![CDATA[<Add on=\"x\">v</Add>]]></Attribute></SearchEntry>"
                L"</DeployListSearch>"));
    ASSERT_TRUE(command.IsValid()) << testing::PrintToString(command.GetInvalidReason());
    // The pieces are joined in order: a, b, the CDATA content with its angle brackets, and d. The
    // port is put together in the same way, 19 and 100 giving 19100.
    EXPECT_EQ(command.SourceServer.ServerName, L"ab<c>d");
    EXPECT_EQ(command.SourceServer.Port, 19100u);
    EXPECT_EQ(command.DeployListSearch.at(0).Attribute, "<Add on=\"x\">v</Add>");
}

TEST(VXMLDeployTaskCommandIOTest, ListsBeyondTheCapRefuseTheCommand)
{
    struct Case
    {
        const wchar_t* before;
        const wchar_t* entry;
        const wchar_t* after;
    };
    // Each row has the text before the list, one smallest entry to repeat, and the text behind it.
    // The FileType entries are empty and would add nothing to the set, yet they are refused too:
    // the elements are counted, not the values kept.
    const std::vector<Case> cases = {
        {L"<DeployListFiles>", L"<DS/>", L"</DeployListFiles>"},
        {L"<DestinationServers>", L"<ServerInfo/>", L"</DestinationServers>"},
        {L"<DeployListSearch>", L"<SearchEntry/>", L"</DeployListSearch>"},
        {L"<DeployListSearch><SearchEntry><KeywordEntrys>", L"<Keyword/>",
         L"</KeywordEntrys></SearchEntry></DeployListSearch>"},
        {L"<DeployListSearch><SearchEntry><UUIDEntrys>", L"<UUID/>", L"</UUIDEntrys></SearchEntry></DeployListSearch>"},
        {L"<Options><UseIncludeList>1</UseIncludeList><IncludeList>", L"<FileType/>", L"</IncludeList></Options>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.entry)));
        std::wstring list;
        const std::wstring entry = c.entry;
        // The loop runs up to and including the cap, which makes one entry too many. Even the
        // longest entry, SearchEntry with 14 characters, gives about 14 million in all and stays
        // below the 16 MiB allowed for a text; a longer one could bring the refusal for size
        // instead of the one tested here.
        list.reserve(entry.size() * (CVXMLDeployTaskCommandIO::kMaxListEntries + 1));
        for (std::size_t i = 0; i <= CVXMLDeployTaskCommandIO::kMaxListEntries; ++i)
            list += entry;
        CVXMLDeployTaskCommand held;
        held.DeployListFiles = {{4, kFolder}};
        const CVXMLDeployTaskCommandIO io(Command(c.before + list + c.after), held);
        EXPECT_FALSE(io.GetCommand().IsValid()) << "no part of the list is taken for the whole";
        // The number is part of the message, so a change of kMaxListEntries has to be made here as
        // well.
        EXPECT_NE(io.GetCommand().GetInvalidReason().find(L"more than 1000000"), std::wstring::npos)
            << testing::PrintToString(io.GetCommand().GetInvalidReason());
        EXPECT_EQ(io.GetCommand().DeployListFiles, held.DeployListFiles);
    }

    // A list of as many entries as the cap reads in full.
    std::wstring files;
    // Stops one entry short of the loop above, at exactly the cap, to show that the limit itself
    // is still allowed.
    for (std::size_t i = 0; i < CVXMLDeployTaskCommandIO::kMaxListEntries; ++i)
        files += L"<DS/>";
    const CVXMLDeployTaskCommandIO full(Command(L"<DeployListFiles>" + files + L"</DeployListFiles>"));
    ASSERT_TRUE(full.GetCommand().IsValid());
    EXPECT_EQ(full.GetCommand().DeployListFiles.size(), CVXMLDeployTaskCommandIO::kMaxListEntries);
}

TEST(VXMLDeployTaskCommandIOTest, OversizedTextIsNotParsed)
{
    // Four UTF-8 bytes a character: the UTF-8 text passes the cap while the wide one does not.
    const std::wstring wide(CVXMLDeployTaskCommandIO::kMaxTextBytes / 4, L'\U0001F600');
    // A quarter of the cap in characters, at four bytes each, reaches the cap by itself, and the
    // elements around it take the text over.
    const std::wstring text = Command(Options(L"1") + L"<n>" + wide + L"</n>");
    // Guards the test itself: if the wide text were as long as the cap, a check that counts
    // characters instead of bytes would refuse it too.
    ASSERT_LT(text.size(), CVXMLDeployTaskCommandIO::kMaxTextBytes);
    EXPECT_FALSE(CVXMLDeployTaskCommandIO(text).GetCommand().IsValid());
    EXPECT_NE(CVXMLDeployTaskCommandIO(text).GetCommand().GetInvalidReason().find(L"larger than 16 MiB"),
              std::wstring::npos);

    // Commands of the size that took seconds and gigabytes are no longer parsed.
    const std::wstring fifty = Command(Options(L"1") + L"<n>" + std::wstring(50 * 1000 * 1000, L'x') + L"</n>");
    // Well beyond the cap, with characters of one byte, so the plain length is enough for the
    // refusal.
    EXPECT_FALSE(CVXMLDeployTaskCommandIO(fifty).GetCommand().IsValid());
    // Just below the cap: the elements around the filling take fewer than the 400 characters left
    // free. The element holding it is none the reader knows, and it does not make the command
    // invalid.
    const std::wstring sixteen =
        Command(Options(L"1") + L"<n>" + std::wstring(CVXMLDeployTaskCommandIO::kMaxTextBytes - 400, L'x') + L"</n>");
    EXPECT_TRUE(CVXMLDeployTaskCommandIO(sixteen).GetCommand().IsValid());

    // The command in front is complete and good, and only blanks follow. It is refused all the
    // same, because the size is that of the whole text and not of the part that matters.
    const std::wstring blanks(CVXMLDeployTaskCommandIO::kMaxTextBytes + 1, L' ');
    EXPECT_FALSE(CVXMLDeployTaskCommandIO(Command(Options(L"1")) + blanks).GetCommand().IsValid());
    // The character used for the first text is accepted when it stands alone, so that refusal came
    // from the size and not from the character.
    EXPECT_TRUE(CVXMLDeployTaskCommandIO(Command(Options(L"1") + L"<n>\U0001F600</n>")).GetCommand().IsValid());
}

} // namespace
