/*
 * Builds, once per process, the fixed list of catalogue tables: ten written out here, followed by
 * those of kez::tavik::Tables(). Column and Table turn literals into CatalogueColumn and
 * CatalogueTable values, MakeSystemTables lists them, and SystemTables joins both sources in a
 * static and hands out a reference to it. The code here only prepares data and runs no statement
 * on a database. Positions and UUIDs are typed by hand, so an edit has to keep them consistent
 * itself.
 */
#include "base/platform/engine/store/SystemTables.h"

#include "base/platform/engineapi/TavikTables.h"

#include <utility>

namespace kez::engine {

namespace {
// kShort and kLong differ in the declared type only: CatalogueColumn::ValueKindOf maps both to
// EValueKind::int64, so their values are bound and read the same way.
constexpr KezDbDB::EDataType kShort = KezDbDB::eDataTypeShort;
constexpr KezDbDB::EDataType kLong = KezDbDB::eDataTypeLong;
constexpr KezDbDB::EDataType kText = KezDbDB::eDataTypeText;
constexpr KezDbDB::EDataType kUuid = KezDbDB::eDataTypeUUID;
constexpr KezDbDB::EDataType kTime = KezDbDB::eDataTypeTime;
// These two stand for the nullable argument of Column, so that a row of the list reads without
// looking up what a bare true or false means there.
constexpr bool kNullable = true;
constexpr bool kRequired = false;

// position counts from 1 and follows the order of the list. The UUID literals are written in
// groups of 8, 4, 4 and 16 hex digits, without a hyphen inside the last group; new rows should
// keep that form. Leaving out defaultValue gives nullopt, meaning that the column has no default,
// which is not the same as a default holding a null value.
CatalogueColumn Column(int position, const char* name, const char* uuid, KezDbDB::EDataType type, bool nullable,
                       std::optional<StoreValue> defaultValue = std::nullopt)
{
    // The initialisers go by the member order of CatalogueColumn, so a field added or moved there
    // has to be matched here.
    return CatalogueColumn{CUUID(uuid), position, name, type, nullable, std::move(defaultValue)};
}

// rowUuidColumn is the UUID text of one of the table's own columns, or nullptr when no column
// doubles as the row's UUID. For sys_Scheduler_Task it repeats the text of TaskID (A88B81C4-...),
// and for sys_AddOn_Template_GroupInfo that of GroupID (25EBAE41-...). The two texts have to stay
// equal, or the table would name a column it does not have.
CatalogueTable Table(const char* name, const char* uuid, const char* rowUuidColumn,
                     std::vector<CatalogueColumn> columns)
{
    CatalogueTable table{CUUID(uuid), name, std::nullopt, std::move(columns)};
    // A table without such a column keeps the nullopt set above; a CUUID made regardless would
    // count as a column being named.
    if (rowUuidColumn != nullptr)
        table.rowUuidColumn = CUUID(rowUuidColumn);
    return table;
}

// Columns that share a name in several tables still have a UUID each: TaskID is A88B81C4-... in
// sys_Scheduler_Task but 955B8BF3-... in sys_Scheduler_Exception, and ApplicationID has four UUIDs
// in four tables. Copying a row to another table therefore needs a fresh UUID, or a lookup by UUID
// could no longer tell the two columns apart. A default has to be of the kind its column type maps
// to, as the int64 zero of Paused is for kShort.
std::vector<CatalogueTable> MakeSystemTables()
{
    // "Paused" is the one column the scheduler's writers leave out of their INSERT: a new task
    // starts not paused.
    return {
        Table("sys_Scheduler_Task", "6F19150D-DEC5-4A49-B8294F6B8051C0AB", "A88B81C4-F368-49F8-8237C576EF79629D",
              {
                  Column(1, "TaskID", "A88B81C4-F368-49F8-8237C576EF79629D", kUuid, kRequired),
                  Column(2, "StartDateTime", "A31A7D03-56B3-4013-A88B35912D64E652", kTime, kNullable),
                  Column(3, "EndDateTime", "D9358FC9-2C8B-48FF-A36B3BB8184C80CA", kTime, kNullable),
                  Column(4, "Interval", "D89502C5-4B32-4BDF-87F9C4B02E752588", kLong, kRequired),
                  Column(5, "CreationDate", "2335BF4C-CCC2-43EB-8CA0BD7B8BDCF473", kTime, kRequired),
                  Column(6, "ModificationDate", "1E7D2845-5F2E-43DC-9065B8B743B83C57", kTime, kNullable),
                  Column(7, "OwnerID", "F93B410D-7F41-4850-969C2CB52663B371", kShort, kRequired),
                  Column(8, "Note", "1FA72CA9-DA30-416D-842B2724274E5E3D", kText, kNullable),
                  Column(9, "ApplicationID", "15B052A5-3E6C-42DE-A14278950B920600", kUuid, kRequired),
                  Column(10, "Host", "D75250A5-246A-4ACB-9116653730870938", kText, kRequired),
                  Column(11, "Name", "45EE5D27-9079-455B-AB6C2C6ACA9454F6", kText, kRequired),
                  Column(12, "Paused", "19F5EC51-E16C-4A5D-B900570559AECF08", kShort, kRequired, StoreValue::Int64(0)),
                  Column(13, "Cleanup", "41C382EE-DA9B-4AEF-AE0A302101471537", kShort, kRequired),
                  Column(14, "Command", "6BD04C31-A77A-4450-AF38427C2817F91C", kText, kRequired),
              }),
        Table("sys_Scheduler_Exception", "86491935-5CC2-4B4E-AF207D141B1C4B41", nullptr,
              {
                  Column(1, "TaskID", "955B8BF3-72F6-4E71-86029F2BB4965908", kUuid, kRequired),
                  Column(2, "StartDateTime", "C624C012-4A6E-4DB1-A4DE6785A72B18B1", kTime, kNullable),
                  Column(3, "EndDateTime", "6C9B096F-B92D-4FB3-A59BF81536142BB3", kTime, kNullable),
                  Column(4, "Interval", "15D897DF-D6D7-477F-B7A828C64DCC1E3F", kLong, kRequired),
                  Column(5, "CreationDate", "D7602D5E-B1BB-442B-9EC169B23E992F90", kTime, kRequired),
                  Column(6, "ModificationDate", "EE96BD4F-B6FF-4755-9629C3A770F11185", kTime, kNullable),
                  Column(7, "OwnerID", "37F74BA9-0278-45D5-8E2E116DEA50A8E2", kShort, kRequired),
                  Column(8, "Note", "9131FA65-7366-41FA-94D1019222CAADDC", kText, kNullable),
                  Column(9, "ExceptionID", "78180C36-7A55-4B81-9BD392BDA0B976EA", kUuid, kRequired),
              }),
        Table("sys_Application", "D5781687-43D0-467C-8189DFA2898E648D", nullptr,
              {
                  Column(1, "ApplicationID", "FEAE03D7-DC61-4B32-8DECF57A7DCA4C5D", kUuid, kRequired),
                  Column(2, "Name", "5CFD63C9-AA8E-40FD-94BBE42F0CE726F4", kText, kRequired),
              }),
        Table("sys_Alert", "C8216B53-B01D-4B00-BBD31591AF4FE9B1", nullptr,
              {
                  Column(1, "Level", "84006264-C3C3-4661-BB4B0F86499246F9", kShort, kRequired),
                  Column(2, "ApplicationID", "280625EC-3AC5-4E8A-94FBF0B440D0088B", kUuid, kRequired),
                  Column(3, "Subject", "FABE68A4-B008-4451-9AACD19685DE9047", kText, kRequired),
                  Column(4, "Description", "2AF398B3-5A93-4F92-900991093731CA3B", kText, kRequired),
                  Column(5, "CollectForMinutes", "FF293A89-E066-4F7F-9EF65F989A914657", kLong, kNullable),
                  Column(6, "EmailAccount", "74329E25-576C-4812-A4298775C257F0FB", kText, kNullable),
              }),
        Table("sys_Journal", "1499A210-8D61-439F-8F58892F7A8B4127", nullptr,
              {
                  Column(1, "Date", "78FD30E5-1F91-4DB0-B3E332F96474AE57", kTime, kRequired),
                  Column(2, "ApplicationID", "72D2C691-A665-4EFF-884C7193B360880A", kUuid, kRequired),
                  Column(3, "AlertLevel", "E85D0BF3-7DF3-4AA6-88D7225BB2014B8C", kShort, kRequired),
                  Column(4, "SystemID", "C80936C1-BC24-47F6-9098099512330CB3", kUuid, kNullable),
                  Column(5, "Data", "46EA1166-07D6-466A-8CB69CCFC2F60388", kText, kRequired),
              }),
        Table("sys_AddOn_Template_GroupInfo", "D5C8DED3-6936-426A-B977F1C7A9AC4793",
              "25EBAE41-2E0B-4BE3-AEA82B0D8EDBA681",
              {
                  Column(1, "GroupID", "25EBAE41-2E0B-4BE3-AEA82B0D8EDBA681", kUuid, kRequired),
                  Column(2, "GroupName", "1F86DC85-A815-4A70-8A17C9D0C6B3F733", kText, kRequired),
                  Column(3, "GroupSortID", "64C1D2B4-5CBE-4322-85B771A0F542B54B", kLong, kRequired),
                  Column(4, "ParentID", "4930708F-9B3D-4CB3-8B77324285690FD5", kUuid, kNullable),
              }),
        Table("sys_AddOn_Template", "77441326-4F71-408A-AB415F6F270D4E39", nullptr,
              {
                  Column(1, "Name", "15E8A177-C060-4483-B0736E128F8BD804", kText, kRequired),
                  Column(2, "SortID", "4C7A7CAD-01C3-4FC6-AF9F0398E90373F1", kLong, kRequired),
                  Column(3, "StageID", "A318A652-93F1-47E0-A33667CAA27818CD", kShort, kRequired),
                  Column(4, "TypeID", "66B6BFA8-4827-41B6-AEDFAFFCC311AA7B", kShort, kRequired),
                  Column(5, "ModifiedBy", "12222B36-E5E6-4D61-96BDF45BCA38B005", kShort, kRequired),
                  Column(6, "ModifiedAt", "95C8A3C8-7571-47CE-8A02E5B83773178F", kTime, kRequired),
                  Column(7, "Data", "F4202512-B9E4-4708-8050AD91BFE0225F", kText, kRequired),
                  Column(8, "GroupID", "AFE3A455-9498-45AA-9A91060EA443F920", kUuid, kNullable),
                  Column(9, "AdvancedInfo", "FA7C7EA5-CB8D-4E29-95E411A6352223C1", kText, kNullable),
              }),
        Table("sys_AddOn", "12F2252E-D0C1-41B2-A70AEB3E9F4EBFFE", nullptr,
              {
                  Column(1, "SystemID", "59B064D3-9AAC-4476-8FF4346E3BFE4A1C", kUuid, kRequired),
                  Column(2, "Data", "7A9ABB63-AE6F-40A1-9343FC7D7EFF50E1", kLong, kRequired),
              }),
        Table("kez_UserSettings", "AB23AE49-F4D3-4727-B494C0CB2EB58FDC", nullptr,
              {
                  Column(1, "UserID", "7D1ABEF6-7EC7-4307-9D01C3CE27F0814D", kShort, kRequired),
                  Column(2, "Application", "C14BB40F-81F0-412A-831B6545617FB58B", kText, kRequired),
                  Column(3, "DateTime", "A7C3CE8D-B095-445C-A23FA322B2F813BF", kTime, kNullable),
                  Column(4, "CategoryID", "DA351E33-BBE4-4C91-89F46A8EA93EA932", kShort, kNullable),
                  Column(5, "Value", "88643C16-8D63-40CB-9B176FF4AA9F2B0A", kText, kNullable),
              }),
        Table("kez_VRStudio_Setup", "499DEDE9-37F6-4EB7-B658FDFFA01EC32E", nullptr,
              {
                  Column(1, "StudioID", "97278B57-AC75-4057-A9E12A013A1BC4F5", kShort, kRequired),
                  Column(2, "CameraID", "0667918E-3D18-4D55-ADF8B43CCAAE2060", kShort, kRequired),
                  Column(3, "Value", "24ECDF9B-0B55-4880-9A2528C829776B8E", kText, kNullable),
              }),
    };
}
} // namespace

// The first call builds the list and later calls return the same vector. Threads that arrive
// during the build wait for it, as the language guarantees for a local static. The vector is
// const, so pointers to its tables and columns stay good until the process tears down its statics.
const std::vector<CatalogueTable>& SystemTables()
{
    // The lambda lets the list be put together in steps and still be const afterwards. Should the
    // build throw, the static stays unmade and the next call starts over.
    static const std::vector<CatalogueTable> tables = [] {
        std::vector<CatalogueTable> all = MakeSystemTables();
        const std::vector<CatalogueTable>& tavik = kez::tavik::Tables();
        // Copies the Tavik entries behind the ten made here, so the first of them, if there is
        // one, has index 10.
        all.insert(all.end(), tavik.begin(), tavik.end());
        return all;
    }();
    return tables;
}

} // namespace kez::engine
