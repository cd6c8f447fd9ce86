#include "gui/serverdiff/folders/ServerDiffFoldersView.h"

IMPLEMENT_DYNCREATE(CServerDiffFoldersView, "CServerDiffFoldersView", CServerDiffTypeBaseView)

BEGIN_MESSAGE_MAP(CServerDiffFoldersView, CServerDiffTypeBaseView)
ON_COMMAND(CServerDiffTypeBaseView::kCmdProperties, &CServerDiffFoldersView::OnCommandPropertiesLcDiff)
END_MESSAGE_MAP()

CServerDiffFoldersView::CServerDiffFoldersView() = default;
CServerDiffFoldersView::~CServerDiffFoldersView() = default;

void CServerDiffFoldersView::OnInitialUpdate()
{
    CServerDiffTypeBaseView::OnInitialUpdate();
    DefineColumns();
}

void CServerDiffFoldersView::ProcessRclickLcDiff(NMITEMACTIVATE* /*notification*/) {}

void CServerDiffFoldersView::ProcessDblclkLcDiff(NMITEMACTIVATE* /*notification*/) {}

void CServerDiffFoldersView::DoDisplayProperties(bool /*forFolders*/, int /*index*/) {}

CRowFiles* CServerDiffFoldersView::CreateRowFilesFromDiffRow(bool /*forFolders*/, std::uint16_t /*handle*/,
                                                             const CRow* /*row*/, bool /*withChecksum*/)
{
    return nullptr;
}

std::wstring CServerDiffFoldersView::ArchivePropertiesTitle(const std::wstring& name, const std::wstring& archivePath)
{
    return L"Properties for '" + name + L"' in archive '" + archivePath + L"'";
}

void CServerDiffFoldersView::DefineColumns() {}

CFileManager* CServerDiffFoldersView::GetPathTree() const
{
    return nullptr;
}

void CServerDiffFoldersView::OnCommandPropertiesLcDiff() {}
