/*
 * Runs the import dialog's log handling against real folders below a temporary root and compares
 * files, list rows and labels. Opening a run creates its folder with three logs and a backup; the
 * calls that add entries then write a log line and, where wanted, a row, from which the count
 * labels follow. File dialogs, message boxes and the program that opens a log are replaced by the
 * fixture, which records what was asked for. The dialog is a single shared object, so a test has
 * to free it before it opens another.
 */
#include "ImportLogsFixture.h"

#include "base/import2x/ImportRows.h"
#include "base/import2x/ImportTexts.h"
#include "base/platform/win/Registry.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/LocalFolders.h"

#include <algorithm>
#include <regex>
#include <sys/stat.h>

namespace kez::import::test {
namespace {

namespace fs = std::filesystem;
namespace ids = kez::import::ids;

using ImportLogsDialog = ImportLogsFixture;

// A missing control gives an empty text, so a wrong id shows up as a failed comparison and not as
// a crash.
std::wstring LabelText(CDlgImport& dialog, int id)
{
    std::wstring text;
    if (CWnd* label = dialog.GetDlgItem(id))
        label->GetWindowText(text);
    return text;
}

std::size_t Tabs(const std::string& line)
{
    return static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t'));
}

// Expects a line without its line end and keeps empty fields, so an index always means the same
// column. Blank port or priority columns therefore don't shift the ones after them.
std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

TEST_F(ImportLogsDialog, NewAndResumedRunsGetTheirFolders)
{
    struct Case
    {
        const char* name;
        std::uint32_t kind;
        const char* folderKind;
        bool info;
    };
    const std::vector<Case> cases = {
        {"new run", eImportSourceDataFolder, "Import", false},
        {"resumed run", eImportSourceResumeFolder, "Recovery", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgImport& dialog = OpenRun(c.kind, L"C:/Data 2x/Archive");
        const fs::path folder = dialog.GetLogFolder();
        const std::wstring serverPart = dialog.GetTargetServer()->GetServerNameForFileName();
        // The levels are root, server, data folder and kind of run, with the start time as the
        // last one. The time is left to the pattern below because it can't be known beforehand.
        EXPECT_EQ(m_root / serverPart / "C_Data_2x_Archive" / c.folderKind, folder.parent_path());
        EXPECT_TRUE(std::regex_match(folder.filename().string(), std::regex("[0-9]{8}-[0-9]{6}")));

        const struct
        {
            const char* file;
            std::wstring header;
        } logs[] = {{"Imported.log", GetImportedLogHeader()},
                    {"Corrupted.log", GetCorruptLogHeader()},
                    {"Processed.log", GetProcessedLogHeader()}};
        for (const auto& log : logs) {
            // Nothing has been imported yet, so each log must hold exactly its header, byte for
            // byte.
            EXPECT_EQ(kez::utils::ToUtf8(log.header), ReadBytes(folder / log.file)) << log.file;
            struct stat status
            {
            };
            ASSERT_EQ(0, ::stat((folder / log.file).c_str(), &status));
            EXPECT_EQ(0600u, status.st_mode & 0777) << log.file;
        }
        EXPECT_EQ(c.info, fs::exists(folder / "Info.txt"));
        if (c.info) {
            // Only a resumed run gets the note, and it names the backup that the run was resumed
            // from, not the new one in its own folder.
            EXPECT_EQ(kez::utils::ToUtf8(GetResumeInfoText(L"/old/run/Backup/Backup.bak")),
                      ReadBytes(folder / "Info.txt"));
        }
        EXPECT_TRUE(fs::exists(folder / "Backup" / "Backup.bak"));
        dialog.CloseLogAndBackupFiles();
        // -1 marks a closed descriptor. The members are read before FreeDlg, after which the
        // reference is no longer valid.
        EXPECT_EQ(-1, dialog.m_iFileImported);
        EXPECT_EQ(-1, dialog.m_iFileCorrupt);
        EXPECT_EQ(-1, dialog.m_iFileProcessed);
        CDlgImport::FreeDlg();
        // The fixture's pointer would otherwise still point to the freed dialog when the next case
        // or the clean-up uses it.
        m_pDialog = nullptr;
    }
    // No log needed a second try in either run.
    EXPECT_TRUE(m_pauses.empty());
}

TEST_F(ImportLogsDialog, RunsStartedWithinOneSecondKeepTheirFoldersApart)
{
    // Earlier runs of these seconds left their logs; a run of one of them makes its own folder.
    const std::int64_t now = CTimeVQZA::Now().GetTime();
    // Opened just to learn the server's part of the path, then freed so that the real run starts
    // with a new dialog.
    CDlgImport& probe = Open();
    const std::wstring server = probe.GetTargetServer()->GetServerNameForFileName();
    CDlgImport::FreeDlg();
    std::vector<fs::path> earlier;
    // The run starts a little after now was read, so the names of six consecutive seconds are
    // taken. Each has its plain name and the one with -2 in use, twelve folders in all, which
    // leaves -3 as the first free name whichever of these seconds the run falls in.
    for (std::int64_t second = now; second <= now + 5; ++second)
        for (const wchar_t* suffix : {L"", L"-2"}) {
            earlier.push_back(m_root / (GetRunFolderRelativePath(server, L"/d", false, second) + suffix));
            fs::create_directories(earlier.back() / "Backup");
            // Both files get known contents, so reusing or overwriting an earlier run's folder
            // would show in the comparison at the end.
            std::ofstream(earlier.back() / "Imported.log") << "earlier";
            std::ofstream(earlier.back() / "Backup" / "Backup.bak") << "earlier";
        }

    CDlgImport& dialog = OpenRun(eImportSourceDataFolder, L"/d");
    const fs::path folder = dialog.GetLogFolder();
    EXPECT_EQ(earlier.front().parent_path(), folder.parent_path());
    EXPECT_TRUE(std::regex_match(folder.filename().string(), std::regex("[0-9]{8}-[0-9]{6}-3")))
        << folder.filename().string();
    // The new log holds only its header, so it was neither appended to nor copied from an earlier
    // one.
    EXPECT_EQ(kez::utils::ToUtf8(GetImportedLogHeader()), ReadBytes(folder / "Imported.log"));
    for (const fs::path& run : earlier) {
        EXPECT_EQ("earlier", ReadBytes(run / "Imported.log")) << run;
        EXPECT_EQ("earlier", ReadBytes(run / "Backup" / "Backup.bak")) << run;
    }
}

TEST_F(ImportLogsDialog, ALogThatCannotBeOpenedStopsTheRun)
{
    CDlgImport& dialog = Open();
    m_pDialog = &dialog;
    // Open doesn't start a run, so the source that OpenLogFiles builds the folder name from is set
    // by hand.
    dialog.m_uiSourceKind = eImportSourceDataFolder;
    dialog.m_strDataFolder = L"/d";
    // The logs' folder is taken by a file, so no run folder can be made below it.
    const fs::path server = m_root / dialog.GetTargetServer()->GetServerNameForFileName();
    std::ofstream(server.string()) << "x";
    boxes.QueueAnswer(IDOK);
    EXPECT_FALSE(dialog.OpenLogFiles());
    ASSERT_EQ(1u, boxes.Count());
    // The message names the folder relative to the log root, starting with the server's part. Its
    // middle holds the start time, so only the beginning and the end are compared.
    EXPECT_TRUE(boxes.Last().text.starts_with(L"The directory '" + server.filename().wstring() + L"/_d/Import/"));
    EXPECT_TRUE(boxes.Last().text.ends_with(L"' could not be created!"));
    // After the failure no folder is remembered, so later calls can't take a half-made run for a
    // real one.
    EXPECT_TRUE(dialog.GetLogFolder().empty());
}

TEST_F(ImportLogsDialog, CancelledRootChoiceLeavesNoProposalBehind)
{
    SetLogRoot(L"");
    CDlgImport& dialog = Open();
    m_pDialog = &dialog;
    dialog.m_uiSourceKind = eImportSourceDataFolder;
    dialog.m_strDataFolder = L"/d";
    std::wstring logFiles;
    ASSERT_TRUE(::GetLogFilesFolder(logFiles));
    const fs::path proposal = fs::path(logFiles) / "Kez 2.x Imports";
    // A folder left by an earlier run of the tests would make the checks for its absence fail for
    // the wrong reason.
    fs::remove_all(proposal);

    CancelFileDialog();
    // Cancelling stops the start, removes the proposed folder again and leaves the stored root
    // unset, so the next attempt asks anew.
    EXPECT_FALSE(dialog.OpenLogFiles());
    EXPECT_FALSE(fs::exists(proposal));
    EXPECT_TRUE(LogRoot().empty());

    // A chosen folder becomes the root, without its trailing '/'.
    const fs::path chosen = m_root / "chosen";
    fs::create_directories(chosen);
    AnswerFileDialog(chosen.wstring() + L"/");
    EXPECT_TRUE(dialog.OpenLogFiles());
    EXPECT_EQ(chosen.wstring(), LogRoot());
    // Four steps up from the run folder, past the start time, Import, _d and the server's part,
    // must lead to the chosen folder.
    EXPECT_EQ(chosen, fs::path(dialog.GetLogFolder()).parent_path().parent_path().parent_path().parent_path());
    EXPECT_FALSE(fs::exists(proposal));
}

TEST_F(ImportLogsDialog, RowsAndLinesOfTheThreeLists)
{
    CDlgImport& dialog = OpenRun();
    // Stands in for an engine thread: the log calls read its port, job, file size flag, priority
    // and last duration, which are set by hand here.
    CIdleImportThread thread(7003);
    SFileToImport job;
    job.strFile = L"/data 2x/image/sky.vorn";
    job.strUUID = L"x.vorn";
    job.iResult = -26;
    job.uiSize = 20480;
    job.eType = eImportFileTypeImage;
    job.ucLevel = 0;
    // The thread only points to the local job. The job is declared later and so destroyed first,
    // which is why the pointer is cleared at the end of the test.
    thread.m_pFileToImport = &job;
    thread.m_bMediumFile = true;
    thread.m_ucPriority = eImportPriorityHigh;
    thread.m_uiLastDuration = 1500;
    const std::uint8_t analysisLevel = g_ucImportNullCode;
    const EImportFileType scene = eImportFileTypeScene;
    const std::uint32_t noSize = g_uiImportNullSize;
    const std::uint32_t zero = 0;

    // Without a thread there is no port, special or priority to show; the null codes for level and
    // size turn into N/A.
    dialog.AddToLcCorrupt(L"/data 2x/scene/a.vorn", L"Analysis: x", nullptr, &analysisLevel, &noSize, &scene);
    // The detail "Error = x.vorn" isn't in the text passed here. It comes from the thread's job,
    // whose result is -26.
    dialog.AddToLcCorrupt(job.strFile, L"Import: missing!", &thread, &job.ucLevel, &job.uiSize, &job.eType);
    // The last argument decides whether the entry also becomes a row. With false it only goes to
    // the log, so the file ends up with two entries and the list with one.
    dialog.AddToLcProcessed(L"/data 2x/scene/a.vorn", L"Analysis started", &thread, &analysisLevel, &zero, &scene,
                            false);
    dialog.AddToLcProcessed(L"/data 2x/bild/stra\u00DFe.vorn", L"Import started", &thread, &job.ucLevel, &job.uiSize,
                            &job.eType, true);
    // The job is turned into a success only now, because the Corrupt entry above needed the error
    // code and the file name in strUUID.
    job.iResult = 0;
    job.strUUID = L"{0a}";
    dialog.AddToLcImported(&job, job.strUUID, &thread, &job.ucLevel, &job.uiSize, &job.eType);

    const std::vector<std::string> corrupt = Lines(RunFile("Corrupted.log"));
    // The header counts as a line, so two entries make three lines.
    ASSERT_EQ(3u, corrupt.size());
    const std::vector<std::string> noThread = Split(corrupt[1]);
    EXPECT_EQ(9u, Tabs(corrupt[1]));
    // The first two fields are the date and time of the call, so the comparison starts after them.
    EXPECT_EQ((std::vector<std::string>{"/data 2x/scene/a.vorn", "Scene", "N/A", "N/A", "", "", "", "Analysis: x"}),
              std::vector<std::string>(noThread.begin() + 2, noThread.end()));
    const std::vector<std::string> withThread = Split(corrupt[2]);
    EXPECT_EQ((std::vector<std::string>{"/data 2x/image/sky.vorn", "Image", "20480", "0", "7003", "Medium file", "High",
                                        "Import: missing! - Error = x.vorn"}),
              std::vector<std::string>(withThread.begin() + 2, withThread.end()));

    const std::vector<std::string> processed = Lines(RunFile("Processed.log"));
    ASSERT_EQ(3u, processed.size());
    // Field 4 is the size. The zero passed above is a real size and must not read N/A.
    EXPECT_EQ("0", Split(processed[1])[4]);
    // The log is UTF-8, so the letter takes two bytes. The literal is split because a hex escape
    // runs on over further hex digits, and the e would otherwise become part of \x9F.
    EXPECT_EQ("/data 2x/bild/stra\xC3\x9F"
              "e.vorn",
              Split(processed[2])[2]);

    const std::vector<std::string> imported = Lines(RunFile("Imported.log"));
    ASSERT_EQ(2u, imported.size());
    const std::vector<std::string> importedFields = Split(imported[1]);
    EXPECT_EQ(11u, importedFields.size());
    EXPECT_EQ(kez::utils::ToUtf8(GetImportDurationText(1500)), importedFields[2]);
    // The Imported log has a duration as its third column, so the fixed part begins one field
    // later than in the other two logs.
    EXPECT_EQ((std::vector<std::string>{"/data 2x/image/sky.vorn", "Image", "20480", "0", "7003", "Medium file", "High",
                                        "{0a}"}),
              std::vector<std::string>(importedFields.begin() + 3, importedFields.end()));

    // The rows: two Corrupt ones in their colours, one listed Processed row, one Imported row.
    ASSERT_EQ(2u, dialog.GetLcCorrupt().GetRowCount());
    const unsigned long red = g_ulImportColorRed;
    EXPECT_TRUE(dialog.GetLcCorrupt().GetRowAt(0)->HasColor(0, CVListCtrlColorInfo::kTextColor, &red));
    EXPECT_TRUE(dialog.GetLcCorrupt().GetRowAt(1)->HasColor(0, CVListCtrlColorInfo::kTextColor, &red));
    const auto* first = dynamic_cast<const CRowImportLog*>(dialog.GetLcCorrupt().GetRowAt(0));
    ASSERT_NE(first, nullptr);
    // Row indexes start at 0. The cast is needed to reach the members that only the log row has.
    EXPECT_EQ(0ul, first->GetIndex());
    // The port is a real null and not 0, in step with the blank field in the log.
    EXPECT_TRUE(first->GetColumnHolder<unsigned short>(CRowImportLog::eColPort)->IsNull());
    EXPECT_EQ(L"Import: missing! - Error = x.vorn",
              dialog.GetLcCorrupt().GetRowAt(1)->GetColumn<std::wstring>(CRowImportLog::eColInfo));
    ASSERT_EQ(1u, dialog.GetLcProcessed().GetRowCount());
    EXPECT_EQ(L"Import started", dialog.GetLcProcessed().GetRowAt(0)->GetColumn<std::wstring>(CRowImportLog::eColInfo));
    ASSERT_EQ(1u, dialog.GetLcImported().GetRowCount());
    EXPECT_EQ(1u, dialog.m_FileManagerImported.GetFileCount());
    EXPECT_EQ(1500ul, dialog.GetLcImported().GetRowAt(0)->GetColumn<unsigned long>(CRowImportLog::eColDuration));

    EXPECT_EQ(L"Count: 2", LabelText(dialog, ids::IDC_ST_CORRUPT_COUNT));
    // The label counts rows and not log lines: Processed has two entries in its file but shows 1.
    EXPECT_EQ(L"Count: 1", LabelText(dialog, ids::IDC_ST_PROCESSED_COUNT));
    EXPECT_EQ(L"Count: 1", LabelText(dialog, ids::IDC_ST_IMPORTED_COUNT));
    // With a single import the average is its own value, 1500 ms shown as 1.5 seconds.
    EXPECT_EQ(L"\u00D8 duration: " + KezUtilities::FormatNumber(1.5, 3) + L" sec's",
              LabelText(dialog, ids::IDC_ST_AVERAGE_DURATION));
    EXPECT_EQ(L"\u00D8 size: " + KezUtilities::FormatByteSize(20480), LabelText(dialog, ids::IDC_ST_AVERAGE_SIZE));
    thread.m_pFileToImport = nullptr;
}

TEST_F(ImportLogsDialog, CountLabelsGroupTheirDigits)
{
    CDlgImport& dialog = OpenRun();
    const std::uint8_t level = g_ucImportNullCode;
    // 1000 is the smallest count that needs a group separator. Size and type may be null pointers
    // here, as nothing is known about the file.
    for (int i = 0; i < 1000; ++i)
        dialog.AddToLcCorrupt(L"f", L"e", nullptr, &level, nullptr, nullptr);
    EXPECT_EQ(L"Count: " + KezUtilities::FormatNumber(std::uint64_t{1000}),
              LabelText(dialog, ids::IDC_ST_CORRUPT_COUNT));
    // All 1000 entries and the header must be in the file.
    EXPECT_EQ(1001u, Lines(RunFile("Corrupted.log")).size());
}

TEST_F(ImportLogsDialog, OpensALogOrItsSpreadsheetCopy)
{
    struct Case
    {
        const char* name;
        int which;
        bool spreadsheet;
        // What the replaced opener returns: 0 for success, otherwise an error number that the
        // dialog has to report.
        int openerAnswer;
        const char* opened;
        std::wstring box;
    };
    const std::vector<Case> cases = {
        {"imported log", 1, false, 0, "Imported.log", L""},
        {"processed log", 2, false, 0, "Processed.log", L""},
        {"corrupt log as a spreadsheet", 3, true, 0, "Corrupted.xls", L""},
        {"no opener", 1, false, ENOENT, "Imported.log", L"An error occurred while trying to open the log file!"},
    };
    CDlgImport& dialog = Open();
    m_pDialog = &dialog;
    boxes.QueueAnswer(IDOK);
    // Before a run has made its logs the dialog only shows the message and never calls the opener.
    dialog.OpenLogFileWithAssociatedProgram(1);
    EXPECT_EQ(L"There is no log file written so far.\nTry later after you have started the import.", boxes.Last().text);
    EXPECT_TRUE(m_opened.empty());
    CDlgImport::FreeDlg();

    CDlgImport& run = OpenRun();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_opened.clear();
        boxes.Clear();
        m_openerAnswer = c.openerAnswer;
        if (c.spreadsheet) {
            HKEY key = nullptr;
            // The presence of this key alone switches IsExcelInstalled, so no spreadsheet program
            // is needed for the case.
            ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, L"Excel.CSV", 0, nullptr, 0, KEY_ALL_ACCESS,
                                                     nullptr, &key, nullptr));
            RegCloseKey(key);
        }
        EXPECT_EQ(c.spreadsheet, CDlgImport::IsExcelInstalled());
        if (!c.box.empty())
            boxes.QueueAnswer(IDOK);
        run.OpenLogFileWithAssociatedProgram(c.which);
        // The opener is called exactly once in each case, even in the one where it fails.
        ASSERT_EQ(1u, m_opened.size());
        EXPECT_EQ(RunFile(c.opened).string(), m_opened[0]);
        if (c.spreadsheet) {
            // The .xls file is a byte-for-byte copy of the log under another extension, not a
            // converted one.
            EXPECT_EQ(ReadBytes(RunFile("Corrupted.log")), ReadBytes(RunFile("Corrupted.xls")));
        }
        EXPECT_EQ(c.box.empty() ? 0u : 1u, boxes.Count());
        if (!c.box.empty()) {
            EXPECT_EQ(c.box, boxes.Last().text);
        }
        // All three buttons must be usable afterwards, also when the opener has failed.
        EXPECT_TRUE(Enabled(run.m_pbOpenLogImported));
        EXPECT_TRUE(Enabled(run.m_pbOpenLogProcessed));
        EXPECT_TRUE(Enabled(run.m_pbOpenLogCorrupt));
        // The key would otherwise stay for the next case, which expects no spreadsheet program and
        // the plain log.
        if (c.spreadsheet)
            RegDeleteKeyW(HKEY_CLASSES_ROOT, L"Excel.CSV");
    }
}

} // namespace
} // namespace kez::import::test
