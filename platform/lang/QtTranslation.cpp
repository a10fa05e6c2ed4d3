/*
 * Keeps Qt's own "qtbase" translation for one language installed in the application. Each
 * languageChanged signal from the engine calls use with the engine's current ISO code. use removes
 * the previous translator before loading the next, so at most one is installed and m_iso names it.
 */
#include "QtTranslation.h"

#include "platform/lang/LangManEngine.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace hvq
{

QtTranslation::QtTranslation(const LangManEngine &engine, QObject *parent)
    : QObject(parent), m_engine(engine),
      m_folder(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
{
    connect(&m_engine, &LangManEngine::languageChanged, this,
            [this] { use(m_engine.currentIso()); });
}

QtTranslation::~QtTranslation()
{
    remove();
}

void QtTranslation::remove()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
    m_iso.clear();
}

bool QtTranslation::use(const QString &isoCode)
{
    if (isoCode == m_iso && m_translator)
        return true;
    // Removing first means an empty code or a failed load leaves no translator installed, so Qt
    // falls back to its English texts.
    remove();
    if (isoCode.isEmpty())
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(isoCode), QStringLiteral("qtbase"), QStringLiteral("_"),
                          m_folder))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    m_translator = std::move(translator);
    m_iso = isoCode;
    return true;
}

} // namespace hvq
