#pragma once

#include "addressdb/rows/PageStretch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace addressdb {

// A growable array of plain values, for the row store's column buffers.
//
// Loading a large UF writes some 28 MB of fresh memory, and fresh memory is dear: a vector copies
// itself each time it grows, and every new 4 KB page costs a fault (about 3 us each in a virtual
// machine, 80 ms for SP). So on Linux a large array gets its own stretch of address space, sized
// well past any column and aligned for 2 MB pages, which it fills without ever moving; the kernel
// backs it with huge pages where it can (transparent huge pages in "madvise" or "always" mode),
// one fault per 2 MB. Shrinking hands back everything past the last used 4 KB page. Small arrays,
// and other systems (PageStretch_none.cpp), use the heap.
template <typename T> class PodBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PodBuffer() = default;
    ~PodBuffer() { release(); }
    PodBuffer(PodBuffer&& other) noexcept { steal(other); }
    PodBuffer& operator=(PodBuffer&& other) noexcept
    {
        if (this != &other) {
            release();
            steal(other);
        }
        return *this;
    }
    PodBuffer(const PodBuffer&) = delete;
    PodBuffer& operator=(const PodBuffer&) = delete;

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    const T& back() const { return m_data[m_size - 1]; }

    void push_back(T value)
    {
        if (m_size == m_capacity) grow(m_size + 1);
        m_data[m_size++] = value;
    }
    // Room for `count` more values: write them at the returned place, then commit what was written.
    T* extend(std::size_t count)
    {
        if (m_capacity - m_size < count) grow(m_size + count);
        return m_data + m_size;
    }
    void commit(std::size_t count) { m_size += count; }
    // Empty, keeping the memory for the next fill.
    void clear() { m_size = 0; }

    // `hugePages`: see mapStretch; a buffer about to be filled whole at once is faster without.
    void reserve(std::size_t count, bool hugePages = true)
    {
        if (count > m_capacity) resizeStorage(count, hugePages);
    }
    void shrinkToFit();

    // Memory held for the values: the heap block, or the used pages of a mapped stretch.
    std::size_t heldBytes() const { return m_mapped != 0 ? usedPageBytes() : m_capacity * sizeof(T); }

private:
    static constexpr std::size_t kMapFrom = std::size_t(1) << 20;   // bytes
    static constexpr std::size_t kHugePage = std::size_t(2) << 20;  // bytes
    static constexpr std::size_t kStretch = std::size_t(256) << 20; // address space, not memory
    static constexpr std::size_t kPage = 4096;

    static std::size_t roundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }
    std::size_t usedPageBytes() const { return roundUp(m_size * sizeof(T), kPage); }

    void grow(std::size_t needed) { resizeStorage(std::max({needed, m_capacity * 2, std::size_t(16)})); }
    void resizeStorage(std::size_t count, bool hugePages = true);
    void release();
    void steal(PodBuffer& other)
    {
        m_data = other.m_data;
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        m_mapped = other.m_mapped;
        other.m_data = nullptr;
        other.m_size = other.m_capacity = other.m_mapped = 0;
    }

    T* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::size_t m_mapped = 0; // length of the mapped stretch; 0 while on the heap
};

template <typename T> void PodBuffer<T>::resizeStorage(std::size_t count, bool hugePages)
{
    const std::size_t bytes = count * sizeof(T);
    if (m_mapped != 0) {
        // Past the mapping (a shrunk one refilled for the next UF, or a column over 200 MB): the
        // stretch grows or its pages move, without being copied.
        const std::size_t length = roundUp(bytes, kPage);
        m_data = static_cast<T*>(remapStretch(m_data, m_mapped, length));
        m_mapped = length;
        m_capacity = length / sizeof(T);
        return;
    }
    if (bytes >= kMapFrom) {
        const std::size_t length = std::max(kStretch, roundUp(bytes, kHugePage));
        if (void* stretch = mapStretch(length, hugePages)) {
            if (m_size) std::memcpy(stretch, m_data, m_size * sizeof(T));
            std::free(m_data);
            m_data = static_cast<T*>(stretch);
            m_mapped = length;
            m_capacity = length / sizeof(T);
            return;
        }
        // No stretch here: the heap will do.
    }
    void* p = std::realloc(m_data, std::max<std::size_t>(bytes, 1));
    if (!p) throw std::bad_alloc();
    m_data = static_cast<T*>(p);
    m_capacity = count;
}

template <typename T> void PodBuffer<T>::shrinkToFit()
{
    if (m_mapped != 0) {
        // Unmapping part of a huge page splits it, so the unused rest of the last one goes too.
        const std::size_t used = usedPageBytes();
        if (used < m_mapped) {
            unmapStretch(reinterpret_cast<char*>(m_data) + used, m_mapped - used);
            m_mapped = used;
            m_capacity = used / sizeof(T);
        }
        if (m_mapped == 0) m_data = nullptr; // nothing was used
        return;
    }
    if (m_capacity > m_size) {
        void* p = std::realloc(m_data, std::max<std::size_t>(m_size * sizeof(T), 1));
        if (p) {
            m_data = static_cast<T*>(p);
            m_capacity = m_size;
        }
    }
}

template <typename T> void PodBuffer<T>::release()
{
    if (m_mapped != 0) {
        unmapStretch(m_data, m_mapped);
        m_data = nullptr;
    }
    std::free(m_data);
    m_data = nullptr;
    m_size = m_capacity = m_mapped = 0;
}

} // namespace addressdb
