#pragma once

#include <filesystem>
#include <string>

namespace kez::utils {

// Removes a folder with everything below it. Links inside are removed as links, never
// followed, and the process's current directory is left alone. True when the folder is
// gone afterwards or cannot be entered at all (a missing path, a file, a link); false when
// something in it stays (its own removal then fails too).
bool RemoveDirectoryRecursively(const std::wstring& path);

// The start-up clean-up of a temporary folder that an import left behind: the remembered
// path is removed only when it holds "kezimport", is absolute and normalised (no "." or
// ".." parts), lies strictly inside the private temp folder `privateBase` and names a real
// folder there. Answers whether it was removed; everything else is left alone.
bool CleanUpImportTempFolder(const std::wstring& rememberedPath, const std::filesystem::path& privateBase);

} // namespace kez::utils
