#include "gui/import/TreeFillerFromFile.h"

#include "gui/controls/VTreeCtrl.h"

CTreeFillerFromFile::CTreeFillerFromFile(int listFile, const std::string& baseFolder)
    : m_iListFile(listFile), m_strBaseFolder(baseFolder)
{
}

bool CTreeFillerFromFile::Fill(CVTreeCtrlEx& /*tree*/, const std::wstring& /*folder*/, const HTREEITEM* /*parent*/,
                               bool /*checked*/, bool /*recurse*/, volatile std::uint8_t* /*cancel*/,
                               CTreeFillerInfoBase* /*info*/)
{
    return false;
}
