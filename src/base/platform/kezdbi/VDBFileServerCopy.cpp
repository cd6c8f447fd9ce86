#include "base/platform/kezdbi/VDBFile.h"

CUUID CVDBFile::ServerCopy(const CKezDbI*, const GUID&, const std::string&, CVDBConstants::EServerCopyMode,
                           std::uint16_t, std::uint64_t, const CCRC64&, int, int, bool, bool, bool, bool, bool, bool,
                           ServerCopyCallback, void*, std::map<CUUID, CUUID>*, bool, std::set<std::int32_t>*,
                           std::map<std::int32_t, SServerCopyUser>*, void*, void*, CVDBConstants::SC_QZAddons*, bool,
                           const CUUID&, void*, const CUUID&, const CUUID&, const CUUID&, bool, bool, bool,
                           ServerCopyCallback, void*)
{
    Fail(CVDBConstants::DBERROR::errUnknown, "The copy to another server is not built yet");
    return CUUID();
}

CCRC64 CVDBFile::GetCheckSum(const GUID& uuid) const
{
    return m_db != nullptr ? m_db->GetCheckSum(uuid) : CCRC64();
}
