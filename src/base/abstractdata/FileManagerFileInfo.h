#pragma once

class CFileManager;
class CFileManagerFile;

// One file of a local file tree: the tree and the entry, both kept elsewhere. The tree
// outlives every value that refers to it. The all-null pair is the default value.
struct CFileManagerFileInfo
{
    const CFileManager* m_pFileManager = nullptr;
    const CFileManagerFile* m_pFile = nullptr;

    bool operator==(const CFileManagerFileInfo& other) const = default;
};
