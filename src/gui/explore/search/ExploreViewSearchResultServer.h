#pragma once

#include "gui/explore/search/ExploreViewSearchResultBase.h"

// The result of one server in a search over several: the combined view's rows of that
// server, never owned, with the combined view's column layout, icons and menu bitmaps.
class CVExploreViewSearchResultServer : public CVExploreViewSearchResultBase
{
    DECLARE_DYNCREATE(CVExploreViewSearchResultServer)

public:
    CVExploreViewSearchResultServer();
    ~CVExploreViewSearchResultServer() override;

    // The list lets go of the combined view's rows, which are about to be deleted.
    void ForgetRows();

    CImageList* GetImageListLarge() override;
    void SetMenuBitmaps(CMenu* menu) override;
    void DisplayDefaultColumns() override;

protected:
    void OnDestroy();

    DECLARE_MESSAGE_MAP()
};
