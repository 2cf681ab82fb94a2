/*
 * Switches the application palette while the main window is open and checks that the link colour,
 * the logo picture and the case warning follow. The palettes come from WithBase, and the expected
 * values from ThemeColours, the picture resources and a contrast formula. The widgets are polled
 * after each switch, since they may need the event loop to catch up. The palette belongs to the
 * whole application, so cleanup has to restore it between tests.
 */
#include "app/WindowFixture.h"
#include "ui/ThemeColours.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <cmath>

using quintarel::ui::ThemeColours;

// The colours and pictures the program sets itself follow the desktop when it switches themes
// while the program runs.
class ThemeTest : public QObject, public quintarel::test::WindowFixture {
    Q_OBJECT

private:
    // Starts from the application's current palette, so roles other than these four keep the
    // values they have there.
    static QPalette WithBase(const QColor& base, const QColor& text) {
        QPalette palette = QApplication::palette();
        for (auto role : {QPalette::Base, QPalette::Window})
            palette.setColor(role, base);
        for (auto role : {QPalette::Text, QPalette::WindowText})
            palette.setColor(role, text);
        return palette;
    }
    // Both sides of the logo comparison go through this one format, so that only the pixels can
    // differ and not the way they are stored.
    static QImage Picture(const QString& file) {
        return QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    // The contrast of two colours as readers of text feel it, from 1 (none) to 21 (black on white).
    static double Contrast(const QColor& a, const QColor& b) {
        // Relative luminance: 0 for black, 1 for white.
        auto luminance = [](const QColor& colour) {
            auto channel = [](double value) {
                return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
                   0.0722 * channel(colour.blueF());
        };
        // Sorting the two makes the order of the arguments irrelevant. White on black gives (1 +
        // 0.05) / (0 + 0.05) = 21, and equal colours give 1.
        const double lighter = std::max(luminance(a), luminance(b));
        const double darker = std::min(luminance(a), luminance(b));
        return (lighter + 0.05) / (darker + 0.05);
    }

private slots:
    void init() { openWindows(); }
    void cleanup() {
        closeWindows();
        // A palette set by a test outlives its windows; a default one keeps it from reaching the
        // next test.
        QApplication::setPalette(QPalette());
    }

    void linksAndTheLogoFollowAPaletteChange() {
        auto* link = find<QLabel>("lblDemo");
        auto* logo = find<QLabel>("imgPellucor");
        const struct {
            const char* name;
            QPalette palette;
            const char* picture;
        } themes[] = {
            {"dark", WithBase("#202020", "#e0e0e0"), ":/pictures/logo-dark.png"},
            {"light again", WithBase("#ffffff", "#000000"), ":/pictures/logo.png"},
        };
        for (const auto& theme : themes) {
            QApplication::setPalette(theme.palette);
            QTRY_COMPARE(link->palette().color(QPalette::WindowText), ThemeColours::For(theme.palette).link);
            QTRY_COMPARE(logo->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                         Picture(theme.picture));
        }
        // Without this the loop would also pass if both themes had the same link colour.
        QVERIFY(ThemeColours::For(themes[0].palette).link != ThemeColours::For(themes[1].palette).link);
    }

    void theCaseWarningIsReadableOnEitherPalette() {
        auto* warning = find<QLabel>("lblXPathCase");
        for (const QPalette& palette : {WithBase("#353535", "#e0e0e0"), WithBase("#ffffff", "#000000")}) {
            QApplication::setPalette(palette);
            const QColor background = palette.color(QPalette::Window);
            QTRY_VERIFY2(
                Contrast(warning->palette().color(QPalette::WindowText), background) >= 4.5,
                qPrintable(warning->palette().color(QPalette::WindowText).name() + " on " + background.name()));
        }
        // Relies on the loop ending with the white palette.
        QCOMPARE(warning->palette().color(QPalette::WindowText), QColor("#800000")); // maroon on a light one
    }
};

QTEST_MAIN(ThemeTest)
#include "ThemeTest.moc"
