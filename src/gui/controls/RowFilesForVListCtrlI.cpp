#include "base/abstractdata/RowFilesForVListCtrl.h"

namespace {

constexpr unsigned short kNewServerIndex = 0;
constexpr unsigned short kNewType = CRowFiles::kTypeProject;

} // namespace

CRowFilesForVListCtrlI::CRowFilesForVListCtrlI(const unsigned short& serverIndex, const GUID& uuid,
                                               const std::wstring& name, unsigned short type, std::uint64_t size,
                                               bool withTypeName)
    : CRowFiles(serverIndex, uuid, name, type, size, withTypeName)
{
}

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

int CRowFilesForVListCtrlI::GetImage(CImageList* imageList, CVListCtrl* list)
{
    if (m_iImage != -1 && !m_bRecomputeImage)
        return m_iImage;
    if (!imageList)
        return 0;
    return ComputeImage(imageList, list);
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
