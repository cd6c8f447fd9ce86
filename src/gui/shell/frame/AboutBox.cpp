#include "gui/shell/frame/AboutBox.h"

#include "base/platform/kezarchive/KezArchiveVersion.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VFileVersion.h"
#include "base/utilities/LocalFolders.h"
#include "base/utilities/TextConversion.h"
#include "gui/shell/startup/ModuleVersion.h"
#include "gui/shell/startup/RunningProcesses.h"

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
    versions.kezDbImport = GetModuleVersion(L"libkez_imaging", importer, inStartupDirectory, fileName, L"so", 0, true,
                                            GetStartupDirectory())
                               ? ShortForm(importer)
                               : kNotAvailable;

    // Read from the running image, which stays readable when its file has been replaced since
    // the start; without a notice there, the one of this build.
    std::string rights;
    versions.rightsNotice = CVFileVersion::ReadEntry("/proc/self/exe", "LegalCopyright", rights) && !rights.empty()
                                ? kez::utils::FromUtf8(rights)
                                : GetProgramRightsNotice();
    return versions;
}

void ShowAboutBox()
{
    CDlgAbout dialog(nullptr, GetAboutVersions());
    dialog.DoModal();
}

} // namespace kez::shell
