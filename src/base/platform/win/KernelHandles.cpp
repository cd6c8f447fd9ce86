/*
 * Inserts the object behind a handle into the handle table again; nullptr when the handle resolves
 * to none.
 */
#include "base/platform/win/HandleTable.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/KernelObject.h"

namespace kez::win {

HANDLE DuplicateObjectHandle(HANDLE handle)
{
    std::shared_ptr<KernelObject> object = ReferenceObject(handle);
    if (object == nullptr)
        return nullptr;
    return HandleTable::Instance().Insert(std::move(object));
}

} // namespace kez::win
