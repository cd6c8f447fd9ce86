#include "base/abstractdata/RowDbUser.h"

#include "base/abstractdata/ServerDataNames.h"
#include "base/utilities/KezDebug.h"

namespace {
// The source location the administration's error reports have always named.
constexpr const wchar_t* kReportSource = L"AbstractData\\ADRows\\RowDbUser";
} // namespace

KezAD::ADBase* CRowDbUser::SetGroupNameReference(unsigned short serverId)
{
    const AD<unsigned short>* groupId = GetColumnHolder<unsigned short>(eColGroupId);
    if (!groupId) {
        KezDebug::ReportError(CVSourceLoc(kReportSource, 26), 1, KezDebug::eInvalidCaseValue, L"", true);
        return nullptr;
    }
    const unsigned short* id = groupId->Get();
    if (!id) {
        KezDebug::ReportError(CVSourceLoc(kReportSource, 31), 1, KezDebug::eInvalidCaseValue, L"", true);
        return nullptr;
    }
    const KezAD::IServerDataNames* names = KezAD::GetServerDataNames();
    const ADpMT<std::wstring>* name = names ? names->GetpGroupName(serverId, *id) : nullptr;
    AddHolder(eColGroupName, ADp<ADpMT<std::wstring>>(name));
    return FindValue(eColGroupName);
}
