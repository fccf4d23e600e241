#include "lookup/FoundCount.h"

#include "lookup/AddressGridModel.h"

#include <QCoreApplication>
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

void FoundCount::setUf(const QString& uf, bool ufListed, const QString& ufBox, bool ufBoxListed)
{
    m_uf = uf;
    m_ufListed = ufListed;
    m_ufBox = ufBox;
    m_ufBoxListed = ufBoxListed;
    showFound(m_found);
}

QString FoundCount::textFor(int found, bool ufListed, const QString& uf)
{
    // The window's own words, as its captions and the grid's column titles: Portuguese whatever the
    // user's language, so they are not translated. The notes and messages that tell what the
    // program is doing, what went wrong or what to do are sentences, and translate (UfRows.cpp,
    // ufBoxNote).
    if (found < 0) return {};
    if (found == 0 && !ufListed) return QStringLiteral("UF inválida");
    const QString of = uf.isEmpty() ? QString() : QStringLiteral(" de ") + uf;
    if (found == 0) return QStringLiteral("nenhum endereço") + of;
    if (found == 1) return QStringLiteral("1 endereço") + of;
    return QStringLiteral("%1 endereços").arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(found)) +
           of;
}

QString FoundCount::ufBoxNote(const QString& ufBox, bool ufBoxListed)
{
    if (ufBox.isEmpty()) return QCoreApplication::translate("FoundCount", "no UF in the UF box: choose one");
    if (!ufBoxListed) return QCoreApplication::translate("FoundCount", "%1 is not a UF").arg(ufBox);
    return QCoreApplication::translate("FoundCount", "%1: type a CEP or a street to search it").arg(ufBox);
}

void FoundCount::showFound(int found)
{
    m_found = found;
    QString text = textFor(found, m_ufListed, m_uf);
    // The rows shown are not of the UF the box names: the next search's, until it loads them.
    if (found >= 0 && m_ufBox != m_uf) text += QStringLiteral(" — ") + ufBoxNote(m_ufBox, m_ufBoxListed);
    setText(text);
    setVisible(found >= 0);
}

} // namespace lookup
