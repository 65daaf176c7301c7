// setrecords: the product records of a built i686 installer.
//
//   setrecords [--as NAME] COMMAND ...
//       NAME stands first in every message instead of "setrecords" (the
//       packing command passes its own name).
//
// Checks, each refusing with a message or printing what is asked:
//   setrecords product [--brand N] [--product N] [--name NAME]
//       Looks the product up in the installer's brand table and prints
//       "PRODUCT<TAB>NAME<TAB>COMPANY FOLDER" (UTF-8). --name picks the
//       product by its name; with --product too, both must agree. Without
//       either, the product is 11 (1 in a row of one product).
//   setrecords brands
//       Prints the brand table: each row's number, company folder and
//       products (UTF-8), and the numbers without a row.
//   setrecords picture FILE [logo|start-picture|start-hot-picture|finish-picture]
//       Checks that FILE can be that picture (default the finish picture):
//       the installer shows it (tools/picture), at the size it is shown.
//   setrecords title TEXT [OUTPUT]
//       Checks that TEXT (UTF-8) can be the window title, and writes it as the
//       installer holds it (UTF-8 and a zero byte) to OUTPUT when given.
//   setrecords time SECONDS
//       Checks that SECONDS can be the packing time (tools/shared/pack_time.h).
//   setrecords check PRODUCT [--version X.Y[.Z[.W]]] [--publisher NAME]
//                    [--time SECONDS] [--title TEXT] [--logo JPEG]
//                    [--start-picture JPEG] [--start-hot-picture JPEG]
//                    [--finish-picture JPEG]
//       PRODUCT: [--brand N] [--product N] [--name NAME] as for product, or
//       --company NAME --product-name NAME (names of the publisher's own,
//       identity_rules.h). Checks all of them, in this order, as write will
//       take them, in one run, and prints "PRODUCT<TAB>NAME<TAB>COMPANY
//       FOLDER<TAB>VERSION<TAB>VERSION AS GIVEN<TAB>TITLE": the version as
//       four numbers and as given without leading zeros (1.2.0.0 and 1.2 for
//       01.002, default 1.0.0.0), the title "<product> - 安装程序" unless
//       given.
//   setrecords identity OUTPUT [--version V] [--publisher NAME]
//       Writes the identity record of a table product (product_choice.h).
//
// Writing and reading installers:
//   setrecords write STUB OUTPUT --archive ZIP --time SECONDS PRODUCT
//                    [--title TEXT] [--logo JPEG] [--start-picture JPEG]
//                    [--start-hot-picture JPEG] [--finish-picture JPEG]
//                    [IDENTITY] [--original-filename NAME]
//                    [--uninstaller EXE | --no-uninstaller]
//       PRODUCT: --brand N --product N, or --company NAME --product-name NAME.
//       IDENTITY: [--version X.Y[.Z[.W]]] [--publisher NAME] [--icon FILE.ico].
//       Writes OUTPUT: the installer STUB with these records in place of its
//       own (a title or picture not given stays the stub's), its link time
//       stamp set to SECONDS (see installer_image.h). The version defaults
//       to 1.0.0.0, the publisher to none (the installer then names the
//       company folder). Every file the installation puts down must keep its
//       path within Windows' limit under the install folder (identity_rules.h).
//       The version resource and the manifest are written for the product
//       (resources.h; the original file name defaults to OUTPUT's), and the
//       icon replaced when given, naming the sizes left out. The uninstaller
//       is the stub's own with the product's resources, unless another
//       (taken as it is: signed, say) or none is given.
//   setrecords uninstaller INPUT OUTPUT PRODUCT [IDENTITY]
//       Writes the product's uninstaller: the one INPUT carries (an
//       installer) or INPUT itself (the built uninstaller), with the
//       product's version resource, manifest and icon.
//   setrecords read INSTALLER [--archive ZIP] [--logo JPEG] [--start-picture JPEG]
//                    [--start-hot-picture JPEG] [--finish-picture JPEG]
//                    [--uninstaller EXE]
//       Prints the brand and product numbers, the title, the records' sizes
//       and the identity, and saves the archive, the pictures and the
//       uninstaller where asked.
//   setrecords inspect INSTALLER
//       Prints what a publisher checks before publishing (inspection.h).
//   setrecords align INSTALLER
//       Writes the installer's own records again in place, large ones at a
//       page of the file (see installer_image.h): run after the link.
//   setrecords resources INSTALLER [IDENTITY] [--original-filename NAME]
//       The same version resource, manifest and icon for the installer's own
//       records, in place: run after align.
// A file rewritten in place keeps its permissions (its execute bit).
//
// A refusal prints "setrecords: SUBJECT: PROBLEM" and exits with 1, leaving
// no OUTPUT behind. The brand table is the installer's own (app/install_rules).
// The product archive is copied through a small buffer, never held whole in
// memory (installer_image.h).
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tools/picture/picture_rule.h"
#include "tools/setrecords/archive_listing.h"
#include "tools/setrecords/identity_rules.h"
#include "tools/setrecords/inspection.h"
#include "tools/setrecords/installer_image.h"
#include "tools/setrecords/product_choice.h"
#include "tools/setrecords/program_resources.h"
#include "tools/shared/pack_time.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Options = std::map<std::string, std::string>;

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
                 "       setrecords check PRODUCT [--version X.Y.Z.W] [--publisher NAME] [--time SECONDS] "
                 "[--title TEXT] [--logo JPEG] [--start-picture JPEG] [--start-hot-picture JPEG] "
                 "[--finish-picture JPEG]\n"
                 "       setrecords identity OUTPUT [--version X.Y.Z.W] [--publisher NAME]\n"
                 "       setrecords write STUB OUTPUT --archive ZIP --time SECONDS PRODUCT [--title TEXT] "
                 "[--logo JPEG] [--start-picture JPEG] [--start-hot-picture JPEG] [--finish-picture JPEG] "
                 "[IDENTITY] [--original-filename NAME] [--uninstaller EXE | --no-uninstaller]\n"
                 "       setrecords uninstaller INPUT OUTPUT PRODUCT [IDENTITY]\n"
                 "       setrecords read INSTALLER [--archive ZIP] [--logo JPEG] [--start-picture JPEG] "
                 "[--start-hot-picture JPEG] [--finish-picture JPEG] [--uninstaller EXE]\n"
                 "       setrecords inspect INSTALLER\n"
                 "       setrecords align INSTALLER\n"
                 "       setrecords resources INSTALLER [IDENTITY] [--original-filename NAME]\n"
                 "  PRODUCT:  --brand N --product N | --company NAME --product-name NAME\n"
                 "  IDENTITY: [--version X.Y[.Z[.W]]] [--publisher NAME] [--icon FILE.ico]\n");
    std::exit(2);
}

// --- files --------------------------------------------------------------------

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

// Puts the finished file `written` in the place of `path`, with the
// permissions `path` had: a rename would otherwise leave the new file's
// (a program built for Windows loses its execute bit, and the packing
// command takes that for a build that is missing).
void replaceKeepingMode(const std::string& written, const std::string& path) {
    struct stat before;
    if (stat(path.c_str(), &before) != 0 || chmod(written.c_str(), before.st_mode & 07777) != 0 ||
        std::rename(written.c_str(), path.c_str()) != 0) {
        fail(path, "cannot be written");
    }
    g_output.clear();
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

// The last part of a path.
std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// --- options ----------------------------------------------------------------------

int32_t number(const std::string& option, const std::string& text) {
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || value < -2147483647L || value > 2147483647L) fail(option, "needs a number");
    return static_cast<int32_t>(value);
}

// Options of the form --name VALUE after the positional arguments, each at
// most once.
Options options(int argc, char** argv, int from, std::initializer_list<const char*> known) {
    Options found;
    for (int i = from; i < argc; i += 2) {
        std::string key = argv[i];
        bool isKnown = std::any_of(known.begin(), known.end(), [&](const char* k) { return key == k; });
        if (!isKnown || i + 1 >= argc || !found.emplace(key, argv[i + 1]).second) usage();
    }
    return found;
}

std::string optionOr(const Options& o, const char* name, const std::string& fallback) {
    auto found = o.find(name);
    return found == o.end() ? fallback : found->second;
}

// --- the product and its identity ------------------------------------------------

Product tableProduct(int32_t brand, int32_t chosen, const std::string& name) {
    Product product;
    std::string subject;
    std::string problem = productOfTable(brand, chosen, name, &product, &subject);
    if (!problem.empty()) fail(subject, problem);
    return product;
}

// The product that PRODUCT's options name: a table row's, or names of its
// own (which keep `numbers`' brand and product numbers in the records).
Product productOf(const Options& o, const ProductRecords& numbers) {
    const bool table = o.count("--brand") || o.count("--product");
    const bool own = o.count("--company") || o.count("--product-name");
    if (table == own || (table && (!o.count("--brand") || !o.count("--product"))) ||
        (own && (!o.count("--company") || !o.count("--product-name")))) {
        usage();
    }
    if (table) return tableProduct(number("--brand", o.at("--brand")), number("--product", o.at("--product")), "");
    Product product;
    product.brand = numbers.brandNumber;
    product.number = numbers.productNumber;
    std::string subject;
    std::string problem = productOfNames(o.at("--company"), o.at("--product-name"), &product, &subject);
    if (!problem.empty()) fail(subject, problem);
    return product;
}

// The product an installer's records name: its own names when its identity
// holds them, else its row of the table.
Product productOfRecords(const ProductRecords& records) {
    const Identity identity = readIdentity(records.sets[IdentitySet]);
    if (identity.companyFolder.empty() && identity.productName.empty()) {
        return tableProduct(records.brandNumber, records.productNumber, "");
    }
    Product product;
    product.brand = records.brandNumber;
    product.number = records.productNumber;
    product.name = identity.productName;
    product.companyFolder = identity.companyFolder;
    product.ownNames = true;
    return product;
}

// The version as every record and resource holds it; ends the run when it
// is not one.
std::string fourNumbers(const std::string& version) {
    std::string four, given;
    if (!normaliseVersion(version, &four, &given)) fail("--version " + version, "needs X.Y[.Z[.W]], each number from 0 to 65535");
    return four;
}

void checkPublisher(const std::string& publisher) {
    std::string problem = publisherProblem(publisher);
    if (!problem.empty()) fail("--publisher " + publisher, problem);
}

// The identity IDENTITY's options give `product`.
Identity identityOf(const Options& o, const Product& product) {
    Identity identity;
    identity.version = fourNumbers(optionOr(o, "--version", "1.0.0.0"));
    identity.publisher = optionOr(o, "--publisher", "");
    checkPublisher(identity.publisher);
    if (product.ownNames) {
        identity.companyFolder = product.companyFolder;
        identity.productName = product.name;
    }
    return identity;
}

// The window title as the installer holds it: UTF-8, then a zero byte.
Bytes titleRecord(const std::string& title) {
    std::string problem = titleProblem(title);
    if (!problem.empty()) fail(title.empty() ? "--title" : "--title " + title, problem);
    Bytes record(title.begin(), title.end());
    record.push_back(0);
    return record;
}

// --- pictures ----------------------------------------------------------------------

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

const PictureRole* roleOf(const std::string& option) {
    for (const PictureRole& role : kPictureRoles) {
        if (option == role.option) return &role;
    }
    return nullptr;
}

// Empty when the installer shows `jpeg` as `role` (its size in *size).
std::string pictureRoleProblem(const PictureRole& role, const Bytes& jpeg, PictureSize* size) {
    std::string problem = pictureProblem(jpeg.data(), jpeg.size(), size);
    if (problem.empty() && role.size.width) problem = sizeProblem(*size, role.size, kRecordSetNames[role.set]);
    return problem;
}

void checkPicture(const PictureRole& role, const std::string& path, const Bytes& jpeg) {
    PictureSize size;
    std::string problem = pictureRoleProblem(role, jpeg, &size);
    if (!problem.empty()) fail(path, "the installer cannot show this picture: " + problem);
}

// --- resources ---------------------------------------------------------------------

// The version resource, manifest and (when --icon is given) icon of
// `product` for the program of `role`. The sizes of the icon's images left
// out are named when `tellLeftOut`.
void setProductResources(std::vector<Resource>& resources, ProgramRole role, const Product& product,
                         const Identity& identity, const Options& o, const std::string& originalFilename,
                         bool tellLeftOut) {
    VersionFacts facts;
    facts.role = role;
    facts.productName = product.name;
    facts.companyFolder = product.companyFolder;
    facts.publisher = identity.publisher.empty() ? product.companyFolder : identity.publisher;
    facts.version = identity.version;
    facts.originalFilename = originalFilename;
    std::string problem = setVersionResource(resources, facts);
    if (problem.empty()) problem = setManifestResource(resources, facts);
    if (!problem.empty()) fail(role == UninstallerProgram ? "the uninstaller" : "the installer", problem);
    if (!o.count("--icon")) return;
    std::vector<std::string> leftOut;
    problem = setIconResource(resources, readAll(o.at("--icon")), &leftOut);
    if (!problem.empty()) fail(o.at("--icon"), problem);
    if (tellLeftOut && !leftOut.empty()) {
        std::string sizes;
        for (size_t i = 0; i < leftOut.size(); ++i) {
            sizes += (i == 0 ? "" : i + 1 == leftOut.size() ? " and " : ", ") + leftOut[i];
        }
        std::fprintf(stderr, "%s: %s: left out its image%s of %s pixels; the installer's icon takes 16, 32, 48 and "
                             "256 px\n",
                     g_name, o.at("--icon").c_str(), leftOut.size() == 1 ? "" : "s", sizes.c_str());
    }
}

// The product's uninstaller made from `program` (a built uninstaller).
Bytes productUninstaller(Bytes program, const std::string& from, const Product& product, const Identity& identity,
                         const Options& o) {
    std::vector<Resource> resources;
    std::string problem = readProgramResources(program, resources);
    if (problem.empty()) {
        setProductResources(resources, UninstallerProgram, product, identity, o, "uninstall.exe", false);
        problem = replaceProgramResources(program, resources);
    }
    if (!problem.empty()) fail(from, problem);
    return program;
}

// The program's resources as read from `path` (open as `file`).
std::vector<Resource> resourcesOf(const std::string& path, std::FILE* file, const InstallerImage& image) {
    std::vector<Resource> resources;
    std::string problem = readResources(file, image, resources);
    if (!problem.empty()) fail(path, problem);
    return resources;
}

// Writes the installer `path` again in place with its own records and
// `resources`, through a new file beside it that then takes its name.
void rewriteInPlace(const std::string& path, std::FILE* file, const InstallerImage& image,
                    const std::vector<Resource>& resources) {
    if (std::fseek(file, static_cast<long>(image.archiveAt), SEEK_SET) != 0) fail(path, "cannot be read");
    const std::string rewritten = path + ".rewritten";
    writeImage(path, image, image.records, file, path, resources, linkTimeStamp(image), rewritten);
    std::fclose(file);
    replaceKeepingMode(rewritten, path);
}

// --- the archive ---------------------------------------------------------------------

std::vector<ArchiveItem> itemsOf(std::FILE* file, uint64_t at, uint64_t length, const std::string& path) {
    std::vector<ArchiveItem> items;
    std::string problem = listArchive(file, at, length, &items);
    if (!problem.empty()) fail(path, problem);
    return items;
}

// Every file the installation puts down keeps its full path within what
// Windows takes under the longest default install folder.
void checkPathLengths(const Product& product, const std::vector<ArchiveItem>& archive) {
    std::vector<InstalledItem> items = addedItems(product.name);
    for (const ArchiveItem& item : archive) items.push_back({item.path, item.folder});
    std::string tooLong;
    std::string problem = pathLengthProblem(product.companyFolder, product.name, items, &tooLong);
    if (problem.empty()) return;
    fail(product.ownNames ? "--company " + product.companyFolder + " --product-name " + product.name
                          : product.name + " (brand " + std::to_string(product.brand) + ")",
         problem);
}

// --- commands ------------------------------------------------------------------------

int productCommand(int argc, char** argv) {
    auto o = options(argc, argv, 2, {"--brand", "--product", "--name"});
    int32_t brand = o.count("--brand") ? number("--brand", o["--brand"]) : 0;
    int32_t chosen = o.count("--product") ? number("--product", o["--product"]) : 0;
    if (o.count("--product") && chosen < 1) fail("--product " + o["--product"], "product numbers start at 1");
    Product p = tableProduct(brand, chosen, optionOr(o, "--name", ""));
    std::printf("%d\t%s\t%s\n", static_cast<int>(p.number), p.name.c_str(), p.companyFolder.c_str());
    return 0;
}

int checkCommand(int argc, char** argv) {
    auto o = options(argc, argv, 2, {"--brand", "--product", "--name", "--company", "--product-name", "--version",
                                     "--publisher", "--time", "--title", "--logo", "--start-picture",
                                     "--start-hot-picture", "--finish-picture"});
    Product product;
    if (o.count("--company") || o.count("--product-name")) {
        if (!o.count("--company") || !o.count("--product-name") || o.count("--brand") || o.count("--product") ||
            o.count("--name")) {
            usage();
        }
        std::string subject;
        std::string problem = productOfNames(o["--company"], o["--product-name"], &product, &subject);
        if (!problem.empty()) fail(subject, problem);
    } else {
        const int32_t chosen = o.count("--product") ? number("--product", o["--product"]) : 0;
        if (o.count("--product") && chosen < 1) fail("--product " + o["--product"], "product numbers start at 1");
        product = tableProduct(o.count("--brand") ? number("--brand", o["--brand"]) : 0, chosen,
                               optionOr(o, "--name", ""));
    }
    const std::string version = optionOr(o, "--version", "1.0.0.0");
    std::string four, given;
    if (!normaliseVersion(version, &four, &given)) {
        fail("--version " + version, "needs X.Y[.Z[.W]], each number from 0 to 65535");
    }
    checkPublisher(optionOr(o, "--publisher", ""));
    if (o.count("--time")) {
        int64_t seconds;
        std::string problem = packTimeProblem(o["--time"].c_str(), &seconds);
        if (!problem.empty()) fail("--time " + o["--time"], problem);
    }
    const std::string title = optionOr(o, "--title", product.name + u8" - 安装程序");
    titleRecord(title);
    for (const PictureRole& role : kPictureRoles) {
        if (o.count(role.option)) checkPicture(role, o[role.option], readAll(o[role.option]));
    }
    std::printf("%d\t%s\t%s\t%s\t%s\t%s\n", static_cast<int>(product.number), product.name.c_str(),
                product.companyFolder.c_str(), four.c_str(), given.c_str(), title.c_str());
    return 0;
}

int identityCommand(int argc, char** argv) {
    if (argc < 3) usage();
    const std::string output = argv[2];
    auto o = options(argc, argv, 3, {"--version", "--publisher"});
    const Identity identity = identityOf(o, Product());
    g_output = output;
    writeAll(output, identityRecord(identity));
    return 0;
}

int writeCommand(int argc, char** argv) {
    if (argc < 4) usage();
    const std::string stubPath = argv[2], output = argv[3];
    const bool noUninstaller = std::string(argv[argc - 1]) == "--no-uninstaller";
    if (noUninstaller) --argc;
    auto o = options(argc, argv, 4, {"--archive", "--brand", "--product", "--company", "--product-name", "--time",
                                     "--title", "--logo", "--start-picture", "--start-hot-picture",
                                     "--finish-picture", "--version", "--publisher", "--uninstaller",
                                     "--original-filename", "--icon"});
    if (!o.count("--archive") || !o.count("--time")) usage();
    if (noUninstaller && o.count("--uninstaller")) usage();
    int64_t seconds = 0;
    std::string problem = packTimeProblem(o["--time"].c_str(), &seconds);
    if (!problem.empty()) fail("--time " + o["--time"], problem);

    std::FILE* stubFile;
    const InstallerImage stub = readImage(stubPath, &stubFile);
    std::vector<Resource> resources = resourcesOf(stubPath, stubFile, stub);
    std::fclose(stubFile);
    ProductRecords records = stub.records;
    const Product product = productOf(o, stub.records);
    records.brandNumber = product.brand;
    records.productNumber = product.number;
    const Identity identity = identityOf(o, product);
    records.sets[IdentitySet] = identityRecord(identity);
    if (o.count("--title")) records.sets[TitleSet] = titleRecord(o["--title"]);
    for (const PictureRole& role : kPictureRoles) {
        if (!o.count(role.option)) continue;
        records.sets[role.set] = readAll(o[role.option]);
        checkPicture(role, o[role.option], records.sets[role.set]);
    }

    std::FILE* archive = openRead(o["--archive"]);
    if (std::fseek(archive, 0, SEEK_END) != 0 || std::ftell(archive) < 0) fail(o["--archive"], "cannot be read");
    records.archiveLength = static_cast<uint64_t>(std::ftell(archive));
    checkPathLengths(product, itemsOf(archive, 0, records.archiveLength, o["--archive"]));
    std::rewind(archive);

    if (o.count("--uninstaller")) {
        Bytes& uninstaller = records.sets[UninstallerSet] = readAll(o["--uninstaller"]);
        if (uninstaller.size() < 2 || uninstaller[0] != 'M' || uninstaller[1] != 'Z') {
            fail(o["--uninstaller"], "not a Windows program");
        }
    } else if (noUninstaller) {
        records.sets[UninstallerSet].clear();
    } else if (!records.sets[UninstallerSet].empty()) {
        records.sets[UninstallerSet] =
            productUninstaller(records.sets[UninstallerSet], stubPath, product, identity, o);
    }
    setProductResources(resources, InstallerProgram, product, identity, o,
                        optionOr(o, "--original-filename", baseName(output)), true);
    writeImage(stubPath, stub, records, archive, o["--archive"], resources, static_cast<uint32_t>(seconds), output);
    std::fclose(archive);
    return 0;
}

int uninstallerCommand(int argc, char** argv) {
    if (argc < 4) usage();
    const std::string input = argv[2], output = argv[3];
    auto o = options(argc, argv, 4,
                     {"--brand", "--product", "--company", "--product-name", "--version", "--publisher", "--icon"});
    Bytes program = readAll(input);
    ProductRecords numbers;
    std::FILE* file = openRead(input);
    InstallerImage image;
    if (readInstaller(file, &image).empty()) {
        numbers = image.records;
        program = image.records.sets[UninstallerSet];
        if (program.empty()) fail(input, "carries no uninstaller");
    }
    std::fclose(file);
    const Product product = productOf(o, numbers);
    g_output = output;
    writeAll(output, productUninstaller(program, input, product, identityOf(o, product), o));
    return 0;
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
                titleEnds ? ("\"" + std::string(title.begin(), title.end() - 1) + "\"").c_str() : "(damaged)",
                r.sets[LogoSet].size(), r.sets[StartSet].size(), r.sets[StartHotSet].size(),
                r.sets[FinishSet].size(), r.sets[UninstallerSet].size(),
                static_cast<unsigned long long>(r.archiveLength));
    const Identity identity = readIdentity(r.sets[IdentitySet]);
    std::printf("version %s, publisher %s\n", identity.version.c_str(), identity.publisher.c_str());
    if (!identity.companyFolder.empty() || !identity.productName.empty()) {
        std::printf("company %s, product %s\n", identity.companyFolder.c_str(), identity.productName.c_str());
    }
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

// The sizes the icon group of `resources` lists.
std::vector<unsigned> iconSizes(const std::vector<Resource>& resources) {
    std::vector<unsigned> sizes;
    for (const Resource& r : resources) {
        if (!r.type.name.empty() || r.type.number != kResourceGroupIcon || r.data.size() < 6) continue;
        const size_t count = get16(r.data, 4);
        for (size_t i = 0; i < count && 6 + 14 * (i + 1) <= r.data.size(); ++i) {
            sizes.push_back(r.data[6 + 14 * i] ? r.data[6 + 14 * i] : 256);
        }
        break;
    }
    return sizes;
}

int inspectCommand(const std::string& installer) {
    std::FILE* file;
    const InstallerImage image = readImage(installer, &file);
    const ProductRecords& r = image.records;
    InstallerFacts facts;
    facts.product = productOfRecords(r);
    facts.identity = readIdentity(r.sets[IdentitySet]);
    const Bytes& title = r.sets[TitleSet];
    if (!title.empty() && title.back() == 0 && titleProblem(std::string(title.begin(), title.end() - 1)).empty()) {
        facts.title.assign(title.begin(), title.end() - 1);
    }
    const char* kRoles[] = {"logo", "start", "start under the pointer", "finish"};
    for (size_t i = 0; i < std::size(kPictureRoles); ++i) {
        const PictureRole& role = kPictureRoles[i];
        PictureFacts picture;
        picture.role = kRoles[i];
        picture.bytes = r.sets[role.set].size();
        PictureSize size;
        picture.problem = pictureRoleProblem(role, r.sets[role.set], &size);
        picture.width = size.width;
        picture.height = size.height;
        facts.pictures.push_back(picture);
    }
    facts.iconSizes = iconSizes(resourcesOf(installer, file, image));
    facts.uninstallerBytes = r.sets[UninstallerSet].size();
    facts.items = itemsOf(file, image.archiveAt, r.archiveLength, installer);
    facts.archiveBytes = r.archiveLength;
    std::fclose(file);
    std::fputs(describeInstaller(facts).c_str(), stdout);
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

int resourcesCommand(int argc, char** argv) {
    if (argc < 3) usage();
    const std::string installer = argv[2];
    auto o = options(argc, argv, 3, {"--version", "--publisher", "--original-filename", "--icon"});
    std::FILE* file;
    const InstallerImage image = readImage(installer, &file);
    std::vector<Resource> resources = resourcesOf(installer, file, image);
    const Product product = productOfRecords(image.records);
    setProductResources(resources, InstallerProgram, product, identityOf(o, product), o,
                        optionOr(o, "--original-filename", baseName(installer)), true);
    rewriteInPlace(installer, file, image, resources);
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
    if (command == "check") return checkCommand(argc, argv);
    if (command == "brands" && argc == 2) {
        std::fputs(brandTableListing().c_str(), stdout);
        return 0;
    }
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
    if (command == "identity") return identityCommand(argc, argv);
    if (command == "write") return writeCommand(argc, argv);
    if (command == "uninstaller") return uninstallerCommand(argc, argv);
    if (command == "read") return readCommand(argc, argv);
    if (command == "inspect" && argc == 3) return inspectCommand(argv[2]);
    if (command == "align" && argc == 3) return alignCommand(argv[2]);
    if (command == "resources") return resourcesCommand(argc, argv);
    usage();
}
