#pragma once

#include "base/platform/kezarchive/AHeaderBase.h"

#include <string>

// The archive's comment (UTF-8).
class CAComment : public CAHeaderBase
{
public:
    CAComment() = default;
    explicit CAComment(std::string text) : m_strText(std::move(text)) {}
    int GetARObjectType() const noexcept override { return eComment; }

    const std::string& String() const noexcept { return m_strText; }
    void SetString(std::string text) { m_strText = std::move(text); }

private:
    std::string m_strText;
};
