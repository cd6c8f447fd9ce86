#pragma once

// Tavik data on a test server: a session source that lends one session the test keeps, an
// import of a SQLite source written for the test into the server's Tavik tables, and plain RQL
// reads and deletes of those tables.

#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBField.h"
#include "base/platform/kezdbi/VDBResult.h"
#include "base/platform/tavik/TavikImporter.h"
#include "base/platform/tavik/TavikSessions.h"
#include "base/platform/tavik/TavikSourceWriter.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace kez::test::tavik {

// Lends the session for every server while installed; puts back the source it replaced.
class CScopedSessionSource : public kez::tavik::ISessionSource
{
public:
    explicit CScopedSessionSource(CKezDbI& session) : m_session(session), m_previous(kez::tavik::SetSessionSource(this))
    {
    }
    ~CScopedSessionSource() override { kez::tavik::SetSessionSource(m_previous); }
    CScopedSessionSource(const CScopedSessionSource&) = delete;
    CScopedSessionSource& operator=(const CScopedSessionSource&) = delete;

    std::unique_ptr<kez::tavik::ISessionLease> Acquire(const kez::tavik::SServerConnectionValues& values,
                                                       const std::wstring&) override
    {
        ++acquired;
        asked = values;
        return std::make_unique<kez::tavik::CBorrowedSession>(m_session);
    }

    int acquired = 0;
    // What the last Acquire named.
    kez::tavik::SServerConnectionValues asked;

private:
    CKezDbI& m_session;
    kez::tavik::ISessionSource* m_previous;
};

// "Server=...;Port=...;User Id=Administrator;Database=<server>;", as a console names a server.
inline std::wstring DestinationText(const std::wstring& server, std::uint16_t port)
{
    return L"Server=localhost;Port=" + std::to_wstring(port) + L";User Id=Administrator;Database=" + server + L";";
}

// Writes a SQLite source of content in folder and imports it into the server the destination
// names, through the installed session source; false with a text in error.
inline bool ImportSource(const std::filesystem::path& folder, const kez::tavik::SSourceContent& content,
                         const std::wstring& destination, std::wstring& error)
{
    const std::filesystem::path file = folder / "tavik-source.sqlite";
    if (!kez::tavik::WriteSqliteSource(file, content, error))
        return false;
    TalmoQZImporterWrapper::SImporterSettingsNative settings(L"test import");
    settings.strDestinationConnection = destination;
    settings.strSourceConnection = kez::tavik::SqliteOdbcConnection(file);
    settings.iSourceKind = TalmoQZImporterWrapper::eSourceDatabase;
    TalmoQZImporterWrapper::IImporter importer({}, nullptr);
    const TalmoQZImporterWrapper::EImportTestError ready = importer.Init(settings, false);
    if (ready != TalmoQZImporterWrapper::eImportReady) {
        error = L"Init gave " + std::to_wstring(ready);
        return false;
    }
    const int imported = importer.Import();
    if (imported < 0) {
        error = L"Import gave " + std::to_wstring(imported);
        return false;
    }
    return true;
}

// The number of rows the SELECT gives, -1 when it fails.
inline std::int64_t CountRows(const CKezDbI& session, const std::string& select)
{
    CVDBEngine engine(&session);
    CVDBResult rows;
    if (engine.ExecuteRQLStatementAndGetDBResult(select.c_str(), rows) == -1)
        return -1;
    return static_cast<std::int64_t>(rows.size());
}

inline bool Execute(const CKezDbI& session, const std::string& statement)
{
    return CVDBEngine(&session).ExecuteRQLStatement(statement.c_str()) >= 0;
}

} // namespace kez::test::tavik
