/*
 * Fixture and helpers shared by the property-control tests. Each test gets a fresh
 * TestEnvironment, a reset registry, a CSettings with a fixed id, and a parent page widget.
 * Properties are looked up from the settings by network and name. SetValues and SiteOf reach the
 * typed property behind an IProperty by trying each known value type with dynamic_cast, so tests
 * can set values without SetValue and later tell a write (site -1) from a read.
 */
#pragma once

// Property controls on the properties of a real settings object, in an isolated registry.

#include "agent/editor/controls/PropertyControls.h"
#include "agent/policy/FacebookPermissionProp.h"
#include "agent/policy/GoogleHangoutProp.h"
#include "agent/policy/GooglePermissionProp.h"
#include "agent/policy/LinkedInInvitationsProp.h"
#include "agent/policy/LinkedInMessageTypesProp.h"
#include "agent/policy/LinkedInPermissionProp.h"
#include "agent/policy/LinkedInVisibilityProp.h"
#include "agent/policy/Settings.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace ControlsTest {

// The legend's colours as the screen shows them (COLORREF is 0x00BBGGRR).
inline const QColor kGreen(0x00, 0x80, 0x20);
inline const QColor kRed(0xA0, 0x00, 0x00);
inline const QColor kBlue(0x00, 0x40, 0xA0);
inline const QColor kBlack(0, 0, 0);

// Sets the wanted and the site value of a property of any kind directly, as loading a policy
// and reviewing the site would.
template <typename T> bool SetValuesAs(Settings::IProperty* property, int wanted, int site)
{
    // A failed cast returns false, so SetValues can go on to the next type.
    auto* typed = dynamic_cast<Settings::CPropertyT<T>*>(property);
    if (!typed)
        return false;
    // static_cast lets tests store values that no item carries, such as 3 or an undefined value.
    typed->m_policy = static_cast<T>(wanted);
    typed->m_site = static_cast<T>(site);
    return true;
}

inline void SetValues(Settings::IProperty* property, int wanted, int site)
{
    using namespace Settings;
    // An ASSERT in a void helper returns only from this helper, so the calling test keeps running
    // after the failure.
    ASSERT_NE(property, nullptr);
    // The first type whose cast succeeds takes the values; if none matches, the assertion below
    // reports the property's name.
    const bool set = SetValuesAs<int>(property, wanted, site)
        || SetValuesAs<EFacebookPermission>(property, wanted, site)
        || SetValuesAs<EGooglePermission>(property, wanted, site) || SetValuesAs<EGoogleHangout>(property, wanted, site)
        || SetValuesAs<ELinkedInPermission>(property, wanted, site)
        || SetValuesAs<ELinkedInVisibility>(property, wanted, site)
        || SetValuesAs<ELinkedInMessageTypes>(property, wanted, site)
        || SetValuesAs<ELinkedInInvitationPermission>(property, wanted, site);
    ASSERT_TRUE(set) << qPrintable(property->m_name);
}

// Tries the same types as SetValues and returns the raw site value as an int.
inline int SiteOf(Settings::IProperty* property)
{
    if (auto* typed = dynamic_cast<Settings::CPropertyT<int>*>(property))
        return typed->m_site;
    if (auto* typed = dynamic_cast<Settings::CPropertyT<Settings::EFacebookPermission>*>(property))
        return typed->m_site;
    if (auto* typed = dynamic_cast<Settings::CPropertyT<Settings::EGooglePermission>*>(property))
        return typed->m_site;
    if (auto* typed = dynamic_cast<Settings::CPropertyT<Settings::ELinkedInPermission>*>(property))
        return typed->m_site;
    if (auto* typed = dynamic_cast<Settings::CPropertyT<Settings::EGoogleHangout>*>(property))
        return typed->m_site;
    if (auto* typed = dynamic_cast<Settings::CPropertyT<Settings::ELinkedInVisibility>*>(property))
        return typed->m_site;
    if (auto* typed = dynamic_cast<Settings::CPropertyT<Settings::ELinkedInMessageTypes>*>(property))
        return typed->m_site;
    if (auto* typed = dynamic_cast<Settings::CPropertyT<Settings::ELinkedInInvitationPermission>*>(property))
        return typed->m_site;
    ADD_FAILURE() << "unknown property kind";
    // A failure is already recorded; the returned value also makes the caller's comparison fail.
    return -99;
}

// How many pixels of the image are within tolerance of the colour on every channel.
inline int CountPixelsNear(const QImage& image, const QColor& color, int tolerance = 8)
{
    int count = 0;
    // Converted to RGB32 so that pixels are read the same way whatever the grabbed format.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor c = rgb.pixelColor(x, y);
            if (qAbs(c.red() - color.red()) <= tolerance && qAbs(c.green() - color.green()) <= tolerance
                && qAbs(c.blue() - color.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

class ControlsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_env = std::make_unique<LumiveilTest::TestEnvironment>();
        // The registry is reset after the environment is created, so policies saved by earlier
        // tests are gone before the settings are used.
        Platform::RegistryResetForTesting();
        m_settings.m_id = QStringLiteral("100001");
        m_settings.m_orgName = QStringLiteral("Facebook");
        m_page = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        // Destroying the page deletes any controls the test left parented to it, before the
        // registry and the environment are reset.
        m_page.reset();
        Platform::RegistryResetForTesting();
        m_env.reset();
    }

    // The account gets a stored policy of that network; with notNew the policy counts as
    // confirmed from the site, so the site values are known.
    void StorePolicy(const QString& network, bool notNew = true)
    {
        // SavePolicy stores the policy for the current m_orgName, so the network is set first.
        m_settings.m_orgName = network;
        ASSERT_TRUE(m_settings.SavePolicy());
        ASSERT_TRUE(m_settings.HasStoredPolicy());
        m_settings.m_newPolicy = notNew ? 0 : 1;
    }

    // Sets m_orgName so that CurrentSiteSettings returns that network's settings. A missing name
    // is a non-fatal failure that returns nullptr, which SetValues then stops on.
    Settings::IProperty* Property(const QString& network, const QString& name)
    {
        m_settings.m_orgName = network;
        Settings::IProperty* property = m_settings.CurrentSiteSettings().Find(name);
        EXPECT_NE(property, nullptr) << qPrintable(network) << " " << qPrintable(name);
        return property;
    }

    std::unique_ptr<LumiveilTest::TestEnvironment> m_env;
    Settings::CSettings m_settings;
    std::unique_ptr<QWidget> m_page;
};

} // namespace ControlsTest
