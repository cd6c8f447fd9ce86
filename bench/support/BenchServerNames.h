/*
 * Keeps a table of type names and a table of user names in memory and registers itself through
 * SetServerDataNames for as long as the object lives. The pointer lookups both go through Find,
 * which answers for the one bench server only; the lookups that copy into a string always report
 * nothing found. The destructor sets the registration to null instead of restoring an earlier one,
 * so the lifetimes of two such objects must not overlap.
 */
#pragma once

#include "base/abstractdata/ADMT.h"
#include "base/abstractdata/ServerDataNames.h"

#include <iterator>
#include <map>
#include <memory>
#include <string>

namespace kez::bench {

// The one server of the file-row benchmarks and its object types: folders, projects and
// six file types from 7 on.
constexpr unsigned short kBenchServer = 1;
constexpr unsigned short kBenchFirstFileType = 7;
constexpr unsigned short kBenchFileTypes = 6;

// The type and user caches of that server, as rows and plain structs refer to them;
// installed for the object's life.
class CBenchServerNames : public KezAD::IServerDataNames
{
public:
    explicit CBenchServerNames(unsigned short users = 0)
    {
        // The position in the array is the type id: Scene is 7 and Script is 12, which must agree
        // with kBenchFirstFileType and kBenchFileTypes. Ids 3 to 6 get entries with empty text, so
        // looking them up gives an object and not null.
        const wchar_t* const types[] = {L"",      L"Folder",  L"Project", L"",         L"",      L"",      L"",
                                        L"Scene", L"Texture", L"Mesh",    L"Material", L"Sound", L"Script"};
        for (unsigned short id = 0; id < std::size(types); ++id)
            Add(m_types, id, types[id]);
        for (unsigned short id = 1; id <= users; ++id)
            Add(m_users, id, L"user" + std::to_wstring(id));
        // Comes last, so that the tables are complete before they can be reached through the
        // registration.
        KezAD::SetServerDataNames(this);
    }
    ~CBenchServerNames() override { KezAD::SetServerDataNames(nullptr); }
    CBenchServerNames(const CBenchServerNames&) = delete;
    CBenchServerNames& operator=(const CBenchServerNames&) = delete;

    bool FindTypeName(unsigned short, unsigned short, std::wstring&) const override { return false; }
    bool FindUserName(unsigned short, unsigned short, std::wstring&) const override { return false; }
    bool FindKeywordName(unsigned short, unsigned short, std::wstring&) const override { return false; }
    const ADpMT<std::wstring>* GetpTypeName(unsigned short server, unsigned short id) const override
    {
        return Find(m_types, server, id);
    }
    const ADpMT<std::wstring>* GetpUserName(unsigned short server, unsigned short id) const override
    {
        return Find(m_users, server, id);
    }
    const ADpMT<std::wstring>* GetpKeywordName(unsigned short, unsigned short) const override { return nullptr; }

    // Throws std::out_of_range for an id past the table; id 0 gives the empty text here although
    // Find refuses it.
    const std::wstring& TypeText(unsigned short id) const { return *m_types.at(id).text; }

private:
    struct SName
    {
        // Declared before object, which is built on this string's address: members are destroyed
        // in reverse order, so the string outlives its user.
        std::unique_ptr<std::wstring> text;
        std::unique_ptr<ADpMT<std::wstring>> object;
    };
    using CTable = std::map<unsigned short, SName>;

    static void Add(CTable& table, unsigned short id, const std::wstring& text)
    {
        SName& name = table[id];
        name.text = std::make_unique<std::wstring>(text);
        name.object = std::make_unique<ADpMT<std::wstring>>(name.text.get());
    }
    static const ADpMT<std::wstring>* Find(const CTable& table, unsigned short server, unsigned short id)
    {
        if (server != kBenchServer || id == 0)
            return nullptr;
        auto it = table.find(id);
        return it == table.end() ? nullptr : it->second.object.get();
    }

    CTable m_types;
    CTable m_users;
};

} // namespace kez::bench
