/*
 * Shows one server's share of a combined search in a list that borrows its rows, and takes images,
 * menu bitmaps and column layout from the combined view. ForgetRows has to run before that view
 * deletes the rows, or the list would keep dangling pointers.
 */
#include "gui/explore/search/ExploreViewSearchResultServer.h"

#include "gui/explore/search/ExploreViewSearchResultMain.h"

IMPLEMENT_DYNCREATE(CVExploreViewSearchResultServer, "CVExploreViewSearchResultServer", CView)

BEGIN_MESSAGE_MAP(CVExploreViewSearchResultServer, CVExploreViewSearchResultBase)
ON_WM_DESTROY()
END_MESSAGE_MAP()

// The rows are the combined view's: this list only shows them.
CVExploreViewSearchResultServer::CVExploreViewSearchResultServer()
    : CVExploreViewSearchResultBase(/*listOwnsRows=*/false)
{
}

CVExploreViewSearchResultServer::~CVExploreViewSearchResultServer() = default;

void CVExploreViewSearchResultServer::OnDestroy()
{
    CVExploreViewSearchResultBase::OnDestroy();
    ForgetRows();
}

void CVExploreViewSearchResultServer::ForgetRows()
{
    // An empty list is left alone, and a redraw is asked for only while the list still has a
    // window.
    if (m_LcSearchResult.GetRowCount() > 0)
        m_LcSearchResult.SetRows({}, /*redraw=*/m_LcSearchResult.GetSafeHwnd() != nullptr);
    m_mapRowsByUUID.clear();
}

CImageList* CVExploreViewSearchResultServer::GetImageListLarge()
{
    CVExploreViewSearchResultMain* main = GetMainView();
    return main ? main->GetImageListLarge() : nullptr;
}

void CVExploreViewSearchResultServer::SetMenuBitmaps(CMenu* menu)
{
    if (CVExploreViewSearchResultMain* main = GetMainView())
        main->SetMenuBitmaps(menu);
}

void CVExploreViewSearchResultServer::DisplayDefaultColumns()
{
    CVExploreViewSearchResultMain* main = GetMainView();
    // Without the combined view's list window there is no layout to copy, and the columns stay as
    // they are.
    if (main && main->GetListCtrl().GetSafeHwnd())
        m_LcSearchResult.CopyColumnLayoutFrom(main->GetListCtrl());
}
