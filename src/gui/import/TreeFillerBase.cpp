#include "gui/import/TreeFillerBase.h"

#include "gui/controls/VTreeCtrl.h"

int CTreeFillerBase::ImageOfType(std::uint8_t /*type*/)
{
    return 2;
}

HTREEITEM CTreeFillerBase::InsertItem(CVTreeCtrlEx& /*tree*/, HTREEITEM /*parent*/, const std::wstring& /*path*/,
                                      const std::wstring& /*text*/, std::uint8_t /*type*/, std::uint32_t /*size*/,
                                      bool /*checked*/, bool /*withPlaceholder*/)
{
    return nullptr;
}

HTREEITEM CTreeFillerBase::InsertFileItem(CVTreeCtrlEx& /*tree*/, HTREEITEM /*parent*/, const std::wstring& /*path*/,
                                          const std::wstring& /*text*/, std::uint8_t /*type*/, std::uint32_t /*size*/,
                                          bool /*checked*/, bool /*withPlaceholder*/, CTreeFillerInfoBase* /*info*/)
{
    return nullptr;
}

HTREEITEM CTreeFillerBase::InsertFolderItem(CVTreeCtrlEx& /*tree*/, HTREEITEM /*parent*/, const std::wstring& /*path*/,
                                            const std::wstring& /*text*/, bool /*checked*/, bool /*withPlaceholder*/,
                                            CTreeFillerInfoBase* /*info*/)
{
    return nullptr;
}

void CTreeFillerBase::ResetToPlaceholder(CVTreeCtrlEx& /*tree*/, HTREEITEM /*item*/) {}
