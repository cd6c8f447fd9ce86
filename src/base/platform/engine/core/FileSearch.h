#pragma once

#include "base/platform/dbcommon/VQZAddon.h"
#include "base/platform/engine/core/EngineSql.h"
#include "base/platform/engine/core/FilePool.h"
#include "base/platform/engine/rql/LikePattern.h"
#include "base/platform/engineapi/ObjectRecord.h"
#include "base/platform/engineapi/SearchFilter.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kez::engine {

// One search of the file pool, compiled from a SearchFilter. The criteria on the object rows
// (types, rights, users, dates, sizes, keywords, references, the folder searched) become one
// statement whose values are all bound; the name pattern and the free text are matched here
// on the records read, with the pattern language of rql::LikePattern. Free text is a part of
// an object's names, its folder's path or a keyword's name, or its owner's whole nickname, or
// (unless objects only) a part of one of its add-on values.
//
// Add-on criteria (a CVQZAddonsXML document, one add-on per template) hold when the object has
// an add-on of every template given and each value given matches the value of that entry: a
// value marked for free-text searching as a part of it without regard to case, any other
// exactly. A template without values asks only for an add-on of it. The statement keeps the
// objects with add-ons of the templates; the values are matched here.
//
// Names compare without regard to case, as sibling names are unique (FilePool::NameKey).
class FileSearch
{
public:
    // An object of the searched scope, and the folder that puts it there (null for the first
    // link of an object when the whole server is searched).
    struct SCandidate
    {
        CUUID uuid;
        CUUID folder;
        std::string name;
        std::string linkName;  // the name under which that folder lists it
        bool unlinked = false; // in no folder: reached only by a search of the whole server
    };

    explicit FileSearch(const EngineSql& sql) : m_sql(sql), m_pool(sql) {}

    // False with a message when the filter cannot be searched (a malformed name pattern).
    bool Compile(const SearchFilter& filter, std::string& problem);
    const CUUID& Folder() const noexcept { return m_folder; }

    // The keyword names free text looks into and the users whose nickname it is; once per
    // search, before Matches.
    bool LoadFreeTextNames(ITransaction& transaction, StoreError& error);
    // The folders of a scoped search; once per search, before ReadCandidates. Later batches
    // keep this set.
    bool LoadScope(ITransaction& transaction, StoreError& error);
    // Candidates in UUID order after afterUuid (null: from the start), at most limit. Where the
    // whole server is searched, the same statement reads their records too: records then holds
    // one per candidate, as FilePool::ReadObject reads it (none for an object without a link);
    // otherwise it is left empty.
    bool ReadCandidates(ITransaction& transaction, const CUUID& afterUuid, std::size_t limit,
                        std::vector<SCandidate>& candidates, std::vector<std::optional<ObjectRecord>>& records,
                        StoreError& error) const;
    // Whether Matches needs the add-on values of the objects.
    bool NeedsAddons() const noexcept { return !m_addonCriteria.empty() || m_addonText; }
    // Whether LoadAddons has any to read: they are needed and the server holds some (PlanAddons).
    bool ReadsAddons() const noexcept { return m_anyAddon; }
    // How LoadAddons reads; once per search, after LoadScope.
    bool PlanAddons(ITransaction& transaction, StoreError& error);
    // The add-on values of these objects (in UUID order), for Matches; once per batch. A stored
    // value that cannot be read matches nothing.
    bool LoadAddons(ITransaction& transaction, const std::vector<CUUID>& objects, StoreError& error);
    // The criteria that the statement does not hold: the name pattern, the free text and the
    // add-on values.
    bool Matches(const ObjectRecord& object) const;
    // The name pattern alone, on a candidate: an object whose names do not match is not read.
    bool MatchesName(const SCandidate& candidate) const;

    // Splits a search text into its parts; exposed for the client, which checks a filter
    // before it starts a search.
    struct SText
    {
        bool freeText = false;
        // 0 everywhere, 1 objects only, 2 add-ons only.
        int where = 0;
        std::string text;
    };
    static SText ParseText(const std::string& text);
    // Whether the filter can be searched, without a database: what Compile checks.
    static bool Check(const SearchFilter& filter, std::string& problem);

private:
    std::string Bind(StoreValue value);
    // The condition that the object has an add-on, of the template when one is given.
    std::string HasAddon(const CUUID* templateId);
    bool MatchesAddonCriteria(const CUUID& object) const;
    bool AddonValueContains(const CUUID& object) const;
    std::string BindList(const std::vector<std::int64_t>& values);

    const EngineSql& m_sql;
    const FilePool m_pool;
    CUUID m_folder;
    bool m_scoped = false;
    bool m_recursive = true;
    // The scope's folders, and whether its links are more than one batch: then the candidates
    // are read by walking the links in object order, each batch from where the last one ended,
    // rather than by a statement that reads the whole scope for every batch.
    std::unordered_set<CUUID> m_scope;
    std::int64_t m_scopeLinks = 0;
    bool m_walk = false;
    std::string m_conditions;
    std::vector<StoreValue> m_parameters;
    std::optional<rql::LikePattern> m_pattern;
    bool m_freeText = false;
    // 0 everywhere, 1 objects only, 2 add-ons only.
    int m_where = 0;
    // Free text that looks into add-on values.
    bool m_addonText = false;
    std::vector<CVQZAddon> m_addonCriteria;
    // Whether a batch's add-ons are read by the range of its objects, one statement, rather
    // than object by object: where the server holds fewer add-ons than the search has
    // candidates.
    bool m_addonRange = false;
    bool m_anyAddon = false;
    // The add-on values of the current batch's objects.
    std::unordered_map<CUUID, std::vector<CVQZAddon>> m_addons;
    // Folded; empty for every object.
    std::string m_freeTextKey;
    std::unordered_map<std::int64_t, std::string> m_keywordKeys;
    // Free text also finds the objects of the user whose nickname it is (without regard to case).
    std::unordered_set<std::int64_t> m_owners;
};

} // namespace kez::engine
