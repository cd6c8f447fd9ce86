#pragma once

// The engine's records in the protocol's messages and back. Every conversion is exact: a record
// sent and received equals the one sent (operator== of the records).

#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/engineapi/CatalogueTable.h"
#include "base/platform/engineapi/ContentUnits.h"
#include "base/platform/engineapi/ContentWriteOptions.h"
#include "base/platform/engineapi/GroupRecord.h"
#include "base/platform/engineapi/KeywordRecord.h"
#include "base/platform/engineapi/ObjectRecord.h"
#include "base/platform/engineapi/ObjectTypeRecord.h"
#include "base/platform/engineapi/RqlResult.h"
#include "base/platform/engineapi/SearchFilter.h"
#include "base/platform/engineapi/SessionRecord.h"
#include "base/platform/engineapi/StoreValue.h"
#include "base/platform/engineapi/UserRecord.h"

#include "kez_engine.pb.h"

#include <optional>
#include <string>

namespace kez::rpc {

// A UUID as 16 bytes; anything but 16 bytes reads as the null UUID.
std::string ToBytes(const CUUID& uuid);
CUUID UuidFrom(const std::string& bytes);

void ToProto(const DBVERSION& version, Version& out);
DBVERSION FromProto(const Version& version);

void ToProto(const CVDBConstants::DBERROR& error, Error& out);
CVDBConstants::DBERROR FromProto(const Error& error);
// The result of a call: ok, or the error it failed with.
void SetResult(bool ok, const CVDBConstants::DBERROR& error, Result& out);

// The folder of the object a batch sent last, which the next one may share.
struct SObjectBatchContext
{
    bool any = false;
    CUUID folder;
    std::string folderPath;
};
// With a context, an object of the same folder as the one before it carries neither folder nor
// path; FromProto then keeps those out holds, which must be the object before's.
void ToProto(const engine::ObjectRecord& object, Object& out, SObjectBatchContext* context = nullptr);
void FromProto(const Object& object, engine::ObjectRecord& out);
void ToProto(const engine::NewFileRecord& file, NewFile& out);
void FromProto(const NewFile& file, engine::NewFileRecord& out);
void ToProto(const engine::UserRecord& user, User& out);
void FromProto(const User& user, engine::UserRecord& out);
void ToProto(const engine::GroupRecord& group, Group& out);
void FromProto(const Group& group, engine::GroupRecord& out);
void ToProto(const engine::KeywordRecord& keyword, Keyword& out);
void FromProto(const Keyword& keyword, engine::KeywordRecord& out);
void ToProto(const engine::ObjectTypeRecord& type, ObjectType& out);
void FromProto(const ObjectType& type, engine::ObjectTypeRecord& out);
void ToProto(const engine::SessionRecord& session, Session& out);
void FromProto(const Session& session, engine::SessionRecord& out);
void ToProto(const engine::UnitHeader& unit, UnitHeader& out);
void FromProto(const UnitHeader& unit, engine::UnitHeader& out);
void ToProto(const engine::VersionTagRecord& tag, VersionTag& out);
void FromProto(const VersionTag& tag, engine::VersionTagRecord& out);
void ToProto(const engine::HistoryRecord& entry, History& out);
void FromProto(const History& entry, engine::HistoryRecord& out);
void ToProto(const engine::PictureRecord& picture, Picture& out);
void FromProto(const Picture& picture, engine::PictureRecord& out);
void ToProto(const engine::StoreValue& value, Value& out);
engine::StoreValue FromProto(const Value& value);
void ToProto(const engine::CatalogueTable& table, CatalogueTable& out);
void FromProto(const CatalogueTable& table, engine::CatalogueTable& out);
void ToProto(const engine::EnumTreeQuery& query, EnumTreeQuery& out);
void FromProto(const EnumTreeQuery& query, engine::EnumTreeQuery& out);
// Everything but proceed, which the call carries as ask_proceed.
void ToProto(const engine::SearchFilter& filter, SearchFilter& out);
void FromProto(const SearchFilter& filter, engine::SearchFilter& out);
void ToProto(const engine::ContentWriteOptions& options, WriteOptions& out);
engine::ContentWriteOptions FromProto(const WriteOptions& options);
// An RQL result's columns, kind and changed rows (the head), and one row.
void ToProtoHead(const engine::RqlResult& result, RqlReply& out);
void FromProtoHead(const RqlReply& reply, engine::RqlResult& out);
void ToProto(const engine::RqlResult::SRow& row, RqlReply::Row& out);
void FromProto(const RqlReply::Row& row, engine::RqlResult::SRow& out);

} // namespace kez::rpc
