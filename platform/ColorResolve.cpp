/*
 * Converts a TColor for drawing: fixed colours directly, system colours through a role of the
 * given palette.
 */
#include "platform/ColorResolve.h"

namespace {
bool RoleOfSystemColor(unsigned index, QPalette::ColorRole& role)
{
    switch (index) {
    case 5: role = QPalette::Base; return true;
    case 8: role = QPalette::WindowText; return true;
    case 15: role = QPalette::Button; return true;
    case 16: role = QPalette::Dark; return true;
    case 20: role = QPalette::Light; return true;
    case 22: role = QPalette::Midlight; return true;
    default: return false;
    }
}
} // namespace

QColor ColorToQColor(TColor color, const QPalette& palette)
{
    if (!IsSystemColor(color))
        return FixedColorToQColor(color);
    QPalette::ColorRole role;
    // The low 24 bits are the system index; on failure role is left unset and must not be read.
    if (!RoleOfSystemColor(color & 0xFFFFFFu, role))
        return Qt::black;
    return palette.color(QPalette::Active, role);
}
