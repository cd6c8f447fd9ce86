#include "base/platform/win/Messages.h"
#include "gui/tavikdiff/TavikDiffDefs.h"
#include "gui/tavikdiff/VTavikDiffThread.h"

#include <string>

namespace kez::tavikdiff {

namespace {

using kez::win::EParamOwner;
using kez::win::RegisterWindowMessageOwned;

UINT RegisterPlain(LPCWSTR text)
{
    return RegisterWindowMessageOwned(text, EParamOwner::None, nullptr);
}

} // namespace

// Each id is taken, with its payload ownership, on first use, so a message posted before
// start-up registration still has its payload deleted when it is never delivered.

UINT GetTavikDiffMsgCancel()
{
    static const UINT id = RegisterPlain(L"CVTavikDiffThread::Cancel");
    return id;
}

UINT GetTavikDiffMsgDone()
{
    // A result or an error, by wParam; both are deleted through their common base.
    static const UINT id =
        RegisterWindowMessageOwned<STavikDiffDonePayload>(L"CVTavikDiffThread::Done", EParamOwner::LParam);
    return id;
}

UINT GetTavikDiffMsgLog()
{
    static const UINT id = RegisterWindowMessageOwned<std::wstring>(L"CVTavikDiffThread::Log", EParamOwner::LParam);
    return id;
}

UINT GetTavikDiffMsgProgress()
{
    static const UINT id =
        RegisterWindowMessageOwned<KezQZTavikDiff::CProgress>(L"CVTavikDiffThread::Progress", EParamOwner::LParam);
    return id;
}

UINT GetTavikDiffMsgConnectionLost()
{
    static const UINT id = RegisterPlain(L"TAVIK_DIFF::ConnectionLost");
    return id;
}

UINT GetTavikDiffMsgServerChanged()
{
    static const UINT id = RegisterPlain(L"TAVIK_DIFF::ServerChanged");
    return id;
}

UINT GetTavikDiffMsgUpdateUI()
{
    static const UINT id = RegisterPlain(L"TAVIK_DIFF::UpdateUI");
    return id;
}

void RegisterTavikDiffMessages()
{
    GetTavikDiffMsgCancel();
    GetTavikDiffMsgDone();
    GetTavikDiffMsgLog();
    GetTavikDiffMsgProgress();
    GetTavikDiffMsgConnectionLost();
    GetTavikDiffMsgServerChanged();
    GetTavikDiffMsgUpdateUI();
}

} // namespace kez::tavikdiff
