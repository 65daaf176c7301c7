// setrecords: the product records of a built i686 installer.
//
//   setrecords product [--brand N] [--product N] [--name NAME]
//       Looks the product up in the installer's brand table and prints
//       "PRODUCT<TAB>NAME<TAB>COMPANY FOLDER" (UTF-8). --name picks the
//       product by its name; with --product too, both must agree. Without
//       either, the product is 11 (1 in a row of one product).
//   setrecords picture FILE
//       Checks that FILE can be the finish picture.
//   setrecords write STUB OUTPUT --archive ZIP --finish-picture JPEG
//                    --brand N --product N --time SECONDS
//                    [--version X.Y.Z.W] [--publisher NAME]
//                    [--original-filename NAME] [--icon FILE.ico]
//                    [--uninstaller EXE | --no-uninstaller]
//       Writes OUTPUT: the installer STUB with these records in place of its
//       own, its link time stamp set to SECONDS (see installer_image.h). The
//       identity is the version (default 1.0.0.0) and the publisher (default
//       empty: the installer then names the company folder); the uninstaller
//       is the stub's own unless another or none is given. The version
//       resource is written for the product (see resources.h; the original
//       file name defaults to OUTPUT's), and the icon replaced when given.
//   setrecords resources INSTALLER [--version X.Y.Z.W] [--publisher NAME]
//                        [--original-filename NAME] [--icon FILE.ico]
//       The same version resource and icon for the installer's own records,
//       in place: run after align.
//   setrecords read INSTALLER [--archive ZIP] [--finish-picture JPEG]
//                  [--uninstaller EXE]
//       Prints the brand and product numbers and the records' sizes, and
//       saves the archive, the picture and the uninstaller where asked.
//   setrecords align INSTALLER
//       Writes the installer's own records again in place, large ones at a
//       page of the file (see installer_image.h): run after the link.
//
// A refusal prints "setrecords: SUBJECT: PROBLEM" and exits with 1, leaving
// no OUTPUT behind. The brand table is the installer's own (app/install_rules).
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/install_rules.h"
#include "runtime/text.h"
#include "tools/setrecords/finish_picture.h"
#include "tools/setrecords/installer_image.h"

namespace {

using Bytes = std::vector<unsigned char>;

std::string g_output;  // removed again when the run fails

[[noreturn]] void fail(const std::string& subject, const std::string& problem) {
    std::fprintf(stderr, "setrecords: %s: %s\n", subject.c_str(), problem.c_str());
    if (!g_output.empty()) std::remove(g_output.c_str());
    std::exit(1);
}

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: setrecords product [--brand N] [--product N] [--name NAME]\n"
                 "       setrecords picture FILE\n"
                 "       setrecords write STUB OUTPUT --archive ZIP --finish-picture JPEG "
                 "--brand N --product N --time SECONDS\n"
                 "                        [--version X.Y.Z.W] [--publisher NAME] [--original-filename NAME]\n"
                 "                        [--icon FILE.ico] [--uninstaller EXE | --no-uninstaller]\n"
                 "       setrecords read INSTALLER [--archive ZIP] [--finish-picture JPEG] [--uninstaller EXE]\n"
                 "       setrecords align INSTALLER\n"
                 "       setrecords resources INSTALLER [--version X.Y.Z.W] [--publisher NAME] "
                 "[--original-filename NAME] [--icon FILE.ico]\n");
    std::exit(2);
}

Bytes readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path, "cannot be read");
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) fail(path, "cannot be read");
    return bytes;
}

void writeAll(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) fail(path, "cannot be written");
}

std::string gbkToUtf8(const char* gbk) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) fail("iconv", "no GBK to UTF-8 conversion");
    std::string in = gbk ? gbk : "";
    std::string out(in.size() * 2 + 4, '\0');
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1)) fail("brand table", "a name that is not GBK");
    out.resize(out.size() - dstLeft);
    return out;
}

int32_t number(const std::string& option, const char* text) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < -2147483647L || value > 2147483647L) fail(option, "needs a number");
    return static_cast<int32_t>(value);
}

std::string rowNumbers() {
    std::string list;
    for (int32_t n = 0; n < 100; ++n) {
        if (findBrandRow(n)) list += (list.empty() ? "" : ", ") + std::to_string(n);
    }
    return list;
}

struct Product {
    int32_t number;
    std::string name;
    std::string companyFolder;  // without its trailing backslash
};

// The product of a brand row, chosen by number, by name or both (0 and ""
// when not given), as the installer will look it up.
Product selectProduct(int32_t brand, int32_t chosen, const std::string& name) {
    const BrandRow* row = findBrandRow(brand);
    if (!row) fail("--brand " + std::to_string(brand), "no such brand row; the rows are " + rowNumbers());
    TextArray names = splitText(row->productList, "|");
    std::vector<std::string> products;
    for (int32_t i = 1; i <= names.count(); ++i) products.push_back(gbkToUtf8(names.at(i)));
    std::string listed;
    for (size_t i = 0; i < products.size(); ++i) {
        listed += (i ? ", " : "") + std::to_string(i + 1) + " " + products[i];
    }
    const std::string rowName = "brand row " + std::to_string(brand);
    const int32_t count = static_cast<int32_t>(products.size());
    if (chosen && (chosen < 1 || chosen > count)) {
        fail("--product " + std::to_string(chosen),
             rowName + " has products 1 to " + std::to_string(count) + ": " + listed);
    }
    int32_t number = chosen;
    if (!name.empty()) {
        auto found = std::find(products.begin(), products.end(), name);
        if (found == products.end()) fail("--name " + name, rowName + " has no such product; it has " + listed);
        number = static_cast<int32_t>(found - products.begin()) + 1;
        if (chosen && chosen != number) {
            fail("--product " + std::to_string(chosen),
                 "is " + products[chosen - 1] + " in " + rowName + ", not " + name);
        }
    } else if (!number) {
        number = count >= 11 ? 11 : count == 1 ? 1 : 0;
        if (!number) fail(rowName, "give the product with --product or --name; it has " + listed);
    }
    if (products[number - 1].empty()) {
        fail("--product " + std::to_string(number), "has an empty name in " + rowName);
    }
    std::string folder = gbkToUtf8(row->companyFolder);
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return {number, products[number - 1], folder};
}

void checkPicture(const std::string& path, const Bytes& jpeg) {
    std::string problem = finishPictureProblem(jpeg);
    if (!problem.empty()) fail(path, problem);
}

// Options of the form --name VALUE after the positional arguments, each at
// most once.
std::map<std::string, std::string> options(int argc, char** argv, int from,
                                           std::initializer_list<const char*> known) {
    std::map<std::string, std::string> found;
    for (int i = from; i < argc; i += 2) {
        std::string key = argv[i];
        bool isKnown = std::any_of(known.begin(), known.end(), [&](const char* k) { return key == k; });
        if (!isKnown || i + 1 >= argc || !found.emplace(key, argv[i + 1]).second) usage();
    }
    return found;
}

int productCommand(int argc, char** argv) {
    auto o = options(argc, argv, 2, {"--brand", "--product", "--name"});
    int32_t brand = o.count("--brand") ? number("--brand", o["--brand"].c_str()) : 0;
    int32_t chosen = o.count("--product") ? number("--product", o["--product"].c_str()) : 0;
    if (o.count("--product") && chosen < 1) fail("--product " + o["--product"], "product numbers start at 1");
    Product p = selectProduct(brand, chosen, o.count("--name") ? o["--name"] : "");
    std::printf("%d\t%s\t%s\n", static_cast<int>(p.number), p.name.c_str(), p.companyFolder.c_str());
    return 0;
}

// The version resource of `product` and, when --icon is given, its icon.
void setProductResources(std::vector<Resource>& resources, const Product& product,
                         std::map<std::string, std::string>& o, const std::string& defaultFilename) {
    VersionFacts facts;
    facts.productName = product.name;
    facts.publisher = o.count("--publisher") && !o["--publisher"].empty() ? o["--publisher"] : product.companyFolder;
    facts.version = o.count("--version") ? o["--version"] : "1.0.0.0";
    facts.originalFilename = o.count("--original-filename") ? o["--original-filename"] : defaultFilename;
    std::string problem = setVersionResource(resources, facts);
    if (!problem.empty()) fail("--version " + facts.version, problem);
    if (o.count("--icon")) {
        problem = setIconResource(resources, readAll(o["--icon"]));
        if (!problem.empty()) fail(o["--icon"], problem);
    }
}

int resourcesCommand(int argc, char** argv) {
    if (argc < 3) usage();
    const std::string installer = argv[2];
    auto o = options(argc, argv, 3, {"--version", "--publisher", "--original-filename", "--icon"});
    Bytes image = readAll(installer);
    ProductRecords records;
    std::vector<Resource> resources;
    std::string problem = readRecords(image, records);
    if (problem.empty()) problem = readResources(image, resources);
    if (!problem.empty()) fail(installer, problem);
    const Product product = selectProduct(records.brandNumber, records.productNumber, "");
    const std::string base =
        installer.substr(installer.find_last_of('/') == std::string::npos ? 0 : installer.find_last_of('/') + 1);
    setProductResources(resources, product, o, base);
    problem = writeResources(image, resources);
    if (!problem.empty()) fail(installer, problem);
    writeAll(installer, image);
    return 0;
}

int writeCommand(int argc, char** argv) {
    if (argc < 4) usage();
    const std::string stub = argv[2], output = argv[3];
    const bool noUninstaller = std::string(argv[argc - 1]) == "--no-uninstaller";
    if (noUninstaller) --argc;
    auto o = options(argc, argv, 4, {"--archive", "--finish-picture", "--brand", "--product", "--time",
                                     "--version", "--publisher", "--uninstaller", "--original-filename", "--icon"});
    for (const char* required : {"--archive", "--finish-picture", "--brand", "--product", "--time"})
        if (!o.count(required)) usage();
    if (noUninstaller && o.count("--uninstaller")) usage();
    ProductRecords records;
    records.brandNumber = number("--brand", o["--brand"].c_str());
    records.productNumber = number("--product", o["--product"].c_str());
    const Product product = selectProduct(records.brandNumber, records.productNumber, "");
    int64_t seconds = std::strtoll(o["--time"].c_str(), nullptr, 10);
    if (seconds < 0 || seconds > 0xFFFFFFFFLL) fail("--time", "needs a Unix time of 32 bits");
    records.finishPicture = readAll(o["--finish-picture"]);
    checkPicture(o["--finish-picture"], records.finishPicture);
    records.archive = readAll(o["--archive"]);
    Bytes image = readAll(stub);
    ProductRecords own;
    std::string problem = readRecords(image, own);
    if (!problem.empty()) fail(stub, problem);
    std::vector<Resource> resources;
    problem = readResources(image, resources);
    if (!problem.empty()) fail(stub, problem);
    const std::string base = output.substr(output.find_last_of('/') == std::string::npos ? 0 : output.find_last_of('/') + 1);
    setProductResources(resources, product, o, base);
    if (o.count("--uninstaller")) {
        records.uninstaller = readAll(o["--uninstaller"]);
        if (records.uninstaller.size() < 2 || records.uninstaller[0] != 'M' || records.uninstaller[1] != 'Z')
            fail(o["--uninstaller"], "not a Windows program");
    } else if (!noUninstaller) {
        records.uninstaller = own.uninstaller;
    }
    const std::string identity = (o.count("--version") ? o["--version"] : "1.0.0.0") + "\n" + o["--publisher"];
    records.identity.assign(identity.begin(), identity.end());
    problem = writeRecords(image, records, static_cast<uint32_t>(seconds));
    if (problem.empty()) problem = writeResources(image, resources);
    if (!problem.empty()) fail(stub, problem);
    g_output = output;
    writeAll(output, image);
    return 0;
}

int readCommand(int argc, char** argv) {
    if (argc < 3) usage();
    const std::string installer = argv[2];
    auto o = options(argc, argv, 3, {"--archive", "--finish-picture", "--uninstaller"});
    ProductRecords records;
    std::string problem = readRecords(readAll(installer), records);
    if (!problem.empty()) fail(installer, problem);
    std::printf("brand %d, product %d, finish picture %zu bytes, uninstaller %zu bytes, archive %zu bytes\n",
                static_cast<int>(records.brandNumber), static_cast<int>(records.productNumber),
                records.finishPicture.size(), records.uninstaller.size(), records.archive.size());
    std::string identity(records.identity.begin(), records.identity.end());
    const size_t newline = identity.find('\n');
    std::printf("version %s, publisher %s\n", identity.substr(0, newline).c_str(),
                newline == std::string::npos ? "" : identity.substr(newline + 1).c_str());
    if (o.count("--archive")) writeAll(o["--archive"], records.archive);
    if (o.count("--uninstaller")) {
        if (records.uninstaller.empty()) fail(installer, "carries no uninstaller");
        writeAll(o["--uninstaller"], records.uninstaller);
    }
    if (o.count("--finish-picture")) writeAll(o["--finish-picture"], records.finishPicture);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) usage();
    const std::string command = argv[1];
    if (command == "product") return productCommand(argc, argv);
    if (command == "picture" && argc == 3) {
        checkPicture(argv[2], readAll(argv[2]));
        return 0;
    }
    if (command == "write") return writeCommand(argc, argv);
    if (command == "read") return readCommand(argc, argv);
    if (command == "resources") return resourcesCommand(argc, argv);
    if (command == "align" && argc == 3) {
        Bytes image = readAll(argv[2]);
        std::string problem = alignRecords(image);
        if (!problem.empty()) fail(argv[2], problem);
        writeAll(argv[2], image);
        return 0;
    }
    usage();
}
