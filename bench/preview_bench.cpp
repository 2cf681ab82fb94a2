// Times the preview of a big file: how long showing it blocks the window (the call and the first
// paint), how long counting its lines takes while the view jumps about and paints, the longest the
// window's event loop had to wait meanwhile, and the peak memory. With --write MEGABYTES it first
// writes such a file: catalog items, one line of 100 MB in the middle among them.
#include "sources/CodeView.h"
#include "sources/XmlPreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <time.h>

namespace {

void WriteFile(const char* path, std::uint64_t megabytes) {
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Catalog>\n";
    const std::uint64_t size = megabytes << 20;
    bool longLineWritten = false;
    for (std::uint64_t item = 1; static_cast<std::uint64_t>(out.tellp()) < size - 64; ++item) {
        out << "  <Item n=\"" << item << "\" type=\"a\"><Count>" << item % 1000
            << "</Count><Title>чайник café</Title></Item>\n";
        if (!longLineWritten && static_cast<std::uint64_t>(out.tellp()) > size / 2) {
            const std::string words(1 << 20, 'w');
            out << "  <Long text=\"";
            for (int i = 0; i < 100; ++i)
                out << words;
            out << "\"/>\n";
            longLineWritten = true;
        }
    }
    out << "</Catalog>\n";
}

// This thread's CPU time: on a busy machine a wall-clock figure also counts waiting for a core.
qint64 ThreadCpuMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--write") {
        WriteFile(argv[3], std::stoull(argv[2]));
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE | --write MEGABYTES FILE\n", argv[0]);
        return 2;
    }
    quintarel::XmlPreview preview;
    preview.resize(800, 300);
    preview.show();
    auto* view = preview.findChild<quintarel::CodeView*>("memPreview");
    const long baseline = PeakKilobytes();

    QElapsedTimer clock;
    clock.start();
    if (!preview.showFile(QString::fromLocal8Bit(argv[1]), quintarel::xml::Decoding::ByDeclaration)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    const qint64 call = clock.elapsed();
    view->viewport()->grab();
    const qint64 firstPaint = clock.elapsed();

    // While the lines are counted, jump to random lines and paint there; the ticks also show how
    // long the event loop went without turning.
    std::mt19937_64 random(1);
    qint64 longestStall = 0;
    qint64 longestPaint = 0;
    qint64 longestPaintCpu = 0;
    qint64 lastTick = clock.elapsed();
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestStall = std::max(longestStall, now - lastTick - ticks.interval());
        view->goToLine(random() % std::max<std::uint64_t>(view->lineCount(), 1));
        view->horizontalScrollBar()->setValue(static_cast<int>(random() % 2) * view->horizontalScrollBar()->maximum());
        QElapsedTimer paint;
        paint.start();
        const qint64 cpu = ThreadCpuMicroseconds();
        view->viewport()->grab();
        longestPaint = std::max(longestPaint, paint.elapsed());
        longestPaintCpu = std::max(longestPaintCpu, ThreadCpuMicroseconds() - cpu);
        lastTick = clock.elapsed();
    });
    ticks.start();
    QEventLoop loop;
    QObject::connect(&preview, &quintarel::XmlPreview::indexed, &loop, &QEventLoop::quit);
    if (!preview.isIndexed())
        loop.exec();
    const qint64 counted = clock.elapsed();
    ticks.stop();

    QElapsedTimer last;
    last.start();
    view->goToLine(view->lineCount() - 1);
    view->viewport()->grab();
    std::printf("time to first paint    %6lld ms (the call %lld ms)\n", static_cast<long long>(firstPaint),
                static_cast<long long>(call));
    std::printf("all %llu lines counted %6lld ms; the last line painted in %lld ms\n",
                static_cast<unsigned long long>(view->lineCount()), static_cast<long long>(counted),
                static_cast<long long>(last.elapsed()));
    std::printf("meanwhile: longest paint at a random line %lld ms (%.1f ms of CPU), longest wait of the event "
                "loop %lld ms\n",
                static_cast<long long>(longestPaint), longestPaintCpu / 1000.0, static_cast<long long>(longestStall));
    std::printf("peak memory            %6.1f MB (%.1f MB before the file was shown)\n", PeakKilobytes() / 1024.0,
                baseline / 1024.0);
    return 0;
}
