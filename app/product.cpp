// The product table: brand row and product number, the product names and the
// selected name.
#include "app/product.h"

#include "app/install_rules.h"

#ifndef BRAND_NUMBER
#define BRAND_NUMBER 0
#endif
#ifndef PRODUCT_NUMBER
#define PRODUCT_NUMBER 11
#endif

int32_t productNumber;
Text productName;

namespace {

Text productListText;
TextArray productNames;

}  // namespace

void emptyProductNames() { productNames = TextArray(); }

Text selectBrandAndProduct() {
    productNumber = PRODUCT_NUMBER;
    const BrandRow* row = findBrandRow(BRAND_NUMBER);
    Text companyFolder(row ? row->companyFolder : nullptr);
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
