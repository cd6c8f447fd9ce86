#pragma once

// Fills the tree from a backup list (FilesToAnalyze.bak or ArchivesToAnalyze.bak): only the
// entries still marked "." are listed. The list is read once, on the first Fill, and kept.
// The list is outside input: its length is capped and every line is checked.

#include "gui/import/TreeFillerBase.h"

#include <string>

class CTreeFillerFromFile : public CTreeFillerBase
{
public:
    // The list's descriptor (not closed here) and the folder its paths are relative to.
    CTreeFillerFromFile(int listFile, const std::string& baseFolder);

    bool Fill(CVTreeCtrlEx& tree, const std::wstring& folder, const HTREEITEM* parent, bool checked, bool recurse,
              volatile std::uint8_t* cancel, CTreeFillerInfoBase* info) override;

private:
    int m_iListFile;
    std::string m_strBaseFolder;
    std::string m_strContent;
};
