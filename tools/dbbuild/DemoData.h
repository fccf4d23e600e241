#pragma once

#include "dbbuild/AddressRows.h"

#include <cstdint>
#include <vector>

namespace dbbuild {

// A made-up but realistic address set for all 27 UFs (about 300,000 rows for SP), the same on
// every run: upper-case streets with accents and apostrophes, districts and cities per UF, CEPs
// ascending within each UF's range, and a few NULLs (whole-city CEPs without street or district,
// and some rows without CEP).
class DemoData {
public:
    // `scale` multiplies every UF's row count (1.0: the full set).
    explicit DemoData(double scale = 1.0);

    bool next(AddressRow& row);

private:
    uint64_t random();
    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(random() % n); }
    std::string streetName();
    std::string districtName();
    void startUf();

    double m_scale;
    uint64_t m_state = 0x5EED0CE9ull;
    std::size_t m_uf = 0;
    std::size_t m_row = 0;
    std::size_t m_rows = 0;
    unsigned m_landmarksUsed = 0;
    uint64_t m_cep = 0;
    uint64_t m_cepStep = 1;
    std::size_t m_city = 0;
    std::size_t m_cityEnd = 0;
    std::size_t m_districtLeft = 0;
    std::string m_district;
    bool m_cityHeader = false;
    bool m_started = false;
};

} // namespace dbbuild
