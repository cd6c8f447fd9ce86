#pragma once

#include "gui/controls/DlgAbout.h"

class CWnd;

namespace kez::shell {

// The About box's texts: the program's version, the import engine's
// (GetImportEngineExecutable), the versions built into the client and archive libraries, the image importer's
// module version and the program's rights notice; "N/A" where none could be read.
SAboutVersions GetAboutVersions();

// Opens the About box modally, with no explicit parent.
void ShowAboutBox();

} // namespace kez::shell
