// Object allocation through the library's replaceable allocator. The library is built
// without exceptions: a failed allocation yields nullptr (and "Out of memory" from
// VYN_malloc), never a throw.
#pragma once

#include <new>
#include <utility>

#include "VYN_stdinc.h"

namespace vyn {

template <class T, class... Args>
T *New(Args &&...args)
{
    void *mem = VYN_malloc(sizeof(T));
    return mem ? new (mem) T(std::forward<Args>(args)...) : nullptr;
}

template <class T>
void Delete(T *object)
{
    if (object) {
        object->~T();
        VYN_free(object);
    }
}

// Owning pointer for memory from VYN_malloc and friends.
template <class T>
class MallocPtr {
public:
    MallocPtr() = default;
    explicit MallocPtr(T *p) : p_(p) {}
    MallocPtr(const MallocPtr &) = delete;
    MallocPtr &operator=(const MallocPtr &) = delete;
    MallocPtr(MallocPtr &&o) noexcept : p_(o.release()) {}
    MallocPtr &operator=(MallocPtr &&o) noexcept { reset(o.release()); return *this; }
    ~MallocPtr() { VYN_free(p_); }
    T *get() const { return p_; }
    T *release() { T *p = p_; p_ = nullptr; return p; }
    void reset(T *p = nullptr) { VYN_free(p_); p_ = p; }
    explicit operator bool() const { return p_ != nullptr; }
private:
    T *p_ = nullptr;
};

} // namespace vyn
