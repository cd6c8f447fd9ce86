#include "base/archives/VJobArchiveGetSegments.h"

#include "base/abstractdata/ArchiveJobHandle.h"
#include "base/abstractdata/VJobMessageArchiveGotProperties.h"
#include "base/abstractdata/VJobMessageArchiveGotSegments.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/archives/ArchiveJobSteps.h"
#include "base/platform/kezarchive/AAddonTempl.h"
#include "base/platform/kezarchive/AComment.h"
#include "base/platform/kezarchive/AHeaderExt.h"
#include "base/platform/kezarchive/AKeyword.h"
#include "base/platform/kezarchive/APathName.h"
#include "base/platform/kezarchive/AUser.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/utilities/TextConversion.h"

namespace {

void SetUuid(SArchiveSegment& segment, const CUUID& uuid)
{
    segment.m_Uuid = uuid;
    segment.m_uiPresent |= SArchiveSegment::kUuidSet;
}

void SetText(SArchiveSegment& segment, const std::string& text)
{
    if (text.empty())
        return;
    segment.m_Name = kez::utils::FromUtf8(text);
    segment.m_uiPresent |= SArchiveSegment::kNameSet;
}

void SetTypeName(SArchiveSegment& segment, const std::string& text)
{
    if (text.empty())
        return;
    segment.m_Detail = kez::utils::FromUtf8(text);
    segment.m_uiPresent |= SArchiveSegment::kDetailSet;
}

} // namespace

SArchiveSegment CVJobArchiveGetSegments::MakeSegment(const CAHeaderBase& header)
{
    SArchiveSegment segment;
    segment.m_ui64Position = header.GetPosition(true);
    segment.m_ui64PreviousPosition = header.GetPrevPosition();
    segment.m_ui64NextPosition = header.GetNextPosition();
    segment.m_ui64SizeOnDisk = header.SizeOnDisk(true);
    segment.m_sKind = static_cast<std::int16_t>(header.GetARObjectType());
    switch (header.GetARObjectType()) {
    case CAHeaderBase::eComment:
        if (const auto* comment = dynamic_cast<const CAComment*>(&header))
            SetText(segment, comment->String());
        break;
    case CAHeaderBase::eKeyword:
        if (const auto* keyword = dynamic_cast<const CAKeyword*>(&header))
            SetText(segment, keyword->Name());
        break;
    case CAHeaderBase::eUser:
        if (const auto* user = dynamic_cast<const CAUser*>(&header))
            SetText(segment, user->Name());
        break;
    case CAHeaderBase::eFileHeader:
        if (const auto* file = dynamic_cast<const CAFileHeader*>(&header)) {
            SetUuid(segment, file->GetUuid());
            SetText(segment, file->GetFileName());
            SetTypeName(segment, file->GetTypeName());
        }
        break;
    case CAHeaderBase::eFileName:
        if (const auto* name = dynamic_cast<const CAFileName*>(&header)) {
            if (const CAFileHeader* file = name->GetHeader())
                SetUuid(segment, file->GetUuid());
            SetText(segment, name->Name());
        }
        break;
    case CAHeaderBase::ePathName:
        if (const auto* path = dynamic_cast<const CAPathName*>(&header)) {
            SetUuid(segment, path->GetUuid());
            SetText(segment, path->Name());
        }
        break;
    case CAHeaderBase::eUnitHeader:
        if (const auto* unit = dynamic_cast<const CAFileUnitHeader*>(&header)) {
            if (const CAFileHeader* file = unit->GetFileHeader())
                SetUuid(segment, file->GetUuid());
            SetText(segment, unit->GetName());
        }
        break;
    case CAHeaderBase::eAddonTempl:
        if (const auto* templ = dynamic_cast<const CAAddonTempl*>(&header)) {
            SetUuid(segment, CUUID(templ->GetID()));
            SetText(segment, templ->XML());
        }
        break;
    case CAHeaderBase::eExtHeaderItem:
        if (const auto* item = dynamic_cast<const CAHeaderExt::item*>(&header))
            SetText(segment, item->name);
        break;
    default:
        break;
    }
    return segment;
}

void CVJobArchiveGetSegments::Run()
{
    IArchiveJobHandle* handle = m_pOwner != nullptr ? m_pOwner->GetArchiveHandle() : nullptr;
    if (handle == nullptr || m_pOwner->ShouldStopJob())
        return;
    // Reading the header alone reads the file's tables as a full load does, so the header comes
    // from the full load; only an archive whose content cannot be read is opened for its header.
    if (!handle->LoadToLevel(3, m_bForceReload)) {
        if (!m_pOwner->ShouldStopJob() && handle->LoadToLevel(1, false))
            KezArchiveJobs::PostHeader(m_pOwner);
        return;
    }
    if (m_pOwner->ShouldStopJob() || !KezArchiveJobs::PostHeader(m_pOwner) || m_pOwner->ShouldStopJob())
        return;
    CVDBArchive& archive = handle->GetArchive();
    if (!archive.OpenFile(0))
        return;

    auto* properties = new CVJobMessageArchiveGotProperties(m_uiJobType, m_Archive, m_pUserData);
    for (const auto& [missing, referrers] : archive.GetMissingReferences()) {
        std::vector<CAFileHeader>& headers = properties->m_mapMissingReferences[missing];
        for (const CUUID& referrer : referrers)
            if (const CAFileHeader* header = archive.GetFileTable()[referrer]) {
                headers.push_back(*header);
                headers.back().Detach();
            }
    }
    properties->m_uiEntryPoints = static_cast<std::uint32_t>(archive.GetEntryPoints().size());
    PostMessage(m_pOwner->GetMessageId(), properties);

    auto* segments = new CVJobMessageArchiveGotSegments(m_uiJobType, m_Archive, m_pUserData);
    // The library answers in position order: each block goes at the end.
    for (const auto& [position, headers] : archive.GetSegments(true))
        for (const CAHeaderBase* header : headers) {
            SArchiveSegment segment = MakeSegment(*header);
            const std::uint64_t at = segment.m_ui64Position;
            segments->m_mapSegments.emplace_hint(segments->m_mapSegments.end(), at, std::move(segment));
        }
    for (const CAFreeBlock& block : archive.GetFreeBlocks()) {
        SArchiveSegment free;
        free.m_ui64Position = block.GetPosition(true);
        free.m_ui64PreviousPosition = block.GetPrevPosition();
        free.m_ui64NextPosition = block.GetNextPosition();
        free.m_ui64SizeOnDisk = block.SizeOnDisk(true);
        free.m_sKind = static_cast<std::int16_t>(block.GetARObjectType());
        const auto [first, last] = segments->m_mapSegments.equal_range(free.m_ui64Position);
        bool listed = false;
        for (auto it = first; it != last && !listed; ++it)
            listed = it->second.m_ui64SizeOnDisk == free.m_ui64SizeOnDisk &&
                     it->second.m_ui64NextPosition == free.m_ui64NextPosition &&
                     it->second.m_ui64PreviousPosition == free.m_ui64PreviousPosition &&
                     it->second.m_sKind == free.m_sKind;
        if (!listed)
            segments->m_mapSegments.emplace(free.m_ui64Position, std::move(free));
    }
    PostMessage(m_pOwner->GetMessageId(), segments);
    archive.CloseFile();
}
