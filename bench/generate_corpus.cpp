// Writes the benchmark corpora: one large catalog file, or many small ones, or a map extract, always
// the same bytes for the same arguments. Items carry attributes, child elements, Cyrillic and
// accented text, entity references, CDATA and mixed content, in a default namespace.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Writes XML test files whose contents come from one seeded generator. The command line picks the
// shape, then WriteCatalog or WriteMap pulls its numbers from the Random that main owns and passes
// by reference. Each draw advances that shared state, so adding, dropping or moving a draw changes
// what is written after it. Catalog items rely on the entity and the namespace prefix that
// WriteCatalog declares ahead of them.
class Random {
public:
    // The seed must not be 0: shifts and exclusive ors of 0 give 0, so every draw would be 0.
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // The result runs from 0 to limit - 1; limit must not be 0, since it is the divisor.
    std::size_t below(std::size_t limit) { return static_cast<std::size_t>(next() % limit); }

private:
    std::uint64_t state_;
};

const char* const kWords[] = {"samovar", "чайник", "café",  "crème", "brûlée", "перец", "kettle", "Zürich",
                              "ключ",    "lamp",   "naïve", "стол",  "garçon", "book",  "сахар",  "pencil"};
const char* const kCurrencies[] = {"EUR", "RUB", "USD", "GBP", "CHF"};
const char* const kTags[] = {"alpha", "beta", "gamma", "delta", "epsilon", "новинка", "скидка", "été"};

std::string Words(Random& random, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += ' ';
        text += kWords[random.below(std::size(kWords))];
    }
    return text;
}

void WriteItem(std::ofstream& out, Random& random, std::size_t number) {
    char name[32];
    // Padding to seven digits makes names sort as text in number order: item 42 becomes
    // Item0000042, and 2000000, the largest number main asks for, still fits the width.
    std::snprintf(name, sizeof name, "Item%07zu", number);
    out << "  <Item Name=\"" << name << "\" m:id=\"" << number << "\">\n";
    out << "    <Count>" << random.below(1000) << "</Count>\n";
    // The draw counts hundredths, so 12345 is written as 123.45 and 50000 as 500; the largest,
    // 999.99, fits the stream's default six significant digits.
    out << "    <Price currency=\"" << kCurrencies[random.below(std::size(kCurrencies))] << "\">"
        << random.below(100000) / 100.0 << "</Price>\n";
    switch (random.below(3)) {
    case 0:
        // The reference &co; is legal only because WriteCatalog's DOCTYPE declares the entity.
        out << "    <Title>" << Words(random, 3) << " &co;</Title>\n";
        break;
    case 1:
        out << "    <Title><![CDATA[" << Words(random, 2) << " <raw> & more]]></Title>\n";
        break;
    default:
        out << "    <Title>" << Words(random, 1) << " <b>" << Words(random, 1) << "</b> &amp; " << Words(random, 1)
            << "</Title>\n";
        break;
    }
    out << "    <Tags>";
    // The count, 1 to 3, is drawn once in the initialiser; drawn in the condition, it would change
    // on each pass.
    for (std::size_t tag = 0, count = 1 + random.below(3); tag < count; ++tag)
        out << "<Tag>" << kTags[random.below(std::size(kTags))] << "</Tag>";
    out << "</Tags>\n";
    out << "    <m:Note>" << Words(random, 2) << "</m:Note>\n";
    out << "  </Item>\n";
}

void WriteCatalog(const std::filesystem::path& path, Random& random, std::size_t first, std::size_t count) {
    // Binary mode keeps each line end a single line feed on every platform.
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE Catalog [<!ENTITY co \"Quintarel &amp; Co\">]>\n"
           "<Catalog xmlns=\"urn:bench:catalog\" xmlns:m=\"urn:bench:meta\">\n"
           "<Items>\n";
    for (std::size_t i = 0; i < count; ++i)
        WriteItem(out, random, first + i);
    out << "</Items>\n</Catalog>\n";
}

// A map extract as the public dumps write it: most facts in attributes, nodes with and without
// tags, then ways listing the nodes they pass through.
void WriteMap(const std::filesystem::path& path, Random& random, std::size_t nodes, std::size_t ways) {
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\">\n";
    const char* const kAmenities[] = {"cafe", "bench", "school", "pharmacy"};
    char line[512];
    for (std::size_t i = 0; i < nodes; ++i) {
        // Days stop at 28 so that the date exists in every month. Latitude is drawn in steps of
        // 1e-7 degree: 1234567890 gives 123.456789 - 90 = 33.456789, within -90 up to just under
        // 90.
        std::snprintf(line, sizeof line,
                      " <node id=\"%zu\" visible=\"true\" version=\"%zu\" changeset=\"%zu\" "
                      "timestamp=\"2020-%02zu-%02zuT10:00:00Z\" user=\"user%zu\" uid=\"%zu\" lat=\"%.7f\" "
                      "lon=\"%.7f\"",
                      1000 + i, 1 + random.below(9), random.below(100000000), 1 + random.below(12),
                      1 + random.below(28), random.below(5000), random.below(1000000),
                      static_cast<double>(random.below(1800000000)) / 1e7 - 90,
                      static_cast<double>(random.below(3600000000)) / 1e7 - 180);
        out << line;
        if (random.below(10) >= 3) {
            out << "/>\n";
            continue;
        }
        out << ">\n";
        if (random.below(2) == 0)
            out << "  <tag k=\"amenity\" v=\"" << kAmenities[random.below(std::size(kAmenities))] << "\"/>\n";
        out << "  <tag k=\"name\" v=\"Place " << i << "\"/>\n  <tag k=\"source\" v=\"survey\"/>\n </node>\n";
    }
    for (std::size_t i = 0; i < ways; ++i) {
        out << " <way id=\"" << i << "\" visible=\"true\" version=\"2\" changeset=\"5\" user=\"u\" uid=\"3\">\n";
        // Node ids start at 1000 and run without gaps, so each reference names a node written
        // above; nodes must not be 0 here. A way lists 2 to 8 of them, possibly with repeats.
        for (std::size_t node = 0, count = 2 + random.below(7); node < count; ++node)
            out << "  <nd ref=\"" << 1000 + random.below(nodes) << "\"/>\n";
        out << "  <tag k=\"highway\" v=\"residential\"/>\n </way>\n";
    }
    out << "</osm>\n";
}

} // namespace

int main(int argc, char** argv) {
    const std::string kind = argc == 3 ? argv[1] : "";
    if (kind != "big" && kind != "huge" && kind != "many" && kind != "map") {
        std::fprintf(stderr, "usage: %s big FILE | huge FILE | many FOLDER | map FILE\n", argv[0]);
        return 2;
    }
    Random random(0x5157A7E1ULL);
    // About 60 MB.
    if (kind == "map") {
        WriteMap(argv[2], random, 250000, 50000);
        return 0;
    }
    // About 100 MB and 500 MB.
    if (kind == "big" || kind == "huge") {
        WriteCatalog(argv[2], random, 1, kind == "big" ? 400000 : 2000000);
        return 0;
    }
    // An ofstream creates no folders, so the target must exist before the loop.
    std::filesystem::create_directories(argv[2]);
    for (std::size_t file = 0; file < 2000; ++file) {
        char name[32];
        std::snprintf(name, sizeof name, "part%04zu.xml", file);
        // Item numbers run on across files: file 0 holds 1 to 80, file 1 holds 81 to 160, and the
        // last ends at 160000.
        WriteCatalog(std::filesystem::path(argv[2]) / name, random, file * 80 + 1, 80);
    }
    return 0;
}
