// The add-ons window's tree on the offscreen platform: on a server of 500 add-on templates of
// 50 entries each in 10 groups (made once and kept in the build tree between runs), the tree
// shows the server (from the moment it is given the server until every template and entry is
// in it and has painted) in under 300 ms. The baseline, in the same run, fills a QTreeWidget
// with the same texts in the same order from the same sets.
//
// Sizes from --templates=N and --entries=N (KEZ_BENCH_ADDONS_TEMPLATES, _ENTRIES); runs from
// --runs=K (default 3), each figure the median of the runs. The program fails when the target
// is missed, except with --smoke, which only checks that every measurement completes.

#include "support/BenchConsole.h"
#include "support/BenchConsoleServer.h"
#include "support/BenchHome.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"
#include "support/BenchSyntheticServer.h"

#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VQZAddonSort.h"
#include "base/platform/kezdbi/VQZAddons.h"
#include "base/serverdata/VQZServerDataAddOnTemplates.h"
#include "base/serverdata/VQZServersData.h"
#include "base/utilities/TextConversion.h"
#include "gui/addons/VAddOnsViewInfo.h"
#include "gui/shell/panes/FrameWndBase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace NVQZAddons;

// The server builder, the writer's login and the console's server all use this one port, so they
// have to keep sharing it.
constexpr std::uint16_t kPort = 19433;
// Used twice: as the container BuildServer adds last and as the name main hands to
// EnsureBenchServer. The two must stay equal.
constexpr const char* kProject = "addons-made";
// In seconds, like the results of both Measure functions; main multiplies by 1e3 only for
// printing.
constexpr double kTarget = 0.300;
// This count is not part of ServerName(), so a kept server built with another count would fail the
// size check in main.
constexpr std::size_t kGroups = 10;

std::size_t g_templates = 500;
std::size_t g_entries = 50;
std::size_t g_runs = 3;
bool g_smoke = false;

// Both sizes are in the name, so servers of different sizes stay apart: 500 and 50 give
// "AddOns500x50". Call it only after the options have been read.
std::string ServerName()
{
    return "AddOns" + std::to_string(g_templates) + "x" + std::to_string(g_entries);
}

// The id follows from the number alone, so a template can name its group without looking it up.
// The number fills four hex digits: 9 gives 6A0D0009 and 10 gives 6A0D000A as the first field. The
// 36 characters and the terminator fit into the 40 bytes.
CUUID GroupId(std::size_t n)
{
    char text[40];
    std::snprintf(text, sizeof text, "6A0D%04zX-0000-4000-8000-000000000000", n);
    return CUUID(std::string(text));
}

// The templates, spread over the groups, and the marker of a complete server last.
bool BuildServer(kez::engine::IServerEngine& engine, kez::engine::SessionId session, const std::string& password,
                 CVDBConstants::DBERROR& error)
{
    CKezDbI writer;
    if (!writer.OpenServerAny(ServerName().c_str(), "LOCALHOST", kPort) ||
        !writer.Login("Administrator", password.c_str()))
        return false;
    // All groups are stored before the first template, because each template refers to one by its
    // id.
    std::set<CVQZTemplateGroup> groups;
    for (std::size_t n = 0; n < kGroups; ++n)
        groups.insert(
            CVQZTemplateGroup(GroupId(n), "Group " + std::to_string(n), static_cast<std::int32_t>(n), CUUID()));
    if (UpdateGroups(&writer, groups, error, nullptr) != eErrorSuccess)
        return false;
    for (std::size_t n = 0; n < g_templates; ++n) {
        // The remainder deals the templates out in turn: numbers 0, 10 and 20 go to group 0, and
        // 500 templates leave 50 in each group.
        CVQZTemplate made(CUUID(), "Template " + std::to_string(n), static_cast<std::int32_t>(n), eStageDraft,
                          eTemplateTypeUserDefined, CTimeVQZA(), 0, "", GroupId(n % kGroups), false, false,
                          CVQZTemplateData());
        for (std::size_t e = 0; e < g_entries; ++e)
            made.AddSubEntry(
                CVQZTemplateEntry(CVQZTemplateEntryBase("Entry " + std::to_string(e), eDataTypeString, false, "", "")));
        // Leaving here skips the marker below, so a half-filled server does not pass for a
        // complete one.
        if (AddTemplate(&writer, made, error) != eErrorSuccess)
            return false;
    }
    CUUID marker;
    return engine.AddContainer(session, CUUID(), kProject, 1, marker, error);
}

// The plain tree widget with the same texts in the same order: the work no tree can skip.
double MeasureBaseline(const std::set<CVQZTemplateGroup>& groups, const std::set<CVQZTemplate>& templates)
{
    QTreeWidget widget;
    widget.resize(400, 700);
    widget.show();
    // The widget is shown and its first events are handled before the timer starts, so opening the
    // window is not counted.
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    std::vector<CUUID> groupOrder;
    std::vector<CUUID> templateOrder;
    // Sorting, text conversion and item creation all run on the clock.
    SortGroups(groups, groupOrder);
    SortTemplates(templates, groups, templateOrder);
    // Finds the parent item for each template by group id; the null id stands for the ungrouped
    // item.
    std::map<CUUID, QTreeWidgetItem*> groupItems;
    groupItems[CUUID()] = new QTreeWidgetItem(&widget, QStringList(QStringLiteral("<ungrouped>")));
    for (const CUUID& id : groupOrder)
        groupItems[id] = new QTreeWidgetItem(
            &widget,
            QStringList(QString::fromStdWString(kez::utils::FromUtf8(groups.find(CVQZTemplateGroup(id))->GetName()))));
    for (const CUUID& id : templateOrder) {
        const CVQZTemplate& templ = *templates.find(CVQZTemplate(id));
        // The group items must exist by now, since operator[] would insert a null parent for an
        // unknown id. BuildServer gives every template one of the ten groups.
        auto* item = new QTreeWidgetItem(groupItems[templ.GetGroupID()],
                                         QStringList(QString::fromStdWString(kez::utils::FromUtf8(templ.GetName()))));
        for (std::size_t e = 0; e < templ.SizeOfSubEntries(); ++e)
            new QTreeWidgetItem(
                item, QStringList(QString::fromStdWString(kez::utils::FromUtf8(templ.GetSubEntry(e)->GetName()))));
    }
    widget.topLevelItem(0)->setExpanded(true);
    // repaint() asks for painting at once, while update() would only queue it until after the
    // timer is read.
    widget.repaint();
    return timer.nsecsElapsed() / 1e9;
}

// Returns the seconds of one fill, or -1 when the tree ends up with the wrong number of items;
// main takes a negative value as a failed run.
double MeasureTree(CVAddOnsViewInfo& view, std::uint16_t serverId, std::size_t expectedItems)
{
    // Going to server 0 first makes the timed call a real change of server in every run, not only
    // in the first.
    view.SetServer(0);
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    view.SetServer(serverId);
    // Forces the pending paint now instead of leaving it to the message loop, so it falls inside
    // the timed part.
    view.GetTree().UpdateWindow();
    const double seconds = timer.nsecsElapsed() / 1e9;
    // Checked after the time is taken, so the check costs nothing; without it an incomplete fill
    // would count as a fast one.
    if (view.GetTree().GetCount() != expectedItems) {
        std::fprintf(stderr, "the tree holds %u items, not %zu\n", view.GetTree().GetCount(), expectedItems);
        return -1;
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    g_smoke = kez::bench::TakeFlag(argc, argv, "--smoke");
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--templates=", "KEZ_BENCH_ADDONS_TEMPLATES", [](std::size_t n) { g_templates = n; }},
         SSizeOption{"--entries=", "KEZ_BENCH_ADDONS_ENTRIES", [](std::size_t n) { g_entries = n; }},
         SSizeOption{"--runs=", "KEZ_BENCH_ADDONS_RUNS", [](std::size_t n) { g_runs = n; }}});
    const std::filesystem::path home = kez::bench::MakeBenchHome("addons-tree", KEZ_BENCH_CACHE_DIR);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    // A server kept from an earlier run still has the password it was made with, so it is obtained
    // by way of the cache folder and not made up for each run.
    const std::string password = kez::bench::BenchCachePassword(KEZ_BENCH_CACHE_DIR);
    bool ok = kez::bench::EnsureBenchServer(
        ServerName(), kPort, password, kProject,
        [&](kez::engine::IServerEngine& engine, kez::engine::SessionId session, CVDBConstants::DBERROR& error) {
            return BuildServer(engine, session, password, error);
        });
    bool missed = false;
    {
        kez::bench::CBenchConsole console(argv[0]);
        // Each step runs only if the earlier ones succeeded, while the clean-up at the end of the
        // block is reached either way.
        ok = ok && console.Start();
        kez::bench::CBenchConsoleServer server;
        ok = ok && server.Open(console.App(), ServerName(), kPort, password);
        auto* frame = new CVFrameWnd<CVAddOnsViewInfo>;
        ok = ok && frame->Create(nullptr, L"Add-ons", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 700));
        CVAddOnsViewInfo* view = ok ? frame->GetViewTyped() : nullptr;
        std::vector<double> trees;
        std::vector<double> baselines;
        if (view) {
            frame->ShowWindow(SW_SHOW);
            view->SendInitialUpdate();
            // The caches are read once, as the console's first add-on window would.
            std::set<CVQZTemplateGroup> groups;
            std::set<CVQZTemplate> templates;
            const std::int32_t all = CVQZServerDataAddOnTemplates::kAllStages;
            CVQZServersData::GetAddOnTemplateGroups(server.Id(), &groups);
            CVQZServersData::GetAddOnTemplates(server.Id(), &templates, &all);
            // A server with other contents than the options ask for stops here, before anything is
            // timed.
            ok = templates.size() == g_templates && groups.size() == kGroups;
            // The leading 1 is the ungrouped item. With the defaults this is 1 + 10 + 500 * 51 =
            // 25,511 items.
            const std::size_t items = 1 + kGroups + g_templates * (1 + g_entries);
            // Baseline and tree take turns within a run, so a change in the machine's load touches
            // both.
            for (std::size_t run = 0; ok && run < g_runs; ++run) {
                baselines.push_back(MeasureBaseline(groups, templates));
                trees.push_back(MeasureTree(*view, server.Id(), items));
                ok = trees.back() >= 0;
            }
        }
        if (ok) {
            const double tree = kez::bench::Median(trees);
            const double baseline = kez::bench::Median(baselines);
            missed = tree > kTarget;
            std::printf("add-ons window's tree of %zu templates of %zu entries\n", g_templates, g_entries);
            std::printf("  %-40s %10.1f ms  (target <= %.1f ms)  %s\n", "tree filled and painted", tree * 1e3,
                        kTarget * 1e3, missed ? "MISSED" : "met");
            std::printf("  %-40s %10.1f ms  (baseline; ratio %.2f)\n", "plain tree widget, same items", baseline * 1e3,
                        baseline > 0 ? tree / baseline : 0.0);
        }
        // The window goes before the server its view shows is closed.
        if (frame->GetSafeHwnd())
            frame->DestroyWindow();
        server.Close();
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    // An incomplete run fails even with --smoke, which excuses only a missed target.
    if (!ok) {
        std::fprintf(stderr, "the measurements did not complete\n");
        return 1;
    }
    if (missed && g_smoke)
        std::printf("(a smoke run: a missed target does not fail it)\n");
    return missed && !g_smoke ? 1 : 0;
}
