#include "gui/shell/startup/ModuleVersion.h"

#include "base/platform/kezdbi/VFileVersion.h"
#include "base/utilities/TextConversion.h"

#include "KezVersion.h"

#include <climits>
#include <link.h>
#include <system_error>
#include <unistd.h>

namespace kez::shell {

namespace {

// The program's file, read once: the icons and modules of a start-up ask for it many times.
const std::filesystem::path& ProgramPath()
{
    static const std::filesystem::path path = [] {
        std::error_code error;
        std::filesystem::path found = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::filesystem::path() : found;
    }();
    return path;
}

// The loaded object (shared library or the program) whose file is named fileName; the
// search never looks at the working directory, so no file there can answer for a module.
std::filesystem::path FindLoadedModule(const std::string& fileName)
{
    struct SSearch
    {
        const std::string* name;
        std::filesystem::path found;
    } search{&fileName, {}};
    const std::filesystem::path program = ProgramPath();
    if (!program.empty() && program.filename() == fileName)
        return program;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* s = static_cast<SSearch*>(data);
            if (!info->dlpi_name || !*info->dlpi_name)
                return 0;
            const std::filesystem::path path(info->dlpi_name);
            if (path.filename() != *s->name)
                return 0;
            s->found = path;
            return 1;
        },
        &search);
    return search.found;
}

bool ReadVersion(const std::filesystem::path& path, DBVERSION& version)
{
    CVFileVersion file;
    if (!file.Initialize(path.string().c_str(), "FileVersion") || file.IsEmpty())
        return false;
    version = file.GetVersion();
    return true;
}

} // namespace

std::filesystem::path GetStartupDirectory()
{
    return ProgramPath().parent_path();
}

DBVERSION GetProgramVersion()
{
    return DBVERSION(KEZ_VERSION_TEXT);
}

std::wstring GetProgramRightsNotice()
{
    return kez::utils::FromUtf8(KEZ_LEGAL_COPYRIGHT);
}

bool GetModuleVersion(const std::wstring& baseName, DBVERSION& version, bool& foundInStartupDirectory,
                      std::wstring& fileName, const std::wstring& extension, int number,
                      bool lookInStartupDirectoryFirst, const std::filesystem::path& startupDirectory)
{
    fileName = extension.empty() ? baseName : baseName + L"." + extension;
    version = DBVERSION();
    foundInStartupDirectory = false;
    const std::string name = kez::utils::WideToUtf8(fileName);
    // A name that is a path would leave the folder it is looked for in.
    if (name.empty() || name.find('/') != std::string::npos)
        return false;

    if (lookInStartupDirectoryFirst && !startupDirectory.empty() && ReadVersion(startupDirectory / name, version)) {
        foundInStartupDirectory = true;
        return true;
    }
    const std::filesystem::path loaded = FindLoadedModule(name);
    if (!loaded.empty() && ReadVersion(loaded, version))
        return true;
    version = DBVERSION();
    return false;
}

} // namespace kez::shell
