#pragma once
// An ordered list of owned values, zero-based, growing as values are
// appended. For the program's own value types (texts, small records of
// them), which are moved by their bytes when the list grows. No Windows calls.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/fatal.h"

template <typename T>
class List {
public:
    List() = default;
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    List(List&& o) noexcept : items_(o.items_), count_(o.count_), capacity_(o.capacity_) {
        o.items_ = nullptr;
        o.count_ = o.capacity_ = 0;
    }
    List& operator=(List&& o) noexcept {
        List moved(static_cast<List&&>(o));
        swap(moved);
        return *this;
    }
    ~List() {
        for (size_t i = 0; i < count_; ++i) items_[i].~T();
        std::free(items_);
    }

    size_t count() const { return count_; }
    const T& operator[](size_t i) const { return items_[i]; }
    T& operator[](size_t i) { return items_[i]; }
    const T* begin() const { return items_; }
    const T* end() const { return items_ + count_; }

    void append(T value) {
        if (count_ == capacity_) {
            size_t grown = capacity_ ? capacity_ * 2 : 8;
            auto* bigger = static_cast<T*>(allocateOrDie(grown * sizeof(T)));
            if (count_) std::memcpy(static_cast<void*>(bigger), static_cast<void*>(items_), count_ * sizeof(T));
            std::free(items_);
            items_ = bigger;
            capacity_ = grown;
        }
        new (&items_[count_++]) T(static_cast<T&&>(value));
    }

private:
    void swap(List& o) {
        T* items = items_;
        size_t count = count_, capacity = capacity_;
        items_ = o.items_, count_ = o.count_, capacity_ = o.capacity_;
        o.items_ = items, o.count_ = count, o.capacity_ = capacity;
    }

    T* items_ = nullptr;
    size_t count_ = 0;
    size_t capacity_ = 0;
};
