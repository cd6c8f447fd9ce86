// The server task commands: their XML texts, reading them back, and telling them apart.

#include "base/utilities/VCleanupTaskCommands.h"
#include "base/utilities/VEmailerTaskCommand.h"
#include "base/utilities/VJournalBackupTaskCommand.h"
#include "base/utilities/VStartShutdownTaskCommand.h"
#include "base/utilities/VTaskCommandReader.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace NVCommands;

// The identifier text is grouped 8-4-4-16, as is the null identifier in the default journal backup
// text. Identifiers writes it out through ToString and expects an equal value after reading.
const CUUID kId("49DEE533-C6FB-4837-9841B0BF403E0C89");

// A document with one section of the given function and application version.
std::string Section(const std::string& function, const std::string& version, const std::string& dataAttributes,
                    const std::string& values)
{
    // Nothing is escaped or spaced here. dataAttributes must bring its own leading blank, because
    // it is joined straight to the tag name, and values may hold raw markup, which the CDATA,
    // nested element and entity cases rely on.
    return "<KEZApplication main=\"KezDbTerminal\" func=\"" + function + "\" version=\"" + version +
           "\"><ApplicationData" + dataAttributes + ">" + values + "</ApplicationData></KEZApplication>";
}

// Sections stay in the order they are passed, which the tests with two sections depend on. Root
// version 1 is what the commands accept; a test passes another one to get a text that is refused.
std::string Document(const std::string& sections, const std::string& rootVersion = "1")
{
    return "<?xml version=\"1.0\"?><NKEZXML version=\"" + rootVersion + "\">" + sections + "</NKEZXML>";
}

// Writes a command, reads its text back as a command and through the reader, and copies it.
template <typename Command, typename Values, typename Set, typename Expect>
void ExpectRoundTrips(const std::vector<Values>& cases, Set set, Expect expect, Command (CVTaskCommandReader::*get)())
{
    // The index goes into the trace, so a failure inside the shared lambdas still names its case.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "case " << i);
        // A fresh command for every case keeps a value of the previous case from hiding a setter
        // that stores nothing.
        Command command;
        set(command, cases[i]);
        // The text must come from GetXML, which merges the fields into the document. The source
        // kept by the holder does not show what was set.
        const std::string text = command.GetXML();
        const Command reread(text);
        expect(reread, cases[i]);
        // The reader gets only the text, so it has to find the kind by itself before its getter
        // can give the same values as the direct reading above.
        CVTaskCommandReader reader(text);
        EXPECT_EQ(reader.GetKind(), Command::kKind);
        // The getter arrives as a pointer to a non-const member, hence the non-const reader and
        // the brackets around the call.
        expect((reader.*get)(), cases[i]);
        // A copy parses the text anew and stores its fields into it again: the same text.
        Command copy(reread);
        EXPECT_EQ(copy.GetXML(), text);
    }
}

TEST(VTaskCommandBase, KindsAndTheirNames)
{
    // The position in this list is the kind number: 0 is the e-mailer and 5 the change-log
    // cleanup. The numbers expected from the reader further down follow the same order, so moving
    // a name here means changing them too.
    const std::vector<const char*> names = {"razEmailer",
                                            "razJournalBackup",
                                            "razStartShutdown",
                                            "razCleanupExpired",
                                            "razCleanupTavikDataelements",
                                            "razCleanupTavikChangelog"};
    // The loop indexes names by kind, so a kind added to kKindCount needs its name in the list as
    // well.
    for (std::int32_t kind = 0; kind < CVTaskCommandBase::kKindCount; ++kind) {
        EXPECT_STREQ(CVTaskCommandBase::GetFunctionName(kind), names[kind]);
        // Kind 2, the start-shutdown, is the one with application version 2. Its texts are
        // recognised only with that version, and the other kinds only with version 1.
        EXPECT_EQ(CVTaskCommandBase::GetKindApplicationVersion(kind), kind == 2 ? 2u : 1u);
    }
    // -1 lies just below the first kind and 6 just past the last. Such numbers give an empty name,
    // not a null pointer, which EXPECT_STREQ would tell apart, and application version 0, which no
    // kind has.
    for (std::int32_t kind : {-1, 6, CVTaskCommandBase::kUnknownKind}) {
        EXPECT_STREQ(CVTaskCommandBase::GetFunctionName(kind), "");
        EXPECT_EQ(CVTaskCommandBase::GetKindApplicationVersion(kind), 0u);
    }
    EXPECT_STREQ(GetEmailerResultText(EEmailerResult::LogFileOpenFailed), "LogFileOpenFailed");
    // A number without an enumerator gives the empty text, so callers can print the result without
    // checking for null.
    EXPECT_STREQ(GetEmailerResultText(static_cast<EEmailerResult>(5)), "");
    EXPECT_STREQ(GetJournalBackupResultText(EJournalBackupResult::NodeNKEZXMLNotFound), "NodeNKEZXMLNotFound");
    EXPECT_STREQ(GetJournalBackupResultText(EJournalBackupResult::NotImplemented), "NotImplemented");
    EXPECT_STREQ(GetJournalBackupResultText(static_cast<EJournalBackupResult>(-1)), "");
}

TEST(VTaskCommandBase, DefaultTexts)
{
    CVCleanupExpiredTaskCommand expired;
    // The comparison is exact down to tabs, the blank before the slash and the final line end, so
    // a change in how documents are written fails here first. This section has no child elements,
    // and its data element therefore closes itself.
    EXPECT_EQ(expired.GetXML(), "<?xml version=\"1.0\"?>\n"
                                "<NKEZXML version=\"1\">\n"
                                "\t<KEZApplication main=\"KezDbTerminal\" func=\"razCleanupExpired\" version=\"1\">\n"
                                "\t\t<ApplicationData info=\"0\" />\n"
                                "\t</KEZApplication>\n"
                                "</NKEZXML>\n");

    CVStartShutdownTaskCommand shutdown;
    // An element that has had a field stored into it is written with an opening and a closing tag
    // even when the field is empty, as Message shows. The untouched skeleton has the self-closed
    // form, which the last check of this test looks for.
    EXPECT_EQ(shutdown.GetXML(), "<?xml version=\"1.0\"?>\n"
                                 "<NKEZXML version=\"1\">\n"
                                 "\t<KEZApplication main=\"KezDbTerminal\" func=\"razStartShutdown\" version=\"2\">\n"
                                 "\t\t<ApplicationData info=\"0\">\n"
                                 "\t\t\t<Message></Message>\n"
                                 "\t\t\t<MessageStart>0</MessageStart>\n"
                                 "\t\t\t<MessageInterval>0</MessageInterval>\n"
                                 "\t\t\t<MessageAtLeast>0</MessageAtLeast>\n"
                                 "\t\t</ApplicationData>\n"
                                 "\t</KEZApplication>\n"
                                 "</NKEZXML>\n");

    CVJournalBackupTaskCommand backup;
    // The journal backup does not start from zeros throughout: info and FileMode are 1. Flags are
    // written as 0 or 1, and a null identifier is written out in zeros and not left empty.
    EXPECT_EQ(backup.GetXML(), "<?xml version=\"1.0\"?>\n"
                               "<NKEZXML version=\"1\">\n"
                               "\t<KEZApplication main=\"KezDbTerminal\" func=\"razJournalBackup\" version=\"1\">\n"
                               "\t\t<ApplicationData info=\"1\" sendmail=\"0\" deletefromserver=\"0\">\n"
                               "\t\t\t<StartDate>0</StartDate>\n"
                               "\t\t\t<EndDate>0</EndDate>\n"
                               "\t\t\t<FileName></FileName>\n"
                               "\t\t\t<FileMode>1</FileMode>\n"
                               "\t\t\t<ApplicationID>00000000-0000-0000-0000000000000000</ApplicationID>\n"
                               "\t\t</ApplicationData>\n"
                               "\t</KEZApplication>\n"
                               "</NKEZXML>\n");

    // The held text is the skeleton; GetXML leaves it as it was.
    EXPECT_EQ(shutdown.GetHolder().GetSource().find("<MessageStart>"), std::string::npos);
    // The self-closed element is still in the source after GetXML has run, so the stored fields
    // went into the parsed document and not back into the held text.
    EXPECT_NE(shutdown.GetHolder().GetSource().find("<MessageStart />"), std::string::npos);
}

TEST(VTaskCommandRoundTrip, StartShutdown)
{
    struct SValues
    {
        std::uint32_t info;
        std::wstring message;
        std::uint32_t start, interval, atLeast;
    };
    // The last case is the hard one for the message: blanks at both ends, markup characters, both
    // kinds of quotes, a line break, a tab and characters outside ASCII must survive the writing
    // and the reading. Its start value, UINT32_MAX, would not fit a signed 32-bit number.
    const std::vector<SValues> cases = {
        {0, L"Scheduled server shutdown in", 1800, 600, 300},
        {0, L"", 0, 0, 0},
        {7, L" <markup> & \"quotes\" 'too'\nsecond line\t\u00FC\u65E5\U0001F600 ", UINT32_MAX, 1, INT32_MAX},
    };
    // Only the command type is named; the value type and both lambdas are deduced from the
    // arguments. The values are set in the first lambda and compared in the second, so a new field
    // has to be added to both.
    ExpectRoundTrips<CVStartShutdownTaskCommand>(
        cases,
        [](CVStartShutdownTaskCommand& c, const SValues& v) {
            c.SetInfo(v.info);
            c.SetMessage(v.message);
            c.SetMessageStart(v.start);
            c.SetMessageInterval(v.interval);
            c.SetMessageAtLeast(v.atLeast);
        },
        [](const CVStartShutdownTaskCommand& c, const SValues& v) {
            EXPECT_EQ(c.GetInfo(), v.info);
            EXPECT_EQ(c.GetMessage(), v.message);
            EXPECT_EQ(c.GetMessageStart(), v.start);
            EXPECT_EQ(c.GetMessageInterval(), v.interval);
            EXPECT_EQ(c.GetMessageAtLeast(), v.atLeast);
        },
        &CVTaskCommandReader::GetStartShutdownTaskCommand);
}

TEST(VTaskCommandRoundTrip, Cleanups)
{
    // The cases are spelled out as a std::vector because the value type cannot be deduced from a
    // bare braced list.
    ExpectRoundTrips<CVCleanupExpiredTaskCommand>(
        std::vector<std::uint32_t>{0, 1, INT32_MAX},
        [](CVCleanupExpiredTaskCommand& c, std::uint32_t info) { c.SetInfo(info); },
        [](const CVCleanupExpiredTaskCommand& c, std::uint32_t info) { EXPECT_EQ(c.GetInfo(), info); },
        &CVTaskCommandReader::GetCleanupExpiredTaskCommand);

    // The four cases below go through the four combinations of the two flags, so exchanged
    // attributes or a flag that sticks would be noticed.
    struct SDataelements
    {
        std::uint32_t interval;
        bool library, integrity;
    };
    ExpectRoundTrips<CVCleanupTavikDataelementsTaskCommand>(
        std::vector<SDataelements>{
            {0, false, false}, {604800, true, false}, {86400, false, true}, {UINT32_MAX, true, true}},
        [](CVCleanupTavikDataelementsTaskCommand& c, const SDataelements& v) {
            c.SetExpirationInterval(v.interval);
            c.SetCleanupLibraryElements(v.library);
            c.SetIntegrityCleanup(v.integrity);
        },
        [](const CVCleanupTavikDataelementsTaskCommand& c, const SDataelements& v) {
            EXPECT_EQ(c.GetExpirationInterval(), v.interval);
            EXPECT_EQ(c.GetCleanupLibraryElements(), v.library);
            EXPECT_EQ(c.GetIntegrityCleanup(), v.integrity);
        },
        &CVTaskCommandReader::GetCleanupTavikDataelementsTaskCommand);

    // 2147483647 and 2147483648 stand on the two sides of the signed 32-bit limit. Both must come
    // back unchanged, which a detour through a signed number would not manage for the second.
    ExpectRoundTrips<CVCleanupTavikChangelogTaskCommand>(
        std::vector<std::uint32_t>{0, 604800, 2147483647, 2147483648u, UINT32_MAX},
        [](CVCleanupTavikChangelogTaskCommand& c, std::uint32_t interval) { c.SetExpirationInterval(interval); },
        [](const CVCleanupTavikChangelogTaskCommand& c, std::uint32_t interval) {
            EXPECT_EQ(c.GetExpirationInterval(), interval);
        },
        &CVTaskCommandReader::GetCleanupTavikChangelogTaskCommand);
}

TEST(VTaskCommandRoundTrip, EmailerAndJournalBackup)
{
    struct SMail
    {
        std::wstring from, to, header, body;
        // The alert level is 16 bits wide, and the cases use both ends of its range. What happens
        // to a larger number in a text is checked in ValueRules.
        std::int16_t alert;
        CUUID application;
        std::int32_t start, end;
    };
    // The dates are signed: INT32_MIN, -1 and INT32_MAX have to return as they are, without being
    // clamped at zero. The recipient list with its semicolon is carried as plain text.
    ExpectRoundTrips<CVEmailerTaskCommand>(
        std::vector<SMail>{{L"", L"", L"", L"", 0, CUUID(), 0, 0},
                           {L"qz@example.com", L"a@example.com; b@example.com", L"Alert <1> & more",
                            L"Line 1\nLine 2\t\u00E9", INT16_MIN, kId, INT32_MIN, INT32_MAX},
                           {L"x", L"y", L"z", L"\U0001F600", INT16_MAX, CUUID(5), -1, 1}},
        [](CVEmailerTaskCommand& c, const SMail& v) {
            c.SetFrom(v.from);
            c.SetTo(v.to);
            c.SetHeader(v.header);
            c.SetBody(v.body);
            c.SetAlertLevel(v.alert);
            c.SetApplicationID(v.application);
            c.SetStartDate(v.start);
            c.SetEndDate(v.end);
        },
        [](const CVEmailerTaskCommand& c, const SMail& v) {
            EXPECT_EQ(c.GetFrom(), v.from);
            EXPECT_EQ(c.GetTo(), v.to);
            EXPECT_EQ(c.GetHeader(), v.header);
            EXPECT_EQ(c.GetBody(), v.body);
            EXPECT_EQ(c.GetAlertLevel(), v.alert);
            EXPECT_EQ(c.GetApplicationID(), v.application);
            EXPECT_EQ(c.GetStartDate(), v.start);
            EXPECT_EQ(c.GetEndDate(), v.end);
        },
        &CVTaskCommandReader::GetEmailerTaskCommand);

    struct SBackup
    {
        std::uint32_t info;
        bool mail, remove;
        std::int32_t start, end;
        CUUID application;
        std::int32_t mode;
        std::wstring file;
    };
    // The file mode is not limited to particular values, as -7 comes back as -7. The first case
    // equals the defaults and the others move away from them, so a field that is never stored
    // fails in one of those.
    ExpectRoundTrips<CVJournalBackupTaskCommand>(
        std::vector<SBackup>{{1, false, false, 0, 0, CUUID(), 1, L""},
                             {0, true, true, 1700000000, 1800000000, kId, 2, L"/backups/journal \u00E4.xml"},
                             {3, false, true, INT32_MIN, -1, CUUID(9), -7, L"C:\\Journals\\a&b.xml"}},
        [](CVJournalBackupTaskCommand& c, const SBackup& v) {
            c.SetInfo(v.info);
            c.SetSendMail(v.mail);
            c.SetDeleteFromServer(v.remove);
            c.SetStartDate(v.start);
            c.SetEndDate(v.end);
            c.SetApplicationID(v.application);
            c.SetFileMode(v.mode);
            c.SetFileName(v.file);
        },
        [](const CVJournalBackupTaskCommand& c, const SBackup& v) {
            EXPECT_EQ(c.GetInfo(), v.info);
            EXPECT_EQ(c.GetSendMail(), v.mail);
            EXPECT_EQ(c.GetDeleteFromServer(), v.remove);
            EXPECT_EQ(c.GetStartDate(), v.start);
            EXPECT_EQ(c.GetEndDate(), v.end);
            EXPECT_EQ(c.GetApplicationID(), v.application);
            EXPECT_EQ(c.GetFileMode(), v.mode);
            EXPECT_EQ(c.GetFileName(), v.file);
        },
        &CVTaskCommandReader::GetJournalBackupTaskCommand);
}

TEST(VTaskCommandReader, RecognisesAStoredTextByItsKind)
{
    // The values differ from the defaults on purpose: 900 against 0 for MessageStart and 2 against
    // 1 for FileMode. The checks at the end can thus tell a value that was read from one that was
    // merely defaulted.
    const std::string shutdown = Section("razStartShutdown", "2", " info=\"0\"", "<MessageStart>900</MessageStart>");
    const std::string mail = Section("razEmailer", "1", " info=\"0\"", "<From>a</From>");
    const std::string backup = Section("razJournalBackup", "1", " info=\"1\"", "<FileMode>2</FileMode>");
    struct SCase
    {
        const char* what;
        std::string text;
        std::int32_t kind;
    };
    // With two known sections the lower kind number wins, not the earlier section: backup followed
    // by mail gives 0, and shutdown followed by backup gives 1. Versions may be written in
    // hexadecimal, while the function name must match in case. The cut of 12 characters takes the
    // closing root tag, which has 10, and two more from the tag before it, so the text is no
    // longer well formed and no kind is reported.
    const std::vector<SCase> cases = {
        {"empty", "", CVTaskCommandBase::kUnknownKind},
        {"no XML", "shutdown /now", CVTaskCommandBase::kUnknownKind},
        {"default e-mailer", CVEmailerTaskCommand().GetXML(), 0},
        {"default journal backup", CVJournalBackupTaskCommand().GetXML(), 1},
        {"default start-shutdown", CVStartShutdownTaskCommand().GetXML(), 2},
        {"default expired cleanup", CVCleanupExpiredTaskCommand().GetXML(), 3},
        {"default data-elements cleanup", CVCleanupTavikDataelementsTaskCommand().GetXML(), 4},
        {"default change-log cleanup", CVCleanupTavikChangelogTaskCommand().GetXML(), 5},
        {"start-shutdown of version 1", Document(Section("razStartShutdown", "1", "", "")),
         CVTaskCommandBase::kUnknownKind},
        {"e-mailer and journal backup", Document(backup + mail), 0},
        {"journal backup and start-shutdown", Document(shutdown + backup), 1},
        {"document version 2", Document(shutdown, "2"), CVTaskCommandBase::kUnknownKind},
        {"document version 0x1", Document(shutdown, "0x1"), 2},
        {"document version 0x2", Document(shutdown, "0x2"), CVTaskCommandBase::kUnknownKind},
        {"application version 0x2", Document(Section("razStartShutdown", "0x2", "", "")), 2},
        {"other main",
         "<NKEZXML version=\"1\"><KEZApplication main=\"KezDb\" func=\"razEmailer\" version=\"1\">"
         "<ApplicationData/></KEZApplication></NKEZXML>",
         CVTaskCommandBase::kUnknownKind},
        {"no ApplicationData",
         "<NKEZXML version=\"1\"><KEZApplication main=\"KezDbTerminal\" func=\"razEmailer\" "
         "version=\"1\"/></NKEZXML>",
         CVTaskCommandBase::kUnknownKind},
        {"cut short", Document(shutdown).substr(0, Document(shutdown).size() - 12), CVTaskCommandBase::kUnknownKind},
        {"function in other case", Document(Section("RazEmailer", "1", "", "")), CVTaskCommandBase::kUnknownKind},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each text gets its own reader, and an unusable one shows up as kUnknownKind, not as an
        // exception.
        EXPECT_EQ(CVTaskCommandReader(c.text).GetKind(), c.kind);
    }

    // A start-shutdown text of another application version is not read.
    EXPECT_EQ(CVStartShutdownTaskCommand(
                  Document(Section("razStartShutdown", "1", " info=\"3\"", "<MessageStart>900</MessageStart>")))
                  .GetMessageStart(),
              0u);

    // The detected kind is read from the text, the other kinds give their defaults.
    CVTaskCommandReader reader(Document(shutdown + backup));
    // Both sections are valid here, but the reader settles on kind 1, so the FileMode of 2 comes
    // from the text.
    EXPECT_EQ(reader.GetJournalBackupTaskCommand().GetFileMode(), 2);
    // The text does hold a start-shutdown section with 900. The getter still gives 0, because that
    // is not the detected kind.
    EXPECT_EQ(reader.GetStartShutdownTaskCommand().GetMessageStart(), 0u);
    EXPECT_EQ(reader.GetEmailerTaskCommand().GetFrom(), L"");
    CVTaskCommandReader shutdownReader(Document(shutdown));
    EXPECT_EQ(shutdownReader.GetStartShutdownTaskCommand().GetMessageStart(), 900u);
    // Defaults of the journal backup are 1 for both values, so the getter hands out a command in
    // its initial state, not one filled with zeros.
    EXPECT_EQ(shutdownReader.GetJournalBackupTaskCommand().GetFileMode(), 1);
    EXPECT_EQ(shutdownReader.GetJournalBackupTaskCommand().GetInfo(), 1u);
}

TEST(VTaskCommandReading, ValueRules)
{
    struct SCase
    {
        const char* what;
        std::string attributes;
        std::string values;
        std::uint32_t info;
        std::uint32_t interval;
        bool library, integrity;
    };
    // With both flags set and info 0, the cases using these attributes vary only the interval. The
    // flags serve as a control that a strange interval does not disturb its neighbours.
    const std::string both = " info=\"0\" cleanuplibraryelements=\"1\" integritycleanup=\"1\"";
    // A flag is true for any number other than zero, decimal or hexadecimal, so 0x0, an empty text
    // and letters are false. The interval and info are decimal only: reading stops at the first
    // character that does not fit, which makes 12 of 12abc and 0 of 0x10. -1 becomes UINT32_MAX,
    // and 99999999999 is held at UINT32_MAX; its low 32 bits would have been 1215752191. Only text
    // directly inside the element counts, CDATA included, so the nested 60 is not seen.
    const std::vector<SCase> cases = {
        {"flags 1 and 0x1", " cleanuplibraryelements=\"1\" integritycleanup=\"0x1\"", "", 0, 0, true, true},
        {"flags -5 after a blank and 0X10", " cleanuplibraryelements=\" -5\" integritycleanup=\"0X10\"", "", 0, 0, true,
         true},
        {"flags 0 and letters", " cleanuplibraryelements=\"0\" integritycleanup=\"yes\"", "", 0, 0, false, false},
        {"flags missing", "", "", 0, 0, false, false},
        {"flags 0x0 and empty", " cleanuplibraryelements=\"0x0\" integritycleanup=\"\"", "", 0, 0, false, false},
        {"digits then letters", both, "<ExpirationInterval>12abc</ExpirationInterval>", 0, 12, true, true},
        {"empty element", both, "<ExpirationInterval/>", 0, 0, true, true},
        {"missing element", both, "", 0, 0, true, true},
        {"blanks and a plus", both, "<ExpirationInterval> +7</ExpirationInterval>", 0, 7, true, true},
        {"no hexadecimal", both, "<ExpirationInterval>0x10</ExpirationInterval>", 0, 0, true, true},
        {"minus one", both, "<ExpirationInterval>-1</ExpirationInterval>", 0, UINT32_MAX, true, true},
        {"beyond 32 bits", both, "<ExpirationInterval>99999999999</ExpirationInterval>", 0, UINT32_MAX, true, true},
        {"CDATA text", both, "<ExpirationInterval><![CDATA[60]]></ExpirationInterval>", 0, 60, true, true},
        {"nested element", both, "<ExpirationInterval><n>60</n></ExpirationInterval>", 0, 0, true, true},
        {"info with letters", " info=\" 7x\"", "", 7, 0, false, false},
        {"info -1", " info=\"-1\"", "", UINT32_MAX, 0, false, false},
        {"info in hexadecimal", " info=\"0x7\"", "", 0, 0, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Reading happens in the constructor, so the getters below already show the outcome
        // without a call of FromXML.
        CVCleanupTavikDataelementsTaskCommand command(
            Document(Section("razCleanupTavikDataelements", "1", c.attributes, c.values)));
        EXPECT_EQ(command.GetInfo(), c.info);
        EXPECT_EQ(command.GetExpirationInterval(), c.interval);
        EXPECT_EQ(command.GetCleanupLibraryElements(), c.library);
        EXPECT_EQ(command.GetIntegrityCleanup(), c.integrity);
    }

    struct SSigned
    {
        const char* text;
        std::int32_t value;
    };
    // Signed values are clamped at both ends: 2147483648 is one too many and gives INT32_MAX,
    // -2147483649 gives INT32_MIN. A text without leading digits gives 0 and not the default of 1,
    // so the element does replace the field.
    for (const SSigned& c : {SSigned{"-3", -3}, SSigned{"2147483648", INT32_MAX}, SSigned{"-2147483649", INT32_MIN},
                             SSigned{"", 0}, SSigned{"x1", 0}}) {
        SCOPED_TRACE(c.text);
        const CVJournalBackupTaskCommand command(
            Document(Section("razJournalBackup", "1", "", "<FileMode>" + std::string(c.text) + "</FileMode>")));
        EXPECT_EQ(command.GetFileMode(), c.value);
        // A new journal backup has info 1. Reading a section without the attribute overwrites that
        // with 0, so the default does not survive a successful read.
        EXPECT_EQ(command.GetInfo(), 0u) << "a missing info reads as 0";
    }
    // A 16-bit value keeps its low bits.
    const CVEmailerTaskCommand mail(Document(Section("razEmailer", "1", "", "<AlertLevel>65537</AlertLevel>")));
    // 65537 is 0x10001, and its low 16 bits are 1. This differs from the 32-bit values above,
    // which stop at the limit and do not wrap.
    EXPECT_EQ(mail.GetAlertLevel(), 1);
}

TEST(VTaskCommandReading, LastSectionIsReadFirstIsWritten)
{
    // The two sections fit the command equally well, and their different values show which one is
    // used for what.
    CVCleanupTavikChangelogTaskCommand command(Document(
        Section("razCleanupTavikChangelog", "1", " info=\"1\"", "<ExpirationInterval>1</ExpirationInterval>") +
        Section("razCleanupTavikChangelog", "1", " info=\"2\"", "<ExpirationInterval>2</ExpirationInterval>")));
    // The later section overwrites what the earlier one gave, so interval and info both come from
    // the second.
    EXPECT_EQ(command.GetExpirationInterval(), 2u);
    EXPECT_EQ(command.GetInfo(), 2u);
    command.SetExpirationInterval(3);
    const std::string text = command.GetXML();
    // The 3 has replaced the 1 in the first section, while the 2 after it is untouched. If no 3
    // had been written, find would return npos and the comparison would fail.
    EXPECT_LT(text.find("<ExpirationInterval>3<"), text.find("<ExpirationInterval>2<")) << text;
    EXPECT_EQ(text.find("<ExpirationInterval>1<"), std::string::npos) << text;
    // ...so the text reads back as the second section still says.
    EXPECT_EQ(CVCleanupTavikChangelogTaskCommand(text).GetExpirationInterval(), 2u);
}

TEST(VTaskCommandReading, MissingNodesAreNotAdded)
{
    // The section leaves out MessageInterval and MessageAtLeast. Reading takes them as 0, and
    // writing finds no element to put them into.
    CVStartShutdownTaskCommand command(Document(
        Section("razStartShutdown", "2", " info=\"0\"", "<Message>Bye</Message><MessageStart>60</MessageStart>")));
    EXPECT_EQ(command.GetMessage(), L"Bye");
    EXPECT_EQ(command.GetMessageStart(), 60u);
    EXPECT_EQ(command.GetMessageInterval(), 0u);
    // The setters change only the fields. GetXML fills elements that exist already, so 30 and 10
    // are left out of the text without any error being reported.
    command.SetMessageInterval(30);
    command.SetMessageAtLeast(10);
    const std::string text = command.GetXML();
    EXPECT_EQ(text.find("MessageInterval"), std::string::npos) << text;
    EXPECT_EQ(text.find("MessageAtLeast"), std::string::npos) << text;

    // The same rule holds for attributes: neither the flag nor info is created on a data element
    // that came without them.
    CVCleanupTavikDataelementsTaskCommand flags(Document(Section("razCleanupTavikDataelements", "1", "", "")));
    flags.SetCleanupLibraryElements(true);
    flags.SetInfo(4);
    EXPECT_EQ(flags.GetXML().find("cleanuplibraryelements"), std::string::npos);
    EXPECT_EQ(flags.GetXML().find("info"), std::string::npos);
}

TEST(VTaskCommandReading, OtherTextsKeepTheDefaults)
{
    const std::string dataelements = CVCleanupTavikDataelementsTaskCommand().GetXML();
    // Most of these are refused before any value is taken: no XML, another kind, a wrong
    // application version, a wrong root version, and a text cut at 150 characters, which ends
    // inside the opening ExpirationInterval tag. Only the last one is accepted as a change-log
    // cleanup.
    const std::vector<std::string> texts = {
        "",
        "not xml",
        dataelements,
        Document(Section("razCleanupTavikChangelog", "2", "", "<ExpirationInterval>5</ExpirationInterval>")),
        Document(Section("razCleanupTavikChangelog", "1", "", "<ExpirationInterval>5</ExpirationInterval>"), "2"),
        Document(Section("razCleanupTavikChangelog", "1", "", "<ExpirationInterval>5</ExpirationInterval>"))
            .substr(0, 150),
        // A document type is not processed: no entity reaches a value.
        "<!DOCTYPE x [<!ENTITY e \"5\">]>" +
            Document(Section("razCleanupTavikChangelog", "1", "", "<ExpirationInterval>&e;</ExpirationInterval>")),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        CVCleanupTavikChangelogTaskCommand command(text);
        EXPECT_EQ(command.GetExpirationInterval(), 0u);
        // The holder keeps the given text as it is even when no command could be read from it.
        EXPECT_EQ(command.GetHolder().GetSource(), text);
        // The fields are set to 9 so that the reading below can show whether it touches them;
        // after the constructor they would be 0 either way.
        command.SetExpirationInterval(9);
        command.SetInfo(9);
        // The text with the entity is well formed and of the right kind, so FromXML returns true.
        // The reference is not replaced by its 5, the element therefore has no leading digit, and
        // the interval becomes 0. For the other texts FromXML returns false and the 9 stays.
        const bool parsedAsOwnKind = text.find("&e;") != std::string::npos;
        EXPECT_EQ(command.FromXML(), parsedAsOwnKind);
        EXPECT_EQ(command.GetExpirationInterval(), parsedAsOwnKind ? 0u : 9u) << "a failed read changes nothing";
    }
    // Nothing of another kind is written into its text.
    CVCleanupTavikChangelogTaskCommand other(dataelements);
    other.SetExpirationInterval(9);
    // The data-elements text has an ExpirationInterval of its own, yet the 9 is not stored there.
    // GetXML looks for a section of the command's own function and otherwise gives the text back
    // unchanged.
    EXPECT_EQ(other.GetXML(), dataelements);
}

TEST(VTaskCommandReading, Identifiers)
{
    // The rest of the mail section is left out, which does not stop the identifier from being
    // read.
    const std::string goodMail =
        Document(Section("razEmailer", "1", "", "<ApplicationID>" + kId.ToString() + "</ApplicationID>"));
    const std::string badMail = Document(Section("razEmailer", "1", "", "<ApplicationID>no id</ApplicationID>"));
    EXPECT_EQ(CVEmailerTaskCommand(goodMail).GetApplicationID(), kId);
    EXPECT_TRUE(CVEmailerTaskCommand(badMail).GetApplicationID().IsNull());
    CVEmailerTaskCommand mail(badMail);
    // After the constructor a null identifier could be either the default or a failed reading.
    // Setting 3 first and reading again separates the two cases.
    mail.SetApplicationID(CUUID(3));
    EXPECT_TRUE(mail.FromXML());
    EXPECT_EQ(mail.GetApplicationID(), CUUID(3)) << "a bad text leaves the e-mailer's identifier";

    const std::string badBackup =
        Document(Section("razJournalBackup", "1", "", "<ApplicationID>no id</ApplicationID>"));
    CVJournalBackupTaskCommand backup(badBackup);
    backup.SetApplicationID(CUUID(3));
    // An unreadable identifier does not make the reading fail: FromXML returns true here as it
    // does for the e-mailer. The commands differ only in what happens to the field.
    EXPECT_TRUE(backup.FromXML());
    EXPECT_TRUE(backup.GetApplicationID().IsNull()) << "the journal backup always takes what it reads";
}

TEST(VTaskCommandBase, CopiesToXmlAndClear)
{
    // Extra belongs to no field of the command. It marks the given text, so its disappearance
    // later shows that the skeleton has taken over.
    CVStartShutdownTaskCommand command(Document(Section(
        "razStartShutdown", "2", " info=\"5\"", "<Message>m</Message><MessageStart>60</MessageStart><Extra/>")));
    // The text has no MessageAtLeast element, so this 7 lives in the field alone. That makes it
    // the proof that copying takes the fields along and does not just read the text again.
    command.SetMessageAtLeast(7);
    // The returned text is not needed; the call is made for its effect of merging the fields into
    // the parsed document before the copy is taken.
    command.GetXML();

    // The copy parses the source anew: what GetXML merged into the document stays behind,
    // the fields come along.
    const CVStartShutdownTaskCommand copy(command);
    EXPECT_EQ(copy.GetHolder().GetSource(), command.GetHolder().GetSource());
    EXPECT_EQ(copy.GetMessageAtLeast(), 7u);
    EXPECT_EQ(copy.GetInfo(), 5u);
    EXPECT_EQ(copy.GetKind(), 2);
    // This looks into the document the copy has parsed for itself, past the fields, and finds the
    // value there.
    EXPECT_STREQ(
        FindKezApplicationData(copy.GetHolder(), "KezDbTerminal", "razStartShutdown", 2, 1).child_value("MessageStart"),
        "60");
    CVCleanupExpiredTaskCommand assigned;
    // The right side is a temporary that is gone after this statement. The assigned command must
    // therefore have a document of its own for GetXML to work on in the next check.
    assigned = CVCleanupExpiredTaskCommand(CVCleanupExpiredTaskCommand().GetXML());
    EXPECT_NE(assigned.GetXML().find("razCleanupExpired"), std::string::npos);

    // A new skeleton replaces the text; the fields stay.
    EXPECT_TRUE(command.ToXML());
    EXPECT_EQ(command.GetHolder().GetSource().find("Extra"), std::string::npos);
    EXPECT_EQ(command.GetMessage(), L"m");
    const std::string text = command.GetXML();
    // The skeleton has an element for every field of this command, so the 7 that had no place in
    // the earlier text is now written.
    EXPECT_NE(text.find("<MessageAtLeast>7</MessageAtLeast>"), std::string::npos) << text;
    EXPECT_NE(text.find("info=\"5\""), std::string::npos) << text;

    command.Clear();
    EXPECT_EQ(command.GetMessage(), L"");
    EXPECT_EQ(command.GetMessageAtLeast(), 0u);
    EXPECT_EQ(command.GetInfo(), 0u);
    // Both values are first moved away from their defaults, to 3 and 0. Clear then has to restore
    // 1 and 1, which simply zeroing the fields would not do.
    CVJournalBackupTaskCommand backup;
    backup.SetFileMode(3);
    backup.SetInfo(0);
    backup.Clear();
    EXPECT_EQ(backup.GetFileMode(), 1);
    EXPECT_EQ(backup.GetInfo(), 1u);
}

} // namespace
