#pragma once

#include <firebird/Interface.h>

#include <type_traits>
#include <utility>

namespace addressdb {

// Holds one interface of the client library and lets go of it when it goes out of scope:
// release() for a counted one (statement, cursor, metadata, attachment, transaction), dispose()
// for a builder. Held inside the try block of a call, they are let go of before its handler runs,
// in the reverse order of their declaration.
template <typename T> class FbRef {
public:
    FbRef() = default;
    explicit FbRef(T* held) : m_held(held) {}
    ~FbRef() { reset(); }
    FbRef(FbRef&& other) noexcept : m_held(std::exchange(other.m_held, nullptr)) {}
    FbRef& operator=(FbRef&& other) noexcept
    {
        if (this != &other) reset(std::exchange(other.m_held, nullptr));
        return *this;
    }
    FbRef(const FbRef&) = delete;
    FbRef& operator=(const FbRef&) = delete;

    T* get() const { return m_held; }
    T* operator->() const { return m_held; }
    explicit operator bool() const { return m_held != nullptr; }

    void reset(T* held = nullptr)
    {
        if (T* old = std::exchange(m_held, held)) {
            if constexpr (std::is_base_of_v<Firebird::IReferenceCounted, T>)
                old->release();
            else
                old->dispose();
        }
    }
    // After the interface's own last call (a cursor's close, a statement's free, a commit), which
    // let go of it already.
    void forget() { m_held = nullptr; }

private:
    T* m_held = nullptr;
};

} // namespace addressdb
