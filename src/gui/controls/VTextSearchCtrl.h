#pragma once

#include "gui/controls/VTextSearchInterface.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/ResizableFormView.h"
#include "gui/platform/ui/Static.h"

#include <string>

struct CCreateContext;

// A find bar (form 690): it searches the text of another control through an
// IVTextSearchInterface as the user types, after a delay that shrinks as the text grows,
// with match-case and whole-word options, and steps through the results. The bar is a
// member of the view that embeds it: destroying its window does not delete the object.
// UI thread only.
class CVTextSearchCtrl : public CResizableFormView
{
public:
    static constexpr UINT kTemplateId = 690;
    static constexpr int kTemplateWidth = 174;
    static constexpr int kTemplateHeight = 24;
    static constexpr const wchar_t* kWindowName = L"TextSearch-Control";
    static constexpr UINT_PTR kTimerSearch = 1;

    enum EControlId : UINT
    {
        kIdStSearch = 3006,
        kIdEdSearch = 3007,
        kIdPbDown = 3008,
        kIdPbUp = 3009,
        kIdCbMatchCase = 3010,
        kIdCbWholeWord = 3011,
    };

    // The interface is not owned; it must outlive the bar's window.
    explicit CVTextSearchCtrl(IVTextSearchInterface* pSearch);
    ~CVTextSearchCtrl() override;

    CVTextSearchCtrl(const CVTextSearchCtrl&) = delete;
    CVTextSearchCtrl& operator=(const CVTextSearchCtrl&) = delete;

    // Makes the bar's window, named "TextSearch-Control", with its controls.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
    using CWnd::Create;

    // The size of form 690 in pixels, 2 pixels less high: what the embedding views give the bar.
    static void GetSizeMin(SIZE& size);
    // The delay before a search of a text of the length starts.
    static UINT GetSearchDelay(std::size_t length);

    // Sets the option boxes (0 clears, 1 checks, any other value leaves the box) and the
    // text, and searches at once; as the text change is one like typing, the search runs
    // once more when the typing delay elapses.
    void InitiateSearch(const std::wstring& strText, short sMatchCase, short sWholeWord);

    // Searches the edit's text with the options of the two boxes.
    void CallSearch();
    // Steps to the next (true) or previous result.
    void CallSearchDirection(bool bDown);

    // The bar is waiting for the typing delay to elapse.
    bool IsWaiting() const { return m_bWaiting; }
    // The delay of the running wait; 0 when idle.
    UINT GetWaitingDelay() const { return m_bWaiting ? m_uiDelay : 0; }

    CEdit& GetSearchEdit() { return m_edSearch; }
    CCheckButton& GetMatchCaseBox() { return m_cbMatchCase; }
    CCheckButton& GetWholeWordBox() { return m_cbWholeWord; }
    CButton& GetDownButton() { return m_pbDown; }
    CButton& GetUpButton() { return m_pbUp; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The embedding view owns the object.
    void PostNcDestroy() override {}

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnInitDialog();
    void OnSize(UINT nType, int cx, int cy);
    void OnTimer(UINT_PTR nIDEvent);
    void OnDestroy();
    void OnEnChangeEdSearch();
    void OnBnClickedOption();
    void OnBnClickedDown();
    void OnBnClickedUp();

    DECLARE_MESSAGE_MAP()

private:
    bool CreateControls();

    IVTextSearchInterface* m_pSearch;
    CStatic m_stSearch;
    CEdit m_edSearch;
    CButton m_pbDown;
    CButton m_pbUp;
    CCheckButton m_cbMatchCase;
    CCheckButton m_cbWholeWord;
    bool m_bWaiting = false;
    UINT m_uiDelay = 0;
};
