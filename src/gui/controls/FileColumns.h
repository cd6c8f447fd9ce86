#pragma once

#include "gui/controls/VListCtrl.h"

#include <cstdint>
#include <initializer_list>
#include <string>

// One column of a list of file rows: the row value it shows, which is also its key, its
// title, width, alignment and how it shows and orders the values.
struct SFileColumn
{
    std::int32_t id;
    std::wstring title;
    std::uint32_t width;
    bool right;
    const KezAD::ADTexterBase& texter;
    const KezAD::ADLesserBase& lesser;
};

// The plain definitions of the columns in their order; all but the name column can be
// removed.
CVListCtrl::ColumnDefinitions FileColumnDefinitions(std::initializer_list<SFileColumn> columns);
