#pragma once

#include <QString>

namespace links {

// The vendor's name as the banner's link shows it.
inline constexpr const char* kVendorName = "SistemasTarn";

// The banner link's text: one anchor to "http://" + `host`, showing the vendor's name.
QString vendorLinkHtml(const QString& host);

} // namespace links
