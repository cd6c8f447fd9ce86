#pragma once

// Internals shared by the reader and the writer of ".kza" files.

#include "base/platform/kezarchive/KzaCrypto.h"
#include "base/platform/kezarchive/KzaFile.h"
#include "base/platform/kezarchive/KzaFormat.h"
#include "base/platform/kezarchive/KzaLock.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kez::kza::detail {

struct SegmentHead
{
    std::uint16_t kind = 0;
    std::uint16_t flags = 0;
    std::uint64_t length = 0;
    Position prev = 0;
    Position next = 0;
};

void StoreSegmentHead(std::uint8_t* out, const SegmentHead& head) noexcept;
SegmentHead LoadSegmentHead(const std::uint8_t* in) noexcept;
// The additional data that binds an encrypted payload to its segment.
inline constexpr std::size_t kAadSize = 12;
void StoreAad(std::uint8_t* out, std::uint16_t kind, std::uint16_t flags, Position position) noexcept;

// What the fixed header keeps for protection.
struct HeaderCrypto
{
    std::uint32_t kdf = format::kKdfNone;
    crypto::ScryptParams params;
    std::array<std::uint8_t, crypto::kSaltSize> salt{};
    // nonce, wrapped key, tag: as in the header
    std::array<std::uint8_t, crypto::kNonceSize + crypto::kKeySize + crypto::kTagSize> wrapped{};
};

// Parses and checks a fixed header against the file's actual size; kOk, kNotArchive or
// kDamaged with error.
int ParseHeader(const std::uint8_t* bytes, std::uint64_t actualSize, FileSummary& summary, HeaderCrypto& crypto,
                std::string& error);
void BuildHeader(const FileSummary& summary, const HeaderCrypto& crypto, std::uint8_t* out) noexcept;
// The additional data of the wrapped key: header bytes 136 to 183 as BuildHeader writes them.
void StoreWrapAad(const HeaderCrypto& crypto, std::uint8_t* out) noexcept;
inline constexpr std::size_t kWrapAadSize = format::kWrapAadEnd - format::kWrapAadBegin;

bool ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) noexcept;
bool WriteAt(int fd, const void* buffer, std::size_t size, std::uint64_t offset) noexcept;

std::string Describe(SegmentKind kind);
// what, ": " and the text of the system's error code.
std::string SystemError(const std::string& what, int code);

// Reads one segment's head and checks it against the file: the kind, a length inside the file.
// Used where payloads are not needed (segment walks, free blocks).
int ReadSegmentHead(int fd, std::uint64_t fileSize, Position position, SegmentHead& head, std::string& error);

} // namespace kez::kza::detail

namespace kez::kza {

struct KzaFile::Impl
{
    std::string path;
    Access access = Access::Read;
    int fd = -1;
    KzaLock lock;
    FileSummary summary;
    detail::HeaderCrypto crypto;
    crypto::SecretKey contentKey;
    mode_t fileMode = 0600;

    mutable int error = kOk;
    mutable std::string errorText;

    bool Fail(int code, std::string text) const
    {
        error = code;
        errorText = std::move(text);
        return false;
    }
    void Succeed() const
    {
        error = kOk;
        errorText.clear();
    }
    bool Locked() const noexcept { return summary.encrypted && !contentKey.IsSet(); }
    // Reads the fixed header of fd into summary and crypto.
    bool LoadHeader();
    void CloseFile() noexcept;

    // Reads and checks one stored chunk: its stored payload, decrypted (still compressed when
    // the flags say so).
    bool ReadStoredChunk(const ChunkRecord& chunk, std::vector<std::uint8_t>& stored, std::uint16_t& flags,
                         std::uint64_t& crc) const;
};

} // namespace kez::kza
