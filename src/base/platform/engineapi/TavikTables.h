#pragma once

// The Tavik tables every server holds: what the Tavik importer writes, what the scheduler's two
// Tavik clean-up tasks trim, what the server check and the Tavik differences compare. Names and
// UUIDs are fixed; the console's RQL names tables and columns by these names.
//
//   tvk_ImportState  one row per import: Status 0 running, 1 done, 2 canceled, 3 failed,
//                    4 overruled (a running row a forced import took over); SessionID is the
//                    server session that runs it, so a row whose session has ended is stale
//   tvk_DataElement  the data elements; IsLibrary 1 for library elements; times in seconds
//   tvk_ElementKind  the kinds of data elements
//   tvk_ElementLink  parent-child links between elements (ParentID, ChildID unique)
//   tvk_Sequence     the installation's sequences by name
//   tvk_ChangeLog    one row per table and import, deletion or deploy: what changed and how
//                    many rows
//   tvk_Lock         database locks; a lock whose session has ended is free
//
// Row UUIDs of the data tables are computed from their keys (RowUuidOf...), so an import
// replaces a row in place ("RQL REP") and every entry is either its old or its new self.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/engineapi/CatalogueTable.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace kez::tavik {

namespace ImportState {
inline constexpr const char* kTable = "tvk_ImportState";
inline constexpr const char* kTableUuid = "5931D542-2EA2-466B-B9901427BDE4699C";
inline constexpr const char* kStatus = "Status";
inline constexpr const char* kStatusUuid = "FF1256C3-8680-4401-A6A085044B1112E2";
inline constexpr const char* kStarted = "Started";
inline constexpr const char* kStartedUuid = "B33533E7-4E10-4B86-81B631FED32BB43A";
inline constexpr const char* kUpdated = "Updated";
inline constexpr const char* kUpdatedUuid = "0EE4B636-E30F-4027-9E018360A14AB939";
inline constexpr const char* kSchemaVersion = "SchemaVersion";
inline constexpr const char* kSchemaVersionUuid = "09D0B8A4-5191-4C24-AB88F7FAE7D17C88";
inline constexpr const char* kServerVersion = "ServerVersion";
inline constexpr const char* kServerVersionUuid = "AE67AA86-DF83-440B-AB4CAD0ABC38538F";
inline constexpr const char* kUserName = "UserName";
inline constexpr const char* kUserNameUuid = "9461443A-13B1-493C-B21474EA37F438A7";
inline constexpr const char* kHost = "Host";
inline constexpr const char* kHostUuid = "AE89A871-C198-4311-B9E89ABE57F8F181";
inline constexpr const char* kSessionID = "SessionID";
inline constexpr const char* kSessionIDUuid = "C528050C-7895-4276-9AB6FE12F10D5211";
inline constexpr const char* kElements = "Elements";
inline constexpr const char* kElementsUuid = "0AB99BCC-B88B-4734-84DD2E54C4AAE112";
inline constexpr const char* kApplication = "Application";
inline constexpr const char* kApplicationUuid = "8B219828-0303-4137-8627F237367B1CDD";
} // namespace ImportState

namespace DataElement {
inline constexpr const char* kTable = "tvk_DataElement";
inline constexpr const char* kTableUuid = "9645EAB4-9727-4D01-A211A71264AEE72B";
inline constexpr const char* kElementID = "ElementID";
inline constexpr const char* kElementIDUuid = "283A5197-743F-4491-A0E057E40FA54C1E";
inline constexpr const char* kKindID = "KindID";
inline constexpr const char* kKindIDUuid = "3506F0F4-9182-4BDA-80DE409927784E15";
inline constexpr const char* kName = "Name";
inline constexpr const char* kNameUuid = "52E1314C-50E3-4D2A-964B57D09D765368";
inline constexpr const char* kIsLibrary = "IsLibrary";
inline constexpr const char* kIsLibraryUuid = "9427DDB7-F71F-4599-B8503B0473EA5F7C";
inline constexpr const char* kCreated = "Created";
inline constexpr const char* kCreatedUuid = "1725A275-E89C-4482-B2C076EE75BE4C4D";
inline constexpr const char* kModified = "Modified";
inline constexpr const char* kModifiedUuid = "69B9C7E4-BC21-4E80-9757286FFE2BF336";
inline constexpr const char* kContent = "Content";
inline constexpr const char* kContentUuid = "0729D606-EC77-4649-98CC0A88287F2796";
} // namespace DataElement

namespace ElementKind {
inline constexpr const char* kTable = "tvk_ElementKind";
inline constexpr const char* kTableUuid = "04FDC45B-33C7-49C9-87DB3DA0B0A83685";
inline constexpr const char* kKindID = "KindID";
inline constexpr const char* kKindIDUuid = "E65C0458-5513-4D15-BA09B28DA146AE64";
inline constexpr const char* kName = "Name";
inline constexpr const char* kNameUuid = "47C44669-D4A8-488F-819E1C2D152123AF";
inline constexpr const char* kDescription = "Description";
inline constexpr const char* kDescriptionUuid = "AE33D553-6C90-4C8F-ACC8AB258F3CAAC2";
} // namespace ElementKind

namespace ElementLink {
inline constexpr const char* kTable = "tvk_ElementLink";
inline constexpr const char* kTableUuid = "C5246A4F-B046-4FD3-899AD6B6CA3CAD8D";
inline constexpr const char* kParentID = "ParentID";
inline constexpr const char* kParentIDUuid = "96AE8E7B-2B18-4AC0-B2D6C556DFEA2B99";
inline constexpr const char* kChildID = "ChildID";
inline constexpr const char* kChildIDUuid = "30D8D475-6B43-492B-A1FBD75A20F64B6C";
inline constexpr const char* kPosition = "Position";
inline constexpr const char* kPositionUuid = "FC2795D7-E14E-4AA8-A8CB3694B6F0321E";
} // namespace ElementLink

namespace Sequence {
inline constexpr const char* kTable = "tvk_Sequence";
inline constexpr const char* kTableUuid = "FD0E0907-4758-4637-BF5ECA9E8B23E8B8";
inline constexpr const char* kName = "Name";
inline constexpr const char* kNameUuid = "A97657D7-BAE7-4B2D-8CCAA53B23F73861";
inline constexpr const char* kValue = "Value";
inline constexpr const char* kValueUuid = "9E8098F6-A03E-44F0-9BF448DA087979B4";
} // namespace Sequence

namespace ChangeLog {
inline constexpr const char* kTable = "tvk_ChangeLog";
inline constexpr const char* kTableUuid = "D766F6B3-B440-4137-B13A22F46737117E";
inline constexpr const char* kChangedAt = "ChangedAt";
inline constexpr const char* kChangedAtUuid = "F6196256-3D29-4106-B3F7348537AD883F";
inline constexpr const char* kTableName = "TableName";
inline constexpr const char* kTableNameUuid = "57F37D25-EECF-4E30-B1F580C4DF3D0A97";
inline constexpr const char* kAction = "Action";
inline constexpr const char* kActionUuid = "5FB15DDC-9D3D-4F46-9CB7D23764823874";
inline constexpr const char* kRows = "Rows";
inline constexpr const char* kRowsUuid = "82841FD1-6D03-440A-8FD886BA7828D2DE";
inline constexpr const char* kImportRow = "ImportRow";
inline constexpr const char* kImportRowUuid = "74020F29-EEFE-4DB6-B7E3E44D06D2C2BD";
} // namespace ChangeLog

namespace Lock {
inline constexpr const char* kTable = "tvk_Lock";
inline constexpr const char* kTableUuid = "B9E5055B-2E15-4963-8FF36930902EBAA9";
inline constexpr const char* kSessionID = "SessionID";
inline constexpr const char* kSessionIDUuid = "A25BC861-3B43-4FA9-BAA6FABB4949E32B";
inline constexpr const char* kLockedAt = "LockedAt";
inline constexpr const char* kLockedAtUuid = "19E9F726-8BD3-4021-9D8C6D5EBC74FD32";
inline constexpr const char* kHolder = "Holder";
inline constexpr const char* kHolderUuid = "F5B3DBB5-5FD6-4C73-BF736DB4F79A292A";
} // namespace Lock

// ImportState.kStatus values.
enum EImportStateStatus : std::int32_t
{
    eImportStateRunning = 0,
    eImportStateDone = 1,
    eImportStateCanceled = 2,
    eImportStateFailed = 3,
    eImportStateOverruled = 4,
};

// ChangeLog.kAction values.
enum EChangeLogAction : std::int16_t
{
    eChangeImported = 1,
    eChangeDeleted = 2,
    eChangeCleanedUp = 3,
    // Rows copied from another server by a deploy of the differences.
    eChangeDeployed = 4,
};

// The seven tables in the order above, for the catalogue of a new server.
const std::vector<engine::CatalogueTable>& Tables();
// The four tables an import copies, in copy order: kinds, elements, links, sequences.
const std::vector<std::string_view>& DataTableNames();

// Row UUIDs of the data tables' rows, from their keys; distinct per table and key.
CUUID RowUuidOfKind(std::int32_t kindId);
CUUID RowUuidOfElement(std::int32_t elementId);
CUUID RowUuidOfLink(std::int32_t parentId, std::int32_t childId);
CUUID RowUuidOfSequence(std::string_view name);

} // namespace kez::tavik
