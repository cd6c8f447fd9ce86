/*
 * Specialises the shared preparation walk: the base class supplies the thread and its loop, and
 * this class supplies the request mask, the module name and a window message.
 */
#pragma once

// The walk of the set-access dialog: enumerates with the access rights.

#include "gui/preparation/VThreadDlgPreparationBase.h"

class CDlgSetAccess;

class CVThreadDlgSetAccessPrepare : public CVThreadDlgPreparationBase
{
public:
    using SMessageSetPos = CVThreadDlgPreparationBase::SMessageSetPos;
    using SMessageProgress = CVThreadDlgPreparationBase::SMessageProgress;

    static constexpr std::uint32_t kEnumRequest = 0x1000e;
    // Registered at run time, so it cannot be a case label in a switch.
    static const UINT m_stcuiMessage;

    explicit CVThreadDlgSetAccessPrepare(CDlgSetAccess* dialog);
    ~CVThreadDlgSetAccessPrepare() override;

protected:
    std::wstring GetAcquireModule() const override { return L"CVThreadDlgSetAccessPrepare::DoProcessing"; }
    std::uint32_t GetEnumRequest() const override { return kEnumRequest; }
};
