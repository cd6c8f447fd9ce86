// The entries of the ODBC driver manager the source calls, each forwarded to the library opened
// on its first use. Declared hidden: the forwarders bind only the calls of this library's own
// code, and a program that links the driver manager itself keeps it.
#include "base/platform/tavik/OdbcLibrary.h"

#include "base/platform/win/SharedLibrary.h"

#pragma GCC visibility push(hidden)
#include <sql.h>
#include <sqlext.h>

namespace {

// The library object is built on the first call and shared by LoadOdbcLibrary and the forwarders,
// so they all work on the same opened library.
kez::win::CSharedLibrary& Library()
{
    static kez::win::CSharedLibrary library("libodbc.so.2");
    return library;
}

} // namespace

namespace kez::tavik {

// Gives the caller a point where a missing driver manager can be reported as text, before a
// forwarder is needed.
bool LoadOdbcLibrary(std::string& message)
{
    return Library().Load(message);
}

} // namespace kez::tavik

// Each forwarder names its own ODBC function here and then calls through entry, the local name the
// macro has to provide. Arguments and result pass unchanged, so handles, lengths and return codes
// mean what the driver manager says they mean.
#define KEZ_ODBC(name) KEZ_SHARED_LIBRARY_ENTRY(Library(), name)

extern "C" {

// The signatures have to match the declarations in sql.h and sqlext.h, which are included above
// under the same hidden visibility.
SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT handleType, SQLHANDLE inputHandle, SQLHANDLE* outputHandle)
{
    KEZ_ODBC(SQLAllocHandle);
    return entry(handleType, inputHandle, outputHandle);
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT handleType, SQLHANDLE handle)
{
    KEZ_ODBC(SQLFreeHandle);
    return entry(handleType, handle);
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV environment, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length)
{
    KEZ_ODBC(SQLSetEnvAttr);
    return entry(environment, attribute, value, length);
}

SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length)
{
    KEZ_ODBC(SQLSetConnectAttr);
    return entry(connection, attribute, value, length);
}

SQLRETURN SQL_API SQLDriverConnect(SQLHDBC connection, SQLHWND window, SQLCHAR* in, SQLSMALLINT inLength, SQLCHAR* out,
                                   SQLSMALLINT outMax, SQLSMALLINT* outLength, SQLUSMALLINT completion)
{
    KEZ_ODBC(SQLDriverConnect);
    return entry(connection, window, in, inLength, out, outMax, outLength, completion);
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC connection)
{
    KEZ_ODBC(SQLDisconnect);
    return entry(connection);
}

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record, SQLCHAR* state,
                                SQLINTEGER* nativeError, SQLCHAR* text, SQLSMALLINT bufferLength,
                                SQLSMALLINT* textLength)
{
    KEZ_ODBC(SQLGetDiagRec);
    return entry(handleType, handle, record, state, nativeError, text, bufferLength, textLength);
}

SQLRETURN SQL_API SQLExecDirect(SQLHSTMT statement, SQLCHAR* text, SQLINTEGER length)
{
    KEZ_ODBC(SQLExecDirect);
    return entry(statement, text, length);
}

// The driver manager keeps target and lengthOrIndicator and writes to them at each later SQLFetch,
// so the caller's buffers must outlive the fetching, not just this call.
SQLRETURN SQL_API SQLBindCol(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT targetType, SQLPOINTER target,
                             SQLLEN bufferLength, SQLLEN* lengthOrIndicator)
{
    KEZ_ODBC(SQLBindCol);
    return entry(statement, column, targetType, target, bufferLength, lengthOrIndicator);
}

// Fills the buffers bound by SQLBindCol.
SQLRETURN SQL_API SQLFetch(SQLHSTMT statement)
{
    KEZ_ODBC(SQLFetch);
    return entry(statement);
}

} // extern "C"

#pragma GCC visibility pop
