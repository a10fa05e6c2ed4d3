#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace hvq
{

class LangManEngine;

// The fourteen translatable messages of the program, addressed by index.
// The English items are the design texts; the current language's items
// come from the engine.
class DesignedLexicon : public QObject
{
    Q_OBJECT
public:
    explicit DesignedLexicon(const LangManEngine &engine, QObject *parent = nullptr);

    static const QStringList &designItems();
    int count() const { return static_cast<int>(designItems().size()); }

    // The item in the current language; empty for an index outside 0..13.
    QString item(int index) const;

private:
    const LangManEngine &m_engine;
};

} // namespace hvq
