// The entries of the PostgreSQL client library the stores call, each forwarded to the library
// opened on its first use. Declared hidden: the forwarders bind only the calls of this
// library's own code, and a program that links the client library itself keeps it.
#include "base/platform/engine/store/PgLibrary.h"

#include "base/platform/win/SharedLibrary.h"

#pragma GCC visibility push(hidden)
#include <libpq-fe.h>

namespace {

// One object shared by LoadPgLibrary and the forwarders below. Being a function-local static, it
// is constructed on the first call, even when several threads make that call together.
kez::win::CSharedLibrary& Library()
{
    // The name with its major version is what the runtime package installs; the plain libpq.so
    // usually comes only with the development files.
    static kez::win::CSharedLibrary library("libpq.so.5");
    return library;
}

} // namespace

namespace kez::engine {

// Loads the same object the forwarders use, so a failure to open the library comes back here as a
// message, which a forwarder's return type has no room for.
bool LoadPgLibrary(std::string& message)
{
    return Library().Load(message);
}

} // namespace kez::engine

// Brings the callable "entry" into the enclosing forwarder. The name must be the forwarder's own:
// with another function's name the call would reach that function instead.
#define KEZ_PQ(name) KEZ_SHARED_LIBRARY_ENTRY(Library(), name)

extern "C" {

// Like the other forwarders, this defines a function that libpq-fe.h declares with C linkage, so a
// signature that differs from the header's does not compile.
PGconn* PQconnectdbParams(const char* const* keywords, const char* const* values, int expandDbname)
{
    KEZ_PQ(PQconnectdbParams);
    return entry(keywords, values, expandDbname);
}

void PQfinish(PGconn* conn)
{
    KEZ_PQ(PQfinish);
    entry(conn);
}

ConnStatusType PQstatus(const PGconn* conn)
{
    KEZ_PQ(PQstatus);
    return entry(conn);
}

PGTransactionStatusType PQtransactionStatus(const PGconn* conn)
{
    KEZ_PQ(PQtransactionStatus);
    return entry(conn);
}

// The text belongs to conn and is not to be freed; copy it before the connection is used again or
// finished.
char* PQerrorMessage(const PGconn* conn)
{
    KEZ_PQ(PQerrorMessage);
    return entry(conn);
}

int PQsocket(const PGconn* conn)
{
    KEZ_PQ(PQsocket);
    return entry(conn);
}

PQnoticeProcessor PQsetNoticeProcessor(PGconn* conn, PQnoticeProcessor proc, void* arg)
{
    KEZ_PQ(PQsetNoticeProcessor);
    return entry(conn, proc, arg);
}

PGresult* PQexec(PGconn* conn, const char* query)
{
    KEZ_PQ(PQexec);
    return entry(conn, query);
}

PGresult* PQexecPrepared(PGconn* conn, const char* stmtName, int nParams, const char* const* paramValues,
                         const int* paramLengths, const int* paramFormats, int resultFormat)
{
    KEZ_PQ(PQexecPrepared);
    return entry(conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat);
}

PGresult* PQdescribePrepared(PGconn* conn, const char* stmt)
{
    KEZ_PQ(PQdescribePrepared);
    return entry(conn, stmt);
}

int PQsendQuery(PGconn* conn, const char* query)
{
    KEZ_PQ(PQsendQuery);
    return entry(conn, query);
}

int PQsendQueryParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                      const char* const* paramValues, const int* paramLengths, const int* paramFormats,
                      int resultFormat)
{
    KEZ_PQ(PQsendQueryParams);
    return entry(conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat);
}

int PQsendPrepare(PGconn* conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes)
{
    KEZ_PQ(PQsendPrepare);
    return entry(conn, stmtName, query, nParams, paramTypes);
}

int PQsendQueryPrepared(PGconn* conn, const char* stmtName, int nParams, const char* const* paramValues,
                        const int* paramLengths, const int* paramFormats, int resultFormat)
{
    KEZ_PQ(PQsendQueryPrepared);
    return entry(conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat);
}

// Takes effect only between sending a query and the first PQgetResult for it.
int PQsetSingleRowMode(PGconn* conn)
{
    KEZ_PQ(PQsetSingleRowMode);
    return entry(conn);
}

// Has to be called until it returns null before the connection takes another command; PgStatement
// drains its runs for this reason.
PGresult* PQgetResult(PGconn* conn)
{
    KEZ_PQ(PQgetResult);
    return entry(conn);
}

int PQisBusy(PGconn* conn)
{
    KEZ_PQ(PQisBusy);
    return entry(conn);
}

// Returns 0 when the connection has failed, which PgListener takes as the sign to connect again.
int PQconsumeInput(PGconn* conn)
{
    KEZ_PQ(PQconsumeInput);
    return entry(conn);
}

// Hands out only notifications already read from the socket, so PQconsumeInput comes first. The
// caller frees each one with PQfreemem.
PGnotify* PQnotifies(PGconn* conn)
{
    KEZ_PQ(PQnotifies);
    return entry(conn);
}

// Memory that libpq allocated goes back through libpq, not through this program's own free.
void PQfreemem(void* ptr)
{
    KEZ_PQ(PQfreemem);
    entry(ptr);
}

void PQclear(PGresult* res)
{
    KEZ_PQ(PQclear);
    entry(res);
}

PGresult* PQcopyResult(const PGresult* src, int flags)
{
    KEZ_PQ(PQcopyResult);
    return entry(src, flags);
}

// A tup_num equal to the present row count appends a row, and a len of -1 stores NULL.
// PgStatement::TakeRest builds its buffered rows this way.
int PQsetvalue(PGresult* res, int tup_num, int field_num, char* value, int len)
{
    KEZ_PQ(PQsetvalue);
    return entry(res, tup_num, field_num, value, len);
}

ExecStatusType PQresultStatus(const PGresult* res)
{
    KEZ_PQ(PQresultStatus);
    return entry(res);
}

char* PQresultErrorMessage(const PGresult* res)
{
    KEZ_PQ(PQresultErrorMessage);
    return entry(res);
}

char* PQresultErrorField(const PGresult* res, int fieldcode)
{
    KEZ_PQ(PQresultErrorField);
    return entry(res, fieldcode);
}

char* PQcmdStatus(PGresult* res)
{
    KEZ_PQ(PQcmdStatus);
    return entry(res);
}

char* PQcmdTuples(PGresult* res)
{
    KEZ_PQ(PQcmdTuples);
    return entry(res);
}

int PQntuples(const PGresult* res)
{
    KEZ_PQ(PQntuples);
    return entry(res);
}

int PQnfields(const PGresult* res)
{
    KEZ_PQ(PQnfields);
    return entry(res);
}

char* PQfname(const PGresult* res, int fieldNum)
{
    KEZ_PQ(PQfname);
    return entry(res, fieldNum);
}

Oid PQftype(const PGresult* res, int fieldNum)
{
    KEZ_PQ(PQftype);
    return entry(res, fieldNum);
}

// The pointer leads into res and is valid until PQclear. A NULL gives an empty string, so
// PQgetisnull is needed to tell the two apart.
char* PQgetvalue(const PGresult* res, int tupNum, int fieldNum)
{
    KEZ_PQ(PQgetvalue);
    return entry(res, tupNum, fieldNum);
}

int PQgetlength(const PGresult* res, int tupNum, int fieldNum)
{
    KEZ_PQ(PQgetlength);
    return entry(res, tupNum, fieldNum);
}

int PQgetisnull(const PGresult* res, int tupNum, int fieldNum)
{
    KEZ_PQ(PQgetisnull);
    return entry(res, tupNum, fieldNum);
}

} // extern "C"

#pragma GCC visibility pop
