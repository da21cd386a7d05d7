/*
 * Prepares each report test on a reset registry. It builds the label catalogue into the collector
 * and fills in the user identity. It then binds the collector's clock, reports folder,
 * unattended-job query and added handler to fixture fields, so a test steers the report by
 * changing m_now or m_unattended and counts additions in m_added. The helpers read the temporary
 * reports folder back as sorted names, raw bytes and decoded UTF-16 text.
 */
#include "ReportFixture.h"

#include "agent/reports/LabelCatalogue.h"
#include "platform/registry/Registry.h"

#include <QFile>

namespace ReportTest {

QDateTime FixedTime()
{
    return QDateTime(QDate(2024, 6, 12), QTime(14, 3, 9));
}

ReportFixture::ReportFixture()
    : m_now(FixedTime())
{
}

void ReportFixture::SetUp()
{
    Platform::RegistryResetForTesting();
    ASSERT_TRUE(m_reports.isValid());
    Reports::BuildLabelCatalogue(m_settings, m_report);
    m_settings.m_facebook.Reset();
    m_settings.m_orgName = QStringLiteral("Facebook");
    m_settings.m_id = QStringLiteral("100042");
    m_settings.m_userName = QStringLiteral("Bob Example");
    m_settings.m_email = QStringLiteral("bob@example.com");
    // The lambdas capture this and read the fields when called, so a test that moves m_now or sets
    // m_unattended after SetUp changes what the collector sees on its next call.
    m_report.SetClock([this] { return m_now; });
    m_report.SetReportsFolder([this] { return m_reports.path(); });
    m_report.SetUnattendedJobQuery([this] { return m_unattended; });
    m_report.SetReportAddedHandler([this] { ++m_added; });
}

void ReportFixture::TearDown()
{
    Platform::RegistryResetForTesting();
}

QStringList ReportFixture::ReportFiles() const
{
    return QDir(m_reports.path()).entryList(QDir::Files, QDir::Name);
}

QByteArray ReportFixture::FileBytes(const QString& name) const
{
    QFile file(QDir(m_reports.path()).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QString ReportFixture::Utf16Text(const QByteArray& bytes)
{
    // Anything that is not a little-endian mark followed by whole 16-bit units gives an empty
    // string; a 10-byte file yields (10 - 2) / 2 = 4 units.
    if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE' || bytes.size() % 2 != 0)
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

} // namespace ReportTest
