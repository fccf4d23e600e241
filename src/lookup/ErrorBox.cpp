#include "ErrorBox.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <exception>

namespace lookup {

namespace {
ErrorBox& currentBox()
{
    static ErrorBox box;
    return box;
}
} // namespace

void setErrorBox(ErrorBox box)
{
    currentBox() = std::move(box);
}

void showErrorBox(QWidget* parent, const QString& title, const QString& text)
{
    if (currentBox()) {
        currentBox()(parent, title, text);
        return;
    }
    QMessageBox::critical(parent, title, text);
}

void guarded(QWidget* window, const std::function<void()>& handler)
{
    QString message;
    try {
        handler();
        return;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    showErrorBox(window, QCoreApplication::applicationName(), message);
}

} // namespace lookup
