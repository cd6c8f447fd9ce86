#pragma once

#include "base/abstractdata/FileManagerDirectory.h"
#include "base/abstractdata/FileManagerFile.h"

#include <cstddef>
#include <set>
#include <string>
#include <utility>

// A large set of paths kept as a compact tree: every directory name is stored once and a
// file keeps only its own name and its directory. Entries live in the nodes of two
// ordered sets, so an entry keeps its address from AddFile until RemoveFile or Clear and
// callers hold plain pointers to it. The sets order by (directory address, name), so
// iteration groups entries by directory, not by path.
//
// No locking: the owner serialises access. Outside copies of entries hold references on
// their directories and must be gone before the manager is cleared or destroyed.
class CFileManager
{
public:
    using FileSet = std::set<CFileManagerFile, CFileManagerFileLess>;
    using DirectorySet = std::set<CFileManagerDirectory, CFileManagerFileLess>;

    // Fixed cost per entry in the debug figures.
    static constexpr std::size_t kFileEntryCost = 44;
    static constexpr std::size_t kDirectoryEntryCost = 46;

    explicit CFileManager(const std::wstring& rootPath = std::wstring(), wchar_t separator = L'/');
    virtual ~CFileManager();
    CFileManager(const CFileManager&) = delete;
    CFileManager& operator=(const CFileManager&) = delete;

    // '/' or '\', on an empty tree without a root path.
    void SetSeparator(wchar_t separator);
    wchar_t GetSeparator() const { return m_chSeparator; }

    // Empty or ending with the separator, on an empty tree.
    void SetRootPath(const std::wstring& rootPath);
    const std::wstring& GetRootPath() const { return m_RootPath; }

    // Paths begin with the root path; its characters are skipped, not compared. Each
    // stretch before a separator names a directory and the rest names the file; empty
    // stretches are names like any other. A path shorter than the root path names
    // nothing: AddFile gives (null, false), FindFile null.
    std::pair<const CFileManagerFile*, bool> AddFile(const std::wstring& path);
    const CFileManagerFile* FindFile(const std::wstring& path) const;

    // Removes the member equal to the entry and every directory above it that is left
    // without references. False when the tree holds no such member.
    bool RemoveFile(const CFileManagerFile* pFile);

    // The entry's path: the root path when asked for, then its directories from the top
    // down, each followed by the separator, then its name. False (empty output) for null.
    bool GetFullPath(const CFileManagerFile* pFile, std::wstring& out, bool withRootPath) const;
    std::wstring GetFullPath(const CFileManagerFile* pFile, bool withRootPath) const;

    // Removes every entry and empties the root path.
    void Clear();

    std::wstring GetDebugString() const;

    const FileSet& GetFiles() const { return m_Files; }
    const DirectorySet& GetDirectories() const { return m_Directories; }
    std::size_t GetFileCount() const { return m_Files.size(); }
    std::size_t GetDirectoryCount() const { return m_Directories.size(); }

private:
    bool GetRelativePart(const std::wstring& path, std::wstring_view& rest) const;
    bool IsMember(const CFileManagerDirectory* pDirectory) const;
    void PruneDirectories(const CFileManagerDirectory* pDirectory);
    void DestroyLeftoverDirectories();

    DirectorySet m_Directories;
    FileSet m_Files;
    std::wstring m_RootPath;
    wchar_t m_chSeparator = L'/';
};
