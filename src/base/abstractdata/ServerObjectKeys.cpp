#include "base/abstractdata/ServerObjectKeys.h"

const CVRowDbTypePrimaryKey::CKey& CVRowDbTypePrimaryKey::GetKey()
{
    static const CKey s_key;
    return s_key;
}

const CVRowDbUserPrimaryKey::CKey& CVRowDbUserPrimaryKey::GetKey()
{
    static const CKey s_key;
    return s_key;
}

const CVRowDbGroupPrimaryKey::CKey& CVRowDbGroupPrimaryKey::GetKey()
{
    static const CKey s_key;
    return s_key;
}

const CVRowDbKeywordPrimaryKey::CKey& CVRowDbKeywordPrimaryKey::GetKey()
{
    static const CKey s_key;
    return s_key;
}

const CRowDbGroupPrimaryKey::CKey& CRowDbGroupPrimaryKey::GetKey()
{
    static const CKey s_key;
    return s_key;
}

const CRowDbKeywordPrimaryKey::CKey& CRowDbKeywordPrimaryKey::GetKey()
{
    static const CKey s_key;
    return s_key;
}

const CRowDbTypePrimaryKey::CKey& CRowDbTypePrimaryKey::GetKey()
{
    static const CKey s_key;
    return s_key;
}

namespace {
// The key descriptions are read by every thread without a lock: built while the
// program starts, before any other thread exists.
[[maybe_unused]] const CUniqueKeyOfRow* const g_serverObjectKeys[] = {
    &CRowDbGroupPrimaryKey::GetKey(),    &CRowDbKeywordPrimaryKey::GetKey(), &CRowDbTypePrimaryKey::GetKey(),
    &CVRowDbTypePrimaryKey::GetKey(),    &CVRowDbUserPrimaryKey::GetKey(),   &CVRowDbGroupPrimaryKey::GetKey(),
    &CVRowDbKeywordPrimaryKey::GetKey(),
};
} // namespace

bool CRowDbBasePrimaryKey::SetName(const std::wstring* name)
{
    if (!name)
        return false;
    return AddHolder(2, ADp<std::wstring>(name));
}

const std::wstring* CRowDbBasePrimaryKey::GetName() const
{
    const AD<std::wstring>* holder = GetColumnHolder<std::wstring>(2);
    return holder ? holder->Get() : nullptr;
}
