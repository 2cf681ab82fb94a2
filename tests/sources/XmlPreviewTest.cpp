/*
 * Drives an XmlPreview through its public calls and through simulated keys and mouse, then reads
 * back what its CodeView and its labels hold. A test writes a file into the temporary folder,
 * hands the path to showFile() and looks at the result. Indexing and the check for well-formedness
 * may finish later, in the event loop, so tests wait for isIndexed() before they rely on the line
 * count, and for the checked signal before they read the error label. Dialog input and the
 * clipboard are global, so they are set or cleared right before use.
 */
#include "sources/XmlPreview.h"
#include "TestCompression.h"
#include "TestFiles.h"
#include "query/QueryRun.h"
#include "sources/CodeView.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using quintarel::CodeView;
using quintarel::XmlPreview;

class XmlPreviewTest : public QObject {
    Q_OBJECT

private:
    // One folder serves all the slots and lives as long as the test object, so the slots use
    // different file names. Only small.xml.gz is written twice, within one slot.
    quintarel::test::TempDir folder_;

    QString write(const char* name, const std::string& text) {
        return QString::fromStdString(folder_.write(name, text).string());
    }
    // The view is found by its object name, as the labels are below, so renaming the widget breaks
    // these tests without a compile error.
    static CodeView* view(const XmlPreview& preview) { return preview.findChild<CodeView*>("memPreview"); }
    // Joins the lines with a plain line feed, so a file with CR LF ends compares equal to text
    // with LF. A file that ends in a line break has an empty last line, which gives the result its
    // closing line feed. Call it once the preview is indexed, or the count may not cover the whole
    // file.
    static QString text(const CodeView* view) {
        QStringList lines;
        for (std::uint64_t line = 0; line < view->lineCount(); ++line)
            lines << view->lineText(line);
        return lines.join('\n');
    }
    static QPoint lineAt(const CodeView* view, int line, int x) {
        return {x, line * view->fontMetrics().height() + view->fontMetrics().height() / 2};
    }

private slots:
    void showsTheTextDecodedWithTheParsersVerdict() {
        XmlPreview preview;
        QSignalSpy checked(&preview, &XmlPreview::checked);
        // Byte C6 is U+0416 in windows-1251, which is D0 96 in UTF-8. The view shows that letter
        // only if the declaration's encoding was followed.
        QVERIFY(preview.showFile(write("ok.xml", "<?xml version='1.0' encoding='windows-1251'?>\r\n<a>\xC6</a>\r\n"),
                                 quintarel::xml::Decoding::ByDeclaration));
        QTRY_VERIFY(preview.isIndexed());
        QCOMPARE(text(view(preview)),
                 QString::fromUtf8("<?xml version='1.0' encoding='windows-1251'?>\n<a>\xD0\x96</a>\n"));
        // Being indexed does not tell that the verdict has arrived, so the signal is waited for
        // before the label is read.
        QTRY_COMPARE(checked.count(), 1);
        QVERIFY(preview.findChild<QLabel*>("lblPreviewError")->isHidden());

        QVERIFY(preview.showFile(write("bad.xml", "<a>\n<b>\n</a>"), quintarel::xml::Decoding::ByDeclaration));
        QTRY_VERIFY(preview.isIndexed());
        QCOMPARE(text(view(preview)), QString("<a>\n<b>\n</a>"));
        QTRY_COMPARE(checked.count(), 2);
        auto* error = preview.findChild<QLabel*>("lblPreviewError");
        QVERIFY(!error->isHidden());
        QVERIFY2(error->text().startsWith("Not well-formed (line 3, column"), qPrintable(error->text()));

        // This path was not written, so showFile() reports false, and the text of the file shown
        // before must stay in place.
        QVERIFY(!preview.showFile(QString::fromStdString((folder_.path() / "none.xml").string()),
                                  quintarel::xml::Decoding::ByDeclaration));
        QCOMPARE(text(view(preview)), QString("<a>\n<b>\n</a>"));
    }

    void everyColourStaysReadableOnLightAndDarkPalettes() {
        XmlPreview preview;
        preview.resize(600, 200);
        preview.show();
        QVERIFY(preview.showFile(write("colours.xml", "<?pi x?><a b=\"c\"><!-- d --><![CDATA[e]]></a>"),
                                 quintarel::xml::Decoding::ByDeclaration));
        // The palette changes after the file is shown, so the colours have to follow it. QColor's
        // lightness runs from 0 to 255: against white (255) a token may be at most 165, and
        // against #1e1e1e (30) it must be at least 120.
        for (const QColor& base : {QColor("#ffffff"), QColor("#1e1e1e")}) {
            QPalette palette = preview.palette();
            palette.setColor(QPalette::Base, base);
            preview.setPalette(palette);
            const int baseLightness = base.lightness();
            const auto ranges = view(preview)->lineFormats(0);
            QVERIFY(ranges.size() >= 6); // every kind of token is there
            for (const auto& range : ranges)
                QVERIFY2(std::abs(range.format.foreground().color().lightness() - baseLightness) >= 90,
                         qPrintable(range.format.foreground().color().name() + " on " + base.name()));
        }
    }

    void aBigFileCountsItsLinesToTheEndAndGoesToAnyLine() {
        std::string big = "<r>\r\n";
        constexpr int kItems = 200000;
        for (int i = 1; i <= kItems; ++i)
            big += "  <item n=\"" + std::to_string(i) + "\">\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C</item>\r\n";
        // The last line has no break after it, which makes kItems + 2 lines in all: the root's,
        // the items' and this one.
        big += "<long a='" + std::string(3 << 20, 'x') + "'/></r>";
        XmlPreview preview;
        preview.resize(800, 300);
        preview.show();
        QVERIFY(preview.showFile(write("big.xml", big), quintarel::xml::Decoding::ByDeclaration));
        CodeView* shown = view(preview);
        // Read without waiting for the index: the first line has to be there as soon as showFile()
        // returns.
        QCOMPARE(shown->lineText(0), QString("<r>"));
        QTRY_VERIFY_WITH_TIMEOUT(preview.isIndexed(), 20000);
        QCOMPARE(shown->lineCount(), std::uint64_t{kItems + 2});

        // The answer must be in place before the key press, because the view has already moved
        // when keyClick() returns. Lines are typed counting from 1, so 150001 means index 150000,
        // the line of item 150000.
        quintarel::ui::Dialogs::setNextInputText(QString("150001"));
        QTest::keyClick(shown, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(shown->firstVisibleLine(), std::uint64_t{150000});
        QCOMPARE(shown->lineText(150000),
                 QString::fromUtf8("  <item n=\"150000\">\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C</item>"));
        // An answer that is no number leaves the view where it was.
        quintarel::ui::Dialogs::setNextInputText(QString("no line"));
        QTest::keyClick(shown, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(shown->firstVisibleLine(), std::uint64_t{150000});

        QTest::keyClick(shown, Qt::Key_PageDown);
        QVERIFY(shown->firstVisibleLine() > 150000);
        QCOMPARE(shown->caret().first, shown->firstVisibleLine()); // a page on, the view with it
        // Ctrl+End goes to the last line, the long one, and End to the end of that line, so the
        // horizontal bar must stand at its maximum.
        QTest::keyClick(shown, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(shown, Qt::Key_End);
        QCOMPARE(shown->horizontalScrollBar()->value(), shown->horizontalScrollBar()->maximum());
        // The last line is three megabytes long: only its end is laid out.
        QVERIFY(!shown->lineFormats(kItems + 1).isEmpty());
        // Grabbing makes the widget paint, here with the end of the long line in view.
        QVERIFY(!shown->grab().isNull());
    }

    void aTagLeftOpenIsShownAndItsLinesCounted() {
        XmlPreview preview;
        preview.resize(600, 200);
        preview.show();
        // None of these lines is well-formed XML: a tag opens inside another, the template
        // brackets look like tags, and the text ends in a bare "<". The two line feeds must still
        // give three lines, and painting them must work.
        QVERIFY(preview.showFile(write("open.xml", "<root><a<b/></root>\nstd::vector<std::vector<int>> grid;\n<"),
                                 quintarel::xml::Decoding::ByDeclaration));
        QTRY_VERIFY(preview.isIndexed());
        QCOMPARE(view(preview)->lineCount(), std::uint64_t{3});
        QVERIFY(!view(preview)->grab().isNull());
    }

    void aCompressedFileShowsTheXmlItHolds() {
        XmlPreview preview;
        QSignalSpy checked(&preview, &XmlPreview::checked);
        auto* note = preview.findChild<QLabel*>("lblPreviewNote");
        const std::string xml = "<a>\n<b/>\n</a>";
        // Both kinds of data are written under a name ending in .gz, so the xz round passes only
        // if the name does not decide how the file is unpacked.
        for (const std::string& compressed : {quintarel::test::Gzipped(xml), quintarel::test::Xzed(xml)}) {
            // Taken before showFile(), so that the wait below is for this file's verdict and not
            // for the one of the round before.
            const int checks = checked.count();
            QVERIFY(preview.showFile(write("small.xml.gz", compressed), quintarel::xml::Decoding::ByDeclaration));
            QTRY_VERIFY(preview.isIndexed());
            QCOMPARE(text(view(preview)), QString::fromStdString(xml));
            QVERIFY(note->isHidden());
            QTRY_COMPARE(checked.count(), checks + 1);
            QVERIFY(preview.findChild<QLabel*>("lblPreviewError")->isHidden());
        }

        std::string huge = "<r>\n";
        while (huge.size() <= XmlPreview::kDecompressedBytes)
            huge += "<item n='" + std::to_string(huge.size()) + "'/>\n";
        huge += "</r>\n";
        QVERIFY(preview.showFile(write("huge.xml.gz", quintarel::test::Gzipped(huge)),
                                 quintarel::xml::Decoding::ByDeclaration));
        QTRY_VERIFY_WITH_TIMEOUT(preview.isIndexed(), 20000);
        QCOMPARE(view(preview)->lineText(1), QString("<item n='4'/>"));
        QVERIFY(!note->isHidden());
        QCOMPARE(note->text(), QString("Shows the first 16 MB of the XML this compressed file holds."));
        QVERIFY(view(preview)->lineText(view(preview)->lineCount() - 1) != QString("</r>"));

        // The note is still showing from the cut file, and a file that is not compressed has to
        // hide it at once, without waiting for the index.
        QVERIFY(preview.showFile(write("plain.xml", xml), quintarel::xml::Decoding::ByDeclaration));
        QVERIFY(note->isHidden());
    }

    void theVerdictShownIsTheSkipReasonOfARun() {
        // Items and the last Item are left open, so the run skips the file and the preview rejects
        // it. Both must give the same reason.
        const QString path =
            write("unclosed.xml", "<Items>\n<Item Name=\"a\">text</Item><Item Name=\"b\">more</Item><Item>\n");
        quintarel::Query query;
        query.rowExpression = "//Item";
        query.columns = {{"Name", "@Name"}};
        query.files = {{path.toStdString(), true}};
        quintarel::ResultTable table;
        const quintarel::RunReport report = quintarel::RunQuery(query, table);
        QCOMPARE(report.skipped.size(), std::size_t{1});
        QString reason = QString::fromStdString(report.skipped[0].reason);
        // The label begins with a capital where the report does not; apart from that letter the
        // two texts must be equal.
        reason[0] = reason[0].toUpper();

        XmlPreview preview;
        QSignalSpy checked(&preview, &XmlPreview::checked);
        QVERIFY(preview.showFile(path, quintarel::xml::Decoding::ByDeclaration));
        QTRY_COMPARE(checked.count(), 1);
        QCOMPARE(preview.findChild<QLabel*>("lblPreviewError")->text(), reason);
    }

    void aSelectionMadeWithTheMouseIsCopied() {
        XmlPreview preview;
        preview.resize(600, 200);
        preview.show();
        QVERIFY(
            preview.showFile(write("copy.xml", "<a>\r\n<b>bee</b>\r\n</a>"), quintarel::xml::Decoding::ByDeclaration));
        QTRY_VERIFY(preview.isIndexed());
        CodeView* shown = view(preview);
        QWidget* area = shown->viewport();
        // Close to the viewport's right edge, beyond these short lines, so a press there lands at
        // the end of the line.
        const int right = area->width() - 2;
        QTest::mousePress(area, Qt::LeftButton, {}, lineAt(shown, 0, right));
        QMouseEvent drag(QEvent::MouseMove, lineAt(shown, 1, right), area->mapToGlobal(lineAt(shown, 1, right)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(area, &drag);
        QTest::mouseRelease(area, Qt::LeftButton, {}, lineAt(shown, 1, right));
        QCOMPARE(shown->selectedText(), QString("\n<b>bee</b>"));
        QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, lineAt(shown, 2, 1)); // in the margin: column 0
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(shown, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("\n<b>bee</b>\n"));
    }

    void caretKeysMoveTheCaretAndWithShiftSelect() {
        XmlPreview preview;
        preview.resize(600, 200);
        preview.show();
        // The second line holds a character outside the BMP: two code units, one step.
        QVERIFY(preview.showFile(write("keys.xml", "<a>\r\n  <b>x\xF0\x9F\x98\x80y</b>\r\n\r\n</a>"),
                                 quintarel::xml::Decoding::ByDeclaration));
        QTRY_VERIFY(preview.isIndexed());
        CodeView* shown = view(preview);
        // A key pressed once without modifiers unless told otherwise: {Qt::Key_Right, {}, 4} is
        // four presses of Right.
        struct Press {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers = {};
            int times = 1;
        };
        // Keys to replay and where they must leave the caret. Line and column count from 0, the
        // column in UTF-16 code units. An empty selection means that copying leaves the cleared
        // clipboard empty.
        struct Case {
            const char* what;
            std::vector<Press> keys; // from the start of the text
            std::uint64_t line, column;
            const char* selected;
        };
        const auto ctrl = Qt::ControlModifier;
        const auto shift = Qt::ShiftModifier;
        const Case cases[] = {
            {"Right past a line's end", {{Qt::Key_Right, {}, 4}}, 1, 0, ""},
            {"Left at a line's start", {{Qt::Key_Down}, {Qt::Key_Left}}, 0, 3, ""},
            {"Right over a surrogate pair", {{Qt::Key_Down}, {Qt::Key_Right, {}, 7}}, 1, 8, ""},
            {"Left over a surrogate pair", {{Qt::Key_Down}, {Qt::Key_Right, {}, 7}, {Qt::Key_Left}}, 1, 6, ""},
            {"Down keeps the column", {{Qt::Key_End}, {Qt::Key_Down}}, 1, 3, ""},
            {"Up to a shorter line", {{Qt::Key_Down}, {Qt::Key_End}, {Qt::Key_Up}}, 0, 3, ""},
            {"Down to an empty line", {{Qt::Key_Down}, {Qt::Key_End}, {Qt::Key_Down}}, 2, 0, ""},
            {"Down on the last line", {{Qt::Key_End, ctrl}, {Qt::Key_Down}}, 3, 4, ""},
            {"Up on the first line", {{Qt::Key_Right}, {Qt::Key_Up}}, 0, 1, ""},
            {"Home", {{Qt::Key_Down}, {Qt::Key_End}, {Qt::Key_Home}}, 1, 0, ""},
            {"Ctrl+Home", {{Qt::Key_End, ctrl}, {Qt::Key_Home, ctrl}}, 0, 0, ""},
            {"PageDown past the end", {{Qt::Key_Right}, {Qt::Key_PageDown}}, 3, 1, ""},
            {"PageUp past the start", {{Qt::Key_End, ctrl}, {Qt::Key_PageUp}}, 0, 3, ""},
            {"Shift+End",
             {{Qt::Key_Down}, {Qt::Key_Right, {}, 2}, {Qt::Key_End, shift}},
             1,
             13,
             "<b>x\xF0\x9F\x98\x80y</b>"},
            {"Shift+Down", {{Qt::Key_Right}, {Qt::Key_Down, shift}, {Qt::Key_Right, shift}}, 1, 2, "a>\n  "},
            {"Shift+Left before the anchor", {{Qt::Key_Down}, {Qt::Key_Left, shift, 2}}, 0, 2, ">\n"},
            {"Ctrl+Shift+End", {{Qt::Key_End, ctrl | shift}}, 3, 4, "<a>\n  <b>x\xF0\x9F\x98\x80y</b>\n\n</a>"},
            {"Left after Shift+End", {{Qt::Key_End, shift}, {Qt::Key_Left}}, 0, 2, ""},
        };
        for (const Case& c : cases) {
            // Without Shift this also drops the selection left by the case before, so each case
            // starts at 0:0 with nothing selected.
            QTest::keyClick(shown, Qt::Key_Home, ctrl);
            for (const Press& press : c.keys)
                for (int i = 0; i < press.times; ++i)
                    QTest::keyClick(shown, press.key, press.modifiers);
            const auto [line, column] = shown->caret();
            QVERIFY2(line == c.line && column == c.column,
                     qPrintable(QString("%1: caret at %2:%3").arg(c.what).arg(line).arg(column)));
            QGuiApplication::clipboard()->clear();
            QTest::keyClick(shown, Qt::Key_C, ctrl);
            QVERIFY2(QGuiApplication::clipboard()->text() == QString::fromUtf8(c.selected),
                     qPrintable(QString("%1: copied \"%2\"").arg(c.what, QGuiApplication::clipboard()->text())));
        }
    }

    void theCaretIsKeptInSightAndDrawnWhileTheViewHasTheFocus() {
        std::string lines = "<r>\n";
        for (int i = 1; i < 40; ++i)
            lines += i == 30 ? "<i>" + std::string(300, 'x') + "</i>\n" : i == 31 ? "\n" : "<i/>\n";
        XmlPreview preview;
        preview.resize(400, 200);
        preview.show();
        QVERIFY(preview.showFile(write("sight.xml", lines + "</r>"), quintarel::xml::Decoding::ByDeclaration));
        QTRY_VERIFY(preview.isIndexed());
        CodeView* shown = view(preview);
        // A widget has the keyboard focus only in the active window, so the window is activated
        // first and the focus waited for.
        preview.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        shown->setFocus();
        QTRY_VERIFY(shown->hasFocus());

        const int height = shown->fontMetrics().height();
        // Whole lines only; a line cut off at the bottom does not count as in sight.
        const auto inSight = static_cast<std::uint64_t>(shown->viewport()->height() / height);
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(shown, Qt::Key_Down);
        QCOMPARE(shown->firstVisibleLine(), 31 - inSight);
        QTest::keyClick(shown, Qt::Key_End);
        QCOMPARE(shown->horizontalScrollBar()->value(), shown->horizontalScrollBar()->maximum());
        QTest::keyClick(shown, Qt::Key_Home);
        QCOMPARE(shown->horizontalScrollBar()->value(), 0);
        QTest::keyClick(shown, Qt::Key_Up);
        QCOMPARE(shown->firstVisibleLine(), 31 - inSight);

        // On the empty line the caret is all that is painted in the text's colour.
        QTest::keyClick(shown, Qt::Key_Down);
        QTest::keyClick(shown, Qt::Key_Down);
        const auto caretPixels = [&] {
            const QImage image = shown->viewport()->grab().toImage();
            const int top = static_cast<int>(31 - shown->firstVisibleLine()) * height;
            int count = 0;
            for (int y = top; y < top + height; ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixelColor(x, y) == shown->palette().color(QPalette::Text);
            return count;
        };
        QVERIFY(caretPixels() > 0);
        shown->clearFocus();
        QCOMPARE(caretPixels(), 0);
    }
};

// Qt Test runs the private slots in turn. The class is declared in a source file, so its moc
// output has to be included here, after the declaration.
QTEST_MAIN(XmlPreviewTest)
#include "XmlPreviewTest.moc"
