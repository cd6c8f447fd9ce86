/*
 * Turns the console's requests to the import engine into command texts and the engine's answers
 * into results. Commands with text fields come back as none when a field holds a character that
 * would break the command's framing, so a caller has to test the optional before sending. The
 * analysis and import readers first match the answer's leading digit with the id of their command,
 * then parse the number after it, and only then look at names, sizes or text. Nothing is kept
 * between calls, so matching an answer to its command is up to the caller.
 */
#include "base/import2x/ImportEngineAnswers.h"

#include "base/import2x/ImportEngineWire.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/utilities/TextConversion.h"

#include <charconv>
#include <string_view>

namespace kez::import2x {

namespace {

// Guards the fields where a blank would shift the words after it; only space and tab count as
// blanks here.
bool HasBlank(std::string_view text)
{
    return text.find(' ') != std::string_view::npos || text.find('\t') != std::string_view::npos;
}

// A whole decimal number of 32 bits with an optional '-'; nothing else in the text.
std::optional<std::int64_t> ParseNumber(std::string_view text, std::int64_t lowest, std::int64_t highest)
{
    // The 64-bit value holds both the lowest signed and the highest unsigned 32-bit number, so one
    // parser serves levels, codes and sizes.
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [position, error] = std::from_chars(text.data(), end, value);
    // from_chars stops quietly at the first character that does not fit, so "12x" would read as 12
    // without the check of position. It skips no leading blanks and takes no '+', so " 12" and
    // "+12" fail too.
    if (error != std::errc() || position != end || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> ParseInt32(std::string_view text)
{
    const auto value = ParseNumber(text, INT32_MIN, INT32_MAX);
    if (!value)
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::string Flag(bool value)
{
    return value ? "1" : "0";
}

// The character for an unknown kind is a valid type of its own; a character outside the list gives
// none, which makes the caller drop the whole answer.
std::optional<EImportFileType> TypeOf(char code)
{
    switch (code) {
    case kTypeImage:
        return eImportFileTypeImage;
    case kTypeMaterial:
        return eImportFileTypeMaterial;
    case kTypeFont:
        return eImportFileTypeFont;
    case kTypeGeometry:
        return eImportFileTypeGeometry;
    case kTypeScene:
        return eImportFileTypeScene;
    case kTypeUnknown:
        return eImportFileTypeUnknown;
    default:
        return std::nullopt;
    }
}

// Starts from a fresh record, so references and missing names gathered from earlier lines are not
// handed on with the fault.
SAnalysisAnswer Unreadable(std::string fault)
{
    SAnalysisAnswer read;
    read.result = g_iAnalysisNotAnalysed;
    read.fault = std::move(fault);
    return read;
}

} // namespace

bool IsSendableText(const std::string& text)
{
    // The length 4 is given explicitly because the set ends in a NUL, which a plain C string would
    // lose.
    return text.find_first_of(std::string_view("\"\r\n\0", 4)) == std::string::npos;
}

bool IsSendablePath(const std::wstring& path)
{
    return path.find_first_of(std::wstring_view(L"\"\r\n\0", 4)) == std::wstring::npos;
}

bool IsSafeEngineName(const std::wstring& name)
{
    if (name.empty() || name.front() != L'/' || !IsSendablePath(name))
        return false;
    // Walks the segments between separators, the last one included: "/a/../b" gives "", "a" and
    // ".." and is refused there. Empty segments pass, so "//a" and a trailing '/' are accepted.
    std::size_t start = 0;
    while (start <= name.size()) {
        // Without a further separator the search gives npos; capping it at the size makes the rest
        // the last segment and lets start move past the end, which stops the loop.
        const std::size_t end = std::min(name.find_first_of(L"/\\", start), name.size());
        const std::wstring_view segment(name.data() + start, end - start);
        if (segment == L"." || segment == L"..")
            return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> BuildInitImportCommand(const std::wstring& fontRefLog)
{
    if (!IsSendablePath(fontRefLog))
        return std::nullopt;
    return std::to_string(kIdInitImport) + " " + kWordInitImport + " \"" + kez::utils::ToUtf8(fontRefLog) + "\"";
}

std::optional<std::string> BuildConnectCommand(const std::wstring& user, const std::string& credential,
                                               const std::wstring& server, const std::wstring& host, unsigned int port)
{
    if (!IsSendablePath(user) || !IsSendablePath(server) || !IsSendablePath(host))
        return std::nullopt;
    const std::string userText = kez::utils::ToUtf8(user);
    const std::string serverText = kez::utils::ToUtf8(server);
    const std::string hostText = kez::utils::ToUtf8(host);
    // The user name may contain blanks because it stands inside the quotes, as in "2 MAIN*DATABASE
    // CONNECT \"a b:c\" srv host 80". The server and host are separated by blanks alone, so one
    // inside them would move the port to another position.
    if (userText.empty() || serverText.empty() || hostText.empty() || !IsSendableText(credential) ||
        HasBlank(credential) || HasBlank(serverText) || HasBlank(hostText))
        return std::nullopt;
    return std::to_string(kIdConnect) + " " + kWordConnect + " \"" + userText + ":" + credential + "\" " + serverText +
           " " + hostText + " " + std::to_string(port);
}

std::optional<std::string> BuildDbPathSetCommand(const std::wstring& folder)
{
    // Checked before the conversion, which would end the text at a NUL.
    if (!IsSendablePath(folder))
        return std::nullopt;
    // The folder is the rest of the command: blanks inside it stay part of it, a blank at
    // either end would be lost.
    const std::string text = kez::utils::ToUtf8(folder);
    if (text.empty() || !IsSendableText(text) || text.front() == ' ' || text.back() == ' ')
        return std::nullopt;
    return std::to_string(kIdDbPathSet) + " " + kWordDbPathSet + " " + text;
}

std::optional<std::string> BuildAnalyzeCommand(const std::wstring& path, bool externalReferences)
{
    if (!IsSendablePath(path))
        return std::nullopt;
    return std::to_string(kIdAnalyze) + " " + kWordAnalyze + " \"" + kez::utils::ToUtf8(path) + "\" " +
           Flag(externalReferences);
}

// The flags are told apart by position only: path "/a b" with true, false, true gives "5 IMPORT_2X
// \"/a b\" 1 0 1".
std::optional<std::string> BuildImportCommand(const std::wstring& path, bool overwrite, bool lowerCase,
                                              bool externalReferences)
{
    if (!IsSendablePath(path))
        return std::nullopt;
    return std::to_string(kIdImport) + " " + kWordImport + " \"" + kez::utils::ToUtf8(path) + "\" " + Flag(overwrite) +
           " " + Flag(lowerCase) + " " + Flag(externalReferences);
}

std::string BuildDisconnectCommand()
{
    return std::to_string(kIdDisconnect) + " " + kWordDisconnect;
}

std::string BuildExitCommand()
{
    return std::to_string(kIdExit) + " " + kWordExit;
}

// Finds the credential by the command word and its opening quote, not by the id. For "2
// MAIN*DATABASE CONNECT \"u:c\" s h 80" the result keeps "u:" and everything from the closing
// quote on, with "***" between.
std::string RedactCommand(const std::string& command)
{
    const std::string marker = std::string(kWordConnect) + " \"";
    const std::size_t field = command.find(marker);
    if (field == std::string::npos)
        return command;
    const std::size_t start = field + marker.size();
    const std::size_t close = command.find('"', start);
    const std::size_t colon = command.find(':', start);
    // Without the colon inside the field everything up to the quote may be the credential.
    const std::size_t from =
        colon != std::string::npos && (close == std::string::npos || colon < close) ? colon + 1 : start;
    // Without a closing quote the end of the credential is unknown, so the rest of the text is
    // dropped rather than copied.
    std::string redacted = command.substr(0, from) + "***";
    if (close != std::string::npos)
        redacted += command.substr(close);
    return redacted;
}

SAnalysisAnswer ReadAnalysisAnswer(const std::string& answer)
{
    // Adding the id to '0' gives its character only while the id is a single digit.
    if (answer.size() < 2 || answer[0] != '0' + kIdAnalyze || answer[1] != ' ')
        return Unreadable("the answer does not start with \"4 \"");
    // An answer without a line feed is all count; lineStart then lies past the end, which the loop
    // checks before it searches.
    const std::size_t countEnd = std::min(answer.find('\n', 2), answer.size());
    const auto count = ParseInt32(std::string_view(answer).substr(2, countEnd - 2));
    if (!count)
        return Unreadable("the count is no number");
    SAnalysisAnswer read;
    if (*count < 0) {
        read.result = *count == g_iAnalysisInvalidName ? g_iAnalysisInvalidName : g_iAnalysisNotAnalysed;
        return read;
    }
    std::size_t lineStart = countEnd + 1;
    // The count only bounds the loop and reserves no memory, so a huge count with few lines ends
    // at the first line that is not there.
    for (std::int32_t index = 0; index < *count; ++index) {
        if (lineStart >= answer.size())
            return Unreadable("fewer lines than the count");
        const std::size_t lineEnd = answer.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            return Unreadable("a line without its line feed");
        // For "4 1\n/a|0|10|I\n" the line runs from 4 to 13 and its bars are at 2, 4 and 7, giving
        // name "/a", level 0, size 10 and an image.
        const std::string_view line = std::string_view(answer).substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;

        const std::size_t bar1 = line.find('|');
        if (bar1 == std::string_view::npos || bar1 == 0)
            return Unreadable("a line without its name");
        const std::size_t bar2 = line.find('|', bar1 + 1);
        const std::string_view levelText =
            line.substr(bar1 + 1, (bar2 == std::string_view::npos ? line.size() : bar2) - bar1 - 1);
        const auto level = ParseInt32(levelText);
        if (!level || *level < kLevelMissing || *level > kMaxReferenceLevel)
            return Unreadable("a level out of range");
        const std::wstring name = kez::utils::FromUtf8(std::string(line.substr(0, bar1)));
        // Handled before the size and type are looked for, because a line for a missing file may
        // end after its level.
        if (*level == kLevelMissing) {
            read.result = g_iAnalysisReferencesMissing;
            read.missing.push_back(name);
            continue;
        }
        if (bar2 == std::string_view::npos)
            return Unreadable("a line without its size");
        const std::size_t bar3 = line.find('|', bar2 + 1);
        if (bar3 == std::string_view::npos)
            return Unreadable("a line without its type");
        const auto size = ParseNumber(line.substr(bar2 + 1, bar3 - bar2 - 1), 0, UINT32_MAX);
        if (!size)
            return Unreadable("a size out of range");
        const std::string_view typeText = line.substr(bar3 + 1);
        const auto type = typeText.size() == 1 ? TypeOf(typeText[0]) : std::nullopt;
        if (!type)
            return Unreadable("an unknown type");
        // An unsafe name does not spoil the answer: it is reported as missing and kept out of
        // references, and the remaining lines are still read.
        if (!IsSafeEngineName(name)) {
            read.result = g_iAnalysisReferencesMissing;
            read.missing.push_back(name);
            read.unsafeNames.push_back(name);
            continue;
        }
        read.references.push_back({name, *level, static_cast<std::uint32_t>(*size), *type});
    }
    return read;
}

SImportAnswer ReadImportAnswer(const std::string& answer)
{
    SImportAnswer read;
    if (answer.size() < 2 || answer[0] != '0' + kIdImport || answer[1] != ' ') {
        read.fault = "the answer does not start with \"5 \"";
        return read;
    }
    const std::size_t codeEnd = std::min(answer.find_first_of(" \n", 2), answer.size());
    const auto code = ParseInt32(std::string_view(answer).substr(2, codeEnd - 2));
    if (!code) {
        read.fault = "the code is no number";
        return read;
    }
    // Set before the code is judged, so the caller still sees the engine's own number when result
    // is replaced by another one.
    read.received = *code;
    // Three groups: codes passed on without text, codes whose text is read below, and unlisted
    // codes, which become g_iImportUnknownCode. A new engine code has to be added to one of the
    // first two to reach the caller as result.
    switch (*code) {
    case -99:
    case -24:
    case -23:
    case -22:
    case -21:
    case -19:
    case -17:
    case -16:
    case -15:
    case -14:
    case -13:
    case -12:
    case -11:
    case -10:
    case g_iImportUnreadableAnswer:
        read.result = *code;
        return read;
    case -26:
    case -25:
    case -20:
    case 0:
        break;
    default:
        read.result = g_iImportUnknownCode;
        return read;
    }
    std::string text;
    // Text follows only when a blank ended the code, and it stops at the line feed: "5 -20 no
    // room\n" has codeEnd 5 and gives "no room".
    if (codeEnd < answer.size() && answer[codeEnd] == ' ') {
        const std::size_t textEnd = std::min(answer.find('\n', codeEnd + 1), answer.size());
        text = answer.substr(codeEnd + 1, textEnd - codeEnd - 1);
    }
    // A success counts only with a UUID that parses; the text itself is handed on, not the parsed
    // form.
    if (*code == 0) {
        CUUID uuid;
        if (!uuid.initFromString(text)) {
            read.result = g_iImportUnreadableAnswer;
            read.fault = "the UUID does not read as one";
            return read;
        }
    }
    read.result = *code;
    read.text = kez::utils::FromUtf8(text);
    return read;
}

std::int32_t ReadConnectAnswer(const std::string& answer)
{
    // Trailing blanks go first because a blank left in the text means that a code follows: "2
    // \r\n" shrinks to "2", which is success.
    const std::size_t last = answer.find_last_not_of(" \r\n");
    const std::string_view trimmed = std::string_view(answer).substr(0, last == std::string::npos ? 0 : last + 1);
    const std::size_t blank = trimmed.find(' ');
    if (blank == std::string_view::npos)
        return 0;
    const std::size_t second = trimmed.find(' ', blank + 1);
    // Only the second word is read, so "2 508 text" gives 508, while "2 499" and "2 abc" give
    // kConnectAnswerInvalid.
    const auto code =
        ParseInt32(trimmed.substr(blank + 1, (second == std::string_view::npos ? trimmed.size() : second) - blank - 1));
    if (code && *code >= kConnectRefusalFirst && *code <= kConnectRefusalLast)
        return *code;
    return kConnectAnswerInvalid;
}

std::string ReadVersionText(const std::string& answer)
{
    // The answer's id is no part of the version.
    const std::size_t from = answer.starts_with("1 ") ? 2 : 0;
    // Starting after the id matters because the id is a digit itself: "1 V 3.4" gives "3.4", not
    // the whole answer.
    const std::size_t digit = answer.find_first_of("0123456789", from);
    return digit == std::string::npos ? std::string() : answer.substr(digit);
}

} // namespace kez::import2x
