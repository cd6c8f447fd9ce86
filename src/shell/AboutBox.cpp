#include "shell/AboutBox.h"

#include "platform/kezarchive/KezArchiveVersion.h"
#include "platform/kezdbi/KezDbI.h"
#include "platform/kezdbi/VFileVersion.h"
#include "shell/ModuleVersion.h"
#include "shell/RunningProcesses.h"
#include "utilities/LocalFolders.h"
#include "utilities/TextConversion.h"

namespace kez::shell {

namespace {

const wchar_t kNotAvailable[] = L"N/A";

std::wstring ShortForm(const DBVERSION& version)
{
    return kez::utils::FromUtf8(version.ToString(true));
}

} // namespace

SAboutVersions GetAboutVersions()
{
    SAboutVersions versions;
    const DBVERSION program = GetProgramVersion();
    versions.programLong = kez::utils::FromUtf8(program.ToString(false));
    versions.program = ShortForm(program);

    const SProgramExecutables executables = GetProgramExecutables();
    DBVERSION engine;
    versions.importEngine = !executables.importEngine.empty() && GetFileVersion(executables.importEngine, engine)
                                ? ShortForm(engine)
                                : kNotAvailable;

    versions.kezDbI = ShortForm(CKezDbI().GetClientVersion());
    versions.kezArchive = ShortForm(GetKezArchiveLibraryVersion());

    DBVERSION importer;
    bool inStartupDirectory = false;
    std::wstring fileName;
    versions.kezDbImport =
        GetModuleVersion(L"KezDbImport", importer, inStartupDirectory, fileName, L"dll", 0, true, GetStartupDirectory())
            ? ShortForm(importer)
            : kNotAvailable;

    std::string rights;
    versions.rightsNotice =
        !executables.program.empty() &&
                CVFileVersion::ReadEntry(kez::utils::ToUtf8(executables.program), "LegalCopyright", rights) &&
                !rights.empty()
            ? kez::utils::FromUtf8(rights)
            : kNotAvailable;
    return versions;
}

void ShowAboutBox()
{
    CDlgAbout dialog(nullptr, GetAboutVersions());
    dialog.DoModal();
}

} // namespace kez::shell
