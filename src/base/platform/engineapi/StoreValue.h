#pragma once

#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/dbcommon/UUID.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace kez::engine {

// Kinds of the values the store binds and reads. A UUID is kept as 16 bytes and a time as
// integer seconds, but each has a kind of its own, so that a backend with native types for
// them (uuid, timestamp) can bind them as such.
enum class EValueKind
{
    null,
    int64,
    real,
    text, // UTF-8
    uuid,
    time, // seconds since 1970, CTimeVQZA
    blob,
};

const char* ValueKindName(EValueKind kind) noexcept;

// One parameter or column value.
class StoreValue
{
public:
    using Bytes = std::vector<std::uint8_t>;
    // The byte form of a UUID in a column: Data1, Data2 and Data3 big-endian, then Data4, so
    // that ordering the bytes orders the UUIDs as CUUID does.
    using UuidBytes = std::array<std::uint8_t, 16>;

    StoreValue() = default;

    static StoreValue Null() { return {}; }
    static StoreValue Int64(std::int64_t value);
    static StoreValue Real(double value);
    static StoreValue Text(std::string value);
    static StoreValue Uuid(const CUUID& value);
    static StoreValue Time(CTimeVQZA value);
    static StoreValue Blob(Bytes value);

    EValueKind Kind() const noexcept { return m_kind; }
    bool IsNull() const noexcept { return m_kind == EValueKind::null; }

    // Each accessor answers its own kind; any other kind gives 0 or an empty value
    // (AsInt64 also answers a time, AsReal also an integer).
    std::int64_t AsInt64() const noexcept;
    double AsReal() const noexcept;
    const std::string& AsText() const noexcept;
    CUUID AsUuid() const noexcept;
    CTimeVQZA AsTime() const noexcept;
    const Bytes& AsBlob() const noexcept;

    static UuidBytes ToBytes(const CUUID& uuid) noexcept;
    static CUUID FromBytes(const UuidBytes& bytes) noexcept;

    bool operator==(const StoreValue& other) const = default;

private:
    EValueKind m_kind = EValueKind::null;
    std::variant<std::monostate, std::int64_t, double, std::string, UuidBytes, Bytes> m_value;
};

} // namespace kez::engine
