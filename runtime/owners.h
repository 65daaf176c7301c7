#pragma once
// Owners of Windows resources: each releases what it holds when it goes out
// of scope, so that no path through a routine has to remember to. Moved, never
// copied. Win32 code only.
#include <windows.h>
#include <objbase.h>

#include <cstdlib>

// One owner shape; the traits say what "none" is, what counts as held and how
// it is released.
template <typename Traits>
class Owner {
public:
    using Type = typename Traits::Type;

    Owner() = default;
    explicit Owner(Type value) : value_(value) {}
    ~Owner() { reset(); }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    Owner(Owner&& other) noexcept : value_(other.release()) {}
    Owner& operator=(Owner&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    Type get() const { return value_; }
    bool held() const { return Traits::held(value_); }
    explicit operator bool() const { return held(); }
    // For functions that answer the resource through a pointer.
    Type* out() {
        reset();
        return &value_;
    }
    // Hands the resource over; the owner then holds nothing.
    Type release() {
        Type value = value_;
        value_ = Traits::none();
        return value;
    }
    void reset(Type value = Traits::none()) {
        if (held()) Traits::free(value_);
        value_ = value;
    }

private:
    Type value_ = Traits::none();
};

struct HandleTraits {  // files, threads, processes, mutexes
    using Type = HANDLE;
    static HANDLE none() { return nullptr; }
    static bool held(HANDLE h) { return h && h != INVALID_HANDLE_VALUE; }
    static void free(HANDLE h) { CloseHandle(h); }
};
struct FindTraits {  // FindFirstFile's search
    using Type = HANDLE;
    static HANDLE none() { return INVALID_HANDLE_VALUE; }
    static bool held(HANDLE h) { return h != INVALID_HANDLE_VALUE; }
    static void free(HANDLE h) { FindClose(h); }
};
struct GdiTraits {  // fonts, bitmaps, brushes
    using Type = HGDIOBJ;
    static HGDIOBJ none() { return nullptr; }
    static bool held(HGDIOBJ h) { return h != nullptr; }
    static void free(HGDIOBJ h) { DeleteObject(h); }
};
struct MemoryDcTraits {  // CreateCompatibleDC's device contexts
    using Type = HDC;
    static HDC none() { return nullptr; }
    static bool held(HDC h) { return h != nullptr; }
    static void free(HDC h) { DeleteDC(h); }
};
struct ScreenDcTraits {  // GetDC(nullptr): the screen's device context
    using Type = HDC;
    static HDC none() { return nullptr; }
    static bool held(HDC h) { return h != nullptr; }
    static void free(HDC h) { ReleaseDC(nullptr, h); }
};
struct CursorTraits {  // cursors made from bytes (never the system's shared ones)
    using Type = HCURSOR;
    static HCURSOR none() { return nullptr; }
    static bool held(HCURSOR h) { return h != nullptr; }
    static void free(HCURSOR h) { DestroyCursor(h); }
};
struct KeyTraits {  // registry keys
    using Type = HKEY;
    static HKEY none() { return nullptr; }
    static bool held(HKEY h) { return h != nullptr; }
    static void free(HKEY h) { RegCloseKey(h); }
};
template <typename T>
struct HeapTraits {  // malloc's blocks
    using Type = T*;
    static T* none() { return nullptr; }
    static bool held(T* p) { return p != nullptr; }
    static void free(T* p) { std::free(p); }
};
template <typename T>
struct CoTaskTraits {  // memory the shell hands over (item lists)
    using Type = T*;
    static T* none() { return nullptr; }
    static bool held(T* p) { return p != nullptr; }
    static void free(T* p) { CoTaskMemFree(p); }
};

template <typename T>
struct LocalTraits {  // LocalAlloc's blocks (security descriptors, SID texts)
    using Type = T*;
    static T* none() { return nullptr; }
    static bool held(T* p) { return p != nullptr; }
    static void free(T* p) { LocalFree(p); }
};

using OwnedHandle = Owner<HandleTraits>;
using FindHandle = Owner<FindTraits>;
using GdiObject = Owner<GdiTraits>;
using MemoryDc = Owner<MemoryDcTraits>;
using ScreenDc = Owner<ScreenDcTraits>;
using OwnedCursor = Owner<CursorTraits>;
using RegistryKey = Owner<KeyTraits>;
template <typename T>
using HeapBuffer = Owner<HeapTraits<T>>;
template <typename T>
using CoTaskMemory = Owner<CoTaskTraits<T>>;
template <typename T>
using LocalMemory = Owner<LocalTraits<T>>;

// A COM interface pointer, released once.
template <typename I>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    I* get() const { return p_; }
    I* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For CoCreateInstance and QueryInterface.
    void** out() {
        reset();
        return reinterpret_cast<void**>(&p_);
    }
    void reset() {
        if (p_) p_->Release();
        p_ = nullptr;
    }

private:
    I* p_ = nullptr;
};

// Selects a GDI object into a device context and puts the previous one back.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~SelectedObject() { SelectObject(dc_, old_); }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};
