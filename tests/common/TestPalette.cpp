/*
 * Builds one palette of fixed colours that is the same for active, inactive and disabled widgets.
 */
#include "tests/common/TestPalette.h"

QPalette TestPalette()
{
    QPalette p;
    // A window without focus paints from the Inactive group, so filling Active alone would let
    // default colours in.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Button, QColor(240, 240, 240));
        p.setColor(group, QPalette::Window, QColor(240, 240, 240));
        p.setColor(group, QPalette::Light, QColor(255, 255, 255));
        p.setColor(group, QPalette::Dark, QColor(160, 160, 160));
        p.setColor(group, QPalette::Midlight, QColor(227, 227, 227));
        p.setColor(group, QPalette::WindowText, QColor(0, 0, 0));
        p.setColor(group, QPalette::Base, QColor(255, 255, 255));
    }
    return p;
}
