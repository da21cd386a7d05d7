// Every yes/no setting of every built-in preset survives being stored as an account's policy
// and read back by a settings object that never saw the preset, as another process (the
// agent's next run, lumiveilctl) reads it.

#include "agent/policy/BoolProp.h"
#include "agent/policy/PolicyDocument.h"
#include "agent/policy/PolicyFileCodec.h"
#include "agent/policy/Settings.h"
#include "agent/resources/AgentResources.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Settings;

namespace {

struct PresetCase {
    int id;
    const char* network;
    // How many yes/no settings the network has; each is one row of the case's table.
    int yesNoCount;
};

void PrintTo(const PresetCase& c, std::ostream* os)
{
    *os << c.network << ' ' << c.id;
}

const PresetCase kPresets[] = {
    { 158, "Facebook", 28 },
    { 159, "Facebook", 28 },
    { 160, "Facebook", 28 },
    { 161, "Facebook", 28 },
    { 214, "LinkedIn", 13 },
    { 215, "LinkedIn", 13 },
    { 218, "Twitter", 5 },
    { 219, "Twitter", 5 },
    { 220, "Google+", 64 },
    { 221, "Google+", 64 },
    { 222, "Google+", 64 },
    { 223, "Google+", 64 },
};

// One yes/no setting of a preset: its name and the value the preset's own text gives it.
struct YesNoRow {
    QString name;
    int value;
};

// The preset's yes/no settings, read from the resource text itself rather than through the
// settings objects, so that the expectation does not share the code under test.
std::vector<YesNoRow> YesNoRows(const PresetCase& preset, const CBasicSiteSettings& network)
{
    std::vector<YesNoRow> rows;
    QByteArray bytes;
    if (!AgentResources::Load(AgentResources::PolicyPresetPath(preset.id), &bytes))
        return rows;
    pugi::xml_document document;
    if (!ParsePolicyDocument(DecodeAnsiText(bytes), &document))
        return rows;
    for (pugi::xml_node element : document.child("Policy").child("General").children()) {
        const QString name = QString::fromUtf8(element.name());
        if (!dynamic_cast<CBoolProp*>(network.Find(name)))
            continue;
        const QString text = QString::fromUtf8(element.child_value());
        EXPECT_TRUE(text == QLatin1String("Yes") || text == QLatin1String("No"))
            << name.toStdString() << " holds " << text.toStdString();
        rows.push_back({ name, text == QLatin1String("Yes") ? 1 : 0 });
    }
    return rows;
}

CBoolProp& YesNo(CSettings& settings, const QString& name)
{
    return *dynamic_cast<CBoolProp*>(settings.CurrentSiteSettings().Find(name));
}

class PresetStoreRoundTrip : public ::testing::TestWithParam<PresetCase> {
protected:
    void SetUp() override
    {
        m_env = std::make_unique<LumiveilTest::TestEnvironment>();
        Platform::RegistryResetForTesting();
    }
    void TearDown() override
    {
        Platform::RegistryResetForTesting();
        m_env.reset();
    }

    static void MakeCurrent(CSettings& settings)
    {
        settings.m_orgName = QString::fromLatin1(GetParam().network);
        settings.m_id = QStringLiteral("100001");
    }

    std::unique_ptr<LumiveilTest::TestEnvironment> m_env;
};

} // namespace

TEST_P(PresetStoreRoundTrip, YesNoSettingsComeBackAsThePresetSaysInAFreshSettingsObject)
{
    const PresetCase& preset = GetParam();

    CSettings saver;
    MakeCurrent(saver);
    ASSERT_TRUE(saver.LoadPreset(preset.id));
    saver.SavePolicy();
    const QString savedText = CSettings::ReadStoredPolicy(saver.m_id, saver.m_orgName);
    ASSERT_FALSE(savedText.isEmpty());
    EXPECT_EQ(savedText, saver.BuildPolicyDocument());

    const std::vector<YesNoRow> rows = YesNoRows(preset, saver.CurrentSiteSettings());
    ASSERT_EQ(static_cast<int>(rows.size()), preset.yesNoCount) << "every yes/no setting is a row";

    // The reader starts with every value on the other side of the switch, so that no row can
    // pass through a value that merely happens to be the initial one.
    CSettings reader;
    MakeCurrent(reader);
    for (const YesNoRow& row : rows) {
        CBoolProp& property = YesNo(reader, row.name);
        property.m_stored = 1 - row.value;
        property.m_site = 1 - row.value;
        property.m_policy = 1 - row.value;
    }
    ASSERT_TRUE(reader.LoadStoredPolicy());
    for (const YesNoRow& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        const CBoolProp& property = YesNo(reader, row.name);
        EXPECT_EQ(property.m_stored, row.value);
        EXPECT_EQ(property.StoredText(), row.value ? QStringLiteral("Yes") : QStringLiteral("No"));
        // Loading the stored policy sets the wanted value only of settings the site never shows.
        EXPECT_EQ(property.m_policy, property.m_writeOnly ? row.value : 1 - row.value);
    }

    // Taken as the wanted values, the stored policy writes back the text that was saved, both
    // as the stored value and as an exported file.
    reader.RevertAll();
    for (const YesNoRow& row : rows)
        EXPECT_EQ(YesNo(reader, row.name).m_policy, row.value) << row.name.toStdString();
    EXPECT_EQ(reader.BuildPolicyDocument(), savedText);
    EXPECT_TRUE(reader.AllMatchStored());

    QTemporaryDir dir;
    const QString fromStore = dir.filePath(QStringLiteral("stored.policy"));
    const QString fromPreset = dir.filePath(QStringLiteral("preset.policy"));
    ASSERT_TRUE(reader.ExportPolicy(fromStore));
    CSettings presetOnly;
    presetOnly.m_orgName = reader.m_orgName;
    ASSERT_TRUE(presetOnly.LoadPreset(preset.id));
    ASSERT_TRUE(presetOnly.ExportPolicy(fromPreset));
    auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_EQ(read(fromStore), read(fromPreset));
}

INSTANTIATE_TEST_SUITE_P(AllPresets, PresetStoreRoundTrip, ::testing::ValuesIn(kPresets),
    [](const ::testing::TestParamInfo<PresetCase>& info) {
        // "Google+" is no valid test name.
        std::string network = info.param.network;
        if (network.back() == '+')
            network.back() = 'P';
        return network + std::to_string(info.param.id);
    });

// Together the presets set every yes/no setting both ways somewhere, so the rows above cover
// "Yes" and "No" for each network.
TEST(PresetStoreRoundTripTable, CoversBothValuesOnEveryNetwork)
{
    for (const char* network : { "Facebook", "LinkedIn", "Twitter", "Google+" }) {
        SCOPED_TRACE(network);
        const auto settings = CreateSiteSettings(QString::fromLatin1(network));
        int yes = 0;
        int no = 0;
        for (const PresetCase& preset : kPresets) {
            if (QLatin1String(preset.network) != QLatin1String(network))
                continue;
            for (const YesNoRow& row : YesNoRows(preset, *settings))
                ++(row.value ? yes : no);
        }
        EXPECT_GT(yes, 0);
        EXPECT_GT(no, 0);
    }
}
