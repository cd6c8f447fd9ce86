/*
 * Checks the texts CKezDbServerBase builds from errors, names and hosts, then how a session opens,
 * logs in and fails. The first group of tests needs no server: it calls static helpers with
 * hand-made values or uses a session that was never opened. The fixture tests open the server
 * Studio on the local host, and a login session always has to be opened before DoLogin. Name
 * resolution, options and the error recorder are shared by the whole process, so a test that
 * changes them also sets them back.
 */
#include "ServersTestSupport.h"

#include "base/platform/win/NameResolutionTable.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RecordingErrorReportUi.h"

#include <gtest/gtest.h>

namespace {

using namespace kez::test::servers;
using DBERROR = CVDBConstants::DBERROR;
using Detail = CVDBConstants::DBERROR::Detail;

TEST(KezDbServerBaseTextTest, ErrorStrings)
{
    struct SCase
    {
        const char* what;
        DBERROR error;
        bool dash;
        bool omitZero;
        std::wstring expected;
    };
    // The text is the message followed by the four detail codes; the first number of DBERROR does
    // not appear in it. The separator stays even when the message is empty, which is why the first
    // two rows begin with a space and a dash. Omit-zero drops the codes only if there is a message
    // and all four are zero: "lost" with [0,0,0,0] gives just "lost", while [20,6,-2,13] is kept.
    const std::vector<SCase> cases = {
        {"empty message, dash", DBERROR(0, Detail(), ""), true, false, L" - Error code = [0,0,0,0]"},
        {"empty message, omit-zero does not apply", DBERROR(0, Detail(), ""), true, true, L" - Error code = [0,0,0,0]"},
        {"message, zero codes, omit-zero", DBERROR(-32768, Detail(), "lost"), false, true, L"lost"},
        {"message, zero codes, no omit-zero", DBERROR(-32768, Detail(), "lost"), false, false,
         L"lost\n\nError code = [0,0,0,0]"},
        {"codes are kept with omit-zero", DBERROR(-32700, Detail(20, 6, -2, 13), "Tür"), true, true,
         L"T\u00fcr - Error code = [20,6,-2,13]"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CKezDbServerBase::GetErrorString(c.error, c.dash, c.omitZero), c.expected);
    }
    // Only the detail numbers go in, not the leading 1. Negative values and 32767, the upper bound
    // of a 16-bit value, are printed unchanged.
    EXPECT_EQ(CKezDbServerBase::GetErrorCodeAsString(DBERROR(1, Detail(1, -2, 3, 32767), "x")), L"[1,-2,3,32767]");
    // A null connection is a permitted argument of both helpers and gives a fixed text, so callers
    // can report an error before a session exists.
    EXPECT_EQ(CKezDbServerBase::GetErrorStringFromLastDBERROR(nullptr, true), L"interface not initialized");
    EXPECT_EQ(CKezDbServerBase::GetErrorCodeAsStringFromLastDBERROR(nullptr), L"interface not initialized");
}

TEST(KezDbServerBaseTextTest, ErrorCodeTexts)
{
    struct SCase
    {
        int code;
        std::wstring symbol;
        std::wstring description;
    };
    // A code without an entry comes back as its own number for both symbol and description. -32653
    // lies right beside the known -32654, so it shows that the neighbour's text is not used by
    // mistake; 5 and -40000 lie far outside the known codes.
    const std::vector<SCase> cases = {
        {0, L"errSuccess", L"successful"},
        {-32768, L"errUnknown", L"unspecified error"},
        {-32767, L"errNotOpen", L"file is not open or not opened correctly (read/write)"},
        {-32766, L"errInvalidPosition", L"invalid position"},
        {-32747, L"errCantCloseFile", L"error closing file"},
        {-32729, L"errCantGetID", L"failed to get ID"},
        {-32715, L"errCantGetUserGroupID", L"failed to get group-id"},
        {-32681, L"errCantSetOwner", L"failed to set owner"},
        {-32668, L"errRQLEngineError", L"RQL engine error"},
        {-32654, L"errInvalidCommand", L"this is not a valid internal command."},
        {-32653, L"-32653", L"-32653"},
        {5, L"5", L"5"},
        {-40000, L"-40000", L"-40000"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.code);
        // Success carries an empty message and the other codes a dummy one. The "x" must not turn
        // up in either result, since both texts depend on the code alone.
        const DBERROR error(c.code, Detail(), c.code != 0 ? "x" : "");
        EXPECT_EQ(CKezDbServerBase::GetErrorCodeText(error, false), c.symbol);
        EXPECT_EQ(CKezDbServerBase::GetErrorCodeText(error, true), c.description);
    }
}

TEST(KezDbServerBaseTextTest, ANeverOpenedConnectionNamesItself)
{
    FakeShell shell;
    auto connection = MakePoolSession();
    EXPECT_FALSE(connection->IsOpen());
    // The display name is name, "@" and host. With both parts empty the "@" is left over, so a
    // test for an empty display name does not detect an unopened session.
    EXPECT_EQ(CKezDbServerBase::GetDisplayName(connection.get()), L"@");
    EXPECT_EQ(connection->GetServerNameForFileName(), L"@") << "the display name is not empty";
    EXPECT_EQ(connection->GetUserNameForFileName(), L"unknown user");
    EXPECT_EQ(connection->GetUserFullNameForFileName(), L"unknown user");
    EXPECT_EQ(connection->GetUserGroupNameForFileName(), L"unknown group");
    EXPECT_EQ(connection->GetAppName(), "Kez QZ Manager") << "\"NULL\" takes the application's own name";
    EXPECT_EQ(connection->GetAppVersion(), kAppVersion);
    EXPECT_EQ(connection->GetExtraInfo(), "");
}

TEST(KezDbServerBaseTextTest, HostAddressesResolveOnlyWhenTheLoginOptionSaysSo)
{
    auto table = std::make_shared<kez::win::NameResolutionTable>();
    table->AddHost({"studio-host.example.org", {"10.1.2.3"}, {}});
    // The resolver is global, so the former one is kept and put back at the end. The checks in
    // between are EXPECTs, which do not leave the test early and skip that step.
    const auto previous = kez::win::NameResolution::Install(table);
    COptionsGeneralLogin* login = CKezDbManagerOptions::GetInstance()->GetOptionsGeneralLogin();

    struct SCase
    {
        const char* what;
        bool ip2Hostname;
        std::wstring host;
        bool withOut;
        bool expected;
        std::wstring out;
    };
    const std::vector<SCase> cases = {
        {"a host name with no out", true, L"myhost", false, false, L"keep"},
        {"a lower-case host name", true, L"myhost", true, false, L"MYHOST"},
        {"an address with no out is only tested", true, L"10.1.2.3", false, true, L"keep"},
        {"an address gives the first label", true, L"10.1.2.3", true, true, L"STUDIO-HOST"},
        {"an unknown address leaves out alone", true, L"10.9.9.9", true, true, L"keep"},
        {"option off", false, L"10.1.2.3", true, false, L"10.1.2.3"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedOption<COptionsGeneralLogin, bool> option(login, COptionsGeneralLogin::idIP2Hostname, c.ip2Hostname);
        // The count is taken just before the call, so the comparison below covers this case alone.
        // With a null out the address is recognised by its form, without asking the resolver.
        const std::size_t lookups = table->GetLookupCount();
        // The marker lets a case tell an out that was not written from one that was overwritten.
        std::wstring out = L"keep";
        EXPECT_EQ(CKezDbServerBase::ResolveHostAddress(c.host, c.withOut ? &out : nullptr), c.expected);
        EXPECT_EQ(out, c.out);
        if (!c.withOut) {
            EXPECT_EQ(table->GetLookupCount(), lookups) << "no look-up";
        }
    }
    {
        ScopedOption<COptionsGeneralLogin, bool> option(login, COptionsGeneralLogin::idIP2Hostname, true);
        std::wstring text;
        // The last argument decides whether the host is resolved, even with the option on. Both
        // calls write to the same string, and the second result shows that the old content is
        // replaced, not extended.
        CKezDbServerBase::BuildServerDisplayName(L"Studio", L"10.1.2.3", text, true);
        EXPECT_EQ(text, L"Studio@STUDIO-HOST");
        CKezDbServerBase::BuildServerDisplayName(L"Studio", L"10.1.2.3", text, false);
        EXPECT_EQ(text, L"Studio@10.1.2.3");
    }
    kez::win::NameResolution::Install(previous);
}

// Adds nothing to the shared fixture and only gives these tests their own suite name. They rely on
// Studio already being served at kPort, as none of them creates it.
class KezDbServerBaseTest : public ServerFixture
{
};

TEST_F(KezDbServerBaseTest, OpensAndLogsInAndKeepsWhatFurtherSessionsNeed)
{
    auto connection = MakeLoginConnection();
    // Opening sets the server name and the upper-case host but does not make the session valid;
    // that takes a successful login.
    ASSERT_TRUE(connection->OpenServerAny(L"Studio", L"localhost", kPort)) << connection->GetLastErrorStr();
    EXPECT_EQ(connection->GetServerName(), L"Studio");
    EXPECT_EQ(connection->GetHost(), L"LOCALHOST");
    EXPECT_FALSE(connection->IsValid());

    // The failed attempt comes first on the same session, so the good login below also proves that
    // a refused password does not spoil an open connection.
    EXPECT_FALSE(connection->DoLogin(L"Administrator", L"wrong"));
    EXPECT_FALSE(CKezDbServerBase::GetErrorStringFromLastDBERROR(connection.get(), true).empty());
    EXPECT_TRUE(connection->GetPassword().empty()) << "a failed login stores nothing";

    ASSERT_TRUE(connection->DoLogin(L"Administrator", kAdminPasswordWide));
    EXPECT_TRUE(connection->IsValid());
    EXPECT_EQ(connection->GetPassword(), kAdminPasswordWide);
    EXPECT_EQ(connection->GetUserName(), L"Administrator");
    EXPECT_FALSE(connection->GetServerVersion(false).IsEmpty());
    EXPECT_FALSE(connection->GetClientVersion(false, false).IsEmpty());
    EXPECT_EQ(CKezDbServerBase::GetDisplayName(connection.get()), L"Studio@LOCALHOST");
    EXPECT_EQ(connection->GetServerNameForFileName(), L"Studio@LOCALHOST");
    EXPECT_EQ(connection->GetReceiveNotification(), kLoginMask);

    // A valid session is not logged in again: a wrong password changes nothing.
    EXPECT_TRUE(connection->DoLogin(L"Administrator", L"wrong"));
    EXPECT_EQ(connection->GetPassword(), kAdminPasswordWide);

    // Objects are named in wide text and renamed from it.
    CUUID folder = connection->AddFolder(CUUID(), "Bilder");
    // The renaming below needs a real object, so the test stops here if the folder was not
    // created. The null parent id puts the folder directly under the root, hence the path with a
    // single slash.
    ASSERT_FALSE(folder.IsNull()) << connection->GetLastErrorStr();
    EXPECT_TRUE(connection->SetName(folder, L"B\u00fccher"));
    EXPECT_EQ(connection->GetName(folder), L"B\u00fccher");
    EXPECT_EQ(connection->GetPathName(folder, false), L"/B\u00fccher");

    // The connection string of a data store without a password of its own.
    EXPECT_EQ(connection->GetConnectionString(), L"Server=LOCALHOST;Port=19396;User Id=Administrator;Database=Studio;");
    // The marker proves that a false result leaves the caller's string as it was.
    std::string password = "untouched";
    EXPECT_FALSE(connection->GetDatabasePassword(password));
    EXPECT_EQ(password, "untouched");

    // A pool session of the same server, logged in by user id with the kept password.
    auto pool = MakePoolSession();
    ASSERT_TRUE(pool->OpenServerLike(*connection)) << pool->GetLastErrorStr();
    EXPECT_EQ(pool->GetServerName(), L"Studio");
    EXPECT_EQ(pool->GetHost(), L"LOCALHOST");
    // The cast selects the overload that takes a user id instead of a name. The session still
    // learns the user's name, checked next, and its notification mask stays 0, unlike that of the
    // login connection.
    ASSERT_TRUE(pool->DoLogin(static_cast<std::uint16_t>(connection->GetUser().GetID()), connection->GetPassword()));
    EXPECT_EQ(pool->GetUserName(), L"Administrator");
    EXPECT_EQ(pool->GetReceiveNotification(), 0u);
}

TEST_F(KezDbServerBaseTest, AFailedOpenKeepsNameAndHost)
{
    auto connection = MakeLoginConnection();
    ASSERT_TRUE(connection->OpenServerAny(L"Studio", L"LocalHost", kPort));
    auto other = MakeLoginConnection();
    EXPECT_FALSE(other->OpenServerAny(L"Nowhere", L"localhost", kPort));
    // A refused open leaves the name and host of a fresh session empty, so nothing can take it for
    // a session of Nowhere.
    EXPECT_TRUE(other->GetServerName().empty());
    EXPECT_TRUE(other->GetHost().empty());
    EXPECT_NE(other->GetLastError(), 0);

    auto pool = MakePoolSession();
    ASSERT_TRUE(pool->OpenServerAny(L"Studio", L"localhost", kPort));
    // The pool session is already open when it is asked to copy a closed one. The refusal has to
    // come before anything is overwritten, so name and host still describe Studio.
    EXPECT_FALSE(pool->OpenServerLike(*other)) << "the other is not open";
    EXPECT_EQ(pool->GetServerName(), L"Studio");
    EXPECT_EQ(pool->GetHost(), L"LOCALHOST");
}

TEST_F(KezDbServerBaseTest, TheConstructorOpensANamedServerOrThrowsTheLibrarysCode)
{
    CKezDbServerBase opened(L"Studio", L"localhost", kPort, CKezDbI::ePriorityHigh, L"tool", CKezDbI::eAccessReadWrite,
                            CKezDbI::eReceiveNone, L"detail", 0, true);
    EXPECT_TRUE(opened.IsOpen());
    EXPECT_EQ(opened.GetHost(), L"LOCALHOST");
    EXPECT_EQ(opened.GetAppName(), "tool");
    EXPECT_EQ(opened.GetExtraInfo(), "detail");

    // Starts at 0 so that the final check for a negative value fails both when nothing is thrown
    // and when the code is not an error. The constructor throws a plain int; an exception of
    // another type would not be caught here.
    int thrown = 0;
    try {
        CKezDbServerBase missing(L"Nowhere", L"localhost", kPort, CKezDbI::ePriorityHigh, L"NULL",
                                 CKezDbI::eAccessReadWrite, CKezDbI::eReceiveNone, L"NULL", 0, true);
        ADD_FAILURE() << "no throw";
    } catch (int code) {
        thrown = code;
    }
    EXPECT_LT(thrown, 0);
}

TEST_F(KezDbServerBaseTest, OpeningWithoutPortNameOrHostIsAFailedAssertion)
{
    struct SCase
    {
        const char* what;
        std::wstring name;
        std::wstring host;
        std::uint16_t port;
    };
    // Each row leaves out exactly one of the three values, so a failure points to the check for
    // that value.
    const std::vector<SCase> cases = {
        {"no port", L"Studio", L"localhost", 0},
        {"no name", L"", L"localhost", kPort},
        {"no host", L"Studio", L"", kPort},
    };
    KezDebug::CRecordingErrorReportUi& recorder = KezDebug::GetRecordingErrorReportUi();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // With no user interface set, reports end up in the recorder, as the count below shows.
        // Recorder and report state are cleared in each round, so the expected count of 1 belongs
        // to this case alone.
        KezDebug::SetErrorReportUi(nullptr);
        recorder.Reset();
        recorder.SetEcho(false);
        KezDebug::ResetReportStateForTests();
        auto connection = MakePoolSession();

        EXPECT_FALSE(connection->OpenServerAny(c.name, c.host, c.port));

        ASSERT_EQ(recorder.GetReportCount(), 1u);
        EXPECT_EQ(recorder.GetLastReport().report.kind, KezDebug::eFailedAssertion);
        // The report is marked as not continuable, yet the call still returns false and leaves the
        // name empty, because the recorder merely notes it.
        EXPECT_FALSE(recorder.GetLastReport().report.continuable);
        EXPECT_TRUE(connection->GetServerName().empty());
    }
    // Leaves no report or state behind for tests that run later in the same process.
    recorder.Reset();
    KezDebug::ResetReportStateForTests();
}

TEST_F(KezDbServerBaseTest, TransferBufferSizeFollowsTheOption)
{
    struct SCase
    {
        unsigned int multiplier;
        std::uint32_t expectedSize;
        std::wstring expectedRow;
    };
    // The size is the multiplier times 51200, so 4 gives 204800. The multiplier 1 yields 51200
    // without a log row, and 0 is passed on as size 0 with a row. The expected text uses the same
    // formatter as the row, so the byte format itself is not under test.
    const std::vector<SCase> cases = {
        {1, 51200, L""},
        {4, 204800, L"set db-transfer-buffer-size to " + KezUtilities::FormatByteSize(204800)},
        {0, 0, L"set db-transfer-buffer-size to " + KezUtilities::FormatByteSize(0)},
    };
    COptionsGeneralTimeouts* timeouts = CKezDbManagerOptions::GetInstance()->GetOptionsGeneralTimeouts();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.multiplier);
        ScopedOption<COptionsGeneralTimeouts, unsigned int> option(
            timeouts, COptionsGeneralTimeouts::idTransferBufferSize, c.multiplier);
        auto connection = MakeLoginConnection();
        ASSERT_TRUE(connection->OpenServerAny(L"Studio", L"localhost", kPort));
        // Drops what opening may have logged, so that the rows read below come from
        // SetTransferBufferSize alone.
        m_shell.Clear();
        connection->SetTransferBufferSize();
        EXPECT_EQ(connection->GetBufferSize(), c.expectedSize);
        const std::vector<SLoggedRow> rows = m_shell.Rows();
        if (c.expectedRow.empty()) {
            EXPECT_TRUE(rows.empty());
        } else {
            // Stops the test on a wrong count, because the next checks read the first element.
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].cause, c.expectedRow);
            EXPECT_EQ(rows[0].level, CKezDbServerBase::kLogInfo);
            EXPECT_EQ(rows[0].server, L"Studio@LOCALHOST");
        }
    }
}

} // namespace
