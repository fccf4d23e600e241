#pragma once

#include "dbbuild/AddressRows.h"

#include <string>
#include <string_view>
#include <vector>

namespace dbbuild {

// What a database was built from, as it records it (the table CEPTARN_EDITION): the form of its
// source ("directory", "dump", "tsv", "demo"), for the postal directory the month of the full
// edition (YYMM, from eDNE_Basico_YYMM.zip) and of the last monthly update applied, and how its
// text was stored, which an update keeps.
struct Edition {
    std::string source;
    std::string month; // YYMM of the full edition; empty where the input's name did not tell
    std::string delta; // YYMM of the last update applied; empty for none
    Charset charset = Charset::Win1252;
    bool keepCase = false;
};

// The names a full edition and a monthly update of the directory are sold under.
inline constexpr std::string_view kFullEditionName = "eDNE_Basico_";
inline constexpr std::string_view kDeltaName = "eDNE_Delta_Basico_";

// The month YYMM that `names` give after `prefix` (any case, anywhere in a name: "eDNE_Basico_2411
// (1).zip" as a browser saves a second copy); the first name that tells decides. Empty when none
// does.
std::string monthIn(const std::vector<std::string>& names, std::string_view prefix);

// The month after `yymm` ("2412" -> "2501").
std::string nextMonth(const std::string& yymm);
// `yymm` as a reader sees it: "11/2024".
std::string monthText(const std::string& yymm);

// The edition in a sentence of the user's language: "the postal directory, edition 11/2024, with
// the update of 12/2024", "the open CEP dump", ...
std::string editionText(const Edition& edition);

// Whether `delta` may be applied to a database of `edition`: empty when it may, else why not and
// what to do (already applied, older than the database, a month left out before it, not built
// from the directory, or its edition unknown).
std::string refusedUpdate(const Edition& edition, const std::string& delta);

} // namespace dbbuild
