#include "lookup/FoundCount.h"

#include "lookup/AddressGridModel.h"

#include <QLocale>

namespace lookup {

FoundCount::FoundCount(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("LabelEncontrados"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void FoundCount::follow(const AddressGridModel* model)
{
    disconnect(m_following);
    if (model) m_following = connect(model, &AddressGridModel::foundChanged, this, &FoundCount::showFound);
    showFound(model ? model->found() : -1);
}

void FoundCount::setUfListed(bool listed)
{
    m_ufListed = listed;
    showFound(m_found);
}

QString FoundCount::textFor(int found, bool ufListed)
{
    // The window's own words, as its captions and the grid's column titles: Portuguese whatever the
    // user's language, so they are not translated. The notes and messages that tell what the
    // program is doing or what went wrong are sentences, and translate (UfRows.cpp).
    if (found < 0) return {};
    if (found == 0) return ufListed ? QStringLiteral("nenhum endereço") : QStringLiteral("UF inválida");
    if (found == 1) return QStringLiteral("1 endereço");
    return QStringLiteral("%1 endereços").arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(found));
}

void FoundCount::showFound(int found)
{
    m_found = found;
    setText(textFor(found, m_ufListed));
    setVisible(found >= 0);
}

} // namespace lookup
