#include "gui/archiveswindow/ArchivesView.h"

#include "gui/archiveswindow/ArchivesFrame.h"

IMPLEMENT_DYNCREATE(CVArchivesView, "CVArchivesView", CView)

CVArchivesView::CVArchivesView() : CVViewWithFrameInnerStandardBase<CVArchivesFrameInner>(kTemplateId) {}

CVArchivesView::~CVArchivesView() = default;

void CVArchivesView::ClearContent() {}

bool CVArchivesView::SetShownTreeItem(HTREEITEM /*item*/)
{
    return false;
}

bool CVArchivesView::BeginFill(HTREEITEM /*item*/, std::uint64_t /*expectedRows*/, const CUUID* /*select*/)
{
    return false;
}

bool CVArchivesView::AddRow(CRowFiles* /*row*/)
{
    return false;
}

bool CVArchivesView::EndFill()
{
    return false;
}

void CVArchivesView::ShowArchiveError(const SFilePathParts& /*archive*/, bool /*cannotBeAccessed*/) {}

void CVArchivesView::SetStatusText(const std::wstring& /*text*/) {}

void CVArchivesView::ApplyDisplayFilter() {}

void CVArchivesView::SetViewTypeFromToolBar(bool /*forToolBarButton*/) {}

void CVArchivesView::LoadListLayout(const std::wstring& /*section*/) {}

void CVArchivesView::SaveListLayout(const std::wstring& /*section*/) {}

std::uint32_t CVArchivesView::GetShownItemKind() const
{
    return 0;
}

void CVArchivesView::SetArchivePassword(const std::wstring& archivePath, const CVPWD& password)
{
    m_mapPasswords[archivePath] = password;
}

bool CVArchivesView::GetArchivePassword(const std::wstring& archivePath, CVPWD& password) const
{
    const auto it = m_mapPasswords.find(archivePath);
    if (it == m_mapPasswords.end())
        return false;
    password = it->second;
    return true;
}

bool CVArchivesView::HasArchivePassword(const std::wstring& archivePath) const
{
    return m_mapPasswords.count(archivePath) != 0;
}
