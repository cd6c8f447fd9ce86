#include "gui/serverdiff/folders/FoldersMatcher.h"

#include "base/abstractdata/ADFileManagerFile.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/FileManager.h"
#include "base/abstractdata/VListCtrlColor.h"
#include "base/utilities/KezDebug.h"
#include "gui/serverdiff/DifferenceHighlight.h"
#include "gui/serverdiff/ServerDiffDefs.h"

#include <memory>

namespace kez::serverdiff {

namespace {

// One compared property: both sides' values are copied under their columns; different ones
// (access rights: different write bits) highlight both cells.
template <class T, class Equal>
void CompareProperty(CRowColorableImageableSmall& row, const CRow& other, std::uint32_t column,
                     std::uint32_t thisOffset, std::uint32_t otherOffset, const T& mine, Equal equal, bool& differs)
{
    const KezAD::ADBase* otherValue = other.FindValue(column);
    if (!otherValue) {
        row.AddColumn<T>(thisOffset + column, mine);
        return;
    }
    const AD<T>* typed = KezAD::ADCast<T>(otherValue);
    if (!typed) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        row.AddColumn<T>(thisOffset + column, mine);
        return;
    }
    const T* theirs = typed->Get();
    if (theirs)
        row.AddColumn<T>(otherOffset + column, *theirs);
    else
        row.AddNullColumn<T>(otherOffset + column);
    if (!theirs || !equal(*theirs, mine)) {
        HighlightDifference(row, thisOffset + column);
        HighlightDifference(row, otherOffset + column);
        differs = true;
    }
    row.AddColumn<T>(thisOffset + column, mine);
}

} // namespace

std::wstring GetArchiveFolderPath(const ArchiveFolderIndex& index, const CUUID& uuid)
{
    std::wstring path;
    std::set<CUUID> passed;
    CUUID current = uuid;
    for (auto it = index.find(current); it != index.end(); it = index.find(current)) {
        if (!passed.insert(current).second)
            break;
        path.insert(0, L"/" + it->second.name);
        current = it->second.parent;
    }
    return L"data" + path;
}

std::wstring GroupedNumber(std::uint64_t value)
{
    std::wstring text;
    const unsigned long number = value;
    return KezAD::ADValueTraits<unsigned long>::GetText(text, number);
}

CFoldersMatcher::CFoldersMatcher(CFileManager& tree) : m_tree(tree) {}

CFoldersMatcher::~CFoldersMatcher()
{
    Clear();
}

void CFoldersMatcher::Clear()
{
    for (auto& entry : m_pending) {
        delete entry.second.first;
        delete entry.second.second;
    }
    m_pending.clear();
}

bool CFoldersMatcher::ProcessFolder(const VDBFD& record, const CUUID* parent, const std::wstring& path, bool isLeft,
                                    bool locked, const RowSink& sink)
{
    if (!locked)
        return ProcessFolderLocked(record, parent, path, isLeft, sink);
    CVLightLockGuard guard(m_lock);
    return ProcessFolderLocked(record, parent, path, isLeft, sink);
}

bool CFoldersMatcher::ProcessFolderLocked(const VDBFD& record, const CUUID* parent, const std::wstring& path,
                                          bool isLeft, const RowSink& sink)
{
    const CFileManagerFile* entry = m_tree.AddFile(path).first;
    auto it = m_pending.find(record.uuid);
    if (it == m_pending.end()) {
        CRowImageableSmall* row = CreateSideRow(record, entry, parent);
        if (!row)
            return false;
        m_pending.emplace(record.uuid,
                          isLeft ? Pending::mapped_type(row, nullptr) : Pending::mapped_type(nullptr, row));
        return true;
    }
    CRowImageableSmall*& own = isLeft ? it->second.first : it->second.second;
    CRowImageableSmall*& other = isLeft ? it->second.second : it->second.first;
    if (own)
        return true; // delivered twice by this side: the first delivery stands
    if (!other) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        m_pending.erase(it);
        return true;
    }
    std::unique_ptr<CRowColorableImageableSmall> row;
    if (!m_options.showOnlyMissing)
        row.reset(CreateCompareRow(record, path, *other, !isLeft));
    delete other;
    m_pending.erase(it);
    if (row && sink)
        sink(row.release());
    return true;
}

CRowImageableSmall* CFoldersMatcher::CreateSideRow(const VDBFD& record, const CFileManagerFile* entry,
                                                   const CUUID* parent) const
{
    auto* row = new CRowImageableSmall();
    const std::uint32_t request = m_options.request;
    if (request & kRequestName)
        row->AddReference<CFileManagerFile>(kColPath, entry);
    if (request & kRequestType)
        row->AddColumn<unsigned short>(kColType, record.type);
    if (request & kRequestDateCreated)
        row->AddColumn<CTimeVQZA>(kColDateCreated, CTimeVQZA(record.dateCreated));
    if (request & kRequestDateExpiration)
        row->AddColumn<CTimeVQZA>(kColDateExpiration, CTimeVQZA(record.dateExpiration));
    if (request & kRequestOwner)
        row->AddColumn<unsigned short>(kColOwner, static_cast<unsigned short>(record.owner));
    if (request & kRequestAccess)
        row->AddColumn<unsigned short>(kColAccess, record.accessRights);
    if (record.type != 0)
        row->SetImageSmall(ImageOf(record.type));
    if (parent)
        row->AddColumn<CUUID>(kColParent, *parent);
    return row;
}

CRowColorableImageableSmall* CFoldersMatcher::CreateCompareRow(const VDBFD& record, const std::wstring& path,
                                                               const CRow& other, bool thisIsRight) const
{
    const std::uint32_t thisOffset = thisIsRight ? kRightColumnOffset : 0;
    const std::uint32_t otherOffset = thisIsRight ? 0 : kRightColumnOffset;
    const std::uint32_t request = m_options.request;
    auto row = std::make_unique<CRowColorableImageableSmall>();
    bool differs = false;

    if (request & kRequestName) {
        const CFileManagerFile* own = m_tree.FindFile(path);
        const KezAD::ADBase* otherValue = other.FindValue(kColPath);
        if (!otherValue) {
            row->AddReference<CFileManagerFile>(thisOffset + kColPath, own);
        } else {
            row->AddHolder(otherOffset + kColPath, *otherValue);
            const AD<CFileManagerFile>* typed = KezAD::ADCast<CFileManagerFile>(otherValue);
            if (!typed || !dynamic_cast<const ADp<CFileManagerFile>*>(otherValue))
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            const CFileManagerFile* theirs = typed ? typed->Get() : nullptr;
            if (theirs && m_tree.GetFullPath(theirs, false) == path) {
                row->AddReference<CFileManagerFile>(thisOffset + kColPath, theirs);
            } else {
                HighlightDifference(*row, thisOffset + kColPath);
                HighlightDifference(*row, otherOffset + kColPath);
                differs = true;
                row->AddReference<CFileManagerFile>(thisOffset + kColPath, own);
            }
        }
    }
    const auto same = [](const auto& a, const auto& b) { return a == b; };
    const auto sameTime = [](const CTimeVQZA& a, const CTimeVQZA& b) { return a.GetTime() == b.GetTime(); };
    if (request & kRequestType)
        CompareProperty<unsigned short>(*row, other, kColType, thisOffset, otherOffset, record.type, same, differs);
    if (request & kRequestDateCreated)
        CompareProperty<CTimeVQZA>(*row, other, kColDateCreated, thisOffset, otherOffset, CTimeVQZA(record.dateCreated),
                                   sameTime, differs);
    if (request & kRequestDateExpiration)
        CompareProperty<CTimeVQZA>(*row, other, kColDateExpiration, thisOffset, otherOffset,
                                   CTimeVQZA(record.dateExpiration), sameTime, differs);
    if (request & kRequestOwner)
        CompareProperty<unsigned short>(*row, other, kColOwner, thisOffset, otherOffset,
                                        static_cast<unsigned short>(record.owner), same, differs);
    if (request & kRequestAccess)
        CompareProperty<unsigned short>(
            *row, other, kColAccess, thisOffset, otherOffset, record.accessRights,
            [](unsigned short a, unsigned short b) { return (a & kAccessWriteBits) == (b & kAccessWriteBits); },
            differs);

    if (m_options.showDifferences != differs)
        return nullptr;
    row->AddColumn<CUUID>(kKeyColumn, record.uuid);
    if (record.type != 0)
        row->SetImageSmall(ImageOf(record.type));
    return row.release();
}

void CFoldersMatcher::CompareData(const StopTest& stop, const RowSink& sink, const Progress& progress)
{
    const std::uint64_t total = m_pending.size();
    const std::wstring totalText = GroupedNumber(total);
    if (progress)
        progress(true, static_cast<std::uint32_t>(total), L"Comparing " + totalText + L" items");
    std::uint64_t done = 0;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (stop && stop())
            break;
        CRowImageableSmall* left = it->second.first;
        CRowImageableSmall* right = it->second.second;
        if ((left != nullptr) == (right != nullptr))
            return; // inconsistent entry: the rest stays pending for Clear
        CRowImageableSmall* present = left ? left : right;
        if (m_options.showDifferences) {
            auto row = std::make_unique<CRowColorableImageableSmall>();
            const std::uint32_t offset = left ? 0 : kRightColumnOffset;
            for (const auto& [id, value] : *present)
                if (value)
                    row->AddHolder(id + offset, *value);
            row->SetImageSmall(present->GetImageSmall());
            HighlightDifference(*row, left ? kRightColumnOffset + kColPath : kColPath);
            row->AddColumn<CUUID>(kKeyColumn, it->first);
            if (sink)
                sink(row.release());
        }
        delete present;
        it = m_pending.erase(it);
        ++done;
        if (done % 100 == 0 && progress)
            progress(false, static_cast<std::uint32_t>(done), GroupedNumber(done) + L" of " + totalText);
    }
    if (progress)
        progress(false, static_cast<std::uint32_t>(done), GroupedNumber(done) + L" of " + totalText);
}

} // namespace kez::serverdiff
