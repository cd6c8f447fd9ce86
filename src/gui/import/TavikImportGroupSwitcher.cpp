/*
 * Sorts the controls of a dialog into two groups and swaps their visibility. Init must come first:
 * it measures the frame, collects the controls lying inside it and links the frame to its
 * alternative. MoveToSecond then corrects the grouping, and AddAnchor uses the link to anchor both
 * frames at once. Toggle does the swap and flips m_state, on which ShowFirst and ShowSecond rely
 * to do nothing when their group is already up.
 */
#include "gui/import/TavikImportGroupSwitcher.h"

#include "gui/import/TavikImportPgBase.h"
#include "gui/platform/ui/Wnd.h"

#include <algorithm>

namespace {

// Controls whose top edge lies this close below the frame's top edge stay as they are.
constexpr int kCaptionHeight = 13;

RECT ChildRectOf(const CWnd& dialog, const CWnd& child)
{
    // Window rectangles come in screen coordinates; converting them to the dialog's client area
    // makes frame and controls comparable.
    RECT rect{};
    child.GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    return rect;
}

// The right and bottom edges are outside.
bool Inside(const RECT& outer, LONG x, LONG y)
{
    return x >= outer.left && x < outer.right && y >= outer.top && y < outer.bottom;
}

} // namespace

CTavikImportGroupSwitcher::CTavikImportGroupSwitcher(CWnd* dialog, UINT frameId, UINT alternativeId)
{
    if (dialog != nullptr && frameId != 0)
        Init(dialog, frameId, alternativeId);
}

bool CTavikImportGroupSwitcher::Init(CWnd* dialog, UINT frameId, UINT alternativeId)
{
    // A null dialog or a zero id keeps the value of an earlier call.
    if (dialog != nullptr)
        m_dialog = dialog;
    m_links[frameId] = alternativeId;
    if (frameId != 0)
        m_frameId = frameId;
    if (alternativeId != 0)
        m_alternativeId = alternativeId;
    if (m_dialog == nullptr || m_frameId == 0)
        return false;
    m_state = 1;

    const CWnd* frame = m_dialog->GetDlgItem(static_cast<int>(m_frameId));
    if (frame == nullptr)
        return false;
    m_frameRect = ChildRectOf(*m_dialog, *frame);
    for (const CWnd* child : m_dialog->GetChildren()) {
        // Controls are remembered by id, so one with id 0 could not be found again.
        if (child == nullptr || child->GetDlgCtrlID() == 0)
            continue;
        const RECT rect = ChildRectOf(*m_dialog, *child);
        // Both corners must lie inside; a control that merely overlaps the frame is not collected.
        if (Inside(m_frameRect, rect.left, rect.top) && Inside(m_frameRect, rect.right, rect.bottom))
            m_first.push_back(static_cast<UINT>(child->GetDlgCtrlID()));
    }

    // Without an alternative the frame stays out of the first group and remains visible when the
    // controls are swapped.
    if (m_alternativeId == 0)
        return true;
    // The frame fails its own test because its right and bottom edges count as outside, so it is
    // added by hand.
    if (std::find(m_first.begin(), m_first.end(), m_frameId) == m_first.end())
        m_first.push_back(m_frameId);
    MoveToSecond(m_alternativeId);
    return true;
}

void CTavikImportGroupSwitcher::MoveToSecond(UINT controlId)
{
    m_second.push_back(controlId);
    // Leaving the id in both groups would make Toggle hide and show the control in the same pass.
    if (auto it = std::find(m_first.begin(), m_first.end(), controlId); it != m_first.end())
        m_first.erase(it);
    if (m_dialog != nullptr) {
        if (CWnd* control = m_dialog->GetDlgItem(static_cast<int>(controlId)))
            control->ShowWindow(SW_HIDE);
    }
}

void CTavikImportGroupSwitcher::AddAnchor(UINT controlId, Anchor topLeft, Anchor bottomRight)
{
    auto* page = dynamic_cast<CTavikImportPgBase*>(m_dialog);
    const auto place = [&](UINT id, Anchor tl, Anchor br) {
        // The page is told when it is a wizard page that has the control; the anchors are recorded
        // either way.
        if (page != nullptr && page->GetDlgItem(static_cast<int>(id)) != nullptr)
            page->AddAnchor(id, ANCHOR(tl.first, tl.second), ANCHOR(br.first, br.second));
        m_anchors[id] = {tl, br};
    };
    place(controlId, topLeft, bottomRight);
    const auto link = m_links.find(controlId);
    if (link == m_links.end() || link->second == 0)
        return;
    const int horizontal = bottomRight.first;
    // The alternative takes its vertical value from the horizontal one, except that 100 becomes 0:
    // (100, 100) gives (100, 0), so it grows in width but not in height.
    place(link->second, topLeft, {horizontal, horizontal == 100 ? 0 : horizontal});
}

bool CTavikImportGroupSwitcher::Toggle()
{
    if (m_dialog == nullptr || m_first.empty())
        return false;
    const CWnd* frame = m_dialog->GetDlgItem(static_cast<int>(m_frameId));
    if (frame == nullptr)
        return false;
    // Measured again because the dialog may have been resized or laid out since Init.
    m_frameRect = ChildRectOf(*m_dialog, *frame);

    // Also true for a missing control, which the callers recognise by the null pointer. With the
    // frame's top at 20, controls with tops up to 33 are left alone.
    const auto nearTop = [this](UINT id, CWnd*& control) {
        control = m_dialog->GetDlgItem(static_cast<int>(id));
        if (control == nullptr)
            return true;
        return ChildRectOf(*m_dialog, *control).top <= m_frameRect.top + kCaptionHeight;
    };
    for (UINT id : m_first) {
        CWnd* control = nullptr;
        // The frame is at its own top edge and would be skipped, so it is exempt when an
        // alternative takes its place.
        const bool skip = nearTop(id, control) && !(id == m_frameId && m_alternativeId != 0);
        if (control == nullptr || skip)
            continue;
        control->ShowWindow(m_state == 1 ? SW_HIDE : SW_SHOW);
    }
    for (UINT id : m_second) {
        CWnd* control = nullptr;
        const bool skip = nearTop(id, control) && id != m_alternativeId;
        if (control == nullptr || skip)
            continue;
        control->ShowWindow(m_state == 1 ? SW_SHOW : SW_HIDE);
    }
    m_state = m_state == 1 ? 0 : 1;
    return true;
}

bool CTavikImportGroupSwitcher::ShowSecond()
{
    if (m_state == 1)
        Toggle();
    return true;
}

bool CTavikImportGroupSwitcher::ShowFirst()
{
    if (m_state == 0)
        Toggle();
    return true;
}
