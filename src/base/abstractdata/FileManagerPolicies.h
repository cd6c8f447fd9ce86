#pragma once

// Text and order of file-tree entries in lists, as ADTexter<CFileManagerFile,
// ADTexterDataUsingFileManager> and ADLesser<CFileManagerFile, ADLesserDataUsingFileManager>.
// The policies point at the tree (not owned); the tree outlives every list column that
// uses them.

#include "base/abstractdata/ADFileManagerFile.h"
#include "base/abstractdata/ADPolicies.h"

#include <string>
#include <string_view>

class CFileManager;

// The entry's full path, with or without the tree's root path.
class ADTexterDataUsingFileManager
{
public:
    explicit ADTexterDataUsingFileManager(const CFileManager* pFileManager = nullptr, bool withRootPath = true)
        : m_pFileManager(pFileManager), m_bWithRootPath(withRootPath)
    {
    }
    std::wstring& GetText(std::wstring& out, const CFileManagerFile& value) const;
    const CFileManager* GetFileManager() const { return m_pFileManager; }
    bool IsWithRootPath() const { return m_bWithRootPath; }

private:
    const CFileManager* m_pFileManager;
    bool m_bWithRootPath;
};

// The full paths without the root path (the names without a tree), case-folded when
// asked, in UTF-16 code-unit order; a proper prefix first.
class ADLesserDataUsingFileManager
{
public:
    explicit ADLesserDataUsingFileManager(const CFileManager* pFileManager = nullptr, bool ignoreCase = false)
        : m_pFileManager(pFileManager), m_bIgnoreCase(ignoreCase)
    {
    }
    bool IsLess(const CFileManagerFile& a, const CFileManagerFile& b) const;
    const CFileManager* GetFileManager() const { return m_pFileManager; }
    bool IsIgnoringCase() const { return m_bIgnoreCase; }

    // <0, 0 or >0 as the UTF-16 forms of the texts compare unit by unit.
    static int CompareUtf16(std::wstring_view a, std::wstring_view b);

private:
    const CFileManager* m_pFileManager;
    bool m_bIgnoreCase;
};
