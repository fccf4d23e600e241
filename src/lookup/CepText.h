#pragma once

#include <QString>

namespace lookup {

// The CEP box's text ("12345-678" with blanks for unfilled positions) turned into the digits to
// search for: the first ".", the first "-", then the first blank eight times are removed, which
// leaves the typed digits in order with the gaps between them closed.
QString cepSearchText(QString maskText);

// A stored CEP as the copy box shows it: the first five characters, "-", then at most three more.
QString formatCep(const QString& cep);

} // namespace lookup
