#pragma once

// The stand-in import engine's state and its answers to the command texts (text + NUL
// each way; ids and words in base/import2x/ImportEngineWire.h):
//
//   MAIN VERSION                                  "1 <version>"
//   1 INIT_IMPORT "<font log>"                    "1"; the path is kept, nothing written there
//   2 MAIN*DATABASE CONNECT "<user>:<stored>" <server> <host> <port>
//                                                 logs in through the client library with the
//                                                 password of the stored form (the peer
//                                                 schedule); "2", or "2 <code>": 500 server not
//                                                 found, 507 no user name, 508 log-in failed
//   3 DB_PATH SET <folder>                        "3"; the folder made in the server when missing
//   4 ANALYZE_2X "<path>" <references>            the listing of ImportAnalysis.h
//   5 IMPORT_2X "<path>" <overwrite> <lower> <references>
//                                                 the object written below the target folder as
//                                                 <folder>/<type folder>/<path inside it>;
//                                                 "5 0 <uuid>", or "5 <code>[ <detail>]"
//   6 MAIN*DATABASE DISCONNECT                    "6"; logged out
//   7 EXIT                                        "7"; the engine ends after the answer
//
// A command that is not carried out at all (unknown, or a target folder that cannot be made)
// is answered with the id kez::import2x::kIdNotCarriedOut and the reason, which the console's
// check of the answer's id turns into a failure. One thread only.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/utilities/PasswordScrambler.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kez::qzpeer {

struct SImportCommand
{
    std::string keyword;            // a fault keyword (ImportFaultRules.h); empty for an unknown command
    int id = 0;                     // the id its answer carries
    std::string path;               // the quoted field, without the quotes; empty when there is none
    bool quoted = false;            // whether the quoted field was there
    std::vector<std::string> words; // after the quoted field, or every argument without one
    std::string arguments;          // everything after the command word
};

class CImportEngineState
{
public:
    using Note = std::function<void(const std::string&)>;

    // note receives lines for the log (never a password).
    CImportEngineState(PasswordScrambler::Schedule schedule, Note note);
    ~CImportEngineState();
    CImportEngineState(const CImportEngineState&) = delete;
    CImportEngineState& operator=(const CImportEngineState&) = delete;

    static SImportCommand Parse(const std::string& text);
    // The command with the credential of MAIN*DATABASE CONNECT replaced by "***".
    static std::string Redacted(const std::string& text);

    // The answer, without its NUL; exit is set for EXIT.
    std::string Answer(const SImportCommand& command, bool& exit);

    // The answer a fault rule's code gives: "<id> <code>", ANALYZE's with its line end.
    static std::string CodeAnswer(const SImportCommand& command, long code);

    // Logs out when logged in.
    void Disconnect();

private:
    std::string Connect(const SImportCommand& command);
    std::string SetTarget(const SImportCommand& command);
    std::string Import(const SImportCommand& command);
    bool LoggedIn() const;
    // The folder with this path below the top level, made where missing; null with the reason.
    CUUID Folder(const std::vector<std::string>& segments, std::string& problem);

    const PasswordScrambler::Schedule m_schedule;
    const Note m_note;
    std::unique_ptr<CKezDbI> m_db;
    std::string m_fontLog;
    std::vector<std::string> m_target;
    std::map<std::string, CUUID> m_folders;
};

} // namespace kez::qzpeer
