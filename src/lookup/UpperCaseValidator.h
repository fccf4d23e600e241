#pragma once

#include <QValidator>

namespace lookup {

// Turns typed text to upper case and refuses typing past `maxLength` characters. Text set by the
// program is not validated, so longer data still shows whole.
class UpperCaseValidator : public QValidator {
    Q_OBJECT
public:
    explicit UpperCaseValidator(int maxLength, QObject* parent = nullptr)
        : QValidator(parent), m_maxLength(maxLength)
    {
    }

    State validate(QString& input, int& /*pos*/) const override
    {
        input = input.toUpper();
        return m_maxLength > 0 && input.size() > m_maxLength ? Invalid : Acceptable;
    }

private:
    int m_maxLength;
};

} // namespace lookup
