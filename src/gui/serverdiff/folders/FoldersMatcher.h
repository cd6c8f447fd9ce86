#pragma once

// The match of the folders comparison: objects of both sides paired by UUID in one map of
// pending objects. The second side to deliver an object settles it at once (a difference row
// or nothing); what is left when both sides are read is turned into "missing" rows by
// CompareData. Paths live in one tree shared by every row (the tree must outlive the rows).
// Rows hold copies of the values they show, except the path, which refers to the tree.

#include "base/abstractdata/RowForVListCtrl.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/utilities/LightLock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

class CFileManager;
class CFileManagerFile;

namespace kez::serverdiff {

// A folder of an archive side received so far: its parent (null without one), itself, its name.
struct SArchiveFolder
{
    CUUID parent;
    CUUID uuid;
    std::wstring name;
};
using ArchiveFolderIndex = std::map<CUUID, SArchiveFolder>;

// "data", then "/" + name for each folder from the top of the index down to uuid. A parent
// chain that comes back to a folder already passed ends the walk there.
std::wstring GetArchiveFolderPath(const ArchiveFolderIndex& index, const CUUID& uuid);

// The user's grouped number text.
std::wstring GroupedNumber(std::uint64_t value);

class CFoldersMatcher
{
public:
    // Request flags and their columns.
    static constexpr std::uint32_t kRequestName = 0x2;
    static constexpr std::uint32_t kRequestType = 0x4;
    static constexpr std::uint32_t kRequestAccess = 0x8;
    static constexpr std::uint32_t kRequestOwner = 0x10;
    static constexpr std::uint32_t kRequestDateCreated = 0x200;
    static constexpr std::uint32_t kRequestDateExpiration = 0x800000;
    static constexpr std::uint32_t kColPath = 2;
    static constexpr std::uint32_t kColType = 3;
    static constexpr std::uint32_t kColDateCreated = 9;
    static constexpr std::uint32_t kColDateExpiration = 10;
    static constexpr std::uint32_t kColOwner = 11;
    static constexpr std::uint32_t kColAccess = 17;
    static constexpr std::uint32_t kColParent = 25;
    // The write bits of user, group and world: the only access bits compared.
    static constexpr std::uint16_t kAccessWriteBits = 0x0222;

    struct SOptions
    {
        std::uint32_t request = kRequestName | kRequestType;
        bool showDifferences = true;
        bool showOnlyMissing = false;
    };

    // Takes ownership of each row it is given.
    using RowSink = std::function<void(CRowForVListCtrl* row)>;
    using StopTest = std::function<bool()>;
    // Channel text and position (or range, with isRange set).
    using Progress = std::function<void(bool isRange, std::uint32_t value, const std::wstring& text)>;
    // Small icon of an object type; none by default.
    using ImageOfType = std::function<int(std::uint16_t type)>;

    explicit CFoldersMatcher(CFileManager& tree);
    ~CFoldersMatcher();
    CFoldersMatcher(const CFoldersMatcher&) = delete;
    CFoldersMatcher& operator=(const CFoldersMatcher&) = delete;

    void SetOptions(const SOptions& options) { m_options = options; }
    const SOptions& GetOptions() const { return m_options; }
    void SetImageOfType(ImageOfType image) { m_imageOfType = std::move(image); }

    // One object of one side under its full path. locked: take the lock (while both sides
    // may deliver). Difference rows go to sink. False when no side row could be built.
    bool ProcessFolder(const VDBFD& record, const CUUID* parent, const std::wstring& path, bool isLeft, bool locked,
                       const RowSink& sink);

    CRowImageableSmall* CreateSideRow(const VDBFD& record, const CFileManagerFile* entry, const CUUID* parent) const;
    // Null when the row is not kept under the options.
    CRowColorableImageableSmall* CreateCompareRow(const VDBFD& record, const std::wstring& path, const CRow& other,
                                                  bool thisIsRight) const;

    // The objects seen on one side only, in UUID order; every side row is deleted, those
    // not reached (stop, inconsistent entry) by Clear.
    void CompareData(const StopTest& stop, const RowSink& sink, const Progress& progress);

    // Deletes the pending rows.
    void Clear();

    std::size_t GetPendingCount() const { return m_pending.size(); }
    CVLightLock& GetLock() { return m_lock; }
    CFileManager& GetTree() { return m_tree; }

private:
    using Pending = std::map<CUUID, std::pair<CRowImageableSmall*, CRowImageableSmall*>>;

    bool ProcessFolderLocked(const VDBFD& record, const CUUID* parent, const std::wstring& path, bool isLeft,
                             const RowSink& sink);
    int ImageOf(std::uint16_t type) const { return m_imageOfType ? m_imageOfType(type) : 0; }

    CFileManager& m_tree;
    SOptions m_options;
    ImageOfType m_imageOfType;
    Pending m_pending;
    CVLightLock m_lock;
};

} // namespace kez::serverdiff
