#pragma once

#include <QString>

#include <cstddef>

namespace Settings {

// The clean-up steps the value parsers apply before they compare a text with their tokens.
// Steps always run in this order: trim, lower-case, drop the words " and " / " or ",
// remove spaces, remove '&' and '\''.
enum CleanupStep : unsigned {
    CleanupTrimLower = 0, // always done
    CleanupRemoveSpaces = 1u << 0,
    CleanupRemoveAndWord = 1u << 1,
    CleanupRemoveOrWord = 1u << 2,
    CleanupRemoveAmpersandApostrophe = 1u << 3,
};

QString CleanUpText(const QString& text, unsigned steps);

// One row of a kind's value set: the value, the text a policy file stores for it (null when it
// has none) and the string-table entry the editor shows (0 when it has none).
struct ValueText {
    int value;
    const char* fileText;
    int displayId;
    const char* displayText;
};

// A token that a cleaned-up text is compared with, and the value it yields.
struct ValueToken {
    const char* token;
    int value;
};

template <std::size_t N> QString FormatFromTable(const ValueText (&table)[N], int value)
{
    for (const ValueText& row : table) {
        if (row.value == value && row.fileText)
            return QString::fromLatin1(row.fileText);
    }
    return QString();
}

template <std::size_t N> int ParseWithTable(const ValueToken (&tokens)[N], const QString& cleaned, int undefined)
{
    for (const ValueToken& token : tokens) {
        if (cleaned == QLatin1String(token.token))
            return token.value;
    }
    return undefined;
}

template <std::size_t N> const ValueText* FindValueText(const ValueText (&table)[N], int value)
{
    for (const ValueText& row : table) {
        if (row.value == value)
            return &row;
    }
    return nullptr;
}

// A value's entry in the display catalogue: its message id and English text, none when the
// table has no row for it (the undefined value).
template <std::size_t N> int DisplayIdFromTable(const ValueText (&table)[N], int value)
{
    const ValueText* row = FindValueText(table, value);
    return row ? row->displayId : 0;
}

template <std::size_t N> QString DisplayTextFromTable(const ValueText (&table)[N], int value)
{
    const ValueText* row = FindValueText(table, value);
    return row ? QString::fromLatin1(row->displayText) : QString();
}

} // namespace Settings
