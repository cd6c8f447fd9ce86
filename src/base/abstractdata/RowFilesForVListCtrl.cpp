#include "base/abstractdata/RowFilesForVListCtrl.h"

namespace {

// The row CreateNew starts from: no server, no object, no name, type 2.
constexpr unsigned short kNewServerIndex = 0;
constexpr unsigned short kNewType = CRowFiles::kTypeProject;

} // namespace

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
