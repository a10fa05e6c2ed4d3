#pragma once

#include <QDate>
#include <QRect>
#include <QString>
#include <optional>

namespace hvq
{

// The main window's settings file: placement, the two marking dates, the
// sample panel width and the selected meter, in ini form under the window's name. Values that are
// missing or damaged read as absent, so the design values stay.
class FormStorage
{
public:
    static inline const QString fileName = QStringLiteral("KorviHVD.cfp");
    static inline const QString section = QStringLiteral("MainUniHVQForm");

    // In the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
    static QString defaultFile();

    struct Values {
        std::optional<int> showCmd; // 1 normal, 2 minimised, 3 maximised
        std::optional<QRect> normPos;
        std::optional<QDate> dataOd;
        std::optional<QDate> dataDo;
        std::optional<int> panel8Width;
        // Serial number of the meter chosen in the selector (empty for a
        // device row whose meter was never downloaded).
        std::optional<QString> meter;
    };

    explicit FormStorage(QString file) : m_file(std::move(file)) {}
    const QString &file() const { return m_file; }

    Values read() const;
    // Writes every value; true when the file was written.
    bool write(const Values &values) const;

private:
    QString m_file;
};

} // namespace hvq
