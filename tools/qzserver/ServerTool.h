#pragma once

#include "CommandLine.h"
#include "PasswordReader.h"

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/ServerEngine.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace kez::qzserver {

// The qzserver commands over the embedded server engine, and the service that serves it. Run
// answers the process's exit code.
class ServerTool
{
public:
    static constexpr int kExitOk = 0;
    static constexpr int kExitFailure = 1;
    static constexpr int kExitUsage = 2;

    ServerTool(std::istream& input, int inputFd, std::ostream& out, std::ostream& err);

    int Run(const std::vector<std::string>& arguments);
    static void PrintHelp(std::ostream& out);

private:
    // Where a command finds its server.
    struct STarget
    {
        std::string namingService;
        std::string server;
        std::uint16_t port = 0;
    };

    // Parses a command that makes a new server and, when asked, reads the Administrator's password; on
    // failure or help the exit code to answer is in exitCode.
    bool PrepareCreate(const std::string& command, const std::vector<std::string>& words,
                       const std::vector<CommandLine::SOption>& allowed, CommandLine& line, STarget& target,
                       engine::ServerConnector::SCreateRequest& request, int& exitCode,
                       bool readAdministratorPassword = true);
    int Create(const std::vector<std::string>& words);
    int UserAdd(const std::vector<std::string>& words);
    int GroupAdd(const std::vector<std::string>& words);
    int List(const std::vector<std::string>& words);
    int Servers(const std::vector<std::string>& words);
    // The kinds of engine calls the monitoring counts, as "id#name" lines ended by CR LF.
    int Functions(const std::vector<std::string>& words);
    int Demo(const std::vector<std::string>& words);
    // With a demo of target's name whose filling never finished: without redo, fails and says
    // how to make it again; with redo, removes it. False with the exit code to answer.
    bool ClearUnfinishedDemo(const STarget& target, bool redo, int& exitCode);
    int Synth(const std::vector<std::string>& words);
    int Import(const std::vector<std::string>& words);
    // The journal's entries, newest first.
    int Journal(const std::vector<std::string>& words);
    int Check(const std::vector<std::string>& words);
    int Copy(const std::vector<std::string>& words);
    int Remove(const std::vector<std::string>& words);
    int Delete(const std::vector<std::string>& words);
    // Writes a demo Tavik source as a SQLite file and prints its ODBC text (TavikSourceCommand.cpp).
    int TavikSource(const std::vector<std::string>& words);
    // Serving the naming root over the network, and its certificate (ServeCommands.cpp).
    int Serve(const std::vector<std::string>& words);
    int Cert(const std::vector<std::string>& words);
    // The terminal of this computer's naming root (TerminalCommand.cpp).
    int Terminal(const std::vector<std::string>& words);

    // Reads serve's configuration file named by --config, when given, and makes its database
    // entries this process's (StoreRegistry); entry, when not empty, must be one of them. False
    // with the exit code to answer.
    bool InstallDatabaseEntries(const std::string& command, const CommandLine& line, const std::string& entry,
                                int& exitCode);
    // Parses words; on failure or help the exit code to answer is in exitCode.
    bool ParseWords(const std::string& command, const std::vector<std::string>& words,
                    const std::vector<CommandLine::SOption>& allowed, std::size_t positional, CommandLine& line,
                    int& exitCode);
    bool ReadTarget(const CommandLine& line, STarget& target, int& exitCode);
    // ParseWords, then ReadTarget from its first positional argument.
    bool ParseTarget(const std::string& command, const std::vector<std::string>& words,
                     const std::vector<CommandLine::SOption>& allowed, std::size_t positional, CommandLine& line,
                     STarget& target, int& exitCode);
    // Connects and opens a session; with an administrator password, logs in as the Administrator.
    // Reads the Administrator's password (--admin-password-file or standard input), then opens.
    bool OpenAsAdministrator(const CommandLine& line, const STarget& target,
                             std::shared_ptr<engine::IServerEngine>& engine, engine::SessionId& session);
    bool OpenServer(const STarget& target, const std::string* administratorPassword,
                    std::shared_ptr<engine::IServerEngine>& engine, engine::SessionId& session);

    int Usage(const std::string& command, const std::string& message);
    int Failure(const std::string& message);
    int Failure(const std::string& message, const CVDBConstants::DBERROR& error);

    PasswordReader m_passwords;
    std::ostream& m_out;
    std::ostream& m_err;
};

} // namespace kez::qzserver
