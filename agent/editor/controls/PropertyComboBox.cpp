#include "agent/editor/controls/PropertyControls.h"

#include "agent/editor/controls/ComboKinds.h"
#include "agent/editor/controls/PropertyItemDelegate.h"
#include "agent/editor/controls/PropertyValues.h"
#include "agent/policy/Settings.h"

#include <QAbstractItemView>
#include <QBrush>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QtDebug>

namespace Settings {

CPropertyComboBox::CPropertyComboBox(
    ComboKind kind, IProperty* property, const CSettings& settings, QWidget* parent, bool focusRect)
    : QComboBox(parent)
    , m_kind(kind)
    , m_property(nullptr)
    , m_settings(settings)
    , m_focusRect(focusRect)
{
    setItemDelegate(new CPropertyItemDelegate(this));
    // activated is emitted only for the user's choices; filling and refreshing change the
    // current index without it and so never write the property.
    connect(this, &QComboBox::activated, this, &CPropertyComboBox::OnActivated);
    Bind(property);
    // The page names the list after its label; until then the property's own label will do.
    if (m_property && !m_property->m_label.isEmpty())
        setAccessibleName(m_property->m_label);
}

void CPropertyComboBox::Bind(IProperty* property)
{
    const ComboKindInfo& info = KindInfo(m_kind);
    if (property && !info.accepts(property)) {
        qWarning("Drop-down list of %s: property %s is of another kind; the list stays empty and disabled.", info.name,
            qPrintable(property->m_name));
        property = nullptr;
    }
    m_property = property;
    m_siteKnown = SiteValuesKnown(m_settings);
    Fill();
}

void CPropertyComboBox::Fill()
{
    const ComboKindInfo& info = KindInfo(m_kind);
    clear();
    if (m_property) {
        const int wanted = m_property->GetValue();
        int site = -1;
        const bool siteRead = ReadSiteValue(m_property, &site);
        for (int value : ListableValues(info)) {
            if (info.itemDataIsValue) {
                if (m_removed.contains(value))
                    continue;
                if (value == info.shownOnlyWhenCurrent && value != wanted && !(siteRead && value == site))
                    continue;
                addItem(info.label(value), value);
            } else {
                addItem(info.label(value));
            }
        }
    }
    SelectWanted();
}

void CPropertyComboBox::RefreshFromSettings()
{
    m_siteKnown = SiteValuesKnown(m_settings);
    if (NeedsRefill())
        Fill();
    else
        SelectWanted();
}

// A refresh only re-selects, except when the new wanted value is one that is listed only while
// it is current (Specific People) and its item is missing: the list would hide the value.
bool CPropertyComboBox::NeedsRefill() const
{
    const ComboKindInfo& info = KindInfo(m_kind);
    if (!m_property || !info.itemDataIsValue || info.shownOnlyWhenCurrent < 0)
        return false;
    const int wanted = m_property->GetValue();
    return wanted == info.shownOnlyWhenCurrent && !m_removed.contains(wanted) && findData(wanted) < 0;
}

void CPropertyComboBox::SelectWanted()
{
    const ComboKindInfo& info = KindInfo(m_kind);
    int index = -1;
    if (m_property) {
        const int wanted = m_property->GetValue();
        if (info.itemDataIsValue) {
            const QString label = info.label(wanted);
            index = label.isEmpty() ? -1 : findText(label, Qt::MatchExactly | Qt::MatchCaseSensitive);
        } else if (wanted >= 0 && wanted < count()) {
            index = wanted;
        }
    }
    setCurrentIndex(index);
    UpdateEnabled();
    UpdateColors();
}

void CPropertyComboBox::UpdateEnabled()
{
    if (!m_property) {
        setEnabled(false);
        return;
    }
    if (m_kind == ComboKind::Interaction) {
        int site = 0;
        setEnabled(ReadSiteValue(m_property, &site) && site == 1);
    } else {
        setEnabled(true);
    }
}

void CPropertyComboBox::UpdateColors()
{
    for (int index = 0; index < count(); ++index)
        setItemData(index, QBrush(ItemColor(index)), Qt::ForegroundRole);
    update();
}

int CPropertyComboBox::ItemValue(int index) const
{
    if (index < 0 || index >= count())
        return -1;
    if (KindInfo(m_kind).itemDataIsValue)
        return itemData(index).toInt();
    return index;
}

QColor CPropertyComboBox::ItemColor(int index) const
{
    if (!m_property || !m_siteKnown || index < 0 || index >= count())
        return Qt::black;
    return ColorFromRef(CompareWithSite(*m_property, ItemValue(index)));
}

void CPropertyComboBox::RemoveValue(int value)
{
    if (!KindInfo(m_kind).itemDataIsValue) {
        qWarning("Drop-down list of %s: RemoveValue(%d) ignored; only value-set lists offer it.", KindInfo(m_kind).name,
            value);
        return;
    }
    if (!m_removed.contains(value))
        m_removed.append(value);
    const int index = findData(value);
    if (index >= 0)
        removeItem(index);
    SelectWanted();
}

void CPropertyComboBox::OnActivated(int index)
{
    if (!m_property)
        return;
    WriteWanted(index < 0 ? KindInfo(m_kind).noSelection : ItemValue(index));
    UpdateColors();
}

void CPropertyComboBox::WriteWanted(int value)
{
    // The interactions flag's site value says whether the app has nonrequired interactions;
    // it must survive the user's choice or the editor would disable itself.
    if (m_kind == ComboKind::Interaction)
        SetValueKeepingSite(m_property, value);
    else
        m_property->SetValue(value);
}

void CPropertyComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (isEnabled()) {
        const QColor color = ItemColor(currentIndex());
        for (QPalette::ColorRole role : { QPalette::ButtonText, QPalette::Text, QPalette::WindowText })
            option.palette.setColor(role, color);
    }
    // The focus rectangle only on the editor pages, and only while the list is closed.
    if (!m_focusRect || (view() && view()->isVisible()))
        option.state &= ~QStyle::State_HasFocus;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace Settings
