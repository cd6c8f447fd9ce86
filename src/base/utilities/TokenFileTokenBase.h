#pragma once

// One named value of a token file, owned by its CTokenFileUtility. The kind of value
// (numeric, text) is the derived class's.

#include <string>

class CTokenFileTokenBase
{
public:
    CTokenFileTokenBase(const std::string& name, const std::string& defaultValue);
    CTokenFileTokenBase(const CTokenFileTokenBase&) = delete;
    CTokenFileTokenBase& operator=(const CTokenFileTokenBase&) = delete;

    virtual bool IsValidValue(const std::string& text) const = 0;
    virtual int GetNumericValue() const = 0;
    virtual void SetNumericValue(const unsigned int& value) = 0;
    virtual ~CTokenFileTokenBase();

    const std::string& GetName() const { return m_strName; }
    const std::string& GetValue() const { return m_strValue; }
    // Takes any text; Write refuses the file while a value is not valid for its kind.
    void SetValue(const std::string& value) { m_strValue = value; }

protected:
    std::string m_strName;
    std::string m_strValue;
};
