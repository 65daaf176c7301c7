// Start-up, the window-created step, the product name and shutdown.
#include "app/installer.h"

#include "app/install_rules.h"
#include "data/embedded.h"
#include "runtime/fatal.h"
#include "runtime/runtime.h"
#include "ui/control_services.h"
#include "ui/layout.h"

// The product's index into productNames, copied from productNumberRecord by selectBrandAndProduct
// before lookUpProductName reads it; cleanUp leaves it unchanged.
int32_t productNumber;
// The selected product's name, copied from the element lookUpProductName returns, so it stays
// valid after productNames is replaced; cleanUp empties it.
Text productName;

namespace {

// The brand row's product list text that splitText cuts at each "|" into productNames; cleanUp
// empties both.
Text productListText;
TextArray productNames;

// The handlers return nothing to the event dispatch.
HandlerAnswer created(const int32_t*) {
    onWindowCreated();
    return {};
}
HandlerAnswer closeReleased(const int32_t*) {
    onCloseLabelReleased();
    return {};
}
// Passes the first three values of the dispatch's argument array on unchanged.
HandlerAnswer installPressed(const int32_t* args) {
    onInstallLabelPressed(args[0], args[1], args[2]);
    return {};
}
HandlerAnswer startClicked(const int32_t*) {
    onStartClicked();
    return {};
}
HandlerAnswer extractProgress(const int32_t* args) {
    onExtractProgress(args[0]);
    return {};
}

const EventBinding kBindings[] = {
    {kMainWindowControlId, kEventCreated, created},
    {kCloseLabelId, kEventLeftReleased, closeReleased},
    {kInstallLabelId, kEventLeftPressed, installPressed},
    {kStartButtonId, kEventClicked, startClicked},
    {kZipControlId, kEventProgress, extractProgress},
};

const WindowLayout kMainWindow = {
    kMainWindowId, kMainWindowControlId, kMainWindowTitle, kMainWindowWidth, kMainWindowHeight,
    kMainWindowBackground, kMainControls, kMainControlCount, kBindings,
    sizeof kBindings / sizeof kBindings[0],
};

}  // namespace

// The order matters: the runtime starts first, the clean-up routine is registered before the
// window loads, and the function returns 0 only after the message loop ends.
int32_t startUp() {
    initRuntime();
    productNames = TextArray();
    registerCleanUp(cleanUp);
    if (!loadWindow(kMainWindow)) raiseRuntimeError(0, "载入启动窗口失败");
    runMessageLoop();
    return 0;
}

void cleanUp() {
    productListText = Text();
    productNames = TextArray();
    productName = Text();
}

const char* lookUpProductName() { return productNames.at(productNumber); }

// productNumber has to be set and the list split before lookUpProductName runs. With no brand row,
// the folder and list texts are built from null, and the split then has only that to work on.
Text selectBrandAndProduct() {
    productNumber = productNumberRecord;
    const BrandRow* row = findBrandRow(brandNumberRecord);
    Text companyFolder(row ? row->companyFolder : nullptr);
    productListText = Text(row ? row->productList : nullptr);
    productNames = splitText(productListText.get(), "|");
    productName = Text(lookUpProductName());
    return companyFolder;
}

// The caption is the drive root, the company folder and the product name joined with no separator
// added here; the root comes from the free megabytes on D:, which stay 0 if the query fails.
void onWindowCreated() {
    writeInt(kMainWindowId, kMainWindowControlId, PropWidth, kMainWindowWidth);
    writeInt(kMainWindowId, kMainWindowControlId, PropHeight, kMainWindowHeight);
    writeInt(kMainWindowId, kMainWindowControlId, PropTop, 300);
    int64_t usedMB = 0, freeMB = 0, totalMB = 0;
    queryDiskSpace("d:", &usedMB, &freeMB, &totalMB);
    const char* driveRoot = chooseDriveRoot(freeMB);
    Text companyFolder = selectBrandAndProduct();
    writeText(kMainWindowId, kInstallLabelId, PropCaption,
              concat({driveRoot, companyFolder.get(), productName.get()}).get());
}

// The close label always ends the installer with exit code 0.
void onCloseLabelReleased() { exitInstaller(0); }
