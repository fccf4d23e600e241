#include "lookup/ErrorBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>

#include <exception>
#include <vector>

namespace lookup {

namespace {
ErrorBox& currentBox()
{
    static ErrorBox box;
    return box;
}

// While a message box is up, the characters typed into it that it has no use for (the rest of a
// CEP typed on after the keystroke whose search failed) are kept, and typed into the control that
// had the focus once the box is closed. Enter, Esc and Space still close the box.
class KeysKeptForTheWindow : public QObject {
public:
    KeysKeptForTheWindow() : m_target(QApplication::focusWidget()) { qApp->installEventFilter(this); }
    ~KeysKeptForTheWindow() override
    {
        qApp->removeEventFilter(this);
        if (!m_target) return;
        // Posted, not sent: the handler that showed the box finishes first, and keys typed after
        // the box closed come after these.
        for (const Key& key : m_keys) {
            QCoreApplication::postEvent(m_target,
                                        new QKeyEvent(QEvent::KeyPress, key.key, key.modifiers, key.text));
            QCoreApplication::postEvent(m_target,
                                        new QKeyEvent(QEvent::KeyRelease, key.key, key.modifiers, key.text));
        }
        if (QWidget* window = m_target->window()) window->activateWindow();
    }
    KeysKeptForTheWindow(const KeysKeptForTheWindow&) = delete;
    KeysKeptForTheWindow& operator=(const KeysKeptForTheWindow&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !m_target || !watched->isWidgetType()) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers chords = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        if (key->text().isEmpty() || !key->text().at(0).isPrint() || key->key() == Qt::Key_Space ||
            (key->modifiers() & chords))
            return false;
        m_keys.push_back({key->key(), key->modifiers(), key->text()});
        return true;
    }

private:
    struct Key {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    QPointer<QWidget> m_target;
    std::vector<Key> m_keys;
};

} // namespace

void setErrorBox(ErrorBox box)
{
    currentBox() = std::move(box);
}

bool errorBoxReplaced()
{
    return static_cast<bool>(currentBox());
}

void showErrorBox(QWidget* parent, const QString& title, const QString& text)
{
    if (currentBox()) {
        currentBox()(parent, title, text);
        return;
    }
    KeysKeptForTheWindow keys;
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
        message = QCoreApplication::translate("ErrorBox", "Unknown error");
    }
    showErrorBox(window, QCoreApplication::applicationName(), message);
}

} // namespace lookup
