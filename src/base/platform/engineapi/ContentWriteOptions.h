#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kez::engine {

// Content is stored, written and read in chunks of this size: the memory a transfer needs,
// whatever the file's size.
constexpr std::size_t kContentChunkSize = 256 * 1024;

// Pulls the next bytes of new content into the buffer (at most size bytes): the number read,
// 0 at the end, -1 on a failure of the source.
using ContentReader = std::function<long(void* buffer, std::size_t size)>;
// Takes the next bytes of stored content; answering false ends the read.
using ContentSink = std::function<bool(const void* data, std::size_t size)>;

// How a content write dates and marks the file.
struct ContentWriteOptions
{
    std::int64_t modified = 0; // seconds since 1970; 0 = now
    // The bytes are the file's source itself (an import): their MD5 becomes the original-file
    // checksum. Otherwise the original-file checksum stays as it is.
    bool originalFromContent = false;
};

} // namespace kez::engine
