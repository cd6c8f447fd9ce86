#pragma once

// The walk of the expiration-date dialog: enumerates with the access rights, the
// folder-link count and the current expiration date.

#include "gui/preparation/VThreadDlgPreparationBase.h"

class CDlgSetExpDate;

class CVThreadDlgSetExpDatePrepare : public CVThreadDlgPreparationBase
{
public:
    using SMessageSetPos = CVThreadDlgPreparationBase::SMessageSetPos;
    using SMessageProgress = CVThreadDlgPreparationBase::SMessageProgress;
    using SEnumTreeContext = CVThreadDlgPreparationBase::SEnumTreeContext;

    static constexpr std::uint32_t kEnumRequest = 0x81000e;
    static const UINT m_iMsg;

    explicit CVThreadDlgSetExpDatePrepare(CDlgSetExpDate* dialog);
    ~CVThreadDlgSetExpDatePrepare() override;

protected:
    std::wstring GetAcquireModule() const override { return L"CVThreadDlgSetExpDatePrepare::DoProcessing"; }
    std::uint32_t GetEnumRequest() const override { return kEnumRequest; }
};
