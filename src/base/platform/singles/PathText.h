#pragma once

#include <filesystem>
#include <string>

// File-system paths as the wide texts the console's callers take, independent of the
// process's C locale: the bytes of a path are read as UTF-8, each maximal ill-formed
// part becoming one U+FFFD (kez::win::Utf8ToWide).
namespace KezSingles {

std::wstring PathToWide(const std::filesystem::path& path);
std::filesystem::path WideToPath(const std::wstring& text);

} // namespace KezSingles
