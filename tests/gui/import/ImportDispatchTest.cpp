#include "BalancerFixture.h"

#include <sys/stat.h>

#include <regex>
#include <thread>

namespace kez::import::test {
namespace {

constexpr EImportFileType kImage = eImportFileTypeImage;
constexpr EImportFileType kFont = eImportFileTypeFont;
constexpr EImportFileType kGeom = eImportFileTypeGeometry;

enum class EKind
{
    Big,
    Medium,
    Small,
    JustFinishedBig,
};

struct SFile
{
    const wchar_t* name;
    std::uint32_t size;
    EImportFileType type;
};

struct SChoiceCase
{
    const char* name;
    std::vector<SFile> files;
    EKind kind;
    bool fontRule;
    bool analyzing;
    const wchar_t* expected;
    // The font rule is off afterwards, with this debug line.
    const char* ruleOffLine;
};

std::wstring PathOf(const wchar_t* name)
{
    return std::wstring(L"/data/image/") + name + L".vorn";
}

class ImportDispatchChoice : public BalancerFixture, public ::testing::WithParamInterface<SChoiceCase>
{
};

TEST_P(ImportDispatchChoice, PicksTheFileOfTheKindOfWork)
{
    const SChoiceCase& c = GetParam();
    AddThreads(1);
    CImportThread* thread = m_threads.front();
    for (const SFile& file : c.files)
        ASSERT_TRUE(Queue(PathOf(file.name), file.size, file.type, 0));
    m_balancer.m_bAnalyzing = c.analyzing;
    m_balancer.m_bAllFontsAreAlreadyImported = !c.fontRule;
    m_balancer.m_bBigFileInProgress = c.kind == EKind::Medium || c.kind == EKind::Small;
    m_balancer.m_bMediumFileInProgress = c.kind == EKind::Small;
    thread->m_bJustFinishedBigFile = c.kind == EKind::JustFinishedBig;

    ASSERT_EQ(DispatchOne(), thread);
    EXPECT_EQ(FileOf(thread), PathOf(c.expected));
    EXPECT_FALSE(thread->m_pEventAvailable->Lock(0));
    EXPECT_EQ(thread->m_bBigFile, c.kind == EKind::Big);
    EXPECT_EQ(thread->m_bMediumFile, c.kind == EKind::Medium);
    const bool fontChosen = c.fontRule && !c.ruleOffLine && thread->m_pFileToImport->eType == kFont;
    EXPECT_EQ(thread->m_bFont, fontChosen);
    EXPECT_EQ(m_balancer.m_bFontInProgress, fontChosen);
    EXPECT_EQ(m_balancer.m_bAllFontsAreAlreadyImported, !c.fontRule || c.ruleOffLine != nullptr);
    if (c.ruleOffLine)
        EXPECT_TRUE(DebugLogHas(c.ruleOffLine));
    else
        EXPECT_FALSE(DebugLogHas("m_bAllFontsAreAlreadyImported = true!!"));
    EXPECT_EQ(m_balancer.m_vecLevels[0].size(), c.files.size() - 1);
    const auto posts = m_dialog.Posted(GetLoadBalancerMessages().uiDisplayStartOfImportOfOneFile);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].wParam, reinterpret_cast<WPARAM>(thread));
}

const std::vector<SFile> kThree = {{L"a", 10, kImage}, {L"b", 20, kImage}, {L"c", 30, kImage}};
const std::vector<SFile> kEqual = {{L"a", 10, kImage}, {L"b", 10, kImage}, {L"c", 10, kImage}};

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportDispatchChoice,
    ::testing::Values(
        SChoiceCase{"BigTakesTheLargest", kThree, EKind::Big, false, false, L"c", nullptr},
        SChoiceCase{"SmallTakesTheSmallest", kThree, EKind::Small, false, false, L"a", nullptr},
        SChoiceCase{"MediumStartsAtTheMiddleSize",
                    {{L"a", 10, kImage}, {L"b", 20, kImage}, {L"c", 30, kImage}, {L"d", 1000, kImage}},
                    EKind::Medium,
                    false,
                    false,
                    L"d",
                    nullptr},
        SChoiceCase{"MediumFindsTheFontOneStepBelow",
                    {{L"a", 10, kImage}, {L"b", 20, kFont}, {L"c", 30, kImage}, {L"d", 40, kImage}},
                    EKind::Medium,
                    true,
                    false,
                    L"b",
                    nullptr},
        SChoiceCase{"MediumAlternatesBelowThenAbove",
                    {{L"a", 10, kImage}, {L"b", 20, kImage}, {L"c", 30, kImage}, {L"d", 40, kFont}},
                    EKind::Medium,
                    true,
                    true,
                    L"d",
                    nullptr},
        SChoiceCase{"BigTakesTheLargestFontFirst",
                    {{L"a", 10, kFont}, {L"b", 20, kImage}, {L"c", 30, kFont}, {L"d", 40, kImage}},
                    EKind::Big,
                    true,
                    false,
                    L"c",
                    nullptr},
        SChoiceCase{"JustFinishedBigGetsTheSmallest", kThree, EKind::JustFinishedBig, false, false, L"a", nullptr},
        SChoiceCase{"EqualSizesUpwardsFirstAdded", kEqual, EKind::Small, false, false, L"a", nullptr},
        SChoiceCase{"EqualSizesDownwardsLastAdded", kEqual, EKind::Big, false, false, L"c", nullptr},
        SChoiceCase{"NoFontAfterTheAnalysisSwitchesTheRuleOffBig", kThree, EKind::Big, true, false, L"c",
                    "m_bAllFontsAreAlreadyImported = true!! - a_bDoImportABigFile"},
        SChoiceCase{"NoFontAfterTheAnalysisSwitchesTheRuleOffMedium", kThree, EKind::Medium, true, false, L"b",
                    "m_bAllFontsAreAlreadyImported = true!! - a_bDoImportAMediumFile"},
        SChoiceCase{"NoFontAfterTheAnalysisSwitchesTheRuleOffSmall", kThree, EKind::Small, true, false, L"a",
                    "m_bAllFontsAreAlreadyImported = true!! - a_bDoImportSmallFile"},
        SChoiceCase{"NoFontDuringTheAnalysisKeepsTheRule", kThree, EKind::Small, true, true, L"a", nullptr}),
    [](const ::testing::TestParamInfo<SChoiceCase>& info) { return std::string(info.param.name); });

using ImportDispatch = BalancerFixture;

TEST_F(ImportDispatch, FontsGoOneAtATimeBeforeEveryOtherFile)
{
    AddThreads(2);
    ASSERT_TRUE(Queue(PathOf(L"f1"), 10, kFont, 0));
    ASSERT_TRUE(Queue(PathOf(L"f2"), 20, kFont, 0));
    ASSERT_TRUE(Queue(PathOf(L"f3"), 30, kFont, 0));
    const std::vector<CImportThread*> threads = InSetOrder();

    ASSERT_EQ(DispatchOne(), threads[0]);
    EXPECT_EQ(FileOf(threads[0]), PathOf(L"f3"));
    // Only fonts are left while a font is in work: the second engine stays free.
    EXPECT_EQ(DispatchOne(), nullptr);
    EXPECT_TRUE(threads[1]->m_pEventAvailable->Lock(0));
    EXPECT_EQ(m_balancer.m_vecLevels[0].size(), 2u);

    // Once the font is acknowledged, the freed engine (first in order) gets the next font.
    Finish(threads[0]);
    EXPECT_EQ(FileOf(threads[0]), PathOf(L"f1"));
    EXPECT_TRUE(threads[0]->m_bJustFinishedBigFile);
    EXPECT_TRUE(m_balancer.m_bFontInProgress);
    EXPECT_EQ(DispatchOne(), nullptr);
}

TEST_F(ImportDispatch, AFontInWorkLetsOtherFilesOfLevelZeroGo)
{
    AddThreads(2);
    ASSERT_TRUE(Queue(PathOf(L"f"), 10, kFont, 0));
    ASSERT_TRUE(Queue(PathOf(L"i"), 20, kImage, 0));
    const std::vector<CImportThread*> threads = InSetOrder();
    ASSERT_EQ(DispatchOne(), threads[0]);
    EXPECT_EQ(FileOf(threads[0]), PathOf(L"f"));
    ASSERT_EQ(DispatchOne(), threads[1]);
    EXPECT_EQ(FileOf(threads[1]), PathOf(L"i"));
}

TEST_F(ImportDispatch, EmptyLevelsArePassedOnePerPassOnceEveryEngineIsFree)
{
    AddThreads(2);
    m_balancer.m_bAllFontsAreAlreadyImported = true;
    ASSERT_TRUE(Queue(L"/data/scene/s.vorn", 10, eImportFileTypeScene, 2));
    ASSERT_EQ(m_balancer.m_vecLevels.size(), 3u);

    EXPECT_EQ(DispatchOne(), nullptr);
    EXPECT_EQ(m_balancer.m_uiCurrentLevel, 1u);
    EXPECT_TRUE(DebugLogHas("Now all threads are finished for entering the next level in "
                            "'CLoadBalanceImportThread::GetFreeImporterThread'!"));
    CImportThread* thread = DispatchOne();
    ASSERT_EQ(thread, InSetOrder()[0]);
    EXPECT_EQ(m_balancer.m_uiCurrentLevel, 2u);
    EXPECT_EQ(FileOf(thread), L"/data/scene/s.vorn");
    EXPECT_EQ(thread->m_pFileToImport->ucLevel, 2);
}

TEST_F(ImportDispatch, ALevelBeginsOnlyWhenEveryFileOfTheLevelBeforeHasEnded)
{
    AddThreads(2);
    m_balancer.m_bAllFontsAreAlreadyImported = true;
    ASSERT_TRUE(Queue(L"/data/image/a.vorn", 10, kImage, 0));
    ASSERT_TRUE(Queue(L"/data/image/b.vorn", 20, kImage, 0));
    ASSERT_TRUE(Queue(L"/data/geom/g.vorn", 30, kGeom, 1));
    const std::vector<CImportThread*> threads = InSetOrder();

    m_balancer.DoInvokeNewImport(true);
    EXPECT_EQ(FileOf(threads[0]), L"/data/image/b.vorn");
    EXPECT_EQ(FileOf(threads[1]), L"/data/image/a.vorn");

    Finish(threads[0]);
    EXPECT_EQ(threads[0]->m_pFileToImport, nullptr);
    EXPECT_TRUE(DebugLogHas("Still waiting for all threads to be finished for entering the next level in "
                            "'CLoadBalanceImportThread::GetFreeImporterThread'!"));
    Finish(threads[1]);
    EXPECT_EQ(FileOf(threads[0]), L"/data/geom/g.vorn");
    EXPECT_EQ(m_balancer.m_uiCurrentLevel, 1u);

    // The last file's end finds every engine free: the import ends.
    const UINT importDone = GetLoadBalancerMessages().uiImportDone;
    EXPECT_TRUE(m_dialog.Posted(importDone).empty());
    Finish(threads[0]);
    EXPECT_EQ(m_balancer.m_uiCurrentLevel, g_uiImportNoLevel);
    EXPECT_FALSE(m_balancer.m_bImporting);
    EXPECT_EQ(m_balancer.m_FileManagerOfFilesToImport.GetFileCount(), 0u);
    const auto done = m_dialog.Posted(importDone);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].wParam, 16u);
    EXPECT_TRUE(DebugLogHas("CLoadBalanceImportThread::GetFreeImporterThread(): the following is the DebugInfo of "
                            "'m_FileManagerOfFilesToImport' before 'Clear':"));
}

TEST_F(ImportDispatch, NoLevelAtAllEndsTheImportAtOnce)
{
    AddThreads(1);
    bool waitForAll = true;
    EXPECT_FALSE(m_balancer.IsImportPossible(waitForAll));
    EXPECT_FALSE(m_balancer.m_bImporting);
    EXPECT_EQ(m_dialog.Posted(GetLoadBalancerMessages().uiImportDone).size(), 1u);
}

TEST_F(ImportDispatch, NothingIsHandedOutBeforeTheFirstAnalysis)
{
    AddThreads(1);
    ASSERT_TRUE(Queue(PathOf(L"a"), 10, kImage, 0));
    bool waitForAll = false;
    m_balancer.m_bFirstAnalyze = true;
    EXPECT_FALSE(m_balancer.IsImportPossible(waitForAll));
    EXPECT_EQ(m_threads[0]->m_pFileToImport, nullptr);
    m_balancer.m_bFirstAnalyze = false;
    EXPECT_EQ(DispatchOne(), m_threads[0]);
}

// The list file's lines and marks, byte for byte.
using ImportDispatchListFile = BalancerFixture;

TEST_F(ImportDispatchListFile, WritesEachQueuedFileOnceAndMarksTheImportedOnes)
{
    AddThreads(2);
    m_balancer.m_bAllFontsAreAlreadyImported = true;
    ASSERT_TRUE(Queue(L"/data/image/a.vorn", 10, kImage, 0));
    ASSERT_TRUE(Queue(L"/data/geom/\u00e9t\u00e9.vorn", 4000000000u, kGeom, 1));
    // A reference found in a second scene.
    EXPECT_FALSE(Queue(L"/data/image/a.vorn", 10, kImage, 0));
    // A resume line marked as imported, then the analysis reports the same file.
    EXPECT_FALSE(Queue(L"/data/image/done.vorn", 5, kImage, 3, true));
    EXPECT_FALSE(Queue(L"/data/image/done.vorn", 5, kImage, 0));
    EXPECT_EQ(m_balancer.m_vecLevels.size(), 2u);
    EXPECT_EQ(m_balancer.m_vecLevels[0].size(), 1u);

    const std::string first = "/data/image/a.vorn|10|0|0|.\r\n";
    const std::string second = "/data/geom/\xc3\xa9t\xc3\xa9.vorn|4000000000|3|1|.\r\n";
    EXPECT_EQ(ListFile(), first + second);

    m_balancer.DoInvokeNewImport(true);
    Finish(InSetOrder()[0], 0);
    // The failed import keeps its "."; the imported one has "*" at its mark.
    m_balancer.DoInvokeNewImport(true);
    Finish(InSetOrder()[0], 96);
    std::string expected = first + second;
    expected[first.size() - 3] = '*';
    EXPECT_EQ(ListFile(), expected);
    EXPECT_TRUE(m_balancer.m_mapMarkPositions.empty());
}

TEST_F(ImportDispatchListFile, PathsBelowTheRootAreWrittenRelativeToIt)
{
    m_balancer.m_strRootFolder = L"/tmp/kezimport/run";
    m_balancer.m_FileManagerOfFilesToImport.SetRootPath(L"/tmp/kezimport/run/");
    ASSERT_TRUE(Queue(L"/tmp/kezimport/run/data/font/f.vorn", 7, kFont, 0));
    EXPECT_EQ(ListFile(), "data/font/f.vorn|7|2|0|.\r\n");
    const auto& mark = m_balancer.m_mapMarkPositions;
    ASSERT_EQ(mark.size(), 1u);
    EXPECT_EQ(mark.begin()->second, ListFile().size() - 3);
}

using LoadBalancerQueue = BalancerFixture;

TEST_F(LoadBalancerQueue, FilesToAnalyzeAreAcceptedOnceAndCountedByType)
{
    std::list<FileInfo> refused;
    const std::list<FileInfo> scenes = {{L"/d/scene/a.vorn", 5}, {L"/d/scene/b.vorn", 6}, {L"/d/scene/a.vorn", 5}};
    EXPECT_FALSE(m_balancer.AddToListOfFilesToAnalyze(scenes, eImportFileTypeScene, &refused));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused.front().path, L"/d/scene/a.vorn");
    EXPECT_TRUE(DebugLogHas("CLoadBalanceImportThread::AddToListOfFilesToAnalyze 1: Could not insert file into "
                            "'m_FileManagerOfFilesToAnalyze'!"));

    EXPECT_TRUE(m_balancer.AddToListOfFilesToAnalyze(FileInfo{L"/d/x.obx", 9}, eImportFileTypeUnknown));
    EXPECT_FALSE(m_balancer.AddToListOfFilesToAnalyze(FileInfo{L"/d/scene/b.vorn", 6}, eImportFileTypeScene));
    EXPECT_TRUE(DebugLogHas("CLoadBalanceImportThread::AddToListOfFilesToAnalyze 2: Could not insert file into "
                            "'m_FileManagerOfFilesToAnalyze'!"));

    const std::uint32_t expected[6] = {0, 0, 0, 0, 2, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m_balancer.m_auiNumberOfFilesToAnalyze[i], expected[i]) << i;
    ASSERT_EQ(m_balancer.m_vecFilesToAnalyze.size(), 3u);
    // Taken from the end: the file added last is analysed first.
    EXPECT_EQ(m_balancer.m_vecFilesToAnalyze.back().uiSize, 9u);
    EXPECT_EQ(m_balancer.m_vecFilesToAnalyze.back().eType, eImportFileTypeUnknown);
}

using LoadBalancerDebugLog = BalancerFixture;

TEST_F(LoadBalancerDebugLog, LinesAreWholeAndTheFileIsPrivate)
{
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([this, t] {
            for (int i = 0; i < 200; ++i)
                m_balancer.DoDebug(L"writer " + std::to_wstring(t) + L" line " + std::to_wstring(i) + L" \u00fc",
                                   "../../tests/Writer.cpp", 40 + t);
        });
    for (std::thread& writer : writers)
        writer.join();

    const std::vector<std::string> lines = DebugLines();
    ASSERT_EQ(lines.size(), 800u);
    const std::regex format(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}: Writer\.cpp - 4(\d): writer (\d) line \d+ \xc3\xbc)");
    for (const std::string& line : lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, format)) << line;
        EXPECT_EQ(match[1], match[2]);
    }
    struct stat info
    {
    };
    ASSERT_EQ(::stat((m_folder / "Debug.log").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

using EngineCount = BalancerFixture;

TEST_F(EngineCount, AnAddedEngineTakesTheLowestFreePortAndAFailedOneStaysPending)
{
    AddThreads(2, {1, 3});
    m_balancer.m_strEnginePath = (m_folder / "missing" / "kez_import.exe").wstring();
    std::int32_t change = 2;
    m_balancer.SetInDecreaseOfImportThreads(change);
    EXPECT_EQ(m_balancer.m_iInDecreaseOfImportThreads, 2);
    change = 1;
    m_balancer.SetInDecreaseOfImportThreads(change);
    ASSERT_EQ(m_balancer.m_iInDecreaseOfImportThreads, 1);

    m_balancer.DoIncreaseOfImportThreads();
    const auto reports = m_dialog.Posted(GetLoadBalancerMessages().uiDisplayKezEngineIncreaseUnsuccessful);
    ASSERT_EQ(reports.size(), 1u);
    // The report hands the ended thread over.
    std::unique_ptr<CImportThread> failed(reinterpret_cast<CImportThread*>(reports[0].wParam));
    EXPECT_EQ(failed->GetPort(), kBasePort + 2);
    EXPECT_EQ(reports[0].lParam, eImportEngineErrorProcessNotCreated);
    EXPECT_EQ(::WaitForSingleObject(failed->m_hThread, 0), WAIT_OBJECT_0);
    EXPECT_EQ(m_balancer.m_iInDecreaseOfImportThreads, 1);
    EXPECT_EQ(m_balancer.m_setImportThreads.size(), 2u);
    EXPECT_TRUE(DebugLogHas("Thread with port [7002]: Startup failed in "
                            "'CLoadBalanceImportThread::DoInvokeNewImport' Increase-Loop!"));
    EXPECT_TRUE(DebugLogHas("Thread with port [7002]: Now finished infinite waiting for EventAvailableAfterStartup "
                            "to get signaled in 'CLoadBalanceImportThread::DoInvokeNewImport' Increase-Loop!"));
}

TEST_F(EngineCount, NoEngineIsAddedOutsideTheImportPhaseOrDuringAStop)
{
    AddThreads(1);
    std::int32_t change = 1;
    m_balancer.SetInDecreaseOfImportThreads(change);
    m_balancer.m_bImporting = false;
    m_balancer.DoIncreaseOfImportThreads();
    m_balancer.m_bImporting = true;
    m_balancer.m_bStopRequested = true;
    m_balancer.DoIncreaseOfImportThreads();
    EXPECT_TRUE(m_dialog.Posted(GetLoadBalancerMessages().uiDisplayKezEngineIncreaseUnsuccessful).empty());
    EXPECT_EQ(m_balancer.m_iInDecreaseOfImportThreads, 1);
    m_balancer.m_bStopRequested = false;
}

TEST(LoadBalancerAbortHook, StopsTheWaitOfEveryLiveBalancer)
{
    CLoadBalanceImportThread first;
    auto second = std::make_unique<CLoadBalanceImportThread>();
    second.reset();
    CLoadBalanceImportThread third;
    ASSERT_TRUE(first.m_bWaitForEnginesOnStop);
    CLoadBalanceImportThread::StopWaitingForEnginesOfAll();
    EXPECT_FALSE(first.m_bWaitForEnginesOnStop);
    EXPECT_FALSE(third.m_bWaitForEnginesOnStop);
}

TEST(LoadBalancerMessages, EachTextHasOneIdForTheProcess)
{
    const SLoadBalancerMessages& messages = GetLoadBalancerMessages();
    EXPECT_EQ(&messages, &GetLoadBalancerMessages());
    EXPECT_EQ(messages.uiStartAnalyzeAndImport, ::RegisterWindowMessageW(L"KezImportStartAnalyzeAndImport"));
    EXPECT_EQ(messages.uiDisplayKezEngineDecreaseSuccessful,
              ::RegisterWindowMessageW(L"KezImportDisplayKezEngineDecreaseSuccessful"));
    const UINT* ids = &messages.uiStartAnalyzeAndImport;
    const std::size_t count = sizeof(SLoadBalancerMessages) / sizeof(UINT);
    std::set<UINT> distinct(ids, ids + count);
    EXPECT_EQ(distinct.size(), count);
}

} // namespace
} // namespace kez::import::test
