/*
 * Builds the request for a network's policy files and runs a QFileDialog from it. The request
 * carries the start folder, a translated filter and the extension, and the dialog's accept and
 * file modes follow the request's kind.
 */
#include "agent/editor/PolicyFileDialogs.h"

#include "agent/policy/Settings.h"
#include "platform/paths/Paths.h"

#include <QCoreApplication>
#include <QFileDialog>

namespace Settings {

PolicyFileRequest MakePolicyFileRequest(PolicyFileRequest::Kind kind, const QString& network)
{
    PolicyFileRequest request;
    request.kind = kind;
    request.folder = Platform::DataFolder();
    request.extension = CSettings::GetPolicyExtension(network);
    request.filter = QCoreApplication::translate("Settings::PolicyFileDialogs", "%1 Security Policy (*%2)")
                         .arg(network, request.extension);
    return request;
}

QString ChoosePolicyFileWithDialog(QWidget* parent, const PolicyFileRequest& request)
{
    QFileDialog dialog(parent);
    dialog.setDirectory(request.folder);
    dialog.setNameFilter(request.filter);
    // mid(1) drops the leading dot: ".fbpolicy" becomes "fbpolicy", the form QFileDialog appends
    // to a name without a suffix.
    dialog.setDefaultSuffix(request.extension.mid(1)); // without the dot
    if (request.kind == PolicyFileRequest::Kind::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    // A cancelled dialog, or one accepted with nothing selected, yields an empty path, which
    // callers take as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace Settings
