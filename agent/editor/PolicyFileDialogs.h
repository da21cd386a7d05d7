#pragma once

// The file dialogs of the settings editor's "Import..." and "Export...": they start in the
// product's data folder and offer the network's policy files ("Facebook Security Policy
// (*.fbpolicy)"). Choosing is a seam: the editor asks through a PolicyFileChooser, which
// tests replace so that no real dialog opens.

#include <QString>

#include <functional>

class QWidget;

namespace Settings {

struct PolicyFileRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString folder; // where the dialog starts
    QString filter; // "Facebook Security Policy (*.fbpolicy)"
    QString extension; // ".fbpolicy": the default suffix
};

// The chosen file's path; empty when the user cancelled.
using PolicyFileChooser = std::function<QString(QWidget* parent, const PolicyFileRequest& request)>;

// The request for network's policy files, starting in the product's data folder.
PolicyFileRequest MakePolicyFileRequest(PolicyFileRequest::Kind kind, const QString& network);

// The desktop's file dialogs: the open dialog accepts only an existing file, the save dialog
// asks before overwriting and adds the extension when the name has none.
QString ChoosePolicyFileWithDialog(QWidget* parent, const PolicyFileRequest& request);

} // namespace Settings
