// Times the result window's filter on 1,000,000 rows of 5 columns: the first keystroke (which folds
// the cells once) and the keystrokes after it, each until the grid is drawn again (medians).
#include "Milliseconds.h"
#include "results/ResultWindow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

quintarel::ResultTable MillionRows() {
    quintarel::ResultTable table;
    table.setColumns({"A", "B", "C", "D", "E"});
    for (unsigned i = 0; i < 1000000; ++i) {
        const std::string cells[] = {
            std::to_string(i), "name" + std::to_string((i * 7919u) % 100003), "Text " + std::to_string(i % 997),
            "\xD0\x97\xD0\xBD\xD0\xB0\xD1\x87\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5 " + std::to_string(i % 13),
            i % 3 == 0 ? "same" : "Other"};
        table.appendRow([&](std::size_t column, std::string& text) {
            text += cells[column];
            return true;
        });
    }
    table.compact();
    return table;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    quintarel::ResultWindow window;
    window.resize(1000, 700);
    window.adopt(MillionRows(), {});
    window.show();
    window.grab();
    auto* filter = window.findChild<QLineEdit*>("edtFilter");
    auto type = [&](const QString& text) {
        return Milliseconds([&] {
            filter->setText(text);
            window.grab();
        });
    };
    const double first = type("n");
    // A user typing on: each keystroke narrows, a clear widens again; rare and common texts alike.
    const QStringList keystrokes = {"na", "nam", "name1", "name12", "", "o", "ot", "oth", "\xD0\xB7\xD0\xBD", "77"};
    std::vector<double> samples;
    for (int round = 0; round < 3; ++round)
        for (const QString& text : keystrokes)
            samples.push_back(type(text));
    std::printf("1,000,000 rows x 5 columns\n");
    std::printf("  first keystroke (folds the cells)  %7.0f ms\n", first);
    std::printf("  later keystrokes, median           %7.0f ms  (target 300), slowest %.0f ms\n", Median(samples),
                *std::max_element(samples.begin(), samples.end()));
    std::printf("  shown for \"77\": %s\n", qPrintable(window.findChild<QLabel*>("lblTotal")->text()));
    return 0;
}
