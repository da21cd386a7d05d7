// policy and presets: an account's stored policy and the built-in levels, as policy
// documents.

#include "cli/ctl/Ctl.h"
#include "cli/ctl/CtlCommon.h"
#include "cli/ctl/CtlService.h"

#include "agent/app/PolicyLevels.h"

#include "agent/server/SendPolicyQuery.h"

#include "agent/accounts/User.h"
#include "agent/policy/Settings.h"

#include <QFileInfo>

namespace Ctl {

namespace {

// One "name<TAB>policy text" line per site setting, in the order GetSiteSettings yields them.
void PrintPolicy(Io& io, const Settings::CSettings& settings)
{
    for (const auto& [name, property] : settings.GetSiteSettings())
        io.out << name << '\t' << property->PolicyText() << Qt::endl;
}

// Looks up the level's index in the network's level table and returns that entry's preset ID. For
// an unknown name it reports the valid names, leaves *presetId untouched and returns false;
// callers then return kExitError, since Fail has already written the message.
bool ResolveLevel(Io& io, const QString& network, const QString& level, int* presetId)
{
    const int index = App::FindPolicyLevel(network, level);
    if (index < 0) {
        Fail(io,
            QStringLiteral("unknown level \"%1\" for %2 (levels: %3)")
                .arg(level, network, App::PolicyLevelNames(network).join(QStringLiteral(", "))));
        return false;
    }
    *presetId = App::PolicyLevels(network)[index].presetId;
    return true;
}

// Shared message for a SavePolicy that returned false; returns Fail's exit code.
int FailToSave(Io& io, const QString& network, const QString& id)
{
    return Fail(io,
        QStringLiteral("the policy of %1 %2 could not be saved (the registry refused the write); "
                       "the stored policy is unchanged")
            .arg(network, id));
}

} // namespace

int CmdPolicy(Io& io, const QStringList& argsIn)
{
    // Works on a copy, because TakeOption and TakeFlag remove the options they consume from the
    // list.
    QStringList args = argsIn;
    QString level, importFile, exportFile, error;
    bool hasLevel = false, hasImport = false, hasExport = false;
    // The three options are taken out in turn; the first one that fails stops the chain, and its
    // message from TakeOption is reported.
    if (!TakeOption(&args, QStringLiteral("--preset"), &level, &hasLevel, &error)
        || !TakeOption(&args, QStringLiteral("--import"), &importFile, &hasImport, &error)
        || !TakeOption(&args, QStringLiteral("--export"), &exportFile, &hasExport, &error))
        return Fail(io, error);
    // --show is the default anyway: with no option given, the command prints the policy.
    const bool show = TakeFlag(&args, QStringLiteral("--show"));
    // Once the options are removed, exactly NETWORK and ID must remain, with at most one mode. For
    // example, --show --export f sums to 2 and is refused.
    if (args.size() != 2 || int(show) + int(hasLevel) + int(hasImport) + int(hasExport) > 1)
        return Fail(
            io, QStringLiteral("usage: policy NETWORK ID [--show | --preset LEVEL | --import FILE | --export FILE]"));
    const QString network = CanonicalNetwork(args[0]);
    if (network.isEmpty())
        return Fail(io, UnknownNetwork(args[0]));
    // Only the modes that overwrite the stored policy need the administrator password; show and
    // export only read it. The check comes before the account is loaded.
    if (hasLevel || hasImport) {
        if (const int locked = CheckAdministratorLock(io); locked != kExitOk)
            return locked;
    }
    CUser user;
    // An unknown account fails here, before any settings are built.
    if (!user.LoadExisting(network, args[1], false))
        return Fail(io, QStringLiteral("no account %1 %2").arg(network, args[1]));

    // The account's identity is set on the settings object before LoadStoredPolicy is called on
    // it.
    Settings::CSettings settings;
    settings.m_orgName = network;
    settings.m_id = user.m_id;
    settings.m_email = user.m_email;
    settings.m_userName = user.m_userName;
    // What this command shows, exports and imports over is the stored policy, so its values
    // become the wanted values as well, as the settings editor takes them. Loading alone sets
    // only the stored values; building a document writes the wanted ones, and a yes/no setting
    // has no undefined wanted value that would fall back to the stored one.
    const bool stored = settings.LoadStoredPolicy();
    // Without a stored policy, --preset and --import still go on and write a new one; show and
    // export refuse further down.
    if (stored)
        settings.RevertAll();

    // A saved policy that changed goes up to the service, as the agent's own saves do. The
    // account is the one named here, which need not be the current one.
    CWSSendPolicyQuery upload(CtlQueryContext());
    // The source captures the network and ID by value, so the upload names this account whatever
    // account is current.
    upload.SetAccountSource([network, id = user.m_id] { return CWSSendPolicyQuery::Account { network, id }; });
    // Each policy change the settings report starts the upload. The handler holds a reference to
    // upload, which is why finishUpload removes it before upload goes out of scope.
    settings.SetPolicyChangedHandler([&upload] { upload.Start(); });
    // Detaches the handler and then waits, within the service wait, for the upload, reporting how
    // it ended. It is called only on the paths that saved successfully.
    const auto finishUpload = [&] {
        settings.SetPolicyChangedHandler({});
        FinishServiceQueries(io, nullptr, 0, &upload);
    };

    if (hasLevel) {
        int presetId = 0;
        if (!ResolveLevel(io, network, level, &presetId))
            return kExitError;
        // The preset's values replace whatever the stored policy loaded.
        if (!settings.LoadPreset(presetId))
            return Fail(io, QStringLiteral("the preset %1 could not be loaded").arg(level));
        if (!settings.SavePolicy())
            return FailToSave(io, network, user.m_id);
        io.out << "policy of " << network << ' ' << user.m_id << " set to \"" << level << "\"" << Qt::endl;
        finishUpload();
        return kExitOk;
    }
    if (hasImport) {
        if (!settings.ImportPolicy(importFile))
            return Fail(io, QStringLiteral("%1 is not a policy file").arg(importFile));
        if (!settings.SavePolicy())
            return FailToSave(io, network, user.m_id);
        io.out << "policy of " << network << ' ' << user.m_id << " imported from " << importFile << Qt::endl;
        finishUpload();
        return kExitOk;
    }
    // Show and export need a stored policy, unlike the preset and import paths above.
    if (!stored)
        return Fail(io, QStringLiteral("%1 %2 has no stored policy").arg(network, user.m_id));
    if (hasExport) {
        if (!settings.ExportPolicy(exportFile))
            return Fail(io, QStringLiteral("cannot write %1").arg(exportFile));
        // Printed as an absolute path so that a relative FILE shows where it was written.
        io.out << "policy written to " << QFileInfo(exportFile).absoluteFilePath() << Qt::endl;
        return kExitOk;
    }
    PrintPolicy(io, settings);
    return kExitOk;
}

// Without a LEVEL it lists the network's levels; with one it prints that level as a policy
// document or exports it.
int CmdPresets(Io& io, const QStringList& argsIn)
{
    QStringList args = argsIn;
    QString exportFile, error;
    bool hasExport = false;
    if (!TakeOption(&args, QStringLiteral("--export"), &exportFile, &hasExport, &error))
        return Fail(io, error);
    // --export needs a LEVEL, so "presets NETWORK --export f" is refused.
    if (args.isEmpty() || args.size() > 2 || (hasExport && args.size() != 2))
        return Fail(io, QStringLiteral("usage: presets NETWORK [LEVEL [--export FILE]]"));
    const QString network = CanonicalNetwork(args[0]);
    if (network.isEmpty())
        return Fail(io, UnknownNetwork(args[0]));

    if (args.size() == 1) {
        for (const App::PolicyLevel& level : App::PolicyLevels(network)) {
            // Levels whose presetId is 0 are left out. The first column is the first word of the
            // level's text, lower-cased; a text of "Strict privacy" would print "strict".
            if (level.presetId != 0)
                io.out << level.text.section(QLatin1Char(' '), 0, 0).toLower() << '\t' << level.text << Qt::endl;
        }
        return kExitOk;
    }
    int presetId = 0;
    if (!ResolveLevel(io, network, args[1], &presetId))
        return kExitError;
    Settings::CSettings settings;
    // Only the network is set, because no account is involved in a preset.
    settings.m_orgName = network;
    if (!settings.LoadPreset(presetId))
        return Fail(io, QStringLiteral("the preset %1 could not be loaded").arg(args[1]));
    if (hasExport) {
        if (!settings.ExportPolicy(exportFile))
            return Fail(io, QStringLiteral("cannot write %1").arg(exportFile));
        io.out << "preset written to " << QFileInfo(exportFile).absoluteFilePath() << Qt::endl;
        return kExitOk;
    }
    // Without --export, the document goes to standard output.
    io.out << settings.BuildPolicyDocument() << Qt::endl;
    return kExitOk;
}

} // namespace Ctl
