// The product table: brand row and product number, the product names and the
// selected name.
#include "app/product.h"

#include "app/install_rules.h"
#include "data/embedded.h"

int32_t productNumber;
Text productName;

namespace {

Text productListText;
TextArray productNames;

}  // namespace

void emptyProductNames() { productNames = TextArray(); }

Text selectBrandAndProduct() {
    productNumber = productNumberRecord;
    const BrandRow* row = findBrandRow(brandNumberRecord);
    Text companyFolder(row ? row->companyFolder : nullptr);
    // A copy of the row's list, kept until the clean-up routine although the
    // split copies each name: the global state holds its own list on purpose.
    productListText = Text(row ? row->productList : nullptr);
    productNames = splitText(productListText.get(), "|");
    productName = Text(lookUpProductName());
    return companyFolder;
}

const char* lookUpProductName() { return productNames.at(productNumber); }

void cleanUp() {
    productListText = Text();
    productNames = TextArray();
    productName = Text();
}
