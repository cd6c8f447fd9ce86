/*
 * Controls the look of a list control: the window theme and double buffering per view, sort marks
 * in the header, cell colours, tool tips and the picture dragged with a selection. Static defaults
 * are copied into a control by InitializeAppearance, and from then on the control's own flags
 * decide; each change to a flag or view goes through ApplyThemeRule. Cell colours are worked out
 * during custom draw, while tool tips take two steps: OnToolHitTest remembers a cell and
 * OnToolTipNeedText supplies its text. Code that reads rows holds m_RowLock. Header marks follow
 * the current sort keys, so ClearHeaderSortMarks has to run before the keys change.
 */
#include "gui/controls/VListCtrl.h"

#include "base/abstractdata/VListCtrlColor.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/Resources.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QTableView>

#include <algorithm>
#include <cwchar>

namespace {

// The header text of a sort key with its position suffix stays within this length.
constexpr std::size_t kSortHeaderTextMax = 256;
// Icon view cascades the dragged icons by this many pixels right and down.
constexpr int kDragCascadeStep = 15;
// Pixels between the icon and the text of a row in the drag picture; used for both the width and
// the text position, which have to agree.
constexpr int kDragTextGap = 4;
constexpr qreal kDragOpacity = 0.99;
// A header tool's rectangle lies this far above the item, clear of the list's cells.
constexpr int kHeaderToolLift = 20;
// Long tool-tip texts wrap only at their own line breaks.
constexpr int kToolTipNoWrapWidth = 32767;
constexpr int kDefaultToolTipWidth = 300;

// CLR_NONE and CLR_DEFAULT are markers, not colours. Channel arithmetic would turn them into real
// ones: CLR_NONE (0xFFFFFFFF) darkened by 16 would come out as an opaque RGB(239, 239, 239).
bool IsRealColor(COLORREF color)
{
    return color != CLR_DEFAULT && color != CLR_NONE;
}

// The format is run with a single long argument, so it may hold at most one conversion, and that
// one must fit a long, such as %ld. A result that is empty, fails or exceeds the buffer yields an
// empty string, and the header then shows the bare column name.
std::wstring FormatSuffix(const std::wstring& format, long position)
{
    wchar_t buffer[kSortHeaderTextMax + 1] = {};
    const int written = std::swprintf(buffer, kSortHeaderTextMax + 1, format.c_str(), position);
    return written > 0 ? std::wstring(buffer, static_cast<std::size_t>(written)) : std::wstring();
}

} // namespace

// ---- Defaults and theme rule ----

bool CVListCtrl::SetDefaultFlag(bool& flag, bool value, bool* oldValue)
{
    // The old value has to be stored before the flag is overwritten below. Callers that don't need
    // it pass null.
    if (oldValue)
        *oldValue = flag;
    const bool changed = flag != value;
    flag = value;
    return changed;
}

// Like the other SetDefault methods, this touches no existing control. The value takes effect when
// InitializeAppearance next copies the defaults.
bool CVListCtrl::SetDefaultUseTheme(bool value, bool* oldValue)
{
    return SetDefaultFlag(s_bDefaultUseTheme, value, oldValue);
}

bool CVListCtrl::SetDefaultExplorerThemeInReportView(bool value, bool* oldValue)
{
    return SetDefaultFlag(s_bDefaultExplorerThemeInReportView, value, oldValue);
}

bool CVListCtrl::SetDefaultExplorerThemeInIconView(bool value, bool* oldValue)
{
    return SetDefaultFlag(s_bDefaultExplorerThemeInIconView, value, oldValue);
}

bool CVListCtrl::SetDefaultDoubleBufferInReportView(bool value, bool* oldValue)
{
    return SetDefaultFlag(s_bDefaultDoubleBufferInReportView, value, oldValue);
}

bool CVListCtrl::SetDefaultDoubleBufferInIconView(bool value, bool* oldValue)
{
    return SetDefaultFlag(s_bDefaultDoubleBufferInIconView, value, oldValue);
}

// The theme rule runs even if the flag already had this value, which brings the window back in
// line with the flags. The result tells only whether the flag changed, not whether the window did.
bool CVListCtrl::SetAppearanceFlag(bool& flag, bool value, bool* oldValue)
{
    const bool changed = SetDefaultFlag(flag, value, oldValue);
    ApplyThemeRule(false);
    return changed;
}

bool CVListCtrl::SetUseTheme(bool value, bool* oldValue)
{
    return SetAppearanceFlag(m_bUseTheme, value, oldValue);
}

bool CVListCtrl::SetExplorerThemeInReportView(bool value, bool* oldValue)
{
    return SetAppearanceFlag(m_bExplorerThemeInReportView, value, oldValue);
}

bool CVListCtrl::SetExplorerThemeInIconView(bool value, bool* oldValue)
{
    return SetAppearanceFlag(m_bExplorerThemeInIconView, value, oldValue);
}

bool CVListCtrl::SetDoubleBufferInReportView(bool value, bool* oldValue)
{
    return SetAppearanceFlag(m_bDoubleBufferInReportView, value, oldValue);
}

bool CVListCtrl::SetDoubleBufferInIconView(bool value, bool* oldValue)
{
    return SetAppearanceFlag(m_bDoubleBufferInIconView, value, oldValue);
}

// Derives the theme and the double-buffer style from the flags and the current view. With
// viewSwitch set and theming off it leaves the window as it is, whereas a flag change with theming
// off still runs through and removes the Explorer theme and the buffering. Without a window
// nothing happens and the flags just keep their values.
void CVListCtrl::ApplyThemeRule(bool viewSwitch)
{
    if (!m_hWnd || (viewSwitch && !m_bUseTheme))
        return;
    const bool icon = GetViewStyle() == LVS_ICON;
    // Views other than the icon view follow the report-view flags.
    const bool explorer = m_bUseTheme && (icon ? m_bExplorerThemeInIconView : m_bExplorerThemeInReportView);
    // Double buffering depends on the Explorer theme. With m_bDoubleBufferInIconView true but
    // m_bExplorerThemeInIconView false, the icon view gets no buffer.
    const bool buffer = explorer && (icon ? m_bDoubleBufferInIconView : m_bDoubleBufferInReportView);
    if (explorer)
        SetWindowTheme(L"Explorer", nullptr);
    else if (!GetWindowThemeName().empty())
        SetWindowTheme(L"", nullptr);
    const DWORD style = GetExtendedStyle();
    // Only the double-buffer bit is changed; the other extended styles pass through, and the
    // control is not touched if the bit is already right.
    const DWORD wanted = buffer ? (style | LVS_EX_DOUBLEBUFFER) : (style & ~LVS_EX_DOUBLEBUFFER);
    if (wanted != style)
        SetExtendedStyle(wanted);
}

// Each bitmap is loaded once, on the first call, and its CBitmap object keeps the handle. Callers
// receive borrowed handles and must not delete them.
void CVListCtrl::LoadSharedSortImages(HBITMAP& ascending, HBITMAP& descending)
{
    // Shared by every control and never deleted: the header items of any list may still
    // point at them while the process runs.
    static CBitmap* const s_pAscending = [] {
        auto* bitmap = new CBitmap();
        bitmap->CreateFromPixmap(kez::ui::LoadBitmapPixmap(IDB_SHELL_SORT_UP));
        return bitmap;
    }();
    static CBitmap* const s_pDescending = [] {
        auto* bitmap = new CBitmap();
        bitmap->CreateFromPixmap(kez::ui::LoadBitmapPixmap(IDB_SHELL_SORT_DOWN));
        return bitmap;
    }();
    ascending = *s_pAscending;
    descending = *s_pDescending;
}

void CVListCtrl::InitializeAppearance(bool unused)
{
    SetBkColor(s_crDefaultBkColor);
    SetTextBkColor(s_crDefaultTextBkColor);
    SetTextColor(s_crDefaultTextColor);
    m_bUseTheme = s_bDefaultUseTheme;
    m_bExplorerThemeInReportView = s_bDefaultExplorerThemeInReportView;
    m_bExplorerThemeInIconView = s_bDefaultExplorerThemeInIconView;
    m_bDoubleBufferInReportView = s_bDefaultDoubleBufferInReportView;
    m_bDoubleBufferInIconView = s_bDefaultDoubleBufferInIconView;
    // If either handle is missing, both are replaced, so an image set for one direction alone does
    // not survive this call.
    if (!m_hAscendingImage || !m_hDescendingImage)
        LoadSharedSortImages(m_hAscendingImage, m_hDescendingImage);
    m_bAppearanceInitialized = true;
    // Comes last because the rule reads the flags copied above.
    ApplyThemeRule(false);
}

// Returns false, with nothing changed, when there is no window yet.
bool CVListCtrl::SetReportView(bool report, bool recomputeFrame)
{
    if (!m_hWnd)
        return false;
    SetView(report ? LV_VIEW_DETAILS : LV_VIEW_ICON);
    // The view has to be switched first, since the rule asks the control for its current view to
    // choose between the icon and the report flags.
    ApplyThemeRule(true);
    if (recomputeFrame)
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    InvalidateList();
    return true;
}

bool CVListCtrl::ToggleReportView(bool* nowIconView)
{
    // Any view other than report goes to report; only report goes to icon view.
    const bool report = GetViewStyle() != LVS_REPORT;
    const bool switched = SetReportView(report, true);
    // Read back from the control instead of taken from the request, so the caller learns the view
    // that is really in effect.
    if (nowIconView)
        *nowIconView = GetViewStyle() == LVS_ICON;
    return switched;
}

// ---- Header sort marks ----

void CVListCtrl::UpdateHeaderSortMarks()
{
    CHeaderCtrl* header = m_hWnd ? GetHeaderCtrl() : nullptr;
    if (!header || !header->GetSafeHwnd())
        return;
    // The order of the vector gives the position numbers. With numbering on and three keys, the
    // first column gets just its image, the second the suffix for 2 and the third the suffix for
    // 3.
    for (std::size_t n = 0; n < m_vecSortKeys.size(); ++n) {
        const SVListCtrlSortKey& key = m_vecSortKeys[n];
        const std::uint32_t index = GetColumnIndexById(key.m_iColumnId);
        const SVListCtrlColumn* definition = GetColumn(key.m_iColumnId);
        // A key may name a column that is hidden or no longer defined. It is passed over but still
        // uses up its position, so the numbers of later keys do not shift.
        if (index == kColumnNotDisplayed || !definition)
            continue;
        const HBITMAP image = key.m_bAscending ? m_hAscendingImage : m_hDescendingImage;
        const long position = static_cast<long>(n) + 1;
        const bool suffix = m_bNumberSortKeys && position >= 2;
        if (!image && !suffix)
            continue;
        HDITEM item;
        // The current format is fetched first so that the bitmap flags are added to it and the
        // text alignment survives.
        item.mask = HDI_FORMAT;
        if (!header->GetItem(static_cast<int>(index), &item))
            continue;
        if (image) {
            item.mask |= HDI_BITMAP;
            item.fmt |= HDF_BITMAP | HDF_BITMAP_ON_RIGHT;
            item.hbm = image;
        }
        // From the bare name, so a second update does not stack the suffixes.
        std::wstring text = definition->m_strName;
        // Text is written only for suffixed columns. A column that moves from second to first key
        // would therefore keep its old suffix unless ClearHeaderSortMarks has restored its name
        // beforehand.
        if (suffix) {
            text += FormatSuffix(m_strSortKeySuffix, position);
            if (text.size() > kSortHeaderTextMax)
                text.resize(kSortHeaderTextMax);
            item.mask |= HDI_TEXT;
            // The item only points into the local string, which therefore has to live until
            // SetItem below has returned.
            item.pszText = text.data();
        }
        header->SetItem(static_cast<int>(index), &item);
    }
}

// Undoes UpdateHeaderSortMarks for the keys now in m_vecSortKeys. Columns whose keys have already
// been removed are not reached, so call it before replacing the keys.
void CVListCtrl::ClearHeaderSortMarks()
{
    CHeaderCtrl* header = m_hWnd ? GetHeaderCtrl() : nullptr;
    if (!header || !header->GetSafeHwnd())
        return;
    for (const SVListCtrlSortKey& key : m_vecSortKeys) {
        const std::uint32_t index = GetColumnIndexById(key.m_iColumnId);
        SVListCtrlColumn* definition = GetColumn(key.m_iColumnId);
        if (index == kColumnNotDisplayed || !definition)
            break;
        HDITEM item;
        item.mask = HDI_FORMAT;
        if (!header->GetItem(static_cast<int>(index), &item))
            break;
        item.mask |= HDI_BITMAP;
        item.fmt &= ~(HDF_BITMAP | HDF_BITMAP_ON_RIGHT);
        item.hbm = nullptr;
        std::wstring text = definition->m_strName;
        // Names are restored only while numbering is on, so the marks have to be cleared before
        // m_bNumberSortKeys is switched off, or the suffixes stay in the header.
        if (m_bNumberSortKeys) {
            item.mask |= HDI_TEXT;
            item.pszText = text.data();
        }
        header->SetItem(static_cast<int>(index), &item);
    }
}

// ---- Cell colours ----

COLORREF CVListCtrl::DarkenColor(COLORREF color, std::uint32_t amount)
{
    if (amount == 0)
        return color;
    const auto lower = [amount](BYTE channel) -> BYTE {
        // The comparison prevents wrap-around. With an amount of 16, RGB(250, 10, 0) becomes
        // RGB(234, 0, 0); without it the 10 would wrap to 250.
        return channel > amount ? static_cast<BYTE>(channel - amount) : BYTE{0};
    };
    return RGB(lower(GetRValue(color)), lower(GetGValue(color)), lower(GetBValue(color)));
}

// Picks each colour in the order row, column, list, then shades the background. On false, for a
// missing row or a negative column, text and background are left untouched. On true both have been
// set.
bool CVListCtrl::GetCellColors(std::uint64_t rowIndex, int columnIndex, COLORREF& text, COLORREF& background)
{
    // OnCustomDraw already holds this lock when it calls here, so m_RowLock has to be a lock that
    // the same thread can take again.
    std::lock_guard lock(m_RowLock);
    if (rowIndex >= m_dequeRows.size() || !m_dequeRows[rowIndex] || columnIndex < 0)
        return false;
    const CRowForVListCtrl* row = m_dequeRows[rowIndex];
    const std::int32_t id = GetColumnIdAt(columnIndex);
    const SVListCtrlColumn* definition = GetColumn(id);

    CVListCtrlColor color;
    // The third argument selects the colour: 1 asks for the text colour, 2 below for the
    // background.
    const bool rowText = row->GetColor(color, static_cast<unsigned int>(id), 1, false);
    if (rowText)
        text = static_cast<COLORREF>(color.GetColor());
    const bool rowBackground = row->GetColor(color, static_cast<unsigned int>(id), 2, false);
    if (rowBackground)
        background = static_cast<COLORREF>(color.GetColor());

    if (!rowText)
        text = definition && definition->m_bOwnTextColor ? definition->m_uiTextColor : GetTextColor();
    bool shadeAlternate = m_bShadeAlternateRows;
    bool shadeSort = m_bShadeSortColumn;
    // A column with its own background can opt out of either kind of shading. Its flags count even
    // if the row's background wins, but they are ignored for columns without a background of their
    // own.
    if (definition && definition->m_bOwnBackgroundColor) {
        if (!rowBackground)
            background = definition->m_uiBackgroundColor;
        shadeAlternate = shadeAlternate && definition->m_bShadeAlternateRows;
        shadeSort = shadeSort && definition->m_bShadeAsSortColumn;
    } else if (!rowBackground) {
        background = GetTextBkColor();
    }
    // A list without its own background (the palette's) has nothing to darken.
    if (IsRealColor(background)) {
        // Rows 0, 2, 4 and so on are shaded, so the first row is a dark one. Both shadings add up:
        // with an amount of 16, a white cell in an even row of a sort column goes from 255 to 239
        // to 223 per channel. Row colours are shaded too.
        if (shadeAlternate && rowIndex % 2 == 0)
            background = DarkenColor(background, m_uiShadeAmount);
        if (shadeSort && IsSortKey(id))
            background = DarkenColor(background, m_uiShadeAmount);
    }
    return true;
}

// Each stage has to ask for the next one: without the item request there are no item calls, and
// without the subitem request no call per cell, where the colours are set.
LRESULT CVListCtrl::OnCustomDraw(NMLVCUSTOMDRAW& draw)
{
    if (GetViewStyle() != LVS_REPORT)
        return CDRF_DODEFAULT;
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        std::lock_guard lock(m_RowLock);
        const auto row = static_cast<std::uint64_t>(draw.nmcd.dwItemSpec);
        // The control may ask for an item that m_dequeRows no longer has; such a cell is drawn
        // with the colours the control proposed.
        if (row >= m_dequeRows.size())
            return CDRF_DODEFAULT;
        // With these bits cleared the cell is drawn as an ordinary one, so its own colours show
        // instead of the selection's.
        if (!m_bSelectionEnabled)
            draw.nmcd.uItemState &= ~(CDIS_SELECTED | CDIS_FOCUS);
        COLORREF text = draw.clrText;
        COLORREF background = draw.clrTextBk;
        if (GetCellColors(row, draw.iSubItem, text, background)) {
            draw.clrText = text;
            draw.clrTextBk = background;
        }
        return CDRF_DODEFAULT;
    }
    default:
        return CDRF_DODEFAULT;
    }
}

// ---- Tool tips ----

void CVListCtrl::EnableCellToolTips(bool cells, bool header, int maxWidth)
{
    m_bCellToolTips = cells;
    m_bHeaderToolTips = header;
    // Tool tips are only ever switched on here. With both kinds off, OnToolHitTest reports no
    // tool, and that keeps the tips away.
    if (cells || header)
        EnableToolTips(TRUE);
    // A negative width selects the default; zero is kept as given.
    m_iToolTipMaxWidth = maxWidth < 0 ? kDefaultToolTipWidth : maxWidth;
}

// Returns the tool id, or -1 for no tool. Cells are tried first and the header only if no cell was
// hit. A miss leaves the remembered cell unchanged.
INT_PTR CVListCtrl::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    if ((!m_bCellToolTips && !m_bHeaderToolTips) || !pTI || !m_hWnd)
        return -1;
    std::int32_t row = -1;
    std::int32_t column = -1;
    RECT rect{};
    bool hit = false;
    if (m_bCellToolTips) {
        LVHITTESTINFO info;
        info.pt = point;
        if (SubItemHitTest(&info) >= 0 && info.iItem >= 0 && info.iSubItem >= 0) {
            CRect cell;
            if (GetSubItemRect(info.iItem, info.iSubItem, LVIR_BOUNDS, cell)) {
                rect = cell;
                row = info.iItem;
                column = info.iSubItem;
                hit = true;
            }
        }
    }
    if (!hit && m_bHeaderToolTips) {
        // The platform's signature is const; the header is only read.
        CHeaderCtrl* header = const_cast<CVListCtrl*>(this)->GetHeaderCtrl();
        HDHITTESTINFO info;
        info.pt = point;
        if (header && header->HitTest(&info) >= 0 && header->GetItemRect(info.iItem, &rect)) {
            rect.top -= kHeaderToolLift;
            rect.bottom -= kHeaderToolLift;
            column = info.iItem;
            // Row -1 marks a header tool, and OnToolTipNeedText relies on it to keep away from the
            // rows.
            row = -1;
            hit = true;
        }
    }
    if (!hit)
        return -1;

    // The cell is remembered for the text request; a new cell gets another tool id so
    // that the tip asks again.
    auto* self = const_cast<CVListCtrl*>(this);
    UINT_PTR id = 1;
    // The first hit in a cell returns 2 and further hits in the same cell return 1.
    if (column != m_iLastToolColumn || row != m_iLastToolRow) {
        self->m_iLastToolColumn = column;
        self->m_iLastToolRow = row;
        id = 2;
    }
    pTI->hwnd = m_hWnd;
    pTI->uId = id;
    pTI->rect = rect;
    // No text is supplied yet; the callback value makes the tip request it when it is about to
    // show.
    pTI->lpszText = LPSTR_TEXTCALLBACKW;
    return static_cast<INT_PTR>(id);
}

// Supplies the text for the cell stored by OnToolHitTest. If a text notification is set, the
// parent's answer is used as it is, even when empty. Otherwise the row's value is formatted by its
// column, and a header tool gets an empty text.
BOOL CVListCtrl::OnToolTipNeedText(NMTTDISPINFOW& info)
{
    const std::int32_t row = m_iLastToolRow;
    const std::int32_t id = GetColumnIdAt(m_iLastToolColumn);
    const auto dialogId = static_cast<UINT_PTR>(GetDlgCtrlID());
    std::wstring text;
    if (m_uiNotifyToolTipShown != 0) {
        SToolTipShown shown;
        shown.m_i64Row = row;
        shown.m_iColumnId = id;
        NotifyParent(m_uiNotifyToolTipShown, dialogId, dialogId, &shown.hdr);
    }
    if (m_uiNotifyToolTipText != 0) {
        SToolTipText request;
        request.m_i64Row = row;
        request.m_iColumnId = id;
        // The request is a local object, so the parent has to fill in m_strText before the call
        // returns. This function takes m_RowLock only in the other branch and so does not hold it
        // while the parent's code runs.
        NotifyParent(m_uiNotifyToolTipText, dialogId, dialogId, &request.hdr);
        text = request.m_strText;
    } else if (row >= 0) {
        std::lock_guard lock(m_RowLock);
        const auto displayed = m_mapDisplayedColumns.find(id);
        const CRowForVListCtrl* rowObject =
            static_cast<std::size_t>(row) < m_dequeRows.size() ? m_dequeRows[static_cast<std::size_t>(row)] : nullptr;
        const KezAD::ADBase* value = rowObject ? rowObject->FindValue(static_cast<unsigned int>(id)) : nullptr;
        // The row may have gone or the column been hidden since the hit test, and a row may have
        // no value for the column; these cases show the placeholder.
        if (displayed == m_mapDisplayedColumns.end() || !value)
            text = L"N/A";
        else
            displayed->second->m_ValueText.GetText(text, value, true);
    }

    // The tip receives only a pointer and reads it after this method returns, so the text is kept
    // in a member. The next request frees it.
    m_pToolTipText = std::make_unique<wchar_t[]>(text.size() + 1);
    std::copy(text.begin(), text.end(), m_pToolTipText.get());
    m_pToolTipText[text.size()] = L'\0';
    info.lpszText = m_pToolTipText.get();
    m_iToolTipMaxWidth = kToolTipNoWrapWidth;
    return TRUE;
}

// ---- Drag image ----

CImageList* CVListCtrl::CreateDragImageOfSelection(CPoint* hotSpot, std::uint32_t maxRows)
{
    std::lock_guard lock(m_RowLock);
    std::vector<int> selected;
    for (int i = GetNextItem(-1, LVNI_SELECTED); i != -1; i = GetNextItem(i, LVNI_SELECTED))
        if (static_cast<std::size_t>(i) < m_dequeRows.size() && m_dequeRows[static_cast<std::size_t>(i)])
            selected.push_back(i);
    if (selected.empty())
        return nullptr;
    const bool icon = GetViewStyle() == LVS_ICON;
    CImageList* images = icon ? GetImageList(LVSIL_NORMAL) : GetImageList(LVSIL_SMALL);
    // Views other than the icon view fall back to the large images if there is no small list.
    if (!images && !icon)
        images = GetImageList(LVSIL_NORMAL);
    if (!images || images->GetImageCount() == 0)
        return nullptr;

    if (maxRows > 0) {
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        if (!GetVisibleRange(first, last))
            return nullptr;
        // Starts with the first selected row at or below the top of the view, so a limited picture
        // shows what the user sees. With 2, 5, 9 and 14 selected and row 8 on top, the order
        // becomes 9, 14, 2, 5. The search needs the ascending order in which the rows were
        // collected.
        const auto start = std::lower_bound(selected.begin(), selected.end(), static_cast<int>(first));
        std::rotate(selected.begin(), start, selected.end());
    }

    struct STaken
    {
        QPixmap icon;
        QString text;
    };
    std::vector<STaken> taken;
    CRect firstIcon;
    const SVListCtrlColumn* firstDefinition = m_vecColumns.empty() ? nullptr : &m_vecColumns.front().second;
    for (const int index : selected) {
        if (maxRows > 0 && taken.size() >= maxRows)
            break;
        CRowForVListCtrl* row = m_dequeRows[static_cast<std::size_t>(index)];
        const int image = icon ? row->GetImage(images, this) : row->GetImageSmall(images, this);
        // Rows without a valid image are left out and do not use up the limit.
        if (image < 0 || image >= images->GetImageCount())
            continue;
        STaken entry{images->GetImage(image), QString()};
        if (!icon && firstDefinition) {
            const KezAD::ADBase* value = row->FindValue(static_cast<unsigned int>(m_vecColumns.front().first));
            std::wstring text;
            firstDefinition->m_ValueText.GetText(text, value, value != nullptr);
            entry.text = QString::fromStdWString(text);
        }
        // The hot spot comes from the first row that is really drawn, which need not be the first
        // one selected.
        if (taken.empty())
            GetItemRect(index, &firstIcon, LVIR_ICON);
        taken.push_back(std::move(entry));
    }
    if (taken.empty())
        return nullptr;

    QString more;
    // Counts rows beyond the limit as well as those left out for want of an image. With 10
    // selected and 4 drawn, the line says 6 more; with a limit of 1 there is no such line.
    const std::size_t left = selected.size() - taken.size();
    if (maxRows >= 2 && left > 0) {
        wchar_t buffer[64] = {};
        std::swprintf(buffer, 64, L"... and %u more.", static_cast<unsigned int>(left));
        more = QString::fromWCharArray(buffer);
    }

    int iconWidth = 0;
    int iconHeight = 0;
    images->GetIconSize(iconWidth, iconHeight);
    const QFont font = View() ? View()->font() : QFont();
    const QFontMetrics metrics(font);
    const int count = static_cast<int>(taken.size());
    // The tallest of icon, font and list row sets the line height, so nothing overlaps. Icon 16,
    // font 15 and row 18 give 18, and the icon is drawn 1 pixel down to centre it.
    const int pitch = std::max({iconHeight, metrics.height(), static_cast<int>(GetRowHeight())});
    int width = 0;
    int height = 0;
    if (icon) {
        // Each further icon adds one step: three icons of 32 pixels need 32 + 15 * 2 = 62.
        width = iconWidth + kDragCascadeStep * (count - 1);
        height = iconHeight + kDragCascadeStep * (count - 1);
    } else {
        int textWidth = 0;
        for (const STaken& entry : taken)
            textWidth = std::max(textWidth, metrics.horizontalAdvance(entry.text));
        width = iconWidth + kDragTextGap + textWidth;
        height = pitch * count;
    }
    if (!more.isEmpty()) {
        width = std::max(width, metrics.horizontalAdvance(more));
        height += pitch;
    }
    width = std::max(width, 1);

    QPixmap picture(width, height);
    picture.fill(Qt::white);
    {
        // The enclosing block ends the painter before the picture is handed to the image list.
        QPainter painter(&picture);
        painter.setOpacity(kDragOpacity);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int k = 0; k < count; ++k) {
            const STaken& entry = taken[static_cast<std::size_t>(k)];
            if (icon) {
                painter.drawPixmap(kDragCascadeStep * k, kDragCascadeStep * k, entry.icon);
            } else {
                const int top = pitch * k;
                painter.drawPixmap(0, top + (pitch - iconHeight) / 2, entry.icon);
                painter.drawText(QRect(iconWidth + kDragTextGap, top, width - iconWidth - kDragTextGap, pitch),
                                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, entry.text);
            }
        }
        if (!more.isEmpty()) {
            // The closing line starts right below the cascade or the last row, in the extra pitch
            // added to the height above.
            const int top = icon ? iconHeight + kDragCascadeStep * (count - 1) : pitch * count;
            painter.drawText(QRect(0, top, width, pitch), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, more);
        }
    }

    auto result = std::make_unique<CImageList>();
    if (!result->Create(width, height, ILC_COLOR32, 1, 0) || result->Add(picture) < 0)
        return nullptr;
    // This is where the first drawn icon lies in the list, not an offset inside the picture.
    if (hotSpot)
        *hotSpot = CPoint(firstIcon.left, firstIcon.top);
    return result.release();
}
