#include "base/platform/engineapi/TavikTables.h"

#include <utility>

namespace kez::tavik {

namespace {

using engine::CatalogueColumn;
using engine::CatalogueTable;

CatalogueColumn Column(int position, const char* name, const char* uuid, KezDbDB::EDataType type, bool nullable)
{
    return CatalogueColumn{CUUID(uuid), position, name, type, nullable, std::nullopt};
}

std::vector<CatalogueTable> MakeTables()
{
    std::vector<CatalogueTable> tables;
    tables.push_back(CatalogueTable{
        CUUID(ImportState::kTableUuid),
        ImportState::kTable,
        std::nullopt,
        {
            Column(1, ImportState::kStatus, ImportState::kStatusUuid, KezDbDB::eDataTypeLong, false),
            Column(2, ImportState::kStarted, ImportState::kStartedUuid, KezDbDB::eDataTypeTime, false),
            Column(3, ImportState::kUpdated, ImportState::kUpdatedUuid, KezDbDB::eDataTypeTime, false),
            Column(4, ImportState::kSchemaVersion, ImportState::kSchemaVersionUuid, KezDbDB::eDataTypeText, true),
            Column(5, ImportState::kServerVersion, ImportState::kServerVersionUuid, KezDbDB::eDataTypeText, true),
            Column(6, ImportState::kUserName, ImportState::kUserNameUuid, KezDbDB::eDataTypeText, true),
            Column(7, ImportState::kHost, ImportState::kHostUuid, KezDbDB::eDataTypeText, true),
            Column(8, ImportState::kSessionID, ImportState::kSessionIDUuid, KezDbDB::eDataTypeLong, false),
            Column(9, ImportState::kElements, ImportState::kElementsUuid, KezDbDB::eDataTypeLong, true),
            Column(10, ImportState::kApplication, ImportState::kApplicationUuid, KezDbDB::eDataTypeText, true),
        }});
    tables.push_back(CatalogueTable{
        CUUID(DataElement::kTableUuid),
        DataElement::kTable,
        std::nullopt,
        {
            Column(1, DataElement::kElementID, DataElement::kElementIDUuid, KezDbDB::eDataTypeLong, false),
            Column(2, DataElement::kKindID, DataElement::kKindIDUuid, KezDbDB::eDataTypeLong, false),
            Column(3, DataElement::kName, DataElement::kNameUuid, KezDbDB::eDataTypeText, false),
            Column(4, DataElement::kIsLibrary, DataElement::kIsLibraryUuid, KezDbDB::eDataTypeShort, false),
            Column(5, DataElement::kCreated, DataElement::kCreatedUuid, KezDbDB::eDataTypeTime, false),
            Column(6, DataElement::kModified, DataElement::kModifiedUuid, KezDbDB::eDataTypeTime, false),
            Column(7, DataElement::kContent, DataElement::kContentUuid, KezDbDB::eDataTypeText, true),
        }});
    tables.push_back(CatalogueTable{
        CUUID(ElementKind::kTableUuid),
        ElementKind::kTable,
        std::nullopt,
        {
            Column(1, ElementKind::kKindID, ElementKind::kKindIDUuid, KezDbDB::eDataTypeLong, false),
            Column(2, ElementKind::kName, ElementKind::kNameUuid, KezDbDB::eDataTypeText, false),
            Column(3, ElementKind::kDescription, ElementKind::kDescriptionUuid, KezDbDB::eDataTypeText, true),
        }});
    tables.push_back(
        CatalogueTable{CUUID(ElementLink::kTableUuid),
                       ElementLink::kTable,
                       std::nullopt,
                       {
                           Column(1, ElementLink::kParentID, ElementLink::kParentIDUuid, KezDbDB::eDataTypeLong, false),
                           Column(2, ElementLink::kChildID, ElementLink::kChildIDUuid, KezDbDB::eDataTypeLong, false),
                           Column(3, ElementLink::kPosition, ElementLink::kPositionUuid, KezDbDB::eDataTypeLong, false),
                       }});
    tables.push_back(
        CatalogueTable{CUUID(Sequence::kTableUuid),
                       Sequence::kTable,
                       std::nullopt,
                       {
                           Column(1, Sequence::kName, Sequence::kNameUuid, KezDbDB::eDataTypeText, false),
                           Column(2, Sequence::kValue, Sequence::kValueUuid, KezDbDB::eDataTypeInt64, false),
                       }});
    tables.push_back(
        CatalogueTable{CUUID(ChangeLog::kTableUuid),
                       ChangeLog::kTable,
                       std::nullopt,
                       {
                           Column(1, ChangeLog::kChangedAt, ChangeLog::kChangedAtUuid, KezDbDB::eDataTypeTime, false),
                           Column(2, ChangeLog::kTableName, ChangeLog::kTableNameUuid, KezDbDB::eDataTypeText, false),
                           Column(3, ChangeLog::kAction, ChangeLog::kActionUuid, KezDbDB::eDataTypeShort, false),
                           Column(4, ChangeLog::kRows, ChangeLog::kRowsUuid, KezDbDB::eDataTypeLong, false),
                           Column(5, ChangeLog::kImportRow, ChangeLog::kImportRowUuid, KezDbDB::eDataTypeUUID, true),
                       }});
    tables.push_back(
        CatalogueTable{CUUID(Lock::kTableUuid),
                       Lock::kTable,
                       std::nullopt,
                       {
                           Column(1, Lock::kSessionID, Lock::kSessionIDUuid, KezDbDB::eDataTypeLong, false),
                           Column(2, Lock::kLockedAt, Lock::kLockedAtUuid, KezDbDB::eDataTypeTime, false),
                           Column(3, Lock::kHolder, Lock::kHolderUuid, KezDbDB::eDataTypeText, true),
                       }});
    return tables;
}

// Data1 names the table, Data4 holds the key; the version and variant bits are those of a
// random UUID, and no random UUID has this Data2, so no two tables' rows share a UUID.
CUUID KeyedUuid(std::uint32_t tableTag, std::uint64_t key)
{
    GUID guid{};
    guid.Data1 = tableTag;
    guid.Data2 = 0x7A4B;
    guid.Data3 = 0x4000;
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = static_cast<std::uint8_t>(key >> (56 - 8 * i));
    return CUUID(guid);
}

std::uint64_t Fnv1a64(std::string_view text)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

} // namespace

const std::vector<CatalogueTable>& Tables()
{
    static const std::vector<CatalogueTable> tables = MakeTables();
    return tables;
}

const std::vector<std::string_view>& DataTableNames()
{
    static const std::vector<std::string_view> names = {ElementKind::kTable, DataElement::kTable, ElementLink::kTable,
                                                        Sequence::kTable};
    return names;
}

CUUID RowUuidOfKind(std::int32_t kindId)
{
    return KeyedUuid(0x7E4B0001U, static_cast<std::uint32_t>(kindId));
}

CUUID RowUuidOfElement(std::int32_t elementId)
{
    return KeyedUuid(0x7E4B0002U, static_cast<std::uint32_t>(elementId));
}

CUUID RowUuidOfLink(std::int32_t parentId, std::int32_t childId)
{
    return KeyedUuid(0x7E4B0003U, (static_cast<std::uint64_t>(static_cast<std::uint32_t>(parentId)) << 32) |
                                      static_cast<std::uint32_t>(childId));
}

CUUID RowUuidOfSequence(std::string_view name)
{
    return KeyedUuid(0x7E4B0004U, Fnv1a64(name));
}

} // namespace kez::tavik
