#include "links/VendorLink.h"

namespace links {

QString vendorLinkHtml(const QString& host)
{
    return QStringLiteral("<a href=\"http://%1\">%2</a>")
        .arg(host.toHtmlEscaped(), QLatin1String(kVendorName));
}

} // namespace links
