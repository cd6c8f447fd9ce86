#include "KezVersion.h"
#include "app/Startup.h"
#include "base/platform/kezdbi/VFileVersion.h"
#include "gui/platform/ui/Resources.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "gui/shell/startup/StartupSteps.h"

#include <QApplication>

#include "base/platform/win/Registry.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

KEZ_EMBED_VERSION_INFO(consoleVersionInfo, KEZ_VERSION_INFO_ENTRIES);

namespace {

// The application object, made before the QApplication as the framework expects.
CKezDbManagerShellApp theApp;

// Start-up timing: end after the first idle pass with nothing queued.
constexpr const char* kQuitWhenIdleSetting = "KEZ_QUIT_WHEN_IDLE";
// With it: the file that receives the start-up's report, one line per figure: the
// registry commits of the run, then each step's name with the milliseconds from the
// start of main to its beginning ("Step Name 12.3").
constexpr const char* kStartupReportFileSetting = "KEZ_STARTUP_REPORT_FILE";

class StartupReport
{
public:
    StartupReport() : m_start(std::chrono::steady_clock::now()) {}

    void Mark(const char* name) { m_marks.emplace_back(name, std::chrono::steady_clock::now()); }

    void Write() const
    {
        const char* path = std::getenv(kStartupReportFileSetting);
        if (!path || !*path)
            return;
        FILE* file = std::fopen(path, "w");
        if (!file)
            return;
        std::fprintf(file, "Commits %llu\n", static_cast<unsigned long long>(kez::win::GetRegistryCommitCount()));
        for (const auto& [name, at] : m_marks)
            std::fprintf(file, "Step %s %.3f\n", name, std::chrono::duration<double, std::milli>(at - m_start).count());
        // The end of the event loop on the steady clock, which other processes read alike.
        for (const auto& [name, at] : m_marks)
            if (std::strcmp(name, "Exit") == 0)
                std::fprintf(file, "Idle %lld\n",
                             static_cast<long long>(
                                 std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count()));
        std::fclose(file);
    }

private:
    std::chrono::steady_clock::time_point m_start;
    std::vector<std::pair<const char*, std::chrono::steady_clock::time_point>> m_marks;
};

// "--help" anywhere on the command line: what the options are, before any window is made.
bool PrintHelpWhenAsked(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") != 0)
            continue;
        std::printf("usage: kez-qz-manager [-H<naming service>] [-S<server>] [-U<user>] [-P<port>] [-W<seconds>] [-D]\n"
                    "  -H, -S, -U  the naming service, server and user the login dialog starts with\n"
                    "  -P          the naming service's port\n"
                    "  -W          seconds the login dialog waits before it starts (at most 3600)\n"
                    "  -D          an unattended start\n"
                    "Options may also begin with '/'; their letters are case-blind.\n");
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    if (PrintHelpWhenAsked(argc, argv))
        return 0;
    StartupReport report;
    QApplication application(argc, argv);
    kez::ui::UseFallbackIconTheme();
    // This thread is the GUI thread from here on; windows are made on it during start-up.
    theApp.AttachToUiThread();
    kez::app::InstallSeams(theApp);
    const char* quit = std::getenv(kQuitWhenIdleSetting);
    const bool timed = quit && *quit == '1';
    if (timed) {
        theApp.SetQuitWhenIdle(true);
        report.Mark("QApplication");
        kez::shell::SetStartupStepHook([&report](int step) {
            report.Mark(kez::shell::GetStartupStepName(step));
            return true;
        });
    }

    int code = 0;
    if (!theApp.InitInstance()) {
        code = theApp.ExitInstance();
    } else {
        if (timed)
            report.Mark("EventLoop");
        code = theApp.Run();
    }
    if (timed) {
        report.Mark("Exit");
        kez::shell::SetStartupStepHook({});
    }
    kez::app::RemoveSeams();
    if (timed)
        report.Write();
    return code;
}
