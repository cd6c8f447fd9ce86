#include "base/abstractdata/ArchiveJobMessage.h"

#include "base/abstractdata/VJobMessage.h"
#include "base/abstractdata/VJobMessageArchiveRowFiles.h"
#include "base/platform/win/Messages.h"

namespace {

// A message that never reaches its window takes the rows of a content batch with it, since
// only a receiver takes them over.
void DeleteArchiveJobMessage(void* object)
{
    auto* pMessage = static_cast<CVJobMessage*>(object);
    if (auto* pRows = dynamic_cast<CVJobMessageArchiveRowFiles*>(pMessage))
        pRows->ClearRows();
    delete pMessage;
}

} // namespace

namespace KezAD {

UINT GetArchiveJobMessage()
{
    static const UINT s_id = kez::win::RegisterWindowMessageOwned(
        L"CVArchivesInterface::m_stcuiMessage", kez::win::EParamOwner::WParam, &DeleteArchiveJobMessage);
    return s_id;
}

} // namespace KezAD
