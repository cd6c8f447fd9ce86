#pragma once

// What the analyses of a copy, an archive export and an archive import share: their notes
// and the object types that hold others.

#include "base/abstractdata/RowFiles.h"

#include <cstdint>

namespace kez::preparation {

inline const wchar_t* const kSourceGone = L"Error: The source server is not available anymore!";
inline const wchar_t* const kTargetGone = L"Error: The target server is not available anymore!";
inline const wchar_t* const kNotLoaded = L"Error: The archive content could not be loaded!";
inline const wchar_t* const kNothingInFolders =
    L"Info: No objects were contained within the selected folders/projects!";

inline bool IsFolderOrProject(std::uint16_t type)
{
    return type == CRowFiles::kTypeFolder || type == CRowFiles::kTypeProject;
}

} // namespace kez::preparation
