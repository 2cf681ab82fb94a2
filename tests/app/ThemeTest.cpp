#include "app/WindowFixture.h"
#include "ui/ThemeColours.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QTest>

using quintarel::ui::ThemeColours;

// The colours and pictures the program sets itself follow the desktop when it switches themes
// while the program runs.
class ThemeTest : public QObject, public quintarel::test::WindowFixture {
    Q_OBJECT

private:
    static QPalette WithBase(const QColor& base, const QColor& text) {
        QPalette palette = QApplication::palette();
        for (auto role : {QPalette::Base, QPalette::Window})
            palette.setColor(role, base);
        for (auto role : {QPalette::Text, QPalette::WindowText})
            palette.setColor(role, text);
        return palette;
    }
    static QImage Picture(const QString& file) { return QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied); }

private slots:
    void init() { openWindows(); }
    void cleanup() {
        closeWindows();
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
            QTRY_COMPARE(logo->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), Picture(theme.picture));
        }
        QVERIFY(ThemeColours::For(themes[0].palette).link != ThemeColours::For(themes[1].palette).link);
    }
};

QTEST_MAIN(ThemeTest)
#include "ThemeTest.moc"
