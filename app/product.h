#pragma once
// The product this installer carries: the brand and product numbers fixed at
// build time and the installer's global state derived from them.
#include <cstdint>

#include "runtime/text.h"

// Global state, written only by the window-created step (selectBrandAndProduct)
// and released by the clean-up routine.
extern int32_t productNumber;
extern Text productName;

// Start-up: the product names begin as an empty array.
void emptyProductNames();

// Brand and product selection of the window-created step: sets
// productNumber, the product list and names, and productName; answers the
// brand row's company folder.
Text selectBrandAndProduct();

// Element `productNumber` of the product names; runtime error 4 below 1 and
// 1 above their count. The text belongs to the array.
const char* lookUpProductName();

// The clean-up routine: releases the global state.
void cleanUp();
