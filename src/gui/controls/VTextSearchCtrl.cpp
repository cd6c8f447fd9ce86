/*
 * Runs a search bar whose edit, buttons and boxes are created in code, and which leaves the
 * searching to m_pSearch. Typing restarts a single timer; when it fires, the edit's text and both
 * options go to Search. A click on an option box or a call of InitiateSearch searches at once, and
 * the two direction buttons step through the results without searching again.
 */
#include "gui/controls/VTextSearchCtrl.h"

#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"

#include <QWidget>

namespace {

// Position and size are given in dialog units and turned into pixels here.
bool CreateControl(CWnd& control, CWnd& parent, LPCWSTR className, LPCWSTR text, DWORD style, UINT nID, int x, int y,
                   int cx, int cy)
{
    return control.Create(className, text, WS_CHILD | WS_VISIBLE | style, ::DialogUnitsToPixels(x, y, cx, cy), &parent,
                          nID) != FALSE;
}

// A box takes 0 (cleared) and 1 (checked); other values leave it.
void SetBoxFromOption(CCheckButton& box, short sValue)
{
    if (sValue == 0)
        box.SetCheck(BST_UNCHECKED);
    else if (sValue == 1)
        box.SetCheck(BST_CHECKED);
}

} // namespace

BEGIN_MESSAGE_MAP(CVTextSearchCtrl, CResizableFormView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_CONTROL(EN_CHANGE, CVTextSearchCtrl::kIdEdSearch, &CVTextSearchCtrl::OnEnChangeEdSearch)
ON_COMMAND(CVTextSearchCtrl::kIdPbDown, &CVTextSearchCtrl::OnBnClickedDown)
ON_COMMAND(CVTextSearchCtrl::kIdPbUp, &CVTextSearchCtrl::OnBnClickedUp)
ON_COMMAND(CVTextSearchCtrl::kIdCbMatchCase, &CVTextSearchCtrl::OnBnClickedOption)
ON_COMMAND(CVTextSearchCtrl::kIdCbWholeWord, &CVTextSearchCtrl::OnBnClickedOption)
END_MESSAGE_MAP()

CVTextSearchCtrl::CVTextSearchCtrl(IVTextSearchInterface* pSearch) : CResizableFormView(kTemplateId), m_pSearch(pSearch)
{
}

CVTextSearchCtrl::~CVTextSearchCtrl()
{
    // A bar destroyed with its window still up must not reach the object from the window's end.
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CVTextSearchCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    return CWnd::Create(nullptr, kWindowName, dwStyle, rect, pParentWnd, nID, pContext);
}

void CVTextSearchCtrl::GetSizeMin(SIZE& size)
{
    const RECT rect = ::DialogUnitsToPixels(0, 0, kTemplateWidth, kTemplateHeight);
    size.cx = rect.right - rect.left;
    size.cy = rect.bottom - rect.top - 2;
}

// Milliseconds, as SetTimer takes them: 1 for an emptied edit, so that search runs almost at once,
// 400 for 1 or 2 characters, 300 for 3 to 5 and 200 from 6 on.
UINT CVTextSearchCtrl::GetSearchDelay(std::size_t length)
{
    if (length == 0)
        return 1;
    if (length <= 2)
        return 400;
    if (length <= 5)
        return 300;
    return 200;
}

BOOL CVTextSearchCtrl::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // WS_EX_CONTROLPARENT lets the Tab key reach the controls inside the bar from the window
    // around it.
    cs.dwExStyle |= WS_EX_CONTROLPARENT;
    cs.style &= static_cast<LONG>(~WS_BORDER);
    return CResizableFormView::PreCreateWindow(cs);
}

int CVTextSearchCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CResizableFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    const RECT design = ::DialogUnitsToPixels(0, 0, kTemplateWidth, kTemplateHeight);
    const CSize designSize(design.right - design.left, design.bottom - design.top);
    SetScaleToFitSize(designSize);
    // The controls must exist before the callback below runs, since OnInitDialog anchors them.
    // Answering -1 makes the creation of the window fail.
    if (!CreateControls())
        return -1;
    kez::ui::AnchorAtLayoutSize(*this, designSize, [this] { OnInitDialog(); });
    return 0;
}

bool CVTextSearchCtrl::CreateControls()
{
    CWnd& form = *this;
    // In the lines below ok stands after the call, so one failed control does not keep the later
    // ones from being created, yet the result still tells of the failure.
    bool ok = CreateControl(m_stSearch, form, L"Static", L"Search:", SS_LEFT, kIdStSearch, 6, 2, 27, 8);
    ok = CreateControl(m_edSearch, form, L"Edit", L"", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, kIdEdSearch, 36, 0, 104,
                       12) &&
         ok;
    ok = CreateControl(m_pbDown, form, L"Button", L"Dn", WS_TABSTOP, kIdPbDown, 140, 0, 14, 12) && ok;
    ok = CreateControl(m_pbUp, form, L"Button", L"Up", WS_TABSTOP, kIdPbUp, 154, 0, 14, 12) && ok;
    ok = CreateControl(m_cbMatchCase, form, L"Button", L"Match case", WS_TABSTOP, kIdCbMatchCase, 36, 14, 54, 10) && ok;
    ok = CreateControl(m_cbWholeWord, form, L"Button", L"Match whole word", WS_TABSTOP, kIdCbWholeWord, 100, 14, 74,
                       10) &&
         ok;
    return ok;
}

void CVTextSearchCtrl::OnInitDialog()
{
    AddAnchor(&m_stSearch, TOP_LEFT);
    AddAnchor(&m_cbMatchCase, TOP_LEFT);
    AddAnchor(&m_cbWholeWord, TOP_LEFT);
    // Held at both sides, the edit grows with the bar, while the two buttons keep their width and
    // move with the right edge.
    AddAnchor(&m_edSearch, TOP_LEFT, TOP_RIGHT);
    AddAnchor(&m_pbDown, TOP_RIGHT, TOP_RIGHT);
    AddAnchor(&m_pbUp, TOP_RIGHT, TOP_RIGHT);
    // Focus given to the bar goes to its edit.
    if (QWidget* widget = GetWidget())
        widget->setFocusProxy(m_edSearch.GetWidget());
}

void CVTextSearchCtrl::OnSize(UINT nType, int cx, int cy)
{
    HandleSize(nType, MAKELPARAM(cx, cy));
}

void CVTextSearchCtrl::OnDestroy()
{
    // A wait still running ends with the window, and IsWaiting answers false from here on.
    KillTimer(kTimerSearch);
    m_bWaiting = false;
    CResizableFormView::OnDestroy();
}

void CVTextSearchCtrl::OnEnChangeEdSearch()
{
    m_uiDelay = GetSearchDelay(static_cast<std::size_t>(m_edSearch.GetWindowTextLength()));
    // Setting a timer with the same id replaces the running one, so each change starts the wait
    // anew. Typing "abc" quickly waits 400, 400 and then 300, and only the last wait leads to a
    // search.
    m_bWaiting = SetTimer(kTimerSearch, m_uiDelay) != 0;
}

void CVTextSearchCtrl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerSearch)
        return;
    // A window timer repeats until it is killed; without this the same search would run over and
    // over.
    KillTimer(kTimerSearch);
    m_bWaiting = false;
    CallSearch();
}

void CVTextSearchCtrl::CallSearch()
{
    // The text and options are read from the controls, so there is nothing to search with before
    // the window exists.
    if (!m_pSearch || !GetSafeHwnd())
        return;
    std::wstring text;
    m_edSearch.GetWindowText(text);
    const bool matchCase = m_cbMatchCase.GetCheck() == BST_CHECKED;
    const bool wholeWord = m_cbWholeWord.GetCheck() == BST_CHECKED;
    m_pSearch->Search(text, matchCase, wholeWord);
}

void CVTextSearchCtrl::CallSearchDirection(bool bDown)
{
    // This steps through the results of the last search that ran, even while a typing delay for a
    // newer text is still running.
    if (m_pSearch)
        m_pSearch->DoSelectNextOrPreviousSearchResult(bDown);
}

void CVTextSearchCtrl::OnBnClickedOption()
{
    // A running typing delay is not cancelled, so the search runs once more when it elapses.
    CallSearch();
}

void CVTextSearchCtrl::OnBnClickedDown()
{
    CallSearchDirection(true);
}

void CVTextSearchCtrl::OnBnClickedUp()
{
    CallSearchDirection(false);
}

void CVTextSearchCtrl::InitiateSearch(const std::wstring& strText, short sMatchCase, short sWholeWord)
{
    if (!GetSafeHwnd())
        return;
    // The boxes are set first because CallSearch reads the options back from them.
    SetBoxFromOption(m_cbMatchCase, sMatchCase);
    SetBoxFromOption(m_cbWholeWord, sWholeWord);
    m_edSearch.SetWindowText(strText.c_str());
    CallSearch();
}
