#pragma once

#include <QString>
#include <stdexcept>

namespace hvq
{

// The general exception of the program: carries the text that the standard
// error message box shows.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const noexcept { return m_text; }

private:
    QString m_text;
};

} // namespace hvq
