#include "gui/import/ImportEngineVersionCheck.h"

#include "gui/import/ImportThread.h"
#include "gui/shell/startup/ImportPreCheck.h"

namespace kez::import {

namespace {

// The results of CreateKezEngineProcess are the pre-check's answers: started, the executable
// could not be started, the engine did not get ready.
int CheckEngineVersion(std::wstring& path, DBVERSION& version)
{
    path = CImportThread::GetImportEnginePath();
    return static_cast<int>(CImportThread::GetEngineVersion(path, version));
}

} // namespace

void InstallEngineVersionCheck()
{
    kez::shell::SetImportEngineVersionCheck(&CheckEngineVersion);
}

} // namespace kez::import
