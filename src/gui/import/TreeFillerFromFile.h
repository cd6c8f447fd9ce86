#pragma once

// Fills the tree from a backup list (FilesToAnalyze.bak or ArchivesToAnalyze.bak): only the
// entries still marked "." are listed. The list is read once, on the first Fill, and kept.
// The list is outside input: its length is capped and every line is checked.

#include "gui/import/TreeFillerBase.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CTreeFillerFromFile : public CTreeFillerBase
{
public:
    // The list's descriptor (not closed here) and the folder its paths are relative to.
    CTreeFillerFromFile(int listFile, std::string baseFolder);

    bool Fill(CVTreeCtrlEx& tree, const std::wstring& folder, const HTREEITEM* parent, bool checked, bool recurse,
              volatile std::uint8_t* cancel, CTreeFillerInfoBase* info) override;

    // Caps of the list as outside input: longer lists are read up to the cap (the cut
    // line dropped), longer lines are skipped.
    static constexpr std::size_t kMaxListBytes = std::size_t{256} * 1024 * 1024;
    static constexpr std::size_t kMaxLineBytes = std::size_t{16} * 1024;

    // One well-formed line whose path stays below the base folder.
    struct SEntry
    {
        std::string strRelativePath;
        std::uint32_t uiSize = 0;
        std::uint8_t ucType = 0;
        bool bPending = false;
    };
    // The entries of a list text (lines ended by CR LF, the last one possibly not), in
    // order; malformed, too long and unconfined lines are left out.
    static std::vector<SEntry> ParseList(const std::string& content);
    // The full path (base folder + "/" + relative path) and the item text: the name up to
    // its first '.'.
    static void ParseEntry(const std::string& baseFolder, const SEntry& entry, std::wstring& path, std::wstring& text);

private:
    bool ReadContent();
    bool FillLevel(CVTreeCtrlEx& tree, const std::string& relativeFolder, HTREEITEM parent, bool checked,
                   volatile std::uint8_t* cancel, CTreeFillerInfoBase* info);
    bool FillRecursive(CVTreeCtrlEx& tree, const std::string& relativeFolder, HTREEITEM parent, bool checked,
                       volatile std::uint8_t* cancel, CTreeFillerInfoBase* info);

    int m_iListFile;
    std::string m_strBaseFolder;
    std::string m_strContent;
    std::vector<SEntry> m_vecEntries;
};
