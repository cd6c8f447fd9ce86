/*
 * Turns command texts into answers and carries the commands out against the file system and the
 * database. Parse splits a text into keyword, path and words, and Answer hands it to the method
 * for that keyword. The session, the target folder and a cache of folder ids live on between
 * commands, so the order matters: DB_PATH needs an earlier successful CONNECT, and IMPORT needs
 * both. ANALYZE reads files alone and works without a session. Failures come back as answer texts,
 * with details passed to the note callback or added to the answer.
 */
#include "ImportEngineState.h"

#include "AsciiLower.h"
#include "ImportAnalysis.h"
#include "ImportEngineVersion.h"
#include "base/import2x/ImportEngineWire.h"
#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/engineapi/ContentUnits.h"
#include "base/platform/engineapi/ObjectRecord.h"
#include "base/platform/kezdbi/FilePoolNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <sstream>

namespace kez::qzpeer {

namespace fs = std::filesystem;
namespace wire = kez::import2x;

namespace {

// Import answers of ours.
constexpr int kImported = 0;
constexpr int kFileNotOpened = -11;
constexpr int kInvalidName = -12;
constexpr int kNoDatabase = -16;
constexpr int kUnknownType = -17;
// This code and kReferenceMissing are sent with a detail text behind them, the other failure codes
// stand alone.
constexpr int kCannotWrite = -25;
constexpr int kReferenceMissing = -26;
// Log-in refusals (the console's table).
constexpr int kServerInvalid = 500;
constexpr int kNameIsNull = 507;

// Splits at any run of white space, tabs and line ends included, so no word is empty.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// Leaves out empty parts: "/a//b/" gives a and b, while "" and "/" give nothing.
std::vector<std::string> Segments(const std::string& path)
{
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start)
            segments.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

// A detail on one line of an answer.
std::string OneLine(std::string text)
{
    // The casts matter: where char is signed, the bytes of a multi-byte UTF-8 character are
    // negative and would count as below 0x20, and the text would lose them.
    std::replace_if(
        text.begin(), text.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F; }, ' ');
    return text;
}

// Builds "<id> <code>" and, when there is a text, a blank and the text: code -25 with "x" gives
// "<id> -25 x".
std::string CodeText(int id, int code, const std::string& text = {})
{
    return std::to_string(id) + " " + std::to_string(code) + (text.empty() ? "" : " " + text);
}

// Starts with an id of its own instead of the command's, so a client can tell this answer from a
// usual one by the first number.
std::string NotCarriedOut(const std::string& reason)
{
    return std::to_string(wire::kIdNotCarriedOut) + " " + reason;
}

// Any unsigned number counts, and all but 0 mean true, so "2" is true. An empty text, "-1" or "1x"
// is refused and leaves flag unchanged.
bool ParseFlag(const std::string& text, bool& flag)
{
    unsigned value = 0;
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || code != std::errc() || end != text.data() + text.size())
        return false;
    flag = value != 0;
    return true;
}

// Links the text on the wire to the short keyword that Answer and the fault rules go by, and to
// the id that starts the answer.
struct SWord
{
    const char* word;
    const char* keyword;
    int id;
};

// Parse takes the first entry that fits, so a word that continues another one after a blank would
// have to stand before it. VERSION is missing because Parse recognises it by itself.
constexpr SWord kWords[] = {
    {wire::kWordInitImport, "INIT", wire::kIdInitImport},
    {wire::kWordConnect, "CONNECT", wire::kIdConnect},
    {wire::kWordDbPathSet, "DB_PATH", wire::kIdDbPathSet},
    {wire::kWordAnalyze, "ANALYZE", wire::kIdAnalyze},
    {wire::kWordImport, "IMPORT", wire::kIdImport},
    {wire::kWordDisconnect, "DISCONNECT", wire::kIdDisconnect},
    {wire::kWordExit, "EXIT", wire::kIdExit},
};

// Reads the bytes of a file for the client library; the descriptor is closed with the object.
class CFileContent
{
public:
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe. A failed
    // open leaves -1, so callers ask IsOpen before they read.
    explicit CFileContent(const fs::path& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~CFileContent()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    CFileContent(const CFileContent&) = delete;
    CFileContent& operator=(const CFileContent&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // Seconds since the epoch, or 0 when the file's data cannot be had. Asking the descriptor
    // instead of the path ties the time to the very file that is read.
    std::int64_t Modified() const
    {
        struct stat info
        {
        };
        return ::fstat(m_fd, &info) == 0 ? static_cast<std::int64_t>(info.st_mtime) : 0;
    }
    kez::engine::ContentReader Reader()
    {
        // The reader uses this object's descriptor, so the object must outlive it. All readers of
        // one object share one file position: a second one would go on where the first stopped.
        // The result is the number of bytes, 0 at the end and -1 on an error; an interrupted read
        // is repeated.
        return [this](void* buffer, std::size_t size) -> long {
            for (;;) {
                const ssize_t got = ::read(m_fd, buffer, size);
                if (got >= 0 || errno != EINTR)
                    return static_cast<long>(got);
            }
        };
    }

private:
    int m_fd;
};

} // namespace

CImportEngineState::CImportEngineState(PasswordScrambler::Schedule schedule, Note note)
    : m_schedule(schedule), m_note(std::move(note))
{
}

// May call m_note, so whatever that callback uses has to be alive until this object is gone.
CImportEngineState::~CImportEngineState()
{
    Disconnect();
}

// Returns an empty keyword for a text it does not recognise. Apart from VERSION, which also goes
// without a number, a command must start with digits and a blank. That number is checked but not
// kept: the id in the answer comes from the table.
SImportCommand CImportEngineState::Parse(const std::string& text)
{
    SImportCommand command;
    const std::vector<std::string> all = Words(text);
    if (all == std::vector<std::string>{"MAIN", "VERSION"} ||
        (all.size() == 3 && all[1] == "MAIN" && all[2] == "VERSION")) {
        command.keyword = "VERSION";
        command.id = wire::kIdVersion;
        return command;
    }
    const std::size_t blank = text.find(' ');
    if (blank == std::string::npos || blank == 0 ||
        !std::all_of(text.begin(), text.begin() + static_cast<long>(blank),
                     [](unsigned char c) { return std::isdigit(c) != 0; }))
        return command;
    const std::string rest = text.substr(blank + 1);
    for (const SWord& word : kWords) {
        const std::string name = word.word;
        // The word must be the whole rest or be followed by a blank, so a longer word that merely
        // begins the same way does not match.
        if (rest != name && rest.rfind(name + " ", 0) != 0)
            continue;
        command.keyword = word.keyword;
        command.id = word.id;
        command.arguments = rest.size() > name.size() ? rest.substr(name.size() + 1) : std::string();
        const std::string& arguments = command.arguments;
        const std::size_t open = arguments.find_first_not_of(' ');
        // The last quote closes the path, so blanks and even quotes inside stay part of it. From
        // "/a b.vorn" in quotes followed by 1 0 1 come the path /a b.vorn and the words 1, 0 and
        // 1. With a single quote in the text quoted stays false.
        const std::size_t close = arguments.rfind('"');
        if (open != std::string::npos && arguments[open] == '"' && close > open) {
            command.quoted = true;
            command.path = arguments.substr(open + 1, close - open - 1);
            command.words = Words(arguments.substr(close + 1));
        } else {
            command.words = Words(arguments);
        }
        return command;
    }
    return command;
}

// Replaces what stands between the first colon and the end of the first field after the CONNECT
// word: "anna:abc" in quotes becomes "anna:***", and the fields behind it stay readable. Texts
// without that word come back unchanged.
std::string CImportEngineState::Redacted(const std::string& text)
{
    const std::string marker = std::string(wire::kWordConnect) + " ";
    const std::size_t at = text.find(marker);
    if (at == std::string::npos)
        return text;
    const std::size_t field = text.find_first_not_of(' ', at + marker.size());
    if (field == std::string::npos)
        return text;
    const bool quoted = text[field] == '"';
    const std::size_t end = std::min(text.find(quoted ? '"' : ' ', field + 1), text.size());
    // A colon at or behind the field's end belongs to a later field, so there is nothing to
    // replace.
    const std::size_t colon = text.find(':', field);
    if (colon == std::string::npos || colon >= end)
        return text;
    return text.substr(0, colon + 1) + "***" + text.substr(end);
}

// The ANALYZE answer is a listing whose first line holds the count, so a bare code needs the line
// end as well: "4 -12" and a newline.
std::string CImportEngineState::CodeAnswer(const SImportCommand& command, long code)
{
    std::string answer = std::to_string(command.id) + " " + std::to_string(code);
    if (command.keyword == "ANALYZE")
        answer += "\n";
    return answer;
}

std::string CImportEngineState::Answer(const SImportCommand& command, bool& exit)
{
    exit = false;
    const std::string& keyword = command.keyword;
    if (keyword == "VERSION")
        return std::to_string(wire::kIdVersion) + " " + kImportEngineVersion;
    if (keyword == "INIT") {
        m_fontLog = command.path;
        return std::to_string(wire::kIdInitImport);
    }
    if (keyword == "CONNECT")
        return Connect(command);
    if (keyword == "DB_PATH")
        return SetTarget(command);
    if (keyword == "ANALYZE") {
        bool references = false;
        // A missing quote, a wrong number of words or a bad flag is answered with the count for an
        // invalid name, in the usual form of the listing.
        if (!command.quoted || command.words.size() != 1 || !ParseFlag(command.words[0], references))
            return CodeAnswer(command, wire::kCountInvalidName);
        std::string note;
        std::string answer = AnalysisAnswer(command.path, references, &note);
        if (!note.empty())
            m_note("analysis of \"" + command.path + "\": " + note);
        return answer;
    }
    if (keyword == "IMPORT")
        return Import(command);
    if (keyword == "DISCONNECT") {
        Disconnect();
        return std::to_string(wire::kIdDisconnect);
    }
    if (keyword == "EXIT") {
        exit = true;
        return std::to_string(wire::kIdExit);
    }
    // Texts that Parse could not place arrive here with an empty keyword.
    return NotCarriedOut("unknown command");
}

bool CImportEngineState::LoggedIn() const
{
    return m_db && m_db->IsValid();
}

// Without a session it does nothing, so it may be called again at will. The cached ids belong to
// the database being left and must go with it. m_target stays: it is a path of names, and Import
// looks its folders up again after the next log-in.
void CImportEngineState::Disconnect()
{
    if (!m_db)
        return;
    m_db->Logout();
    m_db.reset();
    m_folders.clear();
    m_note("logged out");
}

std::string CImportEngineState::Connect(const SImportCommand& command)
{
    const int id = wire::kIdConnect;
    unsigned port = 0;
    if (command.words.size() != 3)
        return CodeText(id, kServerInvalid);
    const std::string& portText = command.words[2];
    const auto [end, code] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // Port 0 is refused here, as there is no server to reach on it.
    if (code != std::errc() || end != portText.data() + portText.size() || port == 0 || port > 0xFFFF)
        return CodeText(id, kServerInvalid);
    // Split at the first colon, so a user name cannot hold one, while the password part can.
    const std::size_t colon = command.path.find(':');
    const std::string user = command.path.substr(0, colon);
    if (!command.quoted || colon == std::string::npos || user.empty())
        return CodeText(id, kNameIsNull);
    // Only the stored form: a password in the clear fails like a wrong one.
    std::string password;
    const bool stored =
        PasswordScrambler::FromLegacyStoredForm(command.path.substr(colon + 1).c_str(), m_schedule, password);

    // A malformed command has returned before this and leaves the old session alone. From here on
    // the old session is gone, even if the new log-in fails.
    Disconnect();
    auto db = std::make_unique<CKezDbI>();
    db->SetAppInfo(kImportEngineApplication, DBVERSION(kImportEngineVersion), nullptr);
    const std::string& server = command.words[0];
    const std::string& host = command.words[1];
    if (!db->OpenServerAny(server.c_str(), host.c_str(), static_cast<std::uint16_t>(port))) {
        m_note("cannot open server " + server + " on " + host + ": " + OneLine(db->GetLastErrorStr()));
        return CodeText(id, kServerInvalid);
    }
    // The server is opened before the password form is judged, so an unreachable server is
    // reported as such even when the password is unreadable. Login is skipped without a stored
    // form, which is why the note below asks for the last error only when there was one.
    if (!stored || !db->Login(user.c_str(), password.c_str())) {
        m_note("log-in of " + user + " failed" +
               (stored ? ": " + OneLine(db->GetLastErrorStr()) : std::string(": no stored form")));
        return CodeText(id, wire::kConnectLoginFailed);
    }
    // Kept only after a successful log-in; on the returns above the local pointer drops the
    // half-made connection.
    m_db = std::move(db);
    m_note("logged in as " + user + " to " + server);
    return std::to_string(id);
}

// Walks down from the root, a null id, and makes the folders that are missing. It needs a session,
// which both callers check. A null result means failure with the reason in problem, but an empty
// list gives null too, so callers pass at least one segment.
CUUID CImportEngineState::Folder(const std::vector<std::string>& segments, std::string& problem)
{
    CUUID folder;
    std::string path;
    for (const std::string& segment : segments) {
        path += "/" + segment;
        // Keyed by the whole path from the root, such as "/a/b", because the same name may occur
        // under several parents.
        if (const auto cached = m_folders.find(path); cached != m_folders.end()) {
            folder = cached->second;
            continue;
        }
        CUUID next = m_db->GetUuid(folder, segment.c_str(), 3);
        if (next.IsNull()) {
            // Another engine importing into the same target may make it at the same time:
            // the loser finds the winner's folder.
            next = m_db->AddFolder(folder, segment.c_str());
            // Taken before the next lookup, which could replace the last error.
            const std::string reason = next.IsNull() ? OneLine(m_db->GetLastErrorStr()) : std::string();
            if (!next.IsNull()) {
                m_note("made the folder " + path);
            } else if (next = m_db->GetUuid(folder, segment.c_str(), 3); next.IsNull()) {
                // A wider lookup that does find the name means that something other than a folder
                // holds it, which gives the clearer message.
                problem = !m_db->GetUuid(folder, segment.c_str(), -1).IsNull()
                              ? "\"" + path + "\" is no folder"
                              : "cannot make the folder \"" + path + "\": " + reason;
                return {};
            }
        }
        m_folders[path] = next;
        folder = next;
    }
    return folder;
}

std::string CImportEngineState::SetTarget(const SImportCommand& command)
{
    // Uses the whole argument text instead of the words, because folder names may contain blanks;
    // blanks at the end are cut off.
    std::string folder = command.arguments;
    while (!folder.empty() && folder.back() == ' ')
        folder.pop_back();
    const std::vector<std::string> segments = Segments(folder);
    if (segments.empty() || !IsSendableName(folder) ||
        !std::all_of(segments.begin(), segments.end(),
                     [](const std::string& segment) { return CFilePoolNames::IsValidName(segment.c_str()); }))
        return NotCarriedOut("invalid folder");
    if (!LoggedIn())
        return NotCarriedOut("not logged in");
    std::string problem;
    // Makes the missing folders right away, so a target that cannot be made is reported here and
    // not at the first import.
    if (Folder(segments, problem).IsNull())
        return NotCarriedOut(problem);
    // Set after success alone, so a refused folder leaves the earlier target in force.
    m_target = segments;
    return std::to_string(wire::kIdDbPathSet);
}

// Checks flags, session, file, references, target and names in that order, and the first failure
// decides the answer. Then the folders are made and the content is written.
std::string CImportEngineState::Import(const SImportCommand& command)
{
    const int id = wire::kIdImport;
    bool overwrite = false;
    bool lower = false;
    bool references = false;
    if (!command.quoted || command.words.size() != 3 || !ParseFlag(command.words[0], overwrite) ||
        !ParseFlag(command.words[1], lower) || !ParseFlag(command.words[2], references) ||
        !IsSendableName(command.path))
        return CodeText(id, kInvalidName);
    if (!LoggedIn())
        return CodeText(id, kNoDatabase);
    // Resolves "." and ".." in the text of the path, so that PlaceInDataFolder sees plain folder
    // names; "x/../image/a.vorn" becomes "image/a.vorn". Links are not followed.
    const fs::path path = fs::path(command.path).lexically_normal();
    SVornFile file;
    const EVornRead read = ReadVornFile(path, file);
    if (read == EVornRead::cannotOpen)
        return CodeText(id, kFileNotOpened);
    const std::uint16_t type = ObjectTypeOfKind(file.kind);
    if (read == EVornRead::notVorn || type == 0)
        return CodeText(id, kUnknownType);
    const SDataPlace place = PlaceInDataFolder(path, file.kind);
    // The flag asks for a check, not for an import of the references: each direct one must resolve
    // and be readable, and the first that fails is named in the answer. References of references
    // are not looked at.
    if (references) {
        for (const std::string& reference : file.references) {
            const std::optional<fs::path> target = ResolveReference(place.dataFolder, reference);
            SVornFile referenced;
            if (!target || ReadVornFile(*target, referenced) != EVornRead::ok)
                return CodeText(id, kReferenceMissing, OneLine(reference));
        }
    }
    if (m_target.empty())
        return CodeText(id, kCannotWrite, "no target folder (DB_PATH SET)");

    std::vector<std::string> segments = m_target;
    const std::string inside = lower ? AsciiLower(place.inside) : place.inside;
    // With target A, type folder image and inside walls/brick the segments become A, image, walls,
    // brick. The last one is the object's name, the rest its folder. Lower case is applied to the
    // file's part and not to the target.
    segments.push_back(lower ? AsciiLower(place.typeFolder) : place.typeFolder);
    for (const std::string& segment : Segments(inside))
        segments.push_back(segment);
    if (!std::all_of(segments.begin(), segments.end(),
                     [](const std::string& segment) { return CFilePoolNames::IsValidName(segment.c_str()); }))
        return CodeText(id, kInvalidName);
    const std::string name = segments.back();
    segments.pop_back();
    std::string problem;
    // The first step that can change the database; a failure after it may leave newly made folders
    // behind.
    const CUUID folder = Folder(segments, problem);
    if (folder.IsNull())
        return CodeText(id, kCannotWrite, problem);

    CFileContent content(path);
    if (!content.IsOpen())
        return CodeText(id, kFileNotOpened);
    // One tag for both ways of writing below, replacing and creating.
    const kez::engine::VersionTagRecord tag{kImportEngineApplication,
                                            DBVERSION(kImportEngineVersion),
                                            m_db->GetClientVersion(),
                                            std::nullopt,
                                            DBVERSION(),
                                            std::nullopt};
    const CUUID existing = m_db->GetUuid(folder, name.c_str(), -1);
    if (!existing.IsNull()) {
        // A folder may hold the same name, and content must not be written into it.
        if (kez::engine::ObjectRecord::IsContainerType(m_db->GetTypeEx(existing)))
            return CodeText(id, kCannotWrite, "\"" + name + "\" is a folder");
        // Without overwrite an existing object is left as it is and still reported as success with
        // its id, so the caller cannot tell it from a new import by the answer.
        if (!overwrite)
            return CodeText(id, kImported, existing.ToFullString());
        kez::engine::ContentWriteOptions options;
        options.modified = content.Modified();
        options.originalFromContent = true;
        // Replacing keeps the object and therefore its id, so the answer names the id found above.
        if (!m_db->WriteUnits(existing, {{kez::engine::UnitHeader{}, content.Reader()}}, tag, options))
            return CodeText(id, kCannotWrite, OneLine(m_db->GetLastErrorStr()));
        m_note("replaced the content of " + existing.ToFullString());
        return CodeText(id, kImported, existing.ToFullString());
    }
    kez::engine::NewFileWithContent created;
    created.folder = folder;
    created.name = name;
    created.type = type;
    created.modified = content.Modified();
    // The reader works on the local content object, which stays open until this method returns,
    // and is run on one of the two paths only, so it starts at the first byte.
    created.units.push_back({kez::engine::UnitHeader{}, content.Reader()});
    created.versionTag = tag;
    kez::engine::CreatedFile result;
    if (!m_db->CreateFileWithContent(created, result)) {
        // A folder made by someone else in between, or removed: looked up again next time.
        m_folders.clear();
        return CodeText(id, kCannotWrite, OneLine(m_db->GetLastErrorStr()));
    }
    m_note("wrote " + result.uuid.ToFullString());
    return CodeText(id, kImported, result.uuid.ToFullString());
}

} // namespace kez::qzpeer
