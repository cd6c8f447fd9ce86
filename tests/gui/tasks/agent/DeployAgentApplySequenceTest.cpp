// The agent sheet's apply sequence against a qzagent process: every setter in its order, the
// partnership and the server changes, a setter that fails in the middle and a connection that
// ends; and the answers' messages, fed directly. The agent is KEZ_QZAGENT_BINARY.

#include "gui/tasks/agent/DeployAgentApplySequence.h"
#include "base/deploy/connection/DeployAgentTCPCommunicationManager.h"
#include "base/deploy/protocol/DeployAgentCommands.h"
#include "base/deploy/protocol/DeployAgentResults.h"
#include "base/deploy/protocol/TCPCommandInterpreterApplication.h"
#include "base/deploy/support/WaitingWindowTarget.h"
#include "tools/QzAgentProcess.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using kez::test::TestWindow;
using kez::test::agent::AgentConnection;
using kez::test::agent::AgentProcess;
using CPage = CPropPageDeployAgentConfigure;
using EMod = CPage::EModifications;
using CThread = CThreadDeployAgentTCPCommunication;

// The configuration page and the other pages as the sequence sees them, over a real
// connection to the agent.
class FakeHost : public IDeployAgentApplyHost
{
public:
    // The manager may be null, as in the tests that feed answers directly. Sending and registering
    // for answers then return false, and the rest of the host works as usual.
    FakeHost(CDeployAgentTCPCommunicationManager* manager, ACE_INET_Addr address, HWND hwnd)
        : m_manager(manager), m_address(address), m_hwnd(hwnd)
    {
    }

    const SDeployAgentConfiguration& GetCurrentConfiguration() const override { return current; }
    const SDeployAgentConfiguration& GetEditedConfiguration() const override { return edited; }
    // A kind is pending when taking over its edited value would change the current configuration.
    // With current port 19401 and edited port 19403 the copy differs and the port is pending;
    // after confirmation both are equal and it no longer is. Kinds that have no field in Confirm,
    // such as the server changes, are not reported as pending here.
    bool IsModificationPending(EModifications kind) const override
    {
        SDeployAgentConfiguration copy = current;
        Confirm(copy, kind);
        return !(copy == current);
    }
    // Taking the edited value into current is what ends the pending state of the kind. The list
    // keeps the order of the confirmations, which the failure test compares.
    void OnModificationConfirmed(EModifications kind) override
    {
        Confirm(current, kind);
        confirmed.push_back(kind);
    }
    CPage::ModificationQueue& GetModificationQueue() override { return queue; }

    bool HasHAPage() const override { return true; }
    std::uint32_t GetLoadedHAMode() const override { return loadedHAMode; }
    std::uint32_t GetEditedHAMode() const override { return editedHAMode; }
    bool GetHAPartner(SHAPartner& out) override
    {
        out = partner;
        return true;
    }
    // Making the loaded mode equal to the edited one leaves no partnership change for the next
    // apply. The counter shows whether this happened more than once.
    void OnHAModificationApplied() override
    {
        loadedHAMode = editedHAMode;
        ++haApplied;
    }

    // The pointer leads into the optional and is valid only until OnScheduleServerAdded resets it.
    // A caller that still needs the server's name for a message has to build it before that.
    const SDeployAgentServer* GetPendingScheduleServerToAdd() const override { return toAdd ? &*toAdd : nullptr; }
    const SDeployAgentServer* GetPendingScheduleServerToRemove() const override
    {
        return toRemove ? &*toRemove : nullptr;
    }
    // The flag counts only together with a server to remove, so one left over from an earlier
    // removal has no effect by itself.
    bool IsForcedRemoveOfScheduleServer() const override { return toRemove.has_value() && forced; }
    void SetForcedRemoveOfScheduleServer(bool value) override { forced = value; }
    void OnScheduleServerAdded() override { toAdd.reset(); }
    void OnScheduleServerRemoved() override { toRemove.reset(); }
    // Gives names such as Main@NS1, the form the expected messages quote.
    std::wstring GetServerDisplayName(const SDeployAgentServer& server) const override
    {
        return server.serverName + L"@" + server.namingServiceHost;
    }

    bool IsCloseAfterApply() const override { return closeAfterApply; }
    void SetChangedUDPPort(std::uint16_t port) override { changedUDPPort = port; }

    // Notes the smallest awaited code, as a set is sorted, and does so before the manager is
    // asked, so a failed registration is noted too. The set must not be empty, because its first
    // element is read without a check.
    bool SetAnswersInterestedIn(const std::set<int>& codes) override
    {
        awaitedCodes.push_back(*codes.begin());
        return m_manager != nullptr && m_manager->SetAnswersInterestedIn(m_address, m_hwnd, codes);
    }
    bool Send(const std::string& command) override
    {
        return m_manager != nullptr &&
               m_manager->Send(m_address, command, CDeployAgentTCPCommunicationManager::kSendTimeoutMs);
    }

    void ShowMessage(const std::wstring& message) override { messages.push_back(message); }
    // Questions go into the same list as messages, so a test sees both in the order they came. The
    // reply is whatever answerYes holds.
    bool AskYesNo(const std::wstring& question) override
    {
        messages.push_back(question);
        return answerYes;
    }
    void ReportFailedCheck(const std::wstring& what) override { failedChecks.push_back(what); }
    void SetNotModified() override { notModified = true; }
    void EndApply(bool succeeded) override { ended = succeeded; }

    // The edited value of the kind becomes config's.
    void Confirm(SDeployAgentConfiguration& config, EModifications kind) const
    {
        switch (kind) {
        case CPage::eModEventLogLevel:
            config.eventLogLevel = edited.eventLogLevel;
            break;
        case CPage::eModJournalLogLevel:
            config.journalLogLevel = edited.journalLogLevel;
            break;
        case CPage::eModLoggingServer:
            config.loggingServer = edited.loggingServer;
            break;
        case CPage::eModDataDirectory:
            config.dataDirectory = edited.dataDirectory;
            break;
        case CPage::eModDefaultOpenServerTimeoutInMs:
            config.defaultOpenServerTimeoutInMs = edited.defaultOpenServerTimeoutInMs;
            break;
        case CPage::eModDefaultGlobalTimeoutInMs:
            config.defaultGlobalTimeoutInMs = edited.defaultGlobalTimeoutInMs;
            break;
        case CPage::eModTimeoutInMsForFailover:
            config.timeoutInMsForFailover = edited.timeoutInMsForFailover;
            break;
        case CPage::eModNoOfReconnectTries:
            config.noOfReconnectTries = edited.noOfReconnectTries;
            break;
        case CPage::eModSleepInMsBetweenReconnectTries:
            config.sleepInMsBetweenReconnectTries = edited.sleepInMsBetweenReconnectTries;
            break;
        case CPage::eModDeletionWarningPercent:
            config.deletionWarningPercent = edited.deletionWarningPercent;
            break;
        case CPage::eModDeletionWarningMaxFiles:
            config.deletionWarningMaxFiles = edited.deletionWarningMaxFiles;
            break;
        case CPage::eModOriginalDDCBehaviour:
            config.originalDDCBehaviour = edited.originalDDCBehaviour;
            break;
        case CPage::eModOverwriteFilesIfNewer:
            config.overwriteFilesIfNewer = edited.overwriteFilesIfNewer;
            break;
        case CPage::eModPortTCP:
            config.portTCP = edited.portTCP;
            break;
        case CPage::eModPortUDP:
            config.portUDP = edited.portUDP;
            break;
        case CPage::eModBufferMultiplier:
            config.bufferMultiplier = edited.bufferMultiplier;
            break;
        // Partnership and server kinds have no value in the configuration and leave it as it is;
        // the host handles them through their own callbacks.
        default:
            break;
        }
    }

    // The page's configurations hold time-outs in seconds.
    SDeployAgentConfiguration current = Seconds(SDeployAgentConfiguration());
    // Starts equal to current, so nothing is pending until a test edits a field. This relies on
    // current being declared first, since members are initialised in the order of their
    // declaration.
    SDeployAgentConfiguration edited = current;
    CPage::ModificationQueue queue;
    std::uint32_t loadedHAMode = 0;
    std::uint32_t editedHAMode = 0;
    SHAPartner partner;
    int haApplied = 0;
    std::optional<SDeployAgentServer> toAdd;
    std::optional<SDeployAgentServer> toRemove;
    bool forced = false;
    bool closeAfterApply = false;
    bool answerYes = false;
    std::uint16_t changedUDPPort = 0;
    std::vector<int> awaitedCodes;
    std::vector<EMod> confirmed;
    std::vector<std::wstring> messages;
    std::vector<std::wstring> failedChecks;
    bool notModified = false;
    // Empty while an apply runs, then true or false for its result. Apply waits on exactly this,
    // so a sequence that never calls EndApply would keep the loop waiting for more answers.
    std::optional<bool> ended;

    // Works on its own copy and divides four values in place. The division is whole-number, so a
    // time-out of 20000 becomes 20 and a remainder below 1000 would be lost.
    static SDeployAgentConfiguration Seconds(SDeployAgentConfiguration config)
    {
        for (std::uint32_t* value : {&config.sleepInMsBetweenReconnectTries, &config.timeoutInMsForFailover,
                                     &config.defaultGlobalTimeoutInMs, &config.defaultOpenServerTimeoutInMs})
            *value /= 1000;
        return config;
    }

private:
    // The host borrows the manager and does not delete it; whoever creates the host must keep the
    // manager alive for as long.
    CDeployAgentTCPCommunicationManager* m_manager;
    ACE_INET_Addr m_address;
    HWND m_hwnd;
};

// The agent, a console window registered with its connection and the host over both.
class ApplySequenceTest : public testing::Test
{
protected:
    // Returns an assertion result instead of a bool, so ASSERT_TRUE at the call prints the agent's
    // own error text. The extra arguments are handed to the agent's start, for example to make it
    // fail at a chosen command.
    testing::AssertionResult Start(const std::vector<std::string>& extra = {})
    {
        if (!agent.Start(extra))
            return testing::AssertionFailure() << "the agent did not start: " << agent.ErrorText();
        // The port is known only once the agent runs, so the address, and the host that keeps a
        // copy of it, can't be made any earlier.
        address = ACE_INET_Addr(agent.TcpPort(), "127.0.0.1");
        host = std::make_unique<FakeHost>(&manager, address, window.Handle());
        // The agent starts with the page's current configuration.
        host->current.dataDirectory = L"/srv/agent";
        // Copied after the folder was set. Otherwise the data directory would differ from the
        // start and every apply would send it.
        host->edited = host->current;
        return testing::AssertionSuccess();
    }

    // Registers as the page does and feeds every answer to a sequence made for it, as the
    // page's handler does, until the apply ended or the connection closed.
    void Apply()
    {
        // A result left from an earlier apply would end the loop before its first round.
        host->ended.reset();
        // Drops messages still waiting from before, so that they are not taken for answers of this
        // apply.
        window.Target().Discard();
        // Nothing is sent from here. After registering, the handshake's answer arrives first and
        // the sequence goes on from it, each answer leading to the next command.
        ASSERT_TRUE(manager.Register(address, L"Agent1", window.Handle(), {}, 0));
        while (!host->ended.has_value()) {
            ASSERT_TRUE(window.Target().WaitFor(1)) << "no answer";
            for (const MSG& msg : window.Target().Take()) {
                if (msg.message == CThread::m_stcuiConnectionIsClosed) {
                    // This message brings no answer object, so it is dealt with before wParam is
                    // looked at. The sequence then has to end the apply, which also stops the
                    // loop.
                    CDeployAgentApplySequence(*host, applied).OnConnectionClosed();
                    continue;
                }
                ASSERT_EQ(msg.message, CThread::m_stcuiHasReceivedAnswer);
                // wParam holds the address of an answer that now belongs to the receiver, hence
                // the unique pointer. An integer can't be cast dynamically, so it is first turned
                // into the polymorphic base and then checked to be an answer.
                std::unique_ptr<CThread::SAnswerBase> answer(
                    dynamic_cast<CThread::SAnswerBase*>(reinterpret_cast<CDynamicCastEnabler*>(msg.wParam)));
                ASSERT_NE(answer, nullptr);
                // A new sequence is made for each answer, so nothing may be kept in the sequence
                // itself. The progress lives in the host and in applied, and the answer's code
                // tells which modification was being waited for.
                CDeployAgentApplySequence sequence(*host, applied);
                sequence.ResumeAwaiting(answer->m_uiCode);
                sequence.OnAnswer(*answer);
            }
        }
        // Undoes the registration so that the next Apply can register the same window again and
        // receive a new handshake.
        manager.UnRegister(address, window.Handle());
    }

    // Asks the agent over a connection of its own, so the checks see what the agent really holds
    // and not what the host believes was applied. Time-outs come back in milliseconds here.
    std::optional<SDeployAgentConfiguration> AgentConfiguration()
    {
        AgentConnection console;
        if (!agent.Open(console))
            return std::nullopt;
        CVTCPCommandInterpreterApplication interpreter;
        const std::optional<std::string> line = console.Ask(BuildCommandWithoutFields(eCommand418));
        if (!line || interpreter.Interpret(*line) != 418)
            return std::nullopt;
        const auto* config = interpreter.GetValue<SDeployAgentConfiguration>(0);
        // The configuration belongs to the local interpreter, so it is copied out before the
        // interpreter goes; a returned pointer would dangle.
        return config ? std::optional<SDeployAgentConfiguration>(*config) : std::nullopt;
    }

    // Returns the reply as the raw line. "404 0" is the reply of an agent that has no server in
    // its list.
    std::optional<std::string> AgentServers()
    {
        AgentConnection console;
        if (!agent.Open(console))
            return std::nullopt;
        return console.Ask(BuildCommandWithoutFields(eCommand404));
    }

    // Members are destroyed in reverse order, so the host goes first, then the window and the
    // manager it refers to, and the agent process last.
    AgentProcess agent;
    CDeployAgentTCPCommunicationManager manager;
    TestWindow window;
    ACE_INET_Addr address;
    std::unique_ptr<FakeHost> host;
    // Handed to each short-lived sequence, so the list of what was applied survives from one
    // answer to the next and can be named when a later step fails.
    std::vector<EMod> applied;
};

// Changes all sixteen values of the configuration, the partnership and the server list at once, so
// the list of awaited codes shows the complete order. A second apply then undoes the partnership
// and the server.
TEST_F(ApplySequenceTest, SendsEverySetterInOrderThenThePartnershipAndTheServers)
{
    ASSERT_TRUE(Start());
    SDeployAgentConfiguration& edited = host->edited;
    edited.eventLogLevel = 0;
    edited.journalLogLevel = 0;
    edited.loggingServer = {L"Log", L"NS1", 80, 1};
    edited.dataDirectory = L"/srv/other";
    edited.noOfReconnectTries = 4;
    // The page counts in seconds, so 20 has to reach the agent as 20000, which is checked further
    // down.
    edited.sleepInMsBetweenReconnectTries = 20;
    edited.timeoutInMsForFailover = 16;
    edited.defaultGlobalTimeoutInMs = 31;
    edited.defaultOpenServerTimeoutInMs = 17;
    edited.deletionWarningPercent = 15;
    edited.deletionWarningMaxFiles = 500;
    edited.originalDDCBehaviour = true;
    edited.overwriteFilesIfNewer = false;
    edited.bufferMultiplier = 42;
    edited.portTCP = 19403;
    edited.portUDP = 19402;
    // The loaded mode is 0, and the difference to 1 is what asks for the partnership.
    host->editedHAMode = 1;
    host->partner = SHAPartner(L"partner", 19395, L"127.0.0.9");
    host->toAdd = SDeployAgentServer{L"Main", L"NS1", 80, 1};

    Apply();
    EXPECT_EQ(host->ended, std::optional<bool>(true));
    EXPECT_EQ(host->messages, std::vector<std::wstring>());
    // The first sixteen codes belong to the configuration's setters, ending with 200 and 201 for
    // the two ports. 227 for the partnership and 206 for the added server follow, so both are
    // exchanged after the whole configuration.
    EXPECT_EQ(host->awaitedCodes, std::vector<int>({202, 203, 215, 216, 218, 219, 204, 230, 231, 222, 223, 229, 232,
                                                    233, 200, 201, 227, 206}));
    // Each confirmed kind was copied into current, so a setter that was skipped or not confirmed
    // would leave a difference here.
    EXPECT_EQ(host->current, host->edited);
    EXPECT_EQ(host->changedUDPPort, 19402);
    EXPECT_EQ(host->haApplied, 1);
    EXPECT_FALSE(host->toAdd.has_value());
    EXPECT_TRUE(host->notModified);

    const auto config = AgentConfiguration();
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->sleepInMsBetweenReconnectTries, 20000u);
    EXPECT_EQ(config->timeoutInMsForFailover, 16000u);
    EXPECT_EQ(config->defaultGlobalTimeoutInMs, 31000u);
    EXPECT_EQ(config->defaultOpenServerTimeoutInMs, 17000u);
    EXPECT_EQ(config->dataDirectory, L"/srv/other");
    EXPECT_EQ(config->loggingServer, (SDeployAgentServer{L"Log", L"NS1", 80, 1}));
    EXPECT_EQ(config->deletionWarningPercent, 15);
    EXPECT_EQ(config->bufferMultiplier, 42u);
    EXPECT_EQ(config->portTCP, 19403u);
    // The agent reports the partner in capitals, though it was given as "partner".
    EXPECT_EQ(config->haPartner, L"PARTNER");
    EXPECT_NE(AgentServers(), std::optional<std::string>("404 0"));

    // The next apply dissolves the partnership and removes the server again.
    host->editedHAMode = 0;
    // The first apply left the loaded mode at 1, so the edited 0 now means dissolving. Together
    // with this server the apply needs just 228 and then 226, as no setting has changed since.
    host->toRemove = SDeployAgentServer{L"Main", L"NS1", 80, 1};
    // The codes add up over several applies and have to be emptied to see those of the second one
    // alone.
    host->awaitedCodes.clear();
    Apply();
    EXPECT_EQ(host->ended, std::optional<bool>(true));
    EXPECT_EQ(host->awaitedCodes, std::vector<int>({228, 226}));
    EXPECT_FALSE(host->toRemove.has_value());
    EXPECT_EQ(AgentConfiguration()->haPartner, L"");
    EXPECT_EQ(AgentServers(), std::optional<std::string>("404 0"));
    EXPECT_EQ(agent.Stop(), 0);
}

TEST_F(ApplySequenceTest, WithoutChangesOnlyTheHandshakeIsExchanged)
{
    ASSERT_TRUE(Start());
    Apply();
    EXPECT_EQ(host->ended, std::optional<bool>(true));
    // The handshake is no entry in this list, because it comes from registering and not from a
    // command the sequence sends.
    EXPECT_TRUE(host->awaitedCodes.empty());
    EXPECT_TRUE(host->notModified);
    EXPECT_EQ(agent.Stop(), 0);
}

// The refused folder lies between settings that are sent earlier and later. Those before it stay
// applied and are named in the message; those after it are not sent and stay pending. Nothing is
// rolled back.
TEST_F(ApplySequenceTest, AFailedSetterStopsWithTheAnswerAndWhatWasAppliedBefore)
{
    ASSERT_TRUE(Start());
    // The agent cannot store a folder with '=' in its file and refuses it.
    host->edited.eventLogLevel = 0;
    host->edited.journalLogLevel = 0;
    host->edited.dataDirectory = L"/srv/a=b";
    host->edited.noOfReconnectTries = 4;
    host->edited.portTCP = 19403;
    Apply();
    EXPECT_EQ(host->ended, std::optional<bool>(false));
    EXPECT_EQ(host->messages,
              std::vector<std::wstring>({L"Failed to set 'DataDirectory'\n\nApplied before: 'EventLogLevel', "
                                         L"'JournalLogLevel'."}));
    EXPECT_EQ(host->confirmed, std::vector<EMod>({CPage::eModEventLogLevel, CPage::eModJournalLogLevel}));
    EXPECT_TRUE(host->IsModificationPending(CPage::eModDataDirectory));
    EXPECT_TRUE(host->IsModificationPending(CPage::eModNoOfReconnectTries));
    EXPECT_TRUE(host->IsModificationPending(CPage::eModPortTCP));
    // Changes are still open after a failure, so the sheet must stay marked as modified.
    EXPECT_FALSE(host->notModified);
    const auto config = AgentConfiguration();
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->eventLogLevel, 0u);
    EXPECT_EQ(config->dataDirectory, L"/srv/agent");
    // The agent still has its 10 attempts and not the edited 4, which shows that the setter after
    // the refused one did not reach it.
    EXPECT_EQ(config->noOfReconnectTries, 10u);
    EXPECT_EQ(agent.Stop(), 0);
}

TEST_F(ApplySequenceTest, AConnectionClosedByTheAgentEndsTheApplyWithWhatWasApplied)
{
    // The agent closes the connection instead of answering the reconnect attempts.
    ASSERT_TRUE(Start({"--faults", "218=close"}));
    host->edited.eventLogLevel = 0;
    host->edited.noOfReconnectTries = 4;
    // Its setter, 233, comes after 218 in the sequence and is therefore still pending when the
    // connection ends.
    host->edited.bufferMultiplier = 42;
    Apply();
    EXPECT_EQ(host->ended, std::optional<bool>(false));
    EXPECT_EQ(host->messages, std::vector<std::wstring>({L"Failed to communicate with the deploy agent!\n\nReason: "
                                                         L"The connection was closed!\n\nApplied before: "
                                                         L"'EventLogLevel'."}));
    EXPECT_TRUE(host->IsModificationPending(CPage::eModBufferMultiplier));
    EXPECT_EQ(agent.Stop(), 0);
}

// The answers' handling without an agent: each answer is fed as the connection posts it.
class ApplySequenceAnswerTest : public testing::Test
{
protected:
    // Code and result type are given separately, so a test can also feed a type that does not fit
    // its code. The value is cast without a check, which allows numbers the enumeration does not
    // name. User data 0 marks the answer as meant for this sequence.
    template <class E> void Feed(EMod awaited, int code, int value, std::uint64_t userData = 0)
    {
        CThread::SAnswer<E> answer(static_cast<std::uint32_t>(code), userData, static_cast<E>(value));
        CDeployAgentApplySequence sequence(host, applied);
        sequence.ResumeAwaiting(static_cast<std::uint32_t>(code));
        // Checks on the way that the code alone leads back to the expected kind, which the
        // handling of every answer builds on.
        EXPECT_EQ(sequence.GetAwaited(), awaited);
        sequence.OnAnswer(answer);
    }

    FakeHost host{nullptr, ACE_INET_Addr(), nullptr};
    std::vector<EMod> applied;
};

TEST_F(ApplySequenceAnswerTest, ServerAnswersTellTheirReason)
{
    // Its display name is Main@NS1, which the expected messages contain.
    const SDeployAgentServer main{L"Main", L"NS1", 80, 1};
    const std::wstring advice =
        L"\nIt is recommended, that you now do close the properties of this deploy agent and to reopen it again\n"
        L"in about 2 minutes to see the actual Kez Quozens in use.";
    struct SCase
    {
        int code;
        int value;
        bool closeAfterApply;
        std::optional<bool> ended;
        std::wstring message;
    };
    const std::wstring reservation = L"The Kez Quozen 'Main@NS1'\nwas added with reservation.\n\nNote:\nThe deploy "
                                     L"agent may remove it again\nif there are no tasks running on it.";
    // Equal numbers mean different things for the two codes: 3 is an addition with reservation and
    // ends in success, but for a removal it means a running task and ends in failure. The advice
    // to reopen the sheet is added only when it stays open after the apply. The unknown 9 gets the
    // text for an unclear reason.
    const std::vector<SCase> cases = {
        {206, 0, false, true, L""},
        {206, 3, false, true, reservation + advice},
        {206, 3, true, true, reservation},
        {206, 1, false, false, L"Failed to add Kez Quozen 'Main@NS1'\nbecause it is already used."},
        {206, 9, false, false, L"Failed to add Kez Quozen 'Main@NS1'\nbecause of an unclear reason."},
        {226, 3, false, false,
         L"Failed to remove Kez Quozen 'Main@NS1'\nbecause there is at least one task running "
         L"on it."},
        {226, 1, true, false,
         L"Failed to remove Kez Quozen 'Main@NS1' because it is not in use (anymore).\n\nNote:\nA "
         L"deploy agent may remove a Kez Quozens by itself\nif there are no tasks running on it."},
    };
    for (const SCase& entry : cases) {
        // Entries left from an earlier case could add an "Applied before" part to the next failure
        // and spoil the exact comparison.
        applied.clear();
        host.messages.clear();
        host.ended.reset();
        // Both servers are set anew for each case, since a successful addition empties the one to
        // add and the messages need its name.
        host.toAdd = main;
        host.toRemove = main;
        host.closeAfterApply = entry.closeAfterApply;
        if (entry.code == 206)
            Feed<EAddScheduleServerError>(CPage::eModAddScheduleServer, 206, entry.value);
        else
            Feed<ERemoveScheduleServerError>(CPage::eModRemoveScheduleServer, 226, entry.value);
        EXPECT_EQ(host.ended, entry.ended) << entry.code << " " << entry.value;
        EXPECT_EQ(host.messages.empty() ? std::wstring() : host.messages.front(), entry.message)
            << entry.code << " " << entry.value;
    }
}

TEST_F(ApplySequenceAnswerTest, AnUncheckableRemovalAsksToForceOnceThenReports)
{
    const std::wstring failure = L"Failed to remove Kez Quozen 'Main@NS1'\nbecause it cannot be reached by the deploy "
                                 L"agent at the moment\nto see if tasks are running on it.";
    host.toRemove = SDeployAgentServer{L"Main", L"NS1", 80, 1};
    host.answerYes = true;
    Feed<ERemoveScheduleServerError>(CPage::eModRemoveScheduleServer, 226, 5);
    EXPECT_EQ(host.ended, std::optional<bool>(false));
    // Yes sets the flag for a later forced removal; this apply itself still ends without success.
    EXPECT_TRUE(host.forced);
    // Reason and question come in a single box: the text starts with the failure and goes on to
    // ask.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].substr(0, failure.size()), failure);
    EXPECT_NE(host.messages[0].find(L"Do you really want to remove this Kez Quozen?"), std::wstring::npos);

    // The forced removal answered alike: the message alone, the flag cleared.
    CDeployAgentApplySequence sequence(host, applied);
    // The first 1 ends the quoted server, whose last value it is, and the 1 after the quote is the
    // force flag that the answer Yes has set.
    EXPECT_NE(sequence.BuildCommand(CPage::eModRemoveScheduleServer).find(",1\",1"), std::string::npos);
    host.messages.clear();
    Feed<ERemoveScheduleServerError>(CPage::eModRemoveScheduleServer, 226, 5);
    // answerYes is still true, yet only the plain failure is shown. A removal that was already
    // forced does not ask again, which keeps the user out of an endless round of questions.
    EXPECT_EQ(host.messages, std::vector<std::wstring>({failure}));
    EXPECT_FALSE(host.forced);
}

TEST_F(ApplySequenceAnswerTest, PartnershipAndCopyBehaviourFailuresNameTheirReason)
{
    struct SCase
    {
        int code;
        int value;
        std::wstring message;
    };
    const std::vector<SCase> cases = {
        {227, 1,
         L"Failed to configure the high availibility partnership\nbecause this agent is already configured "
         L"with one."},
        {227, 7, L"Failed to configure the high availibility partnership\nbecause of an unclear reason."},
        {228, 2,
         L"Failed to dissolve the high availibility partnership\nbecause the partner could not be connected "
         L"for configuring the disconnection."},
        {229, 1,
         L"Failed to set 'Use original DDC behavior'\nbecause there is currently at least one deploy task "
         L"running on the deploy agent."},
        {232, 5,
         L"Failed to set 'Overwrite files if newer'\nbecause an undefined error occurred on the deploy agent "
         L"side."},
    };
    for (const SCase& entry : cases) {
        host.messages.clear();
        // The result type is a template argument and has to be fixed when compiling, so the code
        // from the table can't choose it without a branch for each type.
        switch (entry.code) {
        case 227:
            Feed<EHAConnectError>(CPage::eModHAConfigure, 227, entry.value);
            break;
        case 228:
            Feed<EHADisconnectError>(CPage::eModHADissolve, 228, entry.value);
            break;
        case 229:
            Feed<ESetOriginalDDCBehaviourError>(CPage::eModOriginalDDCBehaviour, 229, entry.value);
            break;
        default:
            Feed<ESetOverwriteFilesIfNewerError>(CPage::eModOverwriteFilesIfNewer, 232, entry.value);
            break;
        }
        EXPECT_EQ(host.messages, std::vector<std::wstring>({entry.message})) << entry.code;
        EXPECT_EQ(host.ended, std::optional<bool>(false));
    }
}

TEST_F(ApplySequenceAnswerTest, UnexpectedAnswersEndTheApplyWithoutAMessage)
{
    // Another listener's answer is ignored.
    Feed<ESetPortTCPError>(CPage::eModPortTCP, 200, 0, 7);
    // The answer carried user data 7 instead of 0. It must neither confirm the port nor end the
    // apply, because the sequence's own answer may still come.
    EXPECT_FALSE(host.ended.has_value());
    // An answer of another result type than its code's.
    Feed<ESetPortUDPError>(CPage::eModPortTCP, 200, 0);
    // Code 200 belongs to the TCP port but the result was of the UDP port's type. It can't be read
    // as success or as a known failure, so the apply ends as failed and confirms nothing.
    EXPECT_EQ(host.ended, std::optional<bool>(false));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.confirmed.empty());
    // A refused handshake.
    host.ended.reset();
    // Code 101 is the handshake, for which no modification is awaited, hence eModNone. A value
    // other than success ends the apply before any setter is sent.
    Feed<EValidateHandshakeError>(CPage::eModNone, 101, 1);
    EXPECT_EQ(host.messages, std::vector<std::wstring>({L"Failed to handshake the deploy agent"}));
    EXPECT_EQ(host.ended, std::optional<bool>(false));
    // An invalid kind in the queue.
    host.ended.reset();
    // The cast puts a number into the queue that the sequence has no case for. It has to report
    // the failed check and end the apply, as an apply without an end would leave the page waiting.
    host.queue.Append(static_cast<EMod>(21));
    CDeployAgentApplySequence(host, applied).SendNextModification(true);
    EXPECT_EQ(host.failedChecks, std::vector<std::wstring>({L"Invalid case value"}));
    EXPECT_EQ(host.ended, std::optional<bool>(false));
}

} // namespace
