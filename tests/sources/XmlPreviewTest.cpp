#include "sources/XmlPreview.h"
#include "TestFiles.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

class XmlPreviewTest : public QObject {
    Q_OBJECT

private:
    quintarel::test::TempDir folder_;

    QString write(const char* name, const std::string& text) {
        return QString::fromStdString(folder_.write(name, text).string());
    }

private slots:
    void showsTheTextDecodedWithTheParsersVerdict() {
        quintarel::XmlPreview preview;
        QSignalSpy checked(&preview, &quintarel::XmlPreview::checked);
        QVERIFY(preview.showFile(write("ok.xml", "<?xml version='1.0' encoding='windows-1251'?>\r\n<a>\xC6</a>\r\n"),
                                 quintarel::xml::Decoding::ByDeclaration));
        QCOMPARE(preview.text(), QString::fromUtf8("<?xml version='1.0' encoding='windows-1251'?>\n<a>\xD0\x96</a>\n"));
        QVERIFY(checked.wait());
        QVERIFY(preview.findChild<QLabel*>("lblPreviewError")->isHidden());

        QVERIFY(preview.showFile(write("bad.xml", "<a>\n<b>\n</a>"), quintarel::xml::Decoding::ByDeclaration));
        QCOMPARE(preview.text(), QString("<a>\n<b>\n</a>"));
        QVERIFY(checked.wait());
        auto* error = preview.findChild<QLabel*>("lblPreviewError");
        QVERIFY(!error->isHidden());
        QVERIFY2(error->text().startsWith("Not well-formed (line 3, column"), qPrintable(error->text()));

        QVERIFY(!preview.showFile(QString::fromStdString((folder_.path() / "none.xml").string()),
                                  quintarel::xml::Decoding::ByDeclaration));
        QCOMPARE(preview.text(), QString("<a>\n<b>\n</a>"));
    }

    void everyColourStaysReadableOnLightAndDarkPalettes() {
        quintarel::XmlPreview preview;
        QVERIFY(preview.showFile(write("colours.xml", "<?pi x?><a b=\"c\"><!-- d --><![CDATA[e]]></a>"),
                                 quintarel::xml::Decoding::ByDeclaration));
        const auto* view = preview.findChild<QPlainTextEdit*>("memPreview");
        for (const QColor& base : {QColor("#ffffff"), QColor("#1e1e1e")}) {
            QPalette palette = preview.palette();
            palette.setColor(QPalette::Base, base);
            preview.setPalette(palette);
            const int baseLightness = base.lightness();
            const auto ranges = view->document()->firstBlock().layout()->formats();
            QVERIFY(ranges.size() >= 6); // every kind of token is there
            for (const auto& range : ranges)
                QVERIFY2(std::abs(range.format.foreground().color().lightness() - baseLightness) >= 90,
                         qPrintable(range.format.foreground().color().name() + " on " + base.name()));
        }
    }

    void aBigFileShowsItsBeginningAndLoadsTheRestOnRequest() {
        std::string big = "<r>\r\n";
        while (big.size() < 3 * quintarel::XmlPreview::kFirstPiece)
            big +=
                "  <item n=\"" + std::to_string(big.size()) + "\">\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C</item>\r\n";
        big += "</r>\r\n";
        quintarel::XmlPreview preview;
        QVERIFY(preview.showFile(write("big.xml", big), quintarel::xml::Decoding::ByDeclaration));
        QVERIFY(!preview.complete());
        QVERIFY(preview.text().size() < quintarel::XmlPreview::kFirstPiece);
        QVERIFY(preview.text().endsWith("</item>\n"));
        auto* note = preview.findChild<QLabel*>("lblPreviewNote");
        QVERIFY(note->text().startsWith("Showing the first"));
        preview.findChild<QPushButton*>("btnPreviewShowAll")->click();
        QTRY_VERIFY(preview.complete());
        QString expected = QString::fromUtf8(big.data(), static_cast<qsizetype>(big.size()));
        expected.replace("\r\n", "\n");
        QCOMPARE(preview.text(), expected);
    }
};

QTEST_MAIN(XmlPreviewTest)
#include "XmlPreviewTest.moc"
