#pragma once

// A report collector over a fresh settings object with the label catalogue built, a fixed
// clock and a private reports folder; every Facebook property starts reset (nothing to report).

#include "agent/policy/Settings.h"
#include "agent/reports/HtmlReport.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ReportTest {

// Wednesday, 12 June 2024, 14:03:09 local time.
QDateTime FixedTime();

class ReportFixture : public ::testing::Test {
protected:
    ReportFixture();
    void SetUp() override;
    void TearDown() override;

    // The report files in the reports folder, in name order.
    QStringList ReportFiles() const;
    // The raw bytes of a file of the reports folder.
    QByteArray FileBytes(const QString& name) const;
    // A file's text decoded as UTF-16 little-endian after its byte-order mark.
    static QString Utf16Text(const QByteArray& bytes);
    // Position of needle in haystack (-1 when absent), for order checks.
    static qsizetype Find(const QString& haystack, const QString& needle) { return haystack.indexOf(needle); }

    LumiveilTest::TestEnvironment m_env;
    QTemporaryDir m_reports;
    Settings::CSettings m_settings;
    CHtmlReport m_report { m_settings };
    QDateTime m_now;
    bool m_unattended = false;
    int m_added = 0;
};

} // namespace ReportTest
