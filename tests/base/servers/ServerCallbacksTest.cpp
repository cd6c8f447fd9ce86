/*
 * Drives a server connection's callbacks and checks the log rows, receiver records and return
 * values that follow. The first four tests call the callbacks directly on small subclasses that
 * were not opened, with a fake shell or registry standing in where one is needed. The fixture
 * tests log in to a server: an administrator connection makes a change, the library notifies the
 * connection under test, and a recorder stores what arrives. Delivery happens on another thread,
 * so those tests wait for a known later event before they conclude that something did not arrive.
 * The last test repeats the direct calls on an opened connection, where the logged texts carry
 * real names.
 */
#include "ServersTestSupport.h"

#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBGroupTable.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace {

using namespace kez::test::servers;

using ServerChangedRecorder = Recorder<CKezDbServerServerChangedReceiver, SServerChangedPara>;
using GroupRecorder = Recorder<CKezDbIGroupChangedReceiver, SChangePara>;
using MessageRecorder = Recorder<CKezDbIMessageReceiver, CKezDbIMessageDistributor::SPara>;
using UpdateRecorder = Recorder<CKezDbIUpdateInDBEngineReceiver, CKezDbI::SUpdateInDBEngine>;

// Plays the library's part for the callbacks it has no slot for, and for a deploy partner.
class TestServer : public CKezDbServer
{
public:
    // The connection starts with the login set of notifications. The using declarations below make
    // the callbacks public, so a test can call them directly with arguments of its choice.
    TestServer()
        : CKezDbServer(L"", L"", 0, ePriorityHigh, L"NULL", eAccessReadWrite,
                       static_cast<eReceiveNotification>(kLoginMask), L"NULL", 15000, true)
    {
    }
    using CKezDbServer::OnCheckServer;
    using CKezDbServer::OnDeleteFile;
    using CKezDbServer::OnError;
    using CKezDbServer::OnFailover;
    using CKezDbServer::OnServerChanged;

    // Tests flip this between calls on the same object, so one connection can be checked both as a
    // deploy session and as an ordinary one.
    bool m_bDeploy = false;

protected:
    // Decides how OnCheckServer treats foreign names while the session state is 0: with false they
    // are accepted with 0, with true the answer is 2 and the change is reported to receivers.
    bool IsDeployReplicationSession() const override { return m_bDeploy; }
};

// Built on the base class and subscribed to no notifications. It has no receivers of its own in
// these tests, so a change it detects has to surface on a registered server.
class TestSession : public CKezDbServerBase
{
public:
    TestSession()
        : CKezDbServerBase(L"", L"", 0, ePriorityHigh, L"NULL", eAccessReadWrite, eReceiveNone, L"NULL", 0, true)
    {
    }
    using CKezDbServerBase::OnCheckServer;
    using CKezDbServerBase::OnError;

    bool m_bDeploy = false;

protected:
    bool IsDeployReplicationSession() const override { return m_bDeploy; }
};

// Rebuilds the prefix that OnError puts before its text: the connection's address as a decimal
// number in braces, then a space. An object at address 4096 gives "{4096} ". The failover and
// server change rows are compared without it.
std::wstring Identity(const CKezDbServerBase& connection)
{
    return L"{" + std::to_wstring(reinterpret_cast<std::uintptr_t>(&connection)) + L"} ";
}

TEST(ServerCallbacksTest, FailoverAndServerChangeLogWhereTheSessionNowIs)
{
    FakeShell shell;
    TestServer server;
    ServerChangedRecorder changes;
    ASSERT_TRUE(server.Register(&changes, true));

    struct SCase
    {
        // 1 and 0 have texts of their own. Other values, here 7 and -1, fall through to the sync.
        // server text.
        int mode;
        const wchar_t* text;
    };
    const std::vector<SCase> cases = {
        {1, L"[300] failover to .:0 (=same server)"},
        {0, L"[300] failover to .:0 (=failover server)"},
        {7, L"[300] failover to .:0 (=sync. server)"},
        {-1, L"[300] failover to .:0 (=sync. server)"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.mode);
        // Drops the previous case's row, so that the count of one below belongs to this call
        // alone.
        shell.Clear();
        EXPECT_TRUE(server.OnFailover(c.mode)) << "the hand-over's answer";
        ASSERT_EQ(shell.Rows().size(), 1u);
        EXPECT_EQ(shell.Rows()[0].cause, c.text);
        EXPECT_EQ(shell.Rows()[0].level, CKezDbServerBase::kLogInfo);
    }
    EXPECT_TRUE(changes.Records().empty()) << "a failover distributes nothing";

    shell.Clear();
    // Unlike a failover, this both logs a row and reaches the receivers. The record carries the
    // change value passed in and is not marked as detected.
    server.OnServerChanged(eSrvChngSwitched);
    ASSERT_EQ(shell.Rows().size(), 1u);
    EXPECT_EQ(shell.Rows()[0].cause, L"[250] deploy-reconnect to .:0");
    EXPECT_EQ(shell.Rows()[0].level, CKezDbServerBase::kLogInfo);
    ASSERT_EQ(changes.Records().size(), 1u);
    EXPECT_EQ(changes.Records()[0].server, &server);
    EXPECT_EQ(changes.Records()[0].change, static_cast<std::uint32_t>(eSrvChngSwitched));
    EXPECT_FALSE(changes.Records()[0].detected);
    EXPECT_FALSE(server.IsServerChangeReported()) << "only a detected change counts";
    // The recorder is declared after the server and is therefore destroyed before it.
    // Unregistering here keeps the server from being left with a receiver that is gone.
    server.UnRegister(&changes);
}

TEST(ServerCallbacksTest, ErrorsAreLoggedWithTheConnectionAndTheServerTheyConcern)
{
    FakeShell shell;
    TestSession session;
    struct SCase
    {
        // The number in brackets at the start of the format decides whether the argument is also
        // taken as the server concerned. 405 and 501 do so, while 406 or a text without a number
        // leaves the server column empty.
        const char* format;
        const char* argument;
        // Null: no row.
        const wchar_t* text;
        // The connection sets "N/A", which a log row keeps as no server at all.
        const wchar_t* server;
    };
    // The argument is read as UTF-8, so the bytes c3 bc and c3 9f become two wide characters. That
    // literal is split before its last letter because "e" is a hex digit and would otherwise be
    // read as part of the \x9f escape. In the last case the formatted text is empty, and no row is
    // written.
    const std::vector<SCase> cases = {
        {"[405] no server %s", "Vault@PC09", L"[405] no server Vault@PC09", L"Vault@PC09"},
        {"[501] lost %s", "Vault@PC09", L"[501] lost Vault@PC09", L"Vault@PC09"},
        {"[406] other %s", "Vault@PC09", L"[406] other Vault@PC09", L""},
        {"no number %s", "x", L"no number x", L""},
        {"[405] %s",
         "Gr\xc3\xbc\xc3\x9f"
         "e",
         L"[405] Gr\u00fc\u00dfe", L"Gr\u00fc\u00dfe"},
        {"%s", "", nullptr, nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.format);
        shell.Clear();
        session.OnError(c.format, c.argument);
        const std::vector<SLoggedRow> rows = shell.Rows();
        if (c.text == nullptr) {
            EXPECT_TRUE(rows.empty());
            continue;
        }
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].cause, Identity(session) + c.text);
        EXPECT_EQ(rows[0].server, c.server);
        EXPECT_EQ(rows[0].level, CKezDbServerBase::kLogError);
    }
    shell.Clear();
    // A null format is accepted and logs nothing, like an empty text.
    session.OnError(nullptr);
    EXPECT_TRUE(shell.Rows().empty());
}

TEST(ServerCallbacksTest, ALoginConnectionChecksItsServer)
{
    // One server serves the whole table, because whether a change has been reported is remembered
    // on the connection. With a new server per step, the last step would report again.
    TestServer server;
    ServerChangedRecorder changes;
    ASSERT_TRUE(server.Register(&changes, true));
    // The steps run in order: a detected change is reported once in the connection's life.
    struct SStep
    {
        const char* what;
        bool deploy;
        std::uint32_t state;
        const char* serverName;
        const char* namingService;
        int answer;
        std::size_t reported;
    };
    // Foreign names alone are accepted with 0. They are refused with 2 when the state has 0x1000
    // set or the session is a deploy session, and only the deploy case notifies receivers. The
    // final step still answers 2 but leaves the count at 1, so the answer does not depend on
    // whether the report was already sent.
    const std::vector<SStep> steps = {
        {"own names", false, 0, "", "", 0, 0},
        {"null names are empty", false, 0, nullptr, nullptr, 0, 0},
        {"other names", false, 0, "Vault", "PC09", 0, 0},
        {"other names while changing", false, 0x1000, "Vault", "PC09", 2, 0},
        {"own names while changing", false, 0x1000, "", "", 0, 0},
        {"deploy with own names", true, 0, "", nullptr, 0, 0},
        {"deploy with new names", true, 0, "Vault", "PC09", 2, 1},
        {"deploy with other new names", true, 0, "Vault2", "PC10", 2, 1},
    };
    for (const SStep& s : steps) {
        SCOPED_TRACE(s.what);
        server.m_bDeploy = s.deploy;
        server.SetSessionState(s.state);
        EXPECT_EQ(server.OnCheckServer(s.serverName, s.namingService), s.answer);
        EXPECT_EQ(changes.Records().size(), s.reported);
    }
    // A detected change arrives with change value 0 and the detected flag set, which tells it
    // apart from one passed to OnServerChanged.
    ASSERT_EQ(changes.Records().size(), 1u);
    EXPECT_EQ(changes.Records()[0].server, &server);
    EXPECT_EQ(changes.Records()[0].change, 0u);
    EXPECT_TRUE(changes.Records()[0].detected);
    EXPECT_TRUE(server.IsServerChangeReported());
    server.UnRegister(&changes);
}

TEST(ServerCallbacksTest, APoolSessionReportsAChangeOnItsRegisteredServer)
{
    FakeRegistry registry;
    TestServer registered;
    ServerChangedRecorder changes;
    ASSERT_TRUE(registered.Register(&changes, true));
    // The session does the checking, but the recorder listens on the registered server. A record
    // can therefore appear only if the session finds that server through the registry.
    TestSession session;
    struct SStep
    {
        const char* what;
        bool deploy;
        bool isRegistered;
        const char* serverName;
        int answer;
        std::size_t reported;
    };
    // A report needs a deploy session, foreign names and a registered server together. Without the
    // registered server even a deploy session accepts "Vault" with 0. As with a login connection,
    // the second foreign name is refused but not reported again.
    const std::vector<SStep> steps = {
        {"no deploy session", false, true, "Vault", 0, 0},    {"own names", true, true, "", 0, 0},
        {"no registered server", true, false, "Vault", 0, 0}, {"new names", true, true, "Vault", 2, 1},
        {"other new names", true, true, "Vault2", 2, 1},
    };
    for (const SStep& s : steps) {
        SCOPED_TRACE(s.what);
        session.m_bDeploy = s.deploy;
        // Setting null takes the server out of the registry for this step, and the next step puts
        // it back.
        registry.Set(L"@", s.isRegistered ? &registered : nullptr);
        EXPECT_EQ(session.OnCheckServer(s.serverName, ""), s.answer);
        EXPECT_EQ(changes.Records().size(), s.reported);
    }
    // The record names the registered server as its source, not the session that noticed the
    // change.
    EXPECT_EQ(changes.Records()[0].server, &registered);
    EXPECT_TRUE(changes.Records()[0].detected);
    registered.UnRegister(&changes);
}

class ServerCallbacksEngineTest : public ServerFixture
{
protected:
    // The base fixture must be set up before the administrator connects. A fatal failure here
    // makes GoogleTest skip the test body, so the tests can rely on a logged-in m_admin.
    void SetUp() override
    {
        ServerFixture::SetUp();
        ASSERT_TRUE(m_admin.OpenServerAny(kServer, "LOCALHOST", kPort));
        ASSERT_TRUE(m_admin.Login("Administrator", kAdminPassword));
    }

    // A change that reaches the connection after everything sent before it.
    void Barrier(GroupRecorder& groups)
    {
        // The count is taken before the group is added, otherwise a quick notification could
        // already be included and the wait would expect one too many. The recorder must be
        // registered and active on the connection under test, and no other group change may be
        // under way, since that would end the wait early.
        const std::size_t before = groups.Records().size();
        // The running number keeps group names distinct when a test uses several barriers:
        // Barrier0, Barrier1 and so on.
        ASSERT_NE(CVDBGroupTable(&m_admin).Add(0, ("Barrier" + std::to_string(m_barriers++)).c_str(), 0, true), 0u)
            << m_admin.GetLastErrorStr();
        ASSERT_TRUE(groups.WaitFor(before + 1));
    }

    // Runs the statement on the administrator's connection, so that its effect reaches the tested
    // connection as a notification. A result other than 1 fails with the last error text.
    void Exec(const std::string& statement)
    {
        CVDBEngine engine(&m_admin);
        CVDBResult rows;
        ASSERT_EQ(engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), rows), 1) << m_admin.GetLastErrorStr();
    }

    CKezDbI m_admin;
    int m_barriers = 0;
};

TEST_F(ServerCallbacksEngineTest, TheLibraryDeliversMessagesOnlyWhileAReceiverListens)
{
    auto server = LoggedInConnection();
    GroupRecorder groups;
    MessageRecorder first;
    MessageRecorder second;
    ASSERT_TRUE(server->Register(&groups, true));

    ASSERT_TRUE(server->Register(&first, true));
    // Removing the last message receiver without keep clears the message bits, which the next line
    // checks.
    ASSERT_TRUE(server->UnRegisterMessageReceiver(&first, nullptr, false));
    EXPECT_EQ(server->GetReceiveNotification() & CKezDbServer::kMessageBits, 0u);
    ASSERT_TRUE(server->Register(&second, false));
    ASSERT_TRUE(m_admin.SendGroupMessage("unheard", -1));
    // Lets "unheard" pass while the second receiver is still inactive. Without this wait it could
    // arrive after the activation and be recorded as well.
    Barrier(groups);

    ASSERT_TRUE(server->Activate(&second, true));
    ASSERT_TRUE(m_admin.SendGroupMessage("heard", -1));
    ASSERT_TRUE(second.WaitFor(1));
    // WaitFor(1) returns at the first message. The barrier gives a surplus one time to arrive
    // before the count is compared.
    Barrier(groups);
    ASSERT_EQ(second.Records().size(), 1u);
    EXPECT_EQ(second.Records()[0].message, L"heard");
    EXPECT_NE(second.Threads()[0], std::this_thread::get_id());
    EXPECT_TRUE(first.Records().empty());

    // Unregistered with keep, the bits stay and the library still sends.
    ASSERT_TRUE(server->UnRegisterMessageReceiver(&second, nullptr, true));
    EXPECT_EQ(server->GetReceiveNotification() & CKezDbServer::kMessageBits, CKezDbServer::kMessageBits);
    EXPECT_TRUE(server->UnRegisterGroupChangedReceiver(&groups, nullptr, true));
}

TEST_F(ServerCallbacksEngineTest, TheLibraryDeliversUpdatesOnlyWhileAnActiveReceiverListens)
{
    auto server = LoggedInConnection();
    EXPECT_EQ(server->GetReceiveNotification() & CKezDbServer::kUpdateInDBEngineBits, 0u) << "a login starts without";
    GroupRecorder groups;
    UpdateRecorder updates;
    ASSERT_TRUE(server->Register(&groups, true));
    ASSERT_TRUE(server->Register(&updates, false));

    Exec("INSERT [StudioID],CameraID,Value INTO [kez_VRStudio_Setup] VALUES (7,1,'first')");
    // The insert's notification must be over before the receiver is activated, or it could be
    // counted along with the update.
    Barrier(groups);
    ASSERT_TRUE(server->Activate(&updates, true));
    Exec("UPDATE [kez_VRStudio_Setup] SET Value = 'second',CameraID = 1 WHERE StudioID = 7");
    // Waits for the update before deactivating; otherwise the receiver might be switched off
    // before the notification comes in.
    ASSERT_TRUE(updates.WaitFor(1));
    ASSERT_TRUE(server->Activate(&updates, false));
    Exec("DELETE FROM [kez_VRStudio_Setup] WHERE StudioID = 7");
    // Gives a notification for the delete its chance to arrive, so the count of one below really
    // shows that it was not delivered.
    Barrier(groups);

    ASSERT_EQ(updates.Records().size(), 1u);
    EXPECT_EQ(updates.Records()[0].kind, 14u) << "only the update, made while the receiver was active";
    EXPECT_NE(updates.Threads()[0], std::this_thread::get_id());
    EXPECT_TRUE(server->UnRegisterUpdateInDBEngineReceiver(&updates, nullptr, false));
    EXPECT_TRUE(server->UnRegisterGroupChangedReceiver(&groups, nullptr, true));
}

// What the delete callback heard, and what it answers.
struct SDeleteAnswers
{
    // Set by the test before the delete and returned unchanged by the callback.
    eOnDeleteFile answer = eOnDeleteFileDefault;
    std::vector<SDeleteFileCallbackPara> paras;
    std::vector<DELETEFILEINFO> infos;
};

// The callback is a plain function, so its state travels through the context pointer, which must
// point to an SDeleteAnswers that lives until the delete returns. The info is dereferenced without
// a check and copied, so the test can inspect it after the call.
eOnDeleteFile AnsweringCallback(const SDeleteFileCallbackPara& para, const DELETEFILEINFO* info)
{
    auto* answers = static_cast<SDeleteAnswers*>(para.context);
    answers->paras.push_back(para);
    answers->infos.push_back(*info);
    return answers->answer;
}

TEST_F(ServerCallbacksEngineTest, TheDeleteCallbackAnswersTheLibrarysQuestion)
{
    auto server = LoggedInConnection();
    struct SCase
    {
        const char* name;
        bool withCallback;
        eOnDeleteFile answer;
        bool byPath;
        bool deleted;
    };
    // The first case sets skip although no callback is passed: the folder is deleted all the same,
    // which shows that the answer went unused. Default also lets the delete go ahead, while skip
    // and cancel both leave the folder in place and make the call return 0.
    const std::vector<SCase> cases = {
        {"no callback: the library's own answer", false, eOnDeleteFileSkip, true, true},
        {"delete", true, eOnDeleteFileDelete, true, true},
        {"default", true, eOnDeleteFileDefault, false, true},
        {"skip", true, eOnDeleteFileSkip, true, false},
        {"cancel", true, eOnDeleteFileCancel, false, false},
    };
    int made = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Skip and cancel leave their folders behind, so each case gets a fresh name, from Old0 to
        // Old4.
        const std::string name = "Old" + std::to_string(made++);
        const CUUID folder = server->AddFolder(CUUID(), name.c_str());
        ASSERT_FALSE(folder.IsNull());
        SDeleteAnswers answers;
        answers.answer = c.answer;
        const CKezDbServerBase::DeleteFileCallback callback = c.withCallback ? &AnsweringCallback : nullptr;
        // Covers both overloads, by path and by id. Copying the name character by character into a
        // wide string is enough because it is plain ASCII.
        const int result =
            c.byPath ? server->DeleteFileWithCallback(L"/" + std::wstring(name.begin(), name.end()),
                                                      CKezDbI::eDeleteRefNone, callback, &answers)
                     : server->DeleteFileWithCallback(folder, CUUID(), CKezDbI::eDeleteRefNone, callback, &answers);
        EXPECT_EQ(result != 0, c.deleted);
        // The lookup gives a null id once the folder is gone, so the server's own state has to
        // agree with the returned result.
        EXPECT_EQ(server->GetUuidFolder(("/" + name).c_str()).IsNull(), c.deleted);
        if (!c.withCallback) {
            EXPECT_TRUE(answers.paras.empty());
            continue;
        }
        ASSERT_EQ(answers.paras.size(), 1u);
        EXPECT_EQ(answers.paras[0].connection, server.get());
        EXPECT_EQ(answers.paras[0].context, &answers);
        EXPECT_EQ(answers.infos[0].object, folder);
        // The library passes on the path only when the delete was asked for by path: the second
        // case reports "/Old1", the third, by id, an empty path.
        EXPECT_EQ(answers.infos[0].path, c.byPath ? "/" + name : "");
    }

    // A delete that finds no object asks nothing, and no callback stays installed.
    SDeleteAnswers answers;
    EXPECT_EQ(server->DeleteFileWithCallback(L"/Missing", CKezDbI::eDeleteRefNone, &AnsweringCallback, &answers), 0);
    const CUUID last = server->AddFolder(CUUID(), "Last");
    // Had the callback from the call before stayed installed, this delete would trigger it and
    // leave an entry in answers.paras.
    EXPECT_NE(server->DeleteFileWithCallback(last, CUUID(), CKezDbI::eDeleteRefNone, nullptr, nullptr), 0);
    EXPECT_TRUE(answers.paras.empty());

    // Outside a delete the library's own answer stands.
    TestServer probe;
    DELETEFILEINFO info;
    info.path = "/Old";
    EXPECT_EQ(probe.OnDeleteFile(&info), CKezDbServerBase::kLibraryDeleteFileAnswer);
    // A null info gets the same answer and is not dereferenced.
    EXPECT_EQ(probe.OnDeleteFile(nullptr), CKezDbServerBase::kLibraryDeleteFileAnswer);
    // A delete that fails before it reaches the library leaves no callback behind.
    EXPECT_EQ(probe.DeleteFileWithCallback(L"/Old", CKezDbI::eDeleteRefNone, &AnsweringCallback, &answers), 0);
    EXPECT_EQ(probe.OnDeleteFile(&info), CKezDbServerBase::kLibraryDeleteFileAnswer);
    EXPECT_TRUE(answers.paras.empty());
}

TEST_F(ServerCallbacksEngineTest, AnOpenedConnectionNamesItsOwnServer)
{
    auto opened = std::make_unique<TestServer>();
    ASSERT_TRUE(opened->OpenServerAny(L"Studio", L"localhost", kPort));
    // Opening may log rows of its own. Clearing them lets the three calls below be matched by
    // index.
    m_shell.Clear();
    EXPECT_TRUE(opened->OnFailover(1));
    opened->OnServerChanged(eSrvChngSwitched);
    opened->OnError("[405] no server %s", "Vault@PC09");
    const std::vector<SLoggedRow> rows = m_shell.Rows();
    ASSERT_EQ(rows.size(), 3u);
    // The host was given in lower case but appears in upper case, followed by the port.
    EXPECT_EQ(rows[0].cause, L"[300] failover to Studio.LOCALHOST:19396 (=same server)");
    EXPECT_EQ(rows[1].cause, L"[250] deploy-reconnect to Studio.LOCALHOST:19396");
    // The same message on an unnamed session filled the column with Vault@PC09. Here the argument
    // shows up in the text only.
    EXPECT_EQ(rows[2].server, L"Studio@LOCALHOST") << "a named connection keeps its own server column";
    for (const SLoggedRow& row : rows)
        EXPECT_EQ(row.server, L"Studio@LOCALHOST");
    EXPECT_EQ(opened->OnCheckServer("Studio", "LOCALHOST"), 0);
    opened->SetSessionState(0x1000);
    // A differing naming service is enough for a refusal, even though the server name still
    // matches.
    EXPECT_EQ(opened->OnCheckServer("Studio", "PC09"), 2);
}

} // namespace
