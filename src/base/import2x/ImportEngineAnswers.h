#pragma once

// The console's side of the import engine's text protocol without any connection: the command
// texts it sends and the reading of the engine's answers. Answers are outside input: every
// reader is defensive, reads nothing past the text it is given and allocates in proportion
// to that text only.

#include "base/import2x/ImportRecords.h"

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

namespace kez::import2x {

// A text that can stand between double quotes of a command: no '"', CR, LF or NUL.
bool IsSendableText(const std::string& text);
bool IsSendablePath(const std::wstring& path);
// A file name an engine answered that may be handled further: sendable, absolute ('/' first)
// and without "." or ".." segments ('/' and '\' both separate segments).
bool IsSafeEngineName(const std::wstring& name);

// The command texts, each starting with its id; none when a field cannot be carried.
// "1 INIT_IMPORT \"<log>\""
std::optional<std::string> BuildInitImportCommand(const std::wstring& fontRefLog);
// "2 MAIN*DATABASE CONNECT \"<user>:<credential>\" <server> <host> <port>": the credential is
// the peer's stored form of the password. Server and host go unquoted and so must hold no
// blank either; none of the fields may be empty.
std::optional<std::string> BuildConnectCommand(const std::wstring& user, const std::string& credential,
                                               const std::wstring& server, const std::wstring& host, unsigned int port);
// "3 DB_PATH SET <folder>": unquoted, the folder is the rest of the command; not empty and
// neither beginning nor ending with a blank.
std::optional<std::string> BuildDbPathSetCommand(const std::wstring& folder);
// "4 ANALYZE_2X \"<path>\" <external references 0|1>"
std::optional<std::string> BuildAnalyzeCommand(const std::wstring& path, bool externalReferences);
// "5 IMPORT_2X \"<path>\" <overwrite> <lower case> <external references>", each 0 or 1.
std::optional<std::string> BuildImportCommand(const std::wstring& path, bool overwrite, bool lowerCase,
                                              bool externalReferences);
std::string BuildDisconnectCommand();
std::string BuildExitCommand();

// A command text fit for a log: the credential of a connect command becomes "***" (the user
// name stays); any other text comes back unchanged.
std::string RedactCommand(const std::string& command);

// One reference line of an analysis answer that names a file the engine found.
struct SAnalysisReference
{
    std::wstring name;
    std::int32_t level = 0;
    std::uint32_t size = 0;
    EImportFileType type = eImportFileTypeUnknown;
};

// What an ANALYZE_2X answer tells.
struct SAnalysisAnswer
{
    // The job's new result (-12, 1 or 2); none leaves the job's result as it is.
    std::optional<std::int32_t> result;
    std::vector<SAnalysisReference> references;
    std::list<std::wstring> missing;
    // Names that failed IsSafeEngineName; they are among the missing too.
    std::vector<std::wstring> unsafeNames;
    // Why the answer could not be read (result 2 then); empty when it was read.
    std::string fault;
};

// The largest level a reference may have; a higher one makes the answer unreadable.
inline constexpr std::int32_t kMaxReferenceLevel = 255;

// "4 N\n" and N lines "name|level|size|type\n" (a level -1 line: "name|-1" and anything
// after). A negative N gives -12 for -12, else 2. A broken line, or fewer lines than N,
// makes the whole answer unreadable: result 2 and nothing handed on. Lines beyond N are not
// read.
SAnalysisAnswer ReadAnalysisAnswer(const std::string& answer);

// What an IMPORT_2X answer tells.
struct SImportAnswer
{
    std::int32_t received = g_iImportUnreadableAnswer;
    std::int32_t result = g_iImportUnreadableAnswer;
    // The object's UUID with result 0, the engine's detail with -26, -25 and -20.
    std::wstring text;
    // Why the answer could not be read (result 96 then); empty otherwise.
    std::string fault;
};

// "5 <code>[ <text>]\n". An answer that does not start with "5 " or whose code is no
// number gives 96; a success whose UUID does not read as one gives 96 with received 0.
SImportAnswer ReadImportAnswer(const std::string& answer);

// The log-in answer: 0 for success ("2" and trailing blanks), the refusal 500 to 513, or
// kConnectAnswerInvalid for anything else.
inline constexpr std::int32_t kConnectAnswerInvalid = 22;
std::int32_t ReadConnectAnswer(const std::string& answer);

// The version text of a "MAIN VERSION" answer: from its first decimal digit on, after the
// id "1 " when the answer starts with it; empty without a digit.
std::string ReadVersionText(const std::string& answer);

} // namespace kez::import2x
