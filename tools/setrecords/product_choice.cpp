/*
 * Turns the packing options into a Product and reads and writes the identity record.
 * productOfTable looks a row up in the installer's brand table, converts its GBK company folder
 * and '|'-separated product names to UTF-8, and picks a product by number, by name, or by default.
 * productOfNames takes the publisher's own names after checking them as folder names. Both move
 * *subject from option to option as they check, so it names the option a problem is about, and
 * both clear it on success. The identity record is up to four '\n'-separated lines, written and
 * read back by the last two functions.
 */
#include "tools/setrecords/product_choice.h"

#include <algorithm>

#include "app/install_rules.h"
#include "runtime/iconv_text.h"
#include "runtime/text.h"
#include "tools/setrecords/identity_rules.h"

namespace {

// The brand table's numbers run below this.
constexpr int32_t kRowNumbers = 100;

// The table's GBK text as UTF-8 (its texts are GBK, so this never fails).
std::string utf8Of(const char* gbk) {
    std::string utf8;
    // A null field gives an empty text.
    if (gbk) convertCharset("UTF-8", "GBK", gbk, std::char_traits<char>::length(gbk), &utf8);
    return utf8;
}

std::string folderOf(const BrandRow& row) {
    std::string folder = utf8Of(row.companyFolder);
    // A folder in the table may end in a backslash; it is dropped so that companyFolder never ends
    // in one.
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder;
}

std::vector<std::string> productsOf(const BrandRow& row) {
    TextArray names = splitText(row.productList, "|");
    std::vector<std::string> products;
    // splitText's array is indexed from 1 to count(), so products[0] holds product 1.
    for (int32_t i = 1; i <= names.count(); ++i) products.push_back(utf8Of(names.at(i)));
    return products;
}

// The numbers below kRowNumbers that have a row, comma-separated; with rows 0, 1 and 3 it gives
// "0, 1, 3".
std::string rowNumbers() {
    std::string list;
    for (int32_t n = 0; n < kRowNumbers; ++n)
        if (findBrandRow(n)) list += (list.empty() ? "" : ", ") + std::to_string(n);
    return list;
}

}  // namespace

std::string productOfTable(int32_t brand, int32_t chosen, const std::string& name, Product* product,
                           std::string* subject) {
    const BrandRow* row = findBrandRow(brand);
    *subject = "--brand " + std::to_string(brand);
    if (!row) {
        return "no such brand row; the rows are " + rowNumbers() +
               " (a product outside the table takes --company and --product-name)";
    }
    const std::vector<std::string> products = productsOf(*row);
    std::string listed;
    for (size_t i = 0; i < products.size(); ++i) listed += (i ? ", " : "") + std::to_string(i + 1) + " " + products[i];
    const std::string rowName = "brand row " + std::to_string(brand);
    const int32_t count = static_cast<int32_t>(products.size());
    *subject = "--product " + std::to_string(chosen);
    // A chosen of 0 means none was given. A negative number, or one above the row's count, is
    // refused with the numbered list, as "1 A, 2 B".
    if (chosen < 0 || chosen > count) return rowName + " has products 1 to " + std::to_string(count) + ": " + listed;
    int32_t number = chosen;
    // A name decides the product. When a number is given too, both must name the same product:
    // --product 2 with the name of product 3 is refused as "is <product 2> in brand row N, not
    // <name>".
    if (!name.empty()) {
        auto found = std::find(products.begin(), products.end(), name);
        *subject = "--name " + name;
        if (found == products.end()) return rowName + " has no such product; it has " + listed;
        number = static_cast<int32_t>(found - products.begin()) + 1;
        *subject = "--product " + std::to_string(chosen);
        if (chosen && chosen != number) return "is " + products[chosen - 1] + " in " + rowName + ", not " + name;
    } else if (!number) {
        // Without a number or a name, the product is 11 when the row has at least 11 products, or
        // the only one in a row of one. A row of 5 gives 0, and the caller must choose.
        number = count >= 11 ? 11 : count == 1 ? 1 : 0;
        *subject = rowName;
        if (!number) return "give the product with --product or --name; it has " + listed;
    }
    *subject = "--product " + std::to_string(number);
    // A product whose name is empty is refused even when its number is in range.
    if (products[number - 1].empty()) return "has an empty name in " + rowName;
    *product = {brand, number, products[number - 1], folderOf(*row), false};
    // The subject is left non-empty on every problem and cleared only here, on success.
    subject->clear();
    return {};
}

std::string productOfNames(const std::string& company, const std::string& name, Product* product,
                           std::string* subject) {
    *subject = "--company " + company;
    // The product name is checked only when the company passed, so *subject names the first option
    // that fails.
    std::string problem = folderNameProblem(company);
    if (problem.empty()) {
        *subject = "--product-name " + name;
        problem = folderNameProblem(name);
    }
    if (!problem.empty()) return problem;
    product->name = name;
    product->companyFolder = company;
    product->ownNames = true;
    subject->clear();
    return {};
}

std::string brandTableListing() {
    std::string text, missing;
    // Finds the highest row number, so that gaps below it are reported as missing and the numbers
    // above it are not.
    int32_t last = 0;
    for (int32_t n = 0; n < kRowNumbers; ++n)
        if (findBrandRow(n)) last = n;
    for (int32_t n = 0; n <= last; ++n) {
        const BrandRow* row = findBrandRow(n);
        if (!row) {
            missing += (missing.empty() ? "" : ", ") + std::to_string(n);
            continue;
        }
        text += "brand " + std::to_string(n) + ": " + folderOf(*row) + "\n";
        const std::vector<std::string> products = productsOf(*row);
        for (size_t i = 0; i < products.size(); ++i) {
            const std::string number = std::to_string(i + 1);
            // Numbers below 10 take one more space so that the names line up: "   1 A", then "  12
            // B".
            text += std::string(number.size() < 2 ? "   " : "  ") + number + " " + products[i] + "\n";
        }
    }
    if (!missing.empty()) {
        text += "brands " + missing +
                ": no such rows; the installer's table (app/install_rules.cpp) leaves these numbers unused, "
                "so --brand refuses them. A product outside the table is packed with --company and "
                "--product-name.\n";
    }
    return text;
}

std::vector<unsigned char> identityRecord(const Identity& identity) {
    std::string text = identity.version + "\n" + identity.publisher;
    // A table product has both names empty, so its record is just the version and the publisher.
    // If either name is given, all four lines are written, an empty name as an empty line.
    if (!identity.companyFolder.empty() || !identity.productName.empty()) {
        text += "\n" + identity.companyFolder + "\n" + identity.productName;
    }
    return std::vector<unsigned char>(text.begin(), text.end());
}

Identity readIdentity(const std::vector<unsigned char>& record) {
    std::string lines[4];
    int line = 0;
    for (unsigned char c : record) {
        if (c == '\n') {
            if (++line == 4) break;
        } else {
            lines[line] += static_cast<char>(c);
        }
    }
    return {lines[0], lines[1], lines[2], lines[3]};
}
