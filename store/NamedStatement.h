#pragma once

#include <QString>
#include <QStringList>

namespace hvq
{

// A statement with named parameters (":IDdev"), turned into positional
// placeholders. Parameter names are matched without regard to case, so
// ":IDobj" is the parameter IDOBJ; a name used twice is one parameter.
class NamedStatement
{
public:
    NamedStatement() = default;
    explicit NamedStatement(const QString &text);

    const QString &text() const { return m_text; }
    const QString &positionalText() const { return m_positional; }
    // Upper-case names, one per placeholder in order of appearance.
    const QStringList &placeholderNames() const { return m_placeholders; }
    // Distinct upper-case names in order of first appearance.
    QStringList parameterNames() const;

private:
    QString m_text;
    QString m_positional;
    QStringList m_placeholders;
};

} // namespace hvq
