#pragma once

// The content of 2.x archives: listing their objects and writing them out as a 2.x data
// folder (one sub-folder per object kind, one ".vorn" file per object), following the
// references of selected geometries and scenes.
//
// Names inside an archive are outside input: an object whose path would lead outside the
// target folder (a "..", "." or empty segment, a control character), or that is longer
// than 1,024 characters or 64 segments, is refused, reported to the callback as not written
// (kind -1), and nothing is written or deleted for it. References are refused alike.
// Files are created below the target without following symbolic links.

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace Kez26Utilities {

struct SArchiveObjectInfo
{
    std::wstring strRelativePath;
    // 0 to 4 (image, material, font, geometry, scene), -1 for an object not in the selection
    // (or refused).
    std::int32_t iKind = -1;
    // 1 when written because a selected geometry or scene refers to it.
    std::uint8_t ucReferenced = 0;
    std::wstring strFilePath;
    std::uint32_t uiFileSize = 0;
};

// Owned by the caller and read while an operation runs.
struct SArchiveWriteControl
{
    // Non-zero stops the operation before the next token.
    volatile std::uint8_t ucCancel = 0;
    // 1: an existing data or icon file is kept and its value skipped.
    std::uint8_t ucKeepExistingFiles = 0;
    // 1: written geometries and scenes are scanned for references.
    std::uint8_t ucFollowReferences = 1;
};

class CCallbackUserData
{
public:
    virtual ~CCallbackUserData() = default;
};

using PFNArchiveObjectCallback = void (*)(const SArchiveObjectInfo& info, SArchiveWriteControl* control,
                                          CCallbackUserData* userData);

// Relative path -> referenced flag.
using ArchiveSelection = std::map<std::wstring, std::uint8_t>;
using ArchiveProcessedSet = std::set<std::wstring>;

// 0 when the file cannot be opened or is no archive, else 1 (also when cancelled).
int GetArchiveContentInfo(const std::wstring& archivePath, PFNArchiveObjectCallback callback,
                          volatile std::uint8_t* cancel, CCallbackUserData* userData);

// A null selection writes every object; an empty one writes nothing (result 1). An empty
// target folder writes below a new private folder in the temporary folder named after
// the archive's base name. 0 when the archive cannot be opened or is no archive, else 1.
int WriteArchiveToDisk(const std::wstring& archivePath, const std::wstring& targetFolder,
                       PFNArchiveObjectCallback callback, const std::set<std::wstring>* selection,
                       SArchiveWriteControl* control, CCallbackUserData* userData);

int WriteArchiveToDiskPass(const std::wstring& archivePath, const std::wstring& targetFolder,
                           PFNArchiveObjectCallback callback, ArchiveSelection* selection,
                           ArchiveProcessedSet* processed, SArchiveWriteControl* control, CCallbackUserData* userData);

// '\' becomes '/', trailing '/' of the first and leading '/' of the second removed, ':' in the
// second becomes '_', joined with one '/'.
std::wstring CombinePath(const std::wstring& first, const std::wstring& second);

// Whether a relative path composed from archive names stays below its folder: no "..", "."
// or empty segment, no control character, not absolute.
bool IsConfinedRelativePath(const std::wstring& relativePath);

} // namespace Kez26Utilities
