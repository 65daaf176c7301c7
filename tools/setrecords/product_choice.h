#pragma once
// Which product an installer carries, and the identity record that names it.
// A product is a row of the installer's own brand table (app/install_rules:
// a company folder and numbered product names, all GBK there), or a
// company and product of the publisher's own naming. Rules only: answers
// are an empty text or a problem, with the subject the message names.
#include <cstdint>
#include <string>
#include <vector>

struct Product {
    int32_t brand = 0;           // the table's row and the one-based product in it;
    int32_t number = 0;          // the stub's own numbers for a product of its own names
    std::string name;            // UTF-8, as the others
    std::string companyFolder;   // no trailing backslash
    bool ownNames = false;
};

// The product of a table row, chosen by number, by name or both (0 and ""
// when not given; without either the product is 11, or 1 in a row of one).
// Answers an empty text, or the problem, with *subject the option it is
// about ("--brand 6").
std::string productOfTable(int32_t brand, int32_t chosen, const std::string& name, Product* product,
                           std::string* subject);

// A product named by the publisher: the names are checked as Windows folder
// and file names (identity_rules.h). The brand and product numbers are left
// as *product holds them.
std::string productOfNames(const std::string& company, const std::string& name, Product* product,
                           std::string* subject);

// The brand table as the packing command lists it: each row's number,
// company folder and products, then the numbers without a row and why.
std::string brandTableListing();

// The product's identity record, UTF-8 lines separated by "\n": the version
// (four numbers), the publisher as given (empty: none), and for a product
// of its own names the company folder and the product; a table product's
// record has the first two lines only, the installer taking the names from
// the table.
struct Identity {
    std::string version;
    std::string publisher;
    std::string companyFolder;  // empty: the brand row's
    std::string productName;    // empty: the brand row's
};
std::vector<unsigned char> identityRecord(const Identity& identity);
// The lines of a record (missing ones empty, so a two-line one reads too).
Identity readIdentity(const std::vector<unsigned char>& record);
