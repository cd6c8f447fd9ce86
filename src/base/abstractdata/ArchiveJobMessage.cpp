#include "base/abstractdata/ArchiveJobMessage.h"

#include "base/abstractdata/VJobMessage.h"
#include "base/platform/win/Messages.h"

namespace KezAD {

UINT GetArchiveJobMessage()
{
    static const UINT s_id = kez::win::RegisterWindowMessageOwned<CVJobMessage>(L"CVArchivesInterface::m_stcuiMessage",
                                                                                kez::win::EParamOwner::WParam);
    return s_id;
}

} // namespace KezAD
