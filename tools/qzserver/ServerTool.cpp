/*
 * Runs the qzserver command line: Run picks a command by its first word, and the command's method
 * parses the remaining words, checks them, and then works on servers through ServerConnector or an
 * open engine session. Commands that need a session share one path: ParseTarget fills an STarget,
 * OpenServer or OpenAsAdministrator connects and logs in, and a SessionGuard set up beforehand
 * closes the session on each way out. Results go to m_out and problems to m_err through Usage and
 * Failure, whose return values become the exit status. Configuration entries, the store of a new
 * server and the creation hook are set through static calls, so they must be in place before the
 * connector call that relies on them.
 */
#include "ServerTool.h"

#include "DemoServer.h"
#include "LocalImport.h"
#include "NewPasswordFile.h"
#include "Printable.h"
#include "Sample2xCommand.h"
#include "SyntheticJournal.h"
#include "SyntheticTree.h"

#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/engine/core/EmbeddedServerEngine.h"
#include "base/platform/engine/core/EngineJournal.h"
#include "base/platform/engine/core/NamingDirectory.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engine/core/ServerStore.h"
#include "base/platform/engine/store/StoreRegistry.h"
#include "base/platform/engineapi/EngineCallKind.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/NameRules.h"
#include "base/platform/kezrpc/ServeConfig.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <map>
#include <memory>
#include <optional>

namespace kez::qzserver {

using engine::EngineError;
using engine::IServerEngine;
using engine::SessionId;
using DBERROR = CVDBConstants::DBERROR;

namespace {

// The options accepted by the commands; each command passes its own subset to the parser. The flag
// is true where a value follows the option, as in "--port N", and false for a bare switch such as
// "--yes", which is asked for with Has instead of Option.
const CommandLine::SOption kNaming{"naming", true};
const CommandLine::SOption kPort{"port", true};
// What this file holds depends on the command: the new Administrator's password for create and
// demo, but the new user's password for "user add". A password used to log in to an existing
// server comes from kAdminPasswordFile instead.
const CommandLine::SOption kPasswordFile{"password-file", true};
const CommandLine::SOption kAdminPasswordFile{"admin-password-file", true};
const CommandLine::SOption kGroup{"group", true};
const CommandLine::SOption kFullName{"full-name", true};
const CommandLine::SOption kUsersPasswordFile{"users-password-file", true};
const CommandLine::SOption kFiles{"files", true};
const CommandLine::SOption kPerFolder{"per-folder", true};
const CommandLine::SOption kProject{"project", true};
const CommandLine::SOption kJournal{"journal", true};
const CommandLine::SOption kLimit{"limit", true};
const CommandLine::SOption kInto{"into", true};
const CommandLine::SOption kNewPasswordFile{"new-password-file", true};
const CommandLine::SOption kRedo{"redo", false};
const CommandLine::SOption kSecond{"second", false};
const CommandLine::SOption kYes{"yes", false};
const CommandLine::SOption kTargetNaming{"target-naming", true};
// Where a new server keeps its data: "pg:ENTRY" for the PostgreSQL database of an entry of
// serve's configuration file (--config), which holds its connection values.
const CommandLine::SOption kStore{"store", true};
const CommandLine::SOption kConfig{"config", true};
// Create uses this prefix three times: to check the value of --store, to cut the entry name out of
// it, and to put the store text together again for StoreRegistry.
constexpr std::string_view kPgStorePrefix = "pg:";

constexpr const char* kAdministratorPrompt = "Administrator's password";

// Ends the session on the server and lets go of the engine, so its threads stop before exit.
class SessionGuard
{
public:
    // Binds to the caller's variables, not to their present values, so the guard is made while the
    // engine is still empty and the session still 0 and sees what OpenServer puts there later.
    // Both variables must be declared before the guard, so that they are destroyed after it.
    SessionGuard(std::shared_ptr<IServerEngine>& engine, SessionId& session) : m_engine(engine), m_session(session) {}
    ~SessionGuard()
    {
        // A session of 0 means none was opened, as when connecting failed. If the session was
        // opened but the login failed, it is not 0, so it is closed here too.
        if (m_engine && m_session != 0)
            m_engine->CloseSession(m_session, true);
        m_engine.reset();
    }
    // A copy would close the same session a second time.
    SessionGuard(const SessionGuard&) = delete;
    SessionGuard& operator=(const SessionGuard&) = delete;

private:
    std::shared_ptr<IServerEngine>& m_engine;
    SessionId& m_session;
};

// Folds the letters A to Z alone, without regard to the locale: "USERS" equals "users", while
// bytes of UTF-8 letters such as "Ä" must match exactly. UserAdd uses it as the second try for a
// group name.
bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because this form of std::equal takes no end for b and would
    // read past it if b were shorter.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Builds the tail of an error message from text, code and detail. Text "Busy" with code 5 and a
// detail of 1, 2, 3, 4 gives "Busy (error 5 [1,2,3,4])"; with no text and a zero detail it is just
// "(error 5)".
std::string Describe(const DBERROR& error)
{
    const DBERROR::Detail& detail = error.GetDetail();
    std::string text = error.GetText();
    text += (text.empty() ? "" : " ");
    text += "(error " + std::to_string(error.GetCode());
    if (!detail.IsZero()) {
        // The four parts of a detail are indexed from 1 to 4, not from 0.
        text += " [" + std::to_string(detail[1]) + "," + std::to_string(detail[2]) + "," + std::to_string(detail[3]) +
                "," + std::to_string(detail[4]) + "]";
    }
    return text + ")";
}

} // namespace

// The password reader is given the error stream and not the output stream, which leaves m_out to
// the results a caller may pipe or capture.
ServerTool::ServerTool(std::istream& input, int inputFd, std::ostream& out, std::ostream& err)
    : m_passwords(input, inputFd, err), m_out(out), m_err(err)
{
}

// Takes the stream as a parameter because help that was asked for goes to the output, while help
// shown for a call without arguments goes to the error stream. The text repeats defaults and
// limits set in the commands, such as the group "Users", the project "Synthetic" and 10000 files
// per folder, so a change there has to be made here too.
void ServerTool::PrintHelp(std::ostream& out)
{
    out << "Usage: qzserver <command> [options]\n"
           "\n"
           "Creates, fills and inspects the embedded servers of this computer's naming services.\n"
           "\n"
           "Commands:\n"
           "  create <server> [--naming HOST] [--port N] [--password-file FILE]\n"
           "         [--store pg:ENTRY --config FILE]\n"
           "      Makes a new server. Asks the Administrator's password. Its data is kept in\n"
           "      a SQLite file in its folder, or with --store in a schema of its own of the\n"
           "      PostgreSQL database of ENTRY, an entry of serve's configuration FILE (the\n"
           "      one serve takes with --config), which holds the connection values and the\n"
           "      password; the server's folder then holds \"server.store\" naming the entry\n"
           "      and the schema, and no credential.\n"
           "  user add <server> <name> [--group G] [--full-name TEXT] [--password-file FILE]\n"
           "           [--admin-password-file FILE] [--naming HOST] [--port N]\n"
           "      Adds a user to group G (a name or an id; default \"Users\"). Asks the\n"
           "      Administrator's password, then the new user's.\n"
           "  group add <server> <name> [--admin-password-file FILE] [--naming HOST] [--port N]\n"
           "      Adds a group. Asks the Administrator's password.\n"
           "  ls <server> [--naming HOST] [--port N]\n"
           "      Lists the server's groups and users.\n"
           "  servers\n"
           "      Lists the naming services and their servers with ports.\n"
           "  functions\n"
           "      Prints the kinds of server calls the monitoring counts, one \"id#name\" line\n"
           "      each, ended by CR LF: the console's \"Functions.txt\".\n"
           "  demo <server> [--password-file FILE] [--users-password-file FILE] [--second]\n"
           "       [--redo] [--naming HOST] [--port N]\n"
           "  demo <server> --new-password-file FILE [--second] [--redo] [--naming HOST]\n"
           "       [--port N]\n"
           "      Makes a new server filled with demo content: groups and users, keywords, three\n"
           "      projects with scenes, images, geometries, fonts, materials, audio and video\n"
           "      clips, and shared fonts in /data, every file with content of a few kilobytes\n"
           "      (PNG, TGA and JPEG pictures, scenes that reference the pictures, materials\n"
           "      and fonts they use). --second makes the second demo: the same users and\n"
           "      shared fonts, \"Harbor Documentary\" again with partly other files and\n"
           "      content, and two projects of its own, so a copy between the two meets both\n"
           "      new and taken names. Asks the Administrator's password, then the password\n"
           "      all demo users get; with --new-password-file, makes a random password for\n"
           "      each of them and writes \"user: password\" lines into FILE, a new file\n"
           "      (never an existing one) readable by you alone. A demo whose filling did not\n"
           "      finish (it was stopped or failed) is refused; --redo removes it and makes it\n"
           "      again.\n"
           "  synth <server> [--files N [--per-folder K] [--project NAME]] [--journal M]\n"
           "        [--admin-password-file FILE] [--naming HOST] [--port N]\n"
           "      Adds a generated project (default \"Synthetic\") of N files in folders of K files\n"
           "      (default 10000; 0 puts all into one folder), and M generated journal entries of\n"
           "      the last 30 days, for tests and benchmarks. Asks the Administrator's password.\n"
           "  journal <server> [--limit N] [--admin-password-file FILE] [--naming HOST] [--port N]\n"
           "      Lists the server's journal entries, newest first (the newest N with --limit):\n"
           "      date (UTC), application, alert level, system id and text. Asks the\n"
           "      Administrator's password.\n"
           "  import <server> <local folder> [--into PATH] [--admin-password-file FILE]\n"
           "         [--naming HOST] [--port N]\n"
           "      Copies a local folder into a new project named after it (with --into, a new\n"
           "      folder inside the existing folder or project PATH): its folders become folders,\n"
           "      its files of known extensions files of that type with their content and\n"
           "      modification time. Symbolic links, files of unknown type and names the server\n"
           "      refuses are skipped and reported. Asks the Administrator's password.\n"
           "  check <server> [--admin-password-file FILE] [--naming HOST] [--port N]\n"
           "        [--config FILE]\n"
           "      Checks that the server's links, references, holders and keywords agree, that\n"
           "      every file that declares a size or checksum holds content, that its files\n"
           "      carry dates and checksums their stored content gives, that its sealed\n"
           "      password copies open under its key, that its Tavik rows carry the UUIDs their\n"
           "      keys give, each key once, and that its database is sound; lists each fault (a\n"
           "      file of content faults by its path and UUID) and fails when there is one.\n"
           "      Asks the Administrator's password. For a server kept in PostgreSQL --config\n"
           "      names serve's configuration file that holds its entry.\n"
           "  copy <source> <target> [--naming HOST] [--port N] [--target-naming HOST]\n"
           "       [--config FILE]\n"
           "      Makes the new server TARGET holding everything SOURCE holds, each object under\n"
           "      the same UUID: files and folders with content, keywords, types, users and\n"
           "      groups with their passwords, user tables, add-ons and tasks. SOURCE may be in\n"
           "      use, also served. TARGET gets a key of its own and SOURCE's port; online\n"
           "      sessions are not copied. --naming and --port name SOURCE; TARGET is made in\n"
           "      the naming service --target-naming (default SOURCE's). An existing TARGET is\n"
           "      refused; a copy that fails leaves nothing behind. A SOURCE kept in\n"
           "      PostgreSQL is copied into a new schema of the same database; --config names\n"
           "      serve's configuration file that holds its entry.\n"
           "  remove <server> --yes [--naming HOST] [--config FILE]\n"
           "      Removes the server with everything in it, also one that does not open.\n"
           "      For a server kept in PostgreSQL its schema goes first, then its folder;\n"
           "      --config names serve's configuration file that holds its entry.\n"
           "  delete <server> <path> [--admin-password-file FILE] [--naming HOST] [--port N]\n"
           "      Deletes the project or folder at PATH (such as \"/Synthetic\") with everything\n"
           "      in it, one object at a time, and lists what could not be deleted. Asks the\n"
           "      Administrator's password.\n"
           "  tavik-source <file> [--elements N]\n"
           "      Writes a demo Tavik database as the SQLite file FILE: 4 element kinds, N data\n"
           "      elements (default 100; every 4th a library element), a link from each to the\n"
           "      next and 3 sequences. Prints the ODBC connection text the importer reads it\n"
           "      with (the SQLite ODBC driver \"SQLite3\"). An existing FILE is replaced only\n"
           "      when it is a SQLite database.\n"
           "  sample-2x <folder>\n"
           "      Writes a small 2.x data folder into FOLDER (missing or empty): images,\n"
           "      materials, fonts, geometries that use them and scenes of those, as\n"
           "      \"image/wood.vorn\" and the like, for the 2.x import. Prints each file\n"
           "      written and the folder's full path.\n"
           "  serve --root DIR --listen ADDR:PORT --cert FILE --key FILE [--unix PATH]\n"
           "        [--udp PORT [--udp-name NAME] [--udp-by-terminal]] [--config FILE]\n"
           "        [--task-lease MS] [--task-lease-expiry MS]\n"
           "      Serves every server of the naming root DIR to the network: over TLS on\n"
           "      ADDR:PORT (such as \"0.0.0.0:19396\" or \"[::]:19396\"; port 0 takes a free\n"
           "      one) and, with --unix, on the Unix socket PATH too. --cert and --key name\n"
           "      the PEM files of the certificate (with its chain) and of its private key.\n"
           "      --config FILE (yours, mode 0600) sets, as \"key = value\" lines, the login\n"
           "      throttling (login.failures 5, login.window 60 s, login.lockout 30 s) and\n"
           "      the limits (limit.message and limit.rql 1048576 bytes, limit.sessions 1024\n"
           "      and limit.streams 256 per connection), and the PostgreSQL databases the\n"
           "      servers of DIR may be kept in: \"pg.ENTRY.KEY = VALUE\" lines, KEY one of\n"
           "      host, port, dbname (needed), user, password, sslmode, sslrootcert, sslcert,\n"
           "      sslkey, connect_timeout, target_session_attrs and application_name, and\n"
           "      readonly_user with readonly_password, a role that may only read, the most\n"
           "      a console may be told. \"failover.peers = HOST:PORT[, HOST:PORT ...]\"\n"
           "      names the other serves of DIR's servers kept in PostgreSQL (at most 16, in\n"
           "      the order the consoles try them), which their consoles are told; once such\n"
           "      a server's database cannot be written for failover.timeout seconds (1 to\n"
           "      3600, default 2), its connections end, so that its consoles go to them.\n"
           "      Prints \"listening PORT\" once ready, logs each connection, login and\n"
           "      refusal on standard error with its UTC time, and ends on SIGTERM or SIGINT,\n"
           "      ending every client's sessions. DIR should be readable by you alone.\n"
           "      With --udp, also answers the consoles' searches for naming services on UDP\n"
           "      PORT (theirs is 19394) of every address with NAME (default this computer's\n"
           "      name) and the TLS port; other responders of this computer may share PORT.\n"
           "      --udp-by-terminal leaves those searches to the terminal that started the\n"
           "      serve, which answers them from its own socket on PORT.\n"
           "      Keeps every server of DIR open, also those made later, and runs their\n"
           "      tasks (the scheduled shutdown) with no client connected. Of several serves\n"
           "      of one root, one runs a server's tasks at a time: it renews its lease every\n"
           "      --task-lease MS (default 1000) and another takes it over once it was not\n"
           "      renewed within --task-lease-expiry MS (default 5000) or its process ended.\n"
           "  serve --cert FILE --print-fingerprint\n"
           "      Prints the certificate's SHA-256 fingerprint as \"sha256:HEX\", the form\n"
           "      the console's login preferences take to pin it, and serves nothing.\n"
           "  cert --out-cert FILE --out-key FILE [--name NAME]... [--days N]\n"
           "      Makes a self-signed certificate for serve that is also its own authority:\n"
           "      clients trust it by naming its FILE as their CA file. Each NAME is a DNS\n"
           "      name or an IP address the clients connect to (default \"localhost\",\n"
           "      \"127.0.0.1\" and this computer's name; the first is also the common name);\n"
           "      valid for N days (default 825); an ECDSA P-256 key. The key file is readable\n"
           "      by you alone; neither file is ever overwritten. Prints the certificate's\n"
           "      SHA-256 fingerprint (\"sha256:HEX\"). The same with openssl:\n"
           "        openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -noenc\n"
           "          -sha256 -days 825 -subj /CN=localhost -keyout KEY -out CERT\n"
           "          -addext \"subjectAltName=DNS:localhost,IP:127.0.0.1\"\n"
           "          -addext \"basicConstraints=critical,CA:TRUE\"\n"
           "          -addext \"keyUsage=critical,digitalSignature,keyCertSign\"\n"
           "          -addext \"extendedKeyUsage=serverAuth\"\n"
           "  terminal --config FILE [--udp PORT] [--fault RULE]...\n"
           "      The terminal of this computer: answers the consoles' searches for terminals\n"
           "      on UDP PORT (default 19394; shared with serve's answers) of every address,\n"
           "      reports the state of the server and naming service of its naming root over\n"
           "      TCP when it changes, and starts them on a console's command as one\n"
           "      `qzserver serve --udp PORT` of that root (never anything else). The started\n"
           "      serve keeps running as the computer's service when the terminal ends.\n"
           "      FILE (yours, mode 0600, refused otherwise) holds \"key = value\" lines:\n"
           "        root = DIR                 the naming root\n"
           "        server = NAME              the server of DIR the terminal reports\n"
           "        host = NAME                the name consoles reach this computer by\n"
           "                                   (default this computer's name)\n"
           "        listen = ADDR:PORT         an IPv4 address for the consoles' commands\n"
           "                                   (repeats; the first one's port is announced)\n"
           "        serve.listen = ADDR:PORT   serve's --listen\n"
           "        serve.cert = FILE          serve's --cert\n"
           "        serve.key = FILE           serve's --key\n"
           "        serve.config = FILE        serve's --config (optional)\n"
           "        start.timeout = MS         the wait for serve to be ready (default 20000)\n"
           "      Prints \"listening tcp=PORT udp=PORT\" once ready, logs each search,\n"
           "      connection and text on standard error with its UTC time, and ends on\n"
           "      SIGTERM or SIGINT. Anyone who reaches its TCP port may start the serve:\n"
           "      listen on addresses of a trusted network only. For tests, --fault RULE\n"
           "      (repeats) plays silent, garbage, split, close-mid-report or\n"
           "      stop-mid-report.\n"
           "\n"
           "Options:\n"
           "  --naming HOST   the naming service (default \"LOCALHOST\")\n"
           "  --port N        the server's port (default 19396)\n"
           "  --help          this text\n"
           "\n"
           "Passwords are read from standard input, one a line, in the order given above\n"
           "(on a terminal with a prompt and no echo), or from the first line of the file\n"
           "given with --password-file or --admin-password-file. A password is never taken\n"
           "from the command line.\n"
           "\n"
           "Exit status: 0 done, 1 failed, 2 bad arguments.\n";
}

// Handles help and the two-word commands first, then compares the command with each known name.
// The methods get the words after the command, and what they return is the exit status of the
// program.
int ServerTool::Run(const std::vector<std::string>& arguments)
{
    // No arguments at all counts as a usage error, so the help goes to the error stream with
    // kExitUsage. Asking for help is a success and prints the same text to the output.
    if (arguments.empty()) {
        PrintHelp(m_err);
        return kExitUsage;
    }
    const std::string& command = arguments.front();
    if (command == "--help" || command == "-h" || command == "help") {
        PrintHelp(m_out);
        return kExitOk;
    }
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());

    if (command == "user" || command == "group") {
        // These two commands need the second word "add". Help has to be looked for here as well,
        // because "user --help" never reaches ParseWords, which handles "user add --help".
        if (rest.empty() || rest.front() != "add") {
            if (!rest.empty() && (rest.front() == "--help" || rest.front() == "-h")) {
                PrintHelp(m_out);
                return kExitOk;
            }
            return Usage(command, rest.empty() ? "\"" + command + "\" needs a subcommand: add"
                                               : "unknown subcommand \"" + rest.front() + "\"; known: add");
        }
        // Drops "add" too, so that "user add main bob" leaves "main" and "bob": the server stays
        // the first positional word, where ReadTarget expects it, and the name is the second.
        const std::vector<std::string> words(rest.begin() + 1, rest.end());
        return command == "user" ? UserAdd(words) : GroupAdd(words);
    }
    if (command == "create")
        return Create(rest);
    if (command == "ls")
        return List(rest);
    if (command == "servers")
        return Servers(rest);
    if (command == "functions")
        return Functions(rest);
    if (command == "demo")
        return Demo(rest);
    if (command == "synth")
        return Synth(rest);
    if (command == "journal")
        return Journal(rest);
    if (command == "import")
        return Import(rest);
    if (command == "check")
        return Check(rest);
    if (command == "copy")
        return Copy(rest);
    if (command == "remove")
        return Remove(rest);
    if (command == "delete")
        return Delete(rest);
    if (command == "tavik-source")
        return TavikSource(rest);
    // This one is a free function, not a method, so it is handed the two streams itself.
    if (command == "sample-2x")
        return RunSample2x(rest, m_out, m_err);
    if (command == "serve")
        return Serve(rest);
    if (command == "cert")
        return Cert(rest);
    if (command == "terminal")
        return Terminal(rest);
    // The empty command name keeps Usage from putting the unknown word in front of the message as
    // if it were a command.
    return Usage({}, "unknown command \"" + command + "\"");
}

// The common first half of create and demo: parses the words, checks the server name and fills the
// request. When it returns false the message is already printed and exitCode holds the status to
// return, which is kExitOk if help was asked for.
bool ServerTool::PrepareCreate(const std::string& command, const std::vector<std::string>& words,
                               const std::vector<CommandLine::SOption>& allowed, CommandLine& line, STarget& target,
                               engine::ServerConnector::SCreateRequest& request, int& exitCode,
                               bool readAdministratorPassword)
{
    if (!ParseTarget(command, words, allowed, 1, line, target, exitCode))
        return false;
    // The name is checked before the password is read, so nobody types a password for a name that
    // is then refused.
    if (const std::string problem = engine::NameRules::Problem(target.server, engine::NameRules::EKind::server);
        !problem.empty()) {
        exitCode = Usage(command, "\"" + target.server + "\" is no valid server name: " + problem);
        return false;
    }
    request.namingService = target.namingService;
    request.serverName = target.server;
    request.port = target.port;
    // Callers that pass false must fill request.administratorPassword themselves before
    // CreateServer: Create reads it after its own option checks, and Demo makes a random one.
    if (!readAdministratorPassword)
        return true;
    std::string message;
    // The true is passed wherever a new password is being set, here and for new users; logging in
    // to an existing server passes false.
    if (!m_passwords.Read(line.Option(kPasswordFile.name), kAdministratorPrompt, true, request.administratorPassword,
                          message)) {
        exitCode = Failure(message);
        return false;
    }
    return true;
}

// Checks what can be checked without the user first, meaning the words, the store text and the
// configuration file, and asks the password last. The server's store is not part of the request:
// it is set in StoreRegistry just before CreateServer.
int ServerTool::Create(const std::vector<std::string>& words)
{
    CommandLine line;
    STarget target;
    engine::ServerConnector::SCreateRequest request;
    int exitCode = kExitOk;
    // The last argument puts off the password, which is read below once the store options have
    // proved usable.
    if (!PrepareCreate("create", words, {kNaming, kPort, kPasswordFile, kStore, kConfig}, line, target, request,
                       exitCode, false))
        return exitCode;
    // Stays empty when --store is absent; the later steps take an empty entry to mean that the
    // default store is used.
    std::string entry;
    if (const auto store = line.Option(kStore.name)) {
        const std::string_view text(*store);
        // The order of the two tests matters. The first substr is harmless on a text shorter than
        // the prefix, but the second would throw if the text had fewer than three characters; it
        // runs only after the prefix matched. "pg:main" passes the first test and leaves "main" to
        // be checked as an entry name.
        if (text.substr(0, kPgStorePrefix.size()) != kPgStorePrefix ||
            !engine::SServerStore::IsEntryName(text.substr(kPgStorePrefix.size())))
            return Usage("create", "--store takes pg:ENTRY, ENTRY an entry of serve's configuration file (1 to 64 "
                                   "letters, digits, \"_\" and \"-\"), not \"" +
                                       *store + "\"");
        if (!line.Has(kConfig.name))
            return Usage("create", "--store needs --config FILE, serve's configuration file that holds the entry");
        entry = std::string(text.substr(kPgStorePrefix.size()));
    } else if (line.Has(kConfig.name)) {
        // Without --store the file would have no effect on a new server, so --config alone is
        // refused instead of being ignored.
        return Usage("create", "--config is only for --store pg:ENTRY");
    }
    // Besides loading the entries this proves that the named entry exists, so a misspelt one is
    // reported before the password is asked and before anything is created.
    if (!InstallDatabaseEntries("create", line, entry, exitCode))
        return exitCode;
    std::string message;
    if (!m_passwords.Read(line.Option(kPasswordFile.name), kAdministratorPrompt, true, request.administratorPassword,
                          message))
        return Failure(message);
    if (!entry.empty())
        engine::StoreRegistry::SetNewServerStore(std::string(kPgStorePrefix) + entry);
    DBERROR error;
    if (!engine::ServerConnector::CreateServer(request, error))
        return Failure("cannot create server \"" + target.server + "\"", error);
    m_out << "Created server \"" << Printable(target.server) << "\" on "
          << Printable(engine::NamingService::FolderName(target.namingService)) << ", port " << target.port;
    // The entry is printed without Printable because IsEntryName has already limited its
    // characters.
    if (!entry.empty())
        m_out << ", kept in the PostgreSQL database of entry \"" << entry << "\"";
    m_out << ".\n";
    return kExitOk;
}

// Loads the PostgreSQL entries of the --config file into StoreRegistry, and must run before the
// caller connects to, creates, copies or removes a server. With no --config it succeeds and
// installs nothing. Check, Copy and Remove pass an empty entry, since the entry they need is not
// named on their command line; only Create has one to look up here.
bool ServerTool::InstallDatabaseEntries(const std::string& command, const CommandLine& line, const std::string& entry,
                                        int& exitCode)
{
    const auto file = line.Option(kConfig.name);
    if (!file)
        return true;
    kez::rpc::SServeConfig config;
    std::string problem;
    if (!kez::rpc::ReadServeConfig(*file, config, problem)) {
        // The reader's problem text continues the sentence begun here, so it is appended without a
        // colon.
        exitCode = Failure(command + ": the configuration " + problem);
        return false;
    }
    if (!entry.empty() && config.pgEntries.find(entry) == config.pgEntries.end()) {
        exitCode = Usage(command, "the configuration \"" + *file + "\" has no entry \"" + entry + "\" (no pg." + entry +
                                      ".KEY lines)");
        return false;
    }
    // The entries are moved out of config, so the lookup above has to come first.
    engine::StoreRegistry::SetPgEntries(std::move(config.pgEntries));
    return true;
}

// Reads both passwords, logs in as the Administrator, finds the group by id or name among the
// server's groups and adds the user to it. It calls OpenServer directly instead of
// OpenAsAdministrator so that both passwords are in hand before a connection is made.
int ServerTool::UserAdd(const std::vector<std::string>& words)
{
    CommandLine line;
    int exitCode = kExitOk;
    STarget target;
    if (!ParseTarget("user add", words, {kNaming, kPort, kGroup, kFullName, kPasswordFile, kAdminPasswordFile}, 2, line,
                     target, exitCode))
        return exitCode;
    const std::string& name = line.Positional()[1];
    if (name.empty())
        return Usage("user add", "the user name is empty");

    std::string message;
    std::string administratorPassword;
    // The Administrator's password must be read before the new user's: from standard input each
    // takes one line, in the order the help promises. Swapping the two reads would swap the
    // passwords of existing scripts.
    if (!m_passwords.Read(line.Option(kAdminPasswordFile.name), kAdministratorPrompt, false, administratorPassword,
                          message))
        return Failure(message);
    std::string password;
    if (!m_passwords.Read(line.Option(kPasswordFile.name), "Password of \"" + Printable(name) + "\"", true, password,
                          message))
        return Failure(message);

    std::shared_ptr<IServerEngine> engine;
    SessionId session = 0;
    // Made before OpenServer, because that call can fail after the session is open, for example on
    // a wrong password, and the session must be closed then too.
    SessionGuard guard(engine, session);
    if (!OpenServer(target, &administratorPassword, engine, session))
        return kExitFailure;

    DBERROR error;
    std::vector<engine::GroupRecord> groups;
    if (!engine->GetGroups(session, groups, error))
        return Failure("cannot read the groups", error);
    const std::string groupText = line.Option(kGroup.name).value_or("Users");
    unsigned long groupId = 0;
    // A text that parses as a number is taken as an id and never as a name: "--group 12" looks for
    // id 12 even if some group is called "12". The bound is the largest 32-bit value.
    const bool byId = CommandLine::ParseUnsigned(groupText, 0xFFFFFFFFul, groupId);
    auto group = std::find_if(groups.begin(), groups.end(), [&](const engine::GroupRecord& g) {
        return byId ? g.id == groupId : g.name == groupText;
    });
    // An exact name wins over one that differs in case, so with groups "Users" and "users" each
    // can still be reached. A number that matches no id gets no second try.
    if (group == groups.end() && !byId) {
        group = std::find_if(groups.begin(), groups.end(),
                             [&](const engine::GroupRecord& g) { return EqualsIgnoringAsciiCase(g.name, groupText); });
    }
    if (group == groups.end())
        return Failure("there is no group \"" + groupText + "\" on server \"" + target.server + "\"");

    engine::UserRecord user;
    user.name = name;
    user.fullName = line.Option(kFullName.name).value_or("");
    // The id comes from the record found on the server and not from the text, so a group given by
    // name and one given by id end up the same here.
    user.groupId = static_cast<int>(group->id);
    user.active = true;
    int newId = 0;
    if (!engine->AddUser(session, user, password, newId, error))
        return Failure("cannot add user \"" + name + "\"", error);
    m_out << "Added user \"" << Printable(name) << "\" (id " << newId << ") to group \"" << Printable(group->name)
          << "\".\n";
    return kExitOk;
}

// Adds an active group under the Administrator's login. The empty name is refused before the
// password is asked; the id printed at the end is the one the server reports back through newId.
int ServerTool::GroupAdd(const std::vector<std::string>& words)
{
    CommandLine line;
    int exitCode = kExitOk;
    STarget target;
    if (!ParseTarget("group add", words, {kNaming, kPort, kAdminPasswordFile}, 2, line, target, exitCode))
        return exitCode;
    const std::string& name = line.Positional()[1];
    if (name.empty())
        return Usage("group add", "the group name is empty");

    std::shared_ptr<IServerEngine> engine;
    SessionId session = 0;
    SessionGuard guard(engine, session);
    if (!OpenAsAdministrator(line, target, engine, session))
        return kExitFailure;

    engine::GroupRecord group;
    group.name = name;
    group.active = true;
    unsigned newId = 0;
    DBERROR error;
    if (!engine->AddGroup(session, group, newId, error))
        return Failure("cannot add group \"" + name + "\"", error);
    m_out << "Added group \"" << Printable(name) << "\" (id " << newId << ").\n";
    return kExitOk;
}

// Shows the groups and then the users, each sorted by id. Both lists are read before the first
// line is printed, so a failed read leaves no half listing on the output.
int ServerTool::List(const std::vector<std::string>& words)
{
    CommandLine line;
    int exitCode = kExitOk;
    STarget target;
    if (!ParseTarget("ls", words, {kNaming, kPort}, 1, line, target, exitCode))
        return exitCode;

    std::shared_ptr<IServerEngine> engine;
    SessionId session = 0;
    SessionGuard guard(engine, session);
    // A null password makes OpenServer stop after opening the session, so the listing is read
    // without logging in and no password is asked.
    if (!OpenServer(target, nullptr, engine, session))
        return kExitFailure;

    DBERROR error;
    std::vector<engine::GroupRecord> groups;
    std::vector<engine::UserRecord> users;
    if (!engine->GetGroups(session, groups, error))
        return Failure("cannot read the groups", error);
    if (!engine->GetUsers(session, users, error))
        return Failure("cannot read the users", error);
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    std::sort(users.begin(), users.end(), [](const auto& a, const auto& b) { return a.id < b.id; });

    // Name and port are those the engine reports, not the words typed by the user.
    m_out << "Server \"" << Printable(engine->GetServerName()) << "\" on "
          << Printable(engine::NamingService::FolderName(target.namingService)) << ", port " << engine->GetPort()
          << "\n";
    m_out << "Groups (" << groups.size() << "):\n";
    for (const engine::GroupRecord& group : groups) {
        // The width applies to the id alone, since a stream resets it after the next value
        // written. Names go through Printable because they are data from the server.
        m_out << "  " << std::setw(5) << group.id << "  " << Printable(group.name)
              << (group.active ? "" : "  (inactive)") << "\n";
    }
    m_out << "Users (" << users.size() << "):\n";
    for (const engine::UserRecord& user : users) {
        m_out << "  " << std::setw(5) << user.id << "  " << Printable(user.name) << "  [" << Printable(user.groupName)
              << "]";
        if (!user.fullName.empty())
            m_out << "  " << Printable(user.fullName);
        m_out << (user.active ? "" : "  (inactive)") << "\n";
    }
    return kExitOk;
}

// Writes one line for each kind in the engine's table, in the table's order. The cast makes the
// stream print the number of the enumerator.
int ServerTool::Functions(const std::vector<std::string>& words)
{
    CommandLine line;
    int exitCode = kExitOk;
    if (!ParseWords("functions", words, {}, 0, line, exitCode))
        return exitCode;
    // The CR LF ending belongs to the file format the help describes, so it is spelled out and not
    // left to "\n".
    for (const engine::SEngineCallKind& kind : engine::EngineCallKinds())
        m_out << static_cast<std::uint32_t>(kind.kind) << '#' << kind.name << "\r\n";
    return kExitOk;
}

// Lists the naming services and asks each for its servers. A naming service that cannot be read
// ends the command with a failure; those before it have been printed by then.
int ServerTool::Servers(const std::vector<std::string>& words)
{
    CommandLine line;
    int exitCode = kExitOk;
    if (!ParseWords("servers", words, {}, 0, line, exitCode))
        return exitCode;

    DBERROR error;
    std::vector<std::string> namingServices;
    if (!engine::NamingDirectory::ListNamingServices(namingServices, error))
        return Failure("cannot list the naming services", error);
    // Having no naming service is a valid state and ends with success, unlike a failure to list
    // them.
    if (namingServices.empty()) {
        m_out << "No naming services.\n";
        return kExitOk;
    }
    for (const std::string& namingService : namingServices) {
        std::vector<engine::NamingDirectory::SServerEntry> servers;
        if (!engine::NamingDirectory::ListServers(namingService, servers, error))
            return Failure("cannot list the servers of \"" + namingService + "\"", error);
        m_out << Printable(namingService) << "\n";
        if (servers.empty())
            m_out << "  (no servers)\n";
        for (const auto& server : servers)
            m_out << "  " << Printable(server.name) << "  port " << server.port << "\n";
    }
    return kExitOk;
}

// Makes a server and fills it in stages that can be told apart after an interruption: passwords,
// removal of an unfinished predecessor, creation with a "filling" mark, content, then the
// "complete" mark. A failure before the server exists takes the new password file away again. A
// later failure keeps both the file and the server, since that server already has those passwords.
int ServerTool::Demo(const std::vector<std::string>& words)
{
    CommandLine line;
    STarget target;
    engine::ServerConnector::SCreateRequest request;
    int exitCode = kExitOk;
    const std::vector<CommandLine::SOption> allowed{kNaming,          kPort, kPasswordFile, kUsersPasswordFile,
                                                    kNewPasswordFile, kRedo, kSecond};
    // Parsed here on its own so that options that exclude each other are found before
    // PrepareCreate asks for a password; PrepareCreate then parses the same words again and fills
    // the target.
    if (!ParseWords("demo", words, allowed, 1, line, exitCode))
        return exitCode;
    const std::optional<std::string> newPasswordFile = line.Option(kNewPasswordFile.name);
    if (newPasswordFile && (line.Option(kPasswordFile.name) || line.Option(kUsersPasswordFile.name)))
        return Usage("demo", "--new-password-file makes the passwords; it takes no --password-file");
    if (newPasswordFile && newPasswordFile->empty())
        return Usage("demo", "--new-password-file needs a file name");

    std::map<std::string, std::string> passwords;
    // Lives outside the branch below because later steps remove the file if the server does not
    // come into being, and the last message names its path. It stays null when the passwords are
    // typed or read from files.
    std::unique_ptr<NewPasswordFile> passwordFile;
    if (newPasswordFile) {
        if (!PrepareCreate("demo", words, allowed, line, target, request, exitCode, false))
            return exitCode;
        request.administratorPassword = MakeRandomPassword();
        std::vector<std::pair<std::string, std::string>> lines{{"Administrator", request.administratorPassword}};
        for (const std::string& user : DemoServer::UserNames()) {
            // Each demo user gets a password of its own here, while the other branch gives the
            // same one to all of them. The map serves Fill in both cases, and lines holds the same
            // values for the file, with the Administrator first.
            passwords[user] = MakeRandomPassword();
            lines.emplace_back(user, passwords[user]);
        }
        passwordFile = std::make_unique<NewPasswordFile>(*newPasswordFile);
        std::string message;
        // Written before the server exists, so no password is ever lost.
        if (!passwordFile->Write(lines, message))
            return Failure(message);
    } else {
        if (!PrepareCreate("demo", words, allowed, line, target, request, exitCode))
            return exitCode;
        std::string message;
        std::string usersPassword;
        if (!m_passwords.Read(line.Option(kUsersPasswordFile.name), "Password of the demo users", true, usersPassword,
                              message))
            return Failure(message);
        for (const std::string& user : DemoServer::UserNames())
            passwords[user] = usersPassword;
    }

    // Runs after the passwords are settled, so a mistake there does not cost the user the
    // unfinished demo that --redo would remove.
    if (!ClearUnfinishedDemo(target, line.Has(kRedo.name), exitCode)) {
        if (passwordFile)
            passwordFile->Remove();
        return exitCode;
    }
    // The server carries the mark of an unfinished demo from before it is renamed into place,
    // so a demo stopped at any point after that can be made again.
    bool marked = false;
    engine::ServerConnector::SetCreationHook([&marked](const std::filesystem::path& staging) {
        // The hook gets the folder while the server is still being staged. It can only report
        // through marked, which is why the result is looked at after CreateServer returns.
        marked = DemoServer::WriteMark(staging, DemoServer::EMark::filling);
    });
    DBERROR error;
    const bool created = engine::ServerConnector::CreateServer(request, error);
    // Must follow CreateServer at once, on success and on failure: the hook refers to the local
    // variable marked, and left installed it would also run for any later creation in this
    // process.
    engine::ServerConnector::SetCreationHook({});
    if (!created) {
        if (passwordFile)
            passwordFile->Remove();
        return Failure("cannot create server \"" + target.server + "\"", error);
    }
    const std::string unfinished = "server \"" + target.server + "\" was created, but ";
    const std::string redoHint = "; \"qzserver demo " + target.server + " --redo\" makes it again";
    // This message goes without the hint at --redo, because ClearUnfinishedDemo accepts only a
    // server whose mark reads as filling and would refuse one without it.
    if (!marked)
        return Failure(unfinished + "its demo mark cannot be written");

    std::shared_ptr<IServerEngine> engine;
    SessionId session = 0;
    SessionGuard guard(engine, session);
    if (!OpenServer(target, &request.administratorPassword, engine, session))
        return kExitFailure;
    DemoServer::SSummary summary;
    std::string step;
    // Looks up the passwords by reference in the map above, which therefore has to outlive the
    // call of Fill.
    const auto passwordFor = [&passwords](const std::string& user) { return passwords[user]; };
    const DemoServer::EVariant variant =
        line.Has(kSecond.name) ? DemoServer::EVariant::second : DemoServer::EVariant::first;
    // If this fails the mark still says filling, which is what lets a later run with --redo
    // recognise the server and remove it. The step names the part that was under way.
    if (!DemoServer::Fill(*engine, session, passwordFor, summary, step, error, variant))
        return Failure(unfinished + "filling it failed while " + step + redoHint, error);
    std::filesystem::path folder;
    // The folder is looked up anew, because the path the hook received was that of the staging
    // folder before the rename. Writing this mark is the last change: until it succeeds the demo
    // counts as unfinished, even with all its content in place.
    if (!engine::NamingService::ResolveServer(target.namingService, target.server, folder, error) ||
        !DemoServer::WriteMark(folder, DemoServer::EMark::complete))
        return Failure(unfinished + "its completion cannot be marked" + redoHint);
    m_out << "Created demo server \"" << Printable(target.server) << "\" on "
          << Printable(engine::NamingService::FolderName(target.namingService)) << ", port " << target.port << ": "
          << summary.groups << " groups, " << summary.users << " users, " << summary.keywords << " keywords, "
          << summary.containers << " folders and projects, " << summary.files << " files, " << summary.journalEntries
          << " journal entries, " << summary.addonTemplates << " add-on templates, " << summary.addons << " add-ons, "
          << summary.vrStudioSetups << " VR studio setups.\n";
    if (passwordFile)
        m_out << "The passwords are in \"" << Printable(passwordFile->Path()) << "\".\n";
    return kExitOk;
}

// Adds generated files, generated journal entries or both to an existing server. All numbers are
// checked before the password is asked. The two parts run one after the other, so a failure in the
// journal part leaves the files already made in place.
int ServerTool::Synth(const std::vector<std::string>& words)
{
    CommandLine line;
    int exitCode = kExitOk;
    STarget target;
    if (!ParseTarget("synth", words, {kNaming, kPort, kAdminPasswordFile, kFiles, kPerFolder, kProject, kJournal}, 1,
                     line, target, exitCode))
        return exitCode;
    constexpr unsigned long kMaxFiles = 100000000ul;
    constexpr unsigned long kMaxEntries = 100000000ul;
    // A zero means that this part was not asked for. That is unambiguous because an explicit 0 is
    // refused below for both options.
    unsigned long files = 0;
    unsigned long entries = 0;
    const auto filesText = line.Option(kFiles.name);
    const auto journalText = line.Option(kJournal.name);
    if (!filesText && !journalText)
        return Usage("synth", "--files N or --journal N is needed");
    if (filesText && (!CommandLine::ParseUnsigned(*filesText, kMaxFiles, files) || files == 0))
        return Usage("synth", "--files must be a number from 1 to " + std::to_string(kMaxFiles) + ", not \"" +
                                  *filesText + "\"");
    if (journalText && (!CommandLine::ParseUnsigned(*journalText, kMaxEntries, entries) || entries == 0))
        return Usage("synth", "--journal must be a number from 1 to " + std::to_string(kMaxEntries) + ", not \"" +
                                  *journalText + "\"");
    // Unlike the two counts, 0 is allowed here and puts all files into one folder.
    unsigned long perFolder = 10000;
    if (const auto text = line.Option(kPerFolder.name);
        text && !CommandLine::ParseUnsigned(*text, kMaxFiles, perFolder))
        return Usage("synth", "--per-folder must be a number from 0 to " + std::to_string(kMaxFiles) + ", not \"" +
                                  *text + "\"");
    const std::string project = line.Option(kProject.name).value_or("Synthetic");
    if (project.empty())
        return Usage("synth", "the project name is empty");

    std::shared_ptr<IServerEngine> engine;
    SessionId session = 0;
    SessionGuard guard(engine, session);
    if (!OpenAsAdministrator(line, target, engine, session))
        return kExitFailure;

    // A progress line per tenth of the work.
    std::uint64_t nextReport = 0;
    // Makes a reporting function for a given noun. Both runs share nextReport, so it has to be set
    // anew before each of them. With 1000 files the first line comes at 100 and the next is due at
    // 200; with 5 files a tenth is 0 and the step becomes 1. The last state, where done equals
    // total, is left to the summary line.
    const auto progress = [&](const char* what) {
        return [this, &nextReport, what](std::uint64_t done, std::uint64_t total) {
            if (done >= nextReport && done < total) {
                m_out << "  " << done << " of " << total << " " << what << "\n" << std::flush;
                nextReport = done + std::max<std::uint64_t>(total / 10, 1);
            }
        };
    };
    DBERROR error;
    if (files != 0) {
        nextReport = files / 10;
        SyntheticTree::SResult result;
        // The result is filled as the work goes on, so the message can say how many files were
        // made before the failure.
        if (!SyntheticTree::Build(*engine, session, project, files, perFolder, progress("files"), result, error))
            return Failure("synth stopped after " + std::to_string(result.files) + " files", error);
        // A run too short to measure would divide by zero, so its rate is given as 0.
        const double rate = result.seconds > 0 ? static_cast<double>(result.files) / result.seconds : 0;
        m_out << "Created " << result.files << " files in " << result.folders << " folders of \"" << Printable(project)
              << "\" in " << std::fixed << std::setprecision(2) << result.seconds << " s (" << std::setprecision(0)
              << rate << " files/s).\n";
    }
    if (entries != 0) {
        // The server is local: the connector opens every server in this process.
        auto* embedded = engine::ServerConnector::EmbeddedOf(engine.get());
        // The journal generator works on the embedded engine itself and not on the IServerEngine
        // interface, so an engine of another kind is refused.
        if (embedded == nullptr)
            return Failure("synth --journal needs a server of this computer");
        nextReport = entries / 10;
        SyntheticJournal::SResult result;
        if (!SyntheticJournal::Build(*embedded, session, entries, CTimeVQZA::Now().GetTime(), progress("entries"),
                                     result, error))
            return Failure("synth stopped after " + std::to_string(result.entries) + " journal entries", error);
        const double rate = result.seconds > 0 ? static_cast<double>(result.entries) / result.seconds : 0;
        m_out << "Created " << result.entries << " journal entries in " << std::fixed << std::setprecision(2)
              << result.seconds << " s (" << std::setprecision(0) << rate << " entries/s).\n";
    }
    return kExitOk;
}

// Reads the applications and the whole journal, turns each row into a printable line, sorts the
// lines here and cuts them to the limit. The limit cannot be applied to the query, because the
// query asks for no order and its first N rows need not be the newest.
int ServerTool::Journal(const std::vector<std::string>& words)
{
    CommandLine line;
    int exitCode = kExitOk;
    STarget target;
    if (!ParseTarget("journal", words, {kNaming, kPort, kAdminPasswordFile, kLimit}, 1, line, target, exitCode))
        return exitCode;
    // Zero stands for no limit, so it is refused as a value of --limit.
    unsigned long limit = 0;
    if (const auto text = line.Option(kLimit.name);
        text && (!CommandLine::ParseUnsigned(*text, 100000000ul, limit) || limit == 0))
        return Usage("journal", "--limit must be a number from 1 to 100000000, not \"" + *text + "\"");

    std::shared_ptr<IServerEngine> engine;
    SessionId session = 0;
    SessionGuard guard(engine, session);
    if (!OpenAsAdministrator(line, target, engine, session))
        return kExitFailure;

    DBERROR error;
    engine::RqlResult applications;
    if (!engine->ExecuteRql(session,
                            "SELECT [sys_Application].[ApplicationID], [sys_Application].[Name] FROM "
                            "[sys_Application]",
                            applications, error))
        return Failure("cannot read the applications", error);
    // The engine's and the deploy agents' names unless the server names them itself.
    std::map<std::string, std::string> names{
        {CUUID(engine::EngineJournal::kServerApplicationId).ToString(), engine::EngineJournal::kServerApplicationName},
        {CUUID(engine::EngineJournal::kDeployApplicationId).ToString(), engine::EngineJournal::kDeployApplicationName}};
    for (const auto& row : applications.rows) {
        // A name the server gives replaces the built-in one for the same id. If that name is null,
        // an empty text takes its place, and the line then shows the application's UUID.
        if (row.values.size() == 2 && !row.values[0].IsNull())
            names[row.values[0].AsUuid().ToString()] = row.values[1].IsNull() ? "" : row.values[1].AsText();
    }
    engine::RqlResult rows;
    if (!engine->ExecuteRql(session,
                            "SELECT [sys_Journal].[Date], [sys_Journal].[ApplicationID], [sys_Journal].[AlertLevel], "
                            "[sys_Journal].[SystemID], [sys_Journal].[Data] FROM [sys_Journal]",
                            rows, error))
        return Failure("cannot read the journal", error);
    struct SLine
    {
        std::int64_t date = 0;
        std::string application;
        std::int64_t level = 0;
        std::string system;
        std::string text;
    };
    std::vector<SLine> lines;
    lines.reserve(rows.rows.size());
    for (const auto& row : rows.rows) {
        // Guards the fixed indexes below. A skipped row still counts in the total printed at the
        // end.
        if (row.values.size() != 5)
            continue;
        const auto& v = row.values;
        SLine entry;
        // Each value is tested for null before it is converted. A missing date becomes 0, which
        // prints as 1970-01-01 00:00:00 and sorts below later dates.
        entry.date = v[0].IsNull() ? 0 : v[0].AsTime().GetTime();
        const std::string application = v[1].IsNull() ? "" : v[1].AsUuid().ToString();
        const auto name = names.find(application);
        // Falls back to the UUID when the application is unknown or has an empty name, so the
        // column still tells the entries apart. An entry without an application id leaves it
        // empty.
        entry.application = name != names.end() && !name->second.empty() ? name->second : application;
        entry.level = v[2].IsNull() ? 0 : v[2].AsInt64();
        // Both a null value and a null UUID print as "-". The first test has to come first, since
        // the second one converts the value.
        entry.system = v[3].IsNull() || v[3].AsUuid().IsNull() ? "-" : v[3].AsUuid().ToString();
        entry.text = v[4].IsNull() ? "" : v[4].AsText();
        lines.push_back(std::move(entry));
    }
    // Newest first; of the entries of one second, the one read last (the one added last) first.
    std::reverse(lines.begin(), lines.end());
    // The sort has to be stable to keep the order the reversal set up. Entries read as A at second
    // 10, then B and C at second 12, are reversed to C, B, A and stay so: C and B tie, and C, read
    // last, remains in front. Without the reversal B would come before C.
    std::stable_sort(lines.begin(), lines.end(), [](const SLine& a, const SLine& b) { return a.date > b.date; });
    // Cutting must follow the sort, or the lines kept would not be the newest ones.
    if (limit != 0 && lines.size() > limit)
        lines.resize(limit);
    for (const SLine& entry : lines) {
        const auto seconds = static_cast<std::time_t>(entry.date);
        std::tm utc{};
        // Converts to UTC, as the help promises, so the output does not depend on the time zone of
        // the computer.
        gmtime_r(&seconds, &utc);
        m_out << std::put_time(&utc, "%Y-%m-%d %H:%M:%S") << "  " << Printable(entry.application) << "  " << entry.level
              << "  " << entry.system << "  " << Printable(entry.text) << "\n";
    }
    m_out << lines.size() << (lines.size() == 1 ? " entry" : " entries");
    // The total is added when lines were left out, as in "10 entries of 250."; a full listing ends
    // with the count alone.
    if (lines.size() < rows.rows.size())
        m_out << " of " << rows.rows.size();
    m_out << ".\n";
    return kExitOk;
}

// Runs the engine's integrity check as the Administrator. The faults go to the output, one a line,
// and their number goes to the error stream with a failing status, so a script can rely on the
// status and still collect the list.
int ServerTool::Check(const std::vector<std::string>& words)
{
    CommandLine line;
    int exitCode = kExitOk;
    STarget target;
    if (!ParseTarget("check", words, {kNaming, kPort, kAdminPasswordFile, kConfig}, 1, line, target, exitCode))
        return exitCode;
    // Comes before the server is opened, because a server kept in PostgreSQL needs its entry for
    // that.
    if (!InstallDatabaseEntries("check", line, {}, exitCode))
        return exitCode;
    std::shared_ptr<IServerEngine> engine;
    SessionId session = 0;
    SessionGuard guard(engine, session);
    if (!OpenAsAdministrator(line, target, engine, session))
        return kExitFailure;
    DBERROR error;
    std::vector<std::string> faults;
    // False means that the check itself could not be carried out. A check that ran and found
    // something returns true with faults filled, and is turned into a failure below.
    if (!engine->CheckIntegrity(session, faults, error))
        return Failure("cannot check the server", error);
    for (const std::string& fault : faults)
        m_out << Printable(fault) << "\n";
    if (!faults.empty())
        return Failure(std::to_string(faults.size()) + " faults found in \"" + target.server + "\"");
    m_out << "Server \"" << Printable(target.server) << "\" is sound.\n";
    return kExitOk;
}

// Decides whether Demo may go on to create the server. No server of that name: go on, with or
// without --redo. An unfinished demo: removed with --redo, refused with a hint without it. Any
// other server: refused with --redo, while without it the method returns true and leaves the taken
// name to CreateServer. When it returns false, exitCode is set and the message printed.
bool ServerTool::ClearUnfinishedDemo(const STarget& target, bool redo, int& exitCode)
{
    std::filesystem::path folder;
    DBERROR error;
    const bool exists = engine::NamingService::ResolveServer(target.namingService, target.server, folder, error);
    // The mark is read only when the server was found, since folder is not known otherwise.
    const bool unfinished = exists && DemoServer::ReadMark(folder) == DemoServer::EMark::filling;
    // This test protects finished demos and ordinary servers: --redo must never lead to the
    // removal below unless the mark says that the filling did not finish.
    if (redo && exists && !unfinished) {
        exitCode =
            Failure("server \"" + target.server + "\" is no unfinished demo; --redo makes only such a one again");
        return false;
    }
    if (!unfinished)
        return true;
    if (!redo) {
        exitCode = Failure("server \"" + target.server + "\" is a demo whose filling did not finish; \"qzserver demo " +
                           target.server + " --redo\" makes it again");
        return false;
    }
    if (!engine::ServerConnector::RemoveServer(target.namingService, target.server, error)) {
        exitCode = Failure("cannot remove the unfinished demo \"" + target.server + "\"", error);
        return false;
    }
    m_out << "Removed the unfinished demo \"" << Printable(target.server) << "\".\n";
    return true;
}

// Checks both names and the target's naming service, then leaves the whole copy to
// ServerConnector. No session is opened here and no password is asked.
int ServerTool::Copy(const std::vector<std::string>& words)
{
    CommandLine line;
    int exitCode = kExitOk;
    STarget source;
    if (!ParseTarget("copy", words, {kNaming, kPort, kTargetNaming, kConfig}, 2, line, source, exitCode))
        return exitCode;
    engine::ServerConnector::SCopyRequest request;
    request.namingService = source.namingService;
    request.sourceName = source.server;
    request.sourcePort = source.port;
    request.targetName = line.Positional()[1];
    // Without --target-naming the copy is made beside its source, in the same naming service.
    request.targetNamingService = line.Option(kTargetNaming.name).value_or(source.namingService);
    // ReadTarget has checked the source's naming service; the target's comes from another option
    // and needs the same test here.
    if (!engine::NamingService::IsValidName(engine::NamingService::FolderName(request.targetNamingService)))
        return Usage("copy", "\"" + request.targetNamingService + "\" is no valid naming-service host");
    if (const std::string problem = engine::NameRules::Problem(request.targetName, engine::NameRules::EKind::server);
        !problem.empty())
        return Usage("copy", "\"" + request.targetName + "\" is no valid server name: " + problem);
    if (!InstallDatabaseEntries("copy", line, {}, exitCode))
        return exitCode;
    DBERROR error;
    if (!engine::ServerConnector::CopyServer(request, error))
        return Failure("cannot copy server \"" + source.server + "\" to \"" + request.targetName + "\"", error);
    // Prints the source's port because the target takes it over; the command has no option for
    // another one.
    m_out << "Copied server \"" << Printable(source.server) << "\" to \"" << Printable(request.targetName) << "\" on "
          << Printable(engine::NamingService::FolderName(request.targetNamingService)) << ", port " << source.port
          << ".\n";
    return kExitOk;
}

// Removes a server through ServerConnector without opening it, which is why it also works on one
// that no longer opens. No password is asked, so --yes is the one confirmation. The command takes
// no --port: the server is found by naming service and name.
int ServerTool::Remove(const std::vector<std::string>& words)
{
    CommandLine line;
    int exitCode = kExitOk;
    STarget target;
    if (!ParseTarget("remove", words, {kNaming, kYes, kConfig}, 1, line, target, exitCode))
        return exitCode;
    if (!line.Has(kYes.name))
        return Usage("remove", "removing server \"" + target.server + "\" cannot be undone; give --yes to confirm");
    // Must precede the removal, which needs the entry to reach the schema of a server kept in
    // PostgreSQL.
    if (!InstallDatabaseEntries("remove", line, {}, exitCode))
        return exitCode;
    DBERROR error;
    if (!engine::ServerConnector::RemoveServer(target.namingService, target.server, error))
        return Failure("cannot remove server \"" + target.server + "\"", error);
    m_out << "Removed server \"" << Printable(target.server) << "\" from "
          << Printable(engine::NamingService::FolderName(target.namingService)) << ".\n";
    return kExitOk;
}

// Looks up the path, then has the engine delete the object and its content. Single objects may
// fail without ending the run, so there are two kinds of failure: the call itself stopping, and
// objects left over after it went through.
int ServerTool::Delete(const std::vector<std::string>& words)
{
    CommandLine line;
    int exitCode = kExitOk;
    STarget target;
    if (!ParseTarget("delete", words, {kNaming, kPort, kAdminPasswordFile}, 2, line, target, exitCode))
        return exitCode;
    const std::string& path = line.Positional()[1];
    // The length test also refuses "/" by itself, so the top level as a whole cannot be given for
    // deletion.
    if (path.size() < 2 || path.front() != '/')
        return Usage("delete", "the path names a project or folder from the top level, such as \"/Synthetic\", not \"" +
                                   path + "\"");

    std::shared_ptr<IServerEngine> engine;
    SessionId session = 0;
    SessionGuard guard(engine, session);
    if (!OpenAsAdministrator(line, target, engine, session))
        return kExitFailure;
    DBERROR error;
    CUUID uuid;
    bool found = false;
    // Mask 3: folders and projects only.
    if (!engine->ResolvePath(session, path, 3, uuid, found, error))
        return Failure("cannot look up \"" + path + "\"", error);
    // A path that leads nowhere is not an error of the lookup, so found has to be tested apart
    // from the return value.
    if (!found || uuid.IsNull())
        return Failure("there is no project or folder \"" + path + "\" on server \"" + target.server + "\"");
    std::vector<IServerEngine::DeleteFailure> failures;
    int deleted = 0;
    if (!engine->DeleteItems(
            session, {uuid}, [] { return true; }, failures, deleted, error))
        return Failure("deleting \"" + path + "\" stopped after " + std::to_string(deleted) + " objects", error);
    m_out << "Deleted " << deleted << " objects of \"" << Printable(path) << "\".\n";
    // Failure is called for its message alone; its status is dropped here, and the line after the
    // loop returns one for all of them.
    for (const IServerEngine::DeleteFailure& failure : failures)
        Failure("not deleted: \"" + failure.path + "\"", failure.error);
    if (!failures.empty())
        return Failure(std::to_string(failures.size()) + " objects of \"" + path + "\" were not deleted");
    return kExitOk;
}

// Hands a local folder to LocalImport and reports what it did. An entry that fails does not end
// the import: it is reported at once, counted, and makes the command fail at the end, while what
// was imported stays on the server.
int ServerTool::Import(const std::vector<std::string>& words)
{
    CommandLine line;
    int exitCode = kExitOk;
    STarget target;
    if (!ParseTarget("import", words, {kNaming, kPort, kAdminPasswordFile, kInto}, 2, line, target, exitCode))
        return exitCode;
    const std::string& local = line.Positional()[1];
    if (local.empty())
        return Usage("import", "the local folder is empty");
    const std::string into = line.Option(kInto.name).value_or("");
    // Has is asked as well, because an empty --into gives the same empty text as leaving the
    // option out. Given but empty, it is refused instead of being taken as the top level.
    if (line.Has(kInto.name) && (into.empty() || into.front() != '/'))
        return Usage("import", "--into needs a path from the top level, such as \"/data\", not \"" + into + "\"");

    std::shared_ptr<IServerEngine> engine;
    SessionId session = 0;
    SessionGuard guard(engine, session);
    if (!OpenAsAdministrator(line, target, engine, session))
        return kExitFailure;

    // A progress line per tenth of the files, or per kProgressFiles files if that comes first.
    std::uint64_t nextReport = 0;
    const auto progress = [&](std::uint64_t done, std::uint64_t total) {
        // Seven files make a tenth of 0, which is raised to 1 so that the next report always lies
        // ahead. The upper bound keeps large imports from going silent for too long.
        const std::uint64_t step = std::clamp<std::uint64_t>(total / 10, 1, LocalImport::kProgressFiles);
        // The total is known only when the first call comes in, so the first threshold is set here
        // and not before the run.
        if (nextReport == 0)
            nextReport = step;
        if (done >= nextReport && done < total) {
            m_out << "  " << done << " of " << total << " files\n" << std::flush;
            nextReport = done + step;
        }
    };
    LocalImport import(
        *engine, session, [&](const std::string& problem) { Failure("import: " + problem); }, progress);
    LocalImport::SResult result;
    std::string message;
    // False means that the import as a whole could not be done. Failures of single entries are in
    // result.failed and are handled at the end.
    if (!import.Run(local, into, result, message))
        return Failure("import: " + message);

    m_out << "Imported " << result.files << " files (" << result.bytes << " bytes) in " << result.folders
          << " folders into \"" << Printable(result.serverPath) << "\".\n";
    if (result.symbolicLinks != 0)
        m_out << "Skipped " << result.symbolicLinks << " symbolic links.\n";
    if (result.otherSkipped != 0)
        m_out << "Skipped " << result.otherSkipped << " entries that are neither files nor folders.\n";
    if (result.unknownType != 0) {
        m_out << "skipped " << result.unknownType << " files of unknown type: ";
        for (std::size_t i = 0; i < result.unknownNames.size(); ++i)
            m_out << (i == 0 ? "" : ", ") << Printable(result.unknownNames[i]);
        // The list of names may hold fewer than were counted; the dots show that there are more.
        m_out << (result.unknownType > result.unknownNames.size() ? ", ...\n" : "\n");
    }
    if (result.failed != 0) {
        m_err << "qzserver: import: " << result.failed << " entries failed; what was imported is kept\n";
        return kExitFailure;
    }
    return kExitOk;
}

// Parses the words of a command. False means that the command is over, not that it failed: for
// --help the text is printed and exitCode is kExitOk, and for bad words it is the usage status.
// Callers therefore return exitCode as it stands.
bool ServerTool::ParseWords(const std::string& command, const std::vector<std::string>& words,
                            const std::vector<CommandLine::SOption>& allowed, std::size_t positional, CommandLine& line,
                            int& exitCode)
{
    std::string message;
    if (!line.Parse(words, allowed, positional, message)) {
        exitCode = Usage(command, message);
        return false;
    }
    if (line.WantsHelp()) {
        PrintHelp(m_out);
        exitCode = kExitOk;
        return false;
    }
    return true;
}

// Parsing has to succeed before the target is read: ReadTarget takes the first positional word
// without testing that there is one, and a call for help may come without any. The && keeps that
// order.
bool ServerTool::ParseTarget(const std::string& command, const std::vector<std::string>& words,
                             const std::vector<CommandLine::SOption>& allowed, std::size_t positional,
                             CommandLine& line, STarget& target, int& exitCode)
{
    return ParseWords(command, words, allowed, positional, line, exitCode) && ReadTarget(line, target, exitCode);
}

// Fills the target from the first positional word, --naming and --port, with defaults for the two
// options. It does not know the command, so its messages carry no command name. The server name is
// taken as it is; PrepareCreate checks it against the naming rules where a server is to be made.
bool ServerTool::ReadTarget(const CommandLine& line, STarget& target, int& exitCode)
{
    target.server = line.Positional().front();
    target.namingService = line.Option(kNaming.name).value_or(std::string(engine::NamingService::kDefaultName));
    // The test is made on the folder name derived from the host, the form in which the other
    // commands print a naming service, and not on the typed text.
    if (!engine::NamingService::IsValidName(engine::NamingService::FolderName(target.namingService))) {
        exitCode = Usage({}, "\"" + target.namingService + "\" is no valid naming-service host");
        return false;
    }
    target.port = engine::NamingService::kDefaultPort;
    if (const auto port = line.Option(kPort.name)) {
        unsigned long value = 0;
        // The parser enforces the upper bound, which makes the cast to 16 bits below lossless; 0
        // parses as a number and has to be refused apart.
        if (!CommandLine::ParseUnsigned(*port, 65535, value) || value == 0) {
            exitCode = Usage({}, "the port must be a number from 1 to 65535, not \"" + *port + "\"");
            return false;
        }
        target.port = static_cast<std::uint16_t>(value);
    }
    return true;
}

// Reads the Administrator's password and opens the server with it, for commands that need no
// second password. Having no exitCode, it prints its message and returns false, and the callers
// answer with kExitFailure.
bool ServerTool::OpenAsAdministrator(const CommandLine& line, const STarget& target,
                                     std::shared_ptr<IServerEngine>& engine, SessionId& session)
{
    std::string message;
    std::string administratorPassword;
    if (!m_passwords.Read(line.Option(kAdminPasswordFile.name), kAdministratorPrompt, false, administratorPassword,
                          message)) {
        Failure(message);
        return false;
    }
    return OpenServer(target, &administratorPassword, engine, session);
}

// Connects, opens a session and, if a password is given, logs in as the Administrator. It cleans
// up nothing when it fails: engine and session may already be set by then, so the caller must have
// its SessionGuard in place before the call.
bool ServerTool::OpenServer(const STarget& target, const std::string* administratorPassword,
                            std::shared_ptr<IServerEngine>& engine, SessionId& session)
{
    DBERROR error;
    if (!engine::ServerConnector::Connect(target.namingService, target.server, target.port, engine, error)) {
        // Tells a missing naming service from a missing server, so the user knows which of the two
        // names to correct. Other connection errors get the second message too, with the engine's
        // own description behind it.
        if (error.GetCode() == EngineError::errNamingServiceUnreachable)
            Failure("there is no naming service \"" + target.namingService + "\"", error);
        else
            Failure("there is no server \"" + target.server + "\" on port " + std::to_string(target.port), error);
        return false;
    }
    engine::SessionOpenRequest request;
    request.appName = "qzserver";
    // The session comes first because Login works on an open session.
    if (!engine->OpenSession(request, session, error)) {
        Failure("cannot open a session on \"" + target.server + "\"", error);
        return false;
    }
    if (!administratorPassword)
        return true;
    engine::UserRecord user;
    if (!engine->Login(session, engine::EmbeddedServerEngine::kAdministratorId, *administratorPassword, user, error)) {
        // The code alone is not enough, as a login may be refused for several reasons. The detail
        // singles out the wrong password; the rest get the general message.
        if (error.GetCode() == EngineError::errCantLogin && error.GetDetail() == EngineError::LoginWrongPassword())
            Failure("the Administrator's password is wrong", error);
        else
            Failure("cannot log in as the Administrator", error);
        return false;
    }
    return true;
}

// Reports bad arguments and returns the usage status, so that a caller can write "return
// Usage(...)". An empty command leaves out the command's name. The message may quote what the user
// typed, so it goes through Printable.
int ServerTool::Usage(const std::string& command, const std::string& message)
{
    m_err << "qzserver: " << (command.empty() ? "" : command + ": ") << Printable(message) << "\n"
          << "Try \"qzserver --help\".\n";
    return kExitUsage;
}

// Prints a problem and returns the failure status. Some callers use it for the message alone and
// go on, as Import does for each entry that fails.
int ServerTool::Failure(const std::string& message)
{
    m_err << "qzserver: " << Printable(message) << "\n";
    return kExitFailure;
}

// Adds the engine's description of the error. That text passes through Printable as well, since it
// can carry names from the server.
int ServerTool::Failure(const std::string& message, const DBERROR& error)
{
    m_err << "qzserver: " << Printable(message) << ": " << Printable(Describe(error)) << "\n";
    return kExitFailure;
}

} // namespace kez::qzserver
