#pragma once

#include "gui/addons/VAssignedAddOnsView.h"
#include "gui/shell/panes/FrameWndBase.h"

// The frame around an assigned add-ons view, with the view's modes: whether it shows its object
// list (and takes drops), whether it offers only the Text display type, and whether it shows a
// single object at once or keeps it pending.
class CVAssignedAddOnsFrame : public CVFrameWnd<CVAssignedAddOnsView>
{
public:
    CVAssignedAddOnsFrame(bool objectList, bool textOnly, bool showAtOnce)
        : m_bObjectList(objectList), m_bTextOnly(textOnly), m_bShowAtOnce(showAtOnce)
    {
    }

    bool HasObjectList() const { return m_bObjectList; }
    bool IsTextOnly() const { return m_bTextOnly; }
    bool IsShowAtOnce() const { return m_bShowAtOnce; }
    void SetShowAtOnce(bool showAtOnce) { m_bShowAtOnce = showAtOnce; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        cs.dwExStyle |= WS_EX_CONTROLPARENT;
        return CVFrameWnd<CVAssignedAddOnsView>::PreCreateWindow(cs);
    }

private:
    bool m_bObjectList;
    bool m_bTextOnly;
    bool m_bShowAtOnce;
};
