#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// An MD5 digest, computed incrementally (update ... finalize) or set from its 16 bytes.
// An object that holds no digest is empty. Text of a digest: hex_digest(true) gives 32 upper-case
// hexadecimal digits (for display), hex_digest(false) 32 lower-case digits (for streams and
// files); an empty object gives "".
class MD5
{
public:
    using Digest = std::array<std::uint8_t, 16>;

    MD5();
    explicit MD5(const Digest& digest);
    MD5(const MD5& other);
    MD5& operator=(const MD5& other);
    MD5(MD5&& other) noexcept;
    MD5& operator=(MD5&& other) noexcept;
    virtual ~MD5();

    // Feeds data into a running computation, starting one when none runs. A finished digest is
    // dropped when new data arrives. Returns false when the crypto library refuses (or a null
    // pointer comes with a size); the computation has then failed, and so will its finalize.
    bool update(const void* data, std::size_t size);
    // Ends the running computation and keeps its digest (the digest of no data when nothing
    // was fed). Returns false when the crypto library refuses; the object is then empty.
    bool finalize();

    bool empty() const noexcept { return !m_hasDigest; }
    const Digest& digest() const noexcept { return m_digest; }
    std::string hex_digest(bool upperCase) const;

    // Takes a digest from 32 hexadecimal digits in either case; anything else makes it empty.
    bool SetFromHex(const std::string& text);
    void Reset() noexcept;

protected:
    bool SameDigest(const MD5& other) const noexcept;

private:
    struct Running;
    std::unique_ptr<Running> m_running;
    Digest m_digest{};
    bool m_hasDigest = false;
};
