/*
 * Builds journal entries as XML and compares the report made from them character for character.
 * Data and ErrorFile write the input, Summary and ErrorFileText the matching output, with the
 * fixed values repeated on both sides, so a change to one needs the same change in the other. Some
 * tests set a time zone, because the summary and the messages show UTC while file errors show
 * local time.
 */
#include "base/deploy/xml/DeployTaskReportText.h"

#include "base/platform/dbcommon/UUID.h"
#include "base/utilities/TextConversion.h"

#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

const char kDeployTaskReportTaskId[] = "49DEE533-C6FB-4837-9841B0BF403E0C89";
const char kDeployTaskReportFileId[] = "0A1B2C3D-4E5F-6071-8293A4B5C6D7E8F9";
const char kDeployTaskReportParentId[] = "FFFFFFFF-0000-1111-2222333344445555";

// An entry of the given type whose "FinishedData" holds the summary below and then lists.
std::wstring Data(int type, const std::string& lists = "", const std::string& status = "2",
                  const std::string& startTime = "0")
{
    // The lists go in unescaped behind Text. The end time 951782400 is 11016 whole days after the
    // start of 1970, which is 29 February 2000, so each summary also covers a leap day.
    const std::string text =
        "<NKEZXML version=\"1\"><KEZApplication main=\"KezDb\" func=\"KezQZDeployTaskJournal\" version=\"1\">"
        "<JournalType>" +
        std::to_string(type) +
        "</JournalType><FinishedData>"
        "<BytesProcessedSuccess>5000000000</BytesProcessedSuccess>"
        "<BytesProcessedNoSuccess>-7</BytesProcessedNoSuccess>"
        "<TaskName>Nightly \xc3\xa9</TaskName><TaskId>" +
        kDeployTaskReportTaskId + "</TaskId><TaskStatus>" + status +
        "</TaskStatus>"
        "<SourceServer>Main@HOST1</SourceServer><Host>AGENT1</Host><FileTransfered>42</FileTransfered>"
        "<StartTime>" +
        startTime +
        "</StartTime><EndTime>951782400</EndTime><TaskOwner>admin</TaskOwner>"
        "<Text>line 1\nline 2</Text>" +
        lists + "</FinishedData></KEZApplication></NKEZXML>";
    return kez::utils::Utf8ToWide(text);
}

std::wstring Summary(const std::wstring& status, const std::wstring& startTime)
{
    // The number of tabs differs between labels and is part of the comparison. The last line has
    // no line break, so the list blocks start with their own.
    return L"Task name:\t\t\tNightly \u00e9"
           L"\nTask UUID:\t\t\t49DEE533-C6FB-4837-9841B0BF403E0C89"
           L"\nTask status:\t\t\t" +
           status +
           L"\nSource server:\t\t\tMain@HOST1"
           L"\nHost:\t\t\t\tAGENT1"
           L"\nFiles processed:\t\t\t42"
           L"\nBytes processed:\t\t\t5000000000"
           L"\nBytes processed unsuccessful:\t-7"
           L"\nTask start time:\t\t\t" +
           startTime +
           L"\nTask end time:\t\t\t2000.02.29 00:00:00"
           L"\nTask owner:\t\t\tadmin"
           L"\nText:\nline 1\nline 2";
}

// Matches the default arguments of Data, status 2 and start time 0.
const std::wstring kSummary = Summary(L"finished successful", L"1970.01.01 00:00:00");

std::string ErrorFile(const std::string& detail, const std::string& onDestination, const std::string& name)
{
    // The leading std::string is needed because two character pointers can't be added. EX carries
    // -5, but no line of ErrorFileText shows it: the report prints the four detail parts.
    return std::string("<EF FI=\"") + kDeployTaskReportFileId + "\" FP=\"" + kDeployTaskReportParentId + "\" DE=\"" +
           detail + "\" DS=\"Backup@HOST2\" EM=\"write failed\" ET=\"0\" ED=\"" + onDestination + "\" FN=\"" + name +
           "\" FT=\"IMAGE\" EX=\"-5\"/>";
}

std::wstring ErrorFileText(const std::wstring& detail, const std::wstring& onDestination, const std::wstring& name,
                           const std::wstring& localTime)
{
    return L"\nFile name:\t\t\t" + name +
           L"\nFile type:\t\t\t\tIMAGE"
           L"\nFile ID:\t\t\t\t0A1B2C3D-4E5F-6071-8293A4B5C6D7E8F9"
           L"\nParent ID:\t\t\tFFFFFFFF-0000-1111-2222333344445555"
           L"\nInternal Error:\t\t\t" +
           detail +
           L"\nDestination server:\t\t\tBackup@HOST2"
           L"\nError message:\t\t\twrite failed"
           L"\nError time:\t\t\t" +
           localTime + L"\nOn destination server:\t\t" + onDestination + L"\n";
}

const std::string kThreeErrors = "<ErrorMessages><EE EM=\"first\" ET=\"0\"/><EE EM=\"second\" ET=\"86400\"/>"
                                 "<EE EM=\"third\" ET=\"951782400\"/></ErrorMessages>";
// The times are 0, one day of 86400 seconds, and 951782400. They are in UTC: FullReportLists
// expects this same text in a zone two hours ahead.
const std::wstring kThreeErrorsText = L"\nErrors and Warnings:\n"
                                      L"\nError message:\nfirst\n\nError time:\t\t\t1970.01.01 00:00:00\n"
                                      L"\nError message:\nsecond\n\nError time:\t\t\t1970.01.02 00:00:00\n"
                                      L"\nError message:\nthird\n\nError time:\t\t\t2000.02.29 00:00:00\n";

TEST(DeployTaskReport, SummaryOfAnEntry)
{
    EXPECT_EQ(GetDeployTaskFinishedDataText(Data(0)), kSummary);
    // The summary function leaves out the lists even if the entry has them.
    EXPECT_EQ(GetDeployTaskFinishedDataText(Data(1, kThreeErrors)), kSummary);
}

TEST(DeployTaskReport, SummaryStatusAndTimes)
{
    // Codes 33 and 146 have no status text and give "unknown". A start time below 0, or
    // 32535216000, the first second of the year 3001, leaves nothing behind its label.
    const struct
    {
        const char* status;
        const char* startTime;
        std::wstring expected;
    } cases[] = {
        {"33", "0", Summary(L"unknown", L"1970.01.01 00:00:00")},
        {"146", "0", Summary(L"unknown", L"1970.01.01 00:00:00")},
        {"4", "-5", Summary(L"canceled", L"")},
        {"4", "32535216000", Summary(L"canceled", L"")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetDeployTaskFinishedDataText(Data(0, "", c.status, c.startTime)), c.expected) << c.status;
}

TEST(DeployTaskReport, StartTimeZeroInEveryZone)
{
    // The sign in such zone strings is reversed: EST5 is five hours behind UTC and UTC-13 thirteen
    // ahead. A conversion to local time would show in both.
    for (const char* zone : {"UTC0", "EST5", "UTC-13"}) {
        kez::test::ScopedTimeZone timeZone(zone);
        EXPECT_EQ(GetDeployTaskFinishedDataText(Data(0)), kSummary) << zone;
    }
}

TEST(DeployTaskReport, DataThatCannotBeReadGivesTheLabels)
{
    // Taken from CUUID itself, so the test does not fix how a null id is written.
    const std::wstring nullId = kez::utils::Utf8ToWide(CUUID().ToString(CUUID::uuidFmt));
    const std::wstring empty = L"Task name:\t\t\t"
                               L"\nTask UUID:\t\t\t" +
                               nullId +
                               L"\nTask status:\t\t\tunknown"
                               L"\nSource server:\t\t\t"
                               L"\nHost:\t\t\t\t"
                               L"\nFiles processed:\t\t\t0"
                               L"\nBytes processed:\t\t\t0"
                               L"\nBytes processed unsuccessful:\t0"
                               L"\nTask start time:\t\t\t1970.01.01 00:00:00"
                               L"\nTask end time:\t\t\t1970.01.01 00:00:00"
                               L"\nTask owner:\t\t\t"
                               L"\nText:\n";
    // The last document is well-formed and holds a task name, yet gives empty values like the
    // broken ones. The full report then equals the summary, without list headings.
    for (const std::wstring data : {L"", L"<NKEZXML version=\"1\"><KEZApplication>", L"not xml",
                                    L"<NKEZXML version=\"2\"><KEZApplication><FinishedData><TaskName>x</TaskName>"
                                    L"</FinishedData></KEZApplication></NKEZXML>"}) {
        EXPECT_EQ(GetDeployTaskFinishedDataText(data), empty) << data;
        EXPECT_EQ(GetDeployTaskJournalText(data), empty) << data;
    }
}

TEST(DeployTaskReport, FullReportLists)
{
    // Two hours ahead of UTC, so a file error at time 0 prints as 02:00:00 while the summary and
    // the messages keep 00:00:00.
    kez::test::ScopedTimeZone timeZone("UTC-2");
    // The unknown element between the two files must not end the list.
    const std::string twoFiles = "<ErrorFiles>" + ErrorFile("-32700,0,0,0", "1", "a.jpg") + "<Other/>" +
                                 ErrorFile("1,-2,3,32767", "0", "b.jpg") + "</ErrorFiles>";
    const std::wstring twoFilesText = L"\nUnsuccessful files:\n" +
                                      ErrorFileText(L"-32700,0,0,0", L"yes", L"a.jpg", L"1970.01.01 02:00:00") +
                                      ErrorFileText(L"1,-2,3,32767", L"no", L"b.jpg", L"1970.01.01 02:00:00");
    // Empty lists print no heading. In the last case the files come first in the data, but the
    // report puts the messages first.
    const struct
    {
        const char* name;
        std::wstring data;
        std::wstring expected;
    } cases[] = {
        {"SummaryOnly", Data(0), kSummary},
        {"EmptyLists", Data(1, "<ErrorFiles/><ErrorMessages/>"), kSummary},
        {"ThreeErrors", Data(1, kThreeErrors), kSummary + kThreeErrorsText},
        {"TwoFiles", Data(1, twoFiles), kSummary + twoFilesText},
        {"ErrorsBeforeFiles", Data(1, twoFiles + kThreeErrors), kSummary + kThreeErrorsText + twoFilesText},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetDeployTaskJournalText(c.data), c.expected) << c.name;
}

TEST(DeployTaskReport, FileErrorTimeIsLocal)
{
    const std::string file = "<ErrorFiles>" + ErrorFile("0,0,0,0", "1", "a.jpg") + "</ErrorFiles>";
    // The first element names std::pair so that the list type can be deduced, which bare braces
    // would not allow. For EST5 the file time moves to 19:00:00 of the day before, while the
    // summary stays in UTC.
    for (const auto& [zone, local] : {std::pair{"UTC0", L"1970.01.01 00:00:00"}, {"EST5", L"1969.12.31 19:00:00"}}) {
        kez::test::ScopedTimeZone timeZone(zone);
        EXPECT_EQ(GetDeployTaskJournalText(Data(1, file)),
                  kSummary + L"\nUnsuccessful files:\n" + ErrorFileText(L"0,0,0,0", L"yes", L"a.jpg", local))
            << zone;
    }
}

} // namespace
