#include "gui/addons/VAssignedAddOnsView.h"

#include "base/servers/KezDbServerBase.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/MessageBoxNonBlocking.h"

std::wstring CVAssignedAddOnsView::GetAddOnErrorText(const std::wstring& prefix, NVQZAddons::EVErrorCode code,
                                                     const CVDBConstants::DBERROR& error)
{
    if (code == NVQZAddons::eErrorSuccess)
        return {};
    const std::wstring addOnText = kez::utils::Utf8ToWide(NVQZAddons::GetErrorCodeText(code));
    const std::wstring dbText =
        code == NVQZAddons::eErrorDBError ? CKezDbServerBase::GetErrorString(error, true, false) : std::wstring();

    std::wstring message;
    const auto append = [&message](const std::wstring& text) {
        if (text.empty())
            return;
        if (!message.empty())
            message += L"\n\n";
        message += text;
    };
    append(prefix);
    if (!addOnText.empty())
        append(L"AddOn-Error: " + addOnText);
    if (!dbText.empty())
        append(L"DB-Error: " + dbText);
    return message;
}

void CVAssignedAddOnsView::ShowAddOnError(const std::wstring& prefix, NVQZAddons::EVErrorCode code,
                                          const CVDBConstants::DBERROR& error)
{
    KEZ_FUNCTION_TRACE(L"CVAssignedAddOnsView::ShowAddOnError");
    const std::wstring message = GetAddOnErrorText(prefix, code, error);
    if (!message.empty())
        AfxMessageBoxNonBlocking(message, MB_ICONEXCLAMATION, GetApplicationName());
}
