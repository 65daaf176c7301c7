#pragma once
// The event record: one event on its way from the control that raises it to
// the bound handler, and the handler's answer on its way back.
#include <cstdint>

struct EventRecord {
    uint32_t windowId;
    uint32_t controlId;   // the window's own identifier (or 0) for window events
    int32_t event;
    int32_t argCount;     // 0..5
    int32_t args[5];
    int32_t hasResult;    // 0 when sent; 1 when the handler returned a value
    int32_t result;       // 0 when sent; the handler's value when hasResult is 1
};

// What a handler answers: most handlers return nothing.
struct HandlerAnswer {
    bool hasValue = false;
    int32_t value = 0;
};
using EventHandler = HandlerAnswer (*)(const int32_t* args);

// True when the sender should drop what raised the event: a handler ran and
// answered the value 0 (false).
inline bool handlerSaidNo(int32_t handled, const EventRecord& record) {
    return handled != 0 && record.hasResult == 1 && record.result == 0;
}
