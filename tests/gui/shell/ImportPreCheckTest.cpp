/*
 * Runs the import pre-check against a scripted set of services and compares two results: whether
 * the import may go on, and which message box the user saw. The fake services supply instance
 * count, engine ids, import window and engine version, so most situations need no real processes.
 * Ending leftover engines is the exception: those tests start real children, because the check
 * acts on the ids themselves. The last two tests use the real services class and cover its wait
 * and its search for another process's import window. Message boxes go to a responder that counts
 * and answers them, so it has to exist before the check runs.
 */
#include "gui/shell/startup/ImportPreCheck.h"

#include "ShellTestConstants.h"
#include "base/platform/singles/WindowMarker.h"
#include "base/platform/win/ToolHelp.h"
#include "support/MessageBoxResponder.h"
#include "support/SleepingCopy.h"
#include "support/SteppedChild.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using kez::test::shell::kApp;
const std::wstring kCaption = L"Kez QZ Manager - Import integrity check failed!";
constexpr UINT kRefusalType = MB_ICONEXCLAMATION | MB_SYSTEMMODAL;

// The texts from here on are compared whole, so a changed space or line break in a message fails
// the test.
const std::wstring kCannotEvaluate =
    L"Unable to evaluate processes running on this computer!\nThis is needed for a proper startup of the import.\n"
    L"Please retry again.\nIf this problem occurs several times try again after rebooting your computer!";
const std::wstring kRenamed = L"It seems you are running a renamed version of the Kez QZ Manager!\nIt is not "
                              L"possible to start an import in this case!";
const std::wstring kAlreadyRunning = L"There is already an import running on this computer!\nIt is not possible to "
                                     L"have more than one import running on one computer at the same time!";
const std::wstring kNotTerminated =
    L"There were running Kez-Import-Engines found, that do not anymore belong to a running import.\nThe attempt to "
    L"terminate them automaticall failed!\nUnable to start an import.\nPlease reboot your machine and try again!";
// The opening that the next two texts share. It stands alone when the engine start gives -1, while
// results 1 and 2 add a reason to it.
const std::wstring kCannotStart = L"Unable to start a kez engine.\n\n";
const std::wstring kEngineMissing =
    L"Unable to start a kez engine.\n\nPossible reason:\nThe executable 'kez-import' could not be found at the "
    L"location where it is supposed to be installed.\nCheck if it exists in the same folder where you started this "
    L"program.\nIf it is not there, please try reinstalling Kez QZ Manager.\nIf this doesn't solve the problem, "
    L"please contact Talmo!";
const std::wstring kLibraryMissing =
    L"Unable to start a kez engine.\n\nPossible reason:\nAt least one DLL required to run 'kez-import' could not be "
    L"loaded\n(as a result of an installation error or because it has accidentally been removed from the "
    L"system.)\nPlease try reinstalling Kez QZ Manager.\nIf this doesn't solve the problem, please contact Talmo!";
const std::wstring kOldEngine =
    L"Expected kez-import version 3.98.0.21539 to import kez 2.x data.\nFound kez-import version 3.97.0.1!\n"
    L"(/opt/kez/kez-import)\n\nDo you want to try the import with this version anyway?\nWARNING: import may not "
    L"work correctly!";

// Answers the questions of the pre-check from plain fields and records what it was asked. The
// defaults describe a computer on which the import is allowed: one instance, no engines, no import
// window and an engine that starts with the expected version. A test therefore sets only what
// differs.
class FakeServices : public CImportPreCheckServices
{
public:
    bool evaluates = true;
    int instances = 1;
    std::set<DWORD> engines;
    bool markerPresent = false;
    int engineStart = eEngineStarted;
    DBVERSION version = DBVERSION(3, 98, 0, 21539, false);
    std::vector<DWORD> waits;
    bool markerAsked = false;

    // Adds to the caller's count and set instead of replacing them, so the totals are right only
    // if the caller starts from zero and an empty set. Both are filled in even when the result is
    // false.
    bool EvaluateProcesses(int* outInstances, std::set<DWORD>* outEngines) override
    {
        *outInstances += instances;
        outEngines->insert(engines.begin(), engines.end());
        return evaluates;
    }
    bool IsImportWindowPresent() override
    {
        markerAsked = true;
        return markerPresent;
    }
    // Every id counts as an engine, so a test can name any process, even one that does not exist,
    // as a leftover.
    bool IsImportEngine(DWORD) override { return true; }
    // Notes the requested time but sleeps only 20 ms. That is a real pause, in which a process
    // being ended can go away, yet twenty requests of 500 ms take about 0.4 seconds instead of 10.
    void Wait(DWORD milliseconds) override
    {
        waits.push_back(milliseconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Path and version are set whatever the result, so a failed start also hands back a version
    // that looks right.
    int StartImportEngine(std::wstring& path, DBVERSION& found) override
    {
        path = L"/opt/kez/kez-import";
        found = version;
        return engineStart;
    }
};

TEST(ImportPreCheck, RefusesOrAllowsAsTheSituationSays)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture. They can still use
        // kNoProcess because it is a constant expression.
        void (*arrange)(FakeServices&);
        std::vector<int> answers;
        bool allowed;
        std::optional<std::wstring> text; // none: no box
        UINT type;
    };
    // As a decimal 2147483632, far above the highest process id Linux gives out (4194304), so no
    // running process can have it.
    constexpr DWORD kNoProcess = 0x7FFFFFF0;
    const Case cases[] = {
        {"process list fails", [](FakeServices& s) { s.evaluates = false; }, {}, false, kCannotEvaluate, kRefusalType},
        {"no instance of the program", [](FakeServices& s) { s.instances = 0; }, {}, false, kRenamed, kRefusalType},
        {"another instance with engines",
         [](FakeServices& s) {
             // The same dead engine id is harmless with one instance, as a later case shows. With
             // two instances its presence in the list is enough to refuse.
             s.instances = 2;
             s.engines = {kNoProcess};
         },
         {},
         false,
         kAlreadyRunning,
         kRefusalType},
        {"another instance with its import window",
         [](FakeServices& s) {
             // The engine set stays empty, so the refusal can come only from the import window.
             s.instances = 2;
             s.markerPresent = true;
         },
         {},
         false,
         kAlreadyRunning,
         kRefusalType},
        {"another instance without an import", [](FakeServices& s) { s.instances = 2; }, {}, true, std::nullopt, 0},
        {"a leftover engine that has ended meanwhile",
         [](FakeServices& s) { s.engines = {kNoProcess}; },
         {},
         true,
         std::nullopt,
         0},
        {"engine missing", [](FakeServices& s) { s.engineStart = 1; }, {}, false, kEngineMissing, kRefusalType},
        {"engine library missing",
         [](FakeServices& s) { s.engineStart = 2; },
         {},
         false,
         kLibraryMissing,
         kRefusalType},
        {"engine check not available",
         [](FakeServices& s) { s.engineStart = -1; },
         {},
         false,
         kCannotStart,
         kRefusalType},
        {"old engine, answered No",
         [](FakeServices& s) { s.version = DBVERSION(3, 97, 0, 1, false); },
         {IDNO},
         false,
         kOldEngine,
         MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION | MB_SYSTEMMODAL},
        {"old engine, default answer",
         [](FakeServices& s) { s.version = DBVERSION(3, 97, 0, 1, false); },
         {0},
         false,
         kOldEngine,
         MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION | MB_SYSTEMMODAL},
        {"old engine, answered Yes",
         [](FakeServices& s) { s.version = DBVERSION(3, 97, 0, 1, false); },
         {IDYES},
         true,
         kOldEngine,
         MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION | MB_SYSTEMMODAL},
        {"newer engine", [](FakeServices& s) { s.version = DBVERSION(4, 0, 0, 0, false); }, {}, true, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so that neither the box count nor an unused answer reaches the
        // next one.
        kez::test::MessageBoxResponder responder(IDNO);
        for (const int answer : c.answers)
            responder.QueueAnswer(answer);
        FakeServices services;
        c.arrange(services);
        EXPECT_EQ(kez::shell::CheckImportPreconditions(services, kApp), c.allowed);
        // Without an expected box there is nothing to compare, and the case ends here. Otherwise
        // the assertion below guards the call of Last, and its failure ends the whole table, not
        // just this case.
        if (!c.text) {
            EXPECT_EQ(responder.Count(), 0u);
            continue;
        }
        ASSERT_EQ(responder.Count(), 1u);
        const auto box = responder.Last();
        EXPECT_EQ(box.text, *c.text);
        EXPECT_EQ(box.caption, kCaption);
        // The full type is compared, so the default button counts too: with MB_YESNO and
        // MB_DEFBUTTON2 a bare Enter means No.
        EXPECT_EQ(box.type, c.type);
    }
}

TEST(ImportPreCheck, AsksForTheImportWindowOnlyBesideAnotherInstance)
{
    kez::test::MessageBoxResponder responder;
    FakeServices alone;
    // With a second instance this window would lead to a refusal, so being allowed here shows that
    // the answer had no influence.
    alone.markerPresent = true;
    EXPECT_TRUE(kez::shell::CheckImportPreconditions(alone, kApp));
    EXPECT_FALSE(alone.markerAsked);
}

TEST(ImportPreCheck, TerminatesLeftoverEnginesOfThisUser)
{
    const std::filesystem::path folder = kez::test::TestEnvironment::MakeTempDir("engines");
    kez::test::SleepingCopy first(folder, "kez-import");
    kez::test::SleepingCopy second(folder, "kez-import-2");
    kez::test::MessageBoxResponder responder;
    FakeServices services;
    // These are ids of real processes. None of the overridden services ends a process, so the
    // check has to do it by itself.
    services.engines = {first.Id(), second.Id()};
    EXPECT_TRUE(kez::shell::CheckImportPreconditions(services, kApp));
    EXPECT_EQ(responder.Count(), 0u);
    for (const auto* engine : {&first, &second}) {
        EXPECT_EQ(WaitForSingleObject(engine->Handle(), 10000), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(engine->Handle(), &code));
        // 137 in all: 128 plus signal 9, which is SIGKILL.
        EXPECT_EQ(code, 128u + 9u) << "ended by a signal from outside the handle";
    }
    // Twenty waits of 500 ms make 10 seconds, the longest the check may ask the user to wait for
    // engines to go.
    EXPECT_LE(services.waits.size(), 20u);
    for (const DWORD wait : services.waits)
        EXPECT_EQ(wait, 500u);
}

TEST(ImportPreCheck, RefusesWhenAnEngineCannotBeEnded)
{
    // A process of another user cannot be opened.
    std::optional<kez::test::SteppedChild> stranger;
    // Process 1 normally belongs to root, so an ordinary user cannot end it. Root could, and
    // therefore gets a child under another user id as its target.
    DWORD strangerId = 1;
    if (::getuid() == 0) {
        stranger.emplace(1, [](int) {
            // The group has to change first: once the user id is given up, the process no longer
            // has the right to change its groups. The answer is 'u' on success and 'f' on failure.
            return ::setresgid(65534, 65534, 65534) == 0 && ::setresuid(65534, 65534, 65534) == 0 ? 'u' : 'f';
        });
        const int parent = ::getpid();
        ASSERT_TRUE(stranger->Started());
        // The child's id: the one process of ours whose parent we are, before it drops
        // its user.
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32W entry{};
        // Process32FirstW needs the size filled in beforehand and fails without it.
        entry.dwSize = sizeof(entry);
        // Cleared so that a search without a hit fails the assertion below instead of going on
        // with process 1.
        strangerId = 0;
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
            if (entry.th32ParentProcessID == static_cast<DWORD>(parent))
                strangerId = entry.th32ProcessID;
        CloseHandle(snapshot);
        ASSERT_NE(strangerId, 0u);
        // Only now does the child change its user, and the answer confirms it before the check
        // looks at the process.
        ASSERT_EQ(stranger->Ask(), 'u');
    }
    kez::test::MessageBoxResponder responder;
    FakeServices services;
    services.engines = {strangerId};
    EXPECT_FALSE(kez::shell::CheckImportPreconditions(services, kApp));
    ASSERT_EQ(responder.Count(), 1u);
    EXPECT_EQ(responder.Last().text, kNotTerminated);
    EXPECT_EQ(responder.Last().caption, kCaption);
    if (stranger) {
        EXPECT_TRUE(stranger->Finish());
    }
}

} // namespace

namespace {

TEST(ImportPreCheckServices, WaitKeepsTheEventLoopRunning)
{
    // The timer below is delivered by the event loop, which needs the application object.
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    const auto start = std::chrono::steady_clock::now();
    CImportPreCheckServices services;
    services.Wait(50);
    EXPECT_TRUE(fired) << "events are handled during the wait";
    // Only the lower limit is checked, since a busy computer may take longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(ImportPreCheckServices, SeesTheImportWindowOfAnotherProcess)
{
    CImportPreCheckServices services;
    EXPECT_FALSE(services.IsImportWindowPresent());
    // Filled and emptied by the steps of the child, not by the test body.
    std::optional<KezSingles::CWindowMarkerLock> marker;
    // The child holds the marker until asked again, then lets it go and ends.
    kez::test::SteppedChild other(2, [&](int round) {
        // Reached by the second Ask. The first one takes the path below and creates the marker.
        if (round == 1) {
            marker.reset();
            return 'r';
        }
        marker.emplace(kez::shell::kImportMarkerTitle);
        return marker->IsHeld() ? 'h' : 'f';
    });
    // Ask comes back with the child's answer, so the marker is surely held before the parent looks
    // for it.
    ASSERT_EQ(other.Ask(), 'h');
    EXPECT_TRUE(services.IsImportWindowPresent());
    EXPECT_EQ(other.Ask(), 'r');
    EXPECT_TRUE(other.Finish());
    EXPECT_FALSE(services.IsImportWindowPresent());
}

} // namespace
