/*
 * Supplies the bounded steps that readers and writers of the exchange files build on: a capped
 * file read, the checks ahead of an XML parse, the envelope test, the conversion of element texts
 * to values, and escaping for output. A read passes through ReadFileCapped, ParseXmlText and
 * FindEnvelope, then takes its fields with ChildText and converts them with ParseDecimal or
 * ParseUuid. No state is kept between calls; results go to the caller's parameters and the reason
 * of a refusal to its SExchangeFailure. In each step the first check that fails ends it, so the
 * order of the checks decides which reason the user sees.
 */
#include "base/journal/ExchangeXml.h"

#include "base/platform/dbcommon/XmlCharacterReferences.h"
#include "base/platform/win/SafeFile.h"
#include "base/utilities/FileDescriptor.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/VXmlDocumentHolder.h"
#include "base/utilities/VXmlValues.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kez::journal {

namespace {

std::wstring ErrorText(int error)
{
    return kez::utils::Utf8ToWide(std::strerror(error));
}

std::wstring SizeText(std::size_t bytes)
{
    // Only whole mebibytes are shortened: 16777216 gives "16 MiB", 1000 gives "1000 bytes".
    if (bytes % (1024 * 1024) == 0)
        return std::to_wstring(bytes / (1024 * 1024)) + L" MiB";
    return std::to_wstring(bytes) + L" bytes";
}

bool IsBlank(char c)
{
    // Exactly the four characters XML counts as white space; std::isspace would also take form
    // feeds and depend on the locale.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

bool ReadFileCapped(const std::filesystem::path& path, std::size_t maxBytes, std::string& bytes,
                    SExchangeFailure& failure)
{
    // Emptied first, so a refused read cannot leave the caller with older content.
    bytes.clear();
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, and O_NOCTTY keeps a
    // terminal from becoming the controlling one; the type check below then refuses both.
    CFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.Get() < 0) {
        failure.Set(EExchangeError::eCannotOpen, L"the file could not be opened: " + ErrorText(errno));
        return false;
    }
    struct stat info = {};
    // Asked of the open descriptor, not of the path, so the answer holds for the very file that is
    // read even if the path is replaced meanwhile.
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        failure.Set(EExchangeError::eCannotOpen, L"it is not a regular file");
        return false;
    }
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        failure.Set(EExchangeError::eTooLarge, L"the file is larger than " + SizeText(maxBytes));
        return false;
    }
    // For a file of 100 bytes the buffer has 101: the first read delivers 100, the second asks for
    // the last byte, gets 0 and ends the loop without the buffer having to grow.
    std::string content(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t size = 0;
    // One byte past the size seen: a file that grows meanwhile is read to its end or refused.
    for (;;) {
        if (size == content.size()) {
            // A full buffer of more than maxBytes proves the file is over the cap. Otherwise it
            // doubles, but to no more than maxBytes + 1: with a cap of 1000 and 300 bytes seen at
            // first, the sizes are 301, 602 and 1001, and a full 1001 is refused.
            if (content.size() > maxBytes) {
                failure.Set(EExchangeError::eTooLarge, L"the file is larger than " + SizeText(maxBytes));
                return false;
            }
            content.resize(std::min(content.size() * 2, maxBytes + 1));
        }
        const ssize_t got = ::read(file.Get(), content.data() + size, content.size() - size);
        if (got < 0) {
            // A signal arrived before any byte was read; nothing is lost and the same read is
            // tried again.
            if (errno == EINTR)
                continue;
            failure.Set(EExchangeError::eCannotOpen, L"the file could not be read: " + ErrorText(errno));
            return false;
        }
        if (got == 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    content.resize(size);
    bytes = std::move(content);
    return true;
}

int CheckReplaceable(const std::filesystem::path& path, SExchangeFailure& failure)
{
    struct stat info = {};
    // A path stat cannot resolve passes as one with no file yet. Symbolic links are followed, so
    // the type and mode tested are those of the link's target.
    if (::stat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            failure.Set(EExchangeError::eCannotWrite, L"the target is no file that could be replaced");
            return -2;
        }
        // Renaming over a file needs no right on the file itself: a file without write
        // permission is kept as the read-only file it was made.
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0) {
            // Two tests lead here: the mode bits catch a file such as 0444 even for root, to whom
            // access grants writing, and access catches a file that only other users may write.
            failure.Set(EExchangeError::eCannotWrite, L"the file is read-only");
            return -2;
        }
    }
    return 0;
}

int WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes, SExchangeFailure& failure)
{
    if (const int check = CheckReplaceable(path, failure); check != 0)
        return check;
    // Cleared so that a failure without an errno of its own is reported as EIO and not with the
    // leftover of some earlier call.
    errno = 0;
    if (!kez::win::SafeFile::WriteFile(path, bytes)) {
        const int error = errno != 0 ? errno : EIO;
        failure.Set(EExchangeError::eCannotWrite, L"the file could not be written: " + ErrorText(error));
        return -3;
    }
    return 0;
}

bool ParseXmlText(std::string_view text, std::size_t maxBytes, std::size_t maxNodes, bool keepCarriageReturns,
                  pugi::xml_document& document, SExchangeFailure& failure)
{
    document.reset();
    if (text.size() > maxBytes) {
        failure.Set(EExchangeError::eTooLarge, L"the text is larger than " + SizeText(maxBytes));
        return false;
    }
    // NUL needs its own test because pugixml hands out values as C strings: a value would silently
    // end at the NUL.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        failure.Set(EExchangeError::eNotXml,
                    L"it holds a NUL byte at offset " + std::to_wstring(nul) + L" (no UTF-8 text)");
        return false;
    }
    // Looked for in the raw text, since after the parse a reference has already been replaced by
    // its character.
    if (const std::size_t reference = kez::xml::FindRefusedCharacterReference(text);
        reference != std::string_view::npos) {
        failure.Set(EExchangeError::eNotXml, L"it holds a character reference at offset " + std::to_wstring(reference) +
                                                 L" to a character no text can hold");
        return false;
    }
    // Text outside the markup is dropped by the parser without a word; here it means damage.
    std::string_view content = text;
    // The byte order mark and the blanks are taken off the view alone. The parser still gets the
    // whole text, so the offsets in failure texts count from its true start.
    if (content.substr(0, 3) == "\xEF\xBB\xBF")
        content.remove_prefix(3);
    while (!content.empty() && IsBlank(content.front()))
        content.remove_prefix(1);
    while (!content.empty() && IsBlank(content.back()))
        content.remove_suffix(1);
    if (content.empty()) {
        failure.Set(EExchangeError::eNotXml, L"it is empty");
        return false;
    }
    if (content.front() != '<') {
        failure.Set(EExchangeError::eNotXml, L"it holds text before its markup (no XML file)");
        return false;
    }
    // Catches a text such as "<a>1</a", cut inside its last tag. One cut between tags, such as
    // "<a><b>", passes here and is refused by the parser.
    if (content.back() != '>') {
        failure.Set(EExchangeError::eNotXml, L"it is cut short or holds text after its markup");
        return false;
    }
    // An upper bound found without building a tree: '<a b="1"/>' counts 2, one for the element and
    // one for the attribute. End tags and '=' inside texts count too, so a text can reach the
    // limit with fewer real nodes.
    const auto markers =
        static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return c == '<' || c == '='; }));
    if (markers > maxNodes) {
        failure.Set(EExchangeError::eTooLarge, L"it holds more than " + std::to_wstring(maxNodes) + L" XML nodes");
        return false;
    }
    // A text of blanks alone is a value too, when it is all its element holds.
    unsigned int options = pugi::parse_default | pugi::parse_ws_pcdata_single;
    // With parse_eol set, CR LF and a lone CR both become LF. Cleared, the text "a\r\nb" keeps its
    // four characters.
    if (keepCarriageReturns)
        options &= ~pugi::parse_eol;
    // load_buffer works on a copy of its own, so the caller may release text while it still uses
    // the document.
    const pugi::xml_parse_result result = document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!result) {
        // The parser keeps what it read before the error: a document cut short is no document.
        document.reset();
        failure.Set(EExchangeError::eNotXml, L"it is not well-formed XML (" +
                                                 kez::utils::Utf8ToWide(result.description()) + L" at offset " +
                                                 std::to_wstring(result.offset) + L")");
        return false;
    }
    return true;
}

pugi::xml_node FindEnvelope(const pugi::xml_document& document, SExchangeFailure& failure)
{
    pugi::xml_node root;
    for (pugi::xml_node node : document.children()) {
        if (node.type() != pugi::node_element)
            continue;
        // pugixml itself accepts several top-level elements, so that there is just one has to be
        // checked here.
        if (root) {
            failure.Set(EExchangeError::eWrongRoot, L"it has more than one top-level element");
            return {};
        }
        root = node;
    }
    if (!root) {
        failure.Set(EExchangeError::eWrongRoot, L"it holds no element");
        return {};
    }
    if (std::strcmp(root.name(), "NKEZXML") != 0) {
        failure.Set(EExchangeError::eWrongRoot,
                    L"its top-level element is '" + kez::utils::Utf8ToWide(root.name()) + L"', not 'NKEZXML'");
        return {};
    }
    const pugi::xml_attribute version = root.attribute("version");
    if (!version) {
        failure.Set(EExchangeError::eWrongVersion, L"its element 'NKEZXML' has no 'version'");
        return {};
    }
    if (ReadXmlInteger(version.value()) != 1) {
        failure.Set(EExchangeError::eWrongVersion,
                    L"its version '" + kez::utils::Utf8ToWide(version.value()) + L"' is not supported");
        return {};
    }
    return root;
}

pugi::xml_node FirstChildElement(pugi::xml_node node, const char* name)
{
    for (pugi::xml_node child : node.children(name))
        if (child.type() == pugi::node_element)
            return child;
    return {};
}

bool ChildText(pugi::xml_node node, const char* name, std::string& text)
{
    text.clear();
    const pugi::xml_node child = FirstChildElement(node, name);
    // A missing element is a success with empty text. A caller for whom the field is mandatory has
    // to test for the element itself.
    return !child || GetXmlElementText(child, text);
}

bool ParseDecimal(std::string_view text, std::int64_t minimum, std::int64_t maximum, std::int64_t& value)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    // std::from_chars takes '-' but no '+', so the plus is removed by hand. The digit test behind
    // it stops "+-5" from reading as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() < '0' || text.front() > '9')
            return false;
    }
    std::int64_t parsed = 0;
    // " +12 " arrives here as "12" and gives 12. "12a" stops before its end, an empty text has no
    // digits, and a number beyond 64 bits yields an error; value stays untouched in these cases.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed, 10);
    if (error != std::errc() || end != text.data() + text.size() || parsed < minimum || parsed > maximum)
        return false;
    value = parsed;
    return true;
}

bool ParseUuid(const std::string& text, CUUID& value)
{
    CUUID parsed;
    // The length is tested before the parse, and the parse goes into a local, so value changes
    // only on success.
    if (text.size() > CUUID::maxTextLength || !parsed.initFromString(text))
        return false;
    value = parsed;
    return true;
}

bool IsValidUtf8(std::string_view text)
{
    std::size_t pos = 0;
    char32_t codePoint = 0;
    while (pos < text.size()) {
        // ASCII needs no decoding; most texts are all of it.
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        // DecodeUtf8Char has to move pos past the sequence it decodes; the loop does not advance
        // pos itself on this path.
        if (!kez::utils::DecodeUtf8Char(text, pos, codePoint))
            return false;
    }
    return true;
}

std::string UuidText(const CUUID& uuid)
{
    return uuid.ToString(CUUID::uuidFmt);
}

void AppendEscaped(std::string& out, std::string_view text)
{
    // Start of the run not yet copied; runs go out whole instead of character by character. For
    // "a<b" the '<' at 1 appends "a" and "&lt;" and sets plain to 2, and the append after the loop
    // adds "b". Quotes stay as they are, so the result suits element text but not attribute
    // values.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const char* escape = nullptr;
        char numeric[8];
        if (c == '&')
            escape = "&amp;";
        else if (c == '<')
            escape = "&lt;";
        else if (c == '>')
            escape = "&gt;";
        else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            numeric[0] = '&';
            numeric[1] = '#';
            // Values here are at most 31, so two digits suffice and to_chars cannot fail: 0x1B
            // becomes "&#27;", which with its NUL takes 6 of the 8 bytes.
            const auto [end, error] = std::to_chars(numeric + 2, numeric + 5, static_cast<unsigned int>(c));
            *end = ';';
            end[1] = '\0';
            escape = numeric;
        } else {
            continue;
        }
        out.append(text.data() + plain, i - plain);
        out += escape;
        plain = i + 1;
    }
    out.append(text.data() + plain, text.size() - plain);
}

std::wstring EntryPrefix(std::size_t index)
{
    // The index is printed as given; callers pass positions counted from 1.
    return L"entry " + std::to_wstring(index) + L": ";
}

} // namespace kez::journal
