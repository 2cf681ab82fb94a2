#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

namespace quintarel::ui {

// The system's fixed-width font, or a monospace family when the platform's pick is not fixed-width
// (a platform theme left unconfigured can hand over its proportional default).
inline QFont FixedPitchFont() {
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!QFontInfo(fixed).fixedPitch()) {
        fixed.setFamily("monospace");
        fixed.setStyleHint(QFont::Monospace);
        fixed.setFixedPitch(true);
    }
    return fixed;
}

// The font of every editor and view of XPath text: fixed-width, 13-pixel characters, so that
// columns of an expression line up as typed.
inline QFont ExpressionFont() {
    QFont fixed = FixedPitchFont();
    fixed.setPixelSize(13);
    return fixed;
}

} // namespace quintarel::ui
