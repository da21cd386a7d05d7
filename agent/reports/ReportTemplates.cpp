#include "agent/reports/ReportTemplates.h"

#include "agent/reports/ReportFiles.h"

#include <QFile>

#include <mutex>

// Q_INIT_RESOURCE must be used outside of any namespace. The resources live in a static
// library, whose registration objects a linker would otherwise drop.
static void registerReportTemplates()
{
    Q_INIT_RESOURCE(reports);
}

namespace Reports {

QString LoadTemplate(int id)
{
    static std::once_flag once;
    std::call_once(once, registerReportTemplates);
    QFile file(QStringLiteral(":/reports/%1").arg(id));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return DecodeText(file.readAll());
}

} // namespace Reports
