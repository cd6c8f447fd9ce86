#pragma once

#include <cstddef>
#include <string>

// A password held in memory, as the plain UTF-8 text; its buffer is wiped when cleared,
// replaced or destroyed.
//
// Scrambled() is a reversible transport form (lower-case hexadecimal of the UTF-8 bytes, "" for
// no password), not a protection: anyone can undo it. Whatever keeps a password at rest encrypts
// it through the stored-password service, and a login takes the plain password only.
class CVPWD
{
public:
    CVPWD() = default;
    explicit CVPWD(const char* plain);
    explicit CVPWD(const std::string& plain);
    CVPWD(const CVPWD& other);
    CVPWD& operator=(const CVPWD& other);
    CVPWD(CVPWD&& other);
    CVPWD& operator=(CVPWD&& other);
    ~CVPWD();

    std::string Scrambled() const;
    std::string Unscrambled() const { return m_plain; }
    // Takes a password from its scrambled form; false (and no change) for text that is not one.
    bool SetScrambled(const std::string& scrambled);

    void Clear() noexcept;
    bool IsEmpty() const noexcept { return m_plain.empty(); }

    bool operator==(const CVPWD& other) const noexcept;

private:
    void Assign(const char* data, std::size_t size);

    std::string m_plain;
};
