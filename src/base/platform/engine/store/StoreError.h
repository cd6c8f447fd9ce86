#pragma once

#include <string>
#include <utility>

namespace kez::engine {

// Result codes of the relational store. Backend codes map onto these; the backend's own code
// and message stay in the error record for logs and for the caller's error texts.
enum class EStoreCode : int
{
    ok = 0,
    error,         // any other failure of the backend
    busy,          // another writer held the database for longer than the busy timeout
    constraint,    // NOT NULL, PRIMARY KEY, UNIQUE, FOREIGN KEY or CHECK refused the change
    notFound,      // the database does not exist
    alreadyExists, // a new database was asked for where one exists
    cantOpen,      // the database could not be opened or created (permissions, missing folder)
    notADatabase,  // the file is not a database of this backend
    corrupt,
    io,           // a read or write of the file failed, the disk is full
    readOnly,     // a change was asked for inside a read transaction or of a read-only file
    nested,       // the calling thread already has a transaction open on this store
    misuse,       // a call out of order: a closed store, an ended transaction, a bad index
    typeMismatch, // a column does not hold a value of the kind asked for
    wrongVersion, // the database was made by another version of the schema
    damaged,      // the catalogue and the tables it describes disagree
};

struct StoreError
{
    EStoreCode code = EStoreCode::ok;
    int backendCode = 0;
    std::string message;

    bool IsOk() const noexcept { return code == EStoreCode::ok; }
    void Clear()
    {
        code = EStoreCode::ok;
        backendCode = 0;
        message.clear();
    }
    // Records a failure and returns false, so a failing path reads "return error.Set(...)".
    bool Set(EStoreCode newCode, std::string text, int newBackendCode = 0)
    {
        code = newCode;
        backendCode = newBackendCode;
        message = std::move(text);
        return false;
    }
};

} // namespace kez::engine
