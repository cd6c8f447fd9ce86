/*
 * Drives the configuration page through its controls and checks what it shows, stores, refuses and
 * writes. The page keeps two records: the edited one follows the controls, while the current one
 * holds the agent's values until a change is confirmed. Where the two differ, the label turns red
 * and Apply is enabled. Time-outs arrive and are saved in milliseconds but are shown and edited in
 * seconds, although the field names still end in InMs. Applying a local sheet writes the
 * configuration file, and a new UDP port can also change the search list in the options. Those
 * options are a singleton, so tests that rely on the list first set the ports they need.
 */
#include "DeployAgentSheetFixture.h"

#include "base/deploy/config/VDeployAgentConfigFile.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsAgentsDeploy.h"
#include "base/utilities/TextConversion.h"
#include "gui/shell/startup/DeployAgentConfiguration.h"

#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/ComboBoxDefs.h"

#include <algorithm>
#include <functional>

namespace kez::tasks::test {

namespace {

using Config = SDeployAgentConfiguration;

// A configuration as the agent reports it (time-outs in milliseconds) with every page
// value off its default.
Config AgentConfiguration()
{
    // Emergency pausing, the overwrite flags, the DDC flag and the logging server are not set here
    // and keep the record's defaults; tests below count on pausing being off and on there being no
    // log server.
    Config config;
    config.eventLogLevel = 0;
    // Must stay 0 as long as no logging server is set: with journal logging on and no server,
    // Apply is refused.
    config.journalLogLevel = 0;
    // Whole seconds, like the time-outs below, so the way through the page's seconds and back
    // loses nothing: 40000 is shown as 40 and saved as 40000.
    config.sleepInMsBetweenReconnectTries = 40000;
    config.noOfReconnectTries = 4;
    config.timeoutInMsForFailover = 20000;
    config.defaultGlobalTimeoutInMs = 60000;
    config.defaultOpenServerTimeoutInMs = 10000;
    config.bufferMultiplier = 2;
    config.dataDirectory = L"/srv/agent";
    config.portTCP = 20002;
    config.portUDP = 20001;
    return config;
}

} // namespace

TEST_F(DeployAgentSheetTest, ConfigurationPageShowsTheRecord)
{
    // With this version both the time-out rows and the overwrite row are enabled, as the table of
    // older agents further down shows.
    Sheet* sheet = OpenFull(Properties(LocalName(), DBVERSION(1, 4, 1, 30352, false), AgentConfiguration()),
                            Sheet::ePageConfiguration);
    ASSERT_NE(sheet, nullptr);
    Page& page = ShowConfigure(*sheet);
    // The time-outs are divided by 1000, so 10000 ms shows as 10. The buffer size is derived from
    // the multiplier at 50 KB a step: 2 gives 100.00 KB.
    const std::pair<int, std::wstring> shown[] = {
        {Page::IDC_ED_SERVER_OPEN_TIMEOUT, L"10"},
        {Page::IDC_ED_SERVER_COMMUNICATION_TIMEOUT, L"60"},
        {Page::IDC_ED_CLUSTER_FAILOVER_TIMEOUT, L"20"},
        {Page::IDC_ED_BUFFER_MULTIPLIER, L"2"},
        {Page::IDC_ST_TRANSFER_BUFFER_SIZE, L"(100.00 KB)"},
        {Page::IDC_ED_RECONNECT_TRIES, L"4"},
        {Page::IDC_ED_SLEEP_BETWEEN_RECONNECT_TRIES, L"40"},
        {Page::IDC_ED_PAUSING_PERCENTAGE, L"0"},
        {Page::IDC_ED_FOLDER, L"/srv/agent"},
        {Page::IDC_ED_PORT_TCP, L"20002"},
        {Page::IDC_ED_PORT_UDP, L"20001"},
    };
    for (const auto& [id, text] : shown)
        EXPECT_EQ(Text(page, id), text) << id;
    // Nothing differs from the agent yet; every value differs from the defaults.
    EXPECT_FALSE(IsApplyEnabled(*sheet));
    // Red means different from the agent, not from the defaults: port 20002 isn't red although the
    // default is 19393. The defaults buttons below work the other way round and are enabled
    // because their groups are off the defaults.
    EXPECT_FALSE(IsRed(page, Page::IDC_ST_PORT_TCP));
    EXPECT_TRUE(IsEnabled(page, Page::IDC_PB_TIMEOUTS_DEFAULTS));
    EXPECT_TRUE(IsEnabled(page, Page::IDC_PB_EXPERT_DEFAULTS));
    EXPECT_TRUE(IsEnabled(page, Page::IDC_PB_PORTS_DEFAULTS));
    // Emergency pausing is off: its edits are disabled; journal logging is off: no log server.
    EXPECT_FALSE(IsEnabled(page, Page::IDC_ED_PAUSING_PERCENTAGE));
    EXPECT_FALSE(IsEnabled(page, Page::IDC_CB_DEDICATED_LOG_SERVER));
    EXPECT_EQ(Page::TransferBufferSizeText(1), L"(50.00 KB)");
}

// Takes each field through three stages: a change that is stored but not yet current, a return to
// the old value that clears all marks, and the change again, this time confirmed.
TEST_F(DeployAgentSheetTest, ConfigurationFieldsAreStoredAndReadBack)
{
    struct Case
    {
        const char* name;
        int control;
        std::wstring text; // typed, or "1"/"0" for a check box
        int label;
        // Reads the field as a plain number, so that levels, ports and flags fit in one table.
        std::function<std::uint32_t(const Config&)> field;
        // In the page's units: 12 typed as the establishing time-out is stored as 12 and not as
        // 12000, because the edited record holds seconds.
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"event log", Page::IDC_CB_LOG_TO_EVENT_LOG, L"1", Page::IDC_ST_LOG_TO_EVENT_LOG,
         [](const Config& c) { return c.eventLogLevel; }, 1},
        {"journal", Page::IDC_CB_LOG_TO_JOURNAL_LOG, L"1", Page::IDC_ST_LOG_TO_JOURNAL_LOG,
         [](const Config& c) { return c.journalLogLevel; }, 1},
        {"establishing time-out", Page::IDC_ED_SERVER_OPEN_TIMEOUT, L"12", Page::IDC_ST_SERVER_OPEN_TIMEOUT,
         [](const Config& c) { return c.defaultOpenServerTimeoutInMs; }, 12},
        {"round trip time-out", Page::IDC_ED_SERVER_COMMUNICATION_TIMEOUT, L"90",
         Page::IDC_ST_SERVER_COMMUNICATION_TIMEOUT, [](const Config& c) { return c.defaultGlobalTimeoutInMs; }, 90},
        {"failover time-out", Page::IDC_ED_CLUSTER_FAILOVER_TIMEOUT, L"33", Page::IDC_ST_CLUSTER_FAILOVER_TIMEOUT,
         [](const Config& c) { return c.timeoutInMsForFailover; }, 33},
        {"buffer multiplier", Page::IDC_ED_BUFFER_MULTIPLIER, L"7", Page::IDC_ST_TRANSFER_BUFFER,
         [](const Config& c) { return c.bufferMultiplier; }, 7},
        {"reconnect attempts", Page::IDC_ED_RECONNECT_TRIES, L"9", Page::IDC_ST_RECONNECT_TRIES,
         [](const Config& c) { return c.noOfReconnectTries; }, 9},
        {"time between attempts", Page::IDC_ED_SLEEP_BETWEEN_RECONNECT_TRIES, L"61",
         Page::IDC_ST_SLEEP_BETWEEN_RECONNECT_TRIES, [](const Config& c) { return c.sleepInMsBetweenReconnectTries; },
         61},
        {"original DDC", Page::IDC_CB_ORIGINAL_DDC, L"1", Page::IDC_ST_ORIGINAL_DDC,
         [](const Config& c) { return static_cast<std::uint32_t>(c.originalDDCBehaviour); }, 1},
        // The box reads "Do not overwrite": checked is the flag off.
        {"overwrite if newer", Page::IDC_CB_OVERWRITE_IF_NEWER, L"1", Page::IDC_ST_OVERWRITE_IF_NEWER,
         [](const Config& c) { return static_cast<std::uint32_t>(c.overwriteFilesIfNewer); }, 0},
        {"TCP port", Page::IDC_ED_PORT_TCP, L"65535", Page::IDC_ST_PORT_TCP, [](const Config& c) { return c.portTCP; },
         65535},
        {"UDP port", Page::IDC_ED_PORT_UDP, L"1", Page::IDC_ST_PORT_UDP, [](const Config& c) { return c.portUDP; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sheet for each case keeps the change confirmed in one case from being the starting
        // point of the next.
        Sheet* sheet = OpenFull(Properties(LocalName(), DBVERSION(1, 4, 1, 30352, false), AgentConfiguration()),
                                Sheet::ePageConfiguration);
        ASSERT_NE(sheet, nullptr);
        Page& page = ShowConfigure(*sheet);
        const std::uint32_t before = c.field(page.GetEditedConfiguration());
        // Empty for a check box and filled for an edit; the branches below tell the two apart by
        // it.
        const std::wstring old = Text(page, c.control);
        // The text "1" alone doesn't mean a check box, since the UDP port row types "1" as well.
        // Its old text "20001" isn't empty, so that row goes to Type.
        if (c.text == L"1" && old.empty())
            Check(page, c.control, true);
        else
            Type(page, c.control, c.text);
        EXPECT_EQ(c.field(page.GetEditedConfiguration()), c.expected);
        // An edit leaves the current record alone; it takes on the new value on confirmation,
        // further down.
        EXPECT_EQ(c.field(page.GetCurrentConfiguration()), before);
        EXPECT_TRUE(IsRed(page, c.label));
        EXPECT_TRUE(IsApplyEnabled(*sheet));
        // Back to the agent's value: the label and the page are as before.
        if (c.text == L"1" && old.empty())
            Check(page, c.control, false);
        else
            Type(page, c.control, old);
        EXPECT_EQ(c.field(page.GetEditedConfiguration()), before);
        EXPECT_FALSE(IsRed(page, c.label));
        EXPECT_FALSE(IsApplyEnabled(*sheet));
        // The confirmation of the agent makes the edited value the current one.
        if (c.text == L"1" && old.empty())
            Check(page, c.control, true);
        else
            Type(page, c.control, c.text);
        // The table doesn't say which modification belongs to a field, so the loop goes through
        // the whole range and confirms those that are pending. This plays the part of the agent's
        // answers without sending anything.
        for (std::uint32_t kind = Page::eModEventLogLevel; kind <= Page::eModLast; ++kind)
            if (page.IsModificationPending(static_cast<Page::EModifications>(kind)))
                page.OnModificationConfirmed(static_cast<Page::EModifications>(kind));
        EXPECT_EQ(c.field(page.GetCurrentConfiguration()), c.expected);
        EXPECT_FALSE(IsRed(page, c.label));
        // TearDown would close the sheet too, but by then all twelve would be open at once. The
        // handle stays in the fixture's list and is skipped there.
        sheet->DestroyWindow();
    }
}

TEST_F(DeployAgentSheetTest, DefaultsButtonsAndEmergencyPausing)
{
    Sheet* sheet = OpenFull(Properties(LocalName(), DBVERSION(1, 4, 1, 30352, false), AgentConfiguration()),
                            Sheet::ePageConfiguration);
    ASSERT_NE(sheet, nullptr);
    Page& page = ShowConfigure(*sheet);
    // Code 0 is the click notification, so this acts as a press of the button without any mouse
    // input.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(Page::IDC_PB_PORTS_DEFAULTS, 0), 0);
    EXPECT_EQ(page.GetEditedConfiguration().portTCP, 19393u);
    EXPECT_EQ(Text(page, Page::IDC_ED_PORT_UDP), L"19392");
    // The button goes grey once its group holds the defaults, while the labels turn red, since
    // 19392 differs from the agent's 20001.
    EXPECT_FALSE(IsEnabled(page, Page::IDC_PB_PORTS_DEFAULTS));
    EXPECT_TRUE(IsRed(page, Page::IDC_ST_PORT_UDP));
    page.SendMessage(WM_COMMAND, MAKEWPARAM(Page::IDC_PB_TIMEOUTS_DEFAULTS, 0), 0);
    EXPECT_EQ(Text(page, Page::IDC_ED_SERVER_OPEN_TIMEOUT), L"15");
    EXPECT_EQ(Text(page, Page::IDC_ED_SERVER_COMMUNICATION_TIMEOUT), L"30");
    // The time-outs button covers the buffer as well: the size falls from 100.00 KB to 50.00 KB,
    // the text for multiplier 1.
    EXPECT_EQ(Text(page, Page::IDC_ST_TRANSFER_BUFFER_SIZE), L"(50.00 KB)");
    EXPECT_FALSE(IsEnabled(page, Page::IDC_PB_TIMEOUTS_DEFAULTS));

    // Switching pausing on from an agent without it colours its caption.
    Check(page, Page::IDC_CB_EMERGENCY_PAUSING, true);
    EXPECT_TRUE(IsEnabled(page, Page::IDC_ED_PAUSING_NUMBER));
    // Comes after the check box is set, since the pausing edits are disabled until then.
    Type(page, Page::IDC_ED_PAUSING_PERCENTAGE, L"10");
    EXPECT_EQ(page.GetEditedConfiguration().deletionWarningPercent, 10);
    EXPECT_TRUE(IsRed(page, Page::IDC_ST_PAUSING_PERCENTAGE_IF));
    EXPECT_TRUE(IsRed(page, Page::IDC_ST_EMERGENCY_PAUSING));
    // Unchecking sets both values to 0 and disables the edits.
    Check(page, Page::IDC_CB_EMERGENCY_PAUSING, false);
    EXPECT_EQ(page.GetEditedConfiguration().deletionWarningPercent, 0);
    EXPECT_EQ(Text(page, Page::IDC_ED_PAUSING_PERCENTAGE), L"0");
    EXPECT_FALSE(IsEnabled(page, Page::IDC_ED_PAUSING_PERCENTAGE));
    // The agent had pausing off, so unchecking returns to its state and the caption loses its
    // colour.
    EXPECT_FALSE(IsRed(page, Page::IDC_ST_EMERGENCY_PAUSING));
    page.SendMessage(WM_COMMAND, MAKEWPARAM(Page::IDC_PB_EXPERT_DEFAULTS, 0), 0);
    // Defaults for the reconnect rows: 10 attempts with 30 seconds between them, against 4 and 40
    // from the agent.
    EXPECT_EQ(page.GetEditedConfiguration().noOfReconnectTries, 10u);
    EXPECT_EQ(Text(page, Page::IDC_ED_SLEEP_BETWEEN_RECONNECT_TRIES), L"30");
    EXPECT_FALSE(IsEnabled(page, Page::IDC_PB_EXPERT_DEFAULTS));
}

// Which rows can be used depends on the agent's version, and a local sheet has no version to go
// by. Such rows stay on the page and are disabled.
TEST_F(DeployAgentSheetTest, OlderAgentsAndTheLocalSheetDisableTheRowsTheyLack)
{
    struct Case
    {
        const char* name;
        bool local;
        DBVERSION version;
        bool timeouts;
        bool overwrite;
    };
    // The rows come in two steps: 1.3.0 has neither group, 1.3.1 adds the two time-outs and the
    // DDC box, and 1.4.1.30352 adds the overwrite box. The version in the local row isn't used,
    // because OpenLocal takes none.
    const Case cases[] = {
        {"1.3.0", false, DBVERSION(1, 3, 0, 0, false), false, false},
        {"1.3.1", false, DBVERSION(1, 3, 1, 0, false), true, false},
        {"1.4.1.30352", false, DBVERSION(1, 4, 1, 30352, false), true, true},
        {"local", true, DBVERSION(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet* sheet = c.local ? OpenLocal(AgentConfiguration())
                               : OpenFull(Properties(LocalName(), c.version, AgentConfiguration()));
        ASSERT_NE(sheet, nullptr);
        Page& page = ShowConfigure(*sheet);
        EXPECT_EQ(IsEnabled(page, Page::IDC_ED_SERVER_OPEN_TIMEOUT), c.timeouts);
        EXPECT_EQ(IsEnabled(page, Page::IDC_ED_SERVER_COMMUNICATION_TIMEOUT), c.timeouts);
        EXPECT_EQ(IsEnabled(page, Page::IDC_CB_ORIGINAL_DDC), c.timeouts);
        EXPECT_EQ(IsEnabled(page, Page::IDC_CB_OVERWRITE_IF_NEWER), c.overwrite);
        // This row is available in all four cases, which shows that single rows are disabled and
        // not the page as a whole.
        EXPECT_TRUE(IsEnabled(page, Page::IDC_ED_CLUSTER_FAILOVER_TIMEOUT));
        sheet->DestroyWindow();
    }
}

// CheckRanges is static and works on a record alone, so the limits can be tested without opening a
// sheet.
TEST_F(DeployAgentSheetTest, RangeChecksRefuseValuesBeforeAnythingIsSent)
{
    struct Case
    {
        const char* name;
        std::function<void(Config&)> change;
        std::wstring message; // empty: accepted
        // 0 means accepted; otherwise it is the control that the refusal points to. A row with a
        // control but no message is still a refusal: its text must not be empty, but the wording
        // is left open.
        UINT control;
    };
    // Pairs such as 2 and 3 seconds, or 65535 and 65536, stand on both sides of a limit. The upper
    // limit for times comes from milliseconds in a signed 32-bit number: 2147483 s is 2147483000
    // ms and fits below 2147483647, while 2147484 s would be 2147484000.
    const Case cases[] = {
        {"establishing 2 s", [](Config& c) { c.defaultOpenServerTimeoutInMs = 2; },
         L"The timeout for establishing a server connection must be at least 3 seconds!",
         Page::IDC_ED_SERVER_OPEN_TIMEOUT},
        {"establishing 3 s", [](Config& c) { c.defaultOpenServerTimeoutInMs = 3; }, L"", 0},
        {"round trip 14 s", [](Config& c) { c.defaultGlobalTimeoutInMs = 14; },
         L"The timeout for server communication must be at least 15 seconds!",
         Page::IDC_ED_SERVER_COMMUNICATION_TIMEOUT},
        {"round trip 15 s", [](Config& c) { c.defaultGlobalTimeoutInMs = 15; }, L"", 0},
        {"failover 2 s", [](Config& c) { c.timeoutInMsForFailover = 2; },
         L"The cluster failover timout must be at least 3 seconds!", Page::IDC_ED_CLUSTER_FAILOVER_TIMEOUT},
        {"failover beyond milliseconds", [](Config& c) { c.timeoutInMsForFailover = 2147484; },
         L"The cluster failover timout must be at most 2147483 seconds!", Page::IDC_ED_CLUSTER_FAILOVER_TIMEOUT},
        {"time between attempts beyond milliseconds", [](Config& c) { c.sleepInMsBetweenReconnectTries = 3000000; },
         L"The time between attempts to reconnect must be at most 2147483 seconds!",
         Page::IDC_ED_SLEEP_BETWEEN_RECONNECT_TRIES},
        {"TCP port 0", [](Config& c) { c.portTCP = 0; }, L"The TCP port must be > 0!", Page::IDC_ED_PORT_TCP},
        {"TCP port 65535", [](Config& c) { c.portTCP = 65535; }, L"", 0},
        {"TCP port 65536", [](Config& c) { c.portTCP = 65536; }, L"The TCP port must be <= 65535!",
         Page::IDC_ED_PORT_TCP},
        {"UDP port 0", [](Config& c) { c.portUDP = 0; }, L"The UDP port must be > 0!", Page::IDC_ED_PORT_UDP},
        {"UDP port 65536", [](Config& c) { c.portUDP = 65536; }, L"The UDP port must be <= 65535!",
         Page::IDC_ED_PORT_UDP},
        {"multiplier 0", [](Config& c) { c.bufferMultiplier = 0; }, L"", Page::IDC_ED_BUFFER_MULTIPLIER},
        {"multiplier 101", [](Config& c) { c.bufferMultiplier = 101; }, L"", Page::IDC_ED_BUFFER_MULTIPLIER},
        {"percentage 100", [](Config& c) { c.deletionWarningPercent = 100; }, L"", Page::IDC_ED_PAUSING_PERCENTAGE},
        {"number 10000000", [](Config& c) { c.deletionWarningMaxFiles = 10000000; }, L"", Page::IDC_ED_PAUSING_NUMBER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the agent's record into the page's form, where the times are seconds, as
        // CheckRanges expects. The change is made afterwards and therefore has to be in seconds
        // too.
        Config config = CPropSheetDeployAgent::ToPageConfiguration(AgentConfiguration(), DBVERSION(), true);
        c.change(config);
        const Page::SRangeRefusal refusal = Page::CheckRanges(config);
        if (!c.message.empty()) {
            EXPECT_EQ(refusal.message, c.message);
        }
        // Message and control go together: an accepted record has neither, a refused one has both.
        EXPECT_EQ(refusal.message.empty(), c.control == 0);
        EXPECT_EQ(refusal.controlId, c.control);
    }
}

TEST_F(DeployAgentSheetTest, RefusedValueStopsTheApplyWithItsMessage)
{
    // With an agent installed the apply could write its file, so the missing file below is due to
    // the refusal.
    agent.m_installed = true;
    agent.m_folder = kez::test::TestEnvironment::MakeTempDir("agentrefuse").wstring() + L"/";
    Sheet* sheet = OpenLocal(AgentConfiguration());
    ASSERT_NE(sheet, nullptr);
    Page& page = ShowConfigure(*sheet);
    struct Case
    {
        int control;
        std::wstring text;
        std::wstring message; // empty: the framework's range message
    };
    // The last port is 2 to the power of 32 plus 1, which would become the valid port 1 if cut to
    // 32 bits. The expected message shows that the size is judged before that can happen.
    const Case cases[] = {
        {Page::IDC_ED_PORT_TCP, L"0", L"The TCP port must be > 0!"},
        {Page::IDC_ED_CLUSTER_FAILOVER_TIMEOUT, L"2", L"The cluster failover timout must be at least 3 seconds!"},
        {Page::IDC_ED_BUFFER_MULTIPLIER, L"101", L""},
        // Too large for the record: refused, never wrapped.
        {Page::IDC_ED_RECONNECT_TRIES, L"99999999999",
         L"The number of attempts to reconnect must be at most 2147483647!"},
        {Page::IDC_ED_PORT_UDP, L"4294967297", L"The UDP port must be <= 65535!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        const std::wstring old = Text(page, c.control);
        Type(page, c.control, c.text);
        // Makes the count below belong to this case alone.
        boxes.Clear();
        sheet->OnApplyNow();
        ASSERT_EQ(boxes.Count(), 1u);
        if (!c.message.empty()) {
            EXPECT_EQ(boxes.Last().text, c.message);
        }
        // Nothing was written and the change is still pending.
        EXPECT_FALSE(std::filesystem::exists(kez::utils::ToUtf8(kez::shell::GetLocalDeployAgentConfigPath())));
        EXPECT_TRUE(IsApplyEnabled(*sheet));
        EXPECT_TRUE(sheet->IsWindowEnabled());
        // The sheet is shared by all cases, so the old value has to go back; otherwise the next
        // apply could stop at this field instead of its own.
        Type(page, c.control, old);
    }
}

TEST_F(DeployAgentSheetTest, JournalLoggingWithoutLogServerIsRefused)
{
    Sheet* sheet = OpenLocal(AgentConfiguration());
    ASSERT_NE(sheet, nullptr);
    Page& page = ShowConfigure(*sheet);
    // Enables the server list but chooses nothing in it, which is the state the apply has to
    // refuse. The message comes even though the fake agent isn't installed here.
    Check(page, Page::IDC_CB_LOG_TO_JOURNAL_LOG, true);
    EXPECT_TRUE(IsEnabled(page, Page::IDC_CB_DEDICATED_LOG_SERVER));
    sheet->OnApplyNow();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"You didn't specify a dedicated 'Log-Server' although logging to one is enabled!\n"
                                 L"Please select a 'Log-Server'.");
}

// Follows the file all the way: written first by hand, read with the shell's functions, changed on
// the page, applied, and read again by a new object.
TEST_F(DeployAgentSheetTest, LocalConfigurationRoundTripsThroughTheFile)
{
    namespace fs = std::filesystem;
    agent.m_installed = true;
    agent.m_folder = kez::test::TestEnvironment::MakeTempDir("agentlocal").wstring() + L"/";
    const fs::path path = kez::utils::ToUtf8(kez::shell::GetLocalDeployAgentConfigPath());
    fs::create_directories(path.parent_path());
    // Starts without a file, so that nothing left from an earlier run can be read back.
    fs::remove(path);
    const std::vector<SDeployAgentServer> servers = {{L"QZ1", L"NS1", 19000, 1}};
    {
        CVDeployAgentConfigFile file(path.wstring());
        ASSERT_TRUE(file.SetFromConfiguration(AgentConfiguration(), servers));
        // Set as raw token text. The apply rewrites the file, and the check at the end expects
        // this text to survive it.
        ASSERT_TRUE(file.SetTokenText(CVDeployAgentConfigFile::eTokenKnownServers, "known one"));
        ASSERT_EQ(file.Write(), CTokenFileUtility::eWriteOk);
    }
    CVDeployAgentConfigFile read(path.wstring());
    std::wstring folder;
    // Also reports the agent's folder, which the fill functions here and below take as an
    // argument.
    ASSERT_EQ(kez::shell::ReadLocalDeployAgentConfig(read, &folder), kez::shell::eDeployAgentConfigRead);
    Config config;
    std::vector<SDeployAgentServer> listed;
    kez::shell::FillLocalDeployAgentConfiguration(config, listed, read, folder);

    COptionsAgentsDeploy* search = CKezDbManagerOptions::Instance()->GetOptionsAgentsDeploy();
    ASSERT_NE(search, nullptr);
    COptionsAgentsDeploy without(*search);
    // An earlier test or the stored options may already list 20005, and then no question would be
    // asked. The list is changed in a copy and handed back as a whole.
    std::erase(without.m_vecUDPPorts, 20005);
    CKezDbManagerOptions::Instance()->SetOptionsAgentsDeploy(without);

    Sheet* sheet = OpenLocal(config, listed);
    ASSERT_NE(sheet, nullptr);
    Page& page = ShowConfigure(*sheet);
    Type(page, Page::IDC_ED_RECONNECT_TRIES, L"5");
    Type(page, Page::IDC_ED_PORT_UDP, L"20005");
    // Queued before the apply, because the question is asked and answered inside OnApplyNow.
    boxes.QueueAnswer(IDYES);
    sheet->OnApplyNow();
    // The one question: add the new UDP port to the search list.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Last().text.find(L"changed the UDP port of this deploy agent to 20005."), std::wstring::npos);
    // The port must be in the list exactly once: a count of 0 would mean the answer was ignored, 2
    // that it was added twice.
    EXPECT_EQ(std::count(CKezDbManagerOptions::Instance()->GetOptionsAgentsDeploy()->m_vecUDPPorts.begin(),
                         CKezDbManagerOptions::Instance()->GetOptionsAgentsDeploy()->m_vecUDPPorts.end(), 20005),
              1);
    // A local apply has no agent to wait for, so the changes are already confirmed when OnApplyNow
    // returns.
    EXPECT_FALSE(IsApplyEnabled(*sheet));
    EXPECT_FALSE(IsRed(page, Page::IDC_ST_PORT_UDP));
    EXPECT_EQ(page.GetCurrentConfiguration(), page.GetEditedConfiguration());

    CVDeployAgentConfigFile again(path.wstring());
    ASSERT_EQ(again.Read(), CTokenFileUtility::eReadOk);
    Config written;
    std::vector<SDeployAgentServer> writtenServers;
    again.FillConfiguration(written, writtenServers, folder);
    // The expected record is in milliseconds again, so equality also proves that the page's
    // seconds were turned back: 20 on the page is 20000 in the file.
    Config expected = AgentConfiguration();
    expected.noOfReconnectTries = 5;
    expected.portUDP = 20005;
    EXPECT_EQ(written, expected);
    // The servers were handed to the sheet and not edited, and must come out of the rewritten file
    // unchanged.
    EXPECT_EQ(writtenServers, servers);
    EXPECT_EQ(again.GetTokenText(CVDeployAgentConfigFile::eTokenKnownServers), "known one");
    // The file stays read-only for its reader.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(DeployAgentSheetTest, ChoosingALogServer)
{
    Config config = AgentConfiguration();
    // Journal logging is on, so the server list is in use from the start.
    config.journalLogLevel = 1;
    config.loggingServer = {L"LOG", L"LOGHOST", 19500, 1};
    Sheet* sheet = OpenLocal(config);
    ASSERT_NE(sheet, nullptr);
    Page& page = ShowConfigure(*sheet);
    auto* list = dynamic_cast<CComboBox*>(page.GetDlgItem(Page::IDC_CB_DEDICATED_LOG_SERVER));
    ASSERT_NE(list, nullptr);
    // The configured server is listed and chosen although the console is not connected to it.
    std::wstring chosen;
    list->GetLBText(list->GetCurSel(), chosen);
    EXPECT_EQ(chosen, L"LOG@LOGHOST");
    // Picks an entry as a user would and adds it first if the list lacks it. SetCurSel sends no
    // notification by itself, so the selection change is sent by hand with the list's handle.
    const auto choose = [&](const std::wstring& text) {
        int index = 0;
        for (std::wstring entry; index < list->GetCount(); ++index) {
            list->GetLBText(index, entry);
            if (entry == text)
                break;
        }
        // The index has run to the count when no entry matched; AddString then gives the position
        // of the new one.
        if (index == list->GetCount())
            index = list->AddString(text.c_str());
        list->SetCurSel(index);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(Page::IDC_CB_DEDICATED_LOG_SERVER, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(list->m_hWnd));
    };
    choose(L"Other@nshost");
    // Not connected: the entry keeps the port it had.
    EXPECT_EQ(page.GetEditedConfiguration().loggingServer, (SDeployAgentServer{L"Other", L"NSHOST", 19500, 1}));
    EXPECT_TRUE(IsRed(page, Page::IDC_ST_DEDICATED_LOG_SERVER));
    EXPECT_TRUE(IsApplyEnabled(*sheet));
    // Choosing the first server again must restore the record exactly, port included, or the label
    // would stay red and Apply enabled.
    choose(L"LOG@LOGHOST");
    EXPECT_EQ(page.GetEditedConfiguration().loggingServer, config.loggingServer);
    EXPECT_FALSE(IsRed(page, Page::IDC_ST_DEDICATED_LOG_SERVER));
    EXPECT_FALSE(IsApplyEnabled(*sheet));
}

TEST_F(DeployAgentSheetTest, ChoosingALogServerWithoutPortTakesTheDefaultPort)
{
    Config config = AgentConfiguration();
    config.journalLogLevel = 1;
    // Port 0 stands for no port, so there is none to keep for the newly chosen server, in contrast
    // to 19500 in the test before.
    config.loggingServer = {L"LOG", L"LOGHOST", 0, 1};
    Sheet* sheet = OpenLocal(config);
    ASSERT_NE(sheet, nullptr);
    Page& page = ShowConfigure(*sheet);
    auto* list = dynamic_cast<CComboBox*>(page.GetDlgItem(Page::IDC_CB_DEDICATED_LOG_SERVER));
    ASSERT_NE(list, nullptr);
    list->SetCurSel(list->AddString(L"Other@nshost"));
    page.SendMessage(WM_COMMAND, MAKEWPARAM(Page::IDC_CB_DEDICATED_LOG_SERVER, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list->m_hWnd));
    EXPECT_EQ(page.GetEditedConfiguration().loggingServer.tcpPort, Page::kDefaultLogServerPort);
}

TEST_F(DeployAgentSheetTest, UDPPortAlreadySearchedAsksNothing)
{
    agent.m_installed = true;
    agent.m_folder = kez::test::TestEnvironment::MakeTempDir("agentport").wstring() + L"/";
    const std::filesystem::path path = kez::utils::ToUtf8(kez::shell::GetLocalDeployAgentConfigPath());
    std::filesystem::create_directories(path.parent_path());
    CKezDbManagerOptions* options = CKezDbManagerOptions::Instance();
    COptionsAgentsDeploy copy(*options->GetOptionsAgentsDeploy());
    // Removing the port and adding it once gives exactly one entry, whatever the list held before.
    std::erase(copy.m_vecUDPPorts, 20007);
    copy.m_vecUDPPorts.push_back(20007);
    options->SetOptionsAgentsDeploy(copy);
    Sheet* sheet = OpenLocal(AgentConfiguration());
    ASSERT_NE(sheet, nullptr);
    Page& page = ShowConfigure(*sheet);
    Type(page, Page::IDC_ED_PORT_UDP, L"20007");
    sheet->OnApplyNow();
    // No answer was queued, since none should be needed: the port is already in the search list,
    // and the changed port reads 0.
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(sheet->GetChangedUDPPort(), 0u);
    // Shows that the apply went through, so the lack of a question isn't due to an apply that
    // stopped early.
    EXPECT_EQ(page.GetCurrentConfiguration().portUDP, 20007u);
    // Fetched from the options again after the apply, not taken from the local copy, which would
    // say nothing about what the apply did.
    const auto& ports = options->GetOptionsAgentsDeploy()->m_vecUDPPorts;
    EXPECT_EQ(std::count(ports.begin(), ports.end(), 20007), 1);
}

// Having no agent is not reported: the apply shows no message, writes no file and leaves the sheet
// usable.
TEST_F(DeployAgentSheetTest, LocalApplyWithoutInstalledAgentWritesNothing)
{
    agent.m_installed = false;
    Sheet* sheet = OpenLocal(AgentConfiguration());
    ASSERT_NE(sheet, nullptr);
    Page& page = ShowConfigure(*sheet);
    const std::filesystem::path path = kez::utils::ToUtf8(kez::shell::GetLocalDeployAgentConfigPath());
    // Removed after the sheet is open and before the apply, so a file found afterwards could have
    // come from the apply alone.
    std::filesystem::remove(path);
    Type(page, Page::IDC_ED_RECONNECT_TRIES, L"5");
    sheet->OnApplyNow();
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(sheet->IsWindowEnabled());
}

} // namespace kez::tasks::test

namespace kez::tasks::test {

TEST_F(DeployAgentSheetTest, OkAppliesAndClosesOnlyWhenTheApplySucceeds)
{
    agent.m_installed = true;
    agent.m_folder = kez::test::TestEnvironment::MakeTempDir("agentok").wstring() + L"/";
    const std::filesystem::path path = kez::utils::ToUtf8(kez::shell::GetLocalDeployAgentConfigPath());
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::remove(path);
    Sheet* sheet = OpenLocal(AgentConfiguration());
    ASSERT_NE(sheet, nullptr);
    Page& page = ShowConfigure(*sheet);
    // Taken while the sheet is open, because after the second OnOK the test goes by the handle and
    // no longer touches the sheet or page pointers.
    const HWND hwnd = sheet->GetSafeHwnd();
    // A refused value: the sheet stays open with the value pending.
    Type(page, Page::IDC_ED_PORT_TCP, L"0");
    sheet->OnOK();
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_TRUE(::IsWindow(hwnd));
    // The refusal must also drop the wish to close that came with OK; the sheet goes back to plain
    // editing.
    EXPECT_FALSE(sheet->IsCloseAfterApply());
    EXPECT_FALSE(std::filesystem::exists(path));
    Type(page, Page::IDC_ED_PORT_TCP, L"20010");
    sheet->OnOK();
    // The window may go away after OnOK has returned, so the message loop runs until the handle is
    // no longer valid. The file is read after that.
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return !::IsWindow(hwnd); }));
    CVDeployAgentConfigFile file(path.wstring());
    ASSERT_EQ(file.Read(), CTokenFileUtility::eReadOk);
    EXPECT_EQ(file.GetTokenText(CVDeployAgentConfigFile::eTokenPortTCP), "20010");
}

} // namespace kez::tasks::test
