#include "base/platform/tavik/TavikSync.h"

namespace kez::tavik {

bool SyncTavikData(CKezDbI&, CKezDbI&, SSyncResult& result, std::wstring& error)
{
    result = {};
    error = L"not available";
    return false;
}

} // namespace kez::tavik
