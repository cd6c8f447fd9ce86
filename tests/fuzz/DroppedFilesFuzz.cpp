// Dropped file lists come from the desktop or another program as "text/uri-list": any
// bytes must give a list of at most the limit of paths without line breaks, and every
// path must be readable through the drop-list calls.
#include "gui/platform/ui/Ole.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    auto* list = new CDropFileList(CDropFileList::FromUriList(bytes, false));
    const UINT count = DragQueryFileW(list, 0xFFFFFFFFu, nullptr, 0);
    if (count > CDropFileList::kMaxFiles)
        __builtin_trap();
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(list, i, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        const UINT copied = DragQueryFileW(list, i, path.data(), length + 1);
        path.resize(copied);
        if (path.empty() || path.find(L'\n') != std::wstring::npos || path.find(L'\r') != std::wstring::npos)
            __builtin_trap();
    }
    DragFinish(list);
    return 0;
}
