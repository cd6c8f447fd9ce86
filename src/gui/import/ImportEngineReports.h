#pragma once

// The import dialog's handlers of the engine reports that the load balancer posts: an engine
// that could not be started, the failed first start of the engines, and the outcome of adding
// or removing an engine during a run. The dialog owns one CImportEngineReports and calls it
// from its message handlers with the message's parameters; what the handlers need of the
// dialog comes through IImportReportHost.

#include "base/platform/win/WinTypes.h"

#include <string>

class CImportThread;

class IImportReportHost
{
public:
    virtual ~IImportReportHost() = default;

    // The row adders of the Processed and Corrupt lists, with the null markers for type,
    // size and level: a log line always, a Processed row only with addRow.
    virtual void AddToLcProcessed(const std::wstring& title, const std::wstring& text, CImportThread* thread,
                                  bool addRow) = 0;
    virtual void AddToLcCorrupt(const std::wstring& title, const std::wstring& text, CImportThread* thread) = 0;
    // The check box "Log problems only".
    virtual bool IsLogProblemsOnly() const = 0;
    // The pending change of the engine count: below 0 while engines are removed, above 0
    // while engines are added.
    virtual int GetInstanceDelta() const = 0;
    virtual void SetInstanceDelta(int delta) = 0;
    virtual void EnableInstancesCombo(bool enable) = 0;
    // The dialog's load balancer and its m_bStopRequested and m_bWaitForEnginesOnStop.
    virtual bool HasLoadBalancer() const = 0;
    virtual bool IsStopRequested() const = 0;
    virtual bool IsWaitForEnginesOnStop() const = 0;
    // The application's message box under the application's name; answers the button.
    virtual int ShowMessageBox(const std::wstring& text, UINT type);
    virtual void ClearAnalysing() = 0;
    // Ends the run (CDlgImport::OnImportDone).
    virtual LRESULT OnImportDone(WPARAM reason, LPARAM lParam) = 0;
};

class CImportEngineReports
{
public:
    // The stop reason of a run whose engines could not be started.
    static constexpr WPARAM kStopReasonStartupError = 18;
    // How long a failed added engine's thread may take to end before its object is deleted.
    static constexpr DWORD kThreadEndWaitMs = 10000;

    explicit CImportEngineReports(IImportReportHost& host) : m_host(host) {}

    // wParam: the CImportThread*, lParam: its EImportEngineError.
    LRESULT OnDisplayKezEngineStartUnsuccessful(WPARAM wParam, LPARAM lParam);
    // wParam: the EImportEngineError of every failed engine, -1 when they differ; lParam 0.
    LRESULT OnDisplayKezEngineStartupError(WPARAM wParam, LPARAM lParam);
    // wParam: the CImportThread* of the engine; lParam unused.
    LRESULT OnDisplayKezEngineIncreaseSuccessful(WPARAM wParam, LPARAM lParam);
    // Deletes the thread object, which the load balancer has let go of.
    LRESULT OnDisplayKezEngineIncreaseUnsuccessful(WPARAM wParam, LPARAM lParam);
    LRESULT OnDisplayKezEngineDecreaseForced(WPARAM wParam, LPARAM lParam);
    // Deletes the thread object, which the load balancer has let go of.
    LRESULT OnDisplayKezEngineDecreaseSuccessful(WPARAM wParam, LPARAM lParam);

    // The Processed text of a failed start of one engine.
    static std::wstring GetStartUnsuccessfulText(int code);
    // The message of a failed first start of the engines.
    static std::wstring GetStartupErrorText(int code);

private:
    // No load balancer, or one told to stop without waiting for its engines.
    bool IsSkipped() const;
    // Null is a failed assertion.
    static CImportThread* ThreadOf(WPARAM wParam);
    // Ends the thread's message loop, waits for the thread (bounded) and deletes the object.
    static void EndAndDeleteThread(CImportThread* thread);
    // The delta one step towards 0; the combo is enabled again once it is 0.
    void StepInstanceDelta(int step);

    IImportReportHost& m_host;
};
