#pragma once

// Helpers of the tests and benchmarks that serve a server kept in a throwaway PostgreSQL
// cluster: a libpq session of their own, the cluster's programs run as the cluster's owner, and
// serve's configuration file with the cluster's connection values.

#include "base/platform/engine/store/PgSettings.h"
#include "support/PgConnect.h"

#include <libpq-fe.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kez::test {

// One connection to a database, closed with the object.
class CPgSession
{
public:
    CPgSession() = default;
    CPgSession(const CPgSession&) = delete;
    CPgSession& operator=(const CPgSession&) = delete;
    ~CPgSession() { Close(); }

    bool Open(const kez::engine::PgConnectionValues& values, std::string& problem)
    {
        Close();
        m_connection = ConnectPg(values);
        if (m_connection != nullptr && PQstatus(m_connection) == CONNECTION_OK)
            return true;
        problem = m_connection ? PQerrorMessage(m_connection) : "out of memory";
        Close();
        return false;
    }

    void Close()
    {
        if (m_connection != nullptr)
            PQfinish(m_connection);
        m_connection = nullptr;
    }

    bool IsOpen() const { return m_connection != nullptr && PQstatus(m_connection) == CONNECTION_OK; }

    // Runs sql (statements without parameters); false with the server's message in problem.
    bool Execute(const std::string& sql, std::string& problem) { return Query(sql, {}, nullptr, problem); }

    // The first column of the first row of sql with the text parameters ($1, $2, ...); nothing
    // in value when there is no row or the column is null.
    bool Value(const std::string& sql, const std::vector<std::string>& parameters, std::optional<std::string>& value,
               std::string& problem)
    {
        return Query(sql, parameters, &value, problem);
    }

    // name quoted as an identifier of this connection.
    std::string Identifier(const std::string& name) const
    {
        char* quoted = PQescapeIdentifier(m_connection, name.c_str(), name.size());
        if (quoted == nullptr)
            return {};
        std::string text = quoted;
        PQfreemem(quoted);
        return text;
    }

private:
    bool Query(const std::string& sql, const std::vector<std::string>& parameters, std::optional<std::string>* value,
               std::string& problem)
    {
        if (m_connection == nullptr) {
            problem = "not connected";
            return false;
        }
        std::vector<const char*> texts;
        for (const std::string& parameter : parameters)
            texts.push_back(parameter.c_str());
        PGresult* result = parameters.empty() && value == nullptr
                               ? PQexec(m_connection, sql.c_str())
                               : PQexecParams(m_connection, sql.c_str(), static_cast<int>(texts.size()), nullptr,
                                              texts.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (!ok)
            problem = result ? PQresultErrorMessage(result) : PQerrorMessage(m_connection);
        if (ok && value != nullptr) {
            value->reset();
            if (PQntuples(result) > 0 && PQnfields(result) > 0 && !PQgetisnull(result, 0, 0))
                *value = PQgetvalue(result, 0, 0);
        }
        PQclear(result);
        return ok;
    }

    PGconn* m_connection = nullptr;
};

// Writes serve's configuration file (mode 0600) with the connection values as entry's
// "pg.ENTRY.KEY = VALUE" lines.
inline bool WritePgServeConfig(const std::filesystem::path& file, const std::string& entry,
                               const kez::engine::PgConnectionValues& values, std::string& problem)
{
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        problem = "cannot write " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    std::ofstream out(file, std::ios::trunc);
    for (const auto& [keyword, value] : values.keywords)
        out << "pg." << entry << "." << keyword << " = " << value << "\n";
    if (!out.flush()) {
        problem = "cannot write " + file.string();
        return false;
    }
    return true;
}

} // namespace kez::test
