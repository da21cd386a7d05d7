#pragma once

// CStaticFshare: the share picture ("share on Facebook") of the completion and policy
// windows. The cursor becomes a hand over it; a click or the space key opens the product's
// sharing page in the desktop's browser.

#include <QLabel>

#include <memory>

class IUrlOpener;

namespace Editor {

class CStaticFshare : public QLabel {
    Q_OBJECT
public:
    static constexpr int kControlId = 1141;

    // opener: null uses the desktop's browser. Not owned; must outlive the picture.
    explicit CStaticFshare(IUrlOpener* opener, QWidget* parent = nullptr);
    ~CStaticFshare() override;

    // Opens the sharing page; false when the browser could not be started.
    bool OpenSharePage();

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    IUrlOpener* m_opener;
    std::unique_ptr<IUrlOpener> m_ownOpener;
};

} // namespace Editor
