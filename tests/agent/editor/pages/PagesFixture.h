#pragma once

// What every page test needs: an isolated environment, a settings object with a current
// account, the editor context the sheet hands its pages, and a browser that records what it
// was asked to open.

#include "agent/editor/pages/EditorContext.h"
#include "agent/policy/Settings.h"
#include "common/HelpLinks.h"
#include "platform/registry/Registry.h"
#include "support/RecordingUrlOpener.h"
#include "support/TestEnvironment.h"

#include <QStringList>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using LumiveilTest::CRecordingUrlOpener;

class PagesTest : public ::testing::Test {
protected:
    // The registry keeps the root it resolved first; each case starts on its own.
    PagesTest() { Platform::RegistryResetForTesting(); }
    ~PagesTest() override
    {
        parent.reset();
        Platform::RegistryResetForTesting();
    }

    // Shows the pages' window at a size (the pages are its children, placed at its origin).
    void ShowWindow(QWidget* page, const QSize& size)
    {
        parent->resize(size);
        page->setGeometry(QRect(QPoint(0, 0), size));
        page->show();
        parent->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.get()));
    }

    // Makes network's account "42" ("Ann") current.
    void UseAccount(const QString& network)
    {
        settings.m_orgName = network;
        settings.m_id = QStringLiteral("42");
        settings.m_userName = QStringLiteral("Ann");
        settings.m_email = QStringLiteral("ann@example.com");
    }
    // Stores the current policy as the account's, confirmed from the site: the editor then
    // compares wanted with site values and shows the legend.
    void StoreConfirmedPolicy()
    {
        ASSERT_TRUE(settings.SavePolicy());
        settings.m_newPolicy = 0;
    }

    Settings::CBasicSiteSettings* SiteSettingsOfNetwork(const QString& network) { return settings.SiteSettingsOf(network); }

    LumiveilTest::TestEnvironment environment;
    Settings::CSettings settings;
    CRecordingUrlOpener opener;
    Settings::EditorContext context { settings, 1, 1, &opener };
    std::unique_ptr<QWidget> parent = std::make_unique<QWidget>();
};
