/*
 * Builds and takes down the two-server surroundings in which the window's cases run. SetUp creates
 * both servers before the application starts and fills their tables through the writer sessions;
 * only then does it attach the console connections, so the rows are in place before the window can
 * be opened. The window and its views are looked up afresh at each call, which keeps the helpers
 * usable after a case has closed the window. TearDown goes the other way: window, connections,
 * then the application.
 */
#include "TavikDiffFixture.h"

#include "base/platform/engine/core/ServerConnector.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/tavikdiff/TavikDiffDefs.h"
#include "support/UiTestSupport.h"

#include <QCoreApplication>

#include <optional>

namespace kez::tavikdiff::test {

namespace {

// Fixed times one day (86400 seconds) apart, so that a row meant to be equal carries the same
// times on both servers whenever the test runs.
constexpr std::int64_t kCreated = 1'700'000'000;
constexpr std::int64_t kModified = 1'700'086'400;
constexpr std::uint32_t kLoginMask = 0x43F;

} // namespace

CUUID KindsTableId()
{
    return CUUID(kez::tavik::ElementKind::kTableUuid);
}

CUUID ElementsTableId()
{
    return CUUID(kez::tavik::DataElement::kTableUuid);
}

CUUID LinksTableId()
{
    return CUUID(kez::tavik::ElementLink::kTableUuid);
}

CUUID SequencesTableId()
{
    return CUUID(kez::tavik::Sequence::kTableUuid);
}

void TavikDiffTest::SetUp()
{
    ShellAppTest::SetUp();
    // A fatal assertion in a helper only returns from that helper. The ASSERT_NO_FATAL_FAILURE
    // wrapper ends SetUp as well, so no later step works on a half-made server.
    ASSERT_NO_FATAL_FAILURE(CreateServer(left));
    ASSERT_NO_FATAL_FAILURE(CreateServer(right));
    ASSERT_TRUE(Start());
    RegisterTavikDiffMessages();
    // Every case opens the window for the first time.
    app->CleanState(kLayoutSection);
    ASSERT_FALSE(app->IsStateExists(kLayoutSection));
    ASSERT_NO_FATAL_FAILURE(WriteData(left, true));
    ASSERT_NO_FATAL_FAILURE(WriteData(right, false));
    ASSERT_NO_FATAL_FAILURE(Attach(left));
    ASSERT_NO_FATAL_FAILURE(Attach(right));
    Pump();
    // Drops what was recorded during the start, so that a case comparing Reports() with "" sees
    // only its own reports.
    KezDebug::GetRecordingErrorReportUi().Reset();
}

void TavikDiffTest::TearDown()
{
    // No window is left when the case closed it or SetUp stopped early. A comparison still running
    // gets time to end before its window is destroyed.
    if (CVTavikDiffFrame* frame = Frame()) {
        if (CVTavikDiffOverviewView* overview = frame->GetOverviewView(); overview && overview->IsOperationRunning())
            overview->WaitForDiffThread(60);
        frame->DestroyWindow();
    }
    Pump();
    for (SServer* server : {&right, &left}) {
        server->writer.Logout();
        // The connection is null when SetUp failed before Attach, and the id stays 0 when the
        // server never reached the application's list; each step is undone only if it was done.
        if (server->connection) {
            if (server->id != 0)
                KezServerData::DetachServer(*server->connection, server->id);
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(server->connection.get()));
        }
        // Closed before the application's data goes: its notifications would reach it.
        server->connection.reset();
    }
    ShellAppTest::TearDown();
}

// Leaves the writer logged in as Administrator. For a plain-user case it also opens an engine
// session of its own to add the group and the user that Attach logs in with.
void TavikDiffTest::CreateServer(SServer& server)
{
    std::string failure;
    ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(server.name, failure)) << failure;
    ASSERT_TRUE(server.writer.OpenServerAny(server.name.c_str(), "LOCALHOST", kez::test::kPort))
        << server.writer.GetLastErrorStr();
    ASSERT_TRUE(server.writer.Login("Administrator", kez::test::kAdminPassword)) << server.writer.GetLastErrorStr();
    if (administrator)
        return;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", server.name, kez::test::kPort, engine, error))
        << error.GetText();
    kez::engine::SessionId session = 0;
    kez::engine::UserRecord record;
    ASSERT_TRUE(engine->OpenSession({}, session, error)) << error.GetText();
    ASSERT_TRUE(engine->Login(session, "Administrator", kez::test::kAdminPassword, record, error)) << error.GetText();
    unsigned groupId = 0;
    int userId = 0;
    // AddUser reads the groupId that AddGroup has just filled in. The && guarantees that order and
    // skips the user when the group failed.
    const bool added = engine->AddGroup(session, {0, "Artists", 0, true}, groupId, error) &&
                       engine->AddUser(session, {0, "paul", "Paul Miller", 0, static_cast<int>(groupId), {}, true},
                                       kPaulPassword, userId, error);
    // Closed before the result is asserted, because a failing ASSERT_TRUE returns at once.
    engine->CloseSession(session, true);
    ASSERT_TRUE(added) << error.GetText();
}

// Gives each compared table a known outcome: the kinds are equal, the elements hold a changed row
// and a row on one side only, one link is missing on the right, and the sequence has two values.
void TavikDiffTest::WriteData(SServer& server, bool isLeft)
{
    using namespace kez::tavik;
    const SElementKind kinds[] = {
        {1, "Template", std::nullopt}, {2, "Concept", std::nullopt}, {3, "Variant", std::nullopt}, {4, "Kind 4", "4"}};
    for (const SElementKind& kind : kinds)
        ASSERT_NO_FATAL_FAILURE(Write(server, kind));
    ASSERT_NO_FATAL_FAILURE(Write(server, SDataElement{1, 1, "Red", false, kCreated, kModified, "r"}));
    ASSERT_NO_FATAL_FAILURE(Write(server, SDataElement{2, 2, "Green", true, kCreated, kModified, std::nullopt}));
    // The changed element differs in its name and also in its modification time: 1700086400 on the
    // left, 1700086460 on the right.
    ASSERT_NO_FATAL_FAILURE(
        Write(server, SDataElement{kElementChanged, 3, isLeft ? kChangedNameLeft : kChangedNameRight, false, kCreated,
                                   isLeft ? kModified : kModified + 60, "b"}));
    const SDataElement own = isLeft ? SDataElement{kElementOnlyLeft, 2, "Left only", false, kCreated, kModified, {}}
                                    : SDataElement{kElementOnlyRight, 4, "Right only", false, kCreated, kModified, {}};
    ASSERT_NO_FATAL_FAILURE(Write(server, own));
    ASSERT_NO_FATAL_FAILURE(Write(server, SElementLink{1, 2, 0}));
    if (isLeft) {
        ASSERT_NO_FATAL_FAILURE(Write(server, SElementLink{1, 3, 1}));
    }
    // Each side's value equals its highest element id: 4 with elements 1 to 4 on the left, 5 with
    // elements 1, 2, 3 and 5 on the right.
    ASSERT_NO_FATAL_FAILURE(Write(server, SSequence{kSequenceName, isLeft ? kSequenceLeft : kSequenceRight}));
}

void TavikDiffTest::Attach(SServer& server)
{
    server.connection =
        std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                       static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
    // Widening character by character suits plain ASCII names such as "Left" and "Right".
    const std::wstring name(server.name.begin(), server.name.end());
    ASSERT_TRUE(server.connection->OpenServerAny(name, L"localhost", kez::test::kPort))
        << server.connection->GetLastErrorStr();
    const std::wstring user = administrator ? L"Administrator" : L"paul";
    const std::string password = administrator ? kez::test::kAdminPassword : kPaulPassword;
    ASSERT_TRUE(server.connection->DoLogin(user, std::wstring(password.begin(), password.end())));
    // The id comes from what the main frame records while the server is added. The count has to
    // grow, or back() would still be the id of the server attached before.
    const std::size_t before = frame.attached.size();
    ASSERT_TRUE(app->AddToAvailableServers(server.connection.get(), false));
    ASSERT_GT(frame.attached.size(), before);
    server.id = frame.attached.back();
    ASSERT_TRUE(KezServerData::AttachServer(*server.connection, server.id));
}

void TavikDiffTest::DeleteElement(SServer& server, std::int32_t elementId)
{
    kez::tavik::CServerTables tables(server.writer);
    ASSERT_TRUE(tables.Delete(kez::tavik::DataElement::kElementIDUuid, kez::tavik::RowUuidOfElement(elementId)))
        << Narrow(tables.Error());
}

// Returns what Frame() finds after the events have run, so a refused opening shows as null.
CVTavikDiffFrame* TavikDiffTest::Open(CWnd* parent)
{
    CVTavikDiffFrame::Display(parent);
    Pump();
    return Frame();
}

CVTavikDiffFrame* TavikDiffTest::Frame()
{
    // false asks for no error report, so looking for a closed window does not add to Reports().
    return CVTavikDiffFrame::GetFrame(false);
}

CVTavikDiffOverviewView* TavikDiffTest::Overview()
{
    CVTavikDiffFrame* frame = Frame();
    return frame ? frame->GetOverviewView() : nullptr;
}

CVTavikDiffTablesView* TavikDiffTest::Tables(bool isLeft)
{
    CVTavikDiffFrame* frame = Frame();
    return frame ? frame->GetTablesView(isLeft) : nullptr;
}

CVTavikDiffView* TavikDiffTest::Tabs()
{
    CVTavikDiffFrame* frame = Frame();
    return frame ? frame->GetDiffView() : nullptr;
}

void TavikDiffTest::SelectServers()
{
    CVTavikDiffOverviewView* overview = Overview();
    // Compare relies on this check: once SelectServers has passed, it uses Overview() without
    // testing it again.
    ASSERT_NE(overview, nullptr);
    overview->SelectLeftServer(left.id);
    overview->SelectRightServer(right.id);
    Pump();
}

void TavikDiffTest::Compare()
{
    ASSERT_NO_FATAL_FAILURE(SelectServers());
    Overview()->OnCheckDifferences();
    // A timeout after 60 seconds prints the recorded reports, which may name the cause of a
    // comparison that did not end.
    ASSERT_TRUE(Until([] { return !Overview()->IsOperationRunning(); }, 60000)) << Reports();
    Pump();
}

bool TavikDiffTest::Until(const std::function<bool()>& condition, int timeoutMs)
{
    return kez::ui::test::RunLoopUntil(
        [&] {
            // OnIdle gets 0, 1, 2 and so on until it returns FALSE, so the condition is looked at
            // only after the pending idle work is done.
            for (LONG pass = 0; app->OnIdle(pass); ++pass) {
            }
            return condition();
        },
        timeoutMs);
}

void TavikDiffTest::Pump()
{
    // An event handled in one round may post another, hence three rounds. processEvents does not
    // wait, so anything that depends on a thread or a later timer needs Until instead.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

std::string TavikDiffTest::Reports()
{
    std::string text;
    // Header and message of each report, one report a line; the text is empty when nothing was
    // reported.
    for (const KezDebug::SRecordedReport& recorded : KezDebug::GetRecordingErrorReportUi().GetReports())
        text += Narrow(recorded.report.header) + " " + Narrow(recorded.report.message) + "\n";
    return text;
}

std::string TavikDiffTest::Narrow(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (const wchar_t c : text)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

} // namespace kez::tavikdiff::test
