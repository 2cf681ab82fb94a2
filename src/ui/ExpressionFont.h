#pragma once

#include <QFont>
#include <QFontDatabase>

namespace quintarel::ui {

// The font of every editor and view of XPath text: the system's fixed-width font, 13-pixel
// characters, so that columns of an expression line up as typed.
inline QFont ExpressionFont() {
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(13);
    return fixed;
}

} // namespace quintarel::ui
