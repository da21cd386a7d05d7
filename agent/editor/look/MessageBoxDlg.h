#pragma once

// The window behind ShowMessageBox: the product's frame with a picture, the text and the
// product's buttons. Escape and the close button answer "No" (Yes/No boxes) or "OK".

#include "agent/editor/look/CustomDlg.h"
#include "agent/editor/look/MessageBox.h"

namespace Look {

class CMessageBoxDlg : public CCustomDlg {
    Q_OBJECT
public:
    // Control ids: the text, the picture, and the buttons (their answers).
    static constexpr int kTextId = 65535;
    static constexpr int kIconId = 20;

    CMessageBoxDlg(QWidget* parent, const QString& text, BoxIcon icon, BoxButtons buttons);
    // The answer: kAnswerOk, kAnswerYes or kAnswerNo.
    int Answer() const { return result(); }

public slots:
    void reject() override;

private:
    BoxButtons m_buttons;
};

} // namespace Look
