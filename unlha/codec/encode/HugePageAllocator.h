#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace unlha::encode {

// For the encoder's large buffers: on Linux their memory is asked for in
// huge pages, which the kernel then faults in 2 MiB at a time instead of
// 4 KiB. A fresh process otherwise spends a noticeable part of its packing
// time in page faults on these buffers.
//
// They are mapped and unmapped directly rather than through malloc: once a
// block malloc had mapped was freed, malloc served blocks of that size from
// its heaps instead, which keep freed pages resident. A program that packs
// one archive after another (the backup of many games in one run) then held
// the buffers of every earlier encoder as well.
template <class T> class HugePageAllocator {
public:
    using value_type = T;

    HugePageAllocator() = default;
    template <class U> HugePageAllocator(const HugePageAllocator<U>&) noexcept { }

    T* allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
#if defined(__linux__)
        if (large(bytes)) {
            const std::size_t rounded = roundUp(bytes);
            // Mapped with a huge page to spare, then trimmed to an aligned
            // start. The end is left at the last small page: a huge page
            // there would be faulted in whole for the few bytes past the
            // last full one (the 64 KiB of history before a 2 MiB part).
            void* mapped =
                ::mmap(nullptr, rounded + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped == MAP_FAILED)
                throw std::bad_alloc();
            const auto start = reinterpret_cast<std::uintptr_t>(mapped);
            const std::uintptr_t aligned = (start + HugePage - 1) & ~(std::uintptr_t{HugePage} - 1);
            if (aligned > start)
                ::munmap(mapped, aligned - start);
            ::munmap(reinterpret_cast<void*>(aligned + rounded), start + HugePage - aligned);
            void* p = reinterpret_cast<void*>(aligned);
            ::madvise(p, rounded, MADV_HUGEPAGE);  // only a hint: refused, the pages stay small
            return static_cast<T*>(p);
        }
#endif
        return static_cast<T*>(::operator new(bytes));
    }

    void deallocate(T* p, std::size_t n) noexcept
    {
#if defined(__linux__)
        if (large(n * sizeof(T)))
            ::munmap(p, roundUp(n * sizeof(T)));
        else
#endif
            ::operator delete(p);
    }

    friend bool operator==(const HugePageAllocator&, const HugePageAllocator&)
    {
        return true;
    }

private:
    static constexpr std::size_t HugePage = std::size_t{1} << 21;
    static constexpr std::size_t Page = 4096;
    static std::size_t roundUp(std::size_t bytes)
    {
        return (bytes + Page - 1) / Page * Page;
    }
#if defined(__linux__)
    static bool large(std::size_t bytes)
    {
        return bytes >= HugePage / 2;
    }
#else
    static bool large(std::size_t)
    {
        return false;
    }
#endif
};

}  // namespace unlha::encode
