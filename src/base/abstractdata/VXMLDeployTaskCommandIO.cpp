/*
 * Translates between the XML text of a deploy-task command and a CVXMLDeployTaskCommand. Reading
 * passes from ParseCommand, which bounds and parses the text and finds the command element, to
 * CCommandReader, which fills a copy of the command and remembers the first misfit. Only a read
 * without failure replaces m_command; otherwise its old content stays and is marked invalid with
 * the reason. Writing builds a new document from m_command and stores its text in m_strXml. Each
 * direction spells out the element names itself, so a renamed or added field has to be changed in
 * both.
 */
#include "base/abstractdata/VXMLDeployTaskCommandIO.h"

#include "base/platform/dbcommon/XmlCharacterReferences.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/VXmlDocumentHolder.h"
#include "base/utilities/VXmlValues.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

// Only ReadVersion compares against this name; a command with another "main" is still read, but
// gets version 0.
constexpr const char* kMain = "KezDb";
// Write puts this into "func" and ParseCommand refuses a text whose "func" differs, so changing it
// makes stored commands unreadable.
constexpr const char* kFunction = "KezDbDeployTaskCommand";
constexpr std::uint32_t kEnvelopeVersion = 1;

// Tests for the four white-space characters of XML, whatever the locale.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Shows at most the first 40 bytes of a refused value, with dots when there was more. Control
// characters such as line feeds become spaces, so the reason stays on one line.
std::wstring Quoted(const std::string& text)
{
    std::wstring shown = kez::utils::FromUtf8(text.substr(0, 40));
    for (wchar_t& c : shown)
        if (c < 0x20)
            c = L' ';
    return L"'" + shown + (text.size() > 40 ? L"...'" : L"'");
}

// Parses the text and finds the command element: the first "KEZApplication" of the version-1
// envelope, when its "func" names the command. Empty, with the reason, when the text is no
// command.
pugi::xml_node ParseCommand(const std::wstring& text, pugi::xml_document& document, std::wstring& reason)
{
    const std::wstring tooLarge = L"the text is larger than " +
                                  std::to_wstring(CVXMLDeployTaskCommandIO::kMaxTextBytes / (1024 * 1024)) + L" MiB";
    // Every character takes at least one byte in UTF-8.
    if (text.size() > CVXMLDeployTaskCommandIO::kMaxTextBytes) {
        reason = tooLarge;
        return {};
    }
    const std::string utf8 = kez::utils::ToUtf8(text);
    // Characters outside ASCII take several bytes, so a text that passed the first check can still
    // be too large here.
    if (utf8.size() > CVXMLDeployTaskCommandIO::kMaxTextBytes) {
        reason = tooLarge;
        return {};
    }
    if (utf8.empty()) {
        reason = L"the text is empty";
        return {};
    }
    // The offset counts bytes of the UTF-8 form, so behind non-ASCII characters it can be larger
    // than the index into the wide text.
    if (const std::size_t reference = kez::xml::FindRefusedCharacterReference(utf8); reference != std::string::npos) {
        reason = L"the text holds a character reference at offset " + std::to_wstring(reference) +
                 L" to a character no text can hold";
        return {};
    }
    // Each node and attribute needs one of these, so the tree stays bounded.
    const auto markers =
        static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return c == '<' || c == '='; }));
    // An element with one attribute and a closing tag counts 3: two '<' and one '='. Closing tags
    // and '=' inside texts count too, so the limit can be reached before the tree would hold that
    // many nodes.
    if (markers > CVXMLDeployTaskCommandIO::kMaxNodes) {
        reason = L"the text holds more than " + std::to_wstring(CVXMLDeployTaskCommandIO::kMaxNodes) + L" XML nodes";
        return {};
    }
    // The default options process no document type, so no entity beyond the predefined ones
    // is expanded and nothing outside the text is read.
    const pugi::xml_parse_result parsed =
        document.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        reason = L"the text is not well-formed XML (" + kez::utils::FromUtf8(parsed.description()) + L")";
        return {};
    }
    const std::vector<pugi::xml_node> applications = GetKezApplicationNodes(document, kEnvelopeVersion);
    // The first application element decides; a command behind another one is not found. The
    // emptiness test has to come first, as front() needs an element. A missing "func" gives an
    // empty value and is refused as well.
    if (applications.empty() || std::strcmp(applications.front().attribute("func").value(), kFunction) != 0) {
        reason = L"the text is no deploy-task command";
        return {};
    }
    // The node is only a handle into the document, so the caller must keep the document alive
    // while it uses the node.
    return applications.front();
}

// Reads the sections of a command; the first value that does not fit its field is the
// reason the whole command is refused.
class CCommandReader
{
public:
    // An empty reason stands for success, so Fail has to be given a text that is not empty.
    bool Failed() const { return !m_reason.empty(); }
    const std::wstring& Reason() const { return m_reason; }

    void Fail(const std::wstring& reason)
    {
        // Single fields go on being read after a failure, so later misfits arrive here too and
        // must not replace the first reason.
        if (m_reason.empty())
            m_reason = reason;
    }

    // The child elements of that name, in document order; more than the list cap refuse the
    // command before any is read.
    template <typename Visit> void ForEachChild(const pugi::xml_node& node, const char* name, Visit visit)
    {
        // A missing section arrives as a null node, which has no children; then visit is not
        // called and nothing fails.
        std::size_t count = 0;
        for (pugi::xml_node child = node.child(name); child; child = child.next_sibling(name)) {
            if (++count > CVXMLDeployTaskCommandIO::kMaxListEntries) {
                Fail(L"'" + kez::utils::FromUtf8(node.name()) + L"' holds more than " +
                     std::to_wstring(CVXMLDeployTaskCommandIO::kMaxListEntries) + L" '" + kez::utils::FromUtf8(name) +
                     L"' entries");
                return;
            }
        }
        // Once a failure is recorded no further entry is visited, whether it came from this list
        // or from a field read earlier.
        for (pugi::xml_node child = node.child(name); child && !Failed(); child = child.next_sibling(name))
            visit(child);
    }

    // The least text a field of type T takes: an unsigned 32-bit number is written as its signed
    // 32-bit value, so values of 2^31 and above appear negative and read back modulo 2^32.
    template <typename T> static constexpr std::int64_t Lowest()
    {
        // Other types keep their own lower limit: "-1" is refused for a std::uint16_t but gives
        // 4294967295 for a std::uint32_t.
        if constexpr (std::is_same_v<T, std::uint32_t>)
            return std::numeric_limits<std::int32_t>::min();
        else
            return std::numeric_limits<T>::min();
    }

    // A whole decimal number of the text (blanks around it and a sign allowed), within
    // [minimum, maximum]; an empty text reads as 0.
    template <typename T>
    T Number(const std::string& text, const wchar_t* field, std::int64_t minimum = Lowest<T>(),
             std::int64_t maximum = std::numeric_limits<T>::max())
    {
        // Trimming moves only the view; the text itself stays whole for the message of a refusal.
        std::string_view digits = text;
        while (!digits.empty() && IsBlank(digits.front()))
            digits.remove_prefix(1);
        while (!digits.empty() && IsBlank(digits.back()))
            digits.remove_suffix(1);
        // This tests the untrimmed text: an empty one gives 0, while one made of blanks alone goes
        // on and is refused below.
        if (text.empty())
            return 0;
        // from_chars accepts a leading minus but no plus, so one plus is dropped here. "+5" gives
        // 5; "+-5" and a lone "+" keep the plus and are refused.
        if (!digits.empty() && digits.front() == '+' && digits.size() > 1 && digits[1] != '-')
            digits.remove_prefix(1);
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
        // The end test refuses trailing characters, as in "12x". Parsing into 64 bits lets the
        // range test see values that T cannot hold: 70000 for a std::uint16_t is refused instead
        // of wrapping to 4464.
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || value < minimum ||
            value > maximum) {
            Fail(L"'" + std::wstring(field) + L"' " + Quoted(text) + L" is no whole number from " +
                 std::to_wstring(minimum) + L" to " + std::to_wstring(maximum));
            // This 0 only fills the field; the recorded failure makes Read discard the whole copy.
            return 0;
        }
        // A negative value for a std::uint32_t wraps modulo 2^32 here: -2147483648 becomes
        // 2147483648.
        return static_cast<T>(value);
    }

    // The text of the first child element of that name, empty when there is none. The writer
    // puts no markup where a text belongs: an element there refuses the command.
    std::string Text(const pugi::xml_node& node, const wchar_t* name)
    {
        // The wide name serves the messages; the element names in the tree are UTF-8, so the
        // comparison needs this form.
        const std::string utf8 = kez::utils::WideToUtf8(name);
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element || std::strcmp(child.name(), utf8.c_str()) != 0)
                continue;
            std::string text;
            if (!GetXmlElementText(child, text))
                Fail(L"'" + std::wstring(name) + L"' holds markup instead of text");
            return text;
        }
        return {};
    }

    std::wstring WideText(const pugi::xml_node& node, const wchar_t* name)
    {
        return kez::utils::FromUtf8(Text(node, name));
    }

    // Null when the text is no UUID.
    CUUID Uuid(const pugi::xml_node& node, const wchar_t* name) { return CUUID(Text(node, name)); }

    // Joins Text and Number. A missing element gives an empty text and therefore 0, without a look
    // at the given range.
    template <typename T>
    T Child(const pugi::xml_node& node, const wchar_t* name, std::int64_t minimum = Lowest<T>(),
            std::int64_t maximum = std::numeric_limits<T>::max())
    {
        return Number<T>(Text(node, name), name, minimum, maximum);
    }

    // A flag is any whole number; all but 0 are true.
    bool Flag(const pugi::xml_node& node, const wchar_t* name) { return Child<std::int32_t>(node, name) != 0; }

    // Serves the source and the destination servers. Every field is overwritten, so a missing
    // SessionPriority gives 0 and not the 2 of a new SDeployTaskServerInfo.
    void ReadServer(const pugi::xml_node& node, SDeployTaskServerInfo& server)
    {
        server.Namingservice = WideText(node, L"Namingservice");
        server.ServerName = WideText(node, L"ServerName");
        server.User = Child<std::uint32_t>(node, L"User");
        // The explicit minimum of 0 shuts out the negative form that the other unsigned 32-bit
        // fields accept.
        server.Port = Child<std::uint32_t>(node, L"Port", 0, 65535);
        server.SessionPriority = Child<std::uint32_t>(node, L"SessionPriority");
    }

    // The type codes of a list when its flag is set and the list exists; otherwise the flag
    // becomes false.
    void ReadTypeList(const pugi::xml_node& options, const wchar_t* flagName, const char* listName, bool& use,
                      std::set<std::int32_t>& list)
    {
        use = Flag(options, flagName);
        const pugi::xml_node node = options.child(listName);
        if (!use || !node) {
            use = false;
            return;
        }
        // Empty FileType elements are skipped, since Number would turn them into type 0. The set
        // sorts the codes and drops repeats.
        ForEachChild(node, "FileType", [&](const pugi::xml_node& type) {
            std::string text;
            if (!GetXmlElementText(type, text))
                Fail(L"'FileType' holds markup instead of text");
            else if (!text.empty())
                list.insert(Number<std::int32_t>(text, L"FileType"));
        });
    }

    SDeployTaskOptions ReadOptions(const pugi::xml_node& node)
    {
        SDeployTaskOptions options;
        // The enums have std::uint32_t as their underlying type, so a number without an
        // enumerator, such as 7, can be held and written back unchanged.
        options.DeployMode = static_cast<SDeployTaskOptions::EDeployMode>(Child<std::uint32_t>(node, L"DeployMode"));
        // A missing element reads as 0 and so selects ProcessingSequenceFilesServers, although a
        // new SDeployTaskOptions starts with ProcessingSequenceParallel.
        options.CopyBehaviour =
            static_cast<SDeployTaskOptions::EProcessingSequence>(Child<std::uint32_t>(node, L"CopyBehaviour"));
        options.CopyMode = static_cast<SDeployTaskOptions::ECopyMode>(Child<std::uint32_t>(node, L"CopyMode"));
        options.OverwriteExistingObjects = Flag(node, L"OverwriteExistingObjects");
        options.OverwriteExistingReferences = Flag(node, L"OverwriteExistingReferences");
        options.KeepOriginalOwner = Flag(node, L"KeepOriginalOwner");
        options.IncludeSubFolders = Flag(node, L"IncludeSubFolders");
        ReadTypeList(node, L"UseIncludeList", "IncludeList", options.UseIncludeList, options.IncludeList);
        // The list name has to be spelled exactly as in WriteOptions; if only one side changed,
        // the list would not be found and its flag would read as false.
        ReadTypeList(node, L"UseExcludeList", "ExludeList", options.UseExcludeList, options.ExcludeList);
        options.DoDelete = Flag(node, L"DoDelete");
        options.SynchSystemData = Child<std::uint32_t>(node, L"SynchSystemData");
        options.SynchTavikData = Child<std::uint32_t>(node, L"SynchTavikData");
        options.OverwriteCreationDate = Flag(node, L"OverwriteCreationDate");
        options.OverwriteModificationDate = Flag(node, L"OverwriteModificationDate");
        return options;
    }

    SDeployTaskSearchEntry ReadSearchEntry(const pugi::xml_node& node)
    {
        SDeployTaskSearchEntry entry;
        entry.Name = WideText(node, L"Name");
        entry.FileType = Child<std::uint16_t>(node, L"FileType");
        entry.CreatedFrom = Child<std::int32_t>(node, L"CreatedFrom");
        entry.CreatedTo = Child<std::int32_t>(node, L"CreatedTo");
        entry.ModifiedFrom = Child<std::int32_t>(node, L"ModifiedFrom");
        entry.ModifiedTo = Child<std::int32_t>(node, L"ModifiedTo");
        entry.GroupIDs = Flag(node, L"GroupIDs");
        entry.Owner = Child<std::uint16_t>(node, L"Owner");
        entry.Modifier = Child<std::uint16_t>(node, L"Modifier");
        entry.CheckedOutBy = Child<std::uint16_t>(node, L"CheckedOutBy");
        entry.FolderId = Uuid(node, L"FolderId");
        entry.UseSubFolders = Flag(node, L"UseSubFolders");
        entry.FileSizeFrom = Child<std::uint32_t>(node, L"FileSizeFrom");
        entry.FileSizeTo = Child<std::uint32_t>(node, L"FileSizeTo");
        entry.UseRights = Flag(node, L"UseRights");
        entry.Rights = Child<std::uint16_t>(node, L"Rights");
        // Keywords stand in an attribute, not in a text child. A Keyword element without
        // KeywordName still adds an entry, an empty one.
        ForEachChild(node.child("KeywordEntrys"), "Keyword", [&](const pugi::xml_node& keyword) {
            entry.KeywordEntrys.push_back(kez::utils::FromUtf8(keyword.attribute("KeywordName").value()));
        });
        entry.KeywordAndOr = Flag(node, L"KeywordAndOr");
        // An Id that is no UUID still adds its entry, so the list is as long as the one in the
        // text.
        ForEachChild(node.child("UUIDEntrys"), "UUID",
                     [&](const pugi::xml_node& uuid) { entry.UUIDEntrys.emplace_back(uuid.attribute("Id").value()); });
        entry.UIDAndOr = Flag(node, L"UIDAndOr");
        entry.LinkType = Child<std::uint32_t>(node, L"LinkType");
        // Attribute is a byte string, so it is taken as UTF-8 and not widened as Name is.
        entry.Attribute = Text(node, L"Attribute");
        return entry;
    }

    void Read(const pugi::xml_node& application, CVXMLDeployTaskCommand& command)
    {
        ReadServer(application.child("SourceServer").child("ServerInfo"), command.SourceServer);

        // The command arrives as a copy of the previous one. Without emptying each list first, the
        // old entries would stay in front of the new ones.
        command.DestinationServers.clear();
        ForEachChild(application.child("DestinationServers"), "ServerInfo", [&](const pugi::xml_node& node) {
            SDeployTaskServerInfo server;
            ReadServer(node, server);
            // The constructor clears the create flag when the path is empty, so a text with the
            // flag set to 1 but no path reads as false.
            command.DestinationServers.emplace_back(server, Uuid(node, L"DeployTargetUUID"),
                                                    WideText(node, L"DeployTargetAlternatePath"),
                                                    Flag(node, L"DeployTargetDoCreatePathIfNotExist"));
        });

        command.Options = ReadOptions(application.child("Options"));

        command.DeployListSearch.clear();
        ForEachChild(application.child("DeployListSearch"), "SearchEntry",
                     [&](const pugi::xml_node& node) { command.DeployListSearch.push_back(ReadSearchEntry(node)); });

        command.DeployListFiles.clear();
        ForEachChild(application.child("DeployListFiles"), "DS", [&](const pugi::xml_node& node) {
            SDeployTaskObject object;
            // A missing "t" gives type 0; a negative value or one above 65535 refuses the command.
            object.t = Number<std::uint16_t>(node.attribute("t").value(), L"t");
            object.id = CUUID(node.attribute("id").value());
            command.DeployListFiles.push_back(object);
        });

        // Asking a null node for a child gives a null node again, so a missing section needs no
        // test of its own and both flags read as false.
        const pugi::xml_node differences = application.child("DeployListDifferences").child("DifferencesEntry");
        command.DeployListDifferences.DeleteMissingFilesOnMasterFromSlave =
            Flag(differences, L"DeleteMissingFilesOnMasterFromSlave");
        command.DeployListDifferences.IgnoreDifferentSizeBecauseOfHistoryOnly =
            Flag(differences, L"IgnoreDifferentSizeBecauseOfHistoryOnly");
    }

private:
    std::wstring m_reason;
};

// The application element's version; 0 unless the element is the command's of "KezDb".
std::uint32_t ReadVersion(const pugi::xml_node& application)
{
    // ParseCommand has already compared "func", so for its result it is "main" that decides
    // between the version in the text and 0.
    if (std::strcmp(application.attribute("main").value(), kMain) != 0 ||
        std::strcmp(application.attribute("func").value(), kFunction) != 0)
        return 0;
    return static_cast<std::uint32_t>(ReadXmlDecimal32(application.attribute("version").value()));
}

// Writing: every value is a text child of its element, written even when empty.
pugi::xml_node AppendText(pugi::xml_node parent, const char* name, const std::string& text)
{
    // Callers pass plain text: pugixml escapes characters such as '&' and '<' when the document is
    // saved.
    pugi::xml_node element = parent.append_child(name);
    element.append_child(pugi::node_pcdata).set_value(text.c_str());
    return element;
}

void AppendText(pugi::xml_node parent, const char* name, const std::wstring& text)
{
    AppendText(parent, name, kez::utils::ToUtf8(text));
}

// Numbers appear as their signed 32-bit value.
void AppendNumber(pugi::xml_node parent, const char* name, std::uint32_t value)
{
    // 4294967295 is written as "-1", which Child reads back as the same number. The 16-bit fields
    // widen to small positive values and never appear negative.
    AppendText(parent, name, std::to_string(static_cast<std::int32_t>(value)));
}

void AppendSigned(pugi::xml_node parent, const char* name, std::int32_t value)
{
    AppendText(parent, name, std::to_string(value));
}

void AppendFlag(pugi::xml_node parent, const char* name, bool value)
{
    AppendText(parent, name, std::string(value ? "1" : "0"));
}

void AppendUuid(pugi::xml_node parent, const char* name, const CUUID& value)
{
    AppendText(parent, name, value.ToString(CUUID::uuidFmt));
}

// A section replaces the first one of its name.
pugi::xml_node AppendSection(pugi::xml_node application, const char* name)
{
    // Removing a section that does not exist does nothing, so this also serves a new application
    // element.
    application.remove_child(name);
    return application.append_child(name);
}

void WriteServer(pugi::xml_node node, const SDeployTaskServerInfo& server)
{
    AppendText(node, "Namingservice", server.Namingservice);
    AppendText(node, "ServerName", server.ServerName);
    AppendNumber(node, "User", server.User);
    AppendNumber(node, "Port", server.Port);
    AppendNumber(node, "SessionPriority", server.SessionPriority);
}

void WriteTypeList(pugi::xml_node options, const char* flagName, const char* listName, bool use,
                   const std::set<std::int32_t>& list)
{
    // A list whose flag is off is not written and so is lost on the next read. An empty list with
    // its flag on is written as a cleared flag, without a list element.
    const bool written = use && !list.empty();
    AppendFlag(options, flagName, written);
    if (!written)
        return;
    const pugi::xml_node node = options.append_child(listName);
    for (const std::int32_t type : list)
        AppendSigned(node, "FileType", type);
}

// The order of the elements differs from the one in ReadOptions, which is harmless to reading
// because fields are looked up by name. The same holds for WriteSearchEntry and ReadSearchEntry.
void WriteOptions(pugi::xml_node node, const SDeployTaskOptions& options)
{
    AppendNumber(node, "DeployMode", options.DeployMode);
    AppendNumber(node, "CopyBehaviour", options.CopyBehaviour);
    AppendNumber(node, "CopyMode", options.CopyMode);
    AppendFlag(node, "OverwriteExistingObjects", options.OverwriteExistingObjects);
    AppendFlag(node, "OverwriteExistingReferences", options.OverwriteExistingReferences);
    AppendFlag(node, "KeepOriginalOwner", options.KeepOriginalOwner);
    AppendFlag(node, "DoDelete", options.DoDelete);
    AppendNumber(node, "SynchSystemData", options.SynchSystemData);
    AppendNumber(node, "SynchTavikData", options.SynchTavikData);
    AppendFlag(node, "IncludeSubFolders", options.IncludeSubFolders);
    WriteTypeList(node, "UseIncludeList", "IncludeList", options.UseIncludeList, options.IncludeList);
    WriteTypeList(node, "UseExcludeList", "ExludeList", options.UseExcludeList, options.ExcludeList);
    AppendFlag(node, "OverwriteCreationDate", options.OverwriteCreationDate);
    AppendFlag(node, "OverwriteModificationDate", options.OverwriteModificationDate);
}

void WriteSearchEntry(pugi::xml_node node, const SDeployTaskSearchEntry& entry)
{
    AppendNumber(node, "Rights", entry.Rights);
    AppendFlag(node, "UseRights", entry.UseRights);
    AppendNumber(node, "FileType", entry.FileType);
    AppendNumber(node, "LinkType", entry.LinkType);
    AppendNumber(node, "Owner", entry.Owner);
    AppendNumber(node, "Modifier", entry.Modifier);
    AppendNumber(node, "CheckedOutBy", entry.CheckedOutBy);
    AppendFlag(node, "GroupIDs", entry.GroupIDs);
    AppendText(node, "Attribute", entry.Attribute);
    AppendText(node, "Name", entry.Name);
    AppendSigned(node, "CreatedFrom", entry.CreatedFrom);
    AppendSigned(node, "CreatedTo", entry.CreatedTo);
    AppendSigned(node, "ModifiedFrom", entry.ModifiedFrom);
    AppendSigned(node, "ModifiedTo", entry.ModifiedTo);
    AppendNumber(node, "FileSizeFrom", entry.FileSizeFrom);
    AppendNumber(node, "FileSizeTo", entry.FileSizeTo);
    AppendFlag(node, "KeywordAndOr", entry.KeywordAndOr);
    // The list element is written even without keywords and then reads back as an empty list.
    pugi::xml_node keywords = node.append_child("KeywordEntrys");
    for (const std::wstring& keyword : entry.KeywordEntrys)
        keywords.append_child("Keyword").append_attribute("KeywordName").set_value(kez::utils::ToUtf8(keyword).c_str());
    AppendFlag(node, "UIDAndOr", entry.UIDAndOr);
    AppendUuid(node, "FolderId", entry.FolderId);
    AppendFlag(node, "UseSubFolders", entry.UseSubFolders);
    pugi::xml_node uuids = node.append_child("UUIDEntrys");
    for (const CUUID& uuid : entry.UUIDEntrys)
        uuids.append_child("UUID").append_attribute("Id").set_value(uuid.ToString(CUUID::uuidFmt).c_str());
}

} // namespace

// The given command is what the text is read over: it supplies the content that remains, marked
// invalid, when the text is refused. The constructor does not report the result; it shows in the
// command's IsValid.
CVXMLDeployTaskCommandIO::CVXMLDeployTaskCommandIO(const std::wstring& text, const CVXMLDeployTaskCommand& command)
    : m_strXml(text), m_command(command)
{
    Read(text);
}

CVXMLDeployTaskCommandIO::~CVXMLDeployTaskCommandIO() = default;

// Does a full read, not just a look at the envelope: a text with the right "func" but a Port of
// 70000 gives false.
bool CVXMLDeployTaskCommandIO::IsDeployTaskCommand(const std::wstring& text)
{
    return CVXMLDeployTaskCommandIO(text).GetCommand().IsValid();
}

bool CVXMLDeployTaskCommandIO::Read(const std::wstring& text)
{
    // Stored before anything is checked, so after a refusal m_strXml holds the refused text while
    // m_command keeps its earlier content.
    m_strXml = text;
    // Has to live until the reader is done, since the application node points into it.
    pugi::xml_document document;
    std::wstring reason;
    const pugi::xml_node application = ParseCommand(text, document, reason);
    if (!application) {
        m_command.SetInvalid(reason);
        return false;
    }

    // Missing sections and elements read as 0, false, empty or null, not as the defaults of a
    // new command. What is read goes into a copy, so a refused command changes nothing.
    CVXMLDeployTaskCommand command = m_command;
    command.SetVersion(ReadVersion(application));
    CCommandReader reader;
    // Returns nothing; whether the values fitted is known only from Failed afterwards.
    reader.Read(application, command);
    if (reader.Failed()) {
        m_command.SetInvalid(reader.Reason());
        return false;
    }
    // The copy may still carry the refusal of an earlier text; this resets both the flag and the
    // reason.
    command.SetValid(true);
    m_command = std::move(command);
    return true;
}

// Builds the whole text anew from m_command and replaces m_strXml; nothing of the former text is
// carried over. The command's valid flag and the version it was read with are not consulted, and
// the version written is 1.
void CVXMLDeployTaskCommandIO::Write()
{
    pugi::xml_document document;
    if (!document.first_child())
        document.append_child("NKEZXML").append_attribute("version").set_value("1");
    pugi::xml_node application = document.child("NKEZXML").append_child("KEZApplication");
    application.append_attribute("main").set_value(kMain);
    application.append_attribute("func").set_value(kFunction);
    application.append_attribute("version").set_value("1");

    const CVXMLDeployTaskCommand& command = m_command;
    WriteServer(AppendSection(application, "SourceServer").append_child("ServerInfo"), command.SourceServer);

    pugi::xml_node targets = AppendSection(application, "DestinationServers");
    for (const SDeployTaskTargetServer& target : command.DestinationServers) {
        pugi::xml_node node = targets.append_child("ServerInfo");
        // Writes the part that a target shares with the source server; the target's own three
        // elements follow in the same ServerInfo, where the reader looks for them.
        WriteServer(node, target);
        AppendUuid(node, "DeployTargetUUID", target.DeployTargetUUID);
        AppendText(node, "DeployTargetAlternatePath", target.DeployTargetAlternatePath);
        AppendFlag(node, "DeployTargetDoCreatePathIfNotExist", target.DeployTargetDoCreatePathIfNotExist);
    }

    WriteOptions(AppendSection(application, "Options"), command.Options);

    pugi::xml_node search = AppendSection(application, "DeployListSearch");
    for (const SDeployTaskSearchEntry& entry : command.DeployListSearch)
        WriteSearchEntry(search.append_child("SearchEntry"), entry);

    pugi::xml_node files = AppendSection(application, "DeployListFiles");
    for (const SDeployTaskObject& object : command.DeployListFiles) {
        pugi::xml_node node = files.append_child("DS");
        // Objects keep their values in attributes, unlike most fields, and the reader takes "id"
        // and "t" from there.
        node.append_attribute("id").set_value(object.id.ToString(CUUID::uuidFmt).c_str());
        node.append_attribute("t").set_value(std::to_string(object.t).c_str());
    }

    // One entry holds both flags, and the reader looks only at the first DifferencesEntry.
    pugi::xml_node differences = AppendSection(application, "DeployListDifferences").append_child("DifferencesEntry");
    AppendFlag(differences, "DeleteMissingFilesOnMasterFromSlave",
               command.DeployListDifferences.DeleteMissingFilesOnMasterFromSlave);
    AppendFlag(differences, "IgnoreDifferentSizeBecauseOfHistoryOnly",
               command.DeployListDifferences.IgnoreDifferentSizeBecauseOfHistoryOnly);

    std::ostringstream stream;
    // For a narrow stream encoding_auto means UTF-8, which is what the conversion below expects.
    // The indentation goes between elements and not into those that hold only text, so the values
    // stay as they are.
    document.save(stream, "\t", pugi::format_indent, pugi::encoding_auto);
    m_strXml = kez::utils::FromUtf8(stream.str());
}
