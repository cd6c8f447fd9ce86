#pragma once

#include "base/platform/win/Registry.h"
#include "base/utilities/RegistryKeyNode.h"

#include <cstddef>
#include <cstdint>
#include <pugixml.hpp>
#include <string>

class DBVERSION;

// The settings file ".kqzms": the current user's whole settings tree
// (HKEY_CURRENT_USER "SOFTWARE\talmo\kez|db\manager") as XML, its export, its checks and
// its import, which replaces the tree in one registry transaction.
class CVRegistryExportImport
{
public:
    // Result codes of the checking and applying steps.
    enum EResult
    {
        eSuccess = 0,
        eCannotParse = 101,  // the file cannot be opened, is not well-formed XML or refers to a NUL (kez::xml)
        eFileTooLarge = 102, // the file is larger than kMaxFileSize
        eBeyondLimits = 103, // keys nested too deep, a name too long, a key name empty or holding '\',
                             // more values than a key or the file may hold
        eNoRoot = 201,       // no root "Talmo-Document" of the right "Type"
        eNoVersion = 202,    // the root has no "Version"
        eNewerVersion = 203, // the file's version is newer than the format's
        eNoComputer = 204,   // the root has no "Computer"
        eNoUser = 205,       // the root has no "User"
        eNoKey = 206,        // the root has no "K" of the wanted name
        eCannotCreateBase = 207,
        eNoBaseHandle = 208,
        eWriteFailed = 209, // a registry write failed; the settings are as they were before
    };

    // Readers of the file refuse anything beyond these. The name and depth limits are
    // those of the registry the settings come from, so an export always fits them.
    static constexpr std::uint64_t kMaxFileSize = 64u * 1024u * 1024u;
    static constexpr std::size_t kMaxValueText = 48u * 1024u * 1024u;
    static constexpr int kMaxKeyDepth = 512;
    static constexpr std::size_t kMaxKeyNameLength = 255;
    static constexpr std::size_t kMaxValueNameLength = 16383;
    // Values of one key element, and of the whole file.
    static constexpr std::size_t kMaxValuesPerKey = 16384;
    static constexpr std::size_t kMaxValues = 262144;

    static const wchar_t* const kBasePath; // "SOFTWARE\talmo\kez|db"
    static const wchar_t* const kKeyName;  // "manager"
    static const char* const kDocumentType;
    static DBVERSION GetFormatVersion(); // 1.0.1.0

    // computer and user: empty means this computer and the current user; time: null or 0
    // means now. False when the base key is missing or the file could not be written.
    static bool Export(const std::wstring& path, const std::wstring& computer, const std::wstring& user,
                       const std::uint64_t* time);
    // True when the settings tree was replaced by the file's; on false the registry is as
    // it was and result (when given) says why.
    static bool Import(const std::wstring& path, int* result = nullptr);
    // 0, 101, 102 or 201 to 206.
    static int ReadSettingsFileHeader(const std::wstring& path, std::wstring* computer = nullptr,
                                      std::wstring* user = nullptr, std::uint64_t* time = nullptr);

    // The file is written to a temporary file and renamed into place; it can hold stored
    // passwords, so only the user may read it.
    static bool WriteSettingsFile(const std::wstring& path, const std::wstring& computer, const std::wstring& user,
                                  const std::uint64_t* time, const SRegistryKeyNode& tree);
    static void WriteKey(pugi::xml_node parent, const SRegistryKeyNode& node);

    // keyElement points into document: ask for it only together with a document of the
    // caller's. Text outside the root element, and anything after it but blanks, is no
    // settings file (101).
    static int LoadSettingsFile(const std::wstring& path, const std::string& keyName,
                                pugi::xml_document* document = nullptr, pugi::xml_node* keyElement = nullptr,
                                std::wstring* computer = nullptr, std::wstring* user = nullptr,
                                std::uint64_t* time = nullptr);
    // True when the code is 0; a file whose keys or values are beyond the limits is
    // refused as a whole (103). A value of a type the format does not have, or whose text
    // does not fit its type, is left out with a warning in the trace log.
    static bool ReadSettingsFile(const std::wstring& path, const std::string& keyName, SRegistryKeyNode& tree,
                                 int* result = nullptr);
    // Reads what lies within the limits; ReadSettingsFile tells whether anything was
    // beyond them.
    static void ReadKey(SRegistryKeyNode& node, pugi::xml_node element);

    static bool ApplyTree(HKEY root, const std::wstring& basePath, const SRegistryKeyNode& tree, int* result = nullptr);
    // ERROR_SUCCESS, or the code of the first step that failed (the rest is skipped).
    static LONG ApplyKey(HKEY parent, const SRegistryKeyNode& node);

    // ERROR_SUCCESS, or the code of the step that failed: a key that is deleted or
    // changes under the walk fails it, so read inside a RegistryReadSnapshot (Export and
    // ReadRegistryTree do) to see one state of the tree.
    static LONG ReadRegistryKey(HKEY parent, SRegistryKeyNode& node);
    static bool ReadRegistryTree(HKEY root, const std::wstring& keyPath, const std::wstring& nodeName,
                                 SRegistryKeyNode& node);

    // The file carries REG_SZ, REG_DWORD and REG_BINARY only: "S", "D", "B"; any other
    // type is an invalid case value and gives "".
    static void TypeToLetter(DWORD type, std::string& text);
    // 0 for any text that is not one of the letters.
    static DWORD LetterToType(const std::string& text);

private:
    // values counts the values read so far in the whole file.
    static int ReadKeyChecked(SRegistryKeyNode& node, pugi::xml_node element, int depth, std::size_t& values);
    static LONG ReadRegistryKeyAt(HKEY parent, SRegistryKeyNode& node, int depth);
};
