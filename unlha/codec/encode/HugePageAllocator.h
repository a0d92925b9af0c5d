#pragma once
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace unlha::encode {

// For the encoder's large buffers: on Linux their memory is asked for in
// huge pages, which the kernel then faults in 2 MiB at a time instead of
// 4 KiB. A fresh process otherwise spends a noticeable part of its packing
// time in page faults on these buffers.
template <class T>
class HugePageAllocator {
public:
    using value_type = T;

    HugePageAllocator() = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
#if defined(__linux__)
        if (large(bytes)) {
            const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
            void* p = std::aligned_alloc(kHugePage, rounded);
            if (!p) throw std::bad_alloc();
            ::madvise(p, rounded, MADV_HUGEPAGE);  // only a hint: refused, the pages stay small
            return static_cast<T*>(p);
        }
#endif
        return static_cast<T*>(::operator new(bytes));
    }

    void deallocate(T* p, std::size_t n) noexcept
    {
        if (large(n * sizeof(T)))
            std::free(p);
        else
            ::operator delete(p);
    }

    friend bool operator==(const HugePageAllocator&, const HugePageAllocator&) { return true; }

private:
    static constexpr std::size_t kHugePage = std::size_t{1} << 21;
#if defined(__linux__)
    static bool large(std::size_t bytes) { return bytes >= kHugePage / 2; }
#else
    static bool large(std::size_t) { return false; }
#endif
};

}  // namespace unlha::encode
