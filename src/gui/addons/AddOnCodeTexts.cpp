#include "gui/addons/AddOnCodeTexts.h"

#include <utility>

namespace kez::addons {

namespace {

constexpr const wchar_t* kUnknown = L"Unknown!";

template <std::size_t N> std::wstring Lookup(const std::pair<int, const wchar_t*> (&table)[N], int code)
{
    for (const auto& [value, text] : table) {
        if (value == code)
            return text;
    }
    return kUnknown;
}

constexpr std::pair<int, const wchar_t*> kTypes[] = {{0, L"User defined"}, {1, L"System"}, {2, L"Kez"}};

constexpr std::pair<int, const wchar_t*> kStages[] = {{-1, L"Retired"}, {0, L"Draft"},        {1, L"Imported"},
                                                      {2, L"Copied"},   {3, L"From archive"}, {99, L"Published"}};

constexpr std::pair<int, const wchar_t*> kDataTypes[] = {{0, L"Undefined!"}, {12, L"String"}, {13, L"UUID"},
                                                         {14, L"Date"},      {15, L"Number"}, {51, L"XML"}};

} // namespace

std::wstring GetTemplateTypeText(int type)
{
    return Lookup(kTypes, type);
}

std::wstring GetStageText(int stage)
{
    return Lookup(kStages, stage);
}

std::wstring GetDataTypeText(int dataType)
{
    return Lookup(kDataTypes, dataType);
}

} // namespace kez::addons
