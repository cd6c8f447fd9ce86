/*
 * Implements row classes derived from CRowFiles that differ here in their concrete type and, for
 * the CRowFilesForVListCtrlI branch, in how they answer for an image. Constructors hand their
 * arguments up the chain, while CreateNew and Clone are repeated per class so that code holding a
 * CRow pointer gets back the same type. Image requests go through one process-wide function
 * pointer, set by SetImageComputer and read by GetImage. Until it is set, a row without a usable
 * stored index answers 0.
 */
#include "base/abstractdata/RowFilesForVListCtrl.h"

#include <atomic>

namespace {

// The row CreateNew starts from: no server, no object, no name, type 2.
constexpr unsigned short kNewServerIndex = 0;
constexpr unsigned short kNewType = CRowFiles::kTypeProject;

// Constant-initialized to null, so a computer registered during static initialization of another
// source file is not overwritten later.
std::atomic<CRowFilesForVListCtrlI::ImageComputer> s_ImageComputer{nullptr};

} // namespace

// Base must be the direct base of Class, since the constructor delegates to it by name. CreateNew
// passes false for withTypeName, so the new row starts with columns 1, 2, 3 and 5 and without the
// type name reference of column 4.
#define KEZ_ROW_FILES_CONSTRUCTOR(Class, Base)                                                                         \
    Class::Class(const unsigned short& serverIndex, const GUID& uuid, const std::wstring& name, unsigned short type,   \
                 std::uint64_t size, bool withTypeName)                                                                \
        : Base(serverIndex, uuid, name, type, size, withTypeName)                                                      \
    {                                                                                                                  \
    }                                                                                                                  \
    CRow* Class::CreateNew() const                                                                                     \
    {                                                                                                                  \
        return new Class(kNewServerIndex, GUID{}, std::wstring(), kNewType, 0, false);                                 \
    }                                                                                                                  \
    CRow* Class::Clone() const                                                                                         \
    {                                                                                                                  \
        return new Class(*this);                                                                                       \
    }

KEZ_ROW_FILES_CONSTRUCTOR(CRowFilesForVListCtrlC, CRowFiles)
KEZ_ROW_FILES_CONSTRUCTOR(CRowFilesForVListCtrlCIS, CRowFilesForVListCtrlC)
KEZ_ROW_FILES_CONSTRUCTOR(CRowFilesForVListCtrlCo, CRowFiles)
KEZ_ROW_FILES_CONSTRUCTOR(CRowFilesForVListCtrlCoIS, CRowFilesForVListCtrlCo)
KEZ_ROW_FILES_CONSTRUCTOR(CRowFilesForVListCtrlIS, CRowFiles)

#undef KEZ_ROW_FILES_CONSTRUCTOR

CRowFilesForVListCtrlI::CRowFilesForVListCtrlI(const unsigned short& serverIndex, const GUID& uuid,
                                               const std::wstring& name, unsigned short type, std::uint64_t size,
                                               bool withTypeName)
    : CRowFiles(serverIndex, uuid, name, type, size, withTypeName)
{
}

// Takes over the server index and columns of a row of another file row class; reference columns
// still point at the same cached values.
CRowFilesForVListCtrlI::CRowFilesForVListCtrlI(const CRowFiles& row) : CRowFiles(row) {}

CRowFilesForVListCtrlI::~CRowFilesForVListCtrlI() = default;

CRow* CRowFilesForVListCtrlI::CreateNew() const
{
    return new CRowFilesForVListCtrlI(kNewServerIndex, GUID{}, std::wstring(), kNewType, 0, false);
}

CRow* CRowFilesForVListCtrlI::Clone() const
{
    return new CRowFilesForVListCtrlI(*this);
}

void CRowFilesForVListCtrlI::SetImageComputer(ImageComputer computer)
{
    // Release pairs with the acquire load in GetImage: a thread that sees the pointer also sees
    // whatever was written before it was registered.
    s_ImageComputer.store(computer, std::memory_order_release);
}

int CRowFilesForVListCtrlI::GetImage(CImageList* imageList, CVListCtrl* list)
{
    // With m_iImage 7 and the flag clear, 7 is returned even for a null imageList; with the flag
    // set, or with -1, the index is computed again.
    if (m_iImage != -1 && !m_bRecomputeImage)
        return m_iImage;
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // replaces it in between.
    const ImageComputer computer = s_ImageComputer.load(std::memory_order_acquire);
    // This 0 is not stored in the row, so a later call with a list and a computer present can
    // still produce the icon.
    if (!imageList || !computer)
        return 0;
    // The row is passed as non-const, so the computer can update it; this method itself stores no
    // result.
    return computer(*this, imageList, list);
}

CRowFilesForVListCtrlIIS::CRowFilesForVListCtrlIIS(const unsigned short& serverIndex, const GUID& uuid,
                                                   const std::wstring& name, unsigned short type, std::uint64_t size,
                                                   bool withTypeName)
    : CRowFilesForVListCtrlI(serverIndex, uuid, name, type, size, withTypeName)
{
}

CRowFilesForVListCtrlIIS::~CRowFilesForVListCtrlIIS() = default;

CRow* CRowFilesForVListCtrlIIS::CreateNew() const
{
    return new CRowFilesForVListCtrlIIS(kNewServerIndex, GUID{}, std::wstring(), kNewType, 0, false);
}

CRow* CRowFilesForVListCtrlIIS::Clone() const
{
    // An inherited Clone would build a CRowFilesForVListCtrlI and lose the derived type, so a
    // further subclass needs its own pair too.
    return new CRowFilesForVListCtrlIIS(*this);
}

CRowFilesForVListCtrlIISC::CRowFilesForVListCtrlIISC(const unsigned short& serverIndex, const GUID& uuid,
                                                     const std::wstring& name, unsigned short type, std::uint64_t size,
                                                     bool withTypeName)
    : CRowFilesForVListCtrlIIS(serverIndex, uuid, name, type, size, withTypeName)
{
}

CRowFilesForVListCtrlIISC::~CRowFilesForVListCtrlIISC() = default;

CRow* CRowFilesForVListCtrlIISC::CreateNew() const
{
    return new CRowFilesForVListCtrlIISC(kNewServerIndex, GUID{}, std::wstring(), kNewType, 0, false);
}

CRow* CRowFilesForVListCtrlIISC::Clone() const
{
    return new CRowFilesForVListCtrlIISC(*this);
}
