#pragma once

// The details text of a scan report: the lines of the properties that the run found in
// violation (review) or changed (update), grouped by page and group title in catalogue order.

#include <QString>

#include <deque>
#include <vector>

namespace Settings {
struct IProperty;
struct CAppEntry;
} // namespace Settings

namespace Reports {

// The three pieces of the fragment template, with their placeholders still in.
struct ReportFragments {
    QString tab; // "%TAB%"
    QString group; // "%GROUP%"
    QString line; // "%PROPERTY%", "%SITEVAL%", "%POLICYVAL%", "%PRODUCTNAME%"
};

struct DetailsInput {
    int review = 1;
    // An unattended update reports only the violations it fixed.
    bool unattended = false;
    QString network;
    QString productName;
    // The report collector's property list; those of other networks are passed over.
    const std::vector<Settings::IProperty*>* properties = nullptr;
    // Facebook's app entries (null for the other networks).
    const std::deque<Settings::CAppEntry>* apps = nullptr;
};

// The line of one property, or empty when the rule of the report mode leaves it out.
QString PropertyLine(const Settings::IProperty& property, const QString& label, const ReportFragments& fragments,
    const DetailsInput& input);

// Every line, with tab and group headings; empty when there is no line to report.
QString BuildDetails(const ReportFragments& fragments, const DetailsInput& input);

// Captions of the applications section and of the two properties of an app entry.
QString AppsSectionCaption();
QString AppCanSeeLabel();
QString AppInteractionsLabel();

} // namespace Reports
