#include "base/platform/engineapi/StoreValue.h"

#include <cstring>
#include <utility>

namespace kez::engine {

const char* ValueKindName(EValueKind kind) noexcept
{
    switch (kind) {
    case EValueKind::null:
        return "null";
    case EValueKind::int64:
        return "integer";
    case EValueKind::real:
        return "real";
    case EValueKind::text:
        return "text";
    case EValueKind::uuid:
        return "uuid";
    case EValueKind::time:
        return "time";
    case EValueKind::blob:
        return "blob";
    }
    return "unknown";
}

StoreValue StoreValue::Int64(std::int64_t value)
{
    StoreValue v;
    v.m_kind = EValueKind::int64;
    v.m_value = value;
    return v;
}

StoreValue StoreValue::Real(double value)
{
    StoreValue v;
    v.m_kind = EValueKind::real;
    v.m_value = value;
    return v;
}

StoreValue StoreValue::Text(std::string value)
{
    StoreValue v;
    v.m_kind = EValueKind::text;
    v.m_value = std::move(value);
    return v;
}

StoreValue StoreValue::Uuid(const CUUID& value)
{
    StoreValue v;
    v.m_kind = EValueKind::uuid;
    v.m_value = ToBytes(value);
    return v;
}

StoreValue StoreValue::Time(CTimeVQZA value)
{
    StoreValue v;
    v.m_kind = EValueKind::time;
    v.m_value = value.GetTime();
    return v;
}

StoreValue StoreValue::Blob(Bytes value)
{
    StoreValue v;
    v.m_kind = EValueKind::blob;
    v.m_value = std::move(value);
    return v;
}

std::int64_t StoreValue::AsInt64() const noexcept
{
    const auto* value = std::get_if<std::int64_t>(&m_value);
    return value ? *value : 0;
}

double StoreValue::AsReal() const noexcept
{
    if (const auto* value = std::get_if<double>(&m_value))
        return *value;
    if (const auto* value = std::get_if<std::int64_t>(&m_value))
        return static_cast<double>(*value);
    return 0.0;
}

const std::string& StoreValue::AsText() const noexcept
{
    static const std::string empty;
    const auto* value = std::get_if<std::string>(&m_value);
    return value ? *value : empty;
}

CUUID StoreValue::AsUuid() const noexcept
{
    const auto* value = std::get_if<UuidBytes>(&m_value);
    return value ? FromBytes(*value) : CUUID();
}

CTimeVQZA StoreValue::AsTime() const noexcept
{
    return CTimeVQZA(AsInt64());
}

const StoreValue::Bytes& StoreValue::AsBlob() const noexcept
{
    static const Bytes empty;
    const auto* value = std::get_if<Bytes>(&m_value);
    return value ? *value : empty;
}

StoreValue::UuidBytes StoreValue::ToBytes(const CUUID& uuid) noexcept
{
    return uuid.ToBytes();
}

CUUID StoreValue::FromBytes(const UuidBytes& bytes) noexcept
{
    return CUUID::FromBytes(bytes);
}

} // namespace kez::engine
