#pragma once

// Fills the tree from a folder on disk: its 2.x object files (".vorn"), or in archive mode
// its 2.x archive files (".obx", each with a placeholder). Links are not followed out of
// the folder.

#include "gui/import/TreeFillerBase.h"

#include <set>
#include <string>

class CTreeFillerFromDisk : public CTreeFillerBase
{
public:
    // A non-empty names set (only these file names, no sub-folders) needs archive mode.
    CTreeFillerFromDisk(bool archiveMode, std::set<std::wstring> names);

    bool Fill(CVTreeCtrlEx& tree, const std::wstring& folder, const HTREEITEM* parent, bool checked, bool recurse,
              volatile std::uint8_t* cancel, CTreeFillerInfoBase* info) override;

    static bool IsAcceptedFile(const std::wstring& path, bool archiveMode);
    // folderWithSlash: the file's folder with one trailing '/'.
    static std::uint8_t DetermineFileType(const std::wstring& folderWithSlash);
    static bool FolderHasAcceptedFiles(const std::wstring& folder, bool archiveMode, volatile std::uint8_t* cancel);

private:
    bool m_bArchiveMode;
    std::set<std::wstring> m_setNames;
};
