#pragma once

// Applying a running agent's sheet: once the agent's handshake result arrives, one change is
// queued per setting that differs, then the ports, then the partnership and the server
// changes, and they go out one command at a time, each only after the agent answered the one
// before. A setting the agent confirms is current at once; the first failure shows the agent's
// answer with the changes confirmed before it and ends the apply, leaving the rest pending.

#include "base/deploy/connection/ThreadDeployAgentTCPCommunication.h"
#include "base/deploy/protocol/DeployAgentRecords.h"
#include "gui/tasks/agent/PropPageDeployAgentConfigure.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// What the sequence reads and tells: the configuration page, its sheet and the other pages,
// and the agent's connection.
class IDeployAgentApplyHost
{
public:
    using EModifications = CPropPageDeployAgentConfigure::EModifications;

    virtual ~IDeployAgentApplyHost() = default;

    // The agent's and the edited configuration, time-outs in whole seconds.
    virtual const SDeployAgentConfiguration& GetCurrentConfiguration() const = 0;
    virtual const SDeployAgentConfiguration& GetEditedConfiguration() const = 0;
    virtual bool IsModificationPending(EModifications kind) const = 0;
    // The agent confirmed the setting of a kind of 1 to 15 or 20.
    virtual void OnModificationConfirmed(EModifications kind) = 0;
    virtual CPropPageDeployAgentConfigure::ModificationQueue& GetModificationQueue() = 0;

    // The high-availability page: its loaded and edited modes, the partner to configure.
    virtual bool HasHAPage() const = 0;
    virtual std::uint32_t GetLoadedHAMode() const = 0;
    virtual std::uint32_t GetEditedHAMode() const = 0;
    virtual bool GetHAPartner(SHAPartner& partner) = 0;
    virtual void OnHAModificationApplied() = 0;

    // The statistics page's pending server changes (null for none).
    virtual const SDeployAgentServer* GetPendingScheduleServerToAdd() const = 0;
    virtual const SDeployAgentServer* GetPendingScheduleServerToRemove() const = 0;
    virtual bool IsForcedRemoveOfScheduleServer() const = 0;
    virtual void SetForcedRemoveOfScheduleServer(bool forced) = 0;
    virtual void OnScheduleServerAdded() = 0;
    virtual void OnScheduleServerRemoved() = 0;
    // "name@host" of an entry.
    virtual std::wstring GetServerDisplayName(const SDeployAgentServer& server) const = 0;

    // The sheet closes after this apply (OK rather than Apply).
    virtual bool IsCloseAfterApply() const = 0;
    virtual void SetChangedUDPPort(std::uint16_t port) = 0;

    // The connection: the one code the host waits for, and one command.
    virtual bool SetAnswersInterestedIn(const std::set<int>& codes) = 0;
    virtual bool Send(const std::string& command) = 0;

    // A plain message box (OK); a question (Yes/No, No the default) answering true for Yes.
    virtual void ShowMessage(const std::wstring& message) = 0;
    virtual bool AskYesNo(const std::wstring& question) = 0;
    // A failed check of the program's own logic.
    virtual void ReportFailedCheck(const std::wstring& what) = 0;

    // The page is not modified any more (all changes applied).
    virtual void SetNotModified() = 0;
    // Ends the apply: the sheet's OnApplyFinished.
    virtual void EndApply(bool succeeded) = 0;
};

// The connection of the page's apply ended (CThreadDeployAgentTCPCommunication::
// m_stcuiConnectionIsClosed): a running apply ends as failed instead of waiting for ever.
void EndDeployAgentApplyOnClosedConnection(CPropPageDeployAgentConfigure& page);

class CDeployAgentApplySequence
{
public:
    using EModifications = CPropPageDeployAgentConfigure::EModifications;
    using SAnswerBase = CThreadDeployAgentTCPCommunication::SAnswerBase;

    // applied: where the kinds the agent confirmed are kept between answers.
    CDeployAgentApplySequence(IDeployAgentApplyHost& host, std::vector<EModifications>& applied)
        : m_host(host), m_applied(applied)
    {
    }

    // A sequence made for one answer: the kind whose answer code that is becomes the awaited
    // one (each kind has a code of its own; the connection passes only the awaited code).
    void ResumeAwaiting(std::uint32_t answerCode);

    // One answer of the agent's connection (the caller deletes it). An answer with user data
    // other than 0 is ignored.
    void OnAnswer(const SAnswerBase& answer);
    // Sends the next queued change, or ends the apply: failed when the last step failed,
    // succeeded when nothing is left.
    void SendNextModification(bool lastSucceeded);
    // The connection of a running apply ended: the apply ends as failed, with what was applied
    // before.
    void OnConnectionClosed();

    // The kind whose answer is awaited; eModNone when none.
    EModifications GetAwaited() const { return m_awaited; }

    // The kind's command with its value from the host; empty when it cannot be built.
    std::string BuildCommand(EModifications kind);

    // The answer code that confirms a kind (206 for the addition); 0 for an invalid kind.
    static int AnswerCodeOf(EModifications kind);
    // The setting's name in the failure report.
    static std::wstring NameOf(EModifications kind);
    // "\n\nApplied before: " and the names, or empty when none was.
    static std::wstring AppliedReport(const std::vector<EModifications>& applied);

private:
    // Queues every change in the order they are sent.
    void QueueModifications();
    // Handles one result; true when the step succeeded.
    bool HandleResult(const SAnswerBase& answer);
    bool HandleServerAdded(int value);
    bool HandleServerRemoved(int value);
    // The failure message with the changes confirmed before it.
    void Fail(const std::wstring& message);
    std::wstring PendingServerName(bool removal) const;

    IDeployAgentApplyHost& m_host;
    std::vector<EModifications>& m_applied;
    EModifications m_awaited = CPropPageDeployAgentConfigure::eModNone;
};
