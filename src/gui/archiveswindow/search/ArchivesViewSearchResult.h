#pragma once

#include "base/abstractdata/TotalsFromRowFiles.h"
#include "gui/controls/DragAndDropOptimize.h"
#include "gui/controls/FMFCStatusBar.h"
#include "gui/controls/FMFCToolBar.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/shell/frame/ExplorePanes.h"
#include "gui/shell/panes/FrameWndBase.h"
#include "gui/shell/panes/PaneTemplates.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CBitmap;
class CCmdUI;
class CMenu;
class CRowFiles;
class CVArchivesFrame;
class CVArchivesView;
class CVJobMessageArchiveRowFiles;

// The list part of a search-result view: a report list (form 317, list 1006) of found file
// rows that the list owns, the search text (lower case), the totals of the rows and the
// status bar of the hosting inner frame.
template <class Frame, class View>
class CVViewSearchResultBase : public CVViewWithNoScrollbarsWithMasterFrameBase<Frame, View>,
                               public ClipboardUtility::CKezDropable
{
public:
    static constexpr UINT IDD = 317;
    static constexpr UINT kListId = 1006;

    // The drop target of the list: one file onto another object of its kind offers a copy,
    // keywords a link; a drop does nothing yet.
    class CKezDropTargetLcSearchResult : public NVDragAndDropOptimize::CKezDropTargetCachedKezFilesAndKezKeywords
    {
    public:
        DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point) override;
        DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                            CPoint point) override;
        void OnDragLeave(CWnd* wnd) override;
        CKezDropTarget* Clone() const override { return new CKezDropTargetLcSearchResult(*this); }
    };

    CVViewSearchResultBase() : CVViewWithNoScrollbarsWithMasterFrameBase<Frame, View>(IDD) {}
    ~CVViewSearchResultBase() override = default;

    CVListCtrl& GetListCtrl() { return m_LcSearchResult; }
    const CTotalsFromRowFiles& GetTotals() const { return m_totals; }
    const std::wstring& GetSearchText() const { return m_strSearchText; }
    // The hosting inner frame's status bar, looked up once; null outside such a frame.
    CFMFCStatusBar* GetpStatusBar();

protected:
    CVListCtrl m_LcSearchResult;
    std::wstring m_strSearchText;
    CTotalsFromRowFiles m_totals;
    CFMFCStatusBar* m_pStatusBar = nullptr;
    bool m_bStatusBarLookedUp = false;
};

// The archive search results: eighteen columns, the totals in the headers, the status
// texts of a search, and the commands on the found objects inside their archives.
class CVArchivesViewSearchResultBase : public CVViewSearchResultBase<CVArchivesFrame, CVArchivesView>
{
public:
    using Base = CVViewSearchResultBase<CVArchivesFrame, CVArchivesView>;

    static constexpr UINT kMenuResource = 306;
    static constexpr UINT kCmdShowAsIcons = 33781;
    static constexpr UINT kCmdCopy = 33782;
    static constexpr UINT kCmdDelete = 32935;
    static constexpr UINT kCmdSelectInArchivesView = 33784;
    static constexpr UINT kCmdProperties = 33785;
    static constexpr UINT kCmdArchiveProperties = 33786;
    // The "Archive name" column: the file-name part of the path of column 26, which rows
    // also carry under this id.
    static constexpr std::int32_t kColArchiveName = 30;
    static constexpr COLORREF kHighlightColor = 0xBFFFFF;

    static const wchar_t* const kDeleteAcrossArchivesText;
    static const wchar_t* const kDeleteContainersText;
    static const wchar_t* const kPropertiesAcrossArchivesText;

    CVArchivesViewSearchResultBase() = default;
    ~CVArchivesViewSearchResultBase() override = default;

    // Takes the message's rows (the message keeps its vector); each row gets its own copy of
    // the archive path as column 26.
    void AddpRowFiles(CVJobMessageArchiveRowFiles& message, const std::wstring& archivePath, CFMFCStatusBar* bar);
    void SetSearchProgress(CFMFCStatusBar* bar);
    void SetSearchFinished(bool cancelled, CFMFCStatusBar* bar);
    void DisplayTotalsInHeader();

    // The commands; firstSelected is the first selected row's index.
    void DoCopyOrDrag(bool drag);
    void DoDelete(int firstSelected);
    void DoDisplayProperties(int firstSelected, bool archive);
    void DoSelectInArchivesView(int row);
    void OnPopupSearchResult(UINT commandId);
    // Sets the states of the context menu for the selection.
    void PrepareContextMenu(CMenu& popup);
    void DisplayContextMenuForLcSearchResult(POINT point, bool screen);

    static std::wstring FormatSelectionText(std::uint64_t selected);
    static std::wstring FormatFoundSoFarText(std::uint64_t count);
    bool IsIconView() const;

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    virtual CImageList* GetLargeImageList() = 0;
    virtual void SetMenuBitmaps(CMenu& menu) = 0;
    virtual void DisplayDefaultColumns() = 0;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    virtual BOOL OnInitDialog();
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeleteKey(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeleteCommand();
    void OnUpdatePopup(CCmdUI* pCmdUI);
    void DefineColumns();
    // The archive path shared by the selected rows; false (and the path of the first) when
    // they lie in more than one archive or a row has none.
    bool GetSelectionArchive(std::wstring& path, std::vector<const CRowFiles*>* rows = nullptr) const;
    int FirstSelected() const;
    void OpenContextMenuFromKeyboard();
    bool ListHasFocus() const;

    bool m_bDropTargetRegistered = false;
    bool m_bTrackingMenu = false;

    DECLARE_MESSAGE_MAP()
};

// The view of the search-result pane: default columns, large icons, menu bitmaps, the
// start and the end of a search, and the list's layout in named window layouts.
class CVArchivesViewSearchResultMain : public CVArchivesViewSearchResultBase
{
    DECLARE_DYNCREATE(CVArchivesViewSearchResultMain)

public:
    static constexpr int kLargeImagesFixed = 6;
    static constexpr const wchar_t* kListSettingsKey = L"archives_searchresult\\listcontrols\\main";

    CVArchivesViewSearchResultMain();
    ~CVArchivesViewSearchResultMain() override;

    void PrepareForSearch(const std::wstring& searchText);
    void ClearSearchResult();
    void LoadLayout(const std::wstring& layoutName);
    void SaveLayout(const std::wstring& layoutName);

protected:
    CImageList* GetLargeImageList() override;
    void SetMenuBitmaps(CMenu& menu) override;
    void DisplayDefaultColumns() override;
    BOOL OnInitDialog() override;
    void OnDestroy();
    void Reset(const std::wstring& searchText);

    CImageList m_ilLarge;
    std::map<UINT, std::unique_ptr<CBitmap>> m_mapMenuBitmaps;

    DECLARE_MESSAGE_MAP()
};

// The result pane's inner frame: a status bar of two panes (the counts, the state), no
// toolbar.
class CVArchivesDockablePanesManagerSearchResultToolBarAndStatusBar
    : public CVDockablePanesManagerInnerStandard<CFMFCToolBarNonFloatable, CFMFCStatusBar>
{
public:
    unsigned GetStatusBarId() override { return 626; }
    bool SetStatusBarIndicators() override;
};

using CVArchivesFrameSearchResult =
    CVFrameWndExInner<CVArchivesViewSearchResultMain, CVArchivesDockablePanesManagerSearchResultToolBarAndStatusBar>;

// Pane 4, the search results; its caption survives the loading of a docking state.
class CVArchivesDockablePaneSearchResultMain
    : public TCaptionKeepingPane<CVDockablePaneSimple<CVArchivesFrameSearchResult>>
{
public:
    static constexpr UINT kIconSearching = 659;

    CVArchivesDockablePaneSearchResultMain();
    ~CVArchivesDockablePaneSearchResultMain() override = default;

    CVArchivesViewSearchResultMain* GetResultView() const;
    CFMFCStatusBar* GetResultStatusBar() const;
    void OnSearchStarted(bool singleArchive, const std::wstring& searchText);
    void OnSearchStopped();
};
