// The image operations of the file row: a row of a connected server draws its icon from
// the server's record; a row inside an archive file asks the archive icon provider.

#include "gui/controls/RowFilesImages.h"

#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/ContainerType.h"
#include "gui/controls/ObjectIcon.h"
#include "gui/controls/VArchiveIconProvider.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/ImageList.h"

#include <QPixmap>

#include <cstdint>
#include <vector>

namespace {

constexpr unsigned short kLastServerIndex = 254;
// The size of a drawn icon when there is no image list to take it from.
constexpr int kDefaultIconSize = 32;

constexpr std::uint32_t kRequestIconAndType = eRequestIcon | eRequestType;

bool IsServerRow(unsigned short serverIndex)
{
    return serverIndex >= 1 && serverIndex <= kLastServerIndex;
}

int CurrentImage(const CRowFiles& row)
{
    const auto* imageable = dynamic_cast<const CImageable*>(&row);
    return imageable ? imageable->GetImage() : 0;
}

CRowFilesForVListCtrlI* RecomputableRow(CRowFiles& row)
{
    return dynamic_cast<CRowFilesForVListCtrlI*>(&row);
}

bool IsRecomputeImage(CRowFiles& row)
{
    const CRowFilesForVListCtrlI* iconRow = RecomputableRow(row);
    return iconRow && iconRow->IsRecomputeImage();
}

void ClearRecomputeImage(CRowFiles& row)
{
    if (CRowFilesForVListCtrlI* iconRow = RecomputableRow(row))
        iconRow->SetRecomputeImage(false);
}

// The marks of the row's state, from its columns as the record left them.
KezObjectIcon::SMarks MarksOf(const CRowFiles& row)
{
    const auto holds = [](const AD<unsigned short>* holder) {
        return holder != nullptr && holder->Get() != nullptr && *holder->Get() != 0;
    };
    KezObjectIcon::SMarks marks;
    marks.locked = holds(row.GetLockedByValue());
    marks.checkedOut = holds(row.GetCheckedOutByValue());
    marks.multiLinked = row.GetFolderLinkCount() >= 2;
    marks.expires = row.GetExpirationDate().GetTime() != 0;
    return marks;
}

struct SServerIconContext
{
    CImageList* imageList;
    CBitmap* bitmapOut;
    CRowFiles* row;
    // The second enumeration, which asks for the icon: a record that brings no icon data
    // still gets the icon of its kind, so the row does not stay undetermined and ask again
    // on every paint.
    bool iconAsked;
};

void UpdateRowFromRecord(CRowFiles& row, const VDBFD& record)
{
    if (record.Has(VDBFD::ePresentName))
        row.SetName(kez::utils::NarrowToWide(record.name));
    if (record.Has(VDBFD::ePresentCheckedOutBy))
        row.SetOrAddCheckedOutBy(static_cast<unsigned short>(record.checkedOutBy), false);
    if (record.Has(VDBFD::ePresentLockedBy))
        row.SetOrAddLockedBy(static_cast<unsigned short>(record.lockedBy), false);
    if (record.Has(VDBFD::ePresentDateExpiration))
        row.SetOrAddExpirationDate(CTimeVQZA(record.dateExpiration));
}

void PutIcon(SServerIconContext& context, const QPixmap& pixmap)
{
    CRowFiles& row = *context.row;
    if (context.bitmapOut)
        context.bitmapOut->CreateFromPixmap(pixmap);
    if (!context.imageList)
        return;
    if (IsRecomputeImage(row)) {
        ClearRecomputeImage(row);
        // A row whose entry is not in the list (never determined, or the list was
        // emptied) gets a new one rather than staying without icon.
        if (context.imageList->Replace(CurrentImage(row), pixmap))
            return;
    }
    const int image = context.imageList->Add(pixmap);
    if (image >= 0)
        row.SetImage(image);
}

bool OnServerIconRecord(const char* /*folderPath*/, const VDBFD* record, void* userData)
{
    if (!userData || !record)
        return false;
    auto& context = *static_cast<SServerIconContext*>(userData);
    CRowFiles& row = *context.row;
    const bool hasIcon = record->Has(VDBFD::ePresentIcon) && !record->icon.empty();
    // The first enumeration only brings the folder-link count; the icon is drawn once, from
    // the second, with the lock, check-out and expiration state it also asks for.
    if (!context.iconAsked) {
        if (record->Has(VDBFD::ePresentFolderLinks))
            row.SetOrAddFolderLinkCount(record->folderLinks);
        return true;
    }
    UpdateRowFromRecord(row, *record);
    int cx = kDefaultIconSize;
    int cy = kDefaultIconSize;
    if (context.imageList)
        context.imageList->GetIconSize(cx, cy);
    const unsigned short type = record->Has(VDBFD::ePresentType) ? record->type : row.GetType();
    const std::vector<std::uint8_t> none;
    PutIcon(context, KezObjectIcon::DrawFromData(hasIcon ? record->icon : none, type, MarksOf(row), cx, cy));
    return true;
}

} // namespace

int CRowFiles::ComputeImage(CImageList* imageList, CVListCtrl* list)
{
    if (!imageList)
        return 0;
    if (IsServerRow(m_usServerIndex))
        return GetImageFromServer(*this, imageList, nullptr);
    const std::wstring* path = GetPath();
    if (m_usServerIndex == 0 && path && !path->empty())
        return CVArchiveIconProvider::GetImage(path, *this, list);
    return 0;
}

int CRowFiles::GetSmallImage(CBitmap* bitmap)
{
    if (!bitmap || m_usServerIndex == 0)
        return 0;
    return GetImageFromServer(*this, nullptr, bitmap);
}

int CRowFiles::ComputeImageAndBitmap(CImageList* imageList, CBitmap* bitmap, CVListCtrl* list)
{
    if (!imageList && !bitmap)
        return 0;
    if (IsServerRow(m_usServerIndex))
        return GetImageFromServer(*this, imageList, bitmap);
    const std::wstring* path = GetPath();
    if (m_usServerIndex == 0 && path && !path->empty() && !bitmap)
        return CVArchiveIconProvider::GetImage(path, *this, list);
    return 0;
}

int CRowFiles::GetImageFromServer(CRowFiles& row, CImageList* imageList, CBitmap* bitmapOut)
{
    if (!imageList && !bitmapOut)
        return 0;
    if (IsContainerType(row.GetType()))
        return 0;
    if (!IsServerRow(row.GetServerIndex()))
        return CurrentImage(row);
    CKezDbI* db = row.GetKezDbServer();
    if (!db)
        return CurrentImage(row);

    const auto succeeded = [&] { return imageList ? CurrentImage(row) : 1; };
    SServerIconContext context{imageList, bitmapOut, &row, false};
    const std::vector<CUUID> uuids{row.GetUUID()};
    try {
        if (db->EnumTree(uuids, &OnServerIconRecord, &context, eRequestFolderLinks, 0, nullptr, -1) == 1) {
            const AD<unsigned int>* links = row.GetColumnHolder<unsigned int>(eColFolderLinks);
            if (links && links->Get()) {
                std::uint32_t request = kRequestIconAndType;
                if (!row.HasColumn(eColName))
                    request |= eRequestName;
                if (!row.HasColumn(eColCheckedOutBy))
                    request |= eRequestCheckedOutBy;
                if (!row.HasColumn(eColLockedBy))
                    request |= eRequestLockedBy;
                if (!row.HasColumn(eColExpirationDate))
                    request |= eRequestDateExpiration;
                context.iconAsked = true;
                if (db->EnumTree(uuids, &OnServerIconRecord, &context, request, 0, nullptr, -1) == 1)
                    return succeeded();
            }
        }
    } catch (...) {
        // An enumeration that throws counts as one that failed.
    }
    if (IsRecomputeImage(row)) {
        ClearRecomputeImage(row);
        return succeeded();
    }
    row.SetImage(0);
    return 0;
}

namespace kez::controls {

void InstallRowFileImages()
{
    CRowFilesForVListCtrlI::SetImageComputer(
        [](CRowFiles& row, CImageList* imageList, CVListCtrl* list) { return row.ComputeImage(imageList, list); });
}

} // namespace kez::controls
