#include "base/platform/dbcommon/VOFChecksum.h"

CVOFChecksum::CVOFChecksum(const char* text)
{
    if (text != nullptr)
        SetFromHex(text);
}

CVOFChecksum::CVOFChecksum(const std::string& text)
{
    SetFromHex(text);
}

CVOFChecksum::CVOFChecksum(const MD5::Digest& digest) : MD5(digest) {}

CVOFChecksum CVOFChecksum::FromData(const void* data, std::size_t size)
{
    CVOFChecksum checksum;
    if (!checksum.update(data, size) || !checksum.finalize())
        checksum.Reset();
    return checksum;
}
