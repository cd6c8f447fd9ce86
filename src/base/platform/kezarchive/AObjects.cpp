#include "base/platform/kezarchive/AAddonTempl.h"
#include "base/platform/kezarchive/AContentTree.h"
#include "base/platform/kezarchive/AHeader.h"
#include "base/platform/kezarchive/AHeaderExt.h"
#include "base/platform/kezarchive/AKeyword.h"
#include "base/platform/kezarchive/AKeywordTable.h"
#include "base/platform/kezarchive/APathName.h"
#include "base/platform/kezarchive/APathNameTable.h"
#include "base/platform/kezarchive/AUser.h"
#include "base/platform/kezarchive/AUserTable.h"
#include "base/platform/kezarchive/VDBArchive.h"

#include <algorithm>
#include <unordered_set>

// Simple stored objects

CAKeyword::CAKeyword(const kez::kza::KeywordRecord& record) : m_record(record)
{
    m_segment = kez::kza::SegmentInfo{.position = record.position, .kind = kez::kza::SegmentKind::Keyword};
}

CAUser::CAUser(const kez::kza::UserRecord& record) : m_record(record)
{
    m_segment = kez::kza::SegmentInfo{.position = record.position, .kind = kez::kza::SegmentKind::User};
}

CAAddonTempl::CAAddonTempl(const kez::kza::AddonTemplateRecord& record) : m_record(record)
{
    m_segment = kez::kza::SegmentInfo{.position = record.position, .kind = kez::kza::SegmentKind::AddonTemplate};
}

// Extended header

CAHeaderExt::item::item(const kez::kza::ExtHeaderItemRecord& record)
    : type(record.type), name(record.name), text(record.text)
{
    m_segment = kez::kza::SegmentInfo{.position = record.position, .kind = kez::kza::SegmentKind::ExtHeaderItem};
}

std::string CAHeaderExt::item::ToString() const
{
    return name + "=" + text;
}

kez::kza::ExtHeaderItemRecord CAHeaderExt::item::ToRecord() const
{
    kez::kza::ExtHeaderItemRecord record;
    record.type = type;
    record.name = name;
    record.text = text;
    record.position = m_segment.position;
    return record;
}

CAHeaderExt::CAHeaderExt(const std::vector<kez::kza::ExtHeaderItemRecord>& records, CVDBArchive* archive)
{
    m_items.reserve(records.size());
    for (const auto& record : records) {
        m_items.emplace_back(record);
        m_items.back().SetArchive(archive);
    }
}

const CAHeaderExt::item* CAHeaderExt::Find(std::uint32_t type) const noexcept
{
    for (const auto& entry : m_items)
        if (entry.type == type)
            return &entry;
    return nullptr;
}

CAHeaderExt CAHeaderExt::Detached() const
{
    CAHeaderExt copy(*this);
    for (auto& entry : copy.m_items)
        entry.Detach();
    return copy;
}

CAHeader::CAHeader(const kez::kza::FileSummary& summary, const CAHeaderExt& extended)
    : m_summary(summary), m_extended(extended)
{
}

// Path names

CAPathName::CAPathName(const kez::kza::PathNameRecord& record) : m_record(record)
{
    m_segment = kez::kza::SegmentInfo{.position = record.position, .kind = kez::kza::SegmentKind::PathName};
}

std::uint32_t CAPathName::GetKeyword(std::size_t index) const noexcept
{
    return index < m_record.keywords.size() ? m_record.keywords[index] : 0;
}

CAPathName* CAPathNameTable::operator[](std::size_t index) const noexcept
{
    return index < m_paths.size() ? m_paths[index].get() : nullptr;
}

CAPathName* CAPathNameTable::Get(const CUUID& uuid) const noexcept
{
    auto found = m_byUuid.find(uuid);
    return found != m_byUuid.end() ? found->second : nullptr;
}

CAPathName* CAPathNameTable::Add(const kez::kza::PathNameRecord& record, CVDBArchive* archive)
{
    if (record.uuid.IsNull() || m_byUuid.count(record.uuid) != 0)
        return nullptr;
    m_paths.push_back(std::make_unique<CAPathName>(record));
    CAPathName* path = m_paths.back().get();
    path->SetArchive(archive);
    m_byUuid.emplace(record.uuid, path);
    return path;
}

bool CAPathNameTable::Remove(const CUUID& uuid)
{
    auto found = m_byUuid.find(uuid);
    if (found == m_byUuid.end())
        return false;
    CAPathName* path = found->second;
    m_byUuid.erase(found);
    std::erase_if(m_paths, [path](const auto& held) { return held.get() == path; });
    return true;
}

void CAPathNameTable::Clear() noexcept
{
    m_byUuid.clear();
    m_paths.clear();
}

// Users and keywords

CAUser* CAUserTable::GetUser(std::uint32_t id) const noexcept
{
    auto found = m_byId.find(id);
    return found != m_byId.end() ? found->second : nullptr;
}

CAUser* CAUserTable::Add(const kez::kza::UserRecord& record, CVDBArchive* archive)
{
    if (m_byId.count(record.id) != 0)
        return nullptr;
    m_users.push_back(std::make_unique<CAUser>(record));
    CAUser* user = m_users.back().get();
    user->SetArchive(archive);
    m_view.push_back(user);
    m_byId.emplace(record.id, user);
    return user;
}

void CAUserTable::Clear() noexcept
{
    m_byId.clear();
    m_view.clear();
    m_users.clear();
}

CAKeyword* CAKeywordTable::GetKeyword(std::uint32_t id) const noexcept
{
    auto found = m_byId.find(id);
    return found != m_byId.end() ? found->second : nullptr;
}

CAKeyword* CAKeywordTable::Add(const kez::kza::KeywordRecord& record, CVDBArchive* archive)
{
    if (m_byId.count(record.id) != 0)
        return nullptr;
    m_keywords.push_back(std::make_unique<CAKeyword>(record));
    CAKeyword* keyword = m_keywords.back().get();
    keyword->SetArchive(archive);
    m_view.push_back(keyword);
    m_byId.emplace(record.id, keyword);
    return keyword;
}

void CAKeywordTable::Clear() noexcept
{
    m_byId.clear();
    m_view.clear();
    m_keywords.clear();
}

// Content tree

CAFileNameBase* CAContentTree::GetEntry(const GUID& uuid) const noexcept
{
    auto found = m_byUuid.find(CUUID(uuid));
    return found != m_byUuid.end() ? found->second : nullptr;
}

const std::vector<CAFileNameBase*>& CAContentTree::GetChildren(const GUID& folder) const noexcept
{
    static const std::vector<CAFileNameBase*> none;
    auto found = m_children.find(CUUID(folder));
    return found != m_children.end() ? found->second : none;
}

void CAContentTree::Add(CAFileNameBase* entry)
{
    if (entry == nullptr)
        return;
    m_byUuid.emplace(entry->GetUuid(), entry);
}

void CAContentTree::AddChild(const CUUID& folder, CAFileNameBase* entry)
{
    m_children[folder].push_back(entry);
}

void CAContentTree::Clear() noexcept
{
    m_byUuid.clear();
    m_children.clear();
}
