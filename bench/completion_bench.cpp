// Times one refill of the completion list with 50,000 names, as every key release does while the
// list is open: the filter over the names and the list view taking the new entries.
#include "authoring/Completion.h"
#include "authoring/CompletionModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>

#include <algorithm>
#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    std::vector<std::string> names;
    const char* stems[] = {"Item", "item", "Count", "Price", "Title", "\xD0\x98\xD0\xBC\xD1\x8F", "Tag", "Note"};
    for (int i = 0; i < 50000; ++i)
        names.push_back(std::string(stems[i % 8]) + std::to_string(i));
    std::sort(names.begin(), names.end());
    const auto source = std::make_shared<const quintarel::CompletionSource>(std::move(names));
    quintarel::CompletionModel model;
    QListView list;
    list.setModel(&model);
    list.setUniformItemSizes(true); // as the completion list has it
    list.resize(200, 200);
    list.show();

    for (const char* prefix : {"", "it", "ITEM1", "\xD0\xB8\xD0\xBC", "zz"}) {
        std::vector<double> samples;
        std::size_t matches = 0;
        for (int run = 0; run < 50; ++run) {
            QElapsedTimer timer;
            timer.start();
            auto found = source->filter(prefix);
            matches = found.size();
            model.fill(source, std::move(found));
            list.setCurrentIndex(model.index(0));
            QApplication::processEvents();
            samples.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        std::sort(samples.begin(), samples.end());
        std::printf("refill for \"%s\" (%zu of 50000 names): median %.2f ms, worst %.2f ms\n", prefix, matches,
                    samples[samples.size() / 2], samples.back());
    }
    return 0;
}
