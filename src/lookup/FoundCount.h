#pragma once

#include <QLabel>

namespace lookup {

class AddressGridModel;

// The number of rows the search found, in a strip of its own under the grid's rows, so that it
// never covers a row, wherever the rows are scrolled: "300.850 endereços", "1 endereço",
// "nenhum endereço", or "UF inválida" when the UF searched is not one of the 27 and has no rows.
// Nothing while there are no rows to search.
class FoundCount : public QLabel {
    Q_OBJECT
public:
    explicit FoundCount(QWidget* parent = nullptr);

    // Shows the count of `model` as it changes.
    void follow(const AddressGridModel* model);
    // Whether the UF whose rows are searched is one of the 27 (the rows to come, or shown).
    void setUfListed(bool listed);

    // What the strip says for `found` rows (-1: none to search).
    static QString textFor(int found, bool ufListed);

private:
    void showFound(int found);

    QMetaObject::Connection m_following;
    int m_found = -1;
    bool m_ufListed = true;
};

} // namespace lookup
