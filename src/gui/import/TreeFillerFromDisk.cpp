#include "gui/import/TreeFillerFromDisk.h"

#include "gui/controls/VTreeCtrl.h"

CTreeFillerFromDisk::CTreeFillerFromDisk(bool archiveMode, const std::set<std::wstring>& names)
    : m_bArchiveMode(archiveMode), m_setNames(names)
{
}

bool CTreeFillerFromDisk::Fill(CVTreeCtrlEx& /*tree*/, const std::wstring& /*folder*/, const HTREEITEM* /*parent*/,
                               bool /*checked*/, bool /*recurse*/, volatile std::uint8_t* /*cancel*/,
                               CTreeFillerInfoBase* /*info*/)
{
    return false;
}

bool CTreeFillerFromDisk::IsAcceptedFile(const std::wstring& /*path*/, bool /*archiveMode*/)
{
    return false;
}

std::uint8_t CTreeFillerFromDisk::DetermineFileType(const std::wstring& /*folderWithSlash*/)
{
    return eImportFileTypeUnknown;
}

bool CTreeFillerFromDisk::FolderHasAcceptedFiles(const std::wstring& /*folder*/, bool /*archiveMode*/,
                                                 volatile std::uint8_t* /*cancel*/)
{
    return false;
}
