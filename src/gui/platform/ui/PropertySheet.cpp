/*
 * Runs a set of pages as a tabbed sheet or a wizard, in a stack above a row of buttons. Window
 * creation builds the frame and OnInitDialog shows the first page that accepts; tab clicks and
 * wizard moves then go through the old page's OnKillActive to ShowPage, which makes page windows
 * on demand. The page list, the tabs and m_active are kept in step by index, and m_switching mutes
 * the tab signal while code moves the tabs. Pages are not owned and their handlers may change the
 * list, so the apply, cancel and query loops walk a copy.
 */
#include "gui/platform/ui/PropertySheet.h"

#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/PropertyPage.h"
#include "gui/platform/ui/UiThread.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>

#include <algorithm>

namespace {

QString ToQString(const std::wstring& text)
{
    return QString::fromStdWString(text);
}

} // namespace

// IDOK and IDCANCEL have no entry here; they are handled in the OnOK and OnCancel overrides.
BEGIN_MESSAGE_MAP(CPropertySheet, CDialog)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_COMMAND(ID_APPLY_NOW, &CPropertySheet::OnApplyNow)
ON_COMMAND(ID_WIZBACK, &CPropertySheet::OnWizBack)
ON_COMMAND(ID_WIZNEXT, &CPropertySheet::OnWizNext)
ON_COMMAND(ID_WIZFINISH, &CPropertySheet::OnWizFinish)
ON_COMMAND(IDHELP, &CPropertySheet::OnHelp)
ON_MESSAGE(PSM_SETWIZBUTTONS, &CPropertySheet::OnSetWizButtonsMsg)
ON_MESSAGE(PSM_CHANGED, &CPropertySheet::OnChangedMsg)
ON_MESSAGE(PSM_UNCHANGED, &CPropertySheet::OnUnchangedMsg)
ON_MESSAGE(PSM_QUERYSIBLINGS, &CPropertySheet::OnQuerySiblingsMsg)
ON_MESSAGE(PSM_PRESSBUTTON, &CPropertySheet::OnPressButtonMsg)
ON_MESSAGE(PSM_CANCELTOCLOSE, &CPropertySheet::OnCancelToCloseMsg)
ON_MESSAGE(PSM_SETCURSEL, &CPropertySheet::OnSetCurSelMsg)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet() = default;

CPropertySheet::CPropertySheet(LPCWSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) : CDialog(0, pParentWnd)
{
    m_strCaption = pszCaption ? pszCaption : L"";
    m_psh.nStartPage = iSelectPage;
}

CPropertySheet::~CPropertySheet()
{
    // A null m_pSheet keeps the destructors of pages that outlive the sheet from calling into it.
    for (CPropertyPage* page : m_pages)
        page->m_pSheet = nullptr;
    m_pages.clear();
}

// Drops the page from the list, the changed set and the tabs without touching its window. It is
// also called from the page's own destructor, so the pointer is only compared, never followed.
// Resetting the page's m_pSheet is left to the caller.
void CPropertySheet::ForgetPage(const CPropertyPage* pPage)
{
    const int index = GetPageIndex(pPage);
    if (index < 0)
        return;
    m_pages.erase(m_pages.begin() + index);
    m_changed.erase(pPage);
    if (m_tabs) {
        // Removing the current tab makes QTabBar choose another and signal it, which must not
        // start a page change here.
        m_switching = true;
        m_tabs->removeTab(index);
        m_switching = false;
    }
    // With page 2 active, removing page 0 makes it 1; removing page 2 itself leaves -1, no active
    // page.
    if (m_active == index)
        m_active = -1;
    else if (m_active > index)
        --m_active;
    UpdateApplyButton();
}

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    if (!pPage || GetPageIndex(pPage) >= 0)
        return;
    // A page belongs to one sheet at a time, so it leaves its former one first.
    if (pPage->m_pSheet && pPage->m_pSheet != this)
        pPage->m_pSheet->ForgetPage(pPage);
    pPage->m_pSheet = this;
    m_pages.push_back(pPage);
    if (m_tabs) {
        // The first tab of an empty QTabBar becomes current by itself and signals; activation is
        // done below instead.
        m_switching = true;
        m_tabs->addTab(ToQString(pPage->m_strCaption));
        m_switching = false;
    }
    // A sheet shown without pages activates the first one added.
    if (m_hWnd && m_active < 0)
        ShowPage(GetPageCount() - 1);
}

void CPropertySheet::RemovePage(CPropertyPage* pPage)
{
    RemovePage(GetPageIndex(pPage));
}

void CPropertySheet::RemovePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return;
    CPropertyPage* page = m_pages[static_cast<std::size_t>(nPage)];
    // Read before ForgetPage, which resets m_active.
    const bool wasActive = m_active == nPage;
    ForgetPage(page);
    page->m_pSheet = nullptr;
    if (page->m_hWnd) {
        // QStackedWidget lets go of the widget without deleting it; the page's DestroyWindow
        // follows.
        if (m_stack && page->GetWidget())
            m_stack->removeWidget(page->GetWidget());
        page->DestroyWindow();
    }
    // Shows the page that moved into the freed place, or the new last one: removing page 3 of 0..3
    // shows page 2.
    if (wasActive && m_hWnd && !m_pages.empty())
        ShowPage(std::min(nPage, GetPageCount() - 1));
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    if (nPage < 0 || nPage >= GetPageCount())
        return nullptr;
    return m_pages[static_cast<std::size_t>(nPage)];
}

int CPropertySheet::GetPageIndex(const CPropertyPage* pPage) const
{
    auto it = std::find(m_pages.begin(), m_pages.end(), pPage);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetPage(GetActiveIndex());
}

int CPropertySheet::GetActiveIndex() const
{
    // Without a window the start page counts as active. The index may lie past the end; GetPage
    // does the range check.
    if (m_hWnd)
        return m_active;
    return static_cast<int>(m_psh.nStartPage);
}

BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return FALSE;
    // Only remembered for OnInitDialog; no page handler runs yet.
    if (!m_hWnd) {
        m_psh.nStartPage = static_cast<UINT>(nPage);
        return TRUE;
    }
    return ChangePage(nPage);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage)
{
    return SetActivePage(GetPageIndex(pPage));
}

void CPropertySheet::SetTitle(LPCWSTR lpszText, UINT nStyle)
{
    m_strCaption = lpszText ? lpszText : L"";
    if (m_hWnd)
        SetWindowTextW(m_strCaption.c_str());
}

void CPropertySheet::SetWizardButtons(DWORD dwFlags)
{
    // Posted, so flags sent from a page's OnSetActive are applied after that activation has
    // finished.
    PostMessage(PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(dwFlags));
}

BOOL CPropertySheet::PressButton(int nButton)
{
    // Indexed by the PSBTN_ number: 3 presses IDOK. The posted command still passes IsLive in its
    // handler, so pressing a disabled or hidden button this way does nothing.
    static constexpr int kButtonIds[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, ID_APPLY_NOW, IDCANCEL, IDHELP};
    if (nButton < 0 || nButton >= static_cast<int>(std::size(kButtonIds)) || !m_hWnd)
        return FALSE;
    // Posted: a page may press a button from its own activation, which must finish first.
    return PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(kButtonIds[nButton]), 0), 0);
}

BOOL CPropertySheet::IsButtonEnabled(int iButton) const
{
    const CWnd* button = m_hWnd ? GetDlgItem(iButton) : nullptr;
    return button && button->IsWindowEnabled() ? TRUE : FALSE;
}

void CPropertySheet::CancelToClose()
{
    if (m_hWnd)
        SendMessage(PSM_CANCELTOCLOSE, 0, 0);
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle)
{
    // A style of -1 keeps the one already set on the sheet.
    if (dwStyle != static_cast<DWORD>(-1))
        m_dwStyle = dwStyle;
    m_psh.dwFlags |= PSH_MODELESS;
    return CDialog::Create(0, pParentWnd);
}

INT_PTR CPropertySheet::DoModal()
{
    // Clears what an earlier Create left in the flags.
    if (kez::ui::IsUiThread())
        m_psh.dwFlags &= ~PSH_MODELESS;
    return CDialog::DoModal();
}

int CPropertySheet::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // A sheet object can get a window more than once, so the state of the previous one is reset
    // before the frame is built.
    m_active = -1;
    m_changed.clear();
    m_cancelFlagSeen = false;
    BuildFrame();
    return 0;
}

void CPropertySheet::AddButton(int nID, LPCWSTR text)
{
    // Each button goes with its window.
    auto* button = new CButton(true);
    const RECT rect{0, 0, 75, 23};
    if (!button->Create(nullptr, text, WS_VISIBLE | WS_TABSTOP, rect, this, static_cast<UINT>(nID))) {
        // Without a window nothing else would free the button.
        delete button;
        return;
    }
    // The row is found by the name BuildFrame gave it, so it must be in the layout before the
    // first button is added. Buttons stand in the order of the calls.
    if (auto* row = GetWidget()->findChild<QHBoxLayout*>(QStringLiteral("buttonRow")))
        row->addWidget(button->GetWidget());
}

void CPropertySheet::BuildFrame()
{
    QWidget* widget = GetWidget();
    auto* column = new QVBoxLayout(widget);
    m_tabs = new QTabBar(widget);
    m_tabs->setDrawBase(false);
    m_stack = new QStackedWidget(widget);
    column->addWidget(m_tabs);
    column->addWidget(m_stack, 1);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("buttonRow"));
    row->addStretch(1);
    column->addLayout(row);

    // Added before the signal is connected: the first tab's automatic selection would otherwise
    // start a page change before OnInitDialog.
    for (CPropertyPage* page : m_pages)
        m_tabs->addTab(ToQString(page->m_strCaption));
    QObject::connect(m_tabs, &QTabBar::currentChanged, m_tabs, [this](int index) { OnTabChanged(index); });

    if (IsWizard()) {
        // Hidden tabs are still kept in step with the pages, so the index handling is the same for
        // sheets and wizards.
        m_tabs->hide();
        AddButton(ID_WIZBACK, L"< Back");
        AddButton(ID_WIZNEXT, L"Next >");
        AddButton(ID_WIZFINISH, L"Finish");
        AddButton(IDCANCEL, L"Cancel");
        ApplyWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
        m_cancelFlagSeen = false;
    } else {
        AddButton(IDOK, L"OK");
        AddButton(IDCANCEL, L"Cancel");
        if ((m_psh.dwFlags & PSH_NOAPPLYNOW) == 0)
            AddButton(ID_APPLY_NOW, L"Apply");
        SetDefID(IDOK);
    }
    if (m_psh.dwFlags & PSH_HASHELP)
        AddButton(IDHELP, L"Help");
    // Nothing is marked as changed yet, so Apply starts disabled.
    UpdateApplyButton();
}

BOOL CPropertySheet::OnInitDialog()
{
    if (!m_pages.empty()) {
        // A start index past the end falls back to the last page: 7 with three pages gives 2. The
        // loop tries this page and the later ones, not the earlier ones.
        const int start = std::min(static_cast<int>(m_psh.nStartPage), GetPageCount() - 1);
        bool shown = false;
        for (int i = start; i < GetPageCount() && !shown; ++i)
            shown = ShowPage(i) != FALSE;
        if (!shown) {
            // Every page refused: the start page is shown all the same, as the sheet
            // cannot be empty.
            m_active = start;
            m_stack->setCurrentWidget(m_pages[static_cast<std::size_t>(start)]->GetWidget());
        }
    }
    const BOOL result = CDialog::OnInitDialog();
    if (QWidget* widget = GetWidget()) {
        widget->adjustSize();
        // Once shown, with the platform's window laid out: the first page gets its room too.
        QMetaObject::invokeMethod(
            widget,
            [this, hwnd = GetSafeHwnd()] {
                // The call is queued, so the window may be gone or replaced by now; a handle that
                // no longer maps to this sheet ends it before any member is read.
                if (CWnd::FromHandlePermanent(hwnd) != this || !m_stack)
                    return;
                if (QWidget* page = m_stack->currentWidget())
                    GrowToPage(*page);
            },
            Qt::QueuedConnection);
    }
    return result;
}

void CPropertySheet::OnDestroy()
{
    CDialog::OnDestroy();
    // AddPage, ForgetPage and ShowPage test these pointers, so the page list can still be edited
    // after the window is gone.
    m_stack = nullptr;
    m_tabs = nullptr;
}

void CPropertySheet::GrowToPage(const QWidget& page)
{
    // A sheet shown already keeps its size; a page made later than it gets the room it needs.
    QWidget* sheet = GetWidget();
    if (!sheet || !m_stack || !sheet->isVisible())
        return;
    // Grows only: a page needing 400x300 in a stack of 350x320 asks for 50x0, the negative height
    // being cut to 0.
    const QSize missing = (page.minimumSize() - m_stack->size()).expandedTo(QSize(0, 0));
    if (missing.width() > 0 || missing.height() > 0)
        sheet->resize(sheet->size() + missing);
}

// Makes the page's window if needed, asks OnSetActive and only then commits the index, stack,
// title, tab and Help button. Each FALSE comes before m_active is set, so the caller decides where
// to go next. Calling the old page's OnKillActive is the caller's part too.
BOOL CPropertySheet::ShowPage(int nPage)
{
    CPropertyPage* page = GetPage(nPage);
    if (!page || !m_stack)
        return FALSE;
    if (!page->m_hWnd) {
        if (!page->CreatePage(this))
            return FALSE;
        if (QWidget* pageWidget = page->GetWidget()) {
            m_stack->addWidget(pageWidget);
            GrowToPage(*pageWidget);
        }
    }
    // Its own OnInitDialog may have removed or destroyed it.
    if (!page->m_hWnd || GetPage(nPage) != page)
        return FALSE;
    // During this call GetActiveIndex still answers the former page.
    if (!page->OnSetActive())
        return FALSE;
    m_active = nPage;
    if (QWidget* pageWidget = page->GetWidget())
        m_stack->setCurrentWidget(pageWidget);
    // A wizard without a caption of its own is titled by the page it shows.
    if (IsWizard() && m_strCaption.empty())
        SetWindowTextW(page->m_strCaption.c_str());
    // The guard keeps this move from coming back through OnTabChanged.
    if (m_tabs) {
        m_switching = true;
        m_tabs->setCurrentIndex(nPage);
        m_switching = false;
    }
    UpdateHelpButton();
    return TRUE;
}

// Leaves the old page before the new one is tried, since a failed data exchange must stop the
// move. When the new page refuses, the old one is activated again, so its OnSetActive runs once
// more.
BOOL CPropertySheet::ChangePage(int nPage)
{
    if (nPage == m_active)
        return TRUE;
    const int old = m_active;
    CPropertyPage* oldPage = GetPage(old);
    if (oldPage && oldPage->m_hWnd && !oldPage->OnKillActive())
        return FALSE;
    if (ShowPage(nPage))
        return TRUE;
    if (oldPage)
        ShowPage(old);
    return FALSE;
}

void CPropertySheet::OnTabChanged(int index)
{
    if (m_switching)
        return;
    // QTabBar has already moved to the clicked tab when it signals; a refused change puts it back.
    if (!ChangePage(index) && m_tabs) {
        m_switching = true;
        m_tabs->setCurrentIndex(m_active);
        m_switching = false;
    }
}

// direction is -1 or +1 and also matters for a jump by template id: when the target page refuses,
// the search goes on from there in that direction.
void CPropertySheet::MoveWizard(int direction, LRESULT target)
{
    if (target == -1)
        return;
    int next = m_active + direction;
    if (target != 0) {
        next = -1;
        for (int i = 0; i < GetPageCount(); ++i) {
            if (m_pages[static_cast<std::size_t>(i)]->GetTemplateID() == static_cast<UINT>(target)) {
                next = i;
                break;
            }
        }
    }
    // Stepping off either end and an unknown template id, which leaves -1, both keep the wizard
    // where it is, before OnKillActive is called.
    if (next < 0 || next >= GetPageCount() || next == m_active)
        return;
    const int old = m_active;
    CPropertyPage* oldPage = GetPage(old);
    if (oldPage && oldPage->m_hWnd && !oldPage->OnKillActive())
        return;
    // A page that refuses activation is skipped in the direction of the move.
    for (int i = next; i >= 0 && i < GetPageCount(); i += direction) {
        // On Next from page 1, a refusal by page 2 leads to page 3. The page being left is passed
        // over, as the walk after a jump back can cross it.
        if (i != old && ShowPage(i))
            return;
    }
    // No page accepted, but the old one was already told it is being left, so it is activated
    // again.
    if (oldPage)
        ShowPage(old);
}

void CPropertySheet::OnWizBack()
{
    // Commands also arrive without a click, as from PressButton, so the button's state is tested
    // here.
    if (!IsLive(ID_WIZBACK))
        return;
    // The page's answer is taken before MoveWizard calls its OnKillActive.
    if (CPropertyPage* page = GetActivePage())
        MoveWizard(-1, page->OnWizardBack());
}

void CPropertySheet::OnWizNext()
{
    if (!IsLive(ID_WIZNEXT))
        return;
    if (CPropertyPage* page = GetActivePage())
        MoveWizard(+1, page->OnWizardNext());
}

void CPropertySheet::OnWizFinish()
{
    if (!IsLive(ID_WIZFINISH))
        return;
    CPropertyPage* page = GetActivePage();
    // Only the active page is asked; finishing runs no apply walk over the others.
    if (!page || page->OnWizardFinish())
        EndDialog(ID_WIZFINISH);
}

BOOL CPropertySheet::ApplyPages()
{
    // Copied: a page's handler may add or remove pages.
    const std::vector<CPropertyPage*> pages = m_pages;
    for (CPropertyPage* page : pages) {
        // Membership is tested first: a page removed by an earlier handler may no longer exist, so
        // its pointer must not be followed.
        if (GetPageIndex(page) < 0 || !page->m_hWnd)
            continue;
        // A failure stops here with the earlier pages already applied and the changed set not
        // cleared.
        if (!page->OnKillActive() || !page->OnApply())
            return FALSE;
    }
    // Cleared only after every page applied: a page's OnApply may read the Apply
    // button to learn whether anything is unapplied.
    m_changed.clear();
    UpdateApplyButton();
    return TRUE;
}

void CPropertySheet::OnOK()
{
    if (!IsLive(IDOK))
        return;
    if (ApplyPages())
        EndDialog(IDOK);
}

void CPropertySheet::OnApplyNow()
{
    if (IsLive(ID_APPLY_NOW))
        ApplyPages();
}

void CPropertySheet::OnCancel()
{
    if (!IsLive(IDCANCEL))
        return;
    // Asked before any OnReset, so that a refused Cancel leaves the pages as they are.
    if (CPropertyPage* page = GetActivePage(); page && page->m_hWnd && !page->OnQueryCancel())
        return;
    const std::vector<CPropertyPage*> pages = m_pages;
    for (CPropertyPage* page : pages) {
        if (GetPageIndex(page) >= 0 && page->m_hWnd)
            page->OnReset();
    }
    EndDialog(IDCANCEL);
}

void CPropertySheet::OnHelp()
{
    if (!IsLive(IDHELP))
        return;
    // Passed on as the same command, so a page handles Help in its own message map.
    if (CPropertyPage* page = GetActivePage(); page && page->m_hWnd)
        page->SendMessage(WM_COMMAND, MAKEWPARAM(IDHELP, 0), 0);
}

bool CPropertySheet::IsLive(int nID) const
{
    const CWnd* button = GetDlgItem(nID);
    // A command without a button (a derived sheet's own row) is the caller's to judge.
    if (!button)
        return nID == IDOK || nID == IDCANCEL;
    // Visibility counts too: a wizard hides Next while Finish is shown, whatever its enabled
    // state.
    return button->IsWindowEnabled() && button->IsWindowVisible();
}

// Sets the wizard's buttons from one set of PSWIZB_ flags, where a flag not given means off,
// except for Cancel as told below. PSWIZB_BACK | PSWIZB_FINISH enables Back, hides Next and shows
// Finish enabled as the default button. A button that does not exist is passed over.
void CPropertySheet::ApplyWizardButtons(DWORD dwFlags)
{
    CWnd* back = GetDlgItem(ID_WIZBACK);
    CWnd* next = GetDlgItem(ID_WIZNEXT);
    CWnd* finish = GetDlgItem(ID_WIZFINISH);
    CWnd* cancel = GetDlgItem(IDCANCEL);
    if (back)
        back->EnableWindow((dwFlags & PSWIZB_BACK) != 0);
    if (next)
        next->EnableWindow((dwFlags & PSWIZB_NEXT) != 0);
    const bool finishShown = (dwFlags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    // PSWIZB_DISABLEDFINISH wins when both Finish flags are given.
    const bool finishEnabled = finishShown && (dwFlags & PSWIZB_DISABLEDFINISH) == 0;
    if (next)
        next->ShowWindow(finishShown ? SW_HIDE : SW_SHOW);
    if (finish) {
        finish->ShowWindow(finishShown ? SW_SHOW : SW_HIDE);
        finish->EnableWindow(finishEnabled);
    }
    // Older wizards never pass PSWIZB_CANCEL and keep Cancel enabled; once a wizard has
    // passed it, Cancel follows it.
    if (dwFlags & PSWIZB_CANCEL)
        m_cancelFlagSeen = true;
    if (cancel && m_cancelFlagSeen)
        cancel->EnableWindow((dwFlags & PSWIZB_CANCEL) != 0);
    if (finishEnabled)
        SetDefID(ID_WIZFINISH);
    else if (dwFlags & PSWIZB_NEXT)
        SetDefID(ID_WIZNEXT);
}

LRESULT CPropertySheet::OnSetWizButtonsMsg(WPARAM wParam, LPARAM lParam)
{
    // A tabbed sheet has a Cancel button too, which these flags must not reach.
    if (IsWizard())
        ApplyWizardButtons(static_cast<DWORD>(lParam));
    return 0;
}

LRESULT CPropertySheet::OnChangedMsg(WPARAM wParam, LPARAM lParam)
{
    // A handle of another window, or of a page not in this sheet, changes nothing.
    if (auto* page = dynamic_cast<CPropertyPage*>(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam)));
        page && GetPageIndex(page) >= 0) {
        m_changed.insert(page);
        UpdateApplyButton();
    }
    return 0;
}

LRESULT CPropertySheet::OnUnchangedMsg(WPARAM wParam, LPARAM lParam)
{
    // No membership test is needed: erasing a page that is not in the set has no effect.
    if (auto* page = dynamic_cast<CPropertyPage*>(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam)))) {
        m_changed.erase(page);
        UpdateApplyButton();
    }
    return 0;
}

LRESULT CPropertySheet::OnQuerySiblingsMsg(WPARAM wParam, LPARAM lParam)
{
    const std::vector<CPropertyPage*> pages = m_pages;
    for (CPropertyPage* page : pages) {
        if (GetPageIndex(page) < 0 || !page->m_hWnd)
            continue;
        // The first non-zero answer ends the round. The asking page is not left out, so it
        // receives its own query as well.
        if (const LRESULT answer = page->SendMessage(PSM_QUERYSIBLINGS, wParam, lParam))
            return answer;
    }
    return 0;
}

LRESULT CPropertySheet::OnPressButtonMsg(WPARAM wParam, LPARAM lParam)
{
    return PressButton(static_cast<int>(wParam));
}

LRESULT CPropertySheet::OnCancelToCloseMsg(WPARAM wParam, LPARAM lParam)
{
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->SetWindowTextW(L"Close");
    // With Cancel disabled, IsLive makes OnCancel ignore the command from then on, even when no
    // click sent it.
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->EnableWindow(FALSE);
    return 0;
}

LRESULT CPropertySheet::OnSetCurSelMsg(WPARAM wParam, LPARAM lParam)
{
    // A page handle takes precedence over the index. One that maps to no page of this sheet gives
    // index -1, so the answer is FALSE.
    if (lParam) {
        auto* page = dynamic_cast<CPropertyPage*>(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam)));
        return SetActivePage(page);
    }
    return SetActivePage(static_cast<int>(wParam));
}

void CPropertySheet::UpdateApplyButton()
{
    // ForgetPage can come here while the sheet has no window.
    if (CWnd* apply = m_hWnd ? GetDlgItem(ID_APPLY_NOW) : nullptr)
        apply->EnableWindow(!m_changed.empty());
}

void CPropertySheet::UpdateHelpButton()
{
    CWnd* help = GetDlgItem(IDHELP);
    CPropertyPage* page = GetPage(m_active);
    // Without an active page GetPage gives null and Help is disabled.
    if (help)
        help->EnableWindow(page && (page->m_psp.dwFlags & PSP_HASHELP) != 0);
}
