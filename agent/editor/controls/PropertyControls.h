#pragma once

// The editor's property controls: a check box or drop-down list bound to one property of the
// process-wide settings object. A control keeps no value of its own: it shows the property's
// wanted value, writes the user's choice into it at once, and, when the site values are known
// (the account has a stored policy that is not new), colours its text after the comparison of
// the wanted and the site value (green same, red site narrower, blue site wider, black
// cannot say).
//
// Whether the site values are known is read from the registry once when a control is attached
// and once per refresh, never per paint.

#include "agent/editor/controls/ColorSquare.h"
#include "agent/policy/Property.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QList>

class QPalette;

namespace Settings {

class CSettings;

// Everything that re-reads the settings object when the editor changed it as a whole (a
// preset, a restore point, an import). The sheet calls Refresh on every descendant that
// implements it.
class IRefreshTarget {
public:
    virtual void RefreshFromSettings() = 0;

protected:
    ~IRefreshTarget() = default;
};

// Calls RefreshFromSettings on root and on every descendant that implements IRefreshTarget.
void SendRefresh(QWidget* root);

// Whether the site values are known: a stored policy that is not new.
bool SiteValuesKnown(const CSettings& settings);
QColor ColorFromRef(COLORREF color);
// The background of the current item of an open list (and of the app list's selected row):
// the palette's highlight colour lightened 85 % towards white, channel by channel.
QColor CurrentItemBackground(const QPalette& palette);
QColor LightenTowardsWhite(const QColor& color, double fraction);

// A yes/no property's check box.
class CSettingsCheckBox : public QCheckBox, public IPropertyOwner, public IRefreshTarget {
    Q_OBJECT
public:
    CSettingsCheckBox(const QString& text, IProperty* property, const CSettings& settings, QWidget* parent = nullptr);
    IProperty* GetProperty() override { return m_property; }
    void RefreshFromSettings() override;
    // The colour the text is drawn in now.
    QColor TextColor() const;

    // Multi-line check boxes wrap their text at the control's width.
    void SetWordWrap(bool wrap);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wordWrap; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The whole control is clickable, wrapped text included.
    bool hitButton(const QPoint& pos) const override;

private:
    void OnClicked(bool checked);
    QRect TextRect() const;

    IProperty* m_property;
    const CSettings& m_settings;
    bool m_siteKnown = false;
    bool m_wordWrap = false;
};

// The kinds of drop-down list, by the property kind they show.
enum class ComboKind {
    Permission, // Facebook audience: Public, Friends of Friends, Friends, Close Friends, Specific People, Only Me
    GooglePermission, // Anyone, Extended Circles, Your Circles, Specific People, Only You
    NetworkPermission, // LinkedIn: Everyone, Your Network, Your Connections, Only You
    GoogleHangout, // Hangout With You, Invite Only, Ignore (index = value)
    NetworkVisibility, // LinkedIn profile-view visibility (index = value)
    MessageTypes, // LinkedIn message types (index = value)
    InvitationsPermission, // LinkedIn invitations (index = value)
    Interaction, // an app's nonrequired interactions: Required only, Nonrequired (index = value)
};

// A property's drop-down list. Each item is drawn in the colour its value would compare with
// the site's value, so the open list shows how every choice compares. Only the user's choices
// (the activated signal) write the property; filling and refreshing never do.
class CPropertyComboBox : public QComboBox, public IPropertyOwner, public IRefreshTarget {
    Q_OBJECT
public:
    // focusRect: whether the closed box draws a focus rectangle (editor pages yes, in-place
    // editors of the app list no).
    CPropertyComboBox(ComboKind kind, IProperty* property, const CSettings& settings, QWidget* parent = nullptr,
        bool focusRect = true);
    ComboKind Kind() const { return m_kind; }
    IProperty* GetProperty() override { return m_property; }
    void RefreshFromSettings() override;
    // The colour of item index (the closed box uses the current item's).
    QColor ItemColor(int index) const;
    // The value item index stands for: its data in the value-set kinds, its index in the
    // others; -1 for no item.
    int ItemValue(int index) const;
    // Switch to another property of the same kind (the app list's in-place editors): the list
    // is filled again and selects the new property's wanted value. The interaction kind is
    // enabled only while its property's site value is 1 (the app has nonrequired
    // interactions); it is checked here and on every refresh. A property of another kind is
    // refused with a warning and leaves the list empty and disabled.
    void Bind(IProperty* property);
    // Value-set kinds: the value leaves the offered set; the selection follows the wanted value.
    void RemoveValue(int value);
    bool DrawsFocusRect() const { return m_focusRect; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Fill();
    void OnActivated(int index);
    void SelectWanted();
    void UpdateColors();
    void UpdateEnabled();
    void WriteWanted(int value);
    bool NeedsRefill() const;

    ComboKind m_kind;
    IProperty* m_property;
    const CSettings& m_settings;
    bool m_focusRect;
    QList<int> m_removed;
    bool m_siteKnown = false;
};

// The colour legend: the four comparison colours with their texts (group box 1087 "Colors",
// squares 1069 to 1072).
class CColorsDlg : public QWidget {
    Q_OBJECT
public:
    CColorsDlg(const QString& network, QWidget* parent = nullptr);
};

} // namespace Settings
