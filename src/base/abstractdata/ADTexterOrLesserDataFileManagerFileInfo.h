#pragma once

// Text and order of a file of a local file tree (CFileManagerFileInfo) by a part of its path,
// as ADTexter<CFileManagerFileInfo, ADTexterOrLesserDataFileManagerFileInfo> and the
// ADLesser of the same data. The lesser compares the texts of its kind without regard to case.

#include "base/abstractdata/ADFileManagerFileInfo.h"
#include "base/abstractdata/ADPolicies.h"

#include <cstdint>
#include <string>

class ADTexterOrLesserDataFileManagerFileInfo
{
public:
    enum EKind : std::uint32_t
    {
        eFullPath = 0,          // the path with the tree's root
        eFolder = 1,            // the full path before its last '/', or the whole path
        eNameWithExtension = 2, // after the last '/'
        eName = 3,              // the name with extension before its last '.', or all of it
        eExtension = 4,         // after the last '.' of the name, folded to lower case
    };

    explicit ADTexterOrLesserDataFileManagerFileInfo(std::uint32_t kind = eFullPath) : m_uiKind(kind) {}

    // Empty for another kind and for the all-null pair.
    std::wstring& GetText(std::wstring& out, const CFileManagerFileInfo& value) const;
    bool IsLess(const CFileManagerFileInfo& a, const CFileManagerFileInfo& b) const;
    std::uint32_t GetKind() const { return m_uiKind; }

    // The kind's text of a full path.
    static std::wstring TextOfPath(const std::wstring& fullPath, std::uint32_t kind);

private:
    std::uint32_t m_uiKind;
};
