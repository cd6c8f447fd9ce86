/*
 * Builds the search toolbar, stretches its text box over the room the other buttons leave, and
 * passes the entered text on. OnReset creates label and box, registers the box's edit as a drop
 * target and fills the list from the archives frame's history. StartSearch puts the text into the
 * list and the history and then calls the view, which reads the text back through GetSearchText.
 */
#include "gui/archiveswindow/search/ArchivesToolBarSearch.h"

#include <QLayout>
#include <QStyle>
#include <QToolBar>
#include <QWidget>

#include "gui/archiveswindow/ArchivesFrame.h"
#include "gui/archiveswindow/search/ArchivesFrameSearch.h"
#include "gui/archiveswindow/search/FreeTextSearchHistory.h"
#include "gui/controls/DragAndDropOptimize.h"
#include "gui/controls/VMFCToolbarLabel.h"
#include "gui/explore/toolbars/ExploreToolBarsBase.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/ToolBar.h"
#include "gui/platform/ui/ToolBarTemplate.h"

#include <algorithm>

IMPLEMENT_SERIAL(CVMFCToolBarComboBoxButtonWhatForArchivesToolBarSearch,
                 "CVMFCToolBarComboBoxButtonWhatForArchivesToolBarSearch", CVMFCToolBarComboBoxButtonCS, 1)
IMPLEMENT_SERIAL(CVArchivesToolBarSearch, "CVArchivesToolBarSearch", CFMFCToolBarNonFloatable, 1)

using kez::explore::ComboWindowOf;
using kez::explore::EditPartOf;

namespace {

// Label, box and button; the strip ends in the button's cancel face.
const kez::ui::CToolBarTemplateRegistrar
    g_toolBarSearch(IDR_ARCHIVES_SEARCH_TOOLBAR,
                    {{ID_ARCHIVES_SEARCH_LABEL, ID_ARCHIVES_SEARCH_TEXT, ID_ARCHIVES_SEARCH_START}, 0, 1});

} // namespace

// Adds up margins, the drag handle and each other visible button with one spacing. With margins of
// 4, spacing 2, no handle, a label of 50 and a button of 24 that is 4 + 52 + 26 = 82. Without a Qt
// toolbar it is 0, and kSpareWidth decides.
int CVMFCToolBarComboBoxButtonWhatForArchivesToolBarSearch::RoomOfTheOthers(const CMFCToolBar& toolBar, CDC* pDC,
                                                                            const CSize& sizeDefault, BOOL bHorz)
{
    QToolBar* bar = toolBar.GetToolBarWidget();
    if (!bar)
        return 0;
    const int spacing = bar->layout() ? bar->layout()->spacing() : 0;
    const QMargins outer = bar->contentsMargins();
    const QMargins inner = bar->layout() ? bar->layout()->contentsMargins() : QMargins();
    int room = outer.left() + outer.right() + inner.left() + inner.right();
    if (bar->isMovable())
        room += bar->style()->pixelMetric(QStyle::PM_ToolBarHandleExtent, nullptr, bar) + spacing;
    for (CMFCToolBarButton* button : toolBar.GetAllButtons()) {
        if (!button || button == this || !button->IsVisible())
            continue;
        int width = button->OnCalculateSize(pDC, sizeDefault, bHorz).cx;
        // The Qt widget may want more than the button reports; the larger width counts, or the box
        // would take room its neighbour needs.
        if (QWidget* widget = button->GetAction() ? bar->widgetForAction(button->GetAction()) : nullptr)
            width = std::max(width, widget->sizeHint().width());
        room += width + spacing;
    }
    return room;
}

// Recalculates the box's width from the toolbar's client area before the base class measures it.
// Until the toolbar has a window with an area, the former width stays.
SIZE CVMFCToolBarComboBoxButtonWhatForArchivesToolBarSearch::OnCalculateSize(CDC* pDC, const CSize& sizeDefault,
                                                                             BOOL bHorz)
{
    if (auto* toolBar = dynamic_cast<CMFCToolBar*>(m_pWndParent); toolBar && toolBar->GetSafeHwnd()) {
        CRect client;
        toolBar->GetClientRect(&client);
        if (client.Width() > 0 && client.Height() > 0) {
            // A client width of 500 and a room of 82 give 500 - 82 = 418; a room of 60 would be
            // raised to 79 and give 421. A toolbar narrower than the room still gives 1, never
            // zero or less.
            const int width =
                std::max(client.Width() - std::max(kSpareWidth, RoomOfTheOthers(*toolBar, pDC, sizeDefault, bHorz)), 1);
            if (width != m_iWidth) {
                // Stored before AdjustLayout, so that a size calculation made during the layout
                // finds the width unchanged and does not start another layout.
                m_iWidth = width;
                toolBar->AdjustLayout();
            }
        }
    }
    return CVMFCToolBarComboBoxButtonCS::OnCalculateSize(pDC, sizeDefault, bHorz);
}

CVArchivesToolBarSearch::~CVArchivesToolBarSearch()
{
    RevokeTextDropTarget();
}

// Looked up by id on each call, because OnReset replaces the button and a kept pointer would go
// stale.
CVMFCToolBarComboBoxButtonWhatForArchivesToolBarSearch* CVArchivesToolBarSearch::GetSearchTextBox() const
{
    return kez::explore::FindToolBarButton<CVMFCToolBarComboBoxButtonWhatForArchivesToolBarSearch>(
        this, ID_ARCHIVES_SEARCH_TEXT);
}

CWnd* CVArchivesToolBarSearch::GetSearchTextEdit() const
{
    return EditPartOf(ComboWindowOf(GetSearchTextBox()));
}

void CVArchivesToolBarSearch::RevokeTextDropTarget()
{
    if (CWnd* edit = GetSearchTextEdit(); edit && GetDropTarget(edit))
        RevokeDropTarget(edit);
}

void CVArchivesToolBarSearch::OnReset()
{
    if (!GetSafeHwnd())
        return;
    ReplaceButton(ID_ARCHIVES_SEARCH_LABEL, CVMFCToolbarLabel(ID_ARCHIVES_SEARCH_LABEL, L"Freetext:"));
    // The edit is found through the present box, so its registration has to be revoked before the
    // box is replaced.
    RevokeTextDropTarget();
    ReplaceButton(ID_ARCHIVES_SEARCH_TEXT, CVMFCToolBarComboBoxButtonWhatForArchivesToolBarSearch(
                                               ID_ARCHIVES_SEARCH_TEXT, -1, kTextBoxStyle,
                                               CVMFCToolBarComboBoxButtonWhatForArchivesToolBarSearch::kInitialWidth));
    // The new box has its own edit, which needs its own registration.
    if (CWnd* edit = GetSearchTextEdit())
        RegisterDropTarget(edit, NVDragAndDropOptimize::CKezDropTargetCachedKezFiles1stRowOnly());
    FillSearchTexts();
}

BOOL CVArchivesToolBarSearch::PreTranslateMessage(MSG* pMsg)
{
    if (kez::explore::ForwardEnterInCombo(*this, pMsg))
        return TRUE;
    return CFMFCToolBarNonFloatable::PreTranslateMessage(pMsg);
}

// Falls back to the application's archives frame when none is found from the toolbar itself.
CVArchivesFrame* CVArchivesToolBarSearch::FindArchivesFrame() const
{
    if (CVArchivesFrame* frame = CVArchivesFrame::FindFrameOf(const_cast<CVArchivesToolBarSearch*>(this)))
        return frame;
    return kez::archiveswindow::GetArchivesFrameOfApp();
}

bool CVArchivesToolBarSearch::GetSearchText(std::wstring& text) const
{
    // Cleared before any check, so a caller may ignore the result and just test for an empty text.
    text.clear();
    CComboBox* combo = GetSafeHwnd() ? ComboWindowOf(GetSearchTextBox()) : nullptr;
    if (!EditPartOf(combo))
        return false;
    combo->GetWindowText(text);
    return true;
}

// Upper-case copies are compared, so "gear" after "GEAR" is a repeat and needs the flag. Without a
// frame the last text is empty, and any entered text counts as new.
bool CVArchivesToolBarSearch::CanStartSearch() const
{
    std::wstring text;
    if (!GetSearchText(text) || text.empty())
        return false;
    const CVArchivesFrame* frame = FindArchivesFrame();
    const std::wstring last = frame ? frame->GetSearchHistory().GetLastText() : std::wstring();
    std::wstring upperText = text;
    std::wstring upperLast = last;
    std::transform(upperText.begin(), upperText.end(), upperText.begin(), ::towupper);
    std::transform(upperLast.begin(), upperLast.end(), upperLast.begin(), ::towupper);
    return upperText != upperLast || m_bSearchTextFlag;
}

// An empty text is not put into the list but still goes on to the view, which reports that a
// search term is needed.
void CVArchivesToolBarSearch::StartSearch()
{
    CVMFCToolBarComboBoxButtonWhatForArchivesToolBarSearch* box = GetSafeHwnd() ? GetSearchTextBox() : nullptr;
    CComboBox* combo = ComboWindowOf(box);
    if (!EditPartOf(combo))
        return;
    std::wstring text;
    combo->GetWindowText(text);
    if (!text.empty())
        box->AddItem(text.c_str());
    CVArchivesFrame* frame = FindArchivesFrame();
    if (!frame)
        return;
    frame->GetSearchHistory().Add(text);
    if (CVArchivesViewSearch* view = frame->GetSearchView())
        view->StartSearch();
}

void CVArchivesToolBarSearch::FillSearchTexts()
{
    CVArchivesFrame* frame = GetSafeHwnd() ? FindArchivesFrame() : nullptr;
    if (!frame)
        return;
    SFreeTextSearchHistory history;
    frame->GetSearchHistory().CopyTo(history);
    CVMFCToolBarComboBoxButtonWhatForArchivesToolBarSearch* box = GetSearchTextBox();
    if (CComboBox* combo = ComboWindowOf(box))
        kez::explore::RefillComboKeepingText(*box, *combo, history.m_dequeTexts, /*rewriteEdit=*/true);
}

bool CVArchivesToolBarSearch::ShowStartImage()
{
    return GetSafeHwnd() && kez::explore::SetToolBarButtonImage(*this, ID_ARCHIVES_SEARCH_START, kStartImage);
}

bool CVArchivesToolBarSearch::ShowCancelImage()
{
    return GetSafeHwnd() && kez::explore::SetToolBarButtonImage(*this, ID_ARCHIVES_SEARCH_START, kCancelImage);
}

bool CVArchivesToolBarSearch::FocusSearchText()
{
    CWnd* edit = GetSafeHwnd() ? GetSearchTextEdit() : nullptr;
    if (!edit)
        return false;
    if (QWidget* widget = edit->GetWidget())
        widget->setFocus(Qt::OtherFocusReason);
    // The view calls this at the end of BeginSearch; the flag then allows the same text to be
    // searched again.
    m_bSearchTextFlag = true;
    return true;
}
