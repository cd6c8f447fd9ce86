#pragma once

#include "gui/platform/ui/TreePropSheet.h"
#include "gui/shell/seams/PropertySheetsSeam.h"

#include <string>
#include <vector>

class CBitmap;
class CRow;
class CRowFiles;
struct SProgressWindowHandle;

// The modeless properties sheet of the selected objects of one server, or of a server
// itself: its pages are listed in a tree. The sheet keeps its own clones of the rows, which
// every page reads (the first row is "the object"); it applies the pages on OK, asks before
// discarding changes on close, switches pages on Alt and a page letter, and lends its pages
// one progress window. Pages are added by the opener and owned by the sheet from then on;
// the sheet deletes them and itself when its window is gone.
class CDlgPropertySheet : public TreePropSheet::CTreePropSheetEx
{
public:
    CDlgPropertySheet(CWnd* pParentWnd, const std::wstring& caption, const std::vector<CRow*>& rows, int nSheetId,
                      UINT iSelectPage = 0);
    CDlgPropertySheet(CWnd* pParentWnd, const std::wstring& caption, CRow* pRow, int nSheetId, UINT iSelectPage = 0);
    ~CDlgPropertySheet() override;
    CDlgPropertySheet(const CDlgPropertySheet&) = delete;
    CDlgPropertySheet& operator=(const CDlgPropertySheet&) = delete;

    // With bShow the shared progress window is opened (or restarted) with the text as its
    // line ("Processing properties" when empty); without it the window is hidden. True when
    // it was opened, restarted or hidden.
    BOOL ShowProgress(const std::wstring& text, bool bShow = true);
    BOOL HideProgress();
    // The page's window shows the sheet's header bitmap; the sheet owns the given one.
    void SetHeaderBitmap(CBitmap* pBitmap);

    // The handle the properties dispatcher drives the sheet through.
    IPropertySheetWindow& GetSheetWindow() { return m_window; }

    // Told by the main frame for a sheet of a server: the server logged in again or goes.
    void AttachServer(unsigned short serverId);
    void DetachServer(unsigned short serverId);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;

    std::vector<CRowFiles*> m_vecRows;
    SProgressWindowHandle* m_hProgress = nullptr;
    CBitmap* m_pHeaderBitmap = nullptr;
    int m_nSheetId = 0;
    bool m_bLoadFailed = false;
    bool m_bObjectDefect = false;

protected:
    void OnOK() override;
    void OnCancel() override;
    void OnClose();
    void OnDestroy();
    void PostNcDestroy() override;

    DECLARE_MESSAGE_MAP()

private:
    class CSheetWindow : public IPropertySheetWindow
    {
    public:
        explicit CSheetWindow(CDlgPropertySheet& sheet) : m_sheet(sheet) {}
        bool AddPage(EPropertyPage page) override;
        bool Create(CWnd* pParent, DWORD dwStyle) override;
        bool IsShowVetoed() const override { return m_sheet.m_bLoadFailed; }
        void EndDialog(int nResult) override;
        CWnd* GetWnd() override;
        void AttachServer(unsigned short serverId) override { m_sheet.AttachServer(serverId); }
        void DetachServer(unsigned short serverId) override { m_sheet.DetachServer(serverId); }

    private:
        CDlgPropertySheet& m_sheet;
    };

    void CopyRows(const std::vector<CRow*>& rows);
    void Configure();
    // The sheet shows the server marker object with exactly two pages.
    bool IsServerSheetWithTwoPages() const;
    void DeletePages();

    CSheetWindow m_window{*this};
    bool m_bPagesDeleted = false;
};
