/*
 * Makes predictable bytes, stores them as file content through the server's engine, and offers the
 * CRC and the UUID text that a case can compare with.
 */
#pragma once

// A logged-in server of ServerWorkerFixture whose files get content, for the workers that
// verify, restore and overwrite it.

#include "gui/actionlog/ServerWorkerFixture.h"
#include "support/StoredContentDamage.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kez::actionlog::test {

using Bytes = std::vector<std::uint8_t>;

// Counts up from seed * 17 and wraps at 256: size 3 with seed 2 gives 34, 35, 36. Different seeds
// differ at every index, because 17 is odd.
inline Bytes Pattern(std::size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed * 17 + i);
    return bytes;
}

inline std::wstring Text(const CUUID& uuid)
{
    const std::string text = uuid.ToString();
    return std::wstring(text.begin(), text.end());
}

inline CCRC64 Crc(const Bytes& bytes)
{
    CCRC64 crc;
    return crc.calc(bytes.data(), bytes.size());
}

class ContentWorkerFixture : public ServerWorkerFixture
{
protected:
    void SetUp() override
    {
        ServerWorkerFixture::SetUp();
        workerTypes = {"CActionLogOverwriteFile", "CActionLogWorkerRestoreRowFiles"};
    }

    void Write(const CUUID& file, const Bytes& bytes)
    {
        std::size_t position = 0;
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine->WriteContent(
            admin, file,
            [&](void* buffer, std::size_t size) -> long {
                // Hands out at most what is asked for. position lives outside the callback, so
                // each call continues where the last one stopped, and 0 is returned once all bytes
                // are out.
                const std::size_t n = std::min(size, bytes.size() - position);
                if (n > 0)
                    std::memcpy(buffer, bytes.data() + position, n);
                position += n;
                return static_cast<long>(n);
            },
            error))
            << error.GetText();
    }

    CUUID AddFileWith(const std::string& name, const Bytes& bytes)
    {
        const CUUID file = AddFile(name);
        // A failed ASSERT in Write leaves only Write, so the UUID is returned even then.
        Write(file, bytes);
        return file;
    }

    // A file row as a list of the folder holds it.
    std::unique_ptr<CRowFiles> RowIn(const CUUID& uuid, const std::wstring& name, const CUUID& in)
    {
        auto row = Row(uuid, name);
        row->AddFolderUUID(in);
        return row;
    }
};

} // namespace kez::actionlog::test
