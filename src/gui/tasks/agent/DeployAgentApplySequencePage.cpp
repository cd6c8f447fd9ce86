// The configuration page's side of the apply sequence: the page, its sheet and the sheet's
// other pages as the sequence's host, and the page's answer handler.

#include "base/deploy/connection/DeployAgentTCPCommunication.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/KezDebug.h"
#include "gui/tasks/agent/DeployAgentApplySequence.h"
#include "gui/tasks/agent/PropPageDeployAgentHA.h"
#include "gui/tasks/agent/PropPageDeployAgentStatistics.h"
#include "gui/tasks/agent/PropSheetDeployAgent.h"

#include <map>
#include <memory>
#include <vector>

namespace {

using CPage = CPropPageDeployAgentConfigure;
using EMod = CPage::EModifications;

// The kinds each page's running apply had confirmed, kept from one answer to the next (UI
// thread only); an apply's entry goes when it ends.
std::map<const CPage*, std::vector<EMod>>& AppliedByPage()
{
    // A function-local static, so the map exists from its first use. A std::map keeps its elements
    // in place when others are added or erased, so the vector reference that a sequence holds
    // stays valid until this page's own entry is erased.
    static std::map<const CPage*, std::vector<EMod>> s_applied;
    return s_applied;
}

// The configuration page, its sheet and the sheet's other pages as the sequence's host.
class CConfigurePageApplyHost final : public IDeployAgentApplyHost
{
public:
    // Holds references only and is built on the stack for a single message, so it must not outlive
    // the call that made it. What has to survive until the next answer belongs in AppliedByPage or
    // in the page itself.
    CConfigurePageApplyHost(CPage& page, CPropSheetDeployAgent& sheet) : m_page(page), m_sheet(sheet) {}

    const SDeployAgentConfiguration& GetCurrentConfiguration() const override
    {
        return m_page.GetCurrentConfiguration();
    }
    const SDeployAgentConfiguration& GetEditedConfiguration() const override { return m_page.GetEditedConfiguration(); }
    bool IsModificationPending(EModifications kind) const override { return m_page.IsModificationPending(kind); }
    void OnModificationConfirmed(EModifications kind) override { m_page.OnModificationConfirmed(kind); }
    CPage::ModificationQueue& GetModificationQueue() override { return m_page.GetModificationQueue(); }

    // The two mode getters below dereference the page without a test of their own, so they may be
    // called only after this has answered true.
    bool HasHAPage() const override { return m_sheet.GetHAPage() != nullptr; }
    std::uint32_t GetLoadedHAMode() const override { return m_sheet.GetHAPage()->GetLoadedHAMode(); }
    std::uint32_t GetEditedHAMode() const override { return m_sheet.GetHAPage()->GetEditedHAMode(); }
    bool GetHAPartner(SHAPartner& partner) override
    {
        return m_sheet.GetHAPage() != nullptr && m_sheet.GetHAPage()->GetHAPartner(partner);
    }
    void OnHAModificationApplied() override
    {
        if (CPropPageDeployAgentHA* page = m_sheet.GetHAPage())
            page->OnHAModificationApplied();
    }

    const SDeployAgentServer* GetPendingScheduleServerToAdd() const override
    {
        return m_sheet.GetPendingScheduleServerToAdd();
    }
    const SDeployAgentServer* GetPendingScheduleServerToRemove() const override
    {
        return m_sheet.GetPendingScheduleServerToRemove();
    }
    bool IsForcedRemoveOfScheduleServer() const override { return m_sheet.IsForcedRemoveOfScheduleServer(); }
    void SetForcedRemoveOfScheduleServer(bool forced) override
    {
        // Setting and clearing take different paths: the sheet forces the removal, while clearing
        // goes straight to the statistics page. Without that page there is nothing to clear.
        if (forced)
            m_sheet.ForceRemoveOfScheduleServer();
        else if (CPropPageDeployAgentStatistics* page = m_sheet.GetStatisticsPage())
            page->SetForcedRemove(false);
    }
    void OnScheduleServerAdded() override
    {
        if (CPropPageDeployAgentStatistics* page = m_sheet.GetStatisticsPage())
            page->OnScheduleServerAdded();
    }
    void OnScheduleServerRemoved() override
    {
        if (CPropPageDeployAgentStatistics* page = m_sheet.GetStatisticsPage())
            page->OnScheduleServerRemoved();
    }
    std::wstring GetServerDisplayName(const SDeployAgentServer& server) const override
    {
        return CPropPageDeployAgentStatistics::DisplayName(server);
    }

    bool IsCloseAfterApply() const override { return m_sheet.IsCloseAfterApply(); }
    void SetChangedUDPPort(std::uint16_t port) override { m_sheet.SetChangedUDPPort(port); }

    bool SetAnswersInterestedIn(const std::set<int>& codes) override
    {
        // Answers are delivered to the page's window, so the agent address and the window handle
        // together name the registration whose codes are set here. Send below needs the address
        // alone.
        return Manager().SetAnswersInterestedIn(m_sheet.GetAgentAddress(), m_page.GetSafeHwnd(), codes);
    }
    bool Send(const std::string& command) override
    {
        return Manager().Send(m_sheet.GetAgentAddress(), command, CDeployAgentTCPCommunicationManager::kSendTimeoutMs);
    }

    void ShowMessage(const std::wstring& message) override { AfxMessageBox(message.c_str(), MB_OK); }
    bool AskYesNo(const std::wstring& question) override
    {
        return AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    }
    void ReportFailedCheck(const std::wstring& what) override
    {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, what.c_str(), true);
    }

    void SetNotModified() override { m_page.SetModified(FALSE); }
    void EndApply(bool succeeded) override
    {
        // The entry goes before the page and the sheet hear of the end, so a later apply starts
        // with an empty list. The sequence's list of applied kinds refers to this very vector, so
        // the sequence must not touch it once EndApply was called.
        AppliedByPage().erase(&m_page);
        m_page.EndApply(succeeded);
    }

private:
    static CDeployAgentTCPCommunicationManager& Manager()
    {
        return CDeployAgentTCPCommunication::Instance()->GetManager();
    }

    CPage& m_page;
    CPropSheetDeployAgent& m_sheet;
};

} // namespace

LRESULT CPropPageDeployAgentConfigure::OnHasReceivedAnswerFromDeployAgent(WPARAM wParam, LPARAM)
{
    // Ownership is taken before any test, so the early return below frees the payload too. A null
    // payload passes through the dynamic_cast as null and is dropped there.
    std::unique_ptr<CDynamicCastEnabler> payload(reinterpret_cast<CDynamicCastEnabler*>(wParam));
    const auto* answer = dynamic_cast<const CThreadDeployAgentTCPCommunication::SAnswerBase*>(payload.get());
    if (answer == nullptr || answer->m_ui64UserData != 0 || GetTypedSheet() == nullptr)
        return 0;
    CConfigurePageApplyHost host(*this, *GetTypedSheet());
    // The index operator creates an empty list at the page's first answer and finds the same list
    // again at later ones. The entry's presence is also what marks an apply as running.
    CDeployAgentApplySequence sequence(host, AppliedByPage()[this]);
    // The sequence object lives for this one message and starts with no awaited kind. The kind
    // must be restored from the answer's code before OnAnswer looks at it.
    sequence.ResumeAwaiting(answer->m_uiCode);
    sequence.OnAnswer(*answer);
    return 0;
}

void CPropPageDeployAgentConfigure::SendNextModification(bool bLastSucceeded)
{
    if (GetTypedSheet() == nullptr)
        return;
    CConfigurePageApplyHost host(*this, *GetTypedSheet());
    CDeployAgentApplySequence(host, AppliedByPage()[this]).SendNextModification(bLastSucceeded);
}

void EndDeployAgentApplyOnClosedConnection(CPropPageDeployAgentConfigure& page)
{
    // Uses find, not the index operator: indexing would create an entry and make a page without a
    // running apply look like one with it.
    const auto running = AppliedByPage().find(&page);
    if (running == AppliedByPage().end() || page.GetTypedSheet() == nullptr)
        return;
    // Ending the apply erases the entry that the iterator points to, so the iterator must not be
    // used after the call below.
    CConfigurePageApplyHost host(page, *page.GetTypedSheet());
    CDeployAgentApplySequence(host, running->second).OnConnectionClosed();
}
