#pragma once

// The write rights of user, group and world as a batch operation chooses or finds them. Each
// class (row 0 user, 1 group, 2 world) holds one value per right; only the write right (index
// 0) exists. A value is 0 (clear), 1 (set) or 2: as values found on several objects "mixed",
// as values to set "leave unchanged". A table made from an access mask holds only 0 and 1.

#include <vector>

class CAccessRightsRow
{
public:
    // The single write value, 2.
    CAccessRightsRow();

    std::vector<int> m_vecValues;
};

class CAccessRightsTable
{
public:
    enum EClass : int
    {
        eUser = 0,
        eGroup = 1,
        eWorld = 2,
    };
    static constexpr int kClassCount = 3;
    static constexpr int kRightWrite = 0;
    static constexpr int kClear = 0;
    static constexpr int kSet = 1;
    static constexpr int kMixed = 2;

    // Every value 2.
    CAccessRightsTable();
    // Each write value 1 when its bit is set in mask, else 0.
    explicit CAccessRightsTable(unsigned short mask);

    // A class outside 0 to 2, a right other than 0, or (Set) a negative value is a failed
    // assertion; Get then answers 2 and Set changes nothing.
    int Get(int row, int right) const;
    void Set(int row, int right, int value);

    // Every value equal; rows of different lengths are a failed assertion (and unequal).
    bool operator==(const CAccessRightsTable& other) const;
    bool operator!=(const CAccessRightsTable& other) const { return !(*this == other); }

    // Every value 2.
    bool IsAllMixed() const;
    void Reset();

    // The summary of one more object: a class whose value is not 2 and differs from the
    // mask's bit becomes 2.
    void Merge(unsigned short mask);
    // The mask with each write bit set (1), cleared (0) or kept (2); all other bits kept.
    unsigned short Apply(unsigned short mask) const;

    // The write bit of a class: 0x0002, 0x0020, 0x0200; 0 outside 0 to 2.
    static unsigned short WriteBit(int row);

private:
    static bool IsValid(int row, int right);

    std::vector<CAccessRightsRow> m_vecRows;
};
