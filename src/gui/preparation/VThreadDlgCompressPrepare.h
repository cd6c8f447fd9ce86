#pragma once

// The walk of the image compression dialog: enumerates the selected folders and projects
// (with folder links, file links and references), and the objects that selected scenes and
// geometries refer to, directly or through other objects, handing every image it meets to the
// dialog's test. A folder walk keeps the folder's path as the root that the image's host
// folders must lie below; a reference walk has no root.

#include "gui/preparation/VThreadDlgPreparationBase.h"

#include <cstdint>
#include <string>

class CDlgImgComprPrep;

class CVCompressPrepare : public CVThreadDlgPreparationBase
{
public:
    using SMessageSetPos = CVThreadDlgPreparationBase::SMessageSetPos;
    using SMessageProgress = CVThreadDlgPreparationBase::SMessageProgress;

    // The context of one walked object.
    struct SEnumTreeContext
    {
        // The place the host folders are compared with; an empty path means no restriction.
        CKezDbI* pRootConnection = nullptr;
        std::string rootPath;
        CVCompressPrepare* pThread = nullptr;
        CKezDbI* pSession = nullptr;
        CUUID uuid;
        std::wstring name;
        bool bError = false;
    };

    // Type, name, references, file links and folder links.
    static constexpr std::uint32_t kEnumRequest = 0x1C006;
    // The references of a selected scene or geometry: type, name, file links and folder links.
    static constexpr std::uint32_t kReferencesRequest = 0x18006;
    // The references of an object met on the way: type and name.
    static constexpr std::uint32_t kNestedReferencesRequest = 6;
    static const UINT m_uMsg;

    explicit CVCompressPrepare(CDlgImgComprPrep* dialog);
    ~CVCompressPrepare() override;

    // Given to both the tree and the reference enumeration.
    static bool EnumTreeCallback(const char* folderPath, const VDBFD* record, void* userData);

protected:
    std::wstring GetAcquireModule() const override { return L"CVCompressPrepare::DoProcessing"; }
    std::uint32_t GetEnumRequest() const override { return kEnumRequest; }
    bool WalkSelectedRow(const CRowFiles& row, CKezDbI* session) override;

private:
    bool HandleItem(SEnumTreeContext& context, const VDBFD& item);
    // A context for an object met inside context, with its root.
    SEnumTreeContext ChildContext(const SEnumTreeContext& context, const VDBFD& item, const std::wstring& name);

    CDlgImgComprPrep* m_pCompressDialog;
};
