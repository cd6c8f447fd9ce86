#pragma once

#include "gui/explore/search/ExploreViewSearchResultBase.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/ImageList.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CVMessageDBSearchExProgressInfo;

// The combined search result: the window every search thread posts to. It owns the found
// rows, adds up the servers' progress, hands each server's rows and counts to that
// server's own view, shows the final status, and keeps the icons, the menu bitmaps and
// the request flags of the current search.
class CVExploreViewSearchResultMain : public CVExploreViewSearchResultBase
{
    DECLARE_DYNCREATE(CVExploreViewSearchResultMain)

public:
    // Below a layout's registry path.
    static constexpr const wchar_t* kListSettingsKey = L"explore_searchresult\\listcontrols\\main";
    // The large icons the threads give folders and projects, after the plain image 0.
    static constexpr int kLargeImagesFixed = 9;
    // Rows without content: no size or no checksum where the search asked for it.
    static constexpr std::uint32_t kRequestSizes = 0x40;
    static constexpr std::uint32_t kRequestChecksums = 0x80;
    static constexpr COLORREF kEmptyFileBackground = 0x9999FF;

    CVExploreViewSearchResultMain();
    ~CVExploreViewSearchResultMain() override;

    // Empties the view for a new search; unless keepFreeText the per-server panes go first.
    void ResetResults(bool singleServer, const std::wstring& freeText, bool keepFreeText);
    void ResetResults(bool keepFreeText) { ResetResults(false, std::wstring(), keepFreeText); }
    // The final texts of the combined pane when a server's search has ended. errorText: the
    // library's text of a failed start (kind 4), shown instead of the one of the number.
    void DisplaySearchFinished(std::uint32_t kind, std::int32_t error, const std::wstring& errorText = {});
    // The request flags of a new search from the displayed columns, kept in the view.
    const std::uint32_t* GetFilePoolRequest(bool* keywordCountWanted, bool* keywordNamesWanted,
                                            bool* parentFolderWanted);
    std::uint32_t GetRequestFlags() const { return m_uiRequest; }
    void SetRequestFlags(std::uint32_t flags) { m_uiRequest = flags; }
    // The list's normal image list follows its view mode.
    void UpdateLargeImageList();
    void LoadListLayout(const std::wstring& layoutKey);
    void SaveListLayout(const std::wstring& layoutKey);
    // The sum of the servers' latest processed counts.
    std::uint32_t GetProcessedSum() const;
    std::size_t GetMenuBitmapCount()
    {
        LoadMenuBitmaps();
        return m_mapMenuBitmaps.size();
    }

    CImageList* GetImageListLarge() override;
    void SetMenuBitmaps(CMenu* menu) override;
    void DisplayDefaultColumns() override;

protected:
    BOOL OnInitDialog() override;
    void OnDestroy();
    LRESULT OnSearchProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnSearchDone(WPARAM wParam, LPARAM lParam);
    LRESULT OnSearchAddRowFiles(WPARAM wParam, LPARAM lParam);
    LRESULT OnSearchFinished(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    void BuildLargeImageList();
    // The context menu's pictures, made at its first show.
    void LoadMenuBitmaps();

    std::map<std::uint32_t, std::unique_ptr<CBitmap>> m_mapMenuBitmaps;
    bool m_bMenuBitmapsLoaded = false;
    CImageList m_ilLarge;
    std::uint32_t m_uiRequest = 0;
    std::map<std::uint16_t, std::uint32_t> m_mapProcessedByServer;
};
