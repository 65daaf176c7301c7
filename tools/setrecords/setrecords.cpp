// setrecords: the product records of a built i686 installer.
//
//   setrecords [--as NAME] COMMAND ...
//       NAME stands first in every message instead of "setrecords" (the
//       packing command passes its own name).
//   setrecords product [--brand N] [--product N] [--name NAME]
//       Looks the product up in the installer's brand table and prints
//       "PRODUCT<TAB>NAME<TAB>COMPANY FOLDER" (UTF-8). --name picks the
//       product by its name; with --product too, both must agree. Without
//       either, the product is 11 (1 in a row of one product).
//   setrecords brands
//       Prints the brand table: each row's number, company folder and
//       products (UTF-8).
//   setrecords picture FILE [logo|start-picture|start-hot-picture|finish-picture]
//       Checks that FILE can be that picture (default the finish picture):
//       the installer shows it (tools/picture), at the size it is shown.
//   setrecords title TEXT [OUTPUT]
//       Checks that TEXT (UTF-8) can be the window title, and writes it as the
//       installer holds it (GBK and a zero byte) to OUTPUT when given.
//   setrecords time SECONDS
//       Checks that SECONDS can be the packing time (tools/shared/pack_time.h).
//   setrecords write STUB OUTPUT --archive ZIP --brand N --product N --time SECONDS
//                    [--title TEXT] [--logo JPEG] [--start-picture JPEG]
//                    [--start-hot-picture JPEG] [--finish-picture JPEG]
//                    [--version X.Y.Z.W] [--publisher NAME]
//                    [--original-filename NAME] [--icon FILE.ico]
//                    [--uninstaller EXE | --no-uninstaller]
//       Writes OUTPUT: the installer STUB with these records in place of its
//       own (a title or picture not given stays the stub's), its link time
//       stamp set to SECONDS (see installer_image.h). The identity is the
//       version (default 1.0.0.0) and the publisher (default empty: the
//       installer then names the company folder); the uninstaller is the
//       stub's own unless another or none is given. The version resource is
//       written for the product (see resources.h; the original file name
//       defaults to OUTPUT's), and the icon replaced when given.
//   setrecords read INSTALLER [--archive ZIP] [--logo JPEG] [--start-picture JPEG]
//                    [--start-hot-picture JPEG] [--finish-picture JPEG]
//                    [--uninstaller EXE]
//       Prints the brand and product numbers, the title, the records' sizes
//       and the identity, and saves the archive, the pictures and the
//       uninstaller where asked.
//   setrecords align INSTALLER
//       Writes the installer's own records again in place, large ones at a
//       page of the file (see installer_image.h): run after the link.
//   setrecords resources INSTALLER [--version X.Y.Z.W] [--publisher NAME]
//                        [--original-filename NAME] [--icon FILE.ico]
//       The same version resource and icon for the installer's own records,
//       in place: run after align.
//
// A refusal prints "setrecords: SUBJECT: PROBLEM" and exits with 1, leaving
// no OUTPUT behind. The brand table is the installer's own (app/install_rules).
// The product archive is copied through a small buffer, never held whole in
// memory (installer_image.h).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/install_rules.h"
#include "runtime/iconv_text.h"
#include "runtime/text.h"
#include "tools/picture/picture_rule.h"
#include "tools/setrecords/installer_image.h"
#include "tools/shared/pack_time.h"

namespace {

using Bytes = std::vector<unsigned char>;

std::string g_output;  // removed again when the run fails
const char* g_name = "setrecords";  // what messages start with

[[noreturn]] void fail(const std::string& subject, const std::string& problem) {
    std::fprintf(stderr, "%s: %s: %s\n", g_name, subject.c_str(), problem.c_str());
    if (!g_output.empty()) std::remove(g_output.c_str());
    std::exit(1);
}

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: setrecords [--as NAME] COMMAND ...\n"
                 "       setrecords product [--brand N] [--product N] [--name NAME]\n"
                 "       setrecords brands\n"
                 "       setrecords picture FILE [logo|start-picture|start-hot-picture|finish-picture]\n"
                 "       setrecords title TEXT [OUTPUT]\n"
                 "       setrecords time SECONDS\n"
                 "       setrecords write STUB OUTPUT --archive ZIP --brand N --product N --time SECONDS "
                 "[--title TEXT] [--logo JPEG] [--start-picture JPEG] [--start-hot-picture JPEG] "
                 "[--finish-picture JPEG] [--version X.Y.Z.W] [--publisher NAME] [--original-filename NAME] "
                 "[--icon FILE.ico] [--uninstaller EXE | --no-uninstaller]\n"
                 "       setrecords read INSTALLER [--archive ZIP] [--logo JPEG] [--start-picture JPEG] "
                 "[--start-hot-picture JPEG] [--finish-picture JPEG] [--uninstaller EXE]\n"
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

// The file `path`, open for reading (binary); ends the run when it cannot be.
std::FILE* openRead(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) fail(path, "cannot be read");
    return file;
}

// Reads the installer `path` up to its archive, which *file is left open on.
InstallerImage readImage(const std::string& path, std::FILE** file) {
    *file = openRead(path);
    InstallerImage image;
    std::string problem = readInstaller(*file, &image);
    if (!problem.empty()) fail(path, problem);
    return image;
}

// Writes OUTPUT: `stub` with `records`, the archive's bytes read from
// `archive` (at its current position).
void writeImage(const std::string& stubPath, const InstallerImage& stub, const ProductRecords& records,
                std::FILE* archive, const std::string& archivePath, const std::vector<Resource>& resources,
                uint32_t timeStamp, const std::string& output) {
    g_output = output;
    std::FILE* out = std::fopen(output.c_str(), "wb");
    if (!out) fail(output, "cannot be written");
    std::string problem = writeInstaller(stub, records, archive, resources, timeStamp, out);
    if (!problem.empty()) {
        std::fclose(out);
        fail(stubPath, problem);
    }
    if (std::ferror(archive)) fail(archivePath, "cannot be read");
    if (std::ferror(out) | std::fclose(out)) fail(output, "cannot be written");
}

void writeAll(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) fail(path, "cannot be written");
}

std::string gbkToUtf8(const char* gbk) {
    std::string utf8;
    if (gbk && !convertCharset("UTF-8", "GBK", gbk, std::strlen(gbk), &utf8)) {
        fail("brand table", "a name that is not GBK");
    }
    return utf8;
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

// The pictures a packager may give, by their option: the size the window
// shows each at (none for the logo, which is stretched to its box).
struct PictureRole {
    RecordSet set;
    const char* option;
    PictureSize size;
};
const PictureRole kPictureRoles[] = {
    {LogoSet, "--logo", {0, 0}},
    {StartSet, "--start-picture", {220, 80}},
    {StartHotSet, "--start-hot-picture", {220, 80}},
    {FinishSet, "--finish-picture", {220, 80}},
};

void checkPicture(const PictureRole& role, const std::string& path, const Bytes& jpeg) {
    PictureSize size;
    std::string problem = pictureProblem(jpeg.data(), jpeg.size(), &size);
    if (problem.empty() && role.size.width) problem = sizeProblem(size, role.size, kRecordSetNames[role.set]);
    if (!problem.empty()) fail(path, "the installer cannot show this picture: " + problem);
}

// The window title as the installer holds it: GBK, then a zero byte.
Bytes titleRecord(const std::string& utf8) {
    constexpr size_t kLongest = 259;  // GBK bytes
    const std::string subject = "--title " + utf8;
    if (utf8.empty()) fail("--title", "the window title is empty");
    for (unsigned char c : utf8) {
        if (c < 0x20 || c == 0x7F) fail(subject, "the window title holds a control character");
    }
    std::string gbk;
    if (!convertCharset("GBK", "UTF-8", utf8.data(), utf8.size(), &gbk)) {
        fail(subject, "the window title has a character that GBK cannot hold");
    }
    if (gbk.size() > kLongest) {
        fail(subject, "the window title takes " + std::to_string(gbk.size()) + " bytes in GBK; at most " +
                          std::to_string(kLongest));
    }
    Bytes record(gbk.begin(), gbk.end());
    record.push_back(0);
    return record;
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

int brandsCommand() {
    for (int32_t n = 0; n < 100; ++n) {
        const BrandRow* row = findBrandRow(n);
        if (!row) continue;
        std::string folder = gbkToUtf8(row->companyFolder);
        if (!folder.empty() && folder.back() == '\\') folder.pop_back();
        std::printf("brand %d: %s\n", static_cast<int>(n), folder.c_str());
        TextArray names = splitText(row->productList, "|");
        for (int32_t i = 1; i <= names.count(); ++i) {
            std::printf("  %2d %s\n", static_cast<int>(i), gbkToUtf8(names.at(i)).c_str());
        }
    }
    return 0;
}

const PictureRole* roleOf(const std::string& option) {
    for (const PictureRole& role : kPictureRoles) {
        if (option == role.option) return &role;
    }
    return nullptr;
}

// The program's resources as read from `path` (open as `file`).
std::vector<Resource> resourcesOf(const std::string& path, std::FILE* file, const InstallerImage& image) {
    std::vector<Resource> resources;
    std::string problem = readResources(file, image, resources);
    if (!problem.empty()) fail(path, problem);
    return resources;
}

// The last part of a path.
std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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

// Writes the installer `path` again in place with its own records and
// `resources`, through a new file beside it that then takes its name.
void rewriteInPlace(const std::string& path, std::FILE* file, const InstallerImage& image,
                    const std::vector<Resource>& resources) {
    if (std::fseek(file, static_cast<long>(image.archiveAt), SEEK_SET) != 0) fail(path, "cannot be read");
    const std::string rewritten = path + ".rewritten";
    writeImage(path, image, image.records, file, path, resources, linkTimeStamp(image), rewritten);
    std::fclose(file);
    if (std::rename(rewritten.c_str(), path.c_str()) != 0) fail(path, "cannot be written");
    g_output.clear();
}

int resourcesCommand(int argc, char** argv) {
    if (argc < 3) usage();
    const std::string installer = argv[2];
    auto o = options(argc, argv, 3, {"--version", "--publisher", "--original-filename", "--icon"});
    std::FILE* file;
    const InstallerImage image = readImage(installer, &file);
    std::vector<Resource> resources = resourcesOf(installer, file, image);
    const Product product = selectProduct(image.records.brandNumber, image.records.productNumber, "");
    setProductResources(resources, product, o, baseName(installer));
    rewriteInPlace(installer, file, image, resources);
    return 0;
}

int writeCommand(int argc, char** argv) {
    if (argc < 4) usage();
    const std::string stubPath = argv[2], output = argv[3];
    const bool noUninstaller = std::string(argv[argc - 1]) == "--no-uninstaller";
    if (noUninstaller) --argc;
    auto o = options(argc, argv, 4, {"--archive", "--brand", "--product", "--time", "--title", "--logo",
                                     "--start-picture", "--start-hot-picture", "--finish-picture", "--version",
                                     "--publisher", "--uninstaller", "--original-filename", "--icon"});
    if (!o.count("--archive") || !o.count("--brand") || !o.count("--product") || !o.count("--time")) usage();
    if (noUninstaller && o.count("--uninstaller")) usage();
    std::FILE* stubFile;
    const InstallerImage stub = readImage(stubPath, &stubFile);
    std::vector<Resource> resources = resourcesOf(stubPath, stubFile, stub);
    std::fclose(stubFile);
    ProductRecords records = stub.records;
    records.brandNumber = number("--brand", o["--brand"].c_str());
    records.productNumber = number("--product", o["--product"].c_str());
    const Product product = selectProduct(records.brandNumber, records.productNumber, "");
    setProductResources(resources, product, o, baseName(output));
    if (o.count("--uninstaller")) {
        Bytes& uninstaller = records.sets[UninstallerSet] = readAll(o["--uninstaller"]);
        if (uninstaller.size() < 2 || uninstaller[0] != 'M' || uninstaller[1] != 'Z') {
            fail(o["--uninstaller"], "not a Windows program");
        }
    } else if (noUninstaller) {
        records.sets[UninstallerSet].clear();
    }
    const std::string identity = (o.count("--version") ? o["--version"] : "1.0.0.0") + "\n" + o["--publisher"];
    records.sets[IdentitySet].assign(identity.begin(), identity.end());
    int64_t seconds = 0;
    std::string problem = packTimeProblem(o["--time"].c_str(), &seconds);
    if (!problem.empty()) fail("--time " + o["--time"], problem);
    if (o.count("--title")) records.sets[TitleSet] = titleRecord(o["--title"]);
    for (const PictureRole& role : kPictureRoles) {
        if (!o.count(role.option)) continue;
        records.sets[role.set] = readAll(o[role.option]);
        checkPicture(role, o[role.option], records.sets[role.set]);
    }
    std::FILE* archive = openRead(o["--archive"]);
    if (std::fseek(archive, 0, SEEK_END) != 0 || std::ftell(archive) < 0) fail(o["--archive"], "cannot be read");
    records.archiveLength = static_cast<uint64_t>(std::ftell(archive));
    std::rewind(archive);
    writeImage(stubPath, stub, records, archive, o["--archive"], resources, static_cast<uint32_t>(seconds), output);
    std::fclose(archive);
    return 0;
}

// Copies `length` bytes of `in` (at its current position) into the file `path`.
void saveBytes(std::FILE* in, uint64_t length, const std::string& path, const std::string& from) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) fail(path, "cannot be written");
    Bytes buffer(1 << 20);
    while (length > 0) {
        const size_t n = length < buffer.size() ? static_cast<size_t>(length) : buffer.size();
        if (std::fread(buffer.data(), 1, n, in) != n) fail(from, "cannot be read");
        if (std::fwrite(buffer.data(), 1, n, out) != n) fail(path, "cannot be written");
        length -= n;
    }
    if (std::fclose(out) != 0) fail(path, "cannot be written");
}

int readCommand(int argc, char** argv) {
    if (argc < 3) usage();
    const std::string installer = argv[2];
    auto o = options(argc, argv, 3, {"--archive", "--logo", "--start-picture", "--start-hot-picture",
                                     "--finish-picture", "--uninstaller"});
    std::FILE* file;
    const InstallerImage image = readImage(installer, &file);
    const ProductRecords& r = image.records;
    const Bytes& title = r.sets[TitleSet];
    const bool titleEnds = !title.empty() && title.back() == 0;
    std::printf("brand %d, product %d, title %s, logo %zu bytes, start picture %zu bytes, "
                "start hot picture %zu bytes, finish picture %zu bytes, uninstaller %zu bytes, archive %llu bytes\n",
                static_cast<int>(r.brandNumber), static_cast<int>(r.productNumber),
                titleEnds ? ("\"" + gbkToUtf8(reinterpret_cast<const char*>(title.data())) + "\"").c_str()
                          : "(damaged)",
                r.sets[LogoSet].size(), r.sets[StartSet].size(), r.sets[StartHotSet].size(),
                r.sets[FinishSet].size(), r.sets[UninstallerSet].size(),
                static_cast<unsigned long long>(r.archiveLength));
    const std::string identity(r.sets[IdentitySet].begin(), r.sets[IdentitySet].end());
    const size_t newline = identity.find('\n');
    std::printf("version %s, publisher %s\n", identity.substr(0, newline).c_str(),
                newline == std::string::npos ? "" : identity.substr(newline + 1).c_str());
    if (o.count("--archive")) {
        if (std::fseek(file, static_cast<long>(image.archiveAt), SEEK_SET) != 0) fail(installer, "cannot be read");
        saveBytes(file, r.archiveLength, o["--archive"], installer);
    }
    std::fclose(file);
    for (const PictureRole& role : kPictureRoles) {
        if (o.count(role.option)) writeAll(o[role.option], r.sets[role.set]);
    }
    if (o.count("--uninstaller")) {
        if (r.sets[UninstallerSet].empty()) fail(installer, "carries no uninstaller");
        writeAll(o["--uninstaller"], r.sets[UninstallerSet]);
    }
    return 0;
}

// Writes the installer's own records again, large ones at a page of the
// file, in place.
int alignCommand(const std::string& installer) {
    std::FILE* file;
    const InstallerImage image = readImage(installer, &file);
    if (recordsNeedAligning(image)) {
        rewriteInPlace(installer, file, image, resourcesOf(installer, file, image));
    } else {
        std::fclose(file);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--as") {
        g_name = argv[2];
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    if (argc < 2) usage();
    const std::string command = argv[1];
    if (command == "product") return productCommand(argc, argv);
    if (command == "brands" && argc == 2) return brandsCommand();
    if (command == "picture" && (argc == 3 || argc == 4)) {
        const PictureRole* role = roleOf(argc == 4 ? std::string("--") + argv[3] : "--finish-picture");
        if (!role) usage();
        checkPicture(*role, argv[2], readAll(argv[2]));
        return 0;
    }
    if (command == "title" && (argc == 3 || argc == 4)) {
        const Bytes record = titleRecord(argv[2]);
        if (argc == 4) {
            g_output = argv[3];
            writeAll(argv[3], record);
        }
        return 0;
    }
    if (command == "time" && argc == 3) {
        int64_t seconds;
        std::string problem = packTimeProblem(argv[2], &seconds);
        if (!problem.empty()) fail("--time " + std::string(argv[2]), problem);
        return 0;
    }
    if (command == "write") return writeCommand(argc, argv);
    if (command == "read") return readCommand(argc, argv);
    if (command == "align" && argc == 3) return alignCommand(argv[2]);
    if (command == "resources") return resourcesCommand(argc, argv);
    usage();
}
