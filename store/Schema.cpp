/*
 * Lists, for each table, the columns it must have and the QMetaType the driver should report for
 * each, as name and type pairs.
 */
#include "Schema.h"

namespace hvq::schema
{

namespace
{
// Short aliases keep the lists compact; floating columns are expected as Double and timestamps as
// QDateTime.
constexpr auto Int = QMetaType::Int;
constexpr auto Float = QMetaType::Double;
constexpr auto Text = QMetaType::QString;
constexpr auto Stamp = QMetaType::QDateTime;
} // namespace

QVector<ColumnRule> obiektyColumns()
{
    return {{"IDOB", Int},        {"IDDEV", Int},         {"IDO_INDEV", Int}, {"NAZWA_DEV", Text},
            {"NAZWA_LONG", Text}, {"OPIS", Text},         {"REZI1", Int},     {"REZI2", Int},
            {"REZC", Text},       {"DATA_DODANIA", Stamp}};
}

QVector<ColumnRule> wynikiColumns()
{
    // DANE1 is the column the sample statistics take as moisture.
    return {{"IDWYN", Int},   {"IDOB", Int},    {"DATACZAS", Stamp}, {"DATA_IMPORT", Stamp},
            {"DANE1", Float}, {"DANE2", Float}, {"DANE3", Int},      {"REZI1", Int},
            {"REZC", Text},   {"FLAGI", Int},   {"REZI2", Int},      {"DANE5", Float}};
}

QVector<ColumnRule> konfiguracjaColumns()
{
    return {{"IDD", Int},   {"AKTYWNE_TRYBY", Int}, {"PORT_COM", Text},
            {"REZC", Text}, {"REZI1", Int},         {"LANG", Int},
            {"REZI2", Int}, {"REZI3", Int},         {"REZC1", Text}};
}

QVector<ColumnRule> krvdevicesColumns()
{
    // The last five columns are the ones toVersion3 adds, so a file not yet upgraded fails this
    // check.
    return {{"IDDEV", Int},
            {"DEV_TYPE", Text},
            {"NUMER_SER", Int},
            {"DATA_DODANIA", Stamp},
            {"DATA_LASTSYNCHRO", Stamp},
            {"REZI1", Int},
            {"REZI2", Int},
            {"REZIC", Text},
            {"NAZWAPC", Text},
            {"KOMENTARZ", Text},
            {"SERIAL_NUMBER", Text},
            {"FIRMWARE", Text},
            {"FIRST_DOWNLOAD", Stamp},
            {"LAST_DOWNLOAD", Stamp},
            {"METER_NAME", Text}};
}

} // namespace hvq::schema
