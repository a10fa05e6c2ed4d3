#pragma once

#include <QObject>
#include <QString>
#include <QTranslator>
#include <memory>

namespace hvq
{

class LangManEngine;

// Qt's own texts (file, print and page set-up dialogs, message box buttons)
// in the engine's current language: Qt's translation of that language is
// installed into the application and replaced at every change of language;
// a language Qt has no translation for (English among them) leaves Qt's
// own English texts.
class QtTranslation : public QObject
{
    Q_OBJECT
public:
    explicit QtTranslation(const LangManEngine &engine, QObject *parent = nullptr);
    ~QtTranslation() override;

    // The folder Qt's translations are read from (Qt's own by default).
    void setFolder(const QString &folder) { m_folder = folder; }
    // Installs the translation for an ISO code; false (and Qt's English)
    // when there is none.
    bool use(const QString &isoCode);
    // The ISO code of the installed translation, empty when none is.
    QString installedIso() const { return m_iso; }

private:
    void remove();

    const LangManEngine &m_engine;
    QString m_folder;
    std::unique_ptr<QTranslator> m_translator;
    QString m_iso;
};

} // namespace hvq
