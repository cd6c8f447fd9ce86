#pragma once

// One differences tab of the Tavik differences window: a frame split into two equal columns,
// the left and the right server's entries of one table, each a differences view with one list.
// UI thread.

#include "base/platform/dbcommon/UUID.h"
#include "gui/platform/ui/ResizableFrame.h"
#include "gui/platform/ui/ResizableSplitterWndDecent.h"

class CVTavikDiffDifferencesView;

class CVTavikDiffDifferencesFrame : public CResizableFrame
{
public:
    CVTavikDiffDifferencesFrame(const CUUID& tableId, bool differencesOnly);
    ~CVTavikDiffDifferencesFrame() override;

    const CUUID& GetTableId() const { return m_tableId; }
    bool IsDifferencesOnly() const { return m_bDifferencesOnly; }
    // The left (column 0) or right (column 1) view; null before creation.
    CVTavikDiffDifferencesView* GetView(bool left) const { return left ? m_pLeft : m_pRight; }
    // The side flag the next created view takes.
    bool GetNextViewSide() const { return m_bNextSideLeft; }
    CResizableSplitterWndDecent& GetSplitter() { return m_splitter; }
    // The other side's view of this frame; null for a view of another frame.
    CVTavikDiffDifferencesView* GetPartnerView(const CVTavikDiffDifferencesView* view) const;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    void OnClose();

    DECLARE_MESSAGE_MAP()

private:
    CUUID m_tableId;
    bool m_bDifferencesOnly = false;
    CResizableSplitterWndDecent m_splitter;
    CVTavikDiffDifferencesView* m_pLeft = nullptr;
    CVTavikDiffDifferencesView* m_pRight = nullptr;
    bool m_bNextSideLeft = true;
};
