// Source selection and the check tree of the import dialog.

#include "gui/import/DlgImport.h"

void CDlgImport::ChooseDirectory(bool /*bWithArchives*/) {}

bool CDlgImport::GetDataDir(bool /*bWithArchives*/)
{
    return false;
}

void CDlgImport::OnFileOpen() {}

void CDlgImport::OnFileSelectDirWithArchive() {}

void CDlgImport::OnFileSelectedArchives() {}

bool CDlgImport::CreateTempPath(std::uint32_t* /*error*/)
{
    return false;
}

const std::wstring& CDlgImport::GetTempPath() const
{
    return m_strTempFolder;
}

void CDlgImport::RemoveTempPathPrefix(std::wstring& out, const std::wstring& path, bool /*bPrefixRequired*/) const
{
    out = path;
}

void CDlgImport::CheckAllSubItems(HTREEITEM /*hItem*/, bool /*bCheck*/) {}

void CDlgImport::CallbackForGetArchiveContentInfo(const Kez26Utilities::SArchiveObjectInfo& /*info*/,
                                                  Kez26Utilities::SArchiveWriteControl* /*control*/,
                                                  Kez26Utilities::CCallbackUserData* /*userData*/)
{
}

void CDlgImport::OnClickTcFiles(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    *pResult = 0;
}

void CDlgImport::OnKeydownTcFiles(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    *pResult = 0;
}

void CDlgImport::OnItemexpandingTcFiles(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    *pResult = 0;
}

void CDlgImport::OnDeleteitemTcFiles(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    *pResult = 0;
}
