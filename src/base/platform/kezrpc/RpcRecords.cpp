/*
 * Translates between the engine's records and the protobuf messages of the RPC service, with a
 * ToProto and a FromProto for nearly every record. The functions report no errors: an id of the
 * wrong length becomes a default UUID, and numbers wider than the record's field are cut to its
 * width. Field order and presence carry meaning in places, as where an absent message stands for a
 * missing text or default value. Objects in a series may refer to the folder of the one before, so
 * they must be read in the order written and into the same record. An RQL result travels as a
 * head, followed by its rows one by one.
 */
#include "base/platform/kezrpc/RpcRecords.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kez::rpc {

namespace {

using DBERROR = CVDBConstants::DBERROR;

// How many detail codes an error carries on the wire. DBERROR counts them from 1 and the protobuf
// list from 0, so list entry 0 is detail 1 and entry 3 is detail 4.
constexpr int kDetailCodes = 4;

// Protobuf keeps a bytes field in a std::string. Building it from the range keeps zero bytes,
// where a C string would end at the first.
std::string BytesOf(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> BytesFrom(const std::string& bytes)
{
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Clears the field first, as Add appends and a reused message would otherwise gather the ids of
// several records.
template <typename Repeated> void KeywordsToProto(const std::vector<std::int16_t>& keywords, Repeated& out)
{
    out.Clear();
    out.Reserve(static_cast<int>(keywords.size()));
    for (const std::int16_t id : keywords)
        out.Add(id);
}

// The wire has no 16-bit integers, so the ids come back wider and are cut here. Those written by
// KeywordsToProto return unchanged, negative ones included; a foreign 70000 would become 4464.
template <typename Repeated> std::vector<std::int16_t> KeywordsFrom(const Repeated& keywords)
{
    std::vector<std::int16_t> out;
    out.reserve(static_cast<std::size_t>(keywords.size()));
    for (const std::int32_t id : keywords)
        out.push_back(static_cast<std::int16_t>(id));
    return out;
}

// The field is passed as its mutable_ accessor, and merely calling that creates the submessage. It
// is therefore called only for a text that exists, which keeps an empty text apart from none. An
// absent text leaves the field as it was, so the tag must have been cleared before.
void SetOptionalText(const std::optional<std::string>& text, VersionTag& tag, OptionalText* (VersionTag::*field)())
{
    if (text)
        (tag.*field)()->set_value(*text);
}

// The caller passes the has_ answer along, because the getter of an unset submessage gives a
// default one whose empty text looks like a real empty text.
std::optional<std::string> TextFrom(bool present, const OptionalText& text)
{
    if (!present)
        return std::nullopt;
    return text.value();
}

} // namespace

// The UUID as its 16 raw bytes, not in its printed form. The length is given explicitly since a
// UUID may contain zero bytes.
std::string ToBytes(const CUUID& uuid)
{
    const engine::StoreValue::UuidBytes bytes = engine::StoreValue::ToBytes(uuid);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The inverse of ToBytes. Any other length, the empty string of an unset field included, gives a
// default UUID, so a caller who must tell a missing id from a null one has to test the string
// itself, as the catalogue reader does.
CUUID UuidFrom(const std::string& bytes)
{
    engine::StoreValue::UuidBytes raw{};
    // The copy below takes a fixed number of bytes, so a shorter string must not reach it.
    if (bytes.size() != raw.size())
        return CUUID();
    std::memcpy(raw.data(), bytes.data(), raw.size());
    return engine::StoreValue::FromBytes(raw);
}

void ToProto(const DBVERSION& version, Version& out)
{
    out.set_major(version.GetMajor());
    out.set_minor(version.GetMinor());
    out.set_revision(version.GetRevision());
    out.set_build(version.GetBuild());
    out.set_debug(version.IsDebug());
}

// The parts are passed by position, so their order here must follow that of the constructor.
DBVERSION FromProto(const Version& version)
{
    return DBVERSION(version.major(), version.minor(), version.revision(), version.build(), version.debug());
}

// The detail list is emptied before it is filled, because add_detail appends. All four codes are
// written, whatever their values, so that their positions hold.
void ToProto(const DBERROR& error, Error& out)
{
    out.set_code(error.GetCode());
    out.clear_detail();
    for (int index = 1; index <= kDetailCodes; ++index)
        out.add_detail(error.GetDetail()[index]);
    out.set_text(error.GetText());
}

DBERROR FromProto(const Error& error)
{
    DBERROR::Detail detail;
    // A peer may send fewer or more codes than expected: with two, details 3 and 4 keep their
    // defaults; with six, the last two are ignored.
    const int count = std::min(error.detail_size(), kDetailCodes);
    for (int index = 0; index < count; ++index)
        detail.Set(index + 1, static_cast<std::int16_t>(error.detail(index)));
    // The full constructor keeps code and text as they are; SetText would turn a text without a
    // code into errUnknown.
    return DBERROR(error.code(), detail, error.text());
}

// The error travels only with a failure. On success whatever the error object still holds is left
// out, and an error from an earlier use of the message is removed.
void SetResult(bool ok, const DBERROR& error, Result& out)
{
    out.set_ok(ok);
    if (ok)
        out.clear_error();
    else
        ToProto(error, *out.mutable_error());
}

namespace {
// Reads eight bytes with the first as the highest: a 1 in the last byte gives 1, a 1 in the first
// gives 2 to the power of 56. The caller must leave eight bytes from the start position on, which
// 0 and 8 do for a UUID.
std::uint64_t Word(const engine::StoreValue::UuidBytes& bytes, std::size_t from)
{
    std::uint64_t word = 0;
    for (std::size_t i = from; i < from + 8; ++i)
        word = word << 8 | bytes[i];
    return word;
}

// Bytes 0 to 7 go into high and 8 to 15 into low. FromWords must split them the same way, or ids
// would change in transit.
void ToWords(const CUUID& uuid, std::uint64_t& high, std::uint64_t& low)
{
    const engine::StoreValue::UuidBytes bytes = engine::StoreValue::ToBytes(uuid);
    high = Word(bytes, 0);
    low = Word(bytes, 8);
}

CUUID FromWords(std::uint64_t high, std::uint64_t low)
{
    engine::StoreValue::UuidBytes bytes{};
    // Undoes Word from the low end: round 0 puts the lowest byte of each word into bytes 7 and 15,
    // round 7 the highest into bytes 0 and 8. The cast keeps the lowest eight bits of the shifted
    // word.
    for (std::size_t i = 0; i < 8; ++i) {
        bytes[7 - i] = static_cast<std::uint8_t>(high >> (8 * i));
        bytes[15 - i] = static_cast<std::uint8_t>(low >> (8 * i));
    }
    return engine::StoreValue::FromBytes(bytes);
}
} // namespace

// Writes one object, leaving out what the reader can restore. The context remembers the last
// folder written and must be used for one series of objects only, read in the same order; with a
// null context each object carries its folder in full. The message should be new or cleared, as
// the flags and the icon are set where they apply but never reset here.
void ToProto(const engine::ObjectRecord& object, Object& out, SObjectBatchContext* context)
{
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    ToWords(object.uuid, high, low);
    out.set_uuid_high(high);
    out.set_uuid_low(low);
    out.set_type(object.type);
    out.set_name(object.name);
    // An object whose link has its own name, the same text twice, costs a flag instead of a second
    // string.
    if (object.linkName == object.name)
        out.set_link_name_is_name(true);
    else
        out.set_link_name(object.linkName);
    // Both the id and the path must match. For objects in folders A, A, B, A the second sends the
    // flag and the other three send the folder, since just the latest one is remembered. The any
    // flag guards the first object: a null folder with an empty path could otherwise match a fresh
    // context, and the reader would have nothing to go back to.
    if (context != nullptr && context->any && context->folder == object.folder &&
        context->folderPath == object.folderPath) {
        out.set_folder_as_before(true);
    } else {
        ToWords(object.folder, high, low);
        out.set_folder_high(high);
        out.set_folder_low(low);
        out.set_folder_path(object.folderPath);
        // Updated only when a folder was written; in the other case the context already holds the
        // same values.
        if (context != nullptr) {
            context->any = true;
            context->folder = object.folder;
            context->folderPath = object.folderPath;
        }
    }
    out.set_size(object.size);
    out.set_created(object.created);
    out.set_modified(object.modified);
    out.set_expiration(object.expiration);
    out.set_owner(object.owner);
    out.set_modified_by(object.modifiedBy);
    out.set_checked_out_by(object.checkedOutBy);
    out.set_locked_by(object.lockedBy);
    out.set_rights(object.rights);
    out.set_checksum(object.checksum.ToUInt64());
    out.set_original_checksum(object.originalChecksum);
    KeywordsToProto(object.keywords, *out.mutable_keywords());
    out.set_reference_count(object.referenceCount);
    out.set_file_link_count(object.fileLinkCount);
    out.set_folder_link_count(object.folderLinkCount);
    out.set_defect(object.defect);
    // An empty icon is left unset, which the reader sees as empty bytes all the same.
    if (!object.icon.empty())
        out.set_icon(BytesOf(object.icon));
}

// Reads one object over the previous one. The record is input as well: with folder_as_before set,
// its folder and path must still be those of the preceding object, which is why ReadObjects keeps
// a single record for the whole stream, across batches. Everything else is overwritten.
void FromProto(const Object& object, engine::ObjectRecord& out)
{
    out.uuid = FromWords(object.uuid_high(), object.uuid_low());
    out.type = static_cast<std::uint16_t>(object.type());
    out.name = object.name();
    if (object.link_name_is_name())
        out.linkName = out.name;
    else
        out.linkName = object.link_name();
    // With the flag set both fields are deliberately left alone; resetting the record between
    // objects would lose the folder.
    if (!object.folder_as_before()) {
        out.folder = FromWords(object.folder_high(), object.folder_low());
        out.folderPath = object.folder_path();
    }
    out.size = object.size();
    out.created = object.created();
    out.modified = object.modified();
    out.expiration = object.expiration();
    out.owner = object.owner();
    out.modifiedBy = object.modified_by();
    out.checkedOutBy = object.checked_out_by();
    out.lockedBy = object.locked_by();
    out.rights = static_cast<std::uint16_t>(object.rights());
    out.checksum = CCRC64(object.checksum());
    out.originalChecksum = object.original_checksum();
    // Filled in place, not through KeywordsFrom: clear keeps the vector's memory, which the next
    // object in the same record uses again.
    out.keywords.clear();
    for (const std::int32_t id : object.keywords())
        out.keywords.push_back(static_cast<std::int16_t>(id));
    out.referenceCount = object.reference_count();
    out.fileLinkCount = object.file_link_count();
    out.folderLinkCount = object.folder_link_count();
    out.defect = object.defect();
    // Replaces the old content, so an object without an icon does not inherit that of the one
    // before.
    out.icon.assign(object.icon().begin(), object.icon().end());
}

// Sets each scalar and replaces the keyword list, so nothing from an earlier use of the message
// remains.
void ToProto(const engine::NewFileRecord& file, NewFile& out)
{
    out.set_name(file.name);
    out.set_type(file.type);
    out.set_size(file.size);
    out.set_created(file.created);
    out.set_modified(file.modified);
    out.set_checksum(file.checksum.ToUInt64());
    out.set_original_checksum(file.originalChecksum);
    KeywordsToProto(file.keywords, *out.mutable_keywords());
}

void FromProto(const NewFile& file, engine::NewFileRecord& out)
{
    out.name = file.name();
    // Only the low 16 bits are kept, as for the type of an object.
    out.type = static_cast<std::uint16_t>(file.type());
    out.size = file.size();
    out.created = file.created();
    out.modified = file.modified();
    out.checksum = CCRC64(file.checksum());
    out.originalChecksum = file.original_checksum();
    out.keywords = KeywordsFrom(file.keywords());
}

// The group goes with the user as id and name, so the receiver has the name without asking for the
// group.
void ToProto(const engine::UserRecord& user, User& out)
{
    out.set_id(user.id);
    out.set_name(user.name);
    out.set_full_name(user.fullName);
    out.set_rights(user.rights);
    out.set_group_id(user.groupId);
    out.set_group_name(user.groupName);
    out.set_active(user.active);
}

void FromProto(const User& user, engine::UserRecord& out)
{
    out.id = user.id();
    out.name = user.name();
    out.fullName = user.full_name();
    out.rights = user.rights();
    out.groupId = user.group_id();
    out.groupName = user.group_name();
    out.active = user.active();
}

void ToProto(const engine::GroupRecord& group, Group& out)
{
    out.set_id(group.id);
    out.set_name(group.name);
    out.set_rights(group.rights);
    out.set_active(group.active);
}

void FromProto(const Group& group, engine::GroupRecord& out)
{
    out.id = group.id();
    out.name = group.name();
    out.rights = group.rights();
    out.active = group.active();
}

void ToProto(const engine::KeywordRecord& keyword, Keyword& out)
{
    out.set_id(keyword.id);
    out.set_name(keyword.name);
    out.set_object_count(keyword.objectCount);
}

void FromProto(const Keyword& keyword, engine::KeywordRecord& out)
{
    // Cut to the 16 bits of a keyword id, the same width that KeywordsFrom gives the ids in
    // objects and files, so that they can be compared.
    out.id = static_cast<std::int16_t>(keyword.id());
    out.name = keyword.name();
    out.objectCount = keyword.object_count();
}

void ToProto(const engine::ObjectTypeRecord& type, ObjectType& out)
{
    out.set_id(type.id);
    out.set_name(type.name);
}

void FromProto(const ObjectType& type, engine::ObjectTypeRecord& out)
{
    out.id = type.id();
    out.name = type.name();
}

// The application's version is a message of its own within the session; mutable_app_version
// creates it even for a version of zeros.
void ToProto(const engine::SessionRecord& session, Session& out)
{
    out.set_id(session.id);
    out.set_user_id(session.userId);
    out.set_open_files(session.openFiles);
    out.set_locked_files(session.lockedFiles);
    out.set_login_time(session.loginTime);
    out.set_last_activity(session.lastActivity);
    out.set_host(session.host);
    out.set_process_id(session.processId);
    out.set_address(session.address);
    out.set_app_name(session.appName);
    ToProto(session.appVersion, *out.mutable_app_version());
    out.set_extra_info(session.extraInfo);
    out.set_priority(session.priority);
    out.set_access(session.access);
    out.set_notification_mask(session.notificationMask);
    out.set_state(session.state);
}

void FromProto(const Session& session, engine::SessionRecord& out)
{
    out.id = session.id();
    out.userId = session.user_id();
    out.openFiles = session.open_files();
    out.lockedFiles = session.locked_files();
    out.loginTime = session.login_time();
    out.lastActivity = session.last_activity();
    out.host = session.host();
    out.processId = session.process_id();
    out.address = session.address();
    out.appName = session.app_name();
    // If the peer sent no version, the getter gives a default message and the result is a version
    // of zeros, not an error.
    out.appVersion = FromProto(session.app_version());
    out.extraInfo = session.extra_info();
    out.priority = session.priority();
    out.access = session.access();
    out.notificationMask = session.notification_mask();
    out.state = session.state();
}

void ToProto(const engine::UnitHeader& unit, UnitHeader& out)
{
    out.set_flag(unit.flag);
    out.set_fragments(unit.fragments);
    out.set_size(unit.size);
    // Attributes are appended one by one, so the old list has to go first. Their order is kept on
    // both sides.
    out.clear_attributes();
    for (const std::string& attribute : unit.attributes)
        out.add_attributes(attribute);
    out.set_tokens(unit.tokens);
}

void FromProto(const UnitHeader& unit, engine::UnitHeader& out)
{
    // The record keeps eight bits of the flag: 255 passes unchanged, 256 would become 0.
    out.flag = static_cast<std::uint8_t>(unit.flag());
    out.fragments = unit.fragments();
    out.size = unit.size();
    out.attributes.assign(unit.attributes().begin(), unit.attributes().end());
    out.tokens = unit.tokens();
}

void ToProto(const engine::VersionTagRecord& tag, VersionTag& out)
{
    // The optional texts are written only if present, so without this a reused message would keep
    // a text that the new tag does not have.
    out.Clear();
    SetOptionalText(tag.appName, out, &VersionTag::mutable_app_name);
    ToProto(tag.appVersion, *out.mutable_app_version());
    ToProto(tag.dbiVersion, *out.mutable_dbi_version());
    SetOptionalText(tag.sysName, out, &VersionTag::mutable_sys_name);
    ToProto(tag.sysVersion, *out.mutable_sys_version());
    SetOptionalText(tag.extra, out, &VersionTag::mutable_extra);
}

// The three texts come back as absent, empty or filled, just as they were sent; the versions have
// no absent state and read as zeros if missing.
void FromProto(const VersionTag& tag, engine::VersionTagRecord& out)
{
    out.appName = TextFrom(tag.has_app_name(), tag.app_name());
    out.appVersion = FromProto(tag.app_version());
    out.dbiVersion = FromProto(tag.dbi_version());
    out.sysName = TextFrom(tag.has_sys_name(), tag.sys_name());
    out.sysVersion = FromProto(tag.sys_version());
    out.extra = TextFrom(tag.has_extra(), tag.extra());
}

void ToProto(const engine::HistoryRecord& entry, History& out)
{
    out.set_time(entry.time);
    // The two halves of the serial are separate fields; the reader must put them back at the same
    // indexes.
    out.set_serial0(entry.serial[0]);
    out.set_serial1(entry.serial[1]);
    out.set_user_id(entry.userId);
    out.set_changes(entry.changes);
    out.set_extra(entry.extra);
}

void FromProto(const History& entry, engine::HistoryRecord& out)
{
    out.time = entry.time();
    out.serial[0] = entry.serial0();
    out.serial[1] = entry.serial1();
    out.userId = entry.user_id();
    out.changes = entry.changes();
    out.extra = entry.extra();
}

// The pixels go as raw bytes next to the dimensions and are not interpreted here.
void ToProto(const engine::PictureRecord& picture, Picture& out)
{
    out.set_width(picture.width);
    out.set_height(picture.height);
    out.set_bits_per_pixel(picture.bitsPerPixel);
    out.set_pixels(BytesOf(picture.pixels));
}

void FromProto(const Picture& picture, engine::PictureRecord& out)
{
    out.width = picture.width();
    out.height = picture.height();
    out.bitsPerPixel = picture.bits_per_pixel();
    out.pixels = BytesFrom(picture.pixels());
}

// Each kind of value has its own member of the protobuf oneof, and setting one drops any other, so
// a reused message holds a single value. Null has no member: it is sent as a value with no kind
// set.
void ToProto(const engine::StoreValue& value, Value& out)
{
    switch (value.Kind()) {
    case engine::EValueKind::null:
        out.clear_kind();
        return;
    case engine::EValueKind::int64:
        out.set_int64(value.AsInt64());
        return;
    case engine::EValueKind::real:
        out.set_real(value.AsReal());
        return;
    case engine::EValueKind::text:
        out.set_text(value.AsText());
        return;
    case engine::EValueKind::uuid:
        out.set_uuid(ToBytes(value.AsUuid()));
        return;
    case engine::EValueKind::time:
        out.set_time(value.AsTime().GetTime());
        return;
    case engine::EValueKind::blob:
        out.set_blob(BytesOf(value.AsBlob()));
        return;
    }
    // Reached only for a kind that the switch does not list; such a value goes out as null instead
    // of keeping the message's earlier content.
    out.clear_kind();
}

// The member that is set decides the kind, so text and blob stay apart though protobuf holds both
// as strings. A uuid of the wrong length still gives a UUID value, with the default id, and not a
// null.
engine::StoreValue FromProto(const Value& value)
{
    switch (value.kind_case()) {
    case Value::kInt64:
        return engine::StoreValue::Int64(value.int64());
    case Value::kReal:
        return engine::StoreValue::Real(value.real());
    case Value::kText:
        return engine::StoreValue::Text(value.text());
    case Value::kUuid:
        return engine::StoreValue::Uuid(UuidFrom(value.uuid()));
    case Value::kTime:
        return engine::StoreValue::Time(CTimeVQZA(value.time()));
    case Value::kBlob:
        return engine::StoreValue::Blob(BytesFrom(value.blob()));
    case Value::KIND_NOT_SET:
        // No kind is how ToProto writes null, so this is an ordinary value and falls through to
        // Null below.
        break;
    }
    return engine::StoreValue::Null();
}

void ToProto(const engine::CatalogueTable& table, CatalogueTable& out)
{
    out.set_uuid(ToBytes(table.uuid));
    out.set_name(table.name);
    // Always 16 bytes when present, so that a null column UUID stays apart from none.
    if (table.rowUuidColumn)
        out.set_row_uuid_column(ToBytes(*table.rowUuidColumn));
    else
        out.clear_row_uuid_column();
    out.clear_columns();
    out.mutable_columns()->Reserve(static_cast<int>(table.columns.size()));
    for (const engine::CatalogueColumn& column : table.columns) {
        // add_columns gives a new, empty message, so a column without a default needs no clearing.
        CatalogueColumn& message = *out.add_columns();
        message.set_uuid(ToBytes(column.uuid));
        message.set_position(column.position);
        message.set_name(column.name);
        // The enumerator's number itself goes over the wire, here and for the columns of an RQL
        // result, so both ends must number the types alike.
        message.set_type(static_cast<std::int32_t>(column.type));
        message.set_nullable(column.nullable);
        // The message exists only if the column has a default. A default of null is thus a present
        // message with no kind set, which differs from having no default.
        if (column.defaultValue)
            ToProto(*column.defaultValue, *message.mutable_default_value());
    }
}

void FromProto(const CatalogueTable& table, engine::CatalogueTable& out)
{
    out.uuid = UuidFrom(table.uuid());
    out.name = table.name();
    // Empty bytes mean no such column. This must be tested before UuidFrom, which would turn them
    // into a default UUID and so into a column that is present.
    if (table.row_uuid_column().empty())
        out.rowUuidColumn.reset();
    else
        out.rowUuidColumn = UuidFrom(table.row_uuid_column());
    out.columns.clear();
    out.columns.reserve(static_cast<std::size_t>(table.columns_size()));
    for (const CatalogueColumn& message : table.columns()) {
        engine::CatalogueColumn& column = out.columns.emplace_back();
        column.uuid = UuidFrom(message.uuid());
        column.position = message.position();
        column.name = message.name();
        column.type = static_cast<KezDbDB::EDataType>(message.type());
        column.nullable = message.nullable();
        // Asks for presence and not for the content, since a default of null looks like an unset
        // message to the getter.
        if (message.has_default_value())
            column.defaultValue = FromProto(message.default_value());
    }
}

void ToProto(const engine::EnumTreeQuery& query, EnumTreeQuery& out)
{
    out.set_parent(ToBytes(query.parent));
    out.set_selector(query.selector);
    out.set_depth(query.depth);
    out.set_pattern(query.pattern);
    out.set_ignore_case(query.ignoreCase);
    out.set_with_icons(query.withIcons);
}

void FromProto(const EnumTreeQuery& query, engine::EnumTreeQuery& out)
{
    out.parent = UuidFrom(query.parent());
    out.selector = query.selector();
    out.depth = query.depth();
    out.pattern = query.pattern();
    out.ignoreCase = query.ignore_case();
    out.withIcons = query.with_icons();
}

// The criteria lists are emptied and refilled in order, each entry keeping its connector beside
// its id. The filter's proceed callback cannot be sent and has no part here.
void ToProto(const engine::SearchFilter& filter, SearchFilter& out)
{
    out.clear_references();
    for (const engine::SearchFilter::SReference& reference : filter.references) {
        SearchFilter::Reference& message = *out.add_references();
        message.set_connector(reference.connector);
        message.set_uuid(ToBytes(reference.uuid));
    }
    out.clear_keywords();
    for (const engine::SearchFilter::SKeyword& keyword : filter.keywords) {
        SearchFilter::KeywordCriterion& message = *out.add_keywords();
        message.set_connector(keyword.connector);
        message.set_id(keyword.id);
    }
    out.clear_included_types();
    for (const std::uint16_t type : filter.includedTypes)
        out.add_included_types(type);
    out.clear_excluded_types();
    for (const std::uint16_t type : filter.excludedTypes)
        out.add_excluded_types(type);
    out.set_access_mask(filter.accessMask);
    out.set_reference_direction(filter.referenceDirection);
    out.set_owner(filter.owner);
    out.set_modified_by(filter.modifiedBy);
    out.set_checked_out_by(filter.checkedOutBy);
    out.set_use_groups(filter.useGroups);
    out.set_attributes(filter.attributes);
    out.set_text(filter.text);
    out.set_created_from(filter.createdFrom);
    out.set_created_until(filter.createdUntil);
    out.set_modified_from(filter.modifiedFrom);
    out.set_modified_until(filter.modifiedUntil);
    out.set_expiration_from(filter.expirationFrom);
    out.set_expiration_until(filter.expirationUntil);
    out.set_size_at_least(filter.sizeAtLeast);
    out.set_size_at_most(filter.sizeAtMost);
    out.set_folder(ToBytes(filter.folder));
    out.set_recursive(filter.recursive);
    // Off unless the caller turns it on afterwards, as Search does when the filter has a proceed
    // callback; setting it before this call would be lost.
    out.set_ask_proceed(false);
}

// Fills all criteria but leaves out.proceed untouched. Whoever reads the request has to look at
// ask_proceed in the message itself.
void FromProto(const SearchFilter& filter, engine::SearchFilter& out)
{
    out.references.clear();
    out.references.reserve(static_cast<std::size_t>(filter.references_size()));
    // The braces fill the entry by position, so connector and id must stay in the order the struct
    // declares them.
    for (const SearchFilter::Reference& message : filter.references())
        out.references.push_back({message.connector(), UuidFrom(message.uuid())});
    out.keywords.clear();
    out.keywords.reserve(static_cast<std::size_t>(filter.keywords_size()));
    for (const SearchFilter::KeywordCriterion& message : filter.keywords())
        out.keywords.push_back({message.connector(), message.id()});
    out.includedTypes.clear();
    for (const std::uint32_t type : filter.included_types())
        out.includedTypes.push_back(static_cast<std::uint16_t>(type));
    out.excludedTypes.clear();
    for (const std::uint32_t type : filter.excluded_types())
        out.excludedTypes.push_back(static_cast<std::uint16_t>(type));
    // This mask and the four numbers after it are 16 bits wide in the record, so a larger number
    // loses its high bits: 65537 would read as 1.
    out.accessMask = static_cast<std::uint16_t>(filter.access_mask());
    out.referenceDirection = static_cast<std::uint16_t>(filter.reference_direction());
    out.owner = static_cast<std::uint16_t>(filter.owner());
    out.modifiedBy = static_cast<std::uint16_t>(filter.modified_by());
    out.checkedOutBy = static_cast<std::uint16_t>(filter.checked_out_by());
    out.useGroups = filter.use_groups();
    out.attributes = filter.attributes();
    out.text = filter.text();
    out.createdFrom = filter.created_from();
    out.createdUntil = filter.created_until();
    out.modifiedFrom = filter.modified_from();
    out.modifiedUntil = filter.modified_until();
    out.expirationFrom = filter.expiration_from();
    out.expirationUntil = filter.expiration_until();
    out.sizeAtLeast = filter.size_at_least();
    out.sizeAtMost = filter.size_at_most();
    out.folder = UuidFrom(filter.folder());
    out.recursive = filter.recursive();
}

void ToProto(const engine::ContentWriteOptions& options, WriteOptions& out)
{
    out.set_modified(options.modified);
    out.set_original_from_content(options.originalFromContent);
}

engine::ContentWriteOptions FromProto(const WriteOptions& options)
{
    engine::ContentWriteOptions out;
    out.modified = options.modified();
    out.originalFromContent = options.original_from_content();
    return out;
}

// Writes all of a result except its rows, which go through the ToProto for a row. The done flag
// and the outcome are not set here either.
void ToProtoHead(const engine::RqlResult& result, RqlReply& out)
{
    out.set_kind(static_cast<std::int32_t>(result.kind));
    out.clear_columns();
    out.mutable_columns()->Reserve(static_cast<int>(result.columns.size()));
    for (const engine::RqlResult::SColumnInfo& column : result.columns) {
        RqlReply::Column& message = *out.add_columns();
        message.set_uuid(ToBytes(column.uuid));
        message.set_type(static_cast<std::int32_t>(column.type));
        message.set_name(column.name);
        message.set_table_uuid(ToBytes(column.tableUuid));
        message.set_table_name(column.tableName);
        message.set_source(column.source);
    }
    out.set_is_join(result.isJoin);
    out.clear_changed_rows();
    for (const CUUID& row : result.changedRows)
        out.add_changed_rows(ToBytes(row));
    // Announces how many rows will follow. ExecuteRql uses it only to reserve memory, with a cap:
    // for a million announced rows it reserves 65536 and lets the vector grow from there.
    out.set_row_count(result.rows.size());
}

// Meant for the first reply of a stream, as ExecuteRql calls it: it empties the rows, so calling
// it for a later reply would drop those already collected.
void FromProtoHead(const RqlReply& reply, engine::RqlResult& out)
{
    out.kind = static_cast<engine::RqlResult::EKind>(reply.kind());
    out.columns.clear();
    out.columns.reserve(static_cast<std::size_t>(reply.columns_size()));
    for (const RqlReply::Column& message : reply.columns()) {
        engine::RqlResult::SColumnInfo& column = out.columns.emplace_back();
        column.uuid = UuidFrom(message.uuid());
        column.type = static_cast<KezDbDB::EDataType>(message.type());
        column.name = message.name();
        column.tableUuid = UuidFrom(message.table_uuid());
        column.tableName = message.table_name();
        column.source = static_cast<std::size_t>(message.source());
    }
    out.isJoin = reply.is_join();
    out.changedRows.clear();
    out.changedRows.reserve(static_cast<std::size_t>(reply.changed_rows_size()));
    for (const std::string& row : reply.changed_rows())
        out.changedRows.push_back(UuidFrom(row));
    // The rows follow in later messages; row_count is what the peer claims, so it sizes nothing.
    out.rows.clear();
}

// Ids and values are two separate lists. A null value is added as an empty message and not
// skipped, so each value keeps its position in the row.
void ToProto(const engine::RqlResult::SRow& row, RqlReply::Row& out)
{
    out.clear_row_uuids();
    for (const CUUID& uuid : row.rowUuids)
        out.add_row_uuids(ToBytes(uuid));
    out.clear_values();
    out.mutable_values()->Reserve(static_cast<int>(row.values.size()));
    for (const engine::StoreValue& value : row.values)
        ToProto(value, *out.add_values());
}

// Empties both lists before filling them, so the row may be new, as in ExecuteRql, or used before.
// Values without a kind become null and still take their place.
void FromProto(const RqlReply::Row& row, engine::RqlResult::SRow& out)
{
    out.rowUuids.clear();
    out.rowUuids.reserve(static_cast<std::size_t>(row.row_uuids_size()));
    for (const std::string& uuid : row.row_uuids())
        out.rowUuids.push_back(UuidFrom(uuid));
    out.values.clear();
    out.values.reserve(static_cast<std::size_t>(row.values_size()));
    for (const Value& value : row.values())
        out.values.push_back(FromProto(value));
}

} // namespace kez::rpc
