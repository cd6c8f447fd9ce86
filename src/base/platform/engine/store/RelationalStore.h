#pragma once

#include "base/platform/engine/store/Dialect.h"
#include "base/platform/engine/store/StoreError.h"
#include "base/platform/engine/store/Transaction.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kez::engine {

enum class EOpenMode
{
    createNew,    // fails with alreadyExists when the database is there
    openExisting, // fails with notFound when it is not
};

// The relational database under one server engine (SQLite now, PostgreSQL later).
//
// Statement text is made only by the engine's own code, from the catalogue and from its plans,
// with identifiers quoted by the Dialect. No caller may ever splice a value into the text:
// every value, whether it came from RQL text, a user or another server, is bound as a typed
// parameter. That is what keeps a statement's meaning fixed whatever the values hold.
//
// A store is shared by every session of a process and is safe to use from any thread. Each
// thread has at most one transaction open on a store at a time: Begin while one is open fails
// with EStoreCode::nested (no savepoints), which keeps one transaction per engine call.
// Readers run concurrently with each other and with the one writer; writers are serialised
// within the process and across processes, each waiting at most about the busy timeout.
class IRelationalStore
{
public:
    virtual ~IRelationalStore() = default;

    // location: the database file of a file backend, the connection text of a server backend.
    virtual bool Open(const std::string& location, EOpenMode mode, StoreError& error) = 0;
    // Transactions still open keep working until they end; Begin fails from now on.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    virtual const Dialect& GetDialect() const = 0;

    virtual std::unique_ptr<ITransaction> Begin(ETransactionKind kind, StoreError& error) = 0;

    // The name of the snapshot of transaction (a read one), for BeginInSnapshot on other
    // connections while transaction is open; empty for a backend whose transactions cannot
    // share a snapshot.
    virtual bool ShareSnapshot(ITransaction& transaction, std::string& snapshot, StoreError& error)
    {
        static_cast<void>(transaction);
        static_cast<void>(error);
        snapshot.clear();
        return true;
    }
    // A read transaction that sees the database as the one that shared snapshot does; fails
    // once that one has ended.
    virtual std::unique_ptr<ITransaction> BeginInSnapshot(const std::string& snapshot, StoreError& error)
    {
        static_cast<void>(snapshot);
        error.Set(EStoreCode::misuse, "the store shares no snapshots");
        return nullptr;
    }

    // How many read transactions the listing of a large folder keeps going at once, each on a
    // thread of its own, while the calling thread hands on the pages read. A store that runs
    // its reads in the caller's thread reads one page after another there (1); one whose reads
    // run in server processes leaves the caller waiting for the server, which several
    // connections keep busier.
    virtual std::size_t ListingReaders() const { return 1; }

    // A number that changes whenever any connection, of this or another process, has committed
    // a change since the last call; cheap enough to poll. A server backend may see another
    // process's commit a moment after it returned (its notice travels on its own connection).
    virtual bool ReadDataVersion(std::int64_t& version, StoreError& error) = 0;

    // The identity of the database's history, read in transaction so that it belongs to the
    // snapshot of what is read beside it. It changes when the database was replaced by another
    // state of itself (restored from a backup, a standby promoted), so that a reader of the
    // notification log knows its position means nothing any more. Empty for a backend whose
    // database cannot be replaced under an open store (a file).
    virtual bool ReadEpoch(ITransaction& transaction, std::string& epoch, StoreError& error)
    {
        static_cast<void>(transaction);
        static_cast<void>(error);
        epoch.clear();
        return true;
    }
};

} // namespace kez::engine
