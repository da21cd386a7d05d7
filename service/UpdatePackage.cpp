/*
 * Checks a downloaded Debian package before installation and starts its installer.
 * AcceptUpdatePackage reads the signature file and verifies the package against the configured
 * key. It then reads the package's control fields with dpkg-deb and compares them with the
 * settings and with the announced and installed versions. Every refusal goes through refuse, which
 * deletes both files. StartInstaller runs the configured command, detached, on an accepted
 * package.
 */
#include "service/UpdatePackage.h"

#include "service/PackageSignature.h"
#include "service/UpdateVersion.h"

#include <QFile>
#include <QProcess>

namespace Service {

namespace {

// Deletes the package and its signature and sets the reason. It returns false so that each check
// can end with it.
bool refuse(const PackageCheck& check, QString* error, const QString& text)
{
    QFile::remove(check.packagePath);
    QFile::remove(check.signaturePath);
    if (error)
        *error = text;
    return false;
}

} // namespace

QString PackageField(const QString& packagePath, const QString& field)
{
    QProcess process;
    process.setProgram(QStringLiteral("dpkg-deb"));
    process.setArguments({ QStringLiteral("--field"), packagePath, field });
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    // Waits at most 30 s. A timeout, a crash or a non-zero exit gives an empty field, and the
    // process is killed so that it does not outlive the QProcess.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    // Surrounding whitespace, such as a trailing newline, is trimmed from the field's value.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool AcceptUpdatePackage(const PackageCheck& check, const UpdateSettings& settings, QString* error)
{
    QFile signatureFile(check.signaturePath);
    if (!signatureFile.exists())
        return refuse(check, error, QStringLiteral("the package is refused: it is not signed"));
    if (!signatureFile.open(QIODevice::ReadOnly))
        return refuse(check, error, QStringLiteral("the package's signature cannot be read"));
    // One byte more than a signature is read. An overlong file then gives 65 bytes and fails the
    // size check instead of being cut down to 64.
    const QByteArray signature = signatureFile.read(kSignatureBytes + 1);
    signatureFile.close();
    QString reason;
    if (!VerifyFileSignature(check.packagePath, signature, settings.publicKey, &reason))
        return refuse(check, error, QStringLiteral("the package is refused: %1").arg(reason));
    // dpkg-deb reads the package only here, after its signature has verified.
    const QString package = PackageField(check.packagePath, QStringLiteral("Package"));
    if (package != settings.packageName)
        return refuse(check, error,
            QStringLiteral("the package is refused: it is \"%1\", not \"%2\"").arg(package, settings.packageName));
    const QString version = PackageField(check.packagePath, QStringLiteral("Version"));
    // The package's version and the announced one must both parse and compare equal. For example,
    // an announced 2.1.0 with a package of 2.1.1 is refused.
    if (!ParseUpdateVersion(version) || CompareUpdateVersions(version, check.announcedVersion) != 0
        || !ParseUpdateVersion(check.announcedVersion))
        return refuse(check, error,
            QStringLiteral("the package is refused: its version %1 is not the announced %2")
                .arg(version, check.announcedVersion));
    // Reinstalling the same version, or going back to an older one, is refused even when the
    // notice announced it.
    if (!IsNewerVersion(version, check.installedVersion))
        return refuse(check, error,
            QStringLiteral("the package is refused: its version %1 is not newer than the installed %2")
                .arg(version, check.installedVersion));
    return true;
}

bool StartInstaller(const QStringList& command, const QString& packagePath, qint64* pid, QString* error)
{
    if (command.isEmpty()) {
        if (error)
            *error = QStringLiteral("no install command is set");
        return false;
    }
    QProcess process;
    process.setProgram(command.first());
    // The package path goes last, after the command's own arguments: a command of prog a b runs
    // prog a b followed by the package's path.
    process.setArguments(command.mid(1) << packagePath);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // DEBIAN_FRONTEND=noninteractive and standard input from the null device keep the package
    // tools from waiting for answers no one can give.
    environment.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    // What the package manager says goes beside the package, for whoever looks into a failed
    // update. A detached process runs in its own session: the service's restart by the
    // package's scripts does not end it.
    process.setStandardOutputFile(packagePath + QStringLiteral(".log"));
    // Standard output opens the log fresh and standard error appends to it, so each run leaves one
    // log holding both streams.
    process.setStandardErrorFile(packagePath + QStringLiteral(".log"), QIODevice::Append);
    // pid receives the detached process's id when a pointer is given.
    if (!process.startDetached(pid)) {
        if (error)
            *error = QStringLiteral("cannot start %1: %2").arg(command.first(), process.errorString());
        return false;
    }
    return true;
}

} // namespace Service
