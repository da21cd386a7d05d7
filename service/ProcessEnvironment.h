#pragma once

// Another process's environment as /proc shows it (root reads anyone's; an ended process or one
// out of reach gives an empty environment).

#include <QProcessEnvironment>
#include <QString>

namespace Service {

// procDir: "/proc/<pid>".
QProcessEnvironment ProcessEnvironment(const QString& procDir);

} // namespace Service
