#pragma once

#include "ClientLibrary.h"

#include <firebird/Interface.h>

namespace addressdb {

// A status object of the client library wrapped so that errors throw Firebird::FbException;
// callers turn that into DatabaseError with ClientLibrary::errorText.
struct FbStatus {
    explicit FbStatus(const ClientLibrary& lib) : raw(lib.master()->getStatus()), wrapper(raw) {}
    ~FbStatus() { raw->dispose(); }
    FbStatus(const FbStatus&) = delete;
    FbStatus& operator=(const FbStatus&) = delete;

    Firebird::ThrowStatusWrapper* operator&() { return &wrapper; }

    Firebird::IStatus* raw;
    Firebird::ThrowStatusWrapper wrapper;
};

} // namespace addressdb
