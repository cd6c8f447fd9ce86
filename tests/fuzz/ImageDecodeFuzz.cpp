// Image files come from users' disks and from the server: any bytes must decode within the caps
// or be refused with a text, leaving no pixels behind. KEZ_IMAGE_DECODER names the decoder.
#include "base/platform/imaging/ImageDecode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kez::imaging;
    SDecodedImage image;
    std::string error;
    if (!KEZ_IMAGE_DECODER(std::span<const std::uint8_t>(data, size), image, error)) {
        if (error.empty() || !image.rgba.empty() || image.width != 0 || image.height != 0)
            std::abort();
        return 0;
    }
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide ||
        std::uint64_t(image.width) * image.height > kMaxPixels ||
        image.rgba.size() != std::size_t(image.width) * image.height * 4)
        std::abort();
    return 0;
}
