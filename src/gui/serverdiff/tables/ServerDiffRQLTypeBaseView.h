#pragma once

// One difference list of a table kind. Besides the base view it keeps the column
// descriptions of its side's last result, and it copies ("DDC") selected rows to the other
// side with RQL REP and RQL SET, or deletes them on its own side with RQL DEL, each after the
// user's confirmation. Every value in a statement is a literal of
// CUserTablesUtilities::ValueToRQLLiteral.

#include "base/platform/kezdbi/VDBResultInfo.h"
#include "base/utilities/LightLock.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/serverdiff/ServerDiffTypeBaseView.h"

#include <cstdint>
#include <string>

class CCmdUI;
class CRow;
class CServerDiffRQLTypeBaseFrame;

class CServerDiffRQLTypeBaseView : public CServerDiffTypeBaseView
{
    DECLARE_DYNAMIC(CServerDiffRQLTypeBaseView)

public:
    // The notification code the list sends for the Del key.
    static constexpr UINT kNotifyDelete = 33131;

    CServerDiffRQLTypeBaseView();
    ~CServerDiffRQLTypeBaseView() override;

    // The kind's table name (UTF-8).
    virtual std::string GetTableName() = 0;
    // The owning kind frame, null when it is of another class.
    virtual CServerDiffRQLTypeBaseFrame* GetRQLFrame();
    // Called for each selected object of the source side before it is written to the target;
    // may change the copy; false counts the object as not updated. True here.
    virtual bool PrepareRowForCopy(CRow& copy, std::uint16_t source, std::uint16_t target);

    void ProcessRclickLcDiff(NMITEMACTIVATE* notification) override;
    void OnInitialUpdate() override;

    // The copy to the other side and the delete on this side (commands 33130 and 33131).
    void OnCommandDDCLcDiff();
    void OnCommandDeleteLcDiff();

    // The list is ready and shows objects (not the information row nor nothing).
    bool IsReady();

    // The column descriptions of this side's last result; set by the retrieve thread when the
    // side's first row arrives.
    void SetResultInfo(const CVDBResultInfo& info);
    CVDBResultInfo GetResultInfo() const;

protected:
    void OnDeleteFromLcDiff(NMHDR* pNMHDR, LRESULT* pResult);
    // Fills the shared popup for this view; false when no menu applies.
    virtual bool PreparePopup(CMenu& popup, NMITEMACTIVATE* notification);

    // The popup's states, kept for its update walk (which enables every command with a
    // handler otherwise).
    void OnUpdateCommandDDCOrDelete(CCmdUI* pCmdUI);
    void OnUpdateCommandProperties(CCmdUI* pCmdUI);

    // Whether the popup keeps "&Properties..." (the kind handles it).
    bool m_bHasProperties = false;
    bool m_bPopupCopyDelete = false;
    bool m_bPopupProperties = false;

    DECLARE_MESSAGE_MAP()

    CVDBResultInfo m_resultInfo;
    mutable CVLightLock m_lockResultInfo;
};
