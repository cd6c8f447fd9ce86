/*
 * Turns a tabbed property sheet into one whose pages are picked in a tree. Once the dialog is
 * initialised, the tab bar is hidden, a splitter takes the place of the page stack, and the page
 * captions are split into paths of tree items. Control then runs both ways: a tree selection
 * arrives as a notification in WindowProc and activates a page, and a page change moves the tree
 * selection. m_bSyncing keeps the second direction from triggering the first. Item data leads from
 * an item to its page, m_pageItems from a page to its item.
 */
#include "gui/platform/ui/TreePropSheet.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/PropertyPage.h"

#include <QLabel>
#include <QLayout>
#include <QSizeGrip>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace TreePropSheet {

namespace {

constexpr COLORREF kGreyText = 0x00808080;

// The caption as shown in the tree and above the page: the mnemonic marks of a tab's text
// ("&General") go, a doubled one stays as one.
std::wstring WithoutMnemonics(const std::wstring& text)
{
    std::wstring shown;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skipping the mark appends the character after it unread, so "A && B" becomes "A & B"; a
        // lone mark at the end is dropped.
        if (text[i] == L'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == L'&')
            continue;
        shown += text[i];
    }
    return shown;
}

// "General::&Login" gives "General" and "Login". There is at least one part, an empty one for an
// empty caption, so callers may use back() unchecked.
std::vector<std::wstring> SplitPath(const std::wstring& caption)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (true) {
        const size_t found = caption.find(L"::", start);
        parts.push_back(
            WithoutMnemonics(caption.substr(start, found == std::wstring::npos ? std::wstring::npos : found - start)));
        if (found == std::wstring::npos)
            break;
        start = found + 2;
    }
    return parts;
}

} // namespace

// Registered numbers are known only at run time, so WindowProc compares them with if and cannot
// use case labels.
const UINT CTreePropSheetEx::WMU_TPS_ENABLEPAGE = ::RegisterWindowMessageW(L"WMU_TPS_ENABLEPAGE");
const UINT CTreePropSheetEx::WMU_TPS_ENABLETREEITEM = ::RegisterWindowMessageW(L"WMU_TPS_ENABLETREEITEM");

CTreePropSheetEx::CTreePropSheetEx() = default;

CTreePropSheetEx::CTreePropSheetEx(LPCWSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CResizableSheet(pszCaption, pParentWnd, iSelectPage)
{
}

CTreePropSheetEx::~CTreePropSheetEx()
{
    // The window goes while this class's members and its WindowProc override still exist.
    if (m_hWnd)
        DestroyWindow();
}

void CTreePropSheetEx::SetTreeViewMode(BOOL bTreeViewMode, BOOL bPageCaption, BOOL bTreeImages)
{
    m_bTreeViewMode = bTreeViewMode;
    m_bPageCaption = bPageCaption;
    m_bTreeImages = bTreeImages;
}

CTreeCtrl* CTreePropSheetEx::CreatePageTreeObject()
{
    return new CTreeCtrl;
}

BOOL CTreePropSheetEx::OnInitDialog()
{
    // The base runs first because BuildTree searches the sheet's widgets for the page stack.
    const BOOL result = CResizableSheet::OnInitDialog();
    if (m_bTreeViewMode && !IsWizard())
        BuildTree();
    return result;
}

void CTreePropSheetEx::BuildTree()
{
    QWidget* widget = GetWidget();
    auto* stack = widget ? widget->findChild<QStackedWidget*>() : nullptr;
    // Without a page stack m_pTree stays null, which the other methods take as having no tree.
    if (!stack)
        return;
    if (auto* tabs = widget->findChild<QTabBar*>())
        tabs->hide();

    m_pTree.reset(CreatePageTreeObject());
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_SHOWSELALWAYS;
    if (m_bRootLines)
        style |= TVS_LINESATROOT | TVS_HASLINES;
    const RECT rect{0, 0, m_nTreeWidth, 100};
    if (!m_pTree->Create(L"SysTreeView32", nullptr, style, rect, this, kPageTreeId)) {
        m_pTree.reset();
        return;
    }

    // Tree | (caption above the page area), in place of the page area.
    auto* splitter = new QSplitter(Qt::Horizontal);
    auto* right = new QWidget;
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    m_caption = new QLabel(right);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    // The label exists even when hidden, so GetPageCaptionText answers in either case.
    m_caption->setVisible(m_bPageCaption != FALSE);
    column->addWidget(m_caption);
    // replaceWidget hands back the old layout item, which the caller must delete; the stack widget
    // itself lives on and moves into the right column.
    delete widget->layout()->replaceWidget(stack, splitter);
    column->addWidget(stack, 1);
    splitter->addWidget(m_pTree->GetWidget());
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({m_nTreeWidth, std::max(100, widget->width() - m_nTreeWidth)});
    // A tree the user cannot widen keeps its width when the page area grows.
    m_pTree->GetWidget()->setMinimumWidth(m_bSplitterMovable ? m_nTreeWidth / 2 : m_nTreeWidth);
    splitter->setChildrenCollapsible(false);
    // Handle 1 is the one between the two panes; Qt keeps handle 0 hidden.
    if (!m_bSplitterMovable)
        splitter->handle(1)->setEnabled(false);
    m_splitter = splitter;

    m_pageItems.assign(static_cast<size_t>(GetPageCount()), nullptr);
    for (int i = 0; i < GetPageCount(); ++i) {
        HTREEITEM hParent = TVI_ROOT;
        const std::vector<std::wstring> parts = SplitPath(GetPage(i)->m_strCaption);
        // The parts before the last reuse an item with the same text, so a page "General" that
        // comes before "General::Login" becomes its parent.
        for (size_t p = 0; p + 1 < parts.size(); ++p)
            hParent = FindOrAddNode(hParent, parts[p]);
        HTREEITEM hItem = m_pTree->InsertItem(parts.back().c_str(), hParent);
        // The page number is stored plus one: page 0 is kept as 1, and the default 0 of an
        // intermediate node reads back as -1, no page.
        m_pTree->SetItemData(hItem, static_cast<DWORD_PTR>(i + 1));
        m_pageItems[static_cast<size_t>(i)] = hItem;
    }
    if (m_bAutoExpandTree) {
        std::vector<HTREEITEM> pending{m_pTree->GetRootItem()};
        for (HTREEITEM h = m_pTree->GetRootItem(); h; h = m_pTree->GetNextSiblingItem(h))
            pending.push_back(h);
        while (!pending.empty()) {
            HTREEITEM h = pending.back();
            pending.pop_back();
            if (!h)
                continue;
            m_pTree->Expand(h, TVE_EXPAND);
            for (HTREEITEM c = m_pTree->GetChildItem(h); c; c = m_pTree->GetNextSiblingItem(c))
                pending.push_back(c);
        }
    }
    FitTreeToCaptions();
    // The splitter is the connection's context, so the lambda holding this is no longer called
    // once the splitter is gone.
    QObject::connect(stack, &QStackedWidget::currentChanged, splitter, [this](int) { SyncTreeToActivePage(); });
    // The page already showing raises no change signal, so the first selection and caption are set
    // here.
    SyncTreeToActivePage();
}

// Measures through the model, so captions under collapsed nodes count too. It only widens: a tree
// that is already wide enough is left alone.
void CTreePropSheetEx::FitTreeToCaptions()
{
    QTreeView* view = m_pTree ? m_pTree->GetView() : nullptr;
    QWidget* widget = GetWidget();
    if (!view || !widget || !m_splitter)
        return;
    // The widest caption beside its indentation, the frame and room for a scroll bar.
    QStyleOptionViewItem option;
    option.initFrom(view);
    int widest = 0;
    // The depth counts indentation steps. With root decoration a second-level item has depth 2, so
    // an indentation of 20 and a caption of 110 make 150.
    std::vector<std::pair<QModelIndex, int>> pending{{QModelIndex(), view->rootIsDecorated() ? 1 : 0}};
    while (!pending.empty()) {
        const auto [parent, depth] = pending.back();
        pending.pop_back();
        for (int row = 0; row < view->model()->rowCount(parent); ++row) {
            const QModelIndex index = view->model()->index(row, 0, parent);
            widest =
                std::max(widest, depth * view->indentation() + view->itemDelegate()->sizeHint(option, index).width());
            pending.emplace_back(index, depth + 1);
        }
    }
    const int frame = 2 * view->frameWidth();
    const int needed = widest + frame + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QList<int> sizes = m_splitter->sizes();
    if (sizes.size() != 2 || needed <= sizes[0])
        return;
    // The sheet grows by what the tree needs more, the page area keeps its width.
    const int grow = needed - sizes[0];
    widget->resize(widget->width() + grow, widget->height());
    m_splitter->setSizes({needed, sizes[1]});
    view->setMinimumWidth(needed);
}

// Compares exact text among the direct children only. Mnemonic marks are already gone, so
// "&General" and "General" share a node. A node added here gets no item data and so has no page.
HTREEITEM CTreePropSheetEx::FindOrAddNode(HTREEITEM hParent, const std::wstring& text)
{
    for (HTREEITEM h = m_pTree->GetChildItem(hParent); h; h = m_pTree->GetNextSiblingItem(h))
        if (m_pTree->GetItemText(h) == text)
            return h;
    return m_pTree->InsertItem(text.c_str(), hParent);
}

// Also null for every page until the tree is built, as m_pageItems is empty then.
HTREEITEM CTreePropSheetEx::GetPageTreeItem(int nPage) const
{
    return nPage >= 0 && nPage < static_cast<int>(m_pageItems.size()) ? m_pageItems[static_cast<size_t>(nPage)]
                                                                      : nullptr;
}

int CTreePropSheetEx::GetTreeItemPage(HTREEITEM hItem) const
{
    return m_pTree && hItem ? static_cast<int>(m_pTree->GetItemData(hItem)) - 1 : -1;
}

BOOL CTreePropSheetEx::IsPageEnabled(int nPage) const
{
    // Without a tree item any valid page counts as enabled. For -1, a node without a page, the
    // answer is FALSE, which the search in OnTreeSelChanged relies on.
    HTREEITEM hItem = GetPageTreeItem(nPage);
    if (!hItem)
        return nPage >= 0 && nPage < GetPageCount();
    return std::find(m_disabled.begin(), m_disabled.end(), hItem) == m_disabled.end();
}

std::wstring CTreePropSheetEx::GetPageCaptionText() const
{
    return m_caption ? m_caption->text().toStdWString() : std::wstring();
}

void CTreePropSheetEx::SyncTreeToActivePage()
{
    if (!m_pTree)
        return;
    const int active = GetActiveIndex();
    if (CPropertyPage* page = GetPage(active); page && m_caption)
        m_caption->setText(QString::fromStdWString(SplitPath(page->m_strCaption).back()));
    HTREEITEM hItem = GetPageTreeItem(active);
    if (hItem && m_pTree->GetSelectedItem() != hItem) {
        // While the flag is set, WindowProc does not veto the selection and OnTreeSelChanged
        // returns at once. The tree can thus follow the sheet even to a disabled page, without
        // activating a page again.
        m_bSyncing = true;
        m_pTree->SelectItem(hItem);
        m_bSyncing = false;
    }
}

void CTreePropSheetEx::OnTreeSelChanged(HTREEITEM hOld, HTREEITEM hNew)
{
    if (m_bSyncing || !hNew)
        return;
    int page = GetTreeItemPage(hNew);
    if (page < 0 && m_bSkipEmptyPages) {
        // On to the next item with a page, the way the selection moved.
        RECT rcOld{}, rcNew{};
        // Up means that the old row lies below the new one, such as tops of 60 and 40. With no old
        // item or no rectangle the search goes down.
        const bool up = hOld && m_pTree->GetItemRect(hOld, &rcOld, FALSE) &&
                        m_pTree->GetItemRect(hNew, &rcNew, FALSE) && rcOld.top > rcNew.top;
        for (HTREEITEM h = hNew; h && page < 0;) {
            // Going down, a collapsed node is opened first, so that its children are the next
            // visible items. Going up, collapsed nodes stay closed and their children are passed
            // over.
            if (!up && !(m_pTree->GetItemState(h, TVIS_EXPANDED) & TVIS_EXPANDED) && m_pTree->GetChildItem(h))
                m_pTree->Expand(h, TVE_EXPAND);
            h = up ? m_pTree->GetPrevVisibleItem(h) : m_pTree->GetNextVisibleItem(h);
            if (h && IsPageEnabled(GetTreeItemPage(h)))
                page = GetTreeItemPage(h);
        }
        // No enabled page lies in that direction, so the selection returns to the active page's
        // item.
        if (page < 0) {
            SyncTreeToActivePage();
            return;
        }
    }
    // Without skipping, a node that has no page stays selected while the current page remains
    // shown.
    if (page < 0)
        return;
    // A refused change leaves the tree on the page that stays.
    SetActivePage(page);
    // This also takes the selection from a skipped node to the item of the page that was found.
    SyncTreeToActivePage();
}

// An item is in m_disabled at most once, so a single erase enables it again. Repeated calls with
// the same value change nothing more, and disabling the active page's item does not leave that
// page.
BOOL CTreePropSheetEx::EnableTreeItem(HTREEITEM hItem, bool bEnable)
{
    if (!m_pTree || !m_pTree->NodeOf(hItem))
        return FALSE;
    const auto found = std::find(m_disabled.begin(), m_disabled.end(), hItem);
    if (bEnable && found != m_disabled.end())
        m_disabled.erase(found);
    else if (!bEnable && found == m_disabled.end())
        m_disabled.push_back(hItem);
    m_pTree->SetItemTextColor(hItem, bEnable ? CLR_NONE : kGreyText);
    return TRUE;
}

LRESULT CTreePropSheetEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WMU_TPS_ENABLEPAGE) {
        const int page = GetPageIndex(reinterpret_cast<CPropertyPage*>(wParam));
        // Outside tree view mode a known page also gets FALSE, since EnableTreeItem needs the
        // tree.
        return page >= 0 ? EnableTreeItem(GetPageTreeItem(page), lParam != 0) : FALSE;
    }
    if (message == WMU_TPS_ENABLETREEITEM)
        return EnableTreeItem(reinterpret_cast<HTREEITEM>(wParam), lParam != 0);
    if (message == WM_NOTIFY && m_pTree && wParam == kPageTreeId) {
        auto* nm = reinterpret_cast<NMTREEVIEW*>(lParam);
        if (nm->hdr.code == TVN_SELCHANGING && !m_bSyncing) {
            // A disabled item cannot be chosen.
            const bool disabled =
                std::find(m_disabled.begin(), m_disabled.end(), nm->itemNew.hItem) != m_disabled.end();
            // A non-zero answer to TVN_SELCHANGING makes the tree keep its old selection.
            return disabled ? 1 : 0;
        }
        if (nm->hdr.code == TVN_SELCHANGED) {
            OnTreeSelChanged(nm->itemOld.hItem, nm->itemNew.hItem);
            return 0;
        }
    }
    return CResizableSheet::WindowProc(message, wParam, lParam);
}

} // namespace TreePropSheet
