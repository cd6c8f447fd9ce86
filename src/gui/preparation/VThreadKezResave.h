#pragma once

// The walk of the re-save dialog: enumerates the selected folders and projects depth first
// and hands every object of a wanted type to the dialog once.

#include "gui/preparation/VThreadDlgPreparationBase.h"

#include <cstdint>
#include <string>

class CDlgPrepKezResave;

class CVThreadKezResave : public CVThreadDlgPreparationBase
{
public:
    using SMessageSetPos = CVThreadDlgPreparationBase::SMessageSetPos;
    using SMessageProgress = CVThreadDlgPreparationBase::SMessageProgress;

    // The context of one enumerated folder or project.
    struct SEnumTreeContext
    {
        CVThreadKezResave* pThread = nullptr;
        CKezDbI* pSession = nullptr;
        CUUID uuid;
        std::wstring name;
        bool bError = false;
    };

    // Type and name.
    static constexpr std::uint32_t kEnumRequest = 6;
    static const UINT m_iMsg;

    explicit CVThreadKezResave(CDlgPrepKezResave* dialog);
    ~CVThreadKezResave() override;

    static bool EnumTreeCallback(const char* folderPath, const VDBFD* record, void* userData);

protected:
    std::wstring GetAcquireModule() const override { return L"CVThreadKezResave::DoProcessing"; }
    std::uint32_t GetEnumRequest() const override { return kEnumRequest; }
    bool WalkSelectedRow(const CRowFiles& row, CKezDbI* session) override;

private:
    bool HandleItem(SEnumTreeContext& context, const VDBFD& item);
    // Enumerates one folder or project; false when the walk failed.
    bool Walk(SEnumTreeContext& context);

    CDlgPrepKezResave* m_pResaveDialog;
};
