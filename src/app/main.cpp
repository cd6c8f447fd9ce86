#include "KezVersion.h"
#include "app/Startup.h"
#include "base/platform/kezdbi/VFileVersion.h"
#include "gui/platform/ui/Resources.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <QApplication>

#include "base/platform/win/Registry.h"

#include <cstdio>
#include <cstdlib>

KEZ_EMBED_VERSION_INFO(consoleVersionInfo, KEZ_VERSION_INFO_ENTRIES);

namespace {

// The application object, made before the QApplication as the framework expects.
CKezDbManagerShellApp theApp;

// Start-up timing: end after the first idle pass with nothing queued.
constexpr const char* kQuitWhenIdleSetting = "KEZ_QUIT_WHEN_IDLE";
// With it: the file that receives the number of registry commits the run made.
constexpr const char* kRegistryCommitsFileSetting = "KEZ_REGISTRY_COMMITS_FILE";

void WriteRegistryCommits()
{
    const char* path = std::getenv(kRegistryCommitsFileSetting);
    if (!path || !*path)
        return;
    if (FILE* file = std::fopen(path, "w")) {
        std::fprintf(file, "%llu\n", static_cast<unsigned long long>(kez::win::GetRegistryCommitCount()));
        std::fclose(file);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    kez::ui::UseFallbackIconTheme();
    // This thread is the GUI thread from here on; windows are made on it during start-up.
    theApp.AttachToUiThread();
    kez::app::InstallSeams(theApp);
    const char* quit = std::getenv(kQuitWhenIdleSetting);
    const bool timed = quit && *quit == '1';
    if (timed)
        theApp.SetQuitWhenIdle(true);

    int code = 0;
    if (!theApp.InitInstance())
        code = theApp.ExitInstance();
    else
        code = theApp.Run();
    kez::app::RemoveSeams();
    if (timed)
        WriteRegistryCommits();
    return code;
}
