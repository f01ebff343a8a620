/*
 * Makes Return and Enter click the button, leaving other keys to QPushButton.
 */
#include "platform/Buttons.h"

#include <QKeyEvent>

void TBitBtn::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        e->accept();
        return;
    }
    QPushButton::keyPressEvent(e);
}
