#include "base/platform/kezarchive/AFileHeader.h"

#include "base/platform/dbcommon/VPBM.h"
#include "base/platform/kezarchive/AFileName.h"
#include "base/platform/kezarchive/AFileNameTable.h"
#include "base/platform/kezarchive/APathNameTable.h"
#include "base/platform/kezarchive/VDBArchive.h"

#include <algorithm>
#include <new>
#include <unordered_set>

namespace {
const std::string kEmpty;
} // namespace

// Entries

CAFileNameBase::~CAFileNameBase() = default;

CAPathName* CAFileNameBase::GetParent() const
{
    if (m_pArchive == nullptr)
        return nullptr;
    const CUUID folder = GetFolder();
    if (folder.IsNull())
        return nullptr;
    return m_pArchive->GetPathTable().Get(folder);
}

std::string CAFileNameBase::GetPathName() const
{
    std::vector<const std::string*> parts{&Name()};
    std::unordered_set<CUUID> seen;
    if (IsFolder())
        seen.insert(GetUuid());
    for (const CAPathName* parent = GetParent(); parent != nullptr; parent = parent->GetParent()) {
        // A parent cycle in a damaged archive ends the walk.
        if (!seen.insert(parent->GetUuid()).second)
            break;
        parts.push_back(&parent->Name());
    }
    std::string path;
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        path += '/';
        path += **part;
    }
    return path;
}

CAFileName::CAFileName(CAFileHeader* header, std::size_t index) noexcept : m_pHeader(header), m_index(index)
{
    if (header != nullptr) {
        m_pArchive = header->GetArchive();
        if (index < header->GetRecord().names.size())
            m_segment = kez::kza::SegmentInfo{.position = header->GetRecord().names[index].position,
                                              .kind = kez::kza::SegmentKind::FileName};
    }
}

const kez::kza::FileNameRecord& CAFileName::GetRecord() const
{
    static const kez::kza::FileNameRecord none;
    if (m_pHeader == nullptr || m_index >= m_pHeader->GetRecord().names.size())
        return none;
    return m_pHeader->GetRecord().names[m_index];
}

const std::string& CAFileName::Name() const noexcept
{
    return GetRecord().name;
}

CUUID CAFileName::GetUuid() const noexcept
{
    return m_pHeader != nullptr ? m_pHeader->GetUuid() : CUUID();
}

std::uint16_t CAFileName::GetType() const noexcept
{
    return m_pHeader != nullptr ? m_pHeader->GetType() : 0;
}

CUUID CAFileName::GetFolder() const noexcept
{
    return GetRecord().folder;
}

CAFileName* CAFileNameTable::GetFileName(std::size_t index) const noexcept
{
    return index < m_view.size() ? m_view[index] : nullptr;
}

CAFileName* CAFileNameTable::ByName(std::string_view name) const noexcept
{
    for (CAFileName* entry : m_view)
        if (entry->Name() == name)
            return entry;
    return nullptr;
}

CAFileName* CAFileNameTable::ByFolder(const CUUID& folder) const noexcept
{
    for (CAFileName* entry : m_view)
        if (entry->GetFolder() == folder)
            return entry;
    return nullptr;
}

void CAFileNameTable::Rebuild(CAFileHeader* header, std::size_t count)
{
    // With the same names the entries stay where they are, so that pointers to them (the
    // content tree, the entry points, a caller's) remain good; only what they cache is new.
    const bool same =
        m_names.size() == count &&
        std::all_of(m_names.begin(), m_names.end(), [header](const auto& name) { return name.GetHeader() == header; });
    if (same) {
        for (std::size_t index = 0; index < count; ++index) {
            const CUUID validated = m_names[index].GetValidatedUuid();
            m_names[index] = CAFileName(header, index);
            m_names[index].SetValidatedUuid(validated);
        }
        return;
    }
    m_names.clear();
    m_view.clear();
    m_names.reserve(count);
    m_view.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        m_names.emplace_back(header, index);
        m_view.push_back(&m_names.back());
    }
}

// Units

CAFileUnitHeader::CAFileUnitHeader(CAFileHeader* header, std::size_t index) noexcept : m_pHeader(header), m_index(index)
{
    if (header == nullptr)
        return;
    m_pArchive = header->GetArchive();
    const auto& units = header->GetRecord().units;
    if (index >= units.size())
        return;
    const kez::kza::UnitRecord& unit = units[index];
    m_segment = kez::kza::SegmentInfo{.position = unit.position, .kind = kez::kza::SegmentKind::UnitHeader};
    m_unit.id = unit.id;
    m_unit.flag = unit.flag;
    m_unit.size = unit.size;
    m_unit.fragments = unit.fragments != 0 ? unit.fragments : static_cast<std::uint32_t>(unit.chunks.size());
    for (std::size_t before = 0; before < index; ++before)
        m_unit.dataStart += units[before].size;
}

const kez::kza::UnitRecord& CAFileUnitHeader::GetRecord() const
{
    static const kez::kza::UnitRecord none;
    if (m_pHeader == nullptr || m_index >= m_pHeader->GetRecord().units.size())
        return none;
    return m_pHeader->GetRecord().units[m_index];
}

const std::string& CAFileUnitHeader::GetName() const
{
    return GetRecord().name;
}

const char* CAFileUnitHeader::GetAttribute(std::size_t index) const
{
    const auto& attributes = GetRecord().attributes;
    return index < attributes.size() ? attributes[index].c_str() : nullptr;
}

bool CAFileUnitHeader::IsVersionUnit() const
{
    return GetRecord().flag != 0;
}

bool CAFileUnitHeader::IsTokenUnit() const
{
    return GetRecord().tokens;
}

std::uint32_t CAFileUnitHeader::GetID() const
{
    return GetRecord().id;
}

std::uint64_t CAFileUnitHeader::GetSize() const
{
    return GetRecord().size;
}

std::size_t CAFileUnitHeader::GetChunkCount() const
{
    return GetRecord().chunks.size();
}

// File headers

CAFileHeader::CAFileHeader(const kez::kza::FileHeaderRecord& record, CVDBArchive* archive) : m_record(record)
{
    m_pArchive = archive;
    Refresh();
}

CAFileHeader::CAFileHeader(kez::kza::FileHeaderRecord&& record, CVDBArchive* archive) : m_record(std::move(record))
{
    m_pArchive = archive;
    Refresh();
}

CAFileHeader::CAFileHeader(const CAFileHeader& other) : CAHeaderBase(other), m_record(other.m_record)
{
    Refresh();
    m_segment = other.m_segment;
}

CAFileHeader& CAFileHeader::operator=(const CAFileHeader& other)
{
    if (this != &other) {
        CAHeaderBase::operator=(other);
        m_record = other.m_record;
        Refresh();
        m_segment = other.m_segment;
    }
    return *this;
}

CAFileHeader::~CAFileHeader() = default;

void CAFileHeader::Refresh()
{
    m_segment = kez::kza::SegmentInfo{.position = m_record.position, .kind = kez::kza::SegmentKind::FileHeader};
    m_refs.clear();
    m_refs.reserve(m_record.references.size());
    for (const auto& reference : m_record.references)
        m_refs.push_back(
            {reference.uuid, reference.checksum, reference.type, reference.name, reference.value, reference.extra});
    m_names.Rebuild(this, m_record.names.size());
    if (m_units.size() == m_record.units.size() &&
        std::all_of(m_units.begin(), m_units.end(),
                    [this](const auto& unit) { return unit->GetFileHeader() == this; })) {
        for (std::size_t index = 0; index < m_units.size(); ++index)
            *m_units[index] = CAFileUnitHeader(this, index);
        return;
    }
    m_units.clear();
    m_units.reserve(m_record.units.size());
    for (std::size_t index = 0; index < m_record.units.size(); ++index)
        m_units.push_back(std::make_unique<CAFileUnitHeader>(this, index));
}

CVOFChecksum CAFileHeader::GetOriginalFileCheckSum() const
{
    return CVOFChecksum(m_record.originalChecksum);
}

std::uint32_t CAFileHeader::GetKeyword(std::size_t index) const noexcept
{
    return index < m_record.keywords.size() ? m_record.keywords[index] : 0;
}

const REFENTRY* CAFileHeader::GetRefEntry(std::size_t index) const noexcept
{
    return index < m_refs.size() ? &m_refs[index] : nullptr;
}

std::set<CUUID> CAFileHeader::GetFileLinks() const
{
    return std::set<CUUID>(m_record.fileLinks.begin(), m_record.fileLinks.end());
}

CAFileUnitHeader* CAFileHeader::GetUnitHeader(std::size_t index) const noexcept
{
    return index < m_units.size() ? m_units[index].get() : nullptr;
}

// File table

CAFileHeader* CAFileTable::GetFile(const GUID& uuid) const noexcept
{
    return m_byUuid.Find(CUUID(uuid));
}

void CAFileTable::Release::operator()(CAFileHeader* header) const noexcept
{
    if (own)
        delete header;
    else
        header->~CAFileHeader();
}

void CAFileTable::Reserve(std::size_t count)
{
    if (m_files.empty() && count > m_blockSize) {
        m_block.reset();
        m_blockSize = 0;
        m_blockUsed = 0;
        m_block.reset(new std::byte[count * sizeof(CAFileHeader)]);
        m_blockSize = count;
    }
    m_files.reserve(count);
    m_view.reserve(count);
    m_byUuid.Reserve(count);
}

CAFileHeader* CAFileTable::Add(kez::kza::FileHeaderRecord&& record, CVDBArchive* archive)
{
    if (record.uuid.IsNull())
        return nullptr;
    // One probe both checks for a header of that UUID and finds its slot.
    const std::size_t slot = m_byUuid.Claim(record.uuid);
    if (slot == Index::kTaken)
        return nullptr;
    CAFileHeader* header = AddUnindexed(std::move(record), archive);
    m_byUuid.Fill(slot, header->GetUuid(), header);
    ++m_indexed;
    return header;
}

CAFileHeader* CAFileTable::AddUnindexed(kez::kza::FileHeaderRecord&& record, CVDBArchive* archive)
{
    if (record.uuid.IsNull())
        return nullptr;
    // Room first (growing as push_back does), so that nothing after the insertion throws.
    if (m_files.size() == m_files.capacity())
        m_files.reserve(std::max<std::size_t>(16, 2 * m_files.capacity()));
    if (m_view.size() == m_view.capacity())
        m_view.reserve(std::max<std::size_t>(16, 2 * m_view.capacity()));
    std::unique_ptr<CAFileHeader, Release> header;
    if (m_blockUsed < m_blockSize) {
        void* at = m_block.get() + m_blockUsed * sizeof(CAFileHeader);
        header = {new (at) CAFileHeader(std::move(record), archive), Release{false}};
        ++m_blockUsed;
    } else {
        header = {new CAFileHeader(std::move(record), archive), Release{true}};
    }
    m_view.push_back(header.get());
    m_files.push_back(std::move(header));
    return m_view.back();
}

CAFileHeader* CAFileTable::Make(CVDBArchive* archive)
{
    m_made.reset();
    if (m_blockUsed < m_blockSize) {
        void* at = m_block.get() + m_blockUsed * sizeof(CAFileHeader);
        m_made = {new (at) CAFileHeader(), Release{false}};
        ++m_blockUsed;
    } else {
        m_made = {new CAFileHeader(), Release{true}};
    }
    m_made->SetArchive(archive);
    return m_made.get();
}

void CAFileTable::KeepMade()
{
    if (!m_made)
        return;
    if (m_made->GetUuid().IsNull()) {
        m_made.reset();
        return;
    }
    m_made->Refresh();
    if (m_files.size() == m_files.capacity())
        m_files.reserve(std::max<std::size_t>(16, 2 * m_files.capacity()));
    if (m_view.size() == m_view.capacity())
        m_view.reserve(std::max<std::size_t>(16, 2 * m_view.capacity()));
    m_view.push_back(m_made.get());
    m_files.push_back(std::move(m_made));
}

void CAFileTable::IndexAdded()
{
    m_byUuid.Reserve(m_view.size());
    // The slots are far apart in memory: those a few headers ahead are fetched meanwhile.
    constexpr std::size_t kAhead = 8;
    std::vector<CAFileHeader*> repeated;
    for (std::size_t index = m_indexed; index < m_view.size(); ++index) {
        if (index + kAhead < m_view.size())
            m_byUuid.Prefetch(m_view[index + kAhead]->GetUuid());
        CAFileHeader* header = m_view[index];
        const std::size_t slot = m_byUuid.Claim(header->GetUuid());
        if (slot == Index::kTaken)
            repeated.push_back(header);
        else
            m_byUuid.Fill(slot, header->GetUuid(), header);
    }
    m_indexed = m_view.size();
    if (repeated.empty())
        return;
    const std::unordered_set<CAFileHeader*> drop(repeated.begin(), repeated.end());
    std::erase_if(m_view, [&drop](CAFileHeader* header) { return drop.count(header) != 0; });
    std::erase_if(m_files, [&drop](const auto& held) { return drop.count(held.get()) != 0; });
    m_indexed = m_view.size();
}

bool CAFileTable::Remove(const CUUID& uuid)
{
    CAFileHeader* header = m_byUuid.Find(uuid);
    if (header == nullptr)
        return false;
    m_byUuid.Erase(uuid);
    std::erase(m_view, header);
    --m_indexed;
    std::erase_if(m_files, [header](const auto& held) { return held.get() == header; });
    return true;
}

void CAFileTable::Clear() noexcept
{
    m_byUuid.Clear();
    m_view.clear();
    m_indexed = 0;
    m_files.clear();
    m_made.reset();
    m_block.reset();
    m_blockSize = 0;
    m_blockUsed = 0;
}

bool CAFileHeader::GetIcon(CVPBM& picture, std::uint32_t flags) const
{
    const kez::kza::PictureRecord& stored = (flags & ePreview) != 0 ? m_record.preview : m_record.icon;
    if (stored.pixels.empty()) {
        picture.Clear();
        return false;
    }
    // Set checks the sides and the size against the picture limits before anything is kept.
    return picture.Set(stored.width, stored.height, stored.format, stored.pixels);
}
