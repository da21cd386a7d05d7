#pragma once

// A group box with a help marker after its title: the cursor turns into a hand over the marker
// and a click on it asks for the group's help page.

#include <QGroupBox>

namespace Settings {

class CGroupHelp : public QGroupBox {
    Q_OBJECT
public:
    explicit CGroupHelp(const QString& title, QWidget* parent = nullptr);
    // Where the marker is drawn, in the group's coordinates.
    QRect MarkerRect() const;

signals:
    void helpClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace Settings
