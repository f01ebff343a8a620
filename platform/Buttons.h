#pragma once
#include <QPushButton>

// The toolkit's bit button: a captioned button that Return and Enter click
// when it has the focus, as Space does. (Qt's push button takes Return only
// in a dialog.)
class TBitBtn : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
