#pragma once

// A switch tab of the settings editor: an empty page whose tab reads "Customized Settings"
// (built with flag 1, shown in the basic layout) or "Basic Mode" (flag 0, shown in the
// customized layout). It never becomes the active page: asked to, it requests the other
// layout and refuses.

#include <QString>
#include <QWidget>

namespace Settings {

class CEmptyPropertyPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 164;

    // toCustomized: 1 for the "Customized Settings" tab, 0 for the "Basic Mode" tab.
    explicit CEmptyPropertyPage(int toCustomized, QWidget* parent = nullptr);

    QString Caption() const;

    // Asked when the user selects the tab: emits switchRequested and refuses (false).
    bool OnSetActive();

signals:
    // The sheet connects this queued, as the tab posts its request: the sheet rebuilds its
    // pages after the tab click has been handled.
    void switchRequested();

private:
    int m_toCustomized;
};

} // namespace Settings
