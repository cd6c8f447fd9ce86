#pragma once

#include "base/abstractdata/Row.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/Wnd.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

class QScrollArea;

// Rows in named groups under one column header: a header list on top carries the columns;
// below it one band per group, a large-icon list on the left showing the group's first row
// and a report list without header on the right showing all the group's rows in the
// header's columns but the first. The bands overlap by one pixel, the whole area scrolls
// as one, and widening a header column widens it in every band.
class CVListGroupedCtrl : public CWnd
{
public:
    // The window class a dialog template names the control by.
    static constexpr const wchar_t* kClassName = L"CVListGroupedCtrl";

    static constexpr UINT kHeaderListId = 1000;
    // The header list's column-width code.
    static constexpr UINT kNotifyColumnWidthChanged = 32001;
    static constexpr std::uint64_t kNewGroupHeight = 85;
    static constexpr int kIconListWidth = 73;
    static constexpr int kReportListLeft = 72;
    // Lists reach this far right of the content, so a widened column never runs out.
    static constexpr int kListOverhang = 20000;
    static constexpr int kIconSize = 64;

    // The columns of the header list.
    enum EColumn : std::int32_t
    {
        eColInfo = 0,
        eColName = 2,
        eColOwner = 11,
        eColLinksInto = 20,
        eColReferencedBy = 21,
        eColPath = 30,
    };
    // The icon lists' one column.
    static constexpr std::int32_t kColSize = 5;

    CVListGroupedCtrl();
    ~CVListGroupedCtrl() override;
    CVListGroupedCtrl(const CVListGroupedCtrl&) = delete;
    CVListGroupedCtrl& operator=(const CVListGroupedCtrl&) = delete;

    // The first call builds the header list and the icons; later ones only fit the header
    // list to the content width again.
    void OnInitialUpdate();
    // A copy of the row joins the group's band, a new band below the last one for a new
    // group. False when a list of a new band cannot be made (nothing is left of it).
    bool AddRow(const CRow& row, const std::wstring& group);
    void RemoveAllGroups();

    CVListCtrl& GetHeaderList() { return m_HeaderList; }
    CImageList& GetIcons() { return m_Icons; }
    // Null for a group that has no band.
    CVListCtrl* GetIconList(const std::wstring& group) const;
    CVListCtrl* GetReportList(const std::wstring& group) const;
    std::uint64_t GetGroupHeight(const std::wstring& group) const;
    std::size_t GetGroupCount() const { return m_mapGroups.size(); }
    std::size_t GetRowCount() const { return m_dequeRows.size(); }
    std::uint64_t GetContentWidth() const { return m_ui64ContentWidth; }
    std::uint64_t GetContentHeight() const { return m_ui64ContentHeight; }
    // Measured once per process from the first header list; 0 until then.
    static int GetHeaderHeight() { return s_iHeaderHeight; }
    // The scrolled area, for the layer and tests.
    QScrollArea* ScrollArea() const;
    // The font of the control and its lists: the one it was given, else its nearest
    // ancestor's, else a "Tahoma" of its own.
    HFONT GetControlFont();
    // Registers the window class when the module has none of that name.
    static bool RegisterWindowClass();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    // The control lives as long as its owner keeps it, not as long as its window.
    void PostNcDestroy() override {}

private:
    struct SGroup
    {
        std::unique_ptr<CVListCtrl> m_pIconList;
        std::unique_ptr<CVListCtrl> m_pReportList;
        std::uint64_t m_ui64Height = kNewGroupHeight;
    };

    LRESULT OnHeaderColumnWidthChanged(const NMHEADER& header);
    void DefineHeaderColumns();
    void LoadIcons();
    // The lists live on the scrolled content.
    void Adopt(CWnd& list);
    void SetScrollSizes();
    static void SetGeometry(CWnd& list, int x, int y, int cx, int cy);
    bool CreateBand(SGroup& band, int top, UINT iconId, UINT reportId);

    bool m_bInitialized = false;
    CVListCtrl m_HeaderList{true};
    CImageList m_Icons;
    std::uint64_t m_ui64ContentHeight = 0;
    std::uint64_t m_ui64ContentWidth = 1023;
    std::map<std::wstring, SGroup> m_mapGroups;
    // Every row a band shows; the lists refer to them.
    std::deque<CRow*> m_dequeRows;
    QWidget* m_pContent = nullptr;
    HFONT m_hFont = nullptr;
    // Only the font the control made itself is its own to release.
    CFont m_OwnFont;

    static inline int s_iHeaderHeight = 0;
};
