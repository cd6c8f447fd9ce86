#pragma once

// The commands of the server's own scheduler tasks, as a task's Command column keeps them: one
// application document of version 1,
//   <NKEZXML version="1">
//       <KEZApplication main="KezDbTerminal" func="<function name>" version="<application version>">
//           <ApplicationData info="<info>" <flags>...>
//               <Key>value</Key>...
// with the kind's flags as attributes ("1" or "0") and its other values as child elements,
// saved with one tab per level after the XML declaration. A command always holds a text and
// the document parsed from it; its values live in its fields and reach the document (and
// the text GetXML returns) only through StoreValues, which never adds a missing node.

#include "base/platform/dbcommon/UUID.h"
#include "base/utilities/VXmlDocumentHolder.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace NVCommands {

// The text at an index of a table of texts; the empty text beyond it.
template <std::size_t N> const char* TextAt(const char* const (&texts)[N], std::int32_t index)
{
    return index >= 0 && index < static_cast<std::int32_t>(N) ? texts[index] : "";
}

// The names of the server's own tasks.
inline constexpr const char* kTaskNameCleanupExpired = "Cleanup expired items";
inline constexpr const char* kTaskNameCleanupTavikChangelog = "Cleanup Tavik changelog";
inline constexpr const char* kTaskNameCleanupTavikDataelements = "Cleanup Tavik dataelements";
inline constexpr const char* kTaskNameBackupAllJournals = "Backup All Journals";

// The keys that more than one kind of command writes.
inline constexpr const char* kKeyApplicationID = "ApplicationID";
inline constexpr const char* kKeyStartDate = "StartDate";
inline constexpr const char* kKeyEndDate = "EndDate";

class CVTaskCommandBase
{
public:
    static constexpr const char* kMainName = "KezDbTerminal";
    static constexpr std::uint32_t kDocumentVersion = 1;
    // Kind indexes 0 to kKindCount - 1 are commands; kUnknownKind marks none.
    static constexpr std::int32_t kKindCount = 6;
    static constexpr std::int32_t kUnknownKind = 666;

    // "razEmailer", "razJournalBackup", "razStartShutdown", "razCleanupExpired",
    // "razCleanupTavikDataelements", "razCleanupTavikChangelog"; the empty text beyond them.
    static const char* GetFunctionName(std::int32_t kind);
    // 2 for the start-shutdown command, 1 for the others, 0 beyond them.
    static std::uint32_t GetKindApplicationVersion(std::int32_t kind);
    // Whether the holder's document has a section of that kind.
    static bool HoldsKind(const CVXmlDocumentHolder& holder, std::int32_t kind);

    virtual ~CVTaskCommandBase();

    // Info and the values to the kind's defaults; the held text and document stay.
    virtual void Clear() = 0;
    // Every current value into the held document; values without their node are dropped.
    virtual void StoreValues() = 0;
    // Replaces the held text and document by the kind's skeleton (nodes without values); true
    // when the skeleton parsed. The values stay.
    virtual bool ToXML() = 0;
    // Reads info and the values from the held document; false, with every field as it was,
    // when the document has no section of this kind.
    virtual bool FromXML() = 0;

    // StoreValues, then the held document as text (UTF-8). The held source text stays.
    std::string GetXML();

    std::int32_t GetKind() const { return m_iKind; }
    std::uint32_t GetDocumentVersion() const { return m_uiDocumentVersion; }
    std::uint32_t GetApplicationVersion() const { return m_uiApplicationVersion; }
    std::uint32_t GetInfo() const { return m_uiInfo; }
    void SetInfo(std::uint32_t info) { m_uiInfo = info; }
    const CVXmlDocumentHolder& GetHolder() const { return m_holder; }

    // Value conversions of the element texts. ReadInt reads as atoi does (leading blanks, a
    // sign, decimal digits up to the first other character; none give 0), kept to the int
    // range. ReadUnsigned reads as atol does, kept to the range from INT32_MIN to UINT32_MAX; a
    // negative value wraps as the conversion to unsigned does ("-1" is 4294967295). ReadFlag
    // is true when ReadXmlInteger gives a value other than 0. Null reads as 0.
    static std::int32_t ReadInt(const char* text);
    static std::uint32_t ReadUnsigned(const char* text);
    static bool ReadFlag(const char* text);

    // The text form of a document: one tab per level, the XML declaration first.
    static std::string SaveText(const pugi::xml_document& document);

protected:
    // The kind's fields with an empty holder (text mode).
    CVTaskCommandBase(std::int32_t kind, std::uint32_t info);
    // The same with the text loaded into the holder; a text that does not parse is kept.
    CVTaskCommandBase(std::int32_t kind, std::uint32_t info, const std::string& text);
    // The numbers are copied; the holder loads the other's source anew.
    CVTaskCommandBase(const CVTaskCommandBase& other) = default;
    CVTaskCommandBase& operator=(const CVTaskCommandBase& other) = default;

    // Saves as the held text, and loads, a skeleton of the root, "KEZApplication" and
    // "ApplicationData" with this command's function name, application version and info, and
    // empty attributes and empty child elements of those names under "ApplicationData"; the
    // load's result.
    bool StoreSkeleton(std::initializer_list<const char*> attributes, std::initializer_list<const char*> elements);

    // The "ApplicationData" of this command's section (the last one); empty when none.
    pugi::xml_node GetApplicationData() const;
    // The value of that node itself, empty for an element (its text lies in children).
    std::string GetApplicationDataValue() const;
    // The text of the first child element of that name, or the first attribute of that name,
    // of GetApplicationData; empty when missing.
    std::string GetElementText(const char* key) const;
    std::string GetAttributeText(const char* key) const;
    std::uint32_t ReadInfo() const;
    // Those texts read as ReadInt, ReadUnsigned, ReadFlag, or as wide text from UTF-8.
    std::int32_t ReadElementInt(const char* key) const;
    std::uint32_t ReadElementUnsigned(const char* key) const;
    std::wstring ReadElementWide(const char* key) const;
    bool ReadAttributeFlag(const char* key) const;

    // Into the first section of this command: the UTF-8 form of the text as the value of an
    // existing element, an existing attribute, or an existing attribute of an existing
    // element; false when the node is missing.
    bool SetElementText(const char* key, const std::wstring& text);
    bool SetAttributeText(const char* key, const std::wstring& text);
    bool SetChildAttributeText(const char* element, const char* attribute, const std::wstring& text);
    bool SetFlag(const char* key, bool value);
    bool SetNumber(const char* key, std::int64_t value);
    bool SetIdentifier(const char* key, const CUUID& id);
    bool StoreInfo();

    std::int32_t m_iKind;
    std::uint32_t m_uiDocumentVersion;
    std::uint32_t m_uiApplicationVersion;
    std::uint32_t m_uiInfo;
    CVXmlDocumentHolder m_holder;

private:
    // Appends the header of the skeleton to an empty document; the new "ApplicationData".
    pugi::xml_node WriteHeader(pugi::xml_document& document) const;
};

} // namespace NVCommands
