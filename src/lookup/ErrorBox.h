#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace lookup {

// Shows an error to the user: a modal message box by default; tests put a recorder in its place.
using ErrorBox = std::function<void(QWidget* parent, const QString& title, const QString& text)>;
void setErrorBox(ErrorBox box); // an empty function restores the message box
void showErrorBox(QWidget* parent, const QString& title, const QString& text);
// A recorder stands in for the message box.
bool errorBoxReplaced();

// Runs an event handler; an exception it raises becomes an error box titled with the application
// name, and the handler's window goes on in the state reached.
void guarded(QWidget* window, const std::function<void()>& handler);

} // namespace lookup
