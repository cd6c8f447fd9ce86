/*
 * Wraps an inner engine and reports calls to the call counters with their kind, the calling
 * session and whether they succeeded. The usual path is to call the inner engine, keep its answer,
 * count it and return it unchanged, so results and errors are the inner engine's own. The count
 * follows the call because it carries the outcome; an exception from the inner engine therefore
 * skips it. Opening and closing a session also adopt and forget it in the counters, which ties
 * them to a fixed order.
 */
#include "base/platform/engine/core/CountingServerEngine.h"

#include <utility>

namespace kez::engine {

// The methods use the inner engine without checking it, so it must not be null. The shared pointer
// keeps it alive for as long as this object holds it.
CountingServerEngine::CountingServerEngine(std::shared_ptr<IServerEngine> inner, CallCounters& counters)
    : m_inner(std::move(inner)), m_counters(counters)
{
}

// Not counted, like the other three getters of server properties: there is no session to count it
// for. The reference comes from the inner engine and lasts no longer than the string it refers to.
const std::string& CountingServerEngine::GetServerName() const
{
    return m_inner->GetServerName();
}

std::uint16_t CountingServerEngine::GetPort() const
{
    return m_inner->GetPort();
}

DBVERSION CountingServerEngine::GetServerVersion() const
{
    return m_inner->GetServerVersion();
}

int CountingServerEngine::GetServerType() const
{
    return m_inner->GetServerType();
}

bool CountingServerEngine::OpenSession(const SessionOpenRequest& request, SessionId& session, DBERROR& error)
{
    const bool done = m_inner->OpenSession(request, session, error);
    // Adopted before the count below, so that the opening call is already counted for a session
    // the counters have taken on. A failed open adopts nothing.
    if (done)
        m_counters.Adopt(session);
    // After a failed open the session variable may still hold whatever the caller left in it, so
    // the failure is counted under 0 instead.
    m_counters.Count(EEngineCall::openSession, done ? session : 0, done);
    return done;
}

void CountingServerEngine::CloseSession(SessionId session, bool endOnServer)
{
    // Counted before the inner call, unlike the other methods: there is no outcome to wait for, so
    // it goes in as a success while the session is still open.
    m_counters.Count(EEngineCall::closeSession, session, true);
    m_inner->CloseSession(session, endOnServer);
    // Has to stay last, as a count after it would arrive for a session already forgotten.
    m_counters.Forget(session);
}

// A refused login is counted as a failure of this session, so three wrong passwords make three
// failed calls. The name and the password go to the inner engine and not to the counters.
bool CountingServerEngine::Login(SessionId session, const std::string& userName, const std::string& password,
                                 UserRecord& user, DBERROR& error)
{
    const bool done = m_inner->Login(session, userName, password, user, error);
    m_counters.Count(EEngineCall::login, session, done);
    return done;
}

// Has a kind of its own, loginById, so that the two overloads can be told apart in the counts.
bool CountingServerEngine::Login(SessionId session, int userId, const std::string& password, UserRecord& user,
                                 DBERROR& error)
{
    const bool done = m_inner->Login(session, userId, password, user, error);
    m_counters.Count(EEngineCall::loginById, session, done);
    return done;
}

// The session is not forgotten here, which is left to CloseSession, so calls made after a logout
// still count for the same session.
bool CountingServerEngine::Logout(SessionId session, DBERROR& error)
{
    const bool done = m_inner->Logout(session, error);
    m_counters.Count(EEngineCall::logout, session, done);
    return done;
}

bool CountingServerEngine::IsSessionActive(SessionId session) const
{
    const bool active = m_inner->IsSessionActive(session);
    // Counted as a success whatever the answer: false says that the session is not active, not
    // that the question failed.
    m_counters.Count(EEngineCall::isSessionActive, session, true);
    return active;
}

// The mask is not interpreted here; one that the engine turns down shows up as a failed call.
bool CountingServerEngine::SetNotificationMask(SessionId session, std::uint32_t mask, DBERROR& error)
{
    const bool done = m_inner->SetNotificationMask(session, mask, error);
    m_counters.Count(EEngineCall::setNotificationMask, session, done);
    return done;
}

// The new state is not compared with an earlier one, so a client that reports the same state ten
// times is counted ten times.
bool CountingServerEngine::SetSessionState(SessionId session, std::uint32_t state, DBERROR& error)
{
    const bool done = m_inner->SetSessionState(session, state, error);
    m_counters.Count(EEngineCall::setSessionState, session, done);
    return done;
}

// The application's name, version and extra text are not given to the counters, which learn only
// the session number.
bool CountingServerEngine::SetAppInfo(SessionId session, const std::string& appName, const DBVERSION& appVersion,
                                      const std::string& extraInfo, DBERROR& error)
{
    const bool done = m_inner->SetAppInfo(session, appName, appVersion, extraInfo, error);
    m_counters.Count(EEngineCall::setAppInfo, session, done);
    return done;
}

// One call however long the list is: fifty sessions returned count the same as one.
bool CountingServerEngine::ListSessions(SessionId session, std::vector<SessionRecord>& sessions, DBERROR& error)
{
    const bool done = m_inner->ListSessions(session, sessions, error);
    m_counters.Count(EEngineCall::listSessions, session, done);
    return done;
}

// Counted for the session that asks, not for target. The counters of target are left as they are,
// since forgetting a session belongs to CloseSession.
bool CountingServerEngine::DisconnectSession(SessionId session, SessionId target, DBERROR& error)
{
    const bool done = m_inner->DisconnectSession(session, target, error);
    m_counters.Count(EEngineCall::disconnectSession, session, done);
    return done;
}

bool CountingServerEngine::GetSessionLimit(SessionId session, int& limit, DBERROR& error)
{
    const bool done = m_inner->GetSessionLimit(session, limit, error);
    m_counters.Count(EEngineCall::getSessionLimit, session, done);
    return done;
}

// The limit is not checked here. Reading and setting it have separate kinds, so changes can be
// told from queries.
bool CountingServerEngine::SetSessionLimit(SessionId session, int limit, DBERROR& error)
{
    const bool done = m_inner->SetSessionLimit(session, limit, error);
    m_counters.Count(EEngineCall::setSessionLimit, session, done);
    return done;
}

// Both times come from the inner engine. No clock is read here, and the counters are not told how
// long a call took.
bool CountingServerEngine::GetServerTimes(SessionId session, std::int64_t& startTime, std::int64_t& currentTime,
                                          DBERROR& error)
{
    const bool done = m_inner->GetServerTimes(session, startTime, currentTime, error);
    m_counters.Count(EEngineCall::getServerTimes, session, done);
    return done;
}

// One message is one call for the sender, however many sessions the engine delivers it to.
bool CountingServerEngine::SendMessage(SessionId session, const std::string& text, int userId, DBERROR& error)
{
    const bool done = m_inner->SendMessage(session, text, userId, error);
    m_counters.Count(EEngineCall::sendMessage, session, done);
    return done;
}

// Takes the same parameter types as SendMessage, so a group id passed to the wrong one of the two
// would compile and be read as a user id.
bool CountingServerEngine::SendGroupMessage(SessionId session, const std::string& text, int groupId, DBERROR& error)
{
    const bool done = m_inner->SendGroupMessage(session, text, groupId, error);
    m_counters.Count(EEngineCall::sendGroupMessage, session, done);
    return done;
}

// Covers the sending alone. An answer arrives later through AnswerCommand and is counted there, so
// a success here does not say that anyone has answered.
bool CountingServerEngine::SendCommand(SessionId session, const std::string& text, const std::string& module,
                                       const std::string& address, int id, bool useGroups, DBERROR& error)
{
    const bool done = m_inner->SendCommand(session, text, module, address, id, useGroups, error);
    m_counters.Count(EEngineCall::sendCommand, session, done);
    return done;
}

// Two sessions take part and the sender is the one counted. With both numbers of one type,
// swapping session and target would go unnoticed by the compiler and charge the wrong session.
bool CountingServerEngine::SendSessionCommand(SessionId session, SessionId target, const std::string& text,
                                              DBERROR& error)
{
    const bool done = m_inner->SendSessionCommand(session, target, text, error);
    m_counters.Count(EEngineCall::sendSessionCommand, session, done);
    return done;
}

// Counted for the session that answers, not for the one that sent the command. The two are linked
// by commandId, which the counters do not see.
bool CountingServerEngine::AnswerCommand(SessionId session, std::uint64_t commandId, const std::string& answer,
                                         DBERROR& error)
{
    const bool done = m_inner->AnswerCommand(session, commandId, answer, error);
    m_counters.Count(EEngineCall::answerCommand, session, done);
    return done;
}

// The count still runs after the inner engine has dealt with the shutdown, so the counters must
// remain usable until this method returns.
bool CountingServerEngine::Shutdown(SessionId session, DBERROR& error)
{
    const bool done = m_inner->Shutdown(session, error);
    m_counters.Count(EEngineCall::shutdown, session, done);
    return done;
}

// Needs the counters after the inner call just as Shutdown does, and has its own kind so that the
// two ways of stopping stay distinct.
bool CountingServerEngine::EmergencyShutdown(SessionId session, DBERROR& error)
{
    const bool done = m_inner->EmergencyShutdown(session, error);
    m_counters.Count(EEngineCall::emergencyShutdown, session, done);
    return done;
}

// The password passes through the reference parameter and is neither kept here nor given to the
// counters; a change should keep it that way. A refused read is counted too, as a failure.
bool CountingServerEngine::ReadDataStorePassword(SessionId session, std::string& password, DBERROR& error)
{
    const bool done = m_inner->ReadDataStorePassword(session, password, error);
    m_counters.Count(EEngineCall::readDataStorePassword, session, done);
    return done;
}

// Returns nothing that could be judged, so it counts as a success. The inner call comes first, so
// a notification may reach the sink before the subscription has been counted.
void CountingServerEngine::Subscribe(SessionId session, INotificationSink* sink)
{
    m_inner->Subscribe(session, sink);
    m_counters.Count(EEngineCall::subscribe, session, true);
}

// No sink is remembered in this class, so there is nothing to release beyond what the inner engine
// does.
void CountingServerEngine::Unsubscribe(SessionId session)
{
    m_inner->Unsubscribe(session);
    m_counters.Count(EEngineCall::unsubscribe, session, true);
}

// Fetches the whole list in one counted call, where asking GetUser for ten users makes ten.
bool CountingServerEngine::GetUsers(SessionId session, std::vector<UserRecord>& users, DBERROR& error)
{
    const bool done = m_inner->GetUsers(session, users, error);
    m_counters.Count(EEngineCall::getUsers, session, done);
    return done;
}

// An id for which the engine answers false is counted as a failed call, so failures here can
// simply be lookups of users that are gone.
bool CountingServerEngine::GetUser(SessionId session, int id, UserRecord& user, DBERROR& error)
{
    const bool done = m_inner->GetUser(session, id, user, error);
    m_counters.Count(EEngineCall::getUser, session, done);
    return done;
}

// Has no separate found flag, unlike FindChild: whatever the engine returns for an unknown name is
// also what gets counted.
bool CountingServerEngine::FindUser(SessionId session, const std::string& name, UserRecord& user, DBERROR& error)
{
    const bool done = m_inner->FindUser(session, name, user, error);
    m_counters.Count(EEngineCall::findUser, session, done);
    return done;
}

// The new id is whatever the inner engine wrote. Nothing resets it after a failure, so check the
// result before using it.
bool CountingServerEngine::AddUser(SessionId session, const UserRecord& user, const std::string& password, int& newId,
                                   DBERROR& error)
{
    const bool done = m_inner->AddUser(session, user, password, newId, error);
    m_counters.Count(EEngineCall::addUser, session, done);
    return done;
}

// The password is a pointer and is passed on as it came, null included; what null means is for the
// inner engine to decide.
bool CountingServerEngine::UpdateUser(SessionId session, const UserRecord& user, const std::string* password,
                                      DBERROR& error)
{
    const bool done = m_inner->UpdateUser(session, user, password, error);
    m_counters.Count(EEngineCall::updateUser, session, done);
    return done;
}

// Counts belong to sessions, not to users, so deleting a user changes nothing in what was counted
// for that user's sessions.
bool CountingServerEngine::DeleteUser(SessionId session, int id, DBERROR& error)
{
    const bool done = m_inner->DeleteUser(session, id, error);
    m_counters.Count(EEngineCall::deleteUser, session, done);
    return done;
}

// The new password comes before the current one. Both are strings, so swapping them in the
// forwarded call would compile without a warning.
bool CountingServerEngine::SetUserPassword(SessionId session, int id, const std::string& newPassword,
                                           const std::string& currentPassword, DBERROR& error)
{
    const bool done = m_inner->SetUserPassword(session, id, newPassword, currentPassword, error);
    m_counters.Count(EEngineCall::setUserPassword, session, done);
    return done;
}

// Works like ReadDataStorePassword: the text goes straight to the caller's string, and the
// counters learn that a read was tried and how it ended, but not for which user.
bool CountingServerEngine::ReadUserPassword(SessionId session, int id, std::string& password, DBERROR& error)
{
    const bool done = m_inner->ReadUserPassword(session, id, password, error);
    m_counters.Count(EEngineCall::readUserPassword, session, done);
    return done;
}

bool CountingServerEngine::GetGroups(SessionId session, std::vector<GroupRecord>& groups, DBERROR& error)
{
    const bool done = m_inner->GetGroups(session, groups, error);
    m_counters.Count(EEngineCall::getGroups, session, done);
    return done;
}

// Group ids are unsigned while user ids are int; the type is kept as it is on the way through, so
// no value changes sign here.
bool CountingServerEngine::GetGroup(SessionId session, unsigned id, GroupRecord& group, DBERROR& error)
{
    const bool done = m_inner->GetGroup(session, id, group, error);
    m_counters.Count(EEngineCall::getGroup, session, done);
    return done;
}

// The record is const and the new id comes back on its own in newId, so the caller's group does
// not carry the id afterwards.
bool CountingServerEngine::AddGroup(SessionId session, const GroupRecord& group, unsigned& newId, DBERROR& error)
{
    const bool done = m_inner->AddGroup(session, group, newId, error);
    m_counters.Count(EEngineCall::addGroup, session, done);
    return done;
}

// No separate id is passed: the record itself has to say which group it is meant for.
bool CountingServerEngine::UpdateGroup(SessionId session, const GroupRecord& group, DBERROR& error)
{
    const bool done = m_inner->UpdateGroup(session, group, error);
    m_counters.Count(EEngineCall::updateGroup, session, done);
    return done;
}

// The counters see neither the id nor how many users were in the group, just one call with its
// outcome.
bool CountingServerEngine::DeleteGroup(SessionId session, unsigned id, DBERROR& error)
{
    const bool done = m_inner->DeleteGroup(session, id, error);
    m_counters.Count(EEngineCall::deleteGroup, session, done);
    return done;
}

// The pattern is forwarded as it stands. One that matches nothing still counts as a success if the
// engine answers true with an empty list.
bool CountingServerEngine::GetKeywords(SessionId session, const std::string& pattern,
                                       std::vector<KeywordRecord>& keywords, DBERROR& error)
{
    const bool done = m_inner->GetKeywords(session, pattern, keywords, error);
    m_counters.Count(EEngineCall::getKeywords, session, done);
    return done;
}

// Keyword ids have 16 bits, and the keyword methods keep that type throughout. A wider number is
// cut before it gets here: 70000 would typically arrive as 4464, the id of some other keyword.
bool CountingServerEngine::GetKeyword(SessionId session, std::int16_t id, KeywordRecord& keyword, DBERROR& error)
{
    const bool done = m_inner->GetKeyword(session, id, keyword, error);
    m_counters.Count(EEngineCall::getKeyword, session, done);
    return done;
}

bool CountingServerEngine::FindKeyword(SessionId session, const std::string& name, KeywordRecord& keyword,
                                       DBERROR& error)
{
    const bool done = m_inner->FindKeyword(session, name, keyword, error);
    m_counters.Count(EEngineCall::findKeyword, session, done);
    return done;
}

// The id comes back in 16 bits as well, so a caller should keep it in that type rather than
// compare it with wider numbers from elsewhere.
bool CountingServerEngine::AddKeyword(SessionId session, const std::string& name, std::int16_t& newId, DBERROR& error)
{
    const bool done = m_inner->AddKeyword(session, name, newId, error);
    m_counters.Count(EEngineCall::addKeyword, session, done);
    return done;
}

// The id picks the keyword and the name is the new one; FindKeyword is the method that goes from a
// name to an id.
bool CountingServerEngine::RenameKeyword(SessionId session, std::int16_t id, const std::string& name, DBERROR& error)
{
    const bool done = m_inner->RenameKeyword(session, id, name, error);
    m_counters.Count(EEngineCall::renameKeyword, session, done);
    return done;
}

// One call even if the engine has to take the keyword off many objects; the counts say how often
// it was asked, not how much work it was.
bool CountingServerEngine::DeleteKeyword(SessionId session, std::int16_t id, DBERROR& error)
{
    const bool done = m_inner->DeleteKeyword(session, id, error);
    m_counters.Count(EEngineCall::deleteKeyword, session, done);
    return done;
}

bool CountingServerEngine::GetObjectTypes(SessionId session, std::vector<ObjectTypeRecord>& types, DBERROR& error)
{
    const bool done = m_inner->GetObjectTypes(session, types, error);
    m_counters.Count(EEngineCall::getObjectTypes, session, done);
    return done;
}

// Takes a whole record, and one kind covers the write whether the type was known before or not.
bool CountingServerEngine::WriteObjectType(SessionId session, const ObjectTypeRecord& type, DBERROR& error)
{
    const bool done = m_inner->WriteObjectType(session, type, error);
    m_counters.Count(EEngineCall::writeObjectType, session, done);
    return done;
}

bool CountingServerEngine::DeleteObjectType(SessionId session, int id, DBERROR& error)
{
    const bool done = m_inner->DeleteObjectType(session, id, error);
    m_counters.Count(EEngineCall::deleteObjectType, session, done);
    return done;
}

// The object comes first and the folder second. Both are CUUID, so a swapped pair compiles and
// asks for something else.
bool CountingServerEngine::GetObject(SessionId session, const CUUID& uuid, const CUUID& folder, ObjectRecord& object,
                                     DBERROR& error)
{
    const bool done = m_inner->GetObject(session, uuid, folder, object, error);
    m_counters.Count(EEngineCall::getObject, session, done);
    return done;
}

// The path is built by the inner engine in a single call, however deep the object lies; it does
// not show up as a series of GetParent calls.
bool CountingServerEngine::GetPath(SessionId session, const CUUID& uuid, std::string& path, DBERROR& error)
{
    const bool done = m_inner->GetPath(session, uuid, path, error);
    m_counters.Count(EEngineCall::getPath, session, done);
    return done;
}

// Two answers are kept apart: the return value says whether the search ran, found whether it hit.
// A call that returns true with found false is counted as a success.
bool CountingServerEngine::FindChild(SessionId session, const CUUID& parent, const std::string& name, int mask,
                                     CUUID& uuid, bool& found, DBERROR& error)
{
    const bool done = m_inner->FindChild(session, parent, name, mask, uuid, found, error);
    m_counters.Count(EEngineCall::findChild, session, done);
    return done;
}

// Resolves the whole path in one counted call. Walking a path of three names with FindChild would
// be counted three times.
bool CountingServerEngine::ResolvePath(SessionId session, const std::string& path, int mask, CUUID& uuid, bool& found,
                                       DBERROR& error)
{
    const bool done = m_inner->ResolvePath(session, path, mask, uuid, found, error);
    m_counters.Count(EEngineCall::resolvePath, session, done);
    return done;
}

// Here uuid is an output, filled in by the inner engine for the new container.
bool CountingServerEngine::AddContainer(SessionId session, const CUUID& parent, const std::string& name,
                                        std::uint16_t type, CUUID& uuid, DBERROR& error)
{
    const bool done = m_inner->AddContainer(session, parent, name, type, uuid, error);
    m_counters.Count(EEngineCall::addContainer, session, done);
    return done;
}

// Here uuid is an input chosen by the caller, unlike in AddContainer. The separate kind shows how
// often callers bring their own.
bool CountingServerEngine::AddContainerWithUuid(SessionId session, const CUUID& parent, const std::string& name,
                                                std::uint16_t type, const CUUID& uuid, DBERROR& error)
{
    const bool done = m_inner->AddContainerWithUuid(session, parent, name, type, uuid, error);
    m_counters.Count(EEngineCall::addContainerWithUuid, session, done);
    return done;
}

// A batch is one call with one outcome: 200 files in the vector count once, and the counters do
// not learn how many there were.
bool CountingServerEngine::AddFiles(SessionId session, const CUUID& folder, const std::vector<NewFileRecord>& files,
                                    std::vector<CUUID>& uuids, DBERROR& error)
{
    const bool done = m_inner->AddFiles(session, folder, files, uuids, error);
    m_counters.Count(EEngineCall::addFiles, session, done);
    return done;
}

// The inner engine draws the files from next while the call is running. If next itself calls the
// engine through this object, those calls are counted before addFilesFrom is.
bool CountingServerEngine::AddFilesFrom(SessionId session, const CUUID& folder, const NewFileSource& next,
                                        std::vector<CUUID>& uuids, DBERROR& error)
{
    const bool done = m_inner->AddFilesFrom(session, folder, next, uuids, error);
    m_counters.Count(EEngineCall::addFilesFrom, session, done);
    return done;
}

bool CountingServerEngine::Rename(SessionId session, const CUUID& uuid, const std::string& name, DBERROR& error)
{
    const bool done = m_inner->Rename(session, uuid, name, error);
    m_counters.Count(EEngineCall::rename, session, done);
    return done;
}

// The folder comes before the object, the reverse of GetObject, Remove and AddLink; keep that in
// mind when copying a call from one of them.
bool CountingServerEngine::RenameLink(SessionId session, const CUUID& folder, const CUUID& uuid,
                                      const std::string& name, DBERROR& error)
{
    const bool done = m_inner->RenameLink(session, folder, uuid, name, error);
    m_counters.Count(EEngineCall::renameLink, session, done);
    return done;
}

// Needs no source folder, unlike MoveFile; the container and its new place are enough.
bool CountingServerEngine::MoveContainer(SessionId session, const CUUID& uuid, const CUUID& target, DBERROR& error)
{
    const bool done = m_inner->MoveContainer(session, uuid, target, error);
    m_counters.Count(EEngineCall::moveContainer, session, done);
    return done;
}

// The order is file, source, target. With the last two swapped the call would still compile and
// ask for the opposite move.
bool CountingServerEngine::MoveFile(SessionId session, const CUUID& uuid, const CUUID& source, const CUUID& target,
                                    DBERROR& error)
{
    const bool done = m_inner->MoveFile(session, uuid, source, target, error);
    m_counters.Count(EEngineCall::moveFile, session, done);
    return done;
}

bool CountingServerEngine::GetParent(SessionId session, const CUUID& uuid, CUUID& parent, DBERROR& error)
{
    const bool done = m_inner->GetParent(session, uuid, parent, error);
    m_counters.Count(EEngineCall::getParent, session, done);
    return done;
}

// The answer is in has, and false there is not a failure; the return value is what gets counted.
bool CountingServerEngine::HasSubContainer(SessionId session, const CUUID& parent, bool& has, DBERROR& error)
{
    const bool done = m_inner->HasSubContainer(session, parent, has, error);
    m_counters.Count(EEngineCall::hasSubContainer, session, done);
    return done;
}

// The count parameter is the engine's number of files and has nothing to do with the call
// counters, despite the similar name.
bool CountingServerEngine::CountFiles(SessionId session, const CUUID& folder, int typeFilter, int& count,
                                      DBERROR& error)
{
    const bool done = m_inner->CountFiles(session, folder, typeFilter, count, error);
    m_counters.Count(EEngineCall::countFiles, session, done);
    return done;
}

// Takes a folder besides the object, so the request can name one place of it; Kill gets the object
// alone.
bool CountingServerEngine::Remove(SessionId session, const CUUID& uuid, const CUUID& folder, DBERROR& error)
{
    const bool done = m_inner->Remove(session, uuid, folder, error);
    m_counters.Count(EEngineCall::remove, session, done);
    return done;
}

// Kept apart from Remove by its own kind, so the two ways of getting rid of an object can be
// compared in the counts.
bool CountingServerEngine::Kill(SessionId session, const CUUID& uuid, DBERROR& error)
{
    const bool done = m_inner->Kill(session, uuid, error);
    m_counters.Count(EEngineCall::kill, session, done);
    return done;
}

// The whole list goes over at once: setting five keywords is one call, and an empty list is
// forwarded like any other.
bool CountingServerEngine::SetObjectKeywords(SessionId session, const CUUID& uuid,
                                             const std::vector<std::int16_t>& keywords, DBERROR& error)
{
    const bool done = m_inner->SetObjectKeywords(session, uuid, keywords, error);
    m_counters.Count(EEngineCall::setObjectKeywords, session, done);
    return done;
}

bool CountingServerEngine::GetObjectKeywords(SessionId session, const CUUID& uuid, std::vector<KeywordRecord>& keywords,
                                             DBERROR& error)
{
    const bool done = m_inner->GetObjectKeywords(session, uuid, keywords, error);
    m_counters.Count(EEngineCall::getObjectKeywords, session, done);
    return done;
}

// The visitor runs inside the inner call, so a tree of 1000 objects is counted once, after the
// visiting is over. Engine calls that the visitor makes through this object are counted before the
// enumeration itself.
bool CountingServerEngine::EnumTree(SessionId session, const EnumTreeQuery& query, const ObjectVisitor& visit,
                                    int& count, DBERROR& error)
{
    const bool done = m_inner->EnumTree(session, query, visit, count, error);
    m_counters.Count(EEngineCall::enumTree, session, done);
    return done;
}

// The ids are handed over together, which costs one counted call where a loop over GetObject costs
// one for each id.
bool CountingServerEngine::EnumObjects(SessionId session, const std::vector<CUUID>& uuids, bool withIcons,
                                       const ObjectVisitor& visit, int& count, DBERROR& error)
{
    const bool done = m_inner->EnumObjects(session, uuids, withIcons, visit, count, error);
    m_counters.Count(EEngineCall::enumObjects, session, done);
    return done;
}

// The keyword is given by id; a caller that has just a name needs FindKeyword first, which adds a
// call of its own to the counts.
bool CountingServerEngine::EnumByKeyword(SessionId session, std::int16_t keyword, const ObjectVisitor& visit,
                                         int& count, DBERROR& error)
{
    const bool done = m_inner->EnumByKeyword(session, keyword, visit, count, error);
    m_counters.Count(EEngineCall::enumByKeyword, session, done);
    return done;
}

// Shares its parameter list with EnumReferences and EnumFileLinks. The compiler cannot notice if
// one of them forwards to another or reports the wrong kind, so check both names when editing.
bool CountingServerEngine::EnumFolderLinks(SessionId session, const CUUID& uuid, const ObjectVisitor& visit, int& count,
                                           DBERROR& error)
{
    const bool done = m_inner->EnumFolderLinks(session, uuid, visit, count, error);
    m_counters.Count(EEngineCall::enumFolderLinks, session, done);
    return done;
}

// The statement is a string_view, so the text behind it must stay alive until the call returns.
// One kind covers statements of whatever sort, and their text is not passed to the counters.
bool CountingServerEngine::ExecuteRql(SessionId session, std::string_view statement, RqlResult& result, DBERROR& error)
{
    const bool done = m_inner->ExecuteRql(session, statement, result, error);
    m_counters.Count(EEngineCall::executeRql, session, done);
    return done;
}

// Whether the id belongs to a table or a column is not looked at here, and the counted kind is the
// same for both.
bool CountingServerEngine::DescribeRqlTable(SessionId session, const CUUID& tableOrColumn, CatalogueTable& table,
                                            DBERROR& error)
{
    const bool done = m_inner->DescribeRqlTable(session, tableOrColumn, table, error);
    m_counters.Count(EEngineCall::describeRqlTable, session, done);
    return done;
}

// The inner engine pulls the bytes from reader during the call. They do not pass through this
// method, so a write of one byte and one of a gigabyte look alike in the counts.
bool CountingServerEngine::WriteContent(SessionId session, const CUUID& file, const ContentReader& reader,
                                        const ContentWriteOptions& options, DBERROR& error)
{
    const bool done = m_inner->WriteContent(session, file, reader, options, error);
    m_counters.Count(EEngineCall::writeContent, session, done);
    return done;
}

// The sink has already received its data when the call is counted. If the engine fails half way,
// the sink may have seen part of the content, and the call counts as failed.
bool CountingServerEngine::ReadContent(SessionId session, const CUUID& file, const ContentSink& sink, DBERROR& error)
{
    const bool done = m_inner->ReadContent(session, file, sink, error);
    m_counters.Count(EEngineCall::readContent, session, done);
    return done;
}

// Returns the headers, not the data; fetching that as well takes further calls, each with its own
// count.
bool CountingServerEngine::GetUnits(SessionId session, const CUUID& file, std::vector<UnitHeader>& units,
                                    DBERROR& error)
{
    const bool done = m_inner->GetUnits(session, file, units, error);
    m_counters.Count(EEngineCall::getUnits, session, done);
    return done;
}

// Delivers a whole unit through the sink in one counted call, however many pieces the sink gets.
bool CountingServerEngine::ReadUnit(SessionId session, const CUUID& file, std::uint32_t unit, const ContentSink& sink,
                                    DBERROR& error)
{
    const bool done = m_inner->ReadUnit(session, file, unit, sink, error);
    m_counters.Count(EEngineCall::readUnit, session, done);
    return done;
}

// Each piece is a call: reading a unit of 10 MB with maxBytes of 1 MB takes at least ten, against
// one for ReadUnit. A high count here may therefore come from a few large files.
bool CountingServerEngine::ReadUnitBytes(SessionId session, const CUUID& file, std::uint32_t unit, std::uint64_t offset,
                                         std::size_t maxBytes, std::vector<std::uint8_t>& bytes, DBERROR& error)
{
    const bool done = m_inner->ReadUnitBytes(session, file, unit, offset, maxBytes, bytes, error);
    m_counters.Count(EEngineCall::readUnitBytes, session, done);
    return done;
}

// The units and the version tag travel together in one call with one outcome. An empty tag is
// passed on as it is, leaving its meaning to the inner engine.
bool CountingServerEngine::WriteUnits(SessionId session, const CUUID& file, const std::vector<NewUnit>& units,
                                      const std::optional<VersionTagRecord>& versionTag,
                                      const ContentWriteOptions& options, DBERROR& error)
{
    const bool done = m_inner->WriteUnits(session, file, units, versionTag, options, error);
    m_counters.Count(EEngineCall::writeUnits, session, done);
    return done;
}

// Bundles what a copy needs into one structure and one call. The limit maxDataBytes is not applied
// here but handed to the inner engine.
bool CountingServerEngine::ReadFileForCopy(SessionId session, const CUUID& file, std::uint64_t maxDataBytes,
                                           FileForCopy& copy, DBERROR& error)
{
    const bool done = m_inner->ReadFileForCopy(session, file, maxDataBytes, copy, error);
    m_counters.Count(EEngineCall::readFileForCopy, session, done);
    return done;
}

// An empty optional together with true is an answer, not a failure, and is counted as a success.
bool CountingServerEngine::GetVersionTag(SessionId session, const CUUID& file, std::optional<VersionTagRecord>& tag,
                                         DBERROR& error)
{
    const bool done = m_inner->GetVersionTag(session, file, tag, error);
    m_counters.Count(EEngineCall::getVersionTag, session, done);
    return done;
}

// The list is returned whole, so its length has no influence on the count.
bool CountingServerEngine::GetHistory(SessionId session, const CUUID& object, std::vector<HistoryRecord>& history,
                                      DBERROR& error)
{
    const bool done = m_inner->GetHistory(session, object, history, error);
    m_counters.Count(EEngineCall::getHistory, session, done);
    return done;
}

// The kind of picture is not part of what is counted: asking for two kinds of the same file gives
// two getPicture calls that look the same.
bool CountingServerEngine::GetPicture(SessionId session, const CUUID& file, PictureRecord::EKind kind,
                                      std::optional<PictureRecord>& picture, DBERROR& error)
{
    const bool done = m_inner->GetPicture(session, file, kind, picture, error);
    m_counters.Count(EEngineCall::getPicture, session, done);
    return done;
}

// An empty picture is forwarded like a full one, so storing and clearing both end up under
// setPicture.
bool CountingServerEngine::SetPicture(SessionId session, const CUUID& file, PictureRecord::EKind kind,
                                      const std::optional<PictureRecord>& picture, DBERROR& error)
{
    const bool done = m_inner->SetPicture(session, file, kind, picture, error);
    m_counters.Count(EEngineCall::setPicture, session, done);
    return done;
}

bool CountingServerEngine::EnumReferences(SessionId session, const CUUID& uuid, const ObjectVisitor& visit, int& count,
                                          DBERROR& error)
{
    const bool done = m_inner->EnumReferences(session, uuid, visit, count, error);
    m_counters.Count(EEngineCall::enumReferences, session, done);
    return done;
}

// Differs from EnumReferences only in the inner method and the counter kind; the two must be
// changed together.
bool CountingServerEngine::EnumFileLinks(SessionId session, const CUUID& uuid, const ObjectVisitor& visit, int& count,
                                         DBERROR& error)
{
    const bool done = m_inner->EnumFileLinks(session, uuid, visit, count, error);
    m_counters.Count(EEngineCall::enumFileLinks, session, done);
    return done;
}

// The list is given as a whole, not link by link, so a file with thirty references needs one call.
bool CountingServerEngine::SetReferences(SessionId session, const CUUID& uuid, const std::vector<CUUID>& references,
                                         DBERROR& error)
{
    const bool done = m_inner->SetReferences(session, uuid, references, error);
    m_counters.Count(EEngineCall::setReferences, session, done);
    return done;
}

// Taking and releasing share one kind. One take followed by one release counts two, so the number
// does not tell how many holds are in place.
bool CountingServerEngine::SetHold(SessionId session, const CUUID& file, EHold kind, bool take, DBERROR& error)
{
    const bool done = m_inner->SetHold(session, file, kind, take, error);
    m_counters.Count(EEngineCall::setHold, session, done);
    return done;
}

// Three ids stand side by side (source, uuid, target) and a fourth, copy, is the output. The order
// has to match the inner engine's exactly, as the types give no protection.
bool CountingServerEngine::Duplicate(SessionId session, const CUUID& source, const CUUID& uuid, const CUUID& target,
                                     const std::string& name, CUUID& copy, DBERROR& error)
{
    const bool done = m_inner->Duplicate(session, source, uuid, target, name, copy, error);
    m_counters.Count(EEngineCall::duplicate, session, done);
    return done;
}

// The source comes first and the target second; swapped, the wrong file would be the one replaced.
bool CountingServerEngine::ReplaceFile(SessionId session, const CUUID& source, const CUUID& target, DBERROR& error)
{
    const bool done = m_inner->ReplaceFile(session, source, target, error);
    m_counters.Count(EEngineCall::replaceFile, session, done);
    return done;
}

// The replacement stands before the original, which is easily read the other way round.
bool CountingServerEngine::ReplaceReference(SessionId session, const CUUID& file, const CUUID& replacement,
                                            const CUUID& original, DBERROR& error)
{
    const bool done = m_inner->ReplaceReference(session, file, replacement, original, error);
    m_counters.Count(EEngineCall::replaceReference, session, done);
    return done;
}

// One call for the whole list. Items that could not be deleted are reported in failures and the
// others in deleted, while the counters get just the return value. The check shouldContinue runs
// inside the inner call.
bool CountingServerEngine::DeleteItems(SessionId session, const std::vector<CUUID>& uuids,
                                       const ContinueCheck& shouldContinue, std::vector<DeleteFailure>& failures,
                                       int& deleted, DBERROR& error)
{
    const bool done = m_inner->DeleteItems(session, uuids, shouldContinue, failures, deleted, error);
    m_counters.Count(EEngineCall::deleteItems, session, done);
    return done;
}

// Faults found are a result of the check: three entries in the list do not make the call a failed
// one, the return value alone decides that.
bool CountingServerEngine::CheckIntegrity(SessionId session, std::vector<std::string>& faults, DBERROR& error)
{
    const bool done = m_inner->CheckIntegrity(session, faults, error);
    m_counters.Count(EEngineCall::checkIntegrity, session, done);
    return done;
}

// The rights are passed as the same 16 bits the caller gave, with no mask applied on the way.
bool CountingServerEngine::SetRights(SessionId session, const CUUID& uuid, std::uint16_t rights, DBERROR& error)
{
    const bool done = m_inner->SetRights(session, uuid, rights, error);
    m_counters.Count(EEngineCall::setRights, session, done);
    return done;
}

bool CountingServerEngine::SetOwner(SessionId session, const CUUID& uuid, int owner, DBERROR& error)
{
    const bool done = m_inner->SetOwner(session, uuid, owner, error);
    m_counters.Count(EEngineCall::setOwner, session, done);
    return done;
}

// Which date is meant depends on kind, and the counts do not separate them. The value is forwarded
// without converting it to another unit.
bool CountingServerEngine::SetDate(SessionId session, const CUUID& uuid, int kind, std::int64_t value, DBERROR& error)
{
    const bool done = m_inner->SetDate(session, uuid, kind, value, error);
    m_counters.Count(EEngineCall::setDate, session, done);
    return done;
}

// Object first, then folder, then the name of the link; RenameLink has the first two the other way
// round.
bool CountingServerEngine::AddLink(SessionId session, const CUUID& uuid, const CUUID& folder, const std::string& name,
                                   DBERROR& error)
{
    const bool done = m_inner->AddLink(session, uuid, folder, name, error);
    m_counters.Count(EEngineCall::addLink, session, done);
    return done;
}

// Counts as one call of its own kind and adds nothing to addFiles or writeContent, because calls
// that the inner engine makes on itself do not pass through this object.
bool CountingServerEngine::CreateFileWithContent(SessionId session, const NewFileWithContent& file,
                                                 CreatedFile& created, DBERROR& error)
{
    const bool done = m_inner->CreateFileWithContent(session, file, created, error);
    m_counters.Count(EEngineCall::createFileWithContent, session, done);
    return done;
}

// Counted after the last hit has been visited, so a long search appears in the counts only once it
// is over.
bool CountingServerEngine::Search(SessionId session, const SearchFilter& filter, const ObjectVisitor& visit, int& count,
                                  DBERROR& error)
{
    const bool done = m_inner->Search(session, filter, visit, count, error);
    m_counters.Count(EEngineCall::search, session, done);
    return done;
}

// The counts do not show a checksum that cannot be verified; a call that returns one with true is
// an ordinary success, and judging the value is left to the caller.
bool CountingServerEngine::GetChecksum(SessionId session, const CUUID& file, CCRC64& checksum, DBERROR& error)
{
    const bool done = m_inner->GetChecksum(session, file, checksum, error);
    m_counters.Count(EEngineCall::getChecksum, session, done);
    return done;
}

// The cursor is read and updated by the inner engine, so the caller has to pass the same variable
// again to go on. Each step counts: a walk of four steps makes four calls, including the one that
// ends with found false.
bool CountingServerEngine::NextDuplicate(SessionId session, const CCRC64& checksum, int type, const CUUID& exclude,
                                         CUUID& cursor, bool& found, DBERROR& error)
{
    const bool done = m_inner->NextDuplicate(session, checksum, type, exclude, cursor, found, error);
    m_counters.Count(EEngineCall::nextDuplicate, session, done);
    return done;
}

// One call whatever the engine has to go through to bring the file back, and the counts keep no
// note of which file it was.
bool CountingServerEngine::RestoreFile(SessionId session, const CUUID& file, DBERROR& error)
{
    const bool done = m_inner->RestoreFile(session, file, error);
    m_counters.Count(EEngineCall::restoreFile, session, done);
    return done;
}

bool CountingServerEngine::GetMonitoringData(SessionId session, MonitoringRecord& data, DBERROR& error)
{
    const bool done = m_inner->GetMonitoringData(session, data, error);
    m_counters.Count(EEngineCall::getMonitoringData, session, done);
    return done;
}

// The count follows the inner call, so the numbers it reads cannot include this request yet; it
// can show up at the next one. It is counted for the session that asks, not for target.
bool CountingServerEngine::GetCallCounters(SessionId session, SessionId target,
                                           std::vector<CallCounterRecord>& counters, DBERROR& error)
{
    const bool done = m_inner->GetCallCounters(session, target, counters, error);
    m_counters.Count(EEngineCall::getCallCounters, session, done);
    return done;
}

// Here checksum goes through as a changeable reference and is the engine's to update, whereas
// NextDuplicate takes it as a fixed input and moves a cursor instead.
bool CountingServerEngine::NextDuplicateChecksum(SessionId session, int type, CCRC64& checksum, bool& found,
                                                 DBERROR& error)
{
    const bool done = m_inner->NextDuplicateChecksum(session, type, checksum, found, error);
    m_counters.Count(EEngineCall::nextDuplicateChecksum, session, done);
    return done;
}

// The number is in megabytes and is forwarded without conversion; a caller that has bytes must
// divide first, or the limit will be far too high.
bool CountingServerEngine::SetDiskLimit(SessionId session, std::int64_t megabytes, DBERROR& error)
{
    const bool done = m_inner->SetDiskLimit(session, megabytes, error);
    m_counters.Count(EEngineCall::setDiskLimit, session, done);
    return done;
}

bool CountingServerEngine::GetClusterState(SessionId session, ClusterRecord& state, DBERROR& error)
{
    const bool done = m_inner->GetClusterState(session, state, error);
    m_counters.Count(EEngineCall::getClusterState, session, done);
    return done;
}

// The type filters the totals but not the counts: totals for five types are five calls of the same
// kind.
bool CountingServerEngine::GetObjectTotals(SessionId session, int type, ObjectTotalsRecord& totals, DBERROR& error)
{
    const bool done = m_inner->GetObjectTotals(session, type, totals, error);
    m_counters.Count(EEngineCall::getObjectTotals, session, done);
    return done;
}

// Which checksum is meant depends on request, a number not interpreted here. GetChecksum is the
// method that takes a file.
bool CountingServerEngine::GetServerChecksum(SessionId session, int request, CCRC64& checksum, DBERROR& error)
{
    const bool done = m_inner->GetServerChecksum(session, request, checksum, error);
    m_counters.Count(EEngineCall::getServerChecksum, session, done);
    return done;
}

// The XML is returned as text and is not parsed on the way.
bool CountingServerEngine::GetAddons(SessionId session, const CUUID& object, std::string& addonsXml, DBERROR& error)
{
    const bool done = m_inner->GetAddons(session, object, addonsXml, error);
    m_counters.Count(EEngineCall::getAddons, session, done);
    return done;
}

// The text is not validated here, so faulty XML becomes a failed call if the inner engine rejects
// it.
bool CountingServerEngine::UpdateAddons(SessionId session, const CUUID& object, const std::string& addonsXml,
                                        DBERROR& error)
{
    const bool done = m_inner->UpdateAddons(session, object, addonsXml, error);
    m_counters.Count(EEngineCall::updateAddons, session, done);
    return done;
}

// Two texts are involved: templateXml is what the caller sends and stored is what the engine gives
// back. A caller that goes on working with the template should look at the second, as they may
// differ.
bool CountingServerEngine::AddAddonTemplate(SessionId session, const std::string& templateXml, std::string& stored,
                                            DBERROR& error)
{
    const bool done = m_inner->AddAddonTemplate(session, templateXml, stored, error);
    m_counters.Count(EEngineCall::addAddonTemplate, session, done);
    return done;
}

// Has no second text to return, unlike AddAddonTemplate, and no id parameter either: the XML has
// to identify the template.
bool CountingServerEngine::UpdateAddonTemplate(SessionId session, const std::string& templateXml, DBERROR& error)
{
    const bool done = m_inner->UpdateAddonTemplate(session, templateXml, error);
    m_counters.Count(EEngineCall::updateAddonTemplate, session, done);
    return done;
}

// Identified by id, not by XML. Objects that use the template can be found beforehand with
// GetAddonAssignments.
bool CountingServerEngine::RemoveAddonTemplate(SessionId session, const CUUID& id, DBERROR& error)
{
    const bool done = m_inner->RemoveAddonTemplate(session, id, error);
    m_counters.Count(EEngineCall::removeAddonTemplate, session, done);
    return done;
}

// All groups go over in one vector and share one outcome, so a failure does not tell from the
// counts which group caused it.
bool CountingServerEngine::UpdateAddonGroups(SessionId session, const std::vector<CVQZTemplateGroup>& groups,
                                             DBERROR& error)
{
    const bool done = m_inner->UpdateAddonGroups(session, groups, error);
    m_counters.Count(EEngineCall::updateAddonGroups, session, done);
    return done;
}

// The list of objects is a pointer and is passed on unchanged, null included, so a caller that
// needs just the number does not have to supply a vector. It must not be dereferenced here without
// a check.
bool CountingServerEngine::GetAddonAssignments(SessionId session, const CUUID& templateId, std::uint32_t& count,
                                               std::vector<CUUID>* objects, DBERROR& error)
{
    const bool done = m_inner->GetAddonAssignments(session, templateId, count, objects, error);
    m_counters.Count(EEngineCall::getAddonAssignments, session, done);
    return done;
}

} // namespace kez::engine
