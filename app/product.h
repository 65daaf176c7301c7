#pragma once
// The product this installer carries: its names from the brand table (the
// brand and product numbers fixed when it is built) or, for a product of
// the publisher's own, from its identity record, with its version and
// publisher.
#include <cstdint>

#include "app/registration.h"

// Global state: the product number and the brand row's names, selected at
// start-up and released by the clean-up routine.
extern int32_t productNumber;

// Start-up: the product names begin as an empty array.
void emptyProductNames();

// Element `productNumber` of the brand row's product names; runtime error 4
// below 1 and 1 above their count. The text belongs to the array.
const char* lookUpProductName();

// The product, selected once (the brand row's names are looked up then).
const ProductIdentity& product();

// The clean-up routine: releases the global state.
void cleanUp(int32_t exitCode);
