#include "base/platform/kezdbi/VQZAddonSort.h"

#include "base/platform/win/Text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace NVQZAddons {
namespace {

// What siblings are ordered by.
struct SSortKey
{
    std::int32_t sortId = 0;
    std::string foldedName;
    const std::string* name = nullptr;
    CUUID id;

    bool operator<(const SSortKey& other) const
    {
        return std::tie(sortId, foldedName, *name, id) <
               std::tie(other.sortId, other.foldedName, *other.name, other.id);
    }
};

SSortKey KeyOf(std::int32_t sortId, const std::string& name, const CUUID& id)
{
    return SSortKey{sortId, kez::win::CaseFoldUtf8(name), &name, id};
}

void SortKeys(std::vector<SSortKey>& keys)
{
    std::sort(keys.begin(), keys.end());
}

} // namespace

EVErrorCode SortGroups(const std::set<CVQZTemplateGroup>& groups, std::vector<CUUID>& order)
{
    order.clear();
    order.reserve(groups.size());

    // Children by parent; a group whose parent is not in the set counts as a root.
    std::map<CUUID, std::vector<SSortKey>> children;
    std::vector<SSortKey> roots;
    for (const CVQZTemplateGroup& group : groups) {
        const SSortKey key = KeyOf(group.GetSortID(), group.GetName(), group.GetID());
        const CUUID& parent = group.GetParentID();
        if (parent.IsNull() || parent == group.GetID() || groups.find(CVQZTemplateGroup(parent)) == groups.end())
            roots.push_back(key);
        else
            children[parent].push_back(key);
    }
    for (auto& [parent, keys] : children)
        SortKeys(keys);
    SortKeys(roots);

    std::set<CUUID> placed;
    // Depth first without recursion, so a deep chain of groups cannot exhaust the stack.
    const auto walk = [&](const SSortKey& root) {
        std::vector<std::pair<const std::vector<SSortKey>*, std::size_t>> stack;
        const std::vector<SSortKey> single{root};
        stack.emplace_back(&single, 0);
        while (!stack.empty()) {
            auto& [keys, next] = stack.back();
            if (next >= keys->size()) {
                stack.pop_back();
                continue;
            }
            const SSortKey& key = (*keys)[next++];
            if (!placed.insert(key.id).second)
                continue;
            order.push_back(key.id);
            const auto found = children.find(key.id);
            if (found != children.end())
                stack.emplace_back(&found->second, 0);
        }
    };
    for (const SSortKey& root : roots)
        walk(root);

    // Groups on a cycle reach no root: each cycle is entered at its first group in sibling order.
    std::vector<SSortKey> rest;
    for (const CVQZTemplateGroup& group : groups)
        if (placed.find(group.GetID()) == placed.end())
            rest.push_back(KeyOf(group.GetSortID(), group.GetName(), group.GetID()));
    SortKeys(rest);
    for (const SSortKey& key : rest)
        walk(key);
    return eErrorSuccess;
}

EVErrorCode SortTemplates(const std::set<CVQZTemplate>& templates, const std::set<CVQZTemplateGroup>& groups,
                          std::vector<CUUID>& order)
{
    std::vector<CUUID> groupOrder;
    SortGroups(groups, groupOrder);
    // Rank 0 is "no known group".
    std::map<CUUID, std::size_t> rankOfGroup;
    for (std::size_t i = 0; i < groupOrder.size(); ++i)
        rankOfGroup.emplace(groupOrder[i], i + 1);

    std::vector<std::pair<std::size_t, SSortKey>> keys;
    keys.reserve(templates.size());
    for (const CVQZTemplate& item : templates) {
        const auto rank = rankOfGroup.find(item.GetGroupID());
        keys.emplace_back(rank == rankOfGroup.end() ? 0 : rank->second,
                          KeyOf(item.GetSortID(), item.GetName(), item.GetID()));
    }
    std::sort(keys.begin(), keys.end());

    order.clear();
    order.reserve(keys.size());
    for (const auto& [rank, key] : keys)
        order.push_back(key.id);
    return eErrorSuccess;
}

} // namespace NVQZAddons
