/*
 * Keeps the user's key in the keyring and a copy of it in memory. GetKey and Probe hold m_lock
 * throughout, answer from the copy when there is one, and otherwise call ReadEntry, which turns
 * one keyring job into one of four results. Only a missing entry leads GetKey on to CreateKey,
 * which locks out other processes, reads again, writes and reads back. Jobs report through shared
 * outcome objects, so a late one never writes to variables of a caller that has left.
 */
#include "gui/platform/keychain/KeychainUserKeyStore.h"

#include "base/utilities/KezDebug.h"
#include "gui/platform/keychain/KeychainJobRunner.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <qt6keychain/keychain.h>

#include <cerrno>
#include <cstring>
#include <string.h>
#include <sys/random.h>

namespace kez::keychain {

namespace {

using Key = kez::utils::IUserKeyStore::Key;

void Wipe(Key& key)
{
    ::explicit_bzero(key.data(), key.size());
}

// getrandom may return fewer bytes than asked for: after 20 of 32, the next round asks for 12 at
// offset 20. On failure the partial key is wiped.
bool MakeRandomKey(Key& key)
{
    std::size_t got = 0;
    while (got < key.size()) {
        const ssize_t n = ::getrandom(key.data() + got, key.size() - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            Wipe(key);
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// What a job hands back; owned jointly with the job, which may end after the caller
// has given up on it.
struct SReadOutcome
{
    bool m_bFound = false;
    bool m_bMissing = false;
    bool m_bRefused = false;
    Key m_key{};
    ~SReadOutcome() { Wipe(m_key); }
};

struct SWriteOutcome
{
    bool m_bWritten = false;
    // Keeps the creation lock taken until the write job reports its end.
    std::shared_ptr<CKeyringCreationLock> m_hold;
};

template <typename JobType> JobType* NewJob(const std::string& service)
{
    auto* job = new JobType(QString::fromStdString(service));
    job->setKey(QString::fromLatin1(CKeychainUserKeyStore::g_szEntryName));
    // The job deletes itself after it has finished, so nobody here owns it.
    job->setAutoDelete(true);
    // The library's fallback would keep the key in clear in a settings file.
    job->setInsecureFallback(false);
    return job;
}

} // namespace

CKeychainUserKeyStore::CKeychainUserKeyStore(std::string service, std::filesystem::path lockFolder,
                                             std::chrono::milliseconds timeout)
    : m_service(std::move(service)), m_lockFolder(std::move(lockFolder)), m_timeout(timeout)
{
}

CKeychainUserKeyStore::~CKeychainUserKeyStore()
{
    Wipe(m_key);
}

bool CKeychainUserKeyStore::GetKey(Key& key, bool create)
{
    KEZ_FUNCTION_TRACE(L"CKeychainUserKeyStore::GetKey");
    std::scoped_lock lock(m_lock);
    key.fill(0);
    if (m_bKnown) {
        key = m_key;
        return true;
    }
    switch (ReadEntry(key)) {
    case EEntry::eRead:
        Remember(key);
        return true;
    // Only a missing entry may be created. After a refused or failed read a key may well exist,
    // and a write would replace it.
    case EEntry::eMissing:
        return create && CreateKey(key);
    case EEntry::eRefused:
    case EEntry::eFailed:
        break;
    }
    Wipe(key);
    return false;
}

CKeychainUserKeyStore::EProbe CKeychainUserKeyStore::Probe()
{
    KEZ_FUNCTION_TRACE(L"CKeychainUserKeyStore::Probe");
    std::scoped_lock lock(m_lock);
    if (m_bKnown)
        return EProbe::eHasEntry;
    Key key{};
    const EEntry entry = ReadEntry(key);
    if (entry == EEntry::eRead)
        Remember(key);
    Wipe(key);
    switch (entry) {
    case EEntry::eRead:
    case EEntry::eRefused:
        return EProbe::eHasEntry;
    case EEntry::eMissing:
        return EProbe::eEmpty;
    case EEntry::eFailed:
        break;
    }
    return EProbe::eNoAnswer;
}

bool CKeychainUserKeyStore::CreateKey(Key& key)
{
    auto hold = std::make_shared<CKeyringCreationLock>(m_lockFolder);
    // The lock, the two reads and the write each have a time-out of their own. With the first read
    // in GetKey and 2 seconds each, one call can take about 10 seconds.
    if (!hold->Acquire(std::chrono::steady_clock::now() + m_timeout))
        return false;
    // Another process may have made the key while this one waited for the lock.
    EEntry entry = ReadEntry(key);
    if (entry == EEntry::eMissing) {
        Key fresh{};
        // No write is tried without a full random key. A write that times out counts as failed
        // even if the job stores the key later; a later GetKey then finds it by reading.
        const bool written = MakeRandomKey(fresh) && WriteEntry(fresh, hold);
        Wipe(fresh);
        // What the keyring holds now is the key, not what was sent: a keyring that
        // dropped the write must not leave passwords encrypted under a lost key.
        entry = written ? ReadEntry(key) : EEntry::eFailed;
    }
    if (entry == EEntry::eRead) {
        Remember(key);
        return true;
    }
    Wipe(key);
    return false;
}

void CKeychainUserKeyStore::Remember(const Key& key)
{
    m_key = key;
    m_bKnown = true;
}

CKeychainUserKeyStore::EEntry CKeychainUserKeyStore::ReadEntry(Key& key)
{
    auto outcome = std::make_shared<SReadOutcome>();
    // The task captures copies and not this, because its job may still be open after Run has
    // returned.
    const std::string service = m_service;
    const auto task = [outcome, service](CKeychainJobRunner::Done done) {
        auto* job = NewJob<QKeychain::ReadPasswordJob>(service);
        QObject::connect(job, &QKeychain::Job::finished, job, [outcome, done](QKeychain::Job* finished) {
            auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
            if (read->error() == QKeychain::NoError) {
                const QByteArray data = read->binaryData();
                if (static_cast<std::size_t>(data.size()) == outcome->m_key.size()) {
                    std::memcpy(outcome->m_key.data(), data.constData(), outcome->m_key.size());
                    outcome->m_bFound = true;
                } else {
                    outcome->m_bRefused = true;
                }
            } else if (read->error() == QKeychain::EntryNotFound) {
                outcome->m_bMissing = true;
            }
            // Comes last: done wakes the caller, so the outcome must be complete by then.
            done();
        });
        job->start();
    };
    key.fill(0);
    // After a false return the outcome must not be read, as the job may still write to it on the
    // runner thread.
    if (!CKeychainJobRunner::Instance().Run(task, m_timeout))
        return EEntry::eFailed;
    if (outcome->m_bFound) {
        key = outcome->m_key;
        return EEntry::eRead;
    }
    if (outcome->m_bMissing)
        return EEntry::eMissing;
    return outcome->m_bRefused ? EEntry::eRefused : EEntry::eFailed;
}

bool CKeychainUserKeyStore::WriteEntry(const Key& key, std::shared_ptr<CKeyringCreationLock> hold)
{
    auto outcome = std::make_shared<SWriteOutcome>();
    outcome->m_hold = std::move(hold);
    const std::string service = m_service;
    const QByteArray data(reinterpret_cast<const char*>(key.data()), static_cast<qsizetype>(key.size()));
    const auto task = [outcome, service, data](CKeychainJobRunner::Done done) {
        auto* job = NewJob<QKeychain::WritePasswordJob>(service);
        job->setBinaryData(data);
        QObject::connect(job, &QKeychain::Job::finished, job, [outcome, done](QKeychain::Job* finished) {
            outcome->m_bWritten = finished->error() == QKeychain::NoError;
            // Drops only the job's share. CreateKey still holds its own, so in the normal case the
            // file lock lasts through the read-back; after a time-out this is the last share.
            outcome->m_hold.reset();
            done();
        });
        job->start();
    };
    // The order matters: m_bWritten is read only once Run has confirmed that the job is done.
    return CKeychainJobRunner::Instance().Run(task, m_timeout) && outcome->m_bWritten;
}

} // namespace kez::keychain
