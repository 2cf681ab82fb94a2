// Times how long showing a file in the preview blocks the window: the call itself and the first
// paint that follows it.
#include "sources/XmlPreview.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    quintarel::XmlPreview preview;
    preview.resize(800, 300);
    preview.show();
    QElapsedTimer timer;
    timer.start();
    preview.showFile(QString::fromLocal8Bit(argv[1]), quintarel::xml::Decoding::ByDeclaration);
    const qint64 call = timer.elapsed();
    preview.grab();
    std::printf("preview blocked the window for %lld ms (call %lld ms, first paint %lld ms)\n",
                static_cast<long long>(timer.elapsed()), static_cast<long long>(call),
                static_cast<long long>(timer.elapsed() - call));
    return 0;
}
