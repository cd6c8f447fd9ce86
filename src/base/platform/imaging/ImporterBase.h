#pragma once

// What every importer of the library shares: the client-library connection it writes
// through, the server folder it creates objects in, and the text of its last failure.

#include <string>

class CKezDbI;

class CImporterBase
{
public:
    // connection is not owned and must outlive the importer.
    explicit CImporterBase(CKezDbI* connection);
    virtual ~CImporterBase();
    CImporterBase(const CImporterBase&) = delete;
    CImporterBase& operator=(const CImporterBase&) = delete;

    // The server folder new objects go to, as a UTF-8 server path ("/a/b"); empty or "/" for
    // the top level. The folder is looked up when an import needs it.
    void SetDestinationFolder(const char* path);
    const std::string& GetDestinationFolder() const { return m_destination; }

    // The last failure as a UTF-8 text, null when the last call succeeded.
    const char* GetLastError() const { return m_lastError.empty() ? nullptr : m_lastError.c_str(); }

protected:
    CKezDbI* GetConnection() const { return m_connection; }
    void SetLastError(std::string text) { m_lastError = std::move(text); }
    void ClearLastError() { m_lastError.clear(); }

private:
    CKezDbI* m_connection;
    std::string m_destination;
    std::string m_lastError;
};
