/*
 * Runs one server on its relational store: creating and opening the database, sessions and logins,
 * messages, commands, scheduled tasks and shutdown. Read and Write each wrap a body in one
 * transaction; Write also appends the notes the body collected to the notification log before the
 * commit and wakes the hub after it. A body returns false with a refusal in its DBERROR or, when
 * that stays empty, with a store fault in its StoreError. Session facts live twice, in the
 * database row and in the local record of this process, and the local user changes after the row
 * has been committed. Open builds the engine and Load starts hub, sessions and tasks, which the
 * destructor stops in reverse.
 */
#include "base/platform/engine/core/EmbeddedServerEngine.h"

#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/engine/core/EngineSchema.h"
#include "base/platform/engine/core/FilePool.h"
#include "base/platform/engine/core/HexCodec.h"
#include "base/platform/engine/core/JournalBackup.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/PasswordHash.h"
#include "base/platform/engine/core/TavikCleanup.h"
#include "base/platform/engine/store/PgStore.h"
#include "base/platform/engine/store/StoreRegistry.h"
#include "base/platform/engine/store/SystemTables.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/NameRules.h"
#include "base/platform/engineapi/SessionLimits.h"

#include <algorithm>

namespace kez::engine {

namespace {
using DBERROR = CVDBConstants::DBERROR;
using EOperation = Rights::EOperation;

// The id FillNewDatabase gives to the "Users" group; the administrator goes into the other group
// made there.
constexpr unsigned kUsersGroupId = 2;
// Session limits the administration accepts: the codes of SessionLimits, 0 to 799 a maximum.
constexpr int kMinSessionLimit = SessionLimits::kDeployAgentsOnly;
constexpr int kMaxSessionLimit = 799;
constexpr const char* kShutdownNotice = "Server shutdown in progress!!!";
} // namespace

const DBVERSION& EmbeddedServerEngine::ServerVersion()
{
    static const DBVERSION version(2, 5, 0, 0, false);
    return version;
}

// Ties a sealed password to its column and row: user 7 gives "engine_users.password_sealed:7".
// Rows already written were sealed with this text, so a changed wording would no longer match the
// context they were sealed under.
std::string EmbeddedServerEngine::SealContext(int userId)
{
    return "engine_users.password_sealed:" + std::to_string(userId);
}

// LoginAs refuses a password in stored form as wrong before it looks at the user, so an account
// given such a password could not be logged in to. This check keeps it from being set in the first
// place; code is the error the caller wants to report.
bool EmbeddedServerEngine::CheckPlainPassword(const std::string& password, int code, DBERROR& error)
{
    if (PasswordHash::IsStoredForm(password))
        return EngineError::Fail(error, code, "a stored password text cannot be a password");
    return true;
}

// C++ initialises members in the order the class declares them, not in the order written here.
// m_ownStore must therefore be declared before m_store, which refers to the object it owns, and
// m_store and m_sql before the parts that are built on them. Starting the hub, the sessions and
// the tasks is left to Load.
EmbeddedServerEngine::EmbeddedServerEngine(const std::filesystem::path& folder, const EngineSettings& settings,
                                           std::unique_ptr<IRelationalStore> store, SServerStore described)
    : m_folder(folder), m_settings(settings), m_described(std::move(described)), m_ownStore(std::move(store)),
      m_store(*m_ownStore), m_sql(m_store.GetDialect()), m_directory(m_sql), m_log(m_sql),
      m_hub(m_store, m_log, settings.notificationPoll), m_sessions(m_store, m_sql, m_log, m_hub, settings),
      m_tasks(m_store, m_sql, m_log, m_hub, settings)
{
}

// The tasks stop first because their handlers call into the engine and use the store; the sessions
// and the hub follow, and the store closes when none of them runs any more. This also runs after a
// Load that failed half way, so each Stop has to cope with a part that was not started.
EmbeddedServerEngine::~EmbeddedServerEngine()
{
    m_tasks.Stop();
    m_sessions.Stop();
    m_hub.Stop();
    m_store.Close();
}

// Turns a store fault into errDatabaseError and hands back the result of Fail, so callers can
// return it directly. A message "disk full" becomes "database error: disk full"; an empty one
// leaves just "database error".
bool EmbeddedServerEngine::StoreFailure(const StoreError& storeError, DBERROR& error)
{
    return EngineError::Fail(error, EngineError::errDatabaseError,
                             storeError.message.empty() ? "database error" : "database error: " + storeError.message);
}

// Name, port and password are checked before anything is written. After that the description is
// written if one is needed, the store is made and opened as new, and FillNewDatabase puts the
// content in. The store is closed again in the end: running the server takes a separate Open.
bool EmbeddedServerEngine::CreateDatabase(const std::filesystem::path& folder, const std::string& serverName,
                                          std::uint16_t port, const std::string& administratorPassword,
                                          const EngineSettings& settings, DBERROR& error)
{
    if (!NameRules::Check(serverName, NameRules::EKind::server, EngineError::errCantOpenCreate, error))
        return false;
    if (port == 0)
        return EngineError::Fail(error, EngineError::errInvalidArgument, "a server needs a port");
    if (!CheckPlainPassword(administratorPassword, EngineError::errCantOpenCreate, error))
        return false;
    SServerStore described;
    std::string problem;
    if (!SServerStore::ForNewServer(described, problem))
        return EngineError::Fail(error, EngineError::errCantOpenCreate, problem);
    // Only a pg server gets a description written into its folder here. It is written before the
    // store is opened, so a folder that cannot be written to fails while no schema exists yet.
    if (described.kind == SServerStore::EKind::pg && !SServerStore::Write(folder, described, problem))
        return EngineError::Fail(error, EngineError::errCantOpenCreate, problem);
    std::unique_ptr<IRelationalStore> store = described.Make(settings, problem);
    if (!store)
        return EngineError::Fail(error, EngineError::errCantOpenCreate, problem);
    StoreError storeError;
    if (!store->Open(described.Location(folder), EOpenMode::createNew, storeError))
        return StoreFailure(storeError, error);
    if (FillNewDatabase(*store, folder, serverName, port, administratorPassword, settings, described, error)) {
        store->Close();
        return true;
    }
    // The folder goes with its store file; the schema, which nothing names then, goes first.
    store->Close();
    // The store object is gone before the schema it worked in is dropped; DropSchema gets
    // connection settings of its own.
    store.reset();
    PgStoreSettings pg;
    // A drop that fails is not reported. The error parameter already tells why filling the
    // database failed, and storeError and problem are merely local here.
    if (described.kind == SServerStore::EKind::pg && described.PgSettings(settings, pg, problem))
        PgStore::DropSchema(pg, described.schema, storeError);
    return false;
}

// The catalogue and the key file are made first, each by its own call; the rows then follow in one
// write transaction. A failure there rolls back the rows but not the catalogue or the key file,
// and clearing those away is left to the caller.
bool EmbeddedServerEngine::FillNewDatabase(IRelationalStore& store, const std::filesystem::path& folder,
                                           const std::string& serverName, std::uint16_t port,
                                           const std::string& administratorPassword, const EngineSettings& settings,
                                           const SServerStore& described, DBERROR& error)
{
    StoreError storeError;
    if (!Catalogue::CreateServerDatabase(store, storeError))
        return StoreFailure(storeError, error);

    ServerKey key;
    std::string keyError;
    // Load reads the key from this same path, so the two must keep using the same file name.
    if (!key.CreateFile(folder / NamingService::kKeyFile, keyError))
        return EngineError::Fail(error, EngineError::errCantOpenCreate, keyError);
    PasswordHash hash;
    std::vector<std::uint8_t> sealed;
    if (!PasswordHash::Make(administratorPassword, settings.passwordIterations, hash) ||
        !key.Seal(administratorPassword, SealContext(kAdministratorId), sealed))
        return EngineError::Fail(error, EngineError::errCantOpenCreate, "cannot protect the administrator's password");

    const EngineSql sql(store.GetDialect());
    const Directory directory(sql);
    // Taken once, so that the data project and the standard content carry the same creation time.
    const std::int64_t createdSeconds = CTimeVQZA::Now().GetTime();
    std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::write, storeError);
    // The order of this chain matters: the tables come before their rows, the administrators'
    // group before the user that names it, and the user before the project and the standard
    // content made under its id. The first step that fails skips the rest including Commit, so
    // none of these rows is kept.
    if (!transaction ||
        !EngineSchema::Create(*transaction, sql, serverName, port, SessionManager::NowMs(), storeError) ||
        !directory.InsertGroup(*transaction, GroupRecord{GroupRecord::kAdministrators, "Administrators", 0, true},
                               storeError) ||
        !directory.InsertGroup(*transaction, GroupRecord{kUsersGroupId, "Users", 0, true}, storeError) ||
        !directory.InsertUser(*transaction,
                              UserRecord{kAdministratorId,
                                         "Administrator",
                                         "Administrator",
                                         0,
                                         static_cast<int>(GroupRecord::kAdministrators),
                                         {},
                                         true},
                              Directory::SUserSecrets{hash.ToText(), HexCodec::Encode(sealed)}, storeError) ||
        !FilePool(sql).CreateDataProject(*transaction, kAdministratorId, createdSeconds, storeError) ||
        !EngineSchema::CreateStandardContent(*transaction, sql, kAdministratorId, createdSeconds, storeError) ||
        !described.GrantReadOnlyRole(*transaction, sql, storeError) || !transaction->Commit(storeError))
        return StoreFailure(storeError, error);
    return true;
}

// Gives back a running engine, or null with the reason in error. It expects a database that exists
// already; making one is the work of CreateDatabase.
std::unique_ptr<EmbeddedServerEngine> EmbeddedServerEngine::Open(const std::filesystem::path& folder,
                                                                 const EngineSettings& settings, DBERROR& error)
{
    // The store comes first: the engine's statements are made for its dialect.
    StoreError storeError;
    SServerStore described;
    // When this yields no store, storeError is not looked at here: the function has to fill error
    // itself. It also reports the kind of store in described, which Load needs later.
    std::unique_ptr<IRelationalStore> store =
        OpenServerStore(folder, EOpenMode::openExisting, settings, storeError, error, &described);
    if (!store)
        return nullptr;
    std::unique_ptr<EmbeddedServerEngine> engine(
        new EmbeddedServerEngine(folder, settings, std::move(store), std::move(described)));
    // If Load fails, the engine is destroyed on return, and its destructor stops whatever Load had
    // started and closes the store.
    if (!engine->Load(error))
        return nullptr;
    return engine;
}

// Works in three stages: bring the database up to date, read what the engine must know about
// itself (name, port, key), then connect the parts and start them. The first two stages finish
// before any part is started, so hub, sessions and tasks meet an upgraded database.
bool EmbeddedServerEngine::Load(DBERROR& error)
{
    StoreError storeError;
    const bool sqlite = m_described.kind == SServerStore::EKind::sqlite;
    // Names the server in reports: its database file, or its folder.
    const std::string location = sqlite ? m_described.Location(m_folder) : m_folder.string();
    // The catalogue must be open before AddMissingTables can search it, and the tables must be
    // there before Upgrade and the backup task work on the database. The grant comes last so that
    // it covers tables and columns which the earlier steps have added.
    if (!m_catalogue.Open(m_store, storeError) || !AddMissingTables(storeError) ||
        !EngineSchema::Upgrade(m_store, m_sql, location, storeError) ||
        !EngineSchema::AddJournalBackupTask(m_store, m_sql, kAdministratorId, storeError) ||
        !GrantReadOnlyRole(storeError))
        return StoreFailure(storeError, error);
    {
        // The block ends the read transaction before the hub and the other parts start to use the
        // store.
        std::unique_ptr<ITransaction> transaction = m_store.Begin(ETransactionKind::read, storeError);
        std::int64_t created = 0;
        if (!transaction || !EngineSchema::ReadServer(*transaction, m_sql, m_serverName, m_port, created, storeError))
            return StoreFailure(storeError, error);
    }
    std::string keyError;
    // Without its key file the server does not open, even if the database itself is intact.
    if (!m_key.LoadFile(m_folder / NamingService::kKeyFile, keyError))
        return EngineError::Fail(error, EngineError::errCantOpenRead, keyError);
    // The hub calls both functions back on this engine, so they are set before Start: otherwise a
    // message or a shutdown could arrive with nobody to judge it. They hold a bare this, which
    // stays valid because the destructor stops the hub before the members go.
    m_hub.SetAddressee(
        [this](SessionId session, const Notification& message) { return IsAddressed(session, message); });
    m_hub.SetShutdownHandler([this](const Notification& shutdown) { EndSessionsForShutdown(shutdown); });
    m_hub.SetWakeFolder(m_folder);
    // A schema cannot go the way a file can; a dropped one fails the store's calls instead, and
    // a database that stays unwritable ends the sessions when the settings say so.
    if (sqlite)
        m_sessions.SetDatabaseFile(location);
    else
        m_sessions.SetFailoverName(m_serverName);
    // Reported by GetServerTimes; OpenSession sets it anew for the first session after a shutdown.
    m_startTime = CTimeVQZA::Now();
    if (!m_hub.Start(storeError))
        return StoreFailure(storeError, error);
    m_sessions.Start();
    // The handlers must be registered before the runner starts, or a task that is due at once
    // would find none.
    AddTaskHandlers();
    if (!m_tasks.Start(storeError))
        return StoreFailure(storeError, error);
    return true;
}

// Load calls this at each opening, so granting again what was granted before must do no harm. A
// server without a read-only role returns true without opening a transaction.
bool EmbeddedServerEngine::GrantReadOnlyRole(StoreError& storeError)
{
    // Also for a schema made or upgraded before the role had its rights by column.
    if (m_described.ReadOnlyRole().empty())
        return true;
    std::unique_ptr<ITransaction> transaction = m_store.Begin(ETransactionKind::write, storeError);
    return transaction && m_described.GrantReadOnlyRole(*transaction, m_sql, storeError) &&
           transaction->Commit(storeError);
}

// Tables are matched by UUID, not by name. One missing table is enough to call AddTables, which
// receives the whole list and so has to cope with the tables that exist. The catalogue is opened
// again afterwards, since m_catalogue would otherwise not know the new ones.
bool EmbeddedServerEngine::AddMissingTables(StoreError& storeError)
{
    const std::vector<CatalogueTable>& tables = SystemTables();
    const bool complete = std::all_of(tables.begin(), tables.end(), [this](const CatalogueTable& table) {
        return m_catalogue.FindTable(table.uuid) != nullptr;
    });
    return complete || (Catalogue::AddTables(m_store, tables, storeError) && m_catalogue.Open(m_store, storeError));
}

// Asks the local record of this process, not the database. A session whose row another process has
// removed therefore passes until it is marked lost here, which is why login and logout also look
// at whether their row was found.
bool EmbeddedServerEngine::CheckActive(SessionId session, DBERROR& error) const
{
    const auto local = m_sessions.Local(session);
    if (!local || local->lost)
        return EngineError::Fail(error, EngineError::errSessionNotActive, "session not active");
    return true;
}

// For code that already holds a transaction: resolves the caller in it and then checks the right.
// False with error set means refused; false with error untouched means the store failed and
// storeError has the reason.
bool EmbeddedServerEngine::Authorize(ITransaction& transaction, SessionId session, EOperation operation,
                                     Rights::Caller& caller, StoreError& storeError, DBERROR& error) const
{
    return ResolveCaller(transaction, session, caller, storeError, error) && Rights::Check(operation, caller, error);
}

// Reads user and group in the caller's transaction, so that the rights and the change they permit
// rest on the same rows. True does not mean that the caller may do anything: a session without
// login, a deleted user and an inactive one return true as well, and Rights::Check decides what
// they may do. False with error untouched is a store fault.
bool EmbeddedServerEngine::ResolveCaller(ITransaction& transaction, SessionId session, Rights::Caller& caller,
                                         StoreError& storeError, DBERROR& error) const
{
    const auto local = m_sessions.Local(session);
    if (!local || local->lost)
        return EngineError::Fail(error, EngineError::errSessionNotActive, "session not active");
    caller = Rights::Caller{};
    // User id 0 stands for a session that is not logged in; the caller keeps its default values.
    if (local->userId == 0)
        return true;
    std::optional<UserRecord> user;
    if (!m_directory.ReadUser(transaction, local->userId, user, storeError))
        return false;
    // A user deleted while logged in counts like a session without login.
    if (!user)
        return true;
    // A user deactivated, or whose group was, while logged in loses the session's rights at
    // once, as a login of that user is refused.
    std::optional<GroupRecord> group;
    // For an inactive user the group is not read and stays empty; the next condition asks for the
    // active flag first, so that does no harm. A user whose group row is missing ends up inactive
    // too.
    if (user->active && !m_directory.ReadGroup(transaction, static_cast<unsigned>(user->groupId), group, storeError))
        return false;
    if (!user->active || !group || !group->active) {
        caller.inactive = true;
        return true;
    }
    caller.loggedIn = true;
    caller.userId = user->id;
    caller.groupId = user->groupId;
    return true;
}

// For calls whose required right is the same for everybody; it wraps the operation in a function
// that ignores the caller.
bool EmbeddedServerEngine::AuthorizedWrite(SessionId session, EOperation operation, DBERROR& error,
                                           const AuthorizedBody& body)
{
    return AuthorizedWrite(
        session, [operation](const Rights::Caller&) { return operation; }, error, body);
}

// For calls whose required right depends on who is calling: the operation is asked for once the
// caller is known. Resolving, checking and the body share one transaction, and a refusal keeps the
// body from running at all.
bool EmbeddedServerEngine::AuthorizedWrite(SessionId session,
                                           const std::function<EOperation(const Rights::Caller&)>& operation,
                                           DBERROR& error, const AuthorizedBody& body)
{
    return Write(session, error,
                 [&](ITransaction& transaction, Notes& notes, StoreError& storeError, DBERROR& failure) {
                     Rights::Caller caller;
                     return ResolveCaller(transaction, session, caller, storeError, failure) &&
                            Rights::Check(operation(caller), caller, failure) &&
                            body(transaction, caller, notes, storeError, failure);
                 });
}

bool EmbeddedServerEngine::Write(SessionId session, DBERROR& error, const WriteBody& body)
{
    return Write(session, error, ETransactionKind::write, body);
}

// The frame of the changes made here. It does not itself check that the session is active: bodies
// do that through ResolveCaller, or the caller does beforehand. That lets the engine write under
// session 0 in its own name and lets a refused login be journaled. The body must leave the
// transaction uncommitted and put its notifications into notes rather than send them.
bool EmbeddedServerEngine::Write(SessionId session, DBERROR& error, ETransactionKind kind, const WriteBody& body)
{
    m_sessions.Touch(session);
    StoreError storeError;
    DBERROR failure;
    Notes notes;
    {
        // The inner block destroys the transaction before the hub is woken, so the hub does not
        // meet one that is still open.
        std::unique_ptr<ITransaction> transaction = m_store.Begin(kind, storeError);
        if (!transaction)
            return StoreFailure(storeError, error);
        // Two kinds of failure are told apart here. A body that set failure, say with "there is no
        // session 12", has that error passed on unchanged; one that left it empty was stopped by
        // the store, and storeError becomes a "database error" text. Returning without Commit
        // drops what the body wrote.
        if (!body(*transaction, notes, storeError, failure)) {
            if (failure.IsError())
                error = failure;
            else
                StoreFailure(storeError, error);
            return false;
        }
        const std::int64_t nowMs = SessionManager::NowMs();
        // The notes of one write share one time. If they cannot be appended, the change itself is
        // given up too, so no change is committed without its notifications.
        if (!m_log.AppendAll(*transaction, notes, nowMs, storeError))
            return StoreFailure(storeError, error);
        if (!transaction->Commit(storeError))
            return StoreFailure(storeError, error);
    }
    // Woken after the commit, because before it a reader of the log could not see the new entries.
    // A write without notes has nothing to deliver.
    if (!notes.empty())
        m_hub.Wake();
    return true;
}

// Unlike Write it refuses a session that is not active before it opens a transaction. There is no
// commit and there are no notes: the body hands its results out through the variables it captured.
// Its failures are told apart as in Write.
bool EmbeddedServerEngine::Read(SessionId session, DBERROR& error, const ReadBody& body)
{
    if (!CheckActive(session, error))
        return false;
    m_sessions.Touch(session);
    StoreError storeError;
    DBERROR failure;
    std::unique_ptr<ITransaction> transaction = m_store.Begin(ETransactionKind::read, storeError);
    if (!transaction)
        return StoreFailure(storeError, error);
    if (!body(*transaction, storeError, failure)) {
        if (failure.IsError())
            error = failure;
        else
            StoreFailure(storeError, error);
        return false;
    }
    return true;
}

// Sessions ------------------------------------------------------------------------------------

bool EmbeddedServerEngine::OpenSession(const SessionOpenRequest& request, SessionId& session, DBERROR& error)
{
    // Only an open session of this caller is joined.
    if (request.connectionOf != 0 && !CheckActive(request.connectionOf, error))
        return false;
    StoreError storeError;
    if (!m_sessions.Open(request, session, storeError))
        return StoreFailure(storeError, error);
    // The first session after a shutdown makes the server look freshly started, with a new start
    // time and a call count from zero. The exchange reads and clears the flag in one step, so of
    // several sessions opening at the same time just one does the reset.
    if (m_shutDown.exchange(false)) {
        m_startTime = CTimeVQZA::Now();
        m_sessions.ResetCallCount();
    }
    return true;
}

// The subscription goes first, so that the hub lets go of the sink before the session disappears.
// If the session is not to be ended on the server, or ending it there fails, the local record is
// dropped all the same, so closing does not fail for the caller.
void EmbeddedServerEngine::CloseSession(SessionId session, bool endOnServer)
{
    m_hub.Unsubscribe(session);
    StoreError storeError;
    if (!endOnServer || !m_sessions.Close(session, storeError))
        m_sessions.Forget(session);
}

// Begins a write transaction of its own, so LoginAs calls it after its own transactions have
// ended. The reason goes into the journal; the text the client sees is made separately in LoginAs.
void EmbeddedServerEngine::JournalRefusedLogin(SessionId session, const std::string& name, const char* reason)
{
    // A refusal whose entry cannot be written is refused all the same.
    DBERROR ignored;
    Write(session, ignored, [&](ITransaction& transaction, Notes& notes, StoreError& storeError, DBERROR&) {
        std::string sessionText;
        return EngineJournal::SessionText(transaction, m_sql, session, sessionText, storeError) &&
               EngineJournal::Append(transaction, m_sql, notes, EngineJournal::kWarning, CUUID(),
                                     "Login of user " + EngineJournal::Quote(name) + " refused: " + reason + " (" +
                                         sessionText + ").",
                                     storeError);
    });
}

// Works in two phases. A read transaction fetches the user, the secrets and the group; the
// password is then checked with no transaction open; a write transaction finally applies the
// session limit and records the login. The lookup function is what differs between a login by name
// and one by id. The user parameter is filled on success and left alone otherwise.
bool EmbeddedServerEngine::LoginAs(
    SessionId session, const std::string& requested,
    const std::function<bool(ITransaction&, std::optional<UserRecord>&, StoreError&)>& lookup,
    const std::string& password, UserRecord& user, DBERROR& error)
{
    const auto local = m_sessions.Local(session);
    if (!local || local->lost)
        return EngineError::Fail(error, EngineError::errSessionNotActive, "session not active");
    // Changing the user of a session takes a Logout first, even for logging in as the same user
    // again.
    if (local->userId != 0)
        return EngineError::Fail(error, EngineError::errAlreadyLoggedIn, "Attempt to login twice");
    m_sessions.Touch(session);
    // Who tried, for the journal: the name given, else the user found.
    std::string tried = requested;
    // Each refusal made through this is journaled and then reported with errCantLogin; the detail
    // tells a program which refusal it was.
    const auto refuse = [&](const char* reason, const char* text, const DBERROR::Detail& detail) {
        JournalRefusedLogin(session, tried, reason);
        return EngineError::Fail(error, EngineError::errCantLogin, text, detail);
    };
    const auto wrongPassword = [&] {
        return refuse("wrong password", "failed to login to server: wrong password", EngineError::LoginWrongPassword());
    };
    // Refused before any lookup, since CheckPlainPassword lets no such text become a password. The
    // journal shows the name as it was given.
    if (PasswordHash::IsStoredForm(password))
        return wrongPassword();

    std::optional<UserRecord> found;
    std::optional<Directory::SUserSecrets> secrets;
    std::optional<GroupRecord> group;
    {
        // The block ends the read transaction before the password is verified, so the store is not
        // held during the hashing.
        StoreError storeError;
        std::unique_ptr<ITransaction> transaction = m_store.Begin(ETransactionKind::read, storeError);
        if (!transaction || !lookup(*transaction, found, storeError))
            return StoreFailure(storeError, error);
        if (found && (!m_directory.ReadUserSecrets(*transaction, found->id, secrets, storeError) ||
                      !m_directory.ReadGroup(*transaction, static_cast<unsigned>(found->groupId), group, storeError)))
            return StoreFailure(storeError, error);
    }
    // A user row without secrets is answered like a user that does not exist.
    if (!found || !secrets)
        return refuse("unknown user", "failed to login to server: unknown user", EngineError::LoginUnknownUser());
    // From here on the journal shows the name in the user's row, so that a login by id appears as
    // a name and not as "#12".
    tried = found->name;
    PasswordHash hash;
    // A stored hash that cannot be parsed counts as a wrong password. The password is checked
    // before the active flags: whoever gives a wrong one for a deactivated user hears "wrong
    // password", and the state of the account is told just to someone who knows the password.
    if (!PasswordHash::Parse(secrets->hash, hash) || !hash.Verify(password))
        return wrongPassword();
    if (!found->active || !group || !group->active)
        return refuse("the user is not active", "failed to login to server: the user is not active",
                      EngineError::LoginNotActive());

    const int userId = found->id;
    bool limited = false;
    // The limit, the count of logged-in sessions and the login itself are handled in one write
    // transaction, so the row is written in the same transaction that counted the others.
    if (!Write(session, error, [&](ITransaction& transaction, Notes& notes, StoreError& storeError, DBERROR& failure) {
            std::int64_t limit = EngineSchema::kDefaultSessionLimit;
            bool present = false;
            if (!m_sql.ReadInt(transaction, "SELECT session_limit FROM engine_server WHERE id = 1", {}, limit, present,
                               storeError))
                return false;
            std::int64_t loggedIn = 0;
            if (!m_sessions.CountLoggedIn(transaction, loggedIn, storeError))
                return false;
            // The count does not yet include this session. With a limit of 10, the tenth login
            // passes (9 < 10) and the eleventh is refused (10 >= 10); a limit of 0 refuses
            // everybody. Negative codes are not compared with the count.
            bool refused = limit == SessionLimits::kNoNewSessions || (limit >= 0 && loggedIn >= limit);
            // Replaces the decision made above. The application name is taken from the session's
            // row, so it has to be stored there before the login; a session without a name, or
            // without a row, is refused.
            if (limit == SessionLimits::kDeployAgentsOnly) {
                std::string appName;
                if (!m_sql.ReadRow(transaction, "SELECT app_name FROM engine_sessions WHERE id = ?1",
                                   {StoreValue::Int64(session)}, storeError, [&](const IStatement& row) {
                                       appName = EngineSql::Text(row, 0);
                                       return true;
                                   }))
                    return false;
                refused = appName != kDeployAgentApplication;
            }
            // A limit only gates new logins: sessions beyond it stay.
            if (refused) {
                limited = true;
                return EngineError::Fail(failure, EngineError::errCantLogin,
                                         "failed to login to server: no new sessions allowed",
                                         EngineError::LoginSessionLimit());
            }
            std::string sessionText;
            if (!EngineJournal::SessionText(transaction, m_sql, session, sessionText, storeError))
                return false;
            // The row can be gone while the local record still looks active, for instance when
            // another process disconnected the session. The login then fails as not active instead
            // of succeeding without a row.
            bool rowFound = false;
            if (!m_sessions.WriteLogin(transaction, session, userId, CTimeVQZA::Now(), rowFound, storeError))
                return false;
            if (!rowFound)
                return EngineError::Fail(failure, EngineError::errSessionNotActive, "session not active");
            notes.push_back(
                Notification::Changed(Notification::kUserChanged, userId, Notification::kLoggedIn, session));
            return EngineJournal::Append(transaction, m_sql, notes, EngineJournal::kInformation, CUUID(),
                                         "User " + EngineJournal::Quote(tried) + " logged in (" + sessionText + ").",
                                         storeError);
        })) {
        // The refusal is journaled in a transaction of its own: the login's is rolled back.
        if (limited)
            JournalRefusedLogin(session, tried, "no new sessions allowed");
        return false;
    }
    // Set after the commit, so that a login that was rolled back leaves the session anonymous in
    // this process too. The other order would give it a user the database knows nothing about.
    m_sessions.SetLocalUser(session, userId);
    user = *found;
    return true;
}

// Uses ReadUserByName and not the lookup that ignores case. The name as typed is also what the
// journal shows when no such user is found.
bool EmbeddedServerEngine::Login(SessionId session, const std::string& userName, const std::string& password,
                                 UserRecord& user, DBERROR& error)
{
    return LoginAs(
        session, userName,
        [&](ITransaction& transaction, std::optional<UserRecord>& found, StoreError& storeError) {
            return m_directory.ReadUserByName(transaction, userName, found, storeError);
        },
        password, user, error);
}

// With no name given, the journal identifies an unknown user by the id, such as "#12".
bool EmbeddedServerEngine::Login(SessionId session, int userId, const std::string& password, UserRecord& user,
                                 DBERROR& error)
{
    return LoginAs(
        session, "#" + std::to_string(userId),
        [&](ITransaction& transaction, std::optional<UserRecord>& found, StoreError& storeError) {
            return m_directory.ReadUser(transaction, userId, found, storeError);
        },
        password, user, error);
}

bool EmbeddedServerEngine::Logout(SessionId session, DBERROR& error)
{
    const auto local = m_sessions.Local(session);
    if (!local || local->lost)
        return EngineError::Fail(error, EngineError::errSessionNotActive, "session not active");
    if (local->userId == 0)
        return EngineError::Fail(error, EngineError::errCantLogoff, "failed to logout from server: not logged in");
    // Kept aside because the notification and the journal entry must still name the user after the
    // row has been cleared.
    const int userId = local->userId;
    if (!Write(session, error, [&](ITransaction& transaction, Notes& notes, StoreError& storeError, DBERROR& failure) {
            bool found = false;
            std::string userText;
            std::string sessionText;
            // Both texts are read before WriteLogin clears the user from the row. Writing user 0
            // and time 0 is what marks the session as not logged in; the session itself stays open
            // and can log in again.
            if (!EngineJournal::UserText(transaction, m_sql, userId, userText, storeError) ||
                !EngineJournal::SessionText(transaction, m_sql, session, sessionText, storeError) ||
                !m_sessions.WriteLogin(transaction, session, 0, 0, found, storeError))
                return false;
            if (!found)
                return EngineError::Fail(failure, EngineError::errSessionNotActive, "session not active");
            notes.push_back(
                Notification::Changed(Notification::kUserChanged, userId, Notification::kLoggedOut, session));
            return EngineJournal::Append(transaction, m_sql, notes, EngineJournal::kInformation, CUUID(),
                                         "User " + userText + " logged out (" + sessionText + ").", storeError);
        }))
        return false;
    // As in LoginAs, the local record follows the commit: if the write fails, the session remains
    // logged in here as it does in the database.
    m_sessions.SetLocalUser(session, 0);
    return true;
}

// The test of CheckActive for callers that need no error; it too sees just the sessions of this
// process.
bool EmbeddedServerEngine::IsSessionActive(SessionId session) const
{
    const auto local = m_sessions.Local(session);
    return local && !local->lost;
}

// The mask is kept in three places. Subscribe hands the local one to the hub, the hub's own copy
// has to follow for a session that is subscribed already, and the row makes the mask visible to
// other processes, where SendCommand reads it to find the sessions that accept commands.
bool EmbeddedServerEngine::SetNotificationMask(SessionId session, std::uint32_t mask, DBERROR& error)
{
    if (!CheckActive(session, error))
        return false;
    m_sessions.SetLocalMask(session, mask);
    m_hub.SetMask(session, mask);
    return Write(session, error, [&](ITransaction& transaction, Notes&, StoreError& storeError, DBERROR&) {
        bool found = false;
        return m_sessions.WriteColumn(transaction, session, "mask", StoreValue::Int64(mask), found, storeError);
    });
}

// The state is kept in the local record and in the row. The hub is not told, as it has no copy of
// it.
bool EmbeddedServerEngine::SetSessionState(SessionId session, std::uint32_t state, DBERROR& error)
{
    if (!CheckActive(session, error))
        return false;
    m_sessions.SetLocalState(session, state);
    return Write(session, error, [&](ITransaction& transaction, Notes&, StoreError& storeError, DBERROR&) {
        bool found = false;
        return m_sessions.WriteColumn(transaction, session, "state", StoreValue::Int64(state), found, storeError);
    });
}

// The application name matters beyond display: LoginAs compares it when just deploy agents may log
// in, and SendCommand matches it against the wanted module. A client should therefore set it
// before it logs in.
bool EmbeddedServerEngine::SetAppInfo(SessionId session, const std::string& appName, const DBVERSION& appVersion,
                                      const std::string& extraInfo, DBERROR& error)
{
    if (!CheckActive(session, error))
        return false;
    return Write(session, error, [&](ITransaction& transaction, Notes&, StoreError& storeError, DBERROR&) {
        bool found = false;
        return m_sessions.WriteAppInfo(transaction, session, appName, appVersion, extraInfo, found, storeError);
    });
}

bool EmbeddedServerEngine::ListSessions(SessionId session, std::vector<SessionRecord>& sessions, DBERROR& error)
{
    // Filled in the read transaction and used after it has ended, to decide how much of the list
    // this caller may see.
    Rights::Caller caller;
    if (!Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
            return ResolveCaller(transaction, session, caller, storeError, failure);
        }))
        return false;
    StoreError storeError;
    if (!m_sessions.List(sessions, storeError))
        return StoreFailure(storeError, error);
    // Everybody sees who is online; only administrators see the details of other users'
    // sessions (where from, with what, how busy).
    if (Rights::IsAllowed(EOperation::disconnectSession, caller))
        return true;
    for (SessionRecord& record : sessions) {
        // The loggedIn test is needed because sessions without login carry user id 0: without it a
        // caller who is not logged in could count the sessions of all the others as its own.
        const bool own = record.id == session || (caller.loggedIn && record.userId == caller.userId);
        if (!own) {
            // Copies the two permitted fields into an empty record instead of blanking the others.
            // A field added to SessionRecord later thus stays hidden until somebody lists it here.
            SessionRecord reduced;
            reduced.id = record.id;
            reduced.userId = record.userId;
            record = std::move(reduced);
        }
    }
    return true;
}

bool EmbeddedServerEngine::DisconnectSession(SessionId session, SessionId target, DBERROR& error)
{
    // The sessions of the target's connection go with its first one: a console left with some
    // of them would go on working on a connection it was told is ended.
    std::vector<SessionId> members;
    // Removes the rows of all members in one transaction, so the connection ends as a whole or not
    // at all. The members are collected outside the body because the local records are marked
    // after the commit.
    if (!AuthorizedWrite(session, EOperation::disconnectSession, error,
                         [&](ITransaction& transaction, const Rights::Caller& caller, Notes& notes,
                             StoreError& storeError, DBERROR& failure) {
                             int userId = 0;
                             bool found = false;
                             std::string sessionText;
                             // The text describing the target is read before its row is removed
                             // further down; afterwards there would be no row left to describe.
                             if (!m_sessions.ConnectionOf(transaction, target, members, storeError) ||
                                 !EngineJournal::SessionText(transaction, m_sql, target, sessionText, storeError))
                                 return false;
                             // A connection has at least the target itself as a member, so an
                             // empty list means that the session does not exist.
                             if (members.empty())
                                 return EngineError::Fail(failure, EngineError::errInvalidArgument,
                                                          "there is no session " + std::to_string(target));
                             // Each member with a user is announced as logged out, but only the
                             // target's user goes into the journal. Example: target 12 shares its
                             // connection with session 13, user 5 is logged in on 12 and nobody on
                             // 13. Both rows go, one logged-out note names user 5, and one journal
                             // entry is written.
                             for (const SessionId member : members) {
                                 int memberUser = 0;
                                 bool present = false;
                                 if (!m_sessions.RemoveRow(transaction, member, memberUser, present, storeError))
                                     return false;
                                 if (member == target) {
                                     userId = memberUser;
                                     found = present;
                                 }
                                 if (present && memberUser != 0)
                                     notes.push_back(Notification::Changed(Notification::kUserChanged, memberUser,
                                                                           Notification::kLoggedOut, session));
                             }
                             // Ending a session nobody was logged in to leaves no journal entry;
                             // returning true still commits the removal.
                             if (!found || userId == 0)
                                 return true;
                             std::string userText;
                             std::string byText;
                             return EngineJournal::UserText(transaction, m_sql, userId, userText, storeError) &&
                                    EngineJournal::UserText(transaction, m_sql, caller.userId, byText, storeError) &&
                                    EngineJournal::Append(transaction, m_sql, notes, EngineJournal::kWarning, CUUID(),
                                                          "The session of user " + userText + " was ended by " +
                                                              byText + " (" + sessionText + ").",
                                                          storeError);
                         }))
        return false;
    // A session of this process learns it at once; one of another process at its next heartbeat.
    for (const SessionId member : members)
        m_sessions.MarkLost(member);
    return true;
}

// Needs an active session but no login. The value is passed on as stored, so it can be one of the
// negative codes as well as a maximum.
bool EmbeddedServerEngine::GetSessionLimit(SessionId session, int& limit, DBERROR& error)
{
    return Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR&) {
        std::int64_t value = 0;
        bool found = false;
        if (!m_sql.ReadInt(transaction, "SELECT session_limit FROM engine_server WHERE id = 1", {}, value, found,
                           storeError))
            return false;
        limit = static_cast<int>(value);
        return true;
    });
}

// No notification is sent and none is needed, because LoginAs reads the limit from the database at
// each login. A lower limit ends no session that is already logged in.
bool EmbeddedServerEngine::SetSessionLimit(SessionId session, int limit, DBERROR& error)
{
    return AuthorizedWrite(
        session, EOperation::setSessionLimit, error,
        [&](ITransaction& transaction, const Rights::Caller&, Notes&, StoreError& storeError, DBERROR& failure) {
            // Tested after the right, so a caller who may not set the limit hears that and not a
            // remark about the value. 799 is accepted, 800 is refused.
            if (limit < kMinSessionLimit || limit > kMaxSessionLimit)
                return EngineError::Fail(failure, EngineError::errInvalidArgument,
                                         "the session limit " + std::to_string(limit) + " is out of range");
            return m_sql.Run(transaction, "UPDATE engine_server SET session_limit = ?1 WHERE id = 1",
                             {StoreValue::Int64(limit)}, storeError);
        });
}

bool EmbeddedServerEngine::GetServerTimes(SessionId session, std::int64_t& startTime, std::int64_t& currentTime,
                                          DBERROR& error)
{
    // Touches the session like other calls but needs no transaction: both times come from this
    // process.
    if (!CheckActive(session, error))
        return false;
    m_sessions.Touch(session);
    startTime = m_startTime;
    currentTime = CTimeVQZA::Now();
    return true;
}

// Messages ------------------------------------------------------------------------------------

bool EmbeddedServerEngine::SendMessage(SessionId session, const std::string& text, int userId, DBERROR& error)
{
    // User ids have 16 bits, so 65535 passes and 65536 does not. 0 would mean sessions without
    // login, and -1 has no special meaning here as it has for groups.
    if (userId <= 0 || userId > 0xFFFF)
        return EngineError::Fail(error, EngineError::errInvalidArgument,
                                 "invalid argument to function: no user " + std::to_string(userId));
    return PostMessage(session, text, Notification::kToUser, userId, false, error);
}

// Group -1 addresses everybody. 0 and the other negative numbers are refused here, while a
// positive id without a group is found out by PostMessage.
bool EmbeddedServerEngine::SendGroupMessage(SessionId session, const std::string& text, int groupId, DBERROR& error)
{
    if (groupId == -1)
        return PostMessage(session, text, Notification::kToAll, 0, false, error);
    if (groupId <= 0)
        return EngineError::Fail(error, EngineError::errInvalidArgument,
                                 "invalid argument to function: no group " + std::to_string(groupId));
    return PostMessage(session, text, Notification::kToGroup, groupId, false, error);
}

// Speaks for the server itself: the origin is session 0, no right is checked, and the last
// argument makes PostMessage mark the message as coming from the server.
bool EmbeddedServerEngine::SendServerMessage(const std::string& text, int groupId, DBERROR& error)
{
    if (groupId == -1)
        return PostMessage(0, text, Notification::kToAll, 0, true, error);
    if (groupId <= 0)
        return EngineError::Fail(error, EngineError::errInvalidArgument,
                                 "invalid argument to function: no group " + std::to_string(groupId));
    return PostMessage(0, text, Notification::kToGroup, groupId, true, error);
}

// Writes the message as one note in the log; the hub of each process then uses IsAddressed to pick
// the receivers. A user who exists but is not logged in is no error: the call succeeds and no
// session of that user hears it.
bool EmbeddedServerEngine::PostMessage(SessionId session, const std::string& text, int kind, int id, bool fromServer,
                                       DBERROR& error)
{
    Notification message;
    message.category = Notification::ECategory::message;
    message.kind = kind;
    message.id = id;
    message.origin = session;
    message.text = text;
    // The addressee must exist.
    const auto post = [&](ITransaction& transaction, Notes& notes, StoreError& storeError, DBERROR& failure) {
        // Looked up in the transaction that also writes the note. A message to all has no
        // addressee to look up.
        if (kind == Notification::kToUser) {
            std::optional<UserRecord> user;
            if (!m_directory.ReadUser(transaction, id, user, storeError))
                return false;
            if (!user)
                return EngineError::Fail(failure, EngineError::errCantSendMessage,
                                         "failed to send message: there is no user " + std::to_string(id));
        } else if (kind == Notification::kToGroup) {
            std::optional<GroupRecord> group;
            if (!m_directory.ReadGroup(transaction, static_cast<unsigned>(id), group, storeError))
                return false;
            if (!group)
                return EngineError::Fail(failure, EngineError::errCantSendMessage,
                                         "failed to send message: there is no group " + std::to_string(id));
        }
        // Moves the message out of the enclosing function, so post may run once per call, and
        // everything in the message must be filled in before.
        notes.push_back(std::move(message));
        return true;
    };
    // Goes through Write directly, which skips the rights check. Flag and sender are set first,
    // because post takes the message as it stands.
    if (fromServer) {
        message.flags = Notification::kFromServer;
        message.sender = Notification::kServerSender;
        return Write(session, error, post);
    }
    return AuthorizedWrite(session, EOperation::sendMessage, error,
                           [&](ITransaction& transaction, const Rights::Caller& caller, Notes& notes,
                               StoreError& storeError, DBERROR& failure) {
                               // The name must be read before post runs: post moves the message
                               // into the notes, and a sender set later would be lost.
                               return ReadSenderName(transaction, caller,
                                                     "failed to send message: the sender is no user any more",
                                                     message.sender, storeError, failure) &&
                                      post(transaction, notes, storeError, failure);
                           });
}

// Called by the hub to ask whether a message is meant for a given session. Sessions this process
// does not know, and lost ones, are never addressed.
bool EmbeddedServerEngine::IsAddressed(SessionId session, const Notification& message)
{
    const auto local = m_sessions.Local(session);
    if (!local || local->lost)
        return false;
    switch (message.kind) {
    case Notification::kToAll:
        return true;
    case Notification::kToUser:
        // The test against 0 keeps a message from matching sessions that are not logged in.
        return local->userId != 0 && local->userId == message.id;
    case Notification::kToGroup:
        break;
    default:
        return false;
    }
    if (local->userId == 0)
        return false;
    // The group as the directory has it now: a user moved to another group hears that group.
    StoreError storeError;
    // The local record holds no group, so it takes a read transaction of its own. If the store
    // fails, the session is treated as not addressed, since there is no caller here to report an
    // error to.
    std::unique_ptr<ITransaction> transaction = m_store.Begin(ETransactionKind::read, storeError);
    std::optional<UserRecord> user;
    if (!transaction || !m_directory.ReadUser(*transaction, local->userId, user, storeError))
        return false;
    return user && user->groupId == message.id;
}

// Commands ------------------------------------------------------------------------------------

bool EmbeddedServerEngine::SendCommand(SessionId session, const std::string& text, const std::string& module,
                                       const std::string& address, int id, bool useGroups, DBERROR& error)
{
    if (!CheckActive(session, error))
        return false;
    // -1 leaves users and groups out of the selection; any other id must lie in 1 to 65535. The
    // existence of the user or group is not checked: an unknown one simply matches no session.
    if (id != -1 && (id <= 0 || id > 0xFFFF))
        return EngineError::Fail(error, EngineError::errInvalidArgument,
                                 "invalid argument to function: no " + std::string(useGroups ? "group " : "user ") +
                                     std::to_string(id));
    std::vector<SessionRecord> sessions;
    StoreError storeError;
    if (!m_sessions.List(sessions, storeError))
        return StoreFailure(storeError, error);
    std::vector<UserRecord> users;
    // The session list carries user ids but no groups, so the users are needed to translate; they
    // are read just when a group was asked for.
    if (useGroups && id != -1 && !Read(session, error, [&](ITransaction& transaction, StoreError& readError, DBERROR&) {
            return m_directory.ReadUsers(transaction, users, readError);
        }))
        return false;
    // Without groups the user ids are compared directly, and as id is then at least 1, a session
    // without login cannot match. With groups the session's user is searched first: for id 3, a
    // session of user 5 matches if the row of user 5 names group 3.
    const auto isAddressed = [&](const SessionRecord& target) {
        if (id == -1)
            return true;
        if (!useGroups)
            return target.userId == id;
        for (const UserRecord& user : users) {
            if (user.id == target.userId)
                return target.userId != 0 && user.groupId == id;
        }
        return false;
    };
    std::vector<SessionId> targets;
    for (const SessionRecord& target : sessions) {
        // All conditions must hold, and an empty module or address means any. A session that has
        // not asked for commands in its mask is passed over.
        if ((target.notificationMask & CVDBConstants::eReceiveDoCommand) != 0 &&
            (module.empty() || target.appName == module) && (address.empty() || target.address == address) &&
            isAddressed(target))
            targets.push_back(target.id);
    }
    // An empty list is passed on as well. The right to send is checked in there, so a caller
    // without it is refused even when nobody matched, and one who has it gets true although
    // nothing was sent.
    return PostCommands(session, text, targets, error);
}

// Names the receiver directly, so the mask is not consulted as it is in SendCommand; it is enough
// that the session is in the list.
bool EmbeddedServerEngine::SendSessionCommand(SessionId session, SessionId target, const std::string& text,
                                              DBERROR& error)
{
    if (!CheckActive(session, error))
        return false;
    std::vector<SessionRecord> sessions;
    StoreError storeError;
    if (!m_sessions.List(sessions, storeError))
        return StoreFailure(storeError, error);
    for (const SessionRecord& record : sessions) {
        if (record.id == target)
            return PostCommands(session, text, {target}, error);
    }
    return EngineError::Fail(error, EngineError::errInvalidArgument, "there is no session " + std::to_string(target));
}

// Reads the name in the caller's transaction, after the rights check of AuthorizedWrite. A missing
// row is a refusal with the caller's own wording; a store fault leaves failure empty, so that
// Write reports it as a database error.
bool EmbeddedServerEngine::ReadSenderName(ITransaction& transaction, const Rights::Caller& caller,
                                          const char* failureText, std::string& name, StoreError& storeError,
                                          DBERROR& failure) const
{
    std::optional<UserRecord> sender;
    if (!m_directory.ReadUser(transaction, caller.userId, sender, storeError))
        return false;
    if (!sender)
        return EngineError::Fail(failure, EngineError::errCantSendMessage, failureText);
    name = sender->name;
    return true;
}

// Writes one note per target in a single transaction, so either all targets get the command or
// none does.
bool EmbeddedServerEngine::PostCommands(SessionId session, const std::string& text,
                                        const std::vector<SessionId>& targets, DBERROR& error)
{
    return AuthorizedWrite(session, EOperation::sendMessage, error,
                           [&](ITransaction& transaction, const Rights::Caller& caller, Notes& notes,
                               StoreError& storeError, DBERROR& failure) {
                               std::string senderName;
                               if (!ReadSenderName(transaction, caller,
                                                   "failed to send the command: the sender is no user any more",
                                                   senderName, storeError, failure))
                                   return false;
                               for (const SessionId target : targets) {
                                   Notification command;
                                   command.category = Notification::ECategory::command;
                                   command.kind = Notification::kToSession;
                                   // The id says who receives the command. The origin below it is
                                   // kept with the command so that PostCommandAnswer knows where
                                   // the answer has to go.
                                   command.id = target;
                                   command.origin = session;
                                   command.text = text;
                                   command.sender = senderName;
                                   notes.push_back(std::move(command));
                               }
                               return true;
                           });
}

bool EmbeddedServerEngine::AnswerCommand(SessionId session, std::uint64_t commandId, const std::string& answer,
                                         DBERROR& error)
{
    Notification command;
    // Gives the command back if it is still unanswered and belongs to this session. Its content is
    // needed to address the answer, as the client names nothing but the id.
    if (!m_hub.TakeCommand(session, commandId, command))
        return EngineError::Fail(error, EngineError::errInvalidArgument,
                                 "invalid argument to function: no unanswered command " + std::to_string(commandId) +
                                     " of this session");
    return PostCommandAnswer(session, command, answer, error);
}

bool EmbeddedServerEngine::PostCommandAnswer(SessionId answering, const Notification& command,
                                             const std::string& answer, DBERROR& error)
{
    // A command the engine sent itself has nobody to hear the answer.
    if (command.origin == 0)
        return true;
    // Uses Write and not AuthorizedWrite: answering takes no right and not even a login, since the
    // session was asked. ResolveCaller still refuses a session that is lost.
    return Write(answering, error,
                 [&](ITransaction& transaction, Notes& notes, StoreError& storeError, DBERROR& failure) {
                     Rights::Caller caller;
                     if (!ResolveCaller(transaction, answering, caller, storeError, failure))
                         return false;
                     Notification reply;
                     reply.category = Notification::ECategory::commandAnswer;
                     reply.kind = Notification::kToSession;
                     // The direction turns round: the sender of the command becomes the receiver
                     // of the answer.
                     reply.id = command.origin;
                     reply.origin = answering;
                     reply.text = answer;
                     // Stands for a session without login, for example "session 12"; the name of a
                     // logged-in user replaces it below.
                     reply.sender = "session " + std::to_string(answering);
                     if (caller.loggedIn) {
                         std::optional<UserRecord> user;
                         if (!m_directory.ReadUser(transaction, caller.userId, user, storeError))
                             return false;
                         if (user)
                             reply.sender = user->name;
                     }
                     notes.push_back(std::move(reply));
                     return true;
                 });
}

// Shutdown ------------------------------------------------------------------------------------

bool EmbeddedServerEngine::Shutdown(SessionId session, DBERROR& error)
{
    // Ends nothing by itself. It writes the notice, the shutdown note and a journal entry; each
    // process ends its own sessions when its hub delivers the note and calls
    // EndSessionsForShutdown. The call can therefore return while sessions are still open.
    return AuthorizedWrite(
        session, EOperation::shutdown, error,
        [&](ITransaction& transaction, const Rights::Caller& caller, Notes& notes, StoreError& storeError, DBERROR&) {
            std::string userText;
            return AppendShutdown(transaction, notes, session, storeError) &&
                   EngineJournal::UserText(transaction, m_sql, caller.userId, userText, storeError) &&
                   EngineJournal::Append(transaction, m_sql, notes, EngineJournal::kWarning, CUUID(),
                                         "The server was shut down by user " + userText + " (session " +
                                             std::to_string(session) + ").",
                                         storeError);
        });
}

bool EmbeddedServerEngine::EmergencyShutdown(SessionId, DBERROR& error)
{
    // No other serve holds this server: there is no replication server to end.
    return EngineError::Fail(error, EngineError::errInvalidArgument,
                             "invalid argument to function: only a replication server has an emergency shutdown");
}

// Used by both the Shutdown call and the shutdown task, which differ in the origin and in the
// journal entry they add. It writes to the caller's notes only, so nothing is sent unless that
// transaction commits.
bool EmbeddedServerEngine::AppendShutdown(ITransaction& transaction, Notes& notes, SessionId origin,
                                          StoreError& storeError) const
{
    std::int64_t next = 0;
    bool found = false;
    if (!m_sql.ReadInt(transaction, "SELECT next_session FROM engine_server WHERE id = 1", {}, next, found, storeError))
        return false;
    Notification notice;
    notice.category = Notification::ECategory::message;
    notice.kind = Notification::kToAll;
    notice.flags = Notification::kFromServer;
    notice.sender = Notification::kServerSender;
    notice.text = kShutdownNotice;
    notes.push_back(std::move(notice));
    // After the notice in the log, so every process delivers the notice before it ends its
    // sessions. Sessions opened after it are not ended.
    Notification shutdown;
    shutdown.category = Notification::ECategory::shutdown;
    // next_session is the id the next session will get, so one less is the last id given out. With
    // next_session at 41 the note carries 40: sessions up to 40 are ended and session 41 stays.
    shutdown.id = static_cast<int>(next - 1);
    shutdown.origin = origin;
    notes.push_back(std::move(shutdown));
    return true;
}

// Tells the task runner what to do for each built-in task, found by its id. The handlers work in
// the transaction they are given and neither begin nor commit one. They capture this, which is why
// the destructor stops the tasks before anything else.
void EmbeddedServerEngine::AddTaskHandlers()
{
    TaskRunner::SHandler shutdown;
    // Tells the runner how long before the shutdown warnings are due. The lead times are part of
    // the task's command text; the message in it is not needed here.
    shutdown.warnings = [](const TaskRunner::STask& task) {
        std::string message;
        std::vector<std::int64_t> leads;
        TaskRunner::ReadShutdownCommand(task.command, message, leads);
        return leads;
    };
    // Parses the command again, this time for the message. "Save your work." is followed by a
    // space and the time left; without a message the text is the time left alone.
    shutdown.warn = [](ITransaction&, Notes& notes, const TaskRunner::STask& task, std::int64_t left, StoreError&) {
        std::string message;
        std::vector<std::int64_t> leads;
        TaskRunner::ReadShutdownCommand(task.command, message, leads);
        Notification warning;
        warning.category = Notification::ECategory::message;
        warning.kind = Notification::kToAll;
        warning.flags = Notification::kFromServer;
        warning.sender = Notification::kServerSender;
        warning.text = (message.empty() ? std::string() : message + " ") + TaskRunner::TimeLeftText(left);
        notes.push_back(std::move(warning));
        return true;
    };
    // The origin is 0, because no session asked for this shutdown.
    shutdown.run = [this](ITransaction& transaction, Notes& notes, const TaskRunner::STask& task,
                          StoreError& storeError) {
        return AppendShutdown(transaction, notes, 0, storeError) &&
               EngineJournal::Append(transaction, m_sql, notes, EngineJournal::kWarning, task.id,
                                     "The server was shut down by its shutdown task.", storeError);
    };
    m_tasks.AddHandler(CUUID(TaskRunner::kShutdownTaskId), std::move(shutdown));

    TaskRunner::SHandler backup;
    backup.run = [this](ITransaction& transaction, Notes& notes, const TaskRunner::STask& task,
                        StoreError& storeError) {
        JournalBackup::SServer server;
        server.folder = m_folder;
        server.name = m_serverName;
        // The name of the folder above the server's own: for /srv/main/alpha this is "main".
        server.namingService = m_folder.parent_path().filename().string();
        return JournalBackup::Run(transaction, m_sql, notes, server, task.id, task.command, CTimeVQZA::Now().GetTime(),
                                  storeError);
    };
    m_tasks.AddHandler(CUUID(EngineSchema::kJournalBackupTaskId), std::move(backup));

    TaskRunner::SHandler tavikData;
    tavikData.run = [this](ITransaction& transaction, Notes& notes, const TaskRunner::STask& task,
                           StoreError& storeError) {
        return TavikCleanup::RunData(transaction, m_sql, notes, task.id, task.command, CTimeVQZA::Now().GetTime(),
                                     storeError);
    };
    // Data and change log are cleaned by separate tasks with separate commands, so each has its
    // own handler.
    m_tasks.AddHandler(CUUID(TavikCleanup::kDataTaskId), std::move(tavikData));
    TaskRunner::SHandler tavikChangeLog;
    tavikChangeLog.run = [this](ITransaction& transaction, Notes& notes, const TaskRunner::STask& task,
                                StoreError& storeError) {
        return TavikCleanup::RunChangeLog(transaction, m_sql, notes, task.id, task.command, CTimeVQZA::Now().GetTime(),
                                          storeError);
    };
    m_tasks.AddHandler(CUUID(TavikCleanup::kChangeLogTaskId), std::move(tavikChangeLog));
}

// The entries go in together or not at all: one that cannot be inserted undoes those before it.
bool EmbeddedServerEngine::AppendJournalEntries(SessionId session, const std::vector<EngineJournal::SEntry>& entries,
                                                DBERROR& error)
{
    return Write(session, error, [&](ITransaction& transaction, Notes&, StoreError& storeError, DBERROR& failure) {
        Rights::Caller caller;
        if (!ResolveCaller(transaction, session, caller, storeError, failure))
            return false;
        // Tests the group directly instead of asking Rights::Check for an operation. The loggedIn
        // test comes first because the group id means something only for a resolved user.
        if (!caller.loggedIn || caller.groupId != static_cast<int>(GroupRecord::kAdministrators))
            return EngineError::Fail(failure, EngineError::errAccessDenied,
                                     "only administrators add journal entries in bulk");
        for (const EngineJournal::SEntry& entry : entries) {
            // Inserts without filling any notes, so adding in bulk sends no notification and does
            // not wake the hub.
            if (!EngineJournal::Insert(transaction, m_sql, entry, nullptr, storeError))
                return false;
        }
        return true;
    });
}

// Called by the hub when a shutdown note arrives. Each process that receives it ends the sessions
// it holds itself; no journal entry is made here, as the one who ordered the shutdown has written
// it.
void EmbeddedServerEngine::EndSessionsForShutdown(const Notification& shutdown)
{
    // Set even when there is no session to end, so that the next one opened gets a new start time.
    m_shutDown = true;
    std::vector<SessionRecord> sessions;
    StoreError storeError;
    m_sessions.List(sessions, storeError);
    std::vector<SessionId> ending;
    for (const SessionRecord& record : sessions) {
        const auto local = m_sessions.Local(record.id);
        // Leaves out sessions of other processes, those already lost, and those opened after the
        // shutdown was ordered. With a note carrying 40, session 40 is ended and 41 goes on.
        if (local && !local->lost && record.id <= shutdown.id)
            ending.push_back(record.id);
    }
    if (ending.empty())
        return;
    DBERROR ignored;
    // Written under session 0, as the engine's own doing. The rows go in one transaction, and a
    // logged-out note is added for each session that had a user.
    Write(0, ignored, [&](ITransaction& transaction, Notes& notes, StoreError& writeError, DBERROR&) {
        for (const SessionId session : ending) {
            int userId = 0;
            bool found = false;
            if (!m_sessions.RemoveRow(transaction, session, userId, found, writeError))
                return false;
            if (found && userId != 0)
                notes.push_back(
                    Notification::Changed(Notification::kUserChanged, userId, Notification::kLoggedOut, session));
        }
        return true;
    });
    // Also when the rows could not be removed now: they expire, as those of a gone process.
    for (const SessionId session : ending)
        m_sessions.MarkLost(session);
}

// The password is emptied first, so that no failure leaves an old value in the caller's string.
// The transaction serves the rights check alone: the password comes from the store registry and
// not from the database.
bool EmbeddedServerEngine::ReadDataStorePassword(SessionId session, std::string& password, DBERROR& error)
{
    password.clear();
    if (!Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
            Rights::Caller caller;
            return ResolveCaller(transaction, session, caller, storeError, failure) &&
                   Rights::Check(EOperation::readCredential, caller, failure);
        }))
        return false;
    // Never the role the engine itself connects with: at most the read-only role of the entry.
    if (m_described.kind == SServerStore::EKind::pg) {
        const std::string prefix(SServerStore::kReadOnlyPrefix);
        // User and password must both be present; a role that is just half configured is answered
        // like none at all, with the error below.
        if (const auto entry = StoreRegistry::FindPgEntry(m_described.entry);
            entry && !entry->Find(prefix + "user").empty() && !entry->Find(prefix + "password").empty()) {
            password = entry->Find(prefix + "password");
            return true;
        }
    }
    return EngineError::Fail(error, EngineError::errInvalidArgument,
                             "invalid argument to function: the server's data store has no password");
}

// A session that is unknown or lost is passed over without a word, as there is no result to report
// it in. The mask comes from the local record, so one set before subscribing takes effect. The
// sink is not owned here and must live until the session is unsubscribed or closed.
void EmbeddedServerEngine::Subscribe(SessionId session, INotificationSink* sink)
{
    const auto local = m_sessions.Local(session);
    if (local && !local->lost)
        m_hub.Subscribe(session, sink, local->mask);
}

// Makes no check for an active session, so that a lost one can still give up its sink.
void EmbeddedServerEngine::Unsubscribe(SessionId session)
{
    m_hub.Unsubscribe(session);
}

} // namespace kez::engine
