// Times the result window on 1,000,000 rows of 5 columns: opening it after the run, a header-click
// sort, "Delete duplicates", Ctrl+C of all rows; and the table's memory against its text.
#include "Milliseconds.h"
#include "results/ResultWindow.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

#include <cstdio>
#include <fstream>

// Measures the result window end to end: it writes a file of rows, runs a query over it, hands the
// table to the window and then drives the widgets as a user would. The steps share one window and
// their order matters: the copy follows the sort, and the closing memory figures describe the
// table after the duplicates step. Steps that change the picture end with a grab, which paints at
// once and so puts the drawing inside the measured time.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const std::string path = argc > 1 ? argv[1] : "bench/out/rows.xml";
    {
        // The stream lives in its own block so that it is flushed and closed before the query
        // reads the file.
        std::ofstream out(path, std::ios::binary);
        out << "<t>";
        // Every row comes twice, so that "Delete duplicates" has half of them to remove.
        for (unsigned n = 0; n < 1000000; ++n) {
            // Rows 7 and 500007 both give i = 7, hence a = 7 and b = name55433; within one half, a
            // differs from row to row.
            const unsigned i = n % 500000;
            out << "<r a='" << i << "' b='name" << (i * 7919u) % 100003 << "'><c>Text " << i % 997
                << "</c><d>\xD0\x97\xD0\xBD\xD0\xB0\xD1\x87\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5 " << i % 13 << "</d><e>"
                << (i % 3 == 0 ? "same" : "other") << "</e></r>";
        }
        out << "</t>";
    }
    quintarel::ResultWindow window;
    window.resize(1000, 700);
    quintarel::Query query;
    query.rowExpression = "//r";
    query.columns = {{"A", "@a"}, {"B", "@b"}, {"C", "c"}, {"D", "d"}, {"E", "e"}};
    query.files = {{path, true}};
    const double run = Milliseconds([&] {
        quintarel::ResultTable table;
        const quintarel::RunReport report = quintarel::RunQuery(query, table);
        window.adopt(std::move(table), report);
    });
    auto* grid = window.findChild<QTableView*>("lvResult");
    const double open = Milliseconds([&] {
        window.show();
        window.grab();
    });
    const double sort = Milliseconds([&] {
        emit grid->horizontalHeader()->sectionClicked(2);
        window.grab();
    });
    const double copy = Milliseconds([&] {
        // sendEvent delivers the key before it returns, so the handling falls inside the measured
        // time; it takes no ownership, so the event may live on the stack.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        QApplication::sendEvent(grid, &press);
    });
    // click() runs the button's handler at once, so the answer must be set beforehand.
    quintarel::ui::MessageBoxes::setNextAnswer(QMessageBox::Ok);
    const double duplicates = Milliseconds([&] {
        window.findChild<QPushButton*>("btnDeleteDuplicates")->click();
        window.grab();
    });
    const auto& table = window.table();
    std::printf("1,000,000 rows x 5 columns (the run itself: %.0f ms)\n", run);
    std::printf("  open the window    %7.0f ms  (target 1000)\n", open);
    std::printf("  sort by a column   %7.0f ms  (target 1000)\n", sort);
    std::printf("  Ctrl+C, all rows   %7.0f ms  (target 1000)\n", copy);
    std::printf("  delete duplicates  %7.0f ms  (target 1500), %zu rows left\n", duplicates, table.rowCount());
    std::printf("  table memory       %7.1f MB for %.1f MB of text: %.2fx (target under 2x)\n",
                static_cast<double>(table.memoryBytes()) / (1 << 20),
                static_cast<double>(table.textBytes()) / (1 << 20),
                static_cast<double>(table.memoryBytes()) / static_cast<double>(table.textBytes()));
    return 0;
}
