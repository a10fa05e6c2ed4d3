/*
 * Keeps the fixed English design texts in one static list and answers each lookup by giving the
 * engine both the index and its design text.
 */
#include "platform/lang/DesignedLexicon.h"

#include "platform/lang/LangManEngine.h"

namespace hvq
{

DesignedLexicon::DesignedLexicon(const LangManEngine &engine, QObject *parent)
    : QObject(parent), m_engine(engine)
{
}

const QStringList &DesignedLexicon::designItems()
{
    // The order of the list fixes the indexes: moving or inserting an entry shifts the index of
    // every text after it, for the engine and for callers alike.
    static const QStringList items{
        QStringLiteral("Microsoft Office Excel not installed"),
        QStringLiteral("Open Office Calc  not installed"),
        QStringLiteral("Moisture Meter HAY WARDEN"),
        QStringLiteral("Moisture Meter STRAW WARDEN"),
        QStringLiteral("Moisture Meter SEED WARDEN"),
        QStringLiteral("Temperature"),
        QStringLiteral("Moisture"),
        QStringLiteral("records read."),
        QStringLiteral("records."),
        QStringLiteral("No objects to report"),
        QStringLiteral("Moisture Meter CHIP WARDEN"),
        QStringLiteral("Density"),
        QStringLiteral("Moisture Meter CROP WARDEN"),
        QStringLiteral("Moisture Meter SILO WARDEN"),
    };
    return items;
}

QString DesignedLexicon::item(int index) const
{
    // An index out of range returns empty without asking the engine.
    if (index < 0 || index >= count())
        return {};
    return m_engine.lexiconItem(index, designItems().at(index));
}

} // namespace hvq
