/*
 * Passes the client library's callbacks on to typed distributors and writes rows to the events
 * log. Registering, activating or unregistering message and database-engine receivers also adjusts
 * the session's notification mask, so the library is asked for those notices only as receivers
 * need them. Change notices are decoded from a kind and flag bits into actions, and the own user's
 * logins and logouts are filtered so that several sessions do not fill the log. Server changes
 * reach the receivers by two paths: the library's own callback, and a detection by name that is
 * reported once.
 */
#include "base/servers/KezDbServer.h"

#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/utilities/TextConversion.h"

#include <chrono>
#include <cstdio>
#include <utility>

using kez::utils::FromUtf8;

namespace {

// Bits of the flags given to OnChanged. A login has no bit of its own: it is a user notice whose
// flags are 0.
constexpr unsigned kFlagAdded = 0x100;
constexpr unsigned kFlagDeleted = 0x200;
constexpr unsigned kFlagModified = 0x400;
constexpr unsigned kFlagLoggedOut = 0x1;

// The library's session state while it is moving the session to another server.
constexpr std::uint32_t kStateServerChanging = 0x1000;

// The kinds that OnChanged accepts; each has its own distributor.
constexpr int kKindUser = 16;
constexpr int kKindGroup = 17;
constexpr int kKindKeyword = 18;
constexpr int kKindType = 19;

// The library may send a flag alone or among others.
bool HasFlag(unsigned flags, unsigned flag)
{
    return flags == flag || (flags & flag) != 0;
}

struct SChangeTexts
{
    const wchar_t* added;
    const wchar_t* modified;
    const wchar_t* deleted;
};

} // namespace

CKezDbServer::CKezDbServer(const std::wstring& name, const std::wstring& host, const std::uint16_t& port,
                           const eSessionPriority& priority, const std::wstring& appName, const eSessionAccess& access,
                           const eReceiveNotification& mask, const std::wstring& appDetail,
                           const std::uint32_t& failSafeMs, const bool& flag)
    : CKezDbServerBase(name, host, port, priority, appName, access, mask, appDetail, failSafeMs, flag)
{
}

CKezDbServer::~CKezDbServer()
{
    // The callbacks use the distributors, which go before the library part.
    EndCallbacks();
}

std::wstring CKezDbServer::GetPathName(const GUID& uuid, bool flag) const
{
    return FromUtf8(CKezDbI::GetPathName(uuid, flag));
}

// Changes only the given bits: with mask 0x5, turning 0x4 off leaves 0x1. The other kinds of
// notices stay as they were.
void CKezDbServer::SetMaskBits(std::uint32_t bits, bool on)
{
    const std::uint32_t mask = GetReceiveNotification();
    SetReceiveNotification(on ? (mask | bits) : (mask & ~bits));
}

bool CKezDbServer::Register(CKezDbIMessageReceiver* receiver, bool active, std::size_t* activeCount)
{
    // A local count is needed because the caller may pass no activeCount, while the mask decision
    // depends on it.
    std::size_t count = 0;
    const bool registered = CKezDbIMessageDistributor::Register(receiver, active, &count);
    // A count of 1 marks the first active receiver. The receiver is registered before the bits go
    // on, so it is in place when the messages start.
    if (registered && count == 1)
        SetMaskBits(kMessageBits, true);
    if (activeCount != nullptr)
        *activeCount = count;
    return registered;
}

bool CKezDbServer::Activate(CKezDbIMessageReceiver* receiver, bool active, std::size_t* activeCount)
{
    std::size_t count = 0;
    const bool changed = CKezDbIMessageDistributor::Activate(receiver, active, &count);
    // 0 means the last active receiver was switched off, 1 that one is active. Going from 2 down
    // to 1 sets the bits again, which changes nothing; higher counts leave the mask alone.
    if (changed && (count == 0 || count == 1))
        SetMaskBits(kMessageBits, count == 1);
    if (activeCount != nullptr)
        *activeCount = count;
    return changed;
}

bool CKezDbServer::Register(CKezDbIUpdateInDBEngineReceiver* receiver, bool active, std::size_t* activeCount)
{
    std::size_t count = 0;
    const bool registered = CKezDbIUpdateInDBEngineDistributor::Register(receiver, active, &count);
    if (registered && count == 1)
        SetMaskBits(kUpdateInDBEngineBits, true);
    if (activeCount != nullptr)
        *activeCount = count;
    return registered;
}

bool CKezDbServer::Activate(CKezDbIUpdateInDBEngineReceiver* receiver, bool active, std::size_t* activeCount)
{
    std::size_t count = 0;
    const bool changed = CKezDbIUpdateInDBEngineDistributor::Activate(receiver, active, &count);
    if (changed && (count == 0 || count == 1))
        SetMaskBits(kUpdateInDBEngineBits, count == 1);
    if (activeCount != nullptr)
        *activeCount = count;
    return changed;
}

bool CKezDbServer::UnRegisterUpdateInDBEngineReceiver(CKezDbIUpdateInDBEngineReceiver* receiver,
                                                      std::size_t* activeCount, bool keep)
{
    std::size_t count = 0;
    const bool removed = CKezDbIUpdateInDBEngineDistributor::UnRegister(receiver, &count);
    // With keep set the bits stay on although no active receiver is left, for instance when
    // another one is about to be registered.
    if (removed && count == 0 && !keep)
        SetMaskBits(kUpdateInDBEngineBits, false);
    if (activeCount != nullptr)
        *activeCount = count;
    return removed;
}

bool CKezDbServer::UnRegisterUserChangedReceiver(CKezDbIUserChangedReceiver* receiver, std::size_t* activeCount,
                                                 bool keep)
{
    // The mask does not follow the user, group, type and keyword receivers, so these four methods
    // just unregister and pass the count on.
    return CKezDbIUserChangedDistributor::UnRegister(receiver, activeCount);
}

bool CKezDbServer::UnRegisterGroupChangedReceiver(CKezDbIGroupChangedReceiver* receiver, std::size_t* activeCount,
                                                  bool keep)
{
    return CKezDbIGroupChangedDistributor::UnRegister(receiver, activeCount);
}

bool CKezDbServer::UnRegisterTypeChangedReceiver(CKezDbITypeChangedReceiver* receiver, std::size_t* activeCount,
                                                 bool keep)
{
    return CKezDbITypeChangedDistributor::UnRegister(receiver, activeCount);
}

bool CKezDbServer::UnRegisterKeywChangedReceiver(CKezDbIKeywChangedReceiver* receiver, std::size_t* activeCount,
                                                 bool keep)
{
    return CKezDbIKeywChangedDistributor::UnRegister(receiver, activeCount);
}

bool CKezDbServer::UnRegisterMessageReceiver(CKezDbIMessageReceiver* receiver, std::size_t* activeCount, bool keep)
{
    std::size_t count = 0;
    const bool removed = CKezDbIMessageDistributor::UnRegister(receiver, &count);
    if (removed && count == 0 && !keep)
        SetMaskBits(kMessageBits, false);
    if (activeCount != nullptr)
        *activeCount = count;
    return removed;
}

// A notice can lead to several distributed actions but to one log row at most. Deletion is tested
// first and ends the work; added, modified and the user's presence follow in that order.
void CKezDbServer::OnChanged(short id, int kind, unsigned flags)
{
    SChangeTexts texts{};
    switch (kind) {
    case kKindUser:
        texts = {L"user added", L"user modified", L"user deleted"};
        break;
    case kKindGroup:
        texts = {L"group added", L"group modified", L"group deleted"};
        break;
    case kKindKeyword:
        texts = {L"keyword added", L"keyword modified", L"keyword deleted"};
        break;
    case kKindType:
        texts = {L"file added", L"file modified", L"file deleted"};
        break;
    // An unknown kind is dropped here, with no distribution and no log row.
    default:
        return;
    }
    const auto distribute = [&](std::uint32_t action) {
        const SChangePara para{action, id};
        switch (kind) {
        case kKindUser:
            CKezDbIUserChangedDistributor::Distribute(para);
            break;
        case kKindGroup:
            CKezDbIGroupChangedDistributor::Distribute(para);
            break;
        case kKindKeyword:
            CKezDbIKeywChangedDistributor::Distribute(para);
            break;
        // Stands for kKindType, as the switch above has let only the four known kinds through.
        default:
            CKezDbITypeChangedDistributor::Distribute(para);
            break;
        }
    };

    // Deletion outranks the other flags: 0x600 distributes eDeleted alone, not eModified.
    if (HasFlag(flags, kFlagDeleted)) {
        distribute(SChangePara::eDeleted);
        SendLogRow(texts.deleted, kLogUpdate);
        return;
    }
    std::wstring text;
    bool hasText = false;
    if (HasFlag(flags, kFlagAdded)) {
        distribute(SChangePara::eAdded);
        text = texts.added;
        hasText = true;
    }
    // Flags 0x500 distribute eAdded and then eModified, but the later text replaces the earlier
    // one, so the log shows only the modification.
    const bool modified = HasFlag(flags, kFlagModified);
    if (modified) {
        distribute(SChangePara::eModified);
        text = texts.modified;
        hasText = true;
    }
    // A modified user skips this block, so 0x401 counts as a modification and not as a logout. A
    // newly added user with 0x100 passes through the last branch, which writes the "user added"
    // row.
    if (kind == kKindUser && !modified) {
        if (HasFlag(flags, kFlagLoggedOut)) {
            distribute(SChangePara::eLoggedOut);
            // The receivers have already been told; the presence check decides only about the log
            // row.
            if (TakeUserPresenceChange(id, false))
                SendLogRow(L"user logged-out", kLogUpdate);
        } else if (flags == 0) {
            distribute(SChangePara::eLoggedIn);
            if (TakeUserPresenceChange(id, true))
                SendLogRow(L"user logged-in", kLogUpdate);
        } else {
            // Other flags still leave a row, with the text set so far (empty unless added).
            SendLogRow(text, kLogUpdate);
        }
        return;
    }
    if (hasText)
        SendLogRow(text, kLogUpdate);
}

// Returns true when a row is due and records the new state as it does so, so call it once per
// notice. For own user 7, a first login gives true, a second login false, the first logout true
// and the next logout false.
bool CKezDbServer::TakeUserPresenceChange(short userId, bool loggedIn)
{
    const CVDBUser& own = GetUser();
    std::lock_guard lock(m_usersLock);
    if (!own.IsValid()) {
        // The notice of this connection's own login may come before the login has told it who
        // its user is: what each user's last notice said is kept, so that the own user's later
        // notices are compared with it.
        m_presenceBeforeOwnUser[userId] = loggedIn;
        return true;
    }
    // Runs at the first call after the own user is known. It takes over that user's last noted
    // state and then empties the map, so it does not overwrite newer states.
    if (!m_presenceBeforeOwnUser.empty()) {
        if (const auto found = m_presenceBeforeOwnUser.find(static_cast<short>(own.GetID()));
            found != m_presenceBeforeOwnUser.end())
            m_bOwnUserPresent = found->second;
        m_presenceBeforeOwnUser.clear();
    }
    // The notices carry short ids, so the own id is narrowed before comparing. Other users get a
    // row for each notice.
    if (userId != static_cast<short>(own.GetID()))
        return true;
    // The exchange stores the new state and yields the old one; a row is due only if they differ.
    return std::exchange(m_bOwnUserPresent, loggedIn) != loggedIn;
}

// Also marks the own user as absent, so a logout notice that still arrives writes no second row.
// Nothing is written if no login was noted. Only the log is served here, not the user receivers.
void CKezDbServer::NoteOwnLogout()
{
    const CVDBUser& own = GetUser();
    if (own.IsValid() && TakeUserPresenceChange(static_cast<short>(own.GetID()), false))
        SendLogRow(L"user logged-out", kLogUpdate);
}

void CKezDbServer::OnMessage(const char* message, const char* sender)
{
    // This record is a local, so a receiver that needs it after its notification returns must copy
    // it.
    SPara para;
    para.server = this;
    para.serverDisplayName = GetDisplayName(this);
    para.received = CTimeVQZA::Now().GetTime();
    para.deliveredNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    para.message = FromUtf8(message);
    para.sender = FromUtf8(sender);
    CKezDbIMessageDistributor::Distribute(para);
}

// Sent on as an ordinary message whose sender marks it as an answer: "srv" becomes "COMMAND-ANSWER
// from srv", and a null or empty sender leaves "COMMAND-ANSWER". Neither form can equal the
// "Server" used for notices of the server itself.
void CKezDbServer::OnCommandAnswer(const char* sender, const char* answer)
{
    std::string from = "COMMAND-ANSWER";
    if (sender != nullptr && *sender != '\0')
        from += std::string(" from ") + sender;
    OnMessage(answer, from.c_str());
}

void CKezDbServer::OnUpdateInDBEngine(const SUpdateInDBEngine& update)
{
    const SUpdateInDBEngine copy = update;
    CKezDbIUpdateInDBEngineDistributor::Distribute(copy);
}

void CKezDbServer::OnServerChanged(ESrvChng change)
{
    // Longer text is cut to 255 bytes plus the terminator. A full one reads like "[250]
    // deploy-reconnect to srv.ns:5000".
    char text[256];
    std::snprintf(text, sizeof text, "[250] deploy-reconnect to %s.%s:%u", GetActualServerName().c_str(),
                  GetActualNameServerName().c_str(), static_cast<unsigned>(GetActualPortNumber()));
    SendLogRow(FromUtf8(text), kLogInfo);
    // The false marks a change told by the library. m_bServerChangeReported is not touched, so the
    // once-only limit covers just the changes the console detects.
    CKezDbServerServerChangedDistributor::Distribute(SServerChangedPara{this, change, false});
}

// For a deploy-replication session, differing names are enough to answer "changed", and the
// receivers are told the first time. Any other session with differing names answers "changed" only
// while the library is moving it, and "same" otherwise.
int CKezDbServer::OnCheckServer(const char* serverName, const char* namingServiceName)
{
    const bool same = HasCurrentNames(serverName, namingServiceName);
    if (IsDeployReplicationSession() && !same) {
        ReportDetectedServerChange();
        return kCheckServerChanged;
    }
    if (same)
        return kCheckServerSame;
    return (GetSessionState() & kStateServerChanging) != 0 ? kCheckServerChanged : kCheckServerSame;
}

bool CKezDbServer::ReportDetectedServerChange()
{
    bool reported = false;
    // The exchange lets exactly one caller turn false into true, even if several threads detect
    // the change together. The flag is set before distributing, so receivers already see
    // IsServerChangeReported return true.
    if (!m_bServerChangeReported.compare_exchange_strong(reported, true))
        return false;
    CKezDbServerServerChangedDistributor::Distribute(SServerChangedPara{this, 0, true});
    return true;
}
