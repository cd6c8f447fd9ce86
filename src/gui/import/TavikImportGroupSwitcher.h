#pragma once

// Shows one of two groups of controls in the place of a frame on a dialog: the controls inside
// the frame (the first group) or an alternative set (the second group), and keeps the resize
// anchors it gave each control.

#include "gui/platform/ui/WindowDefs.h"

#include <map>
#include <utility>
#include <vector>

class CWnd;

class CTavikImportGroupSwitcher
{
public:
    // Percentages of the parent's size: (x, y).
    using Anchor = std::pair<int, int>;

    CTavikImportGroupSwitcher(CWnd* dialog = nullptr, UINT frameId = 0, UINT alternativeId = 0);

    bool Init(CWnd* dialog, UINT frameId, UINT alternativeId);
    // Moves a control to the second group and hides it.
    void MoveToSecond(UINT controlId);
    void AddAnchor(UINT controlId, Anchor topLeft, Anchor bottomRight);
    bool Toggle();
    bool ShowSecond();
    bool ShowFirst();

    bool IsFirstShown() const { return m_state == 1; }
    const std::vector<UINT>& GetFirstGroup() const { return m_first; }
    const std::vector<UINT>& GetSecondGroup() const { return m_second; }
    const std::map<UINT, std::pair<Anchor, Anchor>>& GetAnchors() const { return m_anchors; }

private:
    std::map<UINT, std::pair<Anchor, Anchor>> m_anchors;
    int m_state = 1;
    CWnd* m_dialog = nullptr;
    UINT m_frameId = 0;
    UINT m_alternativeId = 0;
    RECT m_frameRect{};
    std::map<UINT, UINT> m_links;
    std::vector<UINT> m_first;
    std::vector<UINT> m_second;
};
