#pragma once

// The walk of the date dialog: enumerates with the date of the chosen kind of each object.

#include "gui/preparation/VThreadDlgPreparationBase.h"

class CDlgCreateDatePrep;

class CVThreadDlgSetCreateDatePrepare : public CVThreadDlgPreparationBase
{
public:
    using SMessageSetPos = CVThreadDlgPreparationBase::SMessageSetPos;
    using SMessageProgress = CVThreadDlgPreparationBase::SMessageProgress;

    // Name, type and the creation date (0x200) or the modification date (0x400).
    static constexpr std::uint32_t kEnumRequestCreated = 0x206;
    static constexpr std::uint32_t kEnumRequestModified = 0x406;
    static const UINT m_iMsg;

    explicit CVThreadDlgSetCreateDatePrepare(CDlgCreateDatePrep* dialog);
    ~CVThreadDlgSetCreateDatePrepare() override;

protected:
    std::wstring GetAcquireModule() const override { return L"CVThreadDlgSetCreateDatePrepare::DoProcessing"; }
    std::uint32_t GetEnumRequest() const override;

private:
    CDlgCreateDatePrep* m_pDateDialog;
};
