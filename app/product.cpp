// The product: brand row and product number, the product names and the
// identity an installation is made under.
#include "app/product.h"

#include "app/install_rules.h"
#include "app/run_log.h"
#include "data/embedded.h"

int32_t productNumber;

namespace {

Text productListText;
TextArray productNames;
ProductIdentity* selected;

}  // namespace

void emptyProductNames() { productNames = TextArray(); }

const char* lookUpProductName() { return productNames.at(productNumber); }

const ProductIdentity& product() {
    if (!selected) {
        productNumber = productNumberRecord;
        const BrandRow* row = findBrandRow(brandNumberRecord);
        // A copy of the row's list, kept until the clean-up routine although
        // the split copies each name: the global state holds its own list.
        productListText = Text(row ? row->productList : nullptr);
        productNames = splitText(productListText.get(), "|");
        selected = new ProductIdentity(parseIdentity(productIdentity.data, byteSetLength(&productIdentity),
                                                     row ? row->companyFolder : nullptr, lookUpProductName()));
    }
    return *selected;
}

void cleanUp(int32_t exitCode) {
    closeRunLog(exitCode);
    productListText = Text();
    productNames = TextArray();
    delete selected;
    selected = nullptr;
}
