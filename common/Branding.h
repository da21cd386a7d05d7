#pragma once

// The names a brand (an edition sold under another publisher's name) may change. Texts are
// written with placeholders such as "[FULLPRODUCTNAME]"; ReplaceBrandPlaceholders() puts the
// names in before a text is shown. "[ORGNAME]" (the network's name) is not one of them: the
// code that shows a text replaces it.

#include <QList>
#include <QPair>
#include <QString>

class COemString {
public:
    // The values for a brand; an empty brand means the product's own names.
    explicit COemString(const QString& brand);

    // Values from the registry: HKLM "Software\Vantorel", string value "Brand".
    static COemString FromRegistry();
    // The process-wide values, read from the registry on first use and kept.
    static COemString Instance();
    // Makes the next Instance() read the registry again (tests change the brand).
    static void ResetForTesting();

    const QString& Brand() const { return m_brand; }
    bool HasBrand() const { return !m_brand.isEmpty(); }
    // The value of one placeholder ("[BRANDNAME]"); empty for an unknown one.
    QString Value(const QString& placeholder) const;
    // Replaces every placeholder of the table, all occurrences, exact case, in one pass:
    // a value that happens to contain a placeholder is not replaced again.
    QString Replace(const QString& text) const;

private:
    QString m_brand;
    QList<QPair<QString, QString>> m_values;
};

// COemString::Instance().Replace(text).
QString ReplaceBrandPlaceholders(const QString& text);
