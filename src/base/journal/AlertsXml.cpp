/*
 * Turns two kinds of record list, alerts and studio setups, into XML text or files and back. The
 * templates WriteContent and ReadContent hold the shared steps, and a kind struct supplies the
 * element names and field lists. Writing checks the names and entries first, then builds the
 * document and measures it, and only then hands the text over; reading fills a local content and
 * moves it out at the end. On failure the functions return -1, and the caller's output object
 * keeps its old value. The file variants add disk access and CR LF line ends around the same two
 * templates.
 */
#include "base/journal/AlertsXml.h"

#include "base/utilities/TextConversion.h"

#include <algorithm>
#include <limits>
#include <sstream>

using kez::journal::EExchangeError;
using kez::journal::SAlertsXmlLimits;
using kez::journal::SExchangeFailure;

namespace {

// Used by the writer alone: the reader gets its root from FindEnvelope, which is not passed this
// name.
constexpr const char* kRootName = "NKEZXML";
// Serves as element name in both directions and as field name in failure texts, as does the naming
// service's name below.
constexpr const char* kServerName = "Server";
constexpr const char* kNamingServiceName = "Namingservice";

// Field values as the readers check them and the writers check them before writing.
class CFieldChecker
{
public:
    // Keeps a reference to the failure, which must outlive the checker. The prefix goes in front
    // of each message and is empty for values that belong to no entry.
    CFieldChecker(SExchangeFailure& failure, std::wstring prefix) : m_failure(failure), m_prefix(std::move(prefix)) {}

    // The limit counts UTF-8 bytes, not characters, and a text of exactly maxBytes passes. An
    // empty text passes too.
    bool Text(const char* name, const std::string& text, std::size_t maxBytes)
    {
        if (text.size() > maxBytes)
            return Fail(name, L"is longer than " + std::to_wstring(maxBytes) + L" bytes");
        // AppendText hands the text on as a C string, so anything after a NUL would be silently
        // dropped from the output.
        if (text.find('\0') != std::string::npos)
            return Fail(name, L"holds a NUL character");
        if (!kez::journal::IsValidUtf8(text))
            return Fail(name, L"is no UTF-8 text");
        return true;
    }

    // The range follows from the type of the field: for a 16-bit unsigned T the failure text names
    // 0 to 65535. The value is left untouched when the check fails.
    template <typename T> bool Number(pugi::xml_node entry, const char* name, T& value)
    {
        std::string text;
        if (!kez::journal::ChildText(entry, name, text))
            return Fail(name, L"holds markup instead of text");
        // An empty element reads as 0 instead of failing, so afterwards it can't be told from a
        // written 0.
        if (text.empty()) {
            value = 0;
            return true;
        }
        std::int64_t parsed = 0;
        if (!kez::journal::ParseDecimal(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), parsed))
            return Fail(name, L"'" + Shown(text) + L"' is no number from " +
                                  std::to_wstring(std::numeric_limits<T>::min()) + L" to " +
                                  std::to_wstring(std::numeric_limits<T>::max()));
        // The number was parsed as a 64-bit integer against the limits of T, so the narrowing cast
        // keeps its value.
        value = static_cast<T>(parsed);
        return true;
    }

    bool Uuid(pugi::xml_node entry, const char* name, CUUID& value)
    {
        std::string text;
        if (!kez::journal::ChildText(entry, name, text))
            return Fail(name, L"holds markup instead of text");
        // Empty text gives a default-constructed UUID and is no error, in line with the 0 for
        // empty numbers.
        if (text.empty()) {
            value = CUUID();
            return true;
        }
        if (!kez::journal::ParseUuid(text, value))
            return Fail(name, L"'" + Shown(text) + L"' is no UUID");
        return true;
    }

    // Reads into a local string first, so the field changes only once the length, NUL and UTF-8
    // checks have passed.
    bool ReadText(pugi::xml_node entry, const char* name, std::size_t maxBytes, std::string& value)
    {
        std::string text;
        if (!kez::journal::ChildText(entry, name, text))
            return Fail(name, L"holds markup instead of text");
        if (!Text(name, text, maxBytes))
            return false;
        value = std::move(text);
        return true;
    }

private:
    // Returns false in every case, so a check can report and leave in one statement. With an empty
    // prefix a message begins like this: 'Server' is longer than.
    bool Fail(const char* name, const std::wstring& what)
    {
        m_failure.Set(EExchangeError::eBadValue, m_prefix + L"'" + kez::utils::Utf8ToWide(name) + L"' " + what);
        return false;
    }

    // A bad value as the failure text shows it: cut short, no control characters.
    static std::wstring Shown(const std::string& text)
    {
        // The cut counts bytes: a text of 40 bytes is shown whole, one of 41 loses its last byte
        // and gets three dots. Line breaks and tabs become spaces, which keeps the message on one
        // line.
        std::wstring shown = kez::utils::Utf8ToWide(text.substr(0, 40));
        for (wchar_t& c : shown)
            if (c < 0x20)
                c = L' ';
        return text.size() > 40 ? shown + L"..." : shown;
    }

    SExchangeFailure& m_failure;
    std::wstring m_prefix;
};

// Takes raw text; pugixml escapes markup characters such as & and < when the document is printed.
void AppendText(pugi::xml_node parent, const char* name, const std::string& text)
{
    parent.append_child(name).append_child(pugi::node_pcdata).set_value(text.c_str());
}

// A kind is never instantiated; WriteContent and ReadContent use its types, names and static
// functions. A further kind needs the same set of members.
struct SAlertsKind
{
    using Content = SAlertsXmlContent;
    using Entry = SAlertXmlEntry;
    static constexpr const char* function = "VQZ-Alerts";
    static constexpr const char* entryName = "Alerts";

    static std::vector<Entry>& Entries(Content& content) { return content.alerts; }
    static const std::vector<Entry>& Entries(const Content& content) { return content.alerts; }

    // Covers just the string fields, since the numbers and the UUID are formatted by Write itself.
    // The first bad field ends the chain, so a failure names one field.
    static bool Check(const Entry& entry, CFieldChecker& check)
    {
        return check.Text("Subject", entry.subject, SAlertsXmlLimits::maxTextBytes) &&
               check.Text("Send_mail_to", entry.sendMailTo, SAlertsXmlLimits::maxTextBytes) &&
               check.Text("Description", entry.description, SAlertsXmlLimits::maxTextBytes);
    }

    // The element names here must stay equal to those in Read, or a written field would not be
    // found again.
    static void Write(pugi::xml_node element, const Entry& entry)
    {
        AppendText(element, "ApplicationID", kez::journal::UuidText(entry.applicationId));
        AppendText(element, "Level", std::to_string(entry.level));
        AppendText(element, "Subject", entry.subject);
        AppendText(element, "Collect_for_minutes", std::to_string(entry.collectForMinutes));
        AppendText(element, "Send_mail_to", entry.sendMailTo);
        AppendText(element, "Description", entry.description);
    }

    // Fields are filled one after another until one fails, which can leave the entry half filled;
    // ReadContent then drops the whole content.
    static bool Read(pugi::xml_node element, Entry& entry, CFieldChecker& check)
    {
        return check.Uuid(element, "ApplicationID", entry.applicationId) &&
               check.Number(element, "Level", entry.level) &&
               check.ReadText(element, "Subject", SAlertsXmlLimits::maxTextBytes, entry.subject) &&
               check.Number(element, "Collect_for_minutes", entry.collectForMinutes) &&
               check.ReadText(element, "Send_mail_to", SAlertsXmlLimits::maxTextBytes, entry.sendMailTo) &&
               check.ReadText(element, "Description", SAlertsXmlLimits::maxTextBytes, entry.description);
    }
};

// Same set of members as SAlertsKind; the value is the single string here, so it is all that Check
// has to look at.
struct SVRStudioSetupsKind
{
    using Content = SVRStudioSetupsXmlContent;
    using Entry = SVRStudioSetupXmlEntry;
    static constexpr const char* function = "kez_VRStudio_Setup";
    static constexpr const char* entryName = "Studio";

    static std::vector<Entry>& Entries(Content& content) { return content.setups; }
    static const std::vector<Entry>& Entries(const Content& content) { return content.setups; }

    static bool Check(const Entry& entry, CFieldChecker& check)
    {
        return check.Text("Value", entry.value, SAlertsXmlLimits::maxTextBytes);
    }

    static void Write(pugi::xml_node element, const Entry& entry)
    {
        AppendText(element, "StudioID", std::to_string(entry.studioId));
        AppendText(element, "CameraID", std::to_string(entry.cameraId));
        AppendText(element, "Value", entry.value);
    }

    static bool Read(pugi::xml_node element, Entry& entry, CFieldChecker& check)
    {
        return check.Number(element, "StudioID", entry.studioId) && check.Number(element, "CameraID", entry.cameraId) &&
               check.ReadText(element, "Value", SAlertsXmlLimits::maxTextBytes, entry.value);
    }
};

// Refuses content in which the server, the naming service or the entry list is empty. All checks
// on values run before the first node is created.
template <typename Kind>
int WriteContent(const typename Kind::Content& content, std::string& out, SExchangeFailure& failure)
{
    const auto& entries = Kind::Entries(content);
    if (content.namingService.empty() || content.server.empty() || entries.empty()) {
        // The server is named first when several things are missing: with all three empty the
        // message speaks of the server name.
        failure.Set(EExchangeError::eNotExportable, content.server.empty()          ? L"the server name is empty"
                                                    : content.namingService.empty() ? L"the naming service is empty"
                                                                                    : L"there is nothing to export");
        return -1;
    }
    // Exactly maxEntries entries are allowed, the same count that ReadContent accepts.
    if (entries.size() > SAlertsXmlLimits::maxEntries) {
        failure.Set(EExchangeError::eNotExportable,
                    L"more than " + std::to_wstring(SAlertsXmlLimits::maxEntries) + L" entries");
        return -1;
    }
    CFieldChecker names(failure, L"");
    if (!names.Text(kServerName, content.server, SAlertsXmlLimits::maxNameBytes) ||
        !names.Text(kNamingServiceName, content.namingService, SAlertsXmlLimits::maxNameBytes)) {
        // The checker has set eBadValue; the code is replaced because the export is refused, while
        // the message naming the field stays.
        failure.error = EExchangeError::eNotExportable;
        return -1;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Entries are counted from 1 in messages, so index 0 is reported as entry 1.
        CFieldChecker check(failure, kez::journal::EntryPrefix(i + 1));
        if (!Kind::Check(entries[i], check)) {
            failure.error = EExchangeError::eNotExportable;
            return -1;
        }
    }

    pugi::xml_document document;
    pugi::xml_node root = document.append_child(kRootName);
    root.append_attribute("version") = "1";
    pugi::xml_node application = root.append_child(kez::journal::kApplicationElement);
    application.append_attribute("main") = "KezDb";
    application.append_attribute("func") = Kind::function;
    application.append_attribute("version") = "1";
    AppendText(application, kServerName, content.server);
    AppendText(application, kNamingServiceName, content.namingService);
    for (const auto& entry : entries)
        Kind::Write(application.append_child(Kind::entryName), entry);

    std::ostringstream stream;
    document.print(stream, "\t", pugi::format_default);
    std::string text = stream.str();
    // With CR LF line ends on disk the file grows by one byte per line.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    // The sum is an upper bound, as WithCrLf adds nothing to an LF that already follows a CR. A
    // text of 1000 bytes with 20 LF counts as 1020. The limit also holds for callers that only
    // want the string.
    if (text.size() + lines > SAlertsXmlLimits::maxFileBytes) {
        failure.Set(EExchangeError::eNotExportable,
                    L"the file would be larger than " +
                        std::to_wstring(SAlertsXmlLimits::maxFileBytes / (1024 * 1024)) + L" MiB");
        return -1;
    }
    out = std::move(text);
    // Removes what an earlier call may have left in a failure object that the caller uses again.
    failure.Clear();
    return 0;
}

// More lenient than the writer: empty names and a document without entries are accepted, so
// content that was read can't always be written again.
template <typename Kind>
int ReadContent(typename Kind::Content& out, const std::string& text, SExchangeFailure& failure)
{
    pugi::xml_document document;
    if (!kez::journal::ParseXmlText(text, SAlertsXmlLimits::maxFileBytes, SAlertsXmlLimits::maxNodes, false, document,
                                    failure))
        return -1;
    const pugi::xml_node root = kez::journal::FindEnvelope(document, failure);
    if (!root)
        return -1;
    const pugi::xml_node application = kez::journal::FirstChildElement(root, kez::journal::kApplicationElement);
    if (!application) {
        failure.Set(EExchangeError::eMissingElement, L"it has no element 'KEZApplication'");
        return -1;
    }

    // Filled in place of the caller's object, so a bad entry late in the text doesn't leave a
    // partial result in out.
    typename Kind::Content content;
    CFieldChecker names(failure, L"");
    if (!names.ReadText(application, kServerName, SAlertsXmlLimits::maxNameBytes, content.server) ||
        !names.ReadText(application, kNamingServiceName, SAlertsXmlLimits::maxNameBytes, content.namingService))
        return -1;
    auto& entries = Kind::Entries(content);
    for (pugi::xml_node element : application.children(Kind::entryName)) {
        // Other nodes can carry a matching name as well, such as a processing instruction with
        // that target, so the name alone doesn't prove an element.
        if (element.type() != pugi::node_element)
            continue;
        // Tested before the entry is added: the list may reach maxEntries, and the next element
        // fails.
        if (entries.size() == SAlertsXmlLimits::maxEntries) {
            failure.Set(EExchangeError::eTooLarge,
                        L"it holds more than " + std::to_wstring(SAlertsXmlLimits::maxEntries) + L" entries");
            return -1;
        }
        // The prefix is built before emplace_back enlarges the list, so the first element is
        // numbered 1.
        CFieldChecker check(failure, kez::journal::EntryPrefix(entries.size() + 1));
        // The reference to the new entry is used during this call alone, because the next
        // emplace_back may move the entries.
        if (!Kind::Read(element, entries.emplace_back(), check))
            return -1;
    }
    out = std::move(content);
    failure.Clear();
    return 0;
}

// LF becomes CR LF; an LF that already follows a CR stays, so a text's own CR LF is kept.
std::string WithCrLf(const std::string& text)
{
    std::string out;
    // The extra sixteenth is only an estimate of the CRs to come; the string grows by itself if
    // the lines are short.
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The test for index 0 comes first, so the character before the start is never read. For
        // example, LF, a, CR, LF becomes CR, LF, a, CR, LF.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

template <typename Kind>
int WriteFile(const std::filesystem::path& path, const typename Kind::Content& content, SExchangeFailure& failure)
{
    std::string text;
    // Content that is refused ends the call here, before the path is touched.
    if (WriteContent<Kind>(content, text, failure) != 0)
        return -1;
    const int written = kez::journal::WriteFileReplacing(path, WithCrLf(text), failure);
    if (written == 0)
        failure.Clear();
    return written;
}

// Applies the byte limit that the writer measured with its CRs counted in. ReadContent gets the
// same limit again, since it is also called with text that came from no file.
template <typename Kind>
int ReadFile(const std::filesystem::path& path, typename Kind::Content& out, SExchangeFailure& failure)
{
    std::string text;
    if (!kez::journal::ReadFileCapped(path, SAlertsXmlLimits::maxFileBytes, text, failure))
        return -1;
    return ReadContent<Kind>(out, text, failure);
}

// The caller's failure, or a scratch one.
class CFailureOut
{
public:
    // Both branches are lvalues of one type, so the reference binds to the caller's object itself
    // and not to a copy; the pointer is dereferenced only when it isn't null.
    explicit CFailureOut(SExchangeFailure* given) : m_failure(given != nullptr ? *given : m_scratch) {}
    // Lets the object be passed where a failure reference is expected. The reference may point
    // into this object, so the object has to live until the call is over, as the named locals
    // below do.
    operator SExchangeFailure&() { return m_failure; }

private:
    SExchangeFailure m_scratch;
    SExchangeFailure& m_failure;
};

} // namespace

// With a null failure the caller learns of a refusal only through the -1. The text has the line
// ends that pugixml prints; the CRs are added in the file variant.
int WriteAlertsXml(const SAlertsXmlContent& content, std::string& out, SExchangeFailure* failure)
{
    CFailureOut result(failure);
    return WriteContent<SAlertsKind>(content, out, result);
}

int WriteVRStudioSetupsXml(const SVRStudioSetupsXmlContent& content, std::string& out, SExchangeFailure* failure)
{
    CFailureOut result(failure);
    return WriteContent<SVRStudioSetupsKind>(content, out, result);
}

int ReadAlertsXml(SAlertsXmlContent& out, const std::string& text, SExchangeFailure* failure)
{
    CFailureOut result(failure);
    return ReadContent<SAlertsKind>(out, text, result);
}

int ReadVRStudioSetupsXml(SVRStudioSetupsXmlContent& out, const std::string& text, SExchangeFailure* failure)
{
    CFailureOut result(failure);
    return ReadContent<SVRStudioSetupsKind>(out, text, result);
}

// Returns -1 for refused content, otherwise the result of WriteFileReplacing.
int WriteAlertsXmlFile(const std::filesystem::path& path, const SAlertsXmlContent& content, SExchangeFailure* failure)
{
    CFailureOut result(failure);
    return WriteFile<SAlertsKind>(path, content, result);
}

int WriteVRStudioSetupsXmlFile(const std::filesystem::path& path, const SVRStudioSetupsXmlContent& content,
                               SExchangeFailure* failure)
{
    CFailureOut result(failure);
    return WriteFile<SVRStudioSetupsKind>(path, content, result);
}

// A file that can't be read and a text that can't be parsed both give -1; the failure object tells
// them apart.
int ReadAlertsXmlFile(const std::filesystem::path& path, SAlertsXmlContent& out, SExchangeFailure* failure)
{
    CFailureOut result(failure);
    return ReadFile<SAlertsKind>(path, out, result);
}

int ReadVRStudioSetupsXmlFile(const std::filesystem::path& path, SVRStudioSetupsXmlContent& out,
                              SExchangeFailure* failure)
{
    CFailureOut result(failure);
    return ReadFile<SVRStudioSetupsKind>(path, out, result);
}
