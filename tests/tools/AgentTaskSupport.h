#pragma once

// Deploy tasks for qzagent to run, between embedded servers of a naming root that the test (or
// benchmark) and the agent share: files made on a source, the task's row and command, the
// agent's configuration and credentials for the servers, and the journal entries read back.

#include "base/abstractdata/DBTask.h"
#include "base/abstractdata/VXMLDeployTaskCommand.h"
#include "base/abstractdata/VXMLDeployTaskCommandIO.h"
#include "base/deploy/xml/DeployTaskJournal.h"
#include "base/deploy/xml/DeployTaskJournalReader.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/BytesUnit.h"
#include "base/platform/engineapi/ContentUnits.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBField.h"
#include "base/platform/kezdbi/VDBResult.h"
#include "base/utilities/TextConversion.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace kez::test::agent {

// The deploy application's journal entries of a server, in the server's order.
struct SAgentJournalEntry
{
    std::int16_t alertLevel = 0;
    CUUID systemId;
    SDeployTaskJournalEntry entry;
};

inline std::vector<SAgentJournalEntry> DeployJournal(const CKezDbI& session)
{
    std::vector<SAgentJournalEntry> entries;
    CVDBEngine engine(&session);
    CVDBResult rows;
    const std::string statement = "SELECT [AlertLevel],[SystemID],[Data] FROM [sys_Journal] WHERE [ApplicationID] = {" +
                                  CDBTask::DeployTaskApplicationID().ToString() + "}";
    if (engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), rows) == -1)
        return entries;
    for (const CVDBRow& row : rows) {
        if (row.size() != 3)
            continue;
        SAgentJournalEntry entry;
        entry.alertLevel = row[0].GetShort();
        entry.systemId = row[1].IsNull() ? CUUID() : CUUID(row[1].GetUUID());
        ReadDeployTaskJournalFromXml(kez::utils::FromUtf8(row[2].GetString()), entry.entry);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// A logged-in administrator's engine session on an embedded server.
struct SEngineSession
{
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;

    bool Open(const std::string& server, const std::string& password, std::uint16_t port, CVDBConstants::DBERROR& error)
    {
        kez::engine::UserRecord user;
        return kez::engine::ServerConnector::Connect("LOCALHOST", server, port, engine, error) &&
               engine->OpenSession({}, session, error) &&
               engine->Login(session, "Administrator", password, user, error);
    }
    ~SEngineSession()
    {
        if (engine && session != 0)
            engine->CloseSession(session, true);
    }
};

// count files of size bytes each in folder, named "<prefix><n>.<extension>", their bytes
// differing per file.
inline bool MakeFiles(kez::engine::IServerEngine& engine, kez::engine::SessionId session, const CUUID& folder,
                      std::size_t count, std::size_t size, std::uint16_t type, const std::string& prefix,
                      const std::string& extension, CVDBConstants::DBERROR& error)
{
    for (std::size_t i = 0; i < count; ++i) {
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(size);
        for (std::size_t b = 0; b < size; ++b)
            (*bytes)[b] = static_cast<std::uint8_t>(b * 31 + i * 7 + prefix.size());
        kez::engine::NewFileWithContent file;
        file.folder = folder;
        file.name = prefix + std::to_string(i) + "." + extension;
        file.type = type;
        kez::engine::NewUnit unit = kez::engine::MakeBytesUnit(bytes);
        file.units.push_back(std::move(unit));
        kez::engine::CreatedFile created;
        if (!engine.CreateFileWithContent(session, file, created, error))
            return false;
    }
    return true;
}

inline SDeployTaskServerInfo LocalServer(const std::string& name, std::uint16_t port)
{
    SDeployTaskServerInfo server;
    server.Namingservice = L"LOCALHOST";
    server.ServerName = kez::utils::FromUtf8(name);
    server.Port = port;
    server.User = 1;
    server.SessionPriority = 1;
    return server;
}

// A once-immediate deploy task of the agent named host, written on the session's server.
inline bool WriteDeployTask(const CKezDbI& session, const CVXMLDeployTaskCommand& command, const std::wstring& host,
                            CDBTask& task, CVDBConstants::DBERROR& error)
{
    CVXMLDeployTaskCommandIO io(std::wstring(), command);
    io.Write();
    task.Command = io.GetText();
    task.Host = host;
    return CDBTask::WriteTask(&session, task, error);
}

// The agent's configuration file and credentials in folder: it serves the servers listed and
// logs in to every server of names as the administrator.
inline void WriteAgentSetup(const std::filesystem::path& folder, const std::vector<std::string>& served,
                            const std::vector<std::string>& names, const std::string& password, std::uint16_t port)
{
    std::string list;
    for (const std::string& server : served)
        list += (list.empty() ? "" : ";") + server + ",LOCALHOST," + std::to_string(port) + ",1";
    std::filesystem::create_directories(folder / "data");
    std::ofstream(folder / "DeployAgentConfig.cfg", std::ios::trunc)
        << "$TOKEN_FILE_VERSION$=\"1\"\n$DataDirectory$=\"" << (folder / "data").string() << "\"\n$ServersToListen$=\""
        << list << "\"\n";
    std::string credentials;
    for (const std::string& server : names)
        credentials += "server LOCALHOST " + server + " Administrator " + password + "\n";
    std::ofstream(folder / "credentials", std::ios::trunc) << credentials;
    ::chmod((folder / "credentials").c_str(), 0600);
}

} // namespace kez::test::agent
