#pragma once

// The label translation table: Facebook shows audience labels in the user's interface
// language; the table maps each localised label to the English label the audience parser
// (LabelToValue) reads.

#include <QByteArray>
#include <QHash>
#include <QString>

namespace Settings {

// Id of the translation table among the agent's resources.
inline constexpr int kTranslationTableId = 252;

class CTranslationTable {
public:
    // Reads the table from UTF-16LE text: an optional byte-order mark, lines separated by
    // CR LF, each "localised label,English label" (text after a second comma is ignored).
    // Both sides are trimmed; lines with an empty side are skipped; the first entry of a
    // key wins.
    void LoadUtf16(const QByteArray& bytes);

    // The English label of a localised label (exact match), else the label unchanged.
    QString Translate(const QString& label) const;

    int Size() const { return static_cast<int>(m_labels.size()); }

private:
    QHash<QString, QString> m_labels;
};

// Loads the process's table from the agent's resources. Done once at start-up; later calls
// do nothing. False when the resource is missing.
bool LoadTranslationTable();

// Translate of the process's table (the label unchanged before the table is loaded).
QString Translate(const QString& label);

} // namespace Settings
