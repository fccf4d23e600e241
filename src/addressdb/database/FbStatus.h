#pragma once

#include "addressdb/database/ClientLibrary.h"

#include <firebird/Interface.h>

#include <cerrno>

namespace addressdb {

// A status object of the client library wrapped so that errors throw Firebird::FbException;
// callers turn that into DatabaseError with ClientLibrary::errorText.
//
// Every call into the library starts with one of these, so it also clears errno: some of the
// embedded engine's file loops retry while errno reads EINTR without checking that the call failed,
// and a signal that interrupted the event loop's poll (SIGTERM, SIGCHLD) leaves exactly that behind.
// Detaching after Ctrl+C then spun forever.
struct FbStatus {
    explicit FbStatus(const ClientLibrary& lib) : raw(lib.master()->getStatus()), wrapper(raw) { errno = 0; }
    ~FbStatus() { raw->dispose(); }
    FbStatus(const FbStatus&) = delete;
    FbStatus& operator=(const FbStatus&) = delete;

    Firebird::ThrowStatusWrapper* operator&() { return &wrapper; }

    Firebird::IStatus* raw;
    Firebird::ThrowStatusWrapper wrapper;
};

} // namespace addressdb
