#pragma once

// The walk of the set-owner dialog: enumerates with the owner and the folder-link count.

#include "gui/preparation/VThreadDlgPreparationBase.h"

class CDlgOwner;

class CVThreadDlgOwnerPrepare : public CVThreadDlgPreparationBase
{
public:
    using SMessageSetPos = CVThreadDlgPreparationBase::SMessageSetPos;
    using SMessageProgress = CVThreadDlgPreparationBase::SMessageProgress;

    static constexpr std::uint32_t kEnumRequest = 0x10016;
    static const UINT m_stcuiMessage;

    explicit CVThreadDlgOwnerPrepare(CDlgOwner* dialog);
    ~CVThreadDlgOwnerPrepare() override;

protected:
    std::wstring GetAcquireModule() const override { return L"CVThreadDlgOwnerPrepare::DoProcessing"; }
    std::uint32_t GetEnumRequest() const override { return kEnumRequest; }
};
