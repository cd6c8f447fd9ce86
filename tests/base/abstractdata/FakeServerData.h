/*
 * Feeds made-up names to code that looks them up through globally installed KezAD interfaces, and
 * gives tests access to the error reports that code raises. A test creates a fake on its stack,
 * adds entries, then runs the code under test. Names can be fetched in two ways, as a copied text
 * or as a pointer to a reference object, and both read the same stored string, so a rename shows
 * in both. The report scope works on one shared recorder, so its counts cover whatever was
 * reported since it was created.
 */
#pragma once

// Stand-ins for the server list and the per-server name caches, installed for the
// life of one object, and a scope that records error reports quietly.

#include "base/abstractdata/ADMT.h"
#include "base/abstractdata/ServerDataNames.h"
#include "base/abstractdata/ServerDirectory.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RecordingErrorReportUi.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace kez::test {

// Names of one server or several, keyed by (server, id); each name lives in the cache
// as a locked reference to a string the cache owns.
class CFakeServerDataNames : public KezAD::IServerDataNames
{
public:
    CFakeServerDataNames() { KezAD::SetServerDataNames(this); }
    // Puts back null, not an object installed before, so two fakes of this kind must not overlap:
    // the first to go would uninstall the other.
    ~CFakeServerDataNames() override { KezAD::SetServerDataNames(nullptr); }
    // The registered address is this object's own. A copy would not be registered, yet its
    // destructor would uninstall the original.
    CFakeServerDataNames(const CFakeServerDataNames&) = delete;
    CFakeServerDataNames& operator=(const CFakeServerDataNames&) = delete;

    void AddType(unsigned short server, unsigned short id, const std::wstring& name) { Add(m_types, server, id, name); }
    void AddUser(unsigned short server, unsigned short id, const std::wstring& name) { Add(m_users, server, id, name); }
    void AddKeyword(unsigned short server, unsigned short id, const std::wstring& name)
    {
        Add(m_keywords, server, id, name);
    }
    void AddGroup(unsigned short server, unsigned short id, const std::wstring& name)
    {
        Add(m_groups, server, id, name);
    }
    // Renames in place, as a cache does: every reference sees the new name.
    void RenameUser(unsigned short server, unsigned short id, const std::wstring& name)
    {
        *m_users.at({server, id})->text = name;
    }

    bool FindTypeName(unsigned short server, unsigned short id, std::wstring& name) const override
    {
        return Find(m_types, server, id, name);
    }
    bool FindUserName(unsigned short server, unsigned short id, std::wstring& name) const override
    {
        return Find(m_users, server, id, name);
    }
    bool FindKeywordName(unsigned short server, unsigned short id, std::wstring& name) const override
    {
        return Find(m_keywords, server, id, name);
    }
    const ADpMT<std::wstring>* GetpTypeName(unsigned short server, unsigned short id) const override
    {
        return Object(m_types, server, id);
    }
    const ADpMT<std::wstring>* GetpUserName(unsigned short server, unsigned short id) const override
    {
        return Object(m_users, server, id);
    }
    const ADpMT<std::wstring>* GetpKeywordName(unsigned short server, unsigned short id) const override
    {
        return Object(m_keywords, server, id);
    }
    const ADpMT<std::wstring>* GetpGroupName(unsigned short server, unsigned short id) const override
    {
        return Object(m_groups, server, id);
    }

private:
    // The object points at the string in text. Both live on the heap, so their addresses hold when
    // the entry itself moves into the table. Members are destroyed in reverse order, so the
    // reference goes before the string it points at.
    struct SEntry
    {
        std::unique_ptr<std::wstring> text;
        std::unique_ptr<ADpMT<std::wstring>> object;
    };
    using CTable = std::map<std::pair<unsigned short, unsigned short>, std::unique_ptr<SEntry>>;

    // The string has to exist before the reference is built on its address. Adding the same
    // (server, id) again replaces the entry and destroys the old one, which leaves pointers from
    // an earlier Object call dangling; RenameUser keeps them valid.
    static void Add(CTable& table, unsigned short server, unsigned short id, const std::wstring& name)
    {
        auto entry = std::make_unique<SEntry>();
        entry->text = std::make_unique<std::wstring>(name);
        entry->object = std::make_unique<ADpMT<std::wstring>>(entry->text.get());
        table[{server, id}] = std::move(entry);
    }
    // Copies the text out. On a miss it returns false and leaves name as it was, so the caller's
    // previous text stays in place.
    static bool Find(const CTable& table, unsigned short server, unsigned short id, std::wstring& name)
    {
        auto it = table.find({server, id});
        if (it == table.end())
            return false;
        name = *it->second->text;
        return true;
    }
    // Returns null for an unknown key. The table keeps ownership, and the pointer lasts until the
    // entry is replaced or the fake is destroyed.
    static const ADpMT<std::wstring>* Object(const CTable& table, unsigned short server, unsigned short id)
    {
        auto it = table.find({server, id});
        return it == table.end() ? nullptr : it->second->object.get();
    }

    CTable m_types;
    CTable m_users;
    CTable m_keywords;
    CTable m_groups;
};

class CFakeServerDirectory : public KezAD::IServerDirectory
{
public:
    CFakeServerDirectory() { KezAD::SetServerDirectory(this); }
    ~CFakeServerDirectory() override { KezAD::SetServerDirectory(nullptr); }
    CFakeServerDirectory(const CFakeServerDirectory&) = delete;
    CFakeServerDirectory& operator=(const CFakeServerDirectory&) = delete;

    // A second call with the same index replaces the name.
    void Add(unsigned short index, const std::wstring& displayName) { m_names[index] = displayName; }

    // An unknown index gives an empty string, the same answer as a server added with an empty
    // name.
    std::wstring GetDisplayName(unsigned short index) const override
    {
        auto it = m_names.find(index);
        return it == m_names.end() ? std::wstring() : it->second;
    }
    // Searches in ascending index order, so with "A" stored at 3 and 7 the answer is 3. The result
    // 0 also stands for "not found", so give servers an index from 1 up.
    unsigned short GetServerIdByName(const std::wstring& displayName) const override
    {
        for (const auto& [index, name] : m_names) {
            if (name == displayName)
                return index;
        }
        return 0;
    }

private:
    std::map<unsigned short, std::wstring> m_names;
};

// Error reports of one test, kept by the recording report UI without echo.
class CQuietReports
{
public:
    // Clears the recorder and the report state at both ends, so that reports of earlier tests are
    // not counted here and none of this scope's are left for later ones.
    CQuietReports()
    {
        Recorder().Reset();
        Recorder().SetEcho(false);
        KezDebug::ResetReportStateForTests();
    }
    ~CQuietReports()
    {
        Recorder().Reset();
        KezDebug::ResetReportStateForTests();
    }
    CQuietReports(const CQuietReports&) = delete;
    CQuietReports& operator=(const CQuietReports&) = delete;

    static KezDebug::CRecordingErrorReportUi& Recorder() { return KezDebug::GetRecordingErrorReportUi(); }
    std::size_t Count() const { return Recorder().GetReportCount(); }
    // Returns a copy, which stays usable after the destructor has emptied the recorder.
    KezDebug::SErrorReport Last() const { return Recorder().GetLastReport().report; }
};

} // namespace kez::test
