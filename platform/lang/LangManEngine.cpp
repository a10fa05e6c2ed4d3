/*
 * Builds the ordered list of languages from a folder of .lng files and keeps track of the current
 * position. loadFolder reads and sorts the files, drops unusable ones, puts the fixed languages
 * into their slots and appends the rest. It then finds the previous language again by its ISO code
 * and emits the signals that clients react to. text and lexiconItem read from the current
 * language's parsed file.
 */
#include "platform/lang/LangManEngine.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>

namespace hvq
{

namespace
{

// The program's own languages hold these positions after English, whether
// their files are there or not, so that a stored position always means the
// same language.
constexpr std::array<const char *, 6> kFixedOrder{"pl", "de", "fr", "es", "ru", "it"};

// Index in kFixedOrder, or -1 for a language outside it.
int fixedSlot(const QString &iso)
{
    for (std::size_t i = 0; i < kFixedOrder.size(); ++i) {
        if (iso == QLatin1String(kFixedOrder[i]))
            return static_cast<int>(i);
    }
    return -1;
}

void warnSkipped(const QString &path, const QString &reason)
{
    qWarning().noquote() << QStringLiteral("Language file %1 skipped: %2").arg(path, reason);
}

} // namespace

LangManEngine::LangManEngine(QObject *parent) : QObject(parent)
{
    // English has no file, so text() gives nothing for it and the design texts stand.
    m_languages.push_back({{kDesignName, kDesignIso, kDesignFlag, {}}, std::nullopt});
}

void LangManEngine::loadFolder(const QString &folder)
{
    // Taken before the list is replaced, so the current language is found again by its ISO code
    // rather than by its old position.
    const QString previousIso = currentIso();
    const bool wasTranslated = m_current > 0;

    const QDir dir(folder);
    QFileInfoList entries = dir.entryInfoList({QStringLiteral("*.") + kFileExtension}, QDir::Files);
    // Sorting by file name decides which of two files for one language is kept, and the order of
    // the languages outside the fixed ones.
    std::sort(entries.begin(), entries.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });

    std::vector<Language> found;
    for (const QFileInfo &entry : entries) {
        const QString path = entry.absoluteFilePath();
        LanguageFileResult result = readLanguageFile(path);
        if (!result.file) {
            warnSkipped(path, result.error);
            continue;
        }
        const QString iso = result.file->iso;
        if (iso == kDesignIso) {
            warnSkipped(path, QStringLiteral("English is the design language"));
            continue;
        }
        // Only already accepted files are compared, so the first file by name keeps the language.
        const bool repeated = std::any_of(found.begin(), found.end(),
                                          [&](const Language &l) { return l.info.iso == iso; });
        if (repeated) {
            warnSkipped(path, QStringLiteral("language \"%1\" already listed").arg(iso));
            continue;
        }
        LanguageInfo info{result.file->name, iso, result.file->flag, entry.fileName()};
        found.push_back({std::move(info), std::move(result.file)});
    }
    // The fixed languages in their positions, an empty one where a file is
    // missing; the others after them in file-name order. Empty positions at
    // the end are dropped: with no other languages the list ends with the
    // last fixed language present.
    m_languages.resize(1);
    // Shrinking to English first discards every old language, so growing to seven fills positions
    // 1 to 6 with fresh, empty entries.
    m_languages.resize(1 + kFixedOrder.size());
    std::vector<Language> others;
    for (Language &l : found) {
        const int slot = fixedSlot(l.info.iso);
        if (slot >= 0)
            m_languages[static_cast<std::size_t>(1 + slot)] = std::move(l);
        else
            others.push_back(std::move(l));
    }
    std::move(others.begin(), others.end(), std::back_inserter(m_languages));
    // Example: files for pl and sv give en, pl, five empty positions, then sv, and nothing is
    // dropped. A file for pl alone is trimmed to en, pl. An empty or missing folder leaves only
    // English.
    while (m_languages.size() > 1 && m_languages.back().info.iso.isEmpty())
        m_languages.pop_back();
    // find never matches an empty position, so m_current always points at a listed language.
    m_current = std::max(0, find(previousIso));

    Q_EMIT languagesListed();
    // A fallback to English must restore the design texts, and a reread file may bring new texts;
    // going from English to English needs no notice.
    if (wasTranslated || m_current > 0)
        Q_EMIT languageChanged();
}

LanguageInfo LangManEngine::language(int position) const
{
    if (position < 0 || position >= count())
        return {};
    return m_languages[static_cast<std::size_t>(position)].info;
}

int LangManEngine::find(const QString &isoOrName) const
{
    if (isoOrName.isEmpty())
        return -1;
    // ISO codes are searched across the whole list before any name, so an ISO match beats an
    // earlier name match.
    for (int i = 0; i < count(); ++i) {
        if (m_languages[static_cast<std::size_t>(i)].info.iso == isoOrName)
            return i;
    }
    for (int i = 0; i < count(); ++i) {
        if (m_languages[static_cast<std::size_t>(i)].info.name == isoOrName)
            return i;
    }
    return -1;
}

bool LangManEngine::switchLanguage(const QString &isoOrName)
{
    const int position = find(isoOrName);
    if (position < 0)
        return false;
    if (position != m_current) {
        m_current = position;
        Q_EMIT languageChanged();
    }
    return true;
}

std::optional<QString> LangManEngine::text(const QString &section, const QString &key) const
{
    const auto &file = m_languages[static_cast<std::size_t>(m_current)].file;
    if (!file)
        return std::nullopt;
    return file->text(section, key);
}

QString LangManEngine::lexiconItem(int index, const QString &designText) const
{
    // Example: index 7 reads key "7" in section Lexicon.
    return text(QStringLiteral("Lexicon"), QString::number(index)).value_or(designText);
}

} // namespace hvq
