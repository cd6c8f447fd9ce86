/*
 * Carries a registry subtree to and from an XML settings file, with a tree of SRegistryKeyNode in
 * memory between the two. Export fills the tree from the registry under a read snapshot and writes
 * it as nested K elements for keys and E elements for values. Import loads and checks the file,
 * builds the tree, removes values that may not be imported and then replaces the registry subtree
 * within one transaction. Values are held as text in the tree; one pair of helpers converts
 * between that text and registry bytes. Reading the registry and reading the file apply the same
 * limits on depth, names and value text.
 */
#include "base/utilities/VRegistryExportImport.h"

#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/dbcommon/XmlCharacterReferences.h"
#include "base/platform/singles/SystemNames.h"
#include "base/platform/win/RegistryTransaction.h"
#include "base/platform/win/SafeFile.h"
#include "base/utilities/CaseFold.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/VBase64.h"
#include "base/utilities/XmlStringWriter.h"

#include <ace/Log_Msg.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

const wchar_t* const CVRegistryExportImport::kBasePath = L"SOFTWARE\\talmo\\kez|db";
const wchar_t* const CVRegistryExportImport::kKeyName = L"manager";
const char* const CVRegistryExportImport::kDocumentType = "Kez QZ Manager Registry";

namespace {

constexpr LONG kErrorInvalidData = 13;

// An import never sets the folder that start-up deletes recursively: a file from
// elsewhere must not choose it.
struct SNeverImported
{
    const wchar_t* keyPath; // below the settings tree's root, '\'-separated
    const wchar_t* valueName;
};
// The path starts below the "manager" key, so this entry stands for the value LRU-TempPath in
// manager\settings\import\general. DropNeverImported compares both parts without regard to case.
constexpr SNeverImported kNeverImported[] = {{L"settings\\import\\general", L"LRU-TempPath"}};

std::filesystem::path ToFilePath(const std::wstring& path)
{
    return std::filesystem::path(kez::utils::WideToUtf8(path));
}

bool SameName(const std::wstring& left, const wchar_t* right)
{
    return kez::utils::EqualsNoCase(left, right);
}

bool IsValidKeyName(const std::wstring& name)
{
    // Both the registry walk and the file reader use this test for subkeys, so a subkey name that
    // was exported is also accepted on import. The length counts wchar_t elements.
    return !name.empty() && name.size() <= CVRegistryExportImport::kMaxKeyNameLength &&
           name.find(L'\\') == std::wstring::npos;
}

// Digits only, at most max.
bool ParseUnsigned(const std::string& text, std::uint64_t max, std::uint64_t& value)
{
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    // from_chars takes no leading space or sign, and the comparison of stop with end refuses
    // trailing characters such as in "12a". A number beyond 64 bits comes back as an error, while
    // leading zeros are accepted.
    const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    return error == std::errc() && stop == end && value <= max;
}

// The writer's form exactly: whole groups, "=" only filling the last one.
bool IsCanonicalBase64(const std::string& text)
{
    // "QQ==" passes with two padding characters and "QQ" checked as data; "QQ=" fails on its
    // length. Empty text passes, as it stands for an empty binary value.
    if (text.size() % 4 != 0)
        return false;
    std::size_t padding = 0;
    // The padding count stops at two, so in "Q===" the first "=" is checked as data and refused.
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        const char c = text[i];
        const bool inAlphabet =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (!inAlphabet)
            return false;
    }
    return true;
}

void AppendWide(const std::wstring& text, std::vector<BYTE>& data)
{
    const BYTE* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    // The extra element is the terminating NUL, which registry strings carry as part of their
    // data. An empty text therefore still gives one element.
    data.insert(data.end(), bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
}

std::uint64_t LittleEndian(const BYTE* data, DWORD size, DWORD width)
{
    std::uint64_t value = 0;
    // The lowest byte comes first: 10 27 00 00 in hex gives 0x2710, or 10000. A single byte 05
    // gives 5, no data gives 0, and bytes beyond width are ignored.
    for (DWORD i = 0; i < size && i < width; ++i)
        value |= static_cast<std::uint64_t>(data[i]) << (8 * i);
    return value;
}

std::wstring WideText(const BYTE* data, DWORD size)
{
    // The division drops an incomplete last element. The text then ends at the first NUL, so
    // neither the terminator nor anything behind it gets into the file; data without a terminator
    // is taken whole.
    std::wstring text(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t));
    const std::size_t nul = text.find(L'\0');
    if (nul != std::wstring::npos)
        text.resize(nul);
    return text;
}

// The registry's data in the file's text form; false for a type the file does not carry.
// data is aligned for wchar_t and holds size bytes.
bool DataToText(DWORD type, const BYTE* data, DWORD size, std::string& text)
{
    switch (type) {
    case REG_SZ:
        text = kez::utils::ToUtf8(WideText(data, size));
        return true;
    case REG_DWORD:
        // A shorter value counts as its low bytes.
        text = std::to_string(LittleEndian(data, size, 4));
        return true;
    case REG_BINARY:
        CVBase64::Encode(data, size, text);
        return true;
    default:
        return false;
    }
}

// The entry's text as registry data; false when the text does not fit the type.
bool TextToData(const SRegistryValueEntry& entry, std::vector<BYTE>& data)
{
    // Callers reuse data from one value to the next, so it is emptied first. An import converts
    // each value twice: ReadKeyChecked does it as a trial, and ApplyKey to get the bytes it
    // writes.
    data.clear();
    if (entry.text.size() > CVRegistryExportImport::kMaxValueText)
        return false;
    switch (entry.type) {
    case REG_SZ:
        AppendWide(kez::utils::FromUtf8(entry.text), data);
        return true;
    case REG_DWORD: {
        std::uint64_t value = 0;
        if (!ParseUnsigned(entry.text, std::numeric_limits<std::uint32_t>::max(), value))
            return false;
        // Lowest byte first, the reverse of LittleEndian: 10000 is stored as 10 27 00 00 in hex.
        for (DWORD i = 0; i < 4; ++i)
            data.push_back(static_cast<BYTE>(value >> (8 * i)));
        return true;
    }
    case REG_BINARY: {
        // Decode's outcome is not examined below, so the text has to be checked in full
        // beforehand.
        if (!IsCanonicalBase64(entry.text))
            return false;
        std::string bytes;
        CVBase64::Decode(entry.text, bytes);
        data.assign(bytes.begin(), bytes.end());
        return true;
    }
    default:
        return false;
    }
}

void LogSkipped(const char* what, const std::wstring& name, const char* reason)
{
    // %C takes a narrow string in ACE, which is why the wide name is converted to UTF-8 first.
    ACE_DEBUG((LM_WARNING, ACE_TEXT("Settings export skips %C '%C': %C\n"), what, kez::utils::WideToUtf8(name).c_str(),
               reason));
}

void LogNotImported(const std::wstring& key, const std::wstring& name, const char* reason)
{
    ACE_DEBUG((LM_WARNING, ACE_TEXT("Settings import skips value '%C' of key '%C': %C\n"),
               kez::utils::WideToUtf8(name).c_str(), kez::utils::WideToUtf8(key).c_str(), reason));
}

// 0, 101 or 102.
int ReadFileCapped(const std::wstring& path, std::string& bytes)
{
    // Non-blocking, so that a FIFO in place of the file cannot stall the reader.
    const int fd = ::open(kez::utils::WideToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return CVRegistryExportImport::eCannotParse;
    int code = CVRegistryExportImport::eSuccess;
    struct stat info
    {
    };
    // The open descriptor is examined rather than the path, so what is checked is the very file
    // that is read, even if the path is given another file in between.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        code = CVRegistryExportImport::eCannotParse;
    } else if (static_cast<std::uint64_t>(info.st_size) > CVRegistryExportImport::kMaxFileSize) {
        // The size is compared before the reserve below, so an oversized file is refused without
        // memory being set aside for it.
        code = CVRegistryExportImport::eFileTooLarge;
    } else {
        bytes.clear();
        bytes.reserve(static_cast<std::size_t>(info.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            // A read interrupted by a signal has delivered nothing and is simply repeated.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                code = CVRegistryExportImport::eCannotParse;
                break;
            }
            // A file that shrank after fstat just ends earlier; the bytes received so far count as
            // its content.
            if (got == 0)
                break;
            // The file may grow while it is read.
            if (bytes.size() + static_cast<std::size_t>(got) > CVRegistryExportImport::kMaxFileSize) {
                code = CVRegistryExportImport::eFileTooLarge;
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    // After an error bytes may hold part of the file, so callers have to look at the code first.
    return code;
}

void DropNeverImported(SRegistryKeyNode& tree)
{
    for (const SNeverImported& never : kNeverImported) {
        // Sibling keys of the same name land in one key, so every one of them counts.
        std::vector<SRegistryKeyNode*> level{&tree};
        const std::wstring path = never.keyPath;
        std::size_t start = 0;
        // Each round takes one path segment and moves level down to the matching subkeys. For
        // "settings\import\general" the segments start at 0, 9 and 16; the last one ends at 23,
        // which sets start to 24 and ends the loop. A segment without a match empties level and
        // ends it early.
        while (!level.empty() && start <= path.size()) {
            std::size_t end = path.find(L'\\', start);
            if (end == std::wstring::npos)
                end = path.size();
            const std::wstring segment = path.substr(start, end - start);
            // Pointers into the subKeys vectors stay valid because the walk adds and removes no
            // keys; only values are erased, after the walk.
            std::vector<SRegistryKeyNode*> next;
            for (SRegistryKeyNode* node : level)
                for (SRegistryKeyNode& sub : node->subKeys)
                    if (SameName(sub.name, segment.c_str()))
                        next.push_back(&sub);
            level = std::move(next);
            start = end + 1;
        }
        for (SRegistryKeyNode* key : level)
            std::erase_if(key->values,
                          [&never](const SRegistryValueEntry& value) { return SameName(value.name, never.valueName); });
    }
}

} // namespace

DBVERSION CVRegistryExportImport::GetFormatVersion()
{
    // Written into each file as Version and also the highest version LoadSettingsFile accepts.
    // Raising it makes programs that still have the lower number refuse new files with
    // eNewerVersion.
    return DBVERSION(1, 0, 1, 0, false);
}

bool CVRegistryExportImport::Export(const std::wstring& path, const std::wstring& computer, const std::wstring& user,
                                    const std::uint64_t* time)
{
    KEZ_FUNCTION_TRACE(L"CVRegistryExportImport::Export");
    SRegistryKeyNode tree;
    // ReadRegistryKeyAt opens the key by the node's own name, so the name must be set before the
    // call.
    tree.name = kKeyName;
    {
        // The whole walk reads one state of the tree, whatever an import in another
        // process commits meanwhile.
        const kez::win::RegistryReadSnapshot snapshot(HKEY_CURRENT_USER);
        if (snapshot.Status() != ERROR_SUCCESS)
            return false;
        HKEY base = nullptr;
        // A missing base path fails the export, unlike a missing "manager" key below it, which
        // gives an empty tree.
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kBasePath, 0, KEY_READ, &base) != ERROR_SUCCESS)
            return false;
        const LONG read = ReadRegistryKeyAt(base, tree, 1);
        RegCloseKey(base);
        // A missing settings key is an empty tree; any other failure is no export.
        if (read != ERROR_SUCCESS && read != static_cast<LONG>(ERROR_FILE_NOT_FOUND))
            return false;
    }
    // The snapshot has ended with its block, so it is not held while the file is written.
    return WriteSettingsFile(path, computer, user, time, tree);
}

bool CVRegistryExportImport::Import(const std::wstring& path, int* result)
{
    KEZ_FUNCTION_TRACE(L"CVRegistryExportImport::Import");
    if (result != nullptr)
        *result = eSuccess;
    SRegistryKeyNode tree;
    if (!ReadSettingsFile(path, kez::utils::ToUtf8(kKeyName), tree, result))
        return false;
    // This must happen before ApplyTree. As that deletes the old subtree first, a value dropped
    // here is absent after the import and does not keep its earlier data.
    DropNeverImported(tree);
    // ApplyTree stores a code only on failure; on success *result keeps the eSuccess set earlier.
    return ApplyTree(HKEY_CURRENT_USER, kBasePath, tree, result);
}

int CVRegistryExportImport::ReadSettingsFileHeader(const std::wstring& path, std::wstring* computer, std::wstring* user,
                                                   std::uint64_t* time)
{
    KEZ_FUNCTION_TRACE(L"CVRegistryExportImport::ReadSettingsFileHeader");
    // Without a document to fill, the file is parsed into a local one and only the header values
    // come out. The "manager" key must exist, but its subkeys and values are not checked.
    return LoadSettingsFile(path, kez::utils::ToUtf8(kKeyName), nullptr, nullptr, computer, user, time);
}

bool CVRegistryExportImport::WriteSettingsFile(const std::wstring& path, const std::wstring& computer,
                                               const std::wstring& user, const std::uint64_t* time,
                                               const SRegistryKeyNode& tree)
{
    KEZ_FUNCTION_TRACE(L"CVRegistryExportImport::WriteSettingsFile");
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("Talmo-Document");
    root.append_attribute("Type") = kDocumentType;
    root.append_attribute("Version") = GetFormatVersion().ToString(true).c_str();
    // Empty names stand for this computer and the logged-on user.
    const std::wstring computerName = computer.empty() ? KezSingles::GetLocalComputerName() : computer;
    root.append_attribute("Computer") = kez::utils::ToUtf8(computerName).c_str();
    const std::wstring userName = user.empty() ? KezSingles::GetLogonUserName() : user;
    root.append_attribute("User") = kez::utils::ToUtf8(userName).c_str();
    std::uint64_t seconds = time != nullptr ? *time : 0;
    // A time of 0 is treated like a null pointer: the current time is written.
    if (seconds == 0)
        seconds = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    root.append_attribute("Time") = std::to_string(seconds).c_str();
    WriteKey(root, tree);

    std::string bytes;
    CXmlStringWriter writer(bytes);
    document.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    // Mode 0600 lets only the file's owner read and write it.
    return kez::win::SafeFile::WriteFile(ToFilePath(path), bytes, 0600);
}

void CVRegistryExportImport::WriteKey(pugi::xml_node parent, const SRegistryKeyNode& node)
{
    pugi::xml_node key = parent.append_child("K");
    key.append_attribute("N") = kez::utils::ToUtf8(node.name).c_str();
    // Subkeys are written before values, but the reader collects K and E elements in separate
    // passes, so their order relative to each other carries no meaning.
    for (const SRegistryKeyNode& sub : node.subKeys)
        WriteKey(key, sub);
    for (const SRegistryValueEntry& entry : node.values) {
        std::string letter;
        TypeToLetter(entry.type, letter);
        // An entry whose type has no letter is left out. ReadRegistryKeyAt stores only the three
        // known types, so this concerns trees filled by other means.
        if (letter.empty())
            continue;
        pugi::xml_node value = key.append_child("E");
        value.append_attribute("N") = kez::utils::ToUtf8(entry.name).c_str();
        value.append_attribute("T") = letter.c_str();
        value.append_attribute("V") = entry.text.c_str();
    }
}

// The checks run in a fixed order and the first one that fails decides the code. Output values are
// stored along the way, so computer may already be set when eNoUser is returned. A caller that
// asks for keyElement must also pass document, since the handle would otherwise point into the
// local document that is destroyed on return.
int CVRegistryExportImport::LoadSettingsFile(const std::wstring& path, const std::string& keyName,
                                             pugi::xml_document* document, pugi::xml_node* keyElement,
                                             std::wstring* computer, std::wstring* user, std::uint64_t* time)
{
    KEZ_FUNCTION_TRACE(L"CVRegistryExportImport::LoadSettingsFile");
    std::string bytes;
    const int read = ReadFileCapped(path, bytes);
    if (read != eSuccess)
        return read;

    // The parser knows only the predefined and numeric character references: a DOCTYPE
    // is skipped, and no entity, internal or external, is ever expanded or fetched.
    pugi::xml_document localDocument;
    pugi::xml_document& xml = document != nullptr ? *document : localDocument;
    // As a fragment with its comments and processing instructions, so that whatever lies
    // beside the root element is seen.
    const pugi::xml_parse_result parsed = xml.load_buffer(
        bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_fragment | pugi::parse_comments | pugi::parse_pi,
        pugi::encoding_auto);
    if (!parsed)
        return eCannotParse;
    bool afterRoot = false;
    // Comments and processing instructions may stand before the root element, but nothing may
    // follow it, not even a comment. Text outside the root is refused as well. Whitespace alone
    // creates no node under these parse options, so the line break at the end of a written file
    // does no harm.
    for (const pugi::xml_node node : xml.children()) {
        if (afterRoot || node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            return eCannotParse;
        afterRoot = node.type() == pugi::node_element;
    }
    if (!afterRoot)
        return eCannotParse;
    // A character reference may name no character a text cannot hold; a file in UTF-16 or
    // UTF-32 is looked at as the parser reads it, its references left undecoded.
    if (parsed.encoding == pugi::encoding_utf8) {
        if (kez::xml::FindRefusedCharacterReference(bytes) != std::string::npos)
            return eCannotParse;
    } else {
        pugi::xml_document undecoded;
        if (!undecoded.load_buffer(bytes.data(), bytes.size(), pugi::parse_default & ~pugi::parse_escapes,
                                   pugi::encoding_auto) ||
            kez::xml::HoldsRefusedCharacterReference(undecoded))
            return eCannotParse;
    }

    pugi::xml_node root = xml.find_child_by_attribute("Talmo-Document", "Type", kDocumentType);
    if (root.type() != pugi::node_element)
        root = pugi::xml_node();
    if (!root)
        return eNoRoot;
    const pugi::xml_attribute version = root.attribute("Version");
    if (!version)
        return eNoVersion;
    const DBVERSION fileVersion(version.as_string());
    // The last argument is set to false as in GetFormatVersion, so only the four numbers count in
    // the comparison. Equal and lower versions are read.
    const DBVERSION comparable(fileVersion.GetMajor(), fileVersion.GetMinor(), fileVersion.GetRevision(),
                               fileVersion.GetBuild(), false);
    if (comparable > GetFormatVersion())
        return eNewerVersion;
    const pugi::xml_attribute computerAttribute = root.attribute("Computer");
    if (!computerAttribute)
        return eNoComputer;
    if (computer != nullptr)
        *computer = kez::utils::FromUtf8(computerAttribute.value());
    const pugi::xml_attribute userAttribute = root.attribute("User");
    if (!userAttribute)
        return eNoUser;
    if (user != nullptr)
        *user = kez::utils::FromUtf8(userAttribute.value());
    if (time != nullptr) {
        std::uint64_t seconds = 0;
        const pugi::xml_attribute timeAttribute = root.attribute("Time");
        // Time is optional: a missing or malformed one gives 0 and no error code. The reset is
        // needed because a text like "12a" fails only after 12 has been stored in seconds.
        if (timeAttribute && !ParseUnsigned(timeAttribute.value(), std::numeric_limits<std::uint64_t>::max(), seconds))
            seconds = 0;
        *time = seconds;
    }
    // Only K elements directly below the root are searched, and the name must match exactly,
    // including case.
    pugi::xml_node key = root.find_child_by_attribute("K", "N", keyName.c_str());
    if (key.type() != pugi::node_element)
        key = pugi::xml_node();
    if (!key)
        return eNoKey;
    if (keyElement != nullptr)
        *keyElement = key;
    return eSuccess;
}

bool CVRegistryExportImport::ReadSettingsFile(const std::wstring& path, const std::string& keyName,
                                              SRegistryKeyNode& tree, int* result)
{
    KEZ_FUNCTION_TRACE(L"CVRegistryExportImport::ReadSettingsFile");
    tree = SRegistryKeyNode();
    pugi::xml_document document;
    pugi::xml_node key;
    int code = LoadSettingsFile(path, keyName, &document, &key);
    std::size_t values = 0;
    if (code == eSuccess)
        code = ReadKeyChecked(tree, key, 1, values);
    // Whatever was read before the failure is discarded, so the caller gets a complete tree or an
    // empty one.
    if (code != eSuccess)
        tree = SRegistryKeyNode();
    if (result != nullptr)
        *result = code;
    return code == eSuccess;
}

void CVRegistryExportImport::ReadKey(SRegistryKeyNode& node, pugi::xml_node element)
{
    std::size_t values = 0;
    // The code is dropped here, so after a breach of the limits node holds just the parts read
    // before it.
    ReadKeyChecked(node, element, 1, values);
}

// Depth starts at 1 for the top key, while values is shared by reference through the whole
// recursion and so limits the total over all keys. eBeyondLimits ends the entire read. Incomplete
// elements only shorten the key they stand in and still give eSuccess.
int CVRegistryExportImport::ReadKeyChecked(SRegistryKeyNode& node, pugi::xml_node element, int depth,
                                           std::size_t& values)
{
    if (depth > kMaxKeyDepth)
        return eBeyondLimits;
    // The top node arrives without a name and takes it from its element; subkeys are named by the
    // caller. An N that is present but empty passes this step and is refused by the name check
    // below.
    if (node.name.empty()) {
        const pugi::xml_attribute name = element.attribute("N");
        if (!name)
            return eSuccess;
        node.name = kez::utils::FromUtf8(name.value());
    }
    if (!IsValidKeyName(node.name))
        return eBeyondLimits;

    for (pugi::xml_node child : element.children("K")) {
        if (child.type() != pugi::node_element)
            continue;
        const pugi::xml_attribute name = child.attribute("N");
        // A nameless key ends this key: its later subkeys and all its values are dropped.
        if (!name)
            return eSuccess;
        SRegistryKeyNode sub;
        sub.name = kez::utils::FromUtf8(name.value());
        const int code = ReadKeyChecked(sub, child, depth + 1, values);
        if (code != eSuccess)
            return code;
        node.subKeys.push_back(std::move(sub));
    }
    std::vector<BYTE> data;
    std::size_t inKey = 0;
    for (pugi::xml_node child : element.children("E")) {
        if (child.type() != pugi::node_element)
            continue;
        const pugi::xml_attribute type = child.attribute("T");
        const pugi::xml_attribute name = child.attribute("N");
        const pugi::xml_attribute value = child.attribute("V");
        // An E element lacking one of its three attributes ends the reading of this key's values.
        // Those before it are kept, those after it are not looked at.
        if (!type || !name || !value)
            break;
        // Counted before the type and text are examined, so values that are skipped later still
        // use up the limits.
        if (++inKey > kMaxValuesPerKey || ++values > kMaxValues)
            return eBeyondLimits;
        SRegistryValueEntry entry;
        entry.name = kez::utils::FromUtf8(name.value());
        if (entry.name.size() > kMaxValueNameLength)
            return eBeyondLimits;
        entry.text = value.value();
        if (entry.text.size() > kMaxValueText)
            return eBeyondLimits;
        entry.type = LetterToType(type.value());
        // A type the format does not have, or a text that does not fit its type, loses
        // that value only.
        if (entry.type == 0) {
            LogNotImported(node.name, entry.name, "a type the settings file does not have");
            continue;
        }
        // The converted bytes are not used. The trial drops an unsuitable value here, because in
        // ApplyKey the same failure would undo the entire import.
        if (!TextToData(entry, data)) {
            LogNotImported(node.name, entry.name, "a text that does not fit its type");
            continue;
        }
        node.values.push_back(std::move(entry));
    }
    return eSuccess;
}

bool CVRegistryExportImport::ApplyTree(HKEY root, const std::wstring& basePath, const SRegistryKeyNode& tree,
                                       int* result)
{
    KEZ_FUNCTION_TRACE(L"CVRegistryExportImport::ApplyTree");
    int code = eSuccess;
    // The delete and every write are one transaction: a failure anywhere leaves the
    // settings as they were, and other processes never see a half-written tree.
    kez::win::RegistryTransaction transaction(root);
    // The name becomes part of the path that is deleted below, so it is checked before anything is
    // removed.
    if (!IsValidKeyName(tree.name)) {
        code = eBeyondLimits;
    } else if (transaction.Status() != ERROR_SUCCESS) {
        code = eWriteFailed;
    } else {
        const std::wstring treePath = basePath + L"\\" + tree.name;
        // The old subtree goes first, so keys and values that the file lacks do not survive the
        // import. A subtree that does not exist yet is no error.
        const LONG deleted = SHDeleteKeyW(root, treePath.c_str());
        HKEY base = nullptr;
        DWORD disposition = 0;
        if (deleted != ERROR_SUCCESS && deleted != static_cast<LONG>(ERROR_FILE_NOT_FOUND)) {
            code = eWriteFailed;
        } else if (RegCreateKeyExW(root, basePath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &base, &disposition) !=
                   ERROR_SUCCESS) {
            code = eCannotCreateBase;
        } else if (base == nullptr) {
            code = eNoBaseHandle;
        } else {
            const LONG applied = ApplyKey(base, tree);
            RegCloseKey(base);
            // The commit is attempted only when every key and value was written.
            if (applied != ERROR_SUCCESS || transaction.Commit() != ERROR_SUCCESS)
                code = eWriteFailed;
        }
    }
    if (code != eSuccess)
        transaction.Rollback();
    if (result != nullptr && code != eSuccess)
        *result = code;
    return code == eSuccess;
}

// Creates the key, then its subkeys, then its values. The first error stops the work and is passed
// up through all levels; what was already written is undone by the rollback in ApplyTree.
LONG CVRegistryExportImport::ApplyKey(HKEY parent, const SRegistryKeyNode& node)
{
    // A '\' in a name would create nested keys the file does not have.
    if (!IsValidKeyName(node.name))
        return ERROR_INVALID_PARAMETER;
    HKEY key = nullptr;
    DWORD disposition = 0;
    LONG code = RegCreateKeyExW(parent, node.name.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition);
    if (code != ERROR_SUCCESS)
        return code;
    // Two sibling keys of one name (names compare without case) share one key. It comes
    // from the file, so it is no fault of the program's.
    if (disposition != REG_CREATED_NEW_KEY)
        ACE_DEBUG((LM_WARNING, ACE_TEXT("Settings import merges keys named '%C'\n"),
                   kez::utils::WideToUtf8(node.name).c_str()));
    for (const SRegistryKeyNode& sub : node.subKeys) {
        code = ApplyKey(key, sub);
        if (code != ERROR_SUCCESS)
            break;
    }
    std::vector<BYTE> data;
    // The condition on code also skips all values when a subkey failed, so that error reaches the
    // return unchanged.
    for (std::size_t i = 0; code == ERROR_SUCCESS && i < node.values.size(); ++i) {
        const SRegistryValueEntry& entry = node.values[i];
        if (!TextToData(entry, data)) {
            code = kErrorInvalidData;
            break;
        }
        // Only an empty binary value has no bytes here; it is stored with a null pointer and size
        // 0.
        code = RegSetValueExW(key, entry.name.c_str(), 0, entry.type, data.empty() ? nullptr : data.data(),
                              static_cast<DWORD>(data.size()));
    }
    RegCloseKey(key);
    return code;
}

LONG CVRegistryExportImport::ReadRegistryKey(HKEY parent, SRegistryKeyNode& node)
{
    // Takes no snapshot of its own, unlike ReadRegistryTree, so a caller that needs one consistent
    // state has to hold one.
    return ReadRegistryKeyAt(parent, node, 1);
}

// Fills node from the subkey of parent that node.name names. An error at any level closes the key
// and is passed up, and node may then be partly filled. Entries that the file cannot carry are
// logged and left out without failing the walk.
LONG CVRegistryExportImport::ReadRegistryKeyAt(HKEY parent, SRegistryKeyNode& node, int depth)
{
    HKEY key = nullptr;
    LONG code = RegOpenKeyExW(parent, node.name.c_str(), 0, KEY_READ, &key);
    if (code != ERROR_SUCCESS)
        return code;
    DWORD subKeyCount = 0;
    DWORD maxSubKeyLength = 0;
    DWORD valueCount = 0;
    DWORD maxValueNameLength = 0;
    DWORD maxValueLength = 0;
    code = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeyCount, &maxSubKeyLength, nullptr, &valueCount,
                            &maxValueNameLength, &maxValueLength, nullptr, nullptr);
    if (code != ERROR_SUCCESS) {
        RegCloseKey(key);
        return code;
    }

    // The reported lengths leave out the terminator, hence the extra element. One buffer serves
    // subkey names and value names alike.
    std::vector<wchar_t> name(static_cast<std::size_t>(std::max(maxSubKeyLength, maxValueNameLength)) + 1);
    for (DWORD index = 0; index < subKeyCount; ++index) {
        // The call replaces length with the length of the name it found, so the full capacity must
        // be set again for each index.
        DWORD length = static_cast<DWORD>(name.size());
        LONG enumerated = RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (enumerated == ERROR_MORE_DATA) {
            name.resize(length);
            length = static_cast<DWORD>(name.size());
            enumerated = RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        }
        // A key that changes under the walk (deleted, or losing subkeys) fails the walk
        // rather than giving part of the tree.
        if (enumerated != ERROR_SUCCESS) {
            RegCloseKey(key);
            return enumerated;
        }
        SRegistryKeyNode sub;
        sub.name.assign(name.data(), length);
        // The reader refuses what lies beyond its limits, so the export leaves it out.
        if (depth + 1 > kMaxKeyDepth || !IsValidKeyName(sub.name)) {
            // The subkey is left out together with everything below it.
            LogSkipped("key", sub.name, "beyond the settings file's limits");
            continue;
        }
        const LONG read = ReadRegistryKeyAt(key, sub, depth + 1);
        // Export takes ERROR_FILE_NOT_FOUND from the top key as an empty tree. The same code from
        // a subkey must not travel up unchanged, or a broken walk would pass for an empty one.
        if (read != ERROR_SUCCESS) {
            RegCloseKey(key);
            // Enumerated a moment ago: a subkey that is not found was deleted.
            return read == static_cast<LONG>(ERROR_FILE_NOT_FOUND) ? static_cast<LONG>(ERROR_KEY_DELETED) : read;
        }
        node.subKeys.push_back(std::move(sub));
    }

    for (DWORD index = 0; index < valueCount; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        DWORD type = 0;
        DWORD size = 0;
        // The first call passes no data buffer and only learns the type and size; the data is
        // fetched by a second call with a buffer of that size.
        LONG enumerated = RegEnumValueW(key, index, name.data(), &length, nullptr, &type, nullptr, &size);
        if (enumerated == ERROR_MORE_DATA && length >= name.size()) {
            name.resize(length);
            length = static_cast<DWORD>(name.size());
            enumerated = RegEnumValueW(key, index, name.data(), &length, nullptr, &type, nullptr, &size);
        }
        // Whole wchar_t elements, one more for a terminator the data may lack.
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
        // Goes in as the room available and comes back as the number of bytes stored. A value that
        // has grown since its size was asked for makes the call fail, and the walk with it.
        DWORD dataSize = size;
        if (enumerated == ERROR_SUCCESS) {
            length = static_cast<DWORD>(name.size());
            enumerated = RegEnumValueW(key, index, name.data(), &length, nullptr, &type,
                                       reinterpret_cast<BYTE*>(buffer.data()), &dataSize);
        }
        if (enumerated != ERROR_SUCCESS) {
            RegCloseKey(key);
            return enumerated;
        }
        SRegistryValueEntry entry;
        entry.name.assign(name.data(), length);
        entry.type = type;
        if (!DataToText(type, reinterpret_cast<const BYTE*>(buffer.data()), dataSize, entry.text)) {
            LogSkipped("value", entry.name, "a type the settings file does not carry");
            continue;
        }
        // The limit applies to the text form. Base64 turns 3 bytes into 4 characters, so binary
        // data reaches it at about three quarters of that many bytes.
        if (entry.name.size() > kMaxValueNameLength || entry.text.size() > kMaxValueText) {
            LogSkipped("value", entry.name, "beyond the settings file's limits");
            continue;
        }
        node.values.push_back(std::move(entry));
    }
    RegCloseKey(key);
    return ERROR_SUCCESS;
}

bool CVRegistryExportImport::ReadRegistryTree(HKEY root, const std::wstring& keyPath, const std::wstring& nodeName,
                                              SRegistryKeyNode& node)
{
    KEZ_FUNCTION_TRACE(L"CVRegistryExportImport::ReadRegistryTree");
    const kez::win::RegistryReadSnapshot snapshot(root);
    if (snapshot.Status() != ERROR_SUCCESS)
        return false;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // Reset only once the snapshot and the parent key are there, so an earlier failure leaves the
    // caller's node alone. A later one may leave it partly filled.
    node = SRegistryKeyNode();
    node.name = nodeName;
    // The key opened here is the one called nodeName below keyPath. If it is missing the result is
    // false, whereas Export accepts that case.
    const LONG code = ReadRegistryKeyAt(key, node, 1);
    RegCloseKey(key);
    return code == ERROR_SUCCESS;
}

void CVRegistryExportImport::TypeToLetter(DWORD type, std::string& text)
{
    switch (type) {
    case REG_SZ:
        text = "S";
        break;
    case REG_DWORD:
        text = "D";
        break;
    case REG_BINARY:
        text = "B";
        break;
    default:
        // The empty text tells WriteKey to leave the value out.
        text.clear();
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
        break;
    }
}

// The comparison is exact: "s" or "SZ" is unknown just like an empty text.
DWORD CVRegistryExportImport::LetterToType(const std::string& text)
{
    if (text == "S")
        return REG_SZ;
    if (text == "D")
        return REG_DWORD;
    if (text == "B")
        return REG_BINARY;
    // 0 is REG_NONE, which the format has no letter for, so it is free to mean an unknown type.
    return 0;
}
