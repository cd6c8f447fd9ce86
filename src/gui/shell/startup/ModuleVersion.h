#pragma once

#include "base/platform/dbcommon/DBVersion.h"

#include <filesystem>
#include <string>

namespace kez::shell {

// The folder of the running program (of /proc/self/exe); empty when it cannot be read.
std::filesystem::path GetStartupDirectory();

// The version this build of the console carries (the project's version).
DBVERSION GetProgramVersion();
// The rights notice this build of the console carries.
std::wstring GetProgramRightsNotice();

// Reads the "FileVersion" of a module of the console. The file name is baseName + "." +
// extension (baseName alone for an empty extension). With lookInStartupDirectoryFirst the
// file in startupDirectory is read first (its version note or its ".version" side file);
// otherwise, or when that gives nothing, the module of that file name among those loaded
// into the process, the program included. The console's libraries are linked into the
// program, so their names are found only where such a file exists. number plays no part.
// False, with an empty version, when no version was read; foundInStartupDirectory is true
// only when the first place gave it.
bool GetModuleVersion(const std::wstring& baseName, DBVERSION& version, bool& foundInStartupDirectory,
                      std::wstring& fileName, const std::wstring& extension, int number,
                      bool lookInStartupDirectoryFirst, const std::filesystem::path& startupDirectory);

} // namespace kez::shell
