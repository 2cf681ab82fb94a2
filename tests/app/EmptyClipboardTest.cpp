/*
 * Gives the clipboard a QMimeData without formats before each test, once the windows are open, and
 * then pastes into the expression editor, the column dialog's fields and the preview. The texts
 * must stay as they were, and the editor must still take real text afterwards.
 */
#include "app/WindowFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabWidget>

// Ctrl+V everywhere text can go while nothing owns the clipboard, as in a fresh X session: X then
// hands over clipboard data without any format.
class EmptyClipboardTest : public QObject, public quintarel::test::WindowFixture {
    Q_OBJECT

private:
    static void paste(QWidget* target) {
        target->setFocus();
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    }

private slots:
    void init() {
        openWindows();
        // The clipboard takes ownership of the object, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(new QMimeData);
    }
    void cleanup() { closeWindows(); }

    void theExpressionEditorPastesNothing() {
        find<QTabWidget>("PageControl")->setCurrentIndex(1);
        auto* editor = find<QPlainTextEdit>("memXPath");
        editor->setPlainText("//a");
        // setPlainText leaves the cursor at the start; at the end, the later paste of "[1]" gives
        // "//a[1]" and not "[1]//a".
        editor->moveCursor(QTextCursor::End);
        paste(editor);
        QCOMPARE(editor->toPlainText(), QString("//a"));
        editor->paste(); // the context menu's way
        QCOMPARE(editor->toPlainText(), QString("//a"));

        // Text, once there, is pasted as before.
        QGuiApplication::clipboard()->setText("[1]");
        paste(editor);
        QCOMPARE(editor->toPlainText(), QString("//a[1]"));
    }

    void theColumnDialogPastesNothing() {
        QWidget* dialog = windows_->columnDialog.get();
        find<QTabWidget>("PageControl")->setCurrentIndex(2);
        // The first lambda runs while the dialog is open, the second opens it. A failing check
        // inside leaves only its lambda, not the test.
        QVERIFY(WhileModal(
            windows_->columnDialog.get(),
            [&] {
                for (const char* name : {"edtName", "edtXPath"}) {
                    auto* field = dialog->findChild<QLineEdit*>(name);
                    paste(field);
                    QVERIFY2(field->text().isEmpty(), name);
                }
            },
            [&] { action("AAddColumn")->trigger(); }));
    }

    void theClipboardSourceAndThePreviewTakeNothing() {
        choose(find<QRadioButton>("rbClipboard"));
        // The label is polled, as it need not change at once. The source is then Temp.xml in the
        // test's folder, which must hold no bytes.
        QTRY_VERIFY(find<QLabel>("lblFile")->text().contains("Temp.xml"));
        QCOMPARE(folder_->read("Temp.xml"), std::string());
        paste(find<QWidget>("xmlPreview"));
        // The paste into the preview must not bring up a message box either.
        QVERIFY(!quintarel::ui::MessageBoxes::takeLastShown());
    }
};

// QTEST_MAIN supplies main with a QApplication; the moc include is needed because the Q_OBJECT
// class is declared in a .cpp.
QTEST_MAIN(EmptyClipboardTest)
#include "EmptyClipboardTest.moc"
