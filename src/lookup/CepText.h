#pragma once

#include <QString>

namespace lookup {

// The CEP box's text ("12345-678" with blanks for unfilled positions) turned into the digits to
// search for: the first ".", the first "-", then the first blank eight times are removed, which
// leaves the typed digits in order with the gaps between them closed.
QString cepSearchText(QString maskText);

// A stored CEP as the copy box shows it: the first five characters, "-", then at most three more.
QString formatCep(const QString& cep);

// An address on one line as it is written in Brazil: "AVENIDA PAULISTA, BELA VISTA, SÃO PAULO - SP,
// 01310-100". A part that is NULL or empty is left out with its comma.
QString addressLine(const QString& street, const QString& district, const QString& city, const QString& uf,
                    const QString& cep);

} // namespace lookup
