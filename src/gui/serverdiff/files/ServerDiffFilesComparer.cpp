/*
 * Pairs the file records of two sides by uuid and builds the result rows. Match keeps the first
 * record of a uuid as a waiting side row; when the other side's record arrives, CreateCompareRow
 * runs ComparePair over the two and returns a row only if the options ask for such a pair.
 * CreateMissingRow shapes the row of a file that found no partner. FillSideRow and ComparePair
 * must agree on the columns and their stored types, and both records of a pair need the same
 * request.
 */
#include "gui/serverdiff/files/ServerDiffFilesComparer.h"

#include "base/abstractdata/ADCRC64.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/ADVOFChecksum.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/VListCtrlColor.h"
#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/explore/tree/ObjectTypeImages.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/files/ADKeywordIds.h"

#include <string>
#include <vector>

namespace kez::serverdiff {

namespace {

constexpr unsigned kRight = kRightColumnOffset;

// The values of a record as the rows hold them.
std::vector<short> KeywordIds(const VDBFD& record)
{
    // The ids end at the first kKeywordEnd, or with the vector if there is none. An id above 32767
    // turns negative in a short: 40000 is held as -25536.
    std::vector<short> ids;
    ids.reserve(record.keywords.size());
    for (std::uint16_t id : record.keywords) {
        if (id == VDBFD::kKeywordEnd)
            break;
        ids.push_back(static_cast<short>(id));
    }
    return ids;
}

// Which of the compared flags a differing column sets.
enum class EGroup
{
    // Takes the columns without a group of their own, the original file checksum among them.
    eOther,
    eSize,
    eChecksum,
};

// One compared pair: the flags and, when a result row is given, the row in the making with
// the values of both sides and the colours of the cells that differ.
class CPair
{
public:
    // Keeps a reference to the other row, which must outlive the pair. One offset is 0 and the
    // other kRight, so the values of the two sides go under different column ids of one row.
    CPair(CRowColorableImageableSmall* result, const CRowImageableSmall& other, unsigned recordOffset,
          unsigned otherOffset)
        : m_result(result), m_other(other), m_recordOffset(recordOffset), m_otherOffset(otherOffset)
    {
    }

    // The record's value of column id as T; the other row's value is read as Stored.
    template <class T, class Stored = T> void Column(unsigned id, const T& recordValue, EGroup group = EGroup::eOther)
    {
        // The side rows are built by this unit, so a present column holds a Stored.
        if (m_other.HasColumn(id)) {
            const auto& otherValue = m_other.GetColumn<Stored>(id);
            if (m_result)
                m_result->AddColumn(m_otherOffset + id, otherValue);
            // The comparison is made in T: a narrower Stored value is widened first, and the
            // record's value is cut to Stored only when it enters the row. A column the other row
            // lacks counts as no difference.
            if (!(static_cast<T>(otherValue) == recordValue))
                Differs(id, group);
        }
        if (m_result)
            m_result->AddColumn(m_recordOffset + id, static_cast<Stored>(recordValue));
    }

    // True as soon as one of the three flags below is; those tell which kind of column differed.
    bool differs = false;
    bool sizeDiffers = false;
    bool checksumDiffers = false;
    bool otherDiffers = false;

private:
    void Differs(unsigned id, EGroup group)
    {
        // Without a result row only the flags are set. With one, the cells of both sides are
        // coloured, whichever side the record came from.
        if (m_result) {
            const CVListCtrlColor color(kDifferenceColor, true);
            m_result->SetColor(color, id, kBackgroundColor);
            m_result->SetColor(color, id + kRight, kBackgroundColor);
        }
        differs = true;
        switch (group) {
        case EGroup::eSize:
            sizeDiffers = true;
            break;
        case EGroup::eChecksum:
            checksumDiffers = true;
            break;
        case EGroup::eOther:
            otherDiffers = true;
            break;
        }
    }

    CRowColorableImageableSmall* m_result;
    const CRowImageableSmall& m_other;
    unsigned m_recordOffset;
    unsigned m_otherOffset;
};

bool Wants(const SFilesRequest& request, std::uint32_t flag)
{
    return (request.request & flag) != 0;
}

// Adds the record's columns to a side row, in the order of the column table.
void FillSideRow(CRow& row, const VDBFD& record, const SFilesRequest& request)
{
    // Enough for the 18 columns added when everything is requested.
    row.ReserveColumns(20);
    // Name and type are added whatever the request says. The casts here and below fix the type a
    // value is held as, and ComparePair must read the column back as that same type.
    row.AddColumn(CRowFiles::eColName, kez::utils::Utf8ToWide(record.name));
    row.AddColumn(CRowFiles::eColType, static_cast<unsigned short>(record.type));
    if (Wants(request, eRequestSize))
        row.AddColumn(CRowFiles::eColSizeAndType, static_cast<std::uint64_t>(record.size));
    if (Wants(request, eRequestDateModified))
        row.AddColumn(CRowFiles::eColDateModified, CTimeVQZA(record.dateModified));
    if (Wants(request, eRequestModifiedBy))
        row.AddColumn(CRowFiles::eColModifiedBy, static_cast<unsigned short>(record.modifiedBy));
    if (Wants(request, eRequestDateCreated))
        row.AddColumn(CRowFiles::eColDateCreated, CTimeVQZA(record.dateCreated));
    if (Wants(request, eRequestDateExpiration))
        row.AddColumn(CRowFiles::eColExpirationDate, CTimeVQZA(record.dateExpiration));
    if (Wants(request, eRequestOwner))
        row.AddColumn(CRowFiles::eColOwner, static_cast<unsigned short>(record.owner));
    if (Wants(request, eRequestCheckedOutBy))
        row.AddColumn(CRowFiles::eColCheckedOutBy, static_cast<unsigned short>(record.checkedOutBy));
    if (Wants(request, eRequestLockedBy))
        row.AddColumn(CRowFiles::eColLockedBy, static_cast<unsigned short>(record.lockedBy));
    if (Wants(request, eRequestAccessRights))
        row.AddColumn(CRowFiles::eColAccessRights, static_cast<unsigned short>(record.accessRights));
    if (request.withKeywordCount)
        row.AddColumn(CRowFiles::eColKeywordCount, static_cast<unsigned int>(record.keywords.size()));
    if (request.withKeywords)
        row.AddColumn(CRowFiles::eColKeywords, KeywordIds(record));
    if (Wants(request, eRequestFolderLinks))
        row.AddColumn(CRowFiles::eColFolderLinks, static_cast<unsigned int>(record.folderLinks));
    if (Wants(request, eRequestFileLinks))
        row.AddColumn(CRowFiles::eColFileLinks, static_cast<unsigned int>(record.fileLinks));
    if (Wants(request, eRequestReferences))
        row.AddColumn(CRowFiles::eColReferences, static_cast<unsigned int>(record.references));
    if (Wants(request, eRequestChecksum))
        row.AddColumn(CRowFiles::eColChecksum, record.checksum);
    if (Wants(request, eRequestOriginalChecksum))
        row.AddColumn(CRowFiles::eColOriginalFileChecksum, record.GetOriginalFileCheckSum());
}

} // namespace

int CServerDiffFilesComparer::GetRowIcon(const VDBFD& record, std::uint32_t request)
{
    if (record.type == 0)
        return -1;
    const int base = kez::explore::GetImageIndexForObjectType(record.type);
    // Only images from 40 to 151 that start a block of eight have variants for the file's state;
    // the last block starts at 144. Any other image is returned unchanged.
    if (base < 40 || base > 151 || (base - 40) % 8 != 0)
        return base;
    // The states add up to an offset from 0 to 7 within the block. With base 48, two folder links
    // and a lock but no expiration date, the icon is 48 + 1 + 2 = 51. Data that was not requested
    // leaves the icon alone.
    int icon = base;
    if ((request & eRequestFolderLinks) != 0 && record.folderLinks > 1)
        icon += 1;
    // Locked and checked out share one variant, so a file that is both still adds 2 once; adding
    // it twice would run into the expiration variant.
    if (((request & eRequestLockedBy) != 0 && record.lockedBy != 0) ||
        ((request & eRequestCheckedOutBy) != 0 && record.checkedOutBy != 0))
        icon += 2;
    if ((request & eRequestDateExpiration) != 0 && record.dateExpiration != 0)
        icon += 4;
    return icon;
}

std::unique_ptr<CRowImageableSmall> CServerDiffFilesComparer::CreateSideRow(const VDBFD& record,
                                                                            const SFilesRequest& request)
{
    // The column ids carry no side offset yet; CreateCompareRow or CreateMissingRow adds it when
    // the row's side matters.
    auto row = std::make_unique<CRowImageableSmall>();
    FillSideRow(*row, record, request);
    row->SetImageSmall(GetRowIcon(record, request.request));
    return row;
}

namespace {

// Compares the record with the other side's waiting row column by column, in the order of the
// column table.
void ComparePair(CPair& pair, const VDBFD& record, const SFilesRequest& request)
{
    pair.Column<std::wstring>(CRowFiles::eColName, kez::utils::Utf8ToWide(record.name));
    pair.Column<unsigned short>(CRowFiles::eColType, record.type);
    // Size has its own group so that CreateCompareRow can tell a difference in size alone from
    // others.
    if (Wants(request, eRequestSize))
        pair.Column<std::uint64_t>(CRowFiles::eColSizeAndType, record.size, EGroup::eSize);
    if (Wants(request, eRequestDateModified))
        pair.Column<CTimeVQZA>(CRowFiles::eColDateModified, CTimeVQZA(record.dateModified));
    // Read back as the unsigned short FillSideRow stored, but compared in 32 bits, as are the
    // other user columns below.
    if (Wants(request, eRequestModifiedBy))
        pair.Column<std::uint32_t, unsigned short>(CRowFiles::eColModifiedBy, record.modifiedBy);
    if (Wants(request, eRequestDateCreated))
        pair.Column<CTimeVQZA>(CRowFiles::eColDateCreated, CTimeVQZA(record.dateCreated));
    if (Wants(request, eRequestDateExpiration))
        pair.Column<CTimeVQZA>(CRowFiles::eColExpirationDate, CTimeVQZA(record.dateExpiration));
    if (Wants(request, eRequestOwner))
        pair.Column<std::uint32_t, unsigned short>(CRowFiles::eColOwner, record.owner);
    if (Wants(request, eRequestCheckedOutBy))
        pair.Column<std::uint32_t, unsigned short>(CRowFiles::eColCheckedOutBy, record.checkedOutBy);
    if (Wants(request, eRequestLockedBy))
        pair.Column<std::uint32_t, unsigned short>(CRowFiles::eColLockedBy, record.lockedBy);
    if (Wants(request, eRequestAccessRights))
        pair.Column<unsigned short>(CRowFiles::eColAccessRights, record.accessRights);
    if (request.withKeywordCount)
        pair.Column<unsigned int>(CRowFiles::eColKeywordCount, static_cast<unsigned int>(record.keywords.size()));
    if (request.withKeywords)
        pair.Column<std::vector<short>>(CRowFiles::eColKeywords, KeywordIds(record));
    if (Wants(request, eRequestFolderLinks))
        pair.Column<unsigned int>(CRowFiles::eColFolderLinks, record.folderLinks);
    if (Wants(request, eRequestFileLinks))
        pair.Column<unsigned int>(CRowFiles::eColFileLinks, record.fileLinks);
    if (Wants(request, eRequestReferences))
        pair.Column<unsigned int>(CRowFiles::eColReferences, record.references);
    if (Wants(request, eRequestChecksum))
        pair.Column<CCRC64>(CRowFiles::eColChecksum, record.checksum, EGroup::eChecksum);
    // Counts as an ordinary difference, so it does not set checksumDiffers.
    if (Wants(request, eRequestOriginalChecksum))
        pair.Column<CVOFChecksum>(CRowFiles::eColOriginalFileChecksum, record.GetOriginalFileCheckSum());
}

} // namespace

std::unique_ptr<CRowColorableImageableSmall>
CServerDiffFilesComparer::CreateCompareRow(const VDBFD& record, const CRowImageableSmall& other, bool recordIsRight,
                                           const SFilesRequest& request, const SFilesCompareOptions& options)
{
    const unsigned otherOffset = recordIsRight ? 0 : kRight;
    const unsigned recordOffset = recordIsRight ? kRight : 0;
    // First without a row: most pairs are not shown, and a row is made only for those that are.
    CPair flags(nullptr, other, recordOffset, otherOffset);
    ComparePair(flags, record, request);
    bool differs = flags.differs;
    // Despite the name, other columns may differ too: it says that the size differs and no
    // checksum difference was found. A checksum that was not requested sets no flag either.
    const bool sizeOnly = differs && flags.sizeDiffers && !flags.checksumDiffers;
    // Sizes 100 and 120 with all else equal make the pair count as equal here. If the modification
    // date differs as well, otherDiffers is set and the pair stays different.
    if (sizeOnly && options.ignoreHistorySize && !flags.otherDiffers)
        differs = false;
    // With showDifferences off the test works the other way round: equal pairs get a row and
    // differing ones give null.
    if (differs != options.showDifferences)
        return nullptr;

    auto result = std::make_unique<CRowColorableImageableSmall>();
    // Room for 18 columns of each side and the key, 37 in all.
    result->ReserveColumns(40);
    CPair pair(result.get(), other, recordOffset, otherOffset);
    ComparePair(pair, record, request);
    // Must follow ComparePair, which has already given these two size cells the general difference
    // colour.
    if (differs && sizeOnly) {
        const CVListCtrlColor color(kSizeOnlyColor, true);
        result->SetColor(color, CRowFiles::eColSizeAndType, kBackgroundColor);
        result->SetColor(color, CRowFiles::eColSizeAndType + kRight, kBackgroundColor);
    }
    result->AddColumn(kKeyColumn, record.uuid);
    // The icon shows the state of the record that arrived second, not that of the waiting row.
    result->SetImageSmall(GetRowIcon(record, request.request));
    return result;
}

std::unique_ptr<CRowColorableImageableSmall>
CServerDiffFilesComparer::CreateMissingRow(const CUUID& uuid, const CRowImageableSmall& waiting, bool waitingIsLeft)
{
    auto result = std::make_unique<CRowColorableImageableSmall>();
    const unsigned offset = waitingIsLeft ? 0 : kRight;
    // One more than the waiting row has, for the key column; side rows do not carry the uuid,
    // hence the separate parameter.
    result->ReserveColumns(waiting.GetColumnCount() + 1);
    for (std::size_t i = 0; i < waiting.GetColumnCount(); ++i) {
        const KezAD::ADBase* value = waiting.GetValueAt(i);
        // Values move over as holders, without their types being known here; columns without a
        // value are skipped.
        if (value)
            result->AddHolder(waiting.GetColumnIdAt(i) + offset, *value);
    }
    result->SetImageSmall(static_cast<const CImageableSmall&>(waiting).GetImageSmall());
    const CVListCtrlColor color(kDifferenceColor, true);
    // Marks the name cell of the side that lacks the file, opposite to the one holding the values.
    result->SetColor(color, waitingIsLeft ? CRowFiles::eColName + kRight : CRowFiles::eColName, kBackgroundColor);
    result->AddColumn(kKeyColumn, uuid);
    return result;
}

CServerDiffFilesMatchMap::EMatch CServerDiffFilesMatchMap::Match(const VDBFD& record, bool isRight,
                                                                 const SFilesRequest& request,
                                                                 const SFilesCompareOptions& options,
                                                                 std::unique_ptr<CRowColorableImageableSmall>& result)
{
    // A null result is normal: it stays null while a record waits, when the options hide the pair
    // and after an error. Callers must check it even on ePaired.
    result.reset();
    // Finds or creates the entry in one step. A left record of a new uuid is stored in entry.left
    // and waits; the right record of that uuid then finds the entry and is compared with it.
    auto [it, inserted] = m_map.try_emplace(record.uuid);
    SEntry& entry = it->second;
    if (inserted) {
        std::unique_ptr<CRowImageableSmall> row = CServerDiffFilesComparer::CreateSideRow(record, request);
        if (!row) {
            m_map.erase(it);
            return eNoMemory;
        }
        (isRight ? entry.right : entry.left) = std::move(row);
        return eWaiting;
    }
    const std::unique_ptr<CRowImageableSmall>& own = isRight ? entry.right : entry.left;
    const std::unique_ptr<CRowImageableSmall>& waiting = isRight ? entry.left : entry.right;
    // Reached when one side delivers a uuid twice before the other side delivers it. The entry is
    // left as it is, so the first row goes on waiting for its partner.
    if (own || !waiting) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return eBadEntry;
    }
    if (!options.showOnlyMissing)
        result = CServerDiffFilesComparer::CreateCompareRow(record, *waiting, isRight, request, options);
    // Must come after the comparison, since waiting refers into this entry. Pairs leave the map
    // even when no row is shown, so what remains at the end was seen on one side only.
    m_map.erase(it);
    return ePaired;
}

} // namespace kez::serverdiff
