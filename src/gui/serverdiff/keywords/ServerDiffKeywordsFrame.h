#pragma once

// The keywords kind of the server diff: the keywords of both sides (a server's keyword table,
// an archive's keyword list with the object counts the files comparison collected), paired by
// id and compared by name and count of objects.

#include "gui/platform/ui/FrameWnd.h"
#include "gui/serverdiff/ServerDiffTypeBaseFrame.h"
#include "gui/serverdiff/keywords/KeywordsMatcher.h"

#include <cstdint>
#include <string>

class CServerDiffKeywordsFrame : public CServerDiffTypeBaseFrame
{
    DECLARE_DYNCREATE(CServerDiffKeywordsFrame)

public:
    CServerDiffKeywordsFrame();
    ~CServerDiffKeywordsFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void StartRetrieveThreads() override;
    void StartCompareThread() override;
    void ShowRetrieveResultLeft() override;
    void ShowRetrieveResultRight() override;
    void OnRunFinished() override;

    static unsigned RetrieveThreadProc(void* record);
    static unsigned CompareThreadProc(void* record);

    // One keyword of one side; false when no row could be made or the side is stopped.
    bool AddKeyword(std::uint16_t id, const std::wstring& name, unsigned long count,
                    CRetrieveDataThreadManager* manager);
    void CompareKeywords(CCompareDataThreadManager* manager);
    // Gives the side's handle to the count column's texter (column 3, or 203 in the right list).
    void SetAssignedCountServer(std::uint16_t handle, CVListCtrl* list);

    // "Show only missing" and an archive's count of objects of a keyword, from the options pane.
    virtual bool GetShowOnlyMissing();
    virtual unsigned long GetArchiveKeywordObjectCount(std::uint16_t archive, std::uint16_t keyword);

    kez::serverdiff::CKeywordsMatcher& GetMatcher() { return m_matcher; }

protected:
    bool RetrieveArchiveSide(CRetrieveDataThreadManager* manager);
    void ShowRetrieveResult(CRetrieveDataThreadManager* manager, CServerDiffTypeBaseView* view);
    void AddDifferenceRow(CRowForVListCtrl* row);

    kez::serverdiff::CKeywordsMatcher m_matcher;
};
