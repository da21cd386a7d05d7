/*
 * Builds the About box: a row with the product icon and a bold plain-text line naming the product
 * and its version, then a right-aligned default OK button that accepts. ProductLine composes that
 * line from the filled-in product name and the version text, and it is static, so it needs no
 * dialog.
 */
#include "agent/editor/dialogs/AboutDlg.h"

#include "agent/editor/dialogs/DialogTexts.h"
#include "agent/editor/look/Artwork.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomButton.h"
#include "agent/editor/look/Fonts.h"
#include "common/Branding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Editor {

CAboutDlg::CAboutDlg(const QString& version, QWidget* parent)
    : Look::CCustomDlg(parent)
{
    setWindowTitle(QStringLiteral("About [PRODUCTNAME]"));
    auto* column = new QVBoxLayout(Body());
    column->setContentsMargins(16, 12, 16, 12);

    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(Body());
    icon->setPixmap(Look::ProductIcon().pixmap(48, 48));
    icon->setObjectName(QStringLiteral("productIcon"));
    icon->setAccessibleName(ReplaceBrandPlaceholders(QStringLiteral("[PRODUCTNAME] icon")));
    row->addWidget(icon);
    auto* name = new QLabel(ProductLine(version), Body());
    name->setTextFormat(Qt::PlainText);
    name->setFont(Look::MakeFont(10, Look::Weight::Bold));
    name->setObjectName(QStringLiteral("productVersion"));
    // The accessible name copies the visible line, so a screen reader announces the same name and
    // version.
    name->setAccessibleName(name->text());
    // Stretch factor 1 gives the name all of the row's spare width, so the icon keeps its 48-pixel
    // size.
    row->addWidget(name, 1);
    column->addLayout(row);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new Look::CCustomButton(QStringLiteral("OK"), Body());
    Look::SetControlId(ok, kIdOk);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CAboutDlg::accept);
    buttons->addWidget(ok);
    column->addLayout(buttons);

    // Runs after every widget exists, with an empty network name.
    FinishSetup(QString());
}

QString CAboutDlg::ProductLine(const QString& version)
{
    const QString product = ReplaceBrandPlaceholders(QStringLiteral("[PRODUCTNAME]"));
    if (version.isEmpty())
        return product;
    // The two-argument arg fills %1 and %2 in one pass, so a "%" inside the product name is not
    // taken for a marker.
    return QStringLiteral("%1 Version %2").arg(product, version);
}

} // namespace Editor
