#pragma once

// The frame of the kinds that compare rows of one server table: each side's table is read
// with one RQL SELECT on the side's retrieve thread; rows are matched by their row UUID and a
// pair is compared column by column as soon as its second row arrives, so only the rows still
// waiting for their partner stay in the match map. The compare thread then lists the rows of
// one side only. A kind supplies its SELECT, its view class and, when it needs to, its
// column adjustments.

#include "base/abstractdata/VListCtrlColumn.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezdbi/VDBResultInfo.h"
#include "base/utilities/LightLock.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/serverdiff/ServerDiffTypeBaseFrame.h"
#include "gui/serverdiff/tables/RQLTableDiff.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CKezDbI;
class CRow;
class CRowColorable;
class CServerDiffRQLTypeBaseFrame;
class CVDBEngine;
class CVDBField;
class CVDBRow;

// A side's retrieve threads with the statement engine they read the side's table with.
class CRetrieveRQLDataThreadManager : public CRetrieveDataThreadManager
{
public:
    CRetrieveRQLDataThreadManager();
    ~CRetrieveRQLDataThreadManager() override;

    // The base's binding, then a new engine on the side's diff session (for a server side);
    // false when the base refuses or no engine can be made.
    bool InitSide(CServerDiffTypeBaseFrame* frame, std::uint16_t handle, CKezDbServerBase* session,
                  bool isLeft) override;
    // Null, reported as "Failed Precondition", when there is none.
    CVDBEngine* GetEngine() const;
    CServerDiffRQLTypeBaseFrame* GetRQLFrame() const;

private:
    std::unique_ptr<CVDBEngine> m_pEngine;
};

class CServerDiffRQLTypeBaseFrame : public CServerDiffTypeBaseFrame
{
    DECLARE_DYNAMIC(CServerDiffRQLTypeBaseFrame)

public:
    // The information row's texts.
    static constexpr const wchar_t* kNotSupportedArchives = L"Not supported with Kez Archives.";
    static constexpr const wchar_t* kNotSupportedNoPair =
        L"Not supported for Kez Quozens that are not a main/replication pair.";

    explicit CServerDiffRQLTypeBaseFrame(const wchar_t* kindKey);
    ~CServerDiffRQLTypeBaseFrame() override;

    // ---- What a kind supplies ----

    // Both sides servers whose sessions form a main/replication pair.
    virtual bool IsComparisonSupported(CRetrieveRQLDataThreadManager* left, CRetrieveRQLDataThreadManager* right);
    // The UTF-8 SELECT that reads the kind's table.
    virtual void GetSelectStatement(std::string& statement) = 0;
    // The class of both lists' views (derived from CServerDiffRQLTypeBaseView).
    virtual const CRuntimeClass* GetViewRuntimeClass() = 0;
    // A side's column definitions before they are set on its list; nothing here.
    virtual void AdjustColumns(std::vector<SVListCtrlColumn>& columns, CRetrieveRQLDataThreadManager& manager);

    // ---- The run ----

    void StartRetrieveThreads() override;
    void StartCompareThread() override;
    bool PrepareCompareManager() override;
    void OnRunFinished() override;
    CRetrieveDataThreadManager* CreateRetrieveManager() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // Thread bodies; the thread's parameter is its manager.
    static unsigned RetrieveThreadProc(void* record);
    static unsigned CompareThreadProc(void* record);
    // The client library's row callback; false ends the enumeration.
    static bool OnRowRetrieved(const CVDBRow* row, void* parameter);
    bool ProcessRetrievedRow(const CVDBRow& row, CRetrieveRQLDataThreadManager& manager);
    // The list row of a pair, or null when it is not listed.
    CRowColorable* CompareRowWithStored(const std::vector<CVDBField>& fields, const CRow* stored, bool thisIsRight);
    void CompareUnmatchedRows(CCompareDataThreadManager& manager);
    void ClearMatchMap();

    // The left list exists and shows no column, or exactly one (the information column).
    bool HasNoResultColumns();
    bool ShowsInfoColumnOnly();

    CRetrieveRQLDataThreadManager* GetLeftRQLRetrieveManager() const;
    CRetrieveRQLDataThreadManager* GetRightRQLRetrieveManager() const;
    // Rows still waiting for their partner (for tests and progress).
    std::size_t GetWaitingRowCount();

protected:
    // Both lists show one column "Info" with one red row of text.
    void ShowInformationRow(const std::wstring& text);
    // The user name of a user id on a side's server (its users cache), empty when not known.
    static std::wstring GetUserNameOnServer(std::uint16_t handle, long userId);
    // Sets a side's columns on its list (UI thread).
    static void SetListColumns(CVListCtrl& list, const std::vector<SVListCtrlColumn>& columns);

    // The match map with its lock: the rows that wait for their partner.
    kez::serverdiff::tables::CRQLRowMatcher m_matcher;

    // What the run's threads share, set up before they start.
    struct SSideState
    {
        bool started = false; // the side's first row has arrived
        CVDBResultInfo info;
        std::vector<SVListCtrlColumn> columns;
        // The run's options for the side's thread, which alone reads them once set.
        kez::serverdiff::tables::CRQLRowMatcher::SOptions options;
    };
    std::mutex m_stateLock;
    std::array<SSideState, 2> m_sides; // left, right
    kez::serverdiff::tables::CRQLRowMatcher::SOptions m_options;
    // The compared pairs, handed to the left list by the compare thread before the one-sided rows.
    std::vector<CRowColorable*> m_pairRows;
};
