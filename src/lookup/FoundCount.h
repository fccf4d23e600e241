#pragma once

#include <QLabel>

namespace lookup {

class AddressGridModel;

// The number of rows the search found, in a strip of its own under the grid's rows, so that it
// never covers a row, wherever the rows are scrolled, with the UF they are of: "300.850 endereços
// de SP", "1 endereço de SP", "nenhum endereço de SP", or "UF inválida" when the UF searched is
// not one of the 27 and has no rows. While the UF box names another UF than the rows', the strip
// says so, until a search loads it. Nothing while there are no rows to search.
class FoundCount : public QLabel {
    Q_OBJECT
public:
    explicit FoundCount(QWidget* parent = nullptr);

    // Shows the count of `model` as it changes.
    void follow(const AddressGridModel* model);
    // Whether the UF whose rows are searched is one of the 27 (the rows to come, or shown).
    void setUfListed(bool listed);
    // Whose rows are counted (`uf`, one of the 27 or not), and what the UF box names now.
    void setUf(const QString& uf, bool ufListed, const QString& ufBox, bool ufBoxListed);

    // What the strip says for `found` rows (-1: none to search) of `uf` (empty: not said).
    static QString textFor(int found, bool ufListed, const QString& uf = {});
    // What it adds while the UF box names `ufBox`, another UF than the rows'.
    static QString ufBoxNote(const QString& ufBox, bool ufBoxListed);

private:
    void showFound(int found);

    QMetaObject::Connection m_following;
    int m_found = -1;
    bool m_ufListed = true;
    QString m_uf;
    QString m_ufBox;
    bool m_ufBoxListed = true;
};

} // namespace lookup
