// Reads typed values off the front of a fuzzer's input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class FuzzInput {
public:
    FuzzInput(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return size_ == 0; }
    uint8_t Byte() { return Take<uint8_t>(); }
    template <class T>
    T Take()
    {
        T value{};
        size_t n = size_ < sizeof(T) ? size_ : sizeof(T);
        std::memcpy(&value, data_, n);
        data_ += n;
        size_ -= n;
        return value;
    }
    // The rest of the input as a NUL-terminated string (embedded NULs end it early).
    std::string Rest()
    {
        std::string text(reinterpret_cast<const char *>(data_), size_);
        data_ += size_;
        size_ = 0;
        return text;
    }
    std::string Text(size_t max)
    {
        size_t n = Byte() % (max + 1);
        n = n < size_ ? n : size_;
        std::string text(reinterpret_cast<const char *>(data_), n);
        data_ += n;
        size_ -= n;
        return text;
    }
private:
    const uint8_t *data_;
    size_t size_;
};
