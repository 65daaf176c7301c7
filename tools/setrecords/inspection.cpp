/*
 * Turns the facts gathered about an installer into aligned lines of text for a publisher to check.
 * describeInstaller builds one line per fact through line(), which pads each label so the values
 * share a column, and counted(), which writes numbers with thousands commas and picks singular or
 * plural. Missing facts get their own wording: a damaged title, no publisher, no icon sizes, no
 * uninstaller.
 */
#include "tools/setrecords/inspection.h"

namespace {

std::string line(const char* name, const std::string& value) {
    std::string text = std::string("  ") + name + ":";
    // resize pads to 18 so values start in one column, but also cuts a label longer than 15
    // characters.
    text.resize(18, ' ');
    return text + value + "\n";
}

std::string counted(uint64_t n, const char* one, const char* many) {
    // Only exactly 1 takes the singular: 0 gives "0 files".
    return withCommas(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string withCommas(uint64_t number) {
    std::string digits = std::to_string(number);
    // Inserts from the right every three digits: 1234567 becomes "1234,567", then "1,234,567";
    // three digits or fewer stay unchanged.
    for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

std::string describeInstaller(const InstallerFacts& f) {
    const Product& p = f.product;
    // Own names show the company folder; otherwise the brand row and product numbers identify it.
    const std::string names = p.ownNames ? p.name + ", of " + p.companyFolder + " (names of its own)"
                                         : p.name + " (brand row " + std::to_string(p.brand) + ", product " +
                                               std::to_string(p.number) + ")";
    const std::string folder = p.companyFolder + "\\" + p.name;
    std::string text = line("product", names);
    text += line("installs into", "C:\\" + folder + " or D:\\" + folder +
                                      " (D: when it has 1000 MiB free), or the folder the user chooses");
    text += line("program", p.name + ".exe, with the desktop shortcut " + p.name + ".lnk");
    text += line("title", f.title.empty() ? "(damaged record)" : "\"" + f.title + "\"");
    text += line("version", f.identity.version);
    text += line("publisher", f.identity.publisher.empty()
                                  ? "(none given: the entry and the version resource name " + p.companyFolder + ")"
                                  : f.identity.publisher);
    std::string pictures;
    for (const PictureFacts& picture : f.pictures) {
        pictures += pictures.empty() ? "" : ", ";
        pictures += std::string(picture.role) + " ";
        // A picture the installer can decode shows its size, else the problem in its place.
        pictures += picture.problem.empty()
                        ? std::to_string(picture.width) + " x " + std::to_string(picture.height)
                        : "that the installer cannot show (" + picture.problem + ")";
        pictures += " (" + counted(picture.bytes, "byte", "bytes") + ")";
    }
    text += line("pictures", pictures);
    std::string icon;
    for (unsigned size : f.iconSizes) icon += (icon.empty() ? "" : ", ") + std::to_string(size);
    text += line("icon", icon.empty() ? "(none)" : icon + " px");
    text += line("uninstaller", f.uninstallerBytes
                                    ? "carried, " + counted(f.uninstallerBytes, "byte", "bytes")
                                    : "none (no uninstaller, install list or installed-apps entry)");
    // Folders add only to their count; bytes sum the files' sizes alone.
    uint64_t files = 0, folders = 0, bytes = 0;
    for (const ArchiveItem& item : f.items) {
        if (item.folder) {
            ++folders;
        } else {
            ++files;
            bytes += item.size;
        }
    }
    text += line("archive", counted(files, "file", "files") + " and " + counted(folders, "folder", "folders") +
                                ", " + counted(bytes, "byte", "bytes") + ", packed into " +
                                counted(f.archiveBytes, "byte", "bytes"));
    return text;
}
