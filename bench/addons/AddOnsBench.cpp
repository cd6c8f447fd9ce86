// Add-ons in the console on the offscreen platform, each figure against the client library's
// time for the same server work in the same run. One function per figure; main runs them in
// turn on one server made for the run.
//
// The server: a folder of N files (--objects=N, KEZ_BENCH_ADDONS_OBJECTS, default 10,000), each
// carrying the add-ons of two published templates (a text entry; a text and an XML entry).
//
// Assigned add-ons view: the N objects given to the view (as a drop gives them), timed until
// the view has read and listed them all and shown them in its Edit display type (target 1.5
// times the library alone: NVQZAddons::GetAddons of each object in a plain loop on a session
// of the same pool). The fill reads off the GUI thread: the longest GUI-thread stall meanwhile
// is shown. The median of --runs=K (KEZ_BENCH_ADDONS_RUNS, default 5) runs, each printed:
// a run that the machine slows (both sides swing by a third at times) moves a median of three.
//
// The program fails when a target is missed, except with --smoke (1,000 objects, one run),
// which only checks that every measurement completes.

#include "support/BenchConsole.h"
#include "support/BenchConsoleServer.h"
#include "support/BenchCountedBoxes.h"
#include "support/BenchGuiMeters.h"
#include "support/BenchHome.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/dbcommon/VQZAddonTokens.h"
#include "base/platform/engine/core/EngineSettings.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezdbi/VQZAddons.h"
#include "base/platform/win/MessageBox.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "gui/addons/VAssignedAddOnsFrame.h"
#include "gui/addons/VAssignedAddOnsView.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kPort = 19403;
constexpr const char* kServer = "AddOnsBench";
constexpr double kTargetFillRatio = 1.5;
constexpr std::size_t kFilesPerCall = 1000;

std::size_t g_objects = 10000;
std::size_t g_runs = 5;
bool g_smoke = false;
bool g_missed = false;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Report(const char* figure, double value, const char* unit, double scale, double target, const char* note)
{
    const bool met = value <= target;
    g_missed = g_missed || !met;
    std::printf("  %-56s %10.1f %s  (target < %.1f %s%s%s)  %s\n", figure, value * scale, unit, target * scale, unit,
                note ? "; " : "", note ? note : "", met ? "met" : "MISSED");
}

void Show(const char* figure, double value, const char* unit, double scale)
{
    std::printf("  %-56s %10.1f %s\n", figure, value * scale, unit);
}

void ReportRatio(const char* figure, double value, double baseline, double target)
{
    const double ratio = baseline > 0 ? value / baseline : 0;
    const bool met = ratio <= target;
    g_missed = g_missed || !met;
    std::printf("  %-56s %10.2fx  (target < %.1fx)  %s\n", figure, ratio, target, met ? "met" : "MISSED");
}

// Serves the GUI thread until the condition holds; false after timeoutSeconds.
bool ServeUntil(const std::function<bool()>& condition, double timeoutSeconds)
{
    const auto start = Clock::now();
    while (!condition()) {
        if (Seconds(start) > timeoutSeconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// What the server holds for the figures.
struct SAddOnsServer
{
    std::vector<CUUID> objects;
    std::set<CVQZTemplate> templates;
};

CVQZTemplate MakeTemplate(const std::string& name, bool withClip)
{
    CVQZTemplate made(CUUID(), name, 1, NVQZAddons::eStagePublished, NVQZAddons::eTemplateTypeUserDefined, CTimeVQZA(),
                      0, "", CUUID(), false, true, CVQZTemplateData());
    made.AddSubEntry(CVQZTemplateEntry(CVQZTemplateEntryBase("Title", NVQZAddons::eDataTypeString, true, "", "")));
    if (withClip) {
        CVQZTemplateEntry clip(CVQZTemplateEntryBase("Clip", NVQZAddons::eDataTypeXML, false, "", ""));
        clip.SetXMLFileSubEntries();
        made.AddSubEntry(clip);
    }
    return made;
}

CVQZAddon MakeAddon(const CUUID& object, const CVQZTemplate& owner, std::size_t index)
{
    CVQZAddonData data(owner.GetTemplateData());
    data.SetSubEntryValue(0, "object " + std::to_string(index));
    if (CVQZAddonEntry* clip = data.GetSubEntry(1)) {
        clip->SetValue("<clip index=\"" + std::to_string(index) + "\"/>");
        clip->SetSubEntryValueByID(CVQZAddonTokens::GetFileTitleID(), "clip");
        clip->SetSubEntryValueByID(CVQZAddonTokens::GetFileExtensionID(), "xml");
    }
    return CVQZAddon(object, owner.GetValues(), data);
}

// The folder of files through an engine session, the templates and add-ons through the
// console's connection.
bool FillServer(CKezDbServer& connection, const std::string& password, SAddOnsServer& server)
{
    CVDBConstants::DBERROR error;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    kez::engine::SessionOpenRequest request;
    request.appName = "add-ons bench";
    kez::engine::UserRecord user;
    if (!kez::engine::ServerConnector::Connect("LOCALHOST", kServer, kPort, engine, error) ||
        !engine->OpenSession(request, session, error) ||
        !engine->Login(session, "Administrator", password, user, error)) {
        std::fprintf(stderr, "no engine session: %s\n", error.GetText().c_str());
        return false;
    }
    CUUID folder;
    bool ok = engine->AddContainer(session, CUUID(), "objects", 1, folder, error);
    for (std::size_t first = 0; ok && first < g_objects; first += kFilesPerCall) {
        std::vector<kez::engine::NewFileRecord> files;
        for (std::size_t i = first; i < std::min(g_objects, first + kFilesPerCall); ++i) {
            kez::engine::NewFileRecord file;
            file.name = "object" + std::to_string(i);
            file.type = 48;
            file.size = 10;
            files.push_back(file);
        }
        std::vector<CUUID> made;
        ok = engine->AddFiles(session, folder, files, made, error);
        server.objects.insert(server.objects.end(), made.begin(), made.end());
    }
    engine->CloseSession(session, true);
    if (!ok) {
        std::fprintf(stderr, "the objects could not be made: %s\n", error.GetText().c_str());
        return false;
    }
    CVQZTemplate notes = MakeTemplate("Notes", false);
    CVQZTemplate clips = MakeTemplate("Clips", true);
    for (CVQZTemplate* added : {&notes, &clips}) {
        if (NVQZAddons::AddTemplate(&connection, *added, error) != NVQZAddons::eErrorSuccess) {
            std::fprintf(stderr, "the templates could not be made: %s\n", error.GetText().c_str());
            return false;
        }
        server.templates.insert(*added);
    }
    for (std::size_t i = 0; i < server.objects.size(); ++i) {
        const CUUID& object = server.objects[i];
        if (NVQZAddons::UpdateAddons(&connection, object, {MakeAddon(object, notes, i), MakeAddon(object, clips, i)},
                                     error) != NVQZAddons::eErrorSuccess) {
            std::fprintf(stderr, "the add-ons could not be written: %s\n", error.GetText().c_str());
            return false;
        }
    }
    return true;
}

// ---- Figure: the assigned add-ons view's fill ----

// The library alone: GetAddons of every object in a loop on a session of the execute pool.
double ReadPlain(std::uint16_t serverId, const SAddOnsServer& server)
{
    std::set<CVQZTemplate> templates;
    const std::int32_t published = NVQZAddons::eStagePublished;
    CVQZServersData::GetAddOnTemplates(serverId, &templates, &published);
    const auto start = Clock::now();
    CVAcquireExecuteSession acquirer(serverId, L"add-ons bench", nullptr);
    if (!acquirer.GetSession())
        return -1;
    std::size_t read = 0;
    for (const CUUID& object : server.objects) {
        std::set<CVQZAddon> addons;
        CVDBConstants::DBERROR error;
        if (NVQZAddons::GetAddons(acquirer.GetSession(), object, addons, error, &templates) ==
            NVQZAddons::eErrorSuccess)
            read += addons.size();
    }
    return read == 2 * server.objects.size() ? Seconds(start) : -1;
}

bool MeasureViewFill(std::uint16_t serverId, const SAddOnsServer& server)
{
    auto* frame = new CVAssignedAddOnsFrame(true, false, true);
    if (!frame->Create(nullptr, L"Add-ons", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 800), nullptr, nullptr,
                       0, nullptr)) {
        std::fprintf(stderr, "no assigned add-ons view\n");
        return false;
    }
    CVAssignedAddOnsView* view = frame->GetViewTyped();
    std::vector<double> plain;
    std::vector<double> filled;
    std::vector<double> stalls;
    bool ok = view != nullptr;
    for (std::size_t run = 0; ok && run < g_runs; ++run) {
        const double library = ReadPlain(serverId, server);
        ok = library > 0;
        if (!ok) {
            std::fprintf(stderr, "the library's reads failed\n");
            break;
        }
        plain.push_back(library);

        view->RemoveObjects(false);
        std::vector<CRowFiles*> rows;
        for (std::size_t i = 0; i < server.objects.size(); ++i)
            rows.push_back(new CRowFiles(serverId, server.objects[i], L"object" + std::to_wstring(i), 48, 10, false));
        kez::bench::CStallWatch stall;
        stall.Start();
        const auto start = Clock::now();
        view->AddObjects(rows, nullptr);
        ok = rows.empty() && view->IsFillRunning() && ServeUntil([view] { return !view->IsFillRunning(); }, 600) &&
             view->GetNumberOfObjects() == server.objects.size();
        const double seconds = Seconds(start);
        stalls.push_back(stall.Split());
        stall.Stop();
        for (CRowFiles* row : rows)
            delete row;
        if (!ok) {
            std::fprintf(stderr, "the view's fill did not complete\n");
            break;
        }
        filled.push_back(seconds);
        std::printf("run %zu: library %.1f ms, view %.1f ms (stall %.1f ms)\n", run + 1, library * 1e3, seconds * 1e3,
                    stalls.back() * 1e3);
    }
    frame->DestroyWindow();
    if (!ok)
        return false;
    const double library = kez::bench::Median(plain);
    const double view_ = kez::bench::Median(filled);
    std::printf("\nassigned add-ons view: %zu objects with 2 add-ons each, median of %zu runs:\n",
                server.objects.size(), g_runs);
    Show("client library alone: GetAddons of every object", library, "ms", 1e3);
    Report("view: all objects read, listed and shown for editing", view_, "ms", 1e3, kTargetFillRatio * library,
           "1.5x the library alone");
    ReportRatio("view / library alone", view_, library, kTargetFillRatio);
    Show("view: longest GUI-thread stall during the fill", kez::bench::Median(stalls), "ms", 1e3);
    std::fflush(stdout);
    return true;
}

bool Measure(kez::bench::CBenchConsole& console, const std::string& password)
{
    CVDBConstants::DBERROR error;
    if (!kez::engine::ServerConnector::CreateServer({"LOCALHOST", kServer, kPort, password}, error)) {
        std::fprintf(stderr, "the server could not be made: %s\n", error.GetText().c_str());
        return false;
    }
    kez::bench::CBenchConsoleServer server;
    if (!server.Open(console.App(), kServer, kPort, password))
        return false;
    SAddOnsServer content;
    const auto start = Clock::now();
    if (!FillServer(server.Connection(), password, content))
        return false;
    std::printf("server made in %.1f s\n", Seconds(start));
    // The caches follow the template table: the view reads the published templates from them.
    if (!ServeUntil(
            [&server] {
                std::set<CVQZTemplate> templates;
                const std::int32_t published = NVQZAddons::eStagePublished;
                CVQZServersData::GetAddOnTemplates(server.Id(), &templates, &published);
                return templates.size() == 2;
            },
            30)) {
        std::fprintf(stderr, "the templates did not reach the caches\n");
        return false;
    }
    return MeasureViewFill(server.Id(), content);
}

} // namespace

int main(int argc, char** argv)
{
    g_smoke = kez::bench::TakeFlag(argc, argv, "--smoke");
    if (g_smoke) {
        g_objects = 1000;
        g_runs = 1;
    }
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--objects=", "KEZ_BENCH_ADDONS_OBJECTS", [](std::size_t n) { g_objects = n; }},
         SSizeOption{"--runs=", "KEZ_BENCH_ADDONS_RUNS", [](std::size_t n) { g_runs = n; }}});
    const std::filesystem::path home = kez::bench::MakeBenchHome("addons", std::filesystem::temp_directory_path());
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    // The server of the run lives in the run's home and goes with it.
    std::filesystem::create_directories(home / "naming");
    ::setenv("KEZ_NAMING_ROOT", (home / "naming").c_str(), 1);
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    const std::string password = kez::bench::BenchCachePassword(home);
    bool ok = false;
    int boxes = 0;
    {
        kez::bench::CBenchConsole console(argv[0]);
        auto presenter = std::make_shared<kez::bench::CCountedBoxes>();
        const auto previous = kez::win::SetMessageBoxPresenter(presenter);
        std::printf("add-ons against the client library\n");
        std::fflush(stdout);
        if (console.Start())
            ok = Measure(console, password);
        boxes = presenter->Count();
        kez::win::SetMessageBoxPresenter(previous);
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (!ok || boxes != 0) {
        std::fprintf(stderr, "the measurements did not complete\n");
        return 1;
    }
    if (g_missed && g_smoke)
        std::printf("(a smoke run: missed targets do not fail it)\n");
    return g_missed && !g_smoke ? 1 : 0;
}
