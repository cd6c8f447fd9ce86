#pragma once

// Data rows whose text columns refer to pooled strings (ADpMT<TString>, each under its own
// light lock): switching a text only re-points the reference.

#include "base/abstractdata/ADMT.h"
#include "base/serverdata/VRowBaseForData.h"

#include <string>

class CVRowTextData : public CVRowBaseForData
{
public:
    // The locked reference of a text column, or null.
    template <class TString = std::wstring> const ADpMT<TString>* FindText(unsigned int column) const
    {
        return dynamic_cast<const ADpMT<TString>*>(FindValue(column));
    }
    // The referenced text; empty without the column or a text.
    template <class TString = std::wstring> TString TextOf(unsigned int column) const
    {
        const ADpMT<TString>* holder = FindText<TString>(column);
        const TString* text = holder ? holder->Get() : nullptr;
        return text ? *text : TString();
    }
    // Whether the column holds a text reference that is not null.
    template <class TString = std::wstring> bool HasText(unsigned int column) const
    {
        const ADpMT<TString>* holder = FindText<TString>(column);
        return holder && holder->Get() != nullptr;
    }
    // Points the column (added when missing) at a pooled text; null: no text.
    template <class TString = std::wstring> void SetText(unsigned int column, const TString* pooled)
    {
        if (KezAD::ADBase* holder = FindValue(column))
            holder->Assign(ADpMT<TString>(pooled));
        else
            AddHolder(column, ADpMT<TString>(pooled));
    }

protected:
    CVRowTextData() = default;
    CVRowTextData(const CVRowTextData&) = default;
};
