/*
 * Maps a UTF-16 character to a glyph name through a fixed table sorted by code and searched by
 * binary search. A character not in the table gets a name built from its hex code. The table is
 * the only state and is read-only, so glyphName needs no setup.
 */
#include "GlyphNames.h"

#include <algorithm>
#include <iterator>

namespace hvq
{

namespace
{

// A row holds a single UTF-16 code unit, so only characters of the Basic Multilingual Plane can be
// listed.
struct GlyphName {
    char16_t c;
    const char *name;
};

// Sorted by character.
constexpr GlyphName kNames[] = {
    {0x0102, "Abreve"},       {0x0103, "abreve"},    {0x0104, "Aogonek"},    {0x0105, "aogonek"},
    {0x0106, "Cacute"},       {0x0107, "cacute"},    {0x010C, "Ccaron"},     {0x010D, "ccaron"},
    {0x010E, "Dcaron"},       {0x010F, "dcaron"},    {0x0110, "Dcroat"},     {0x0111, "dcroat"},
    {0x0118, "Eogonek"},      {0x0119, "eogonek"},   {0x011A, "Ecaron"},     {0x011B, "ecaron"},
    {0x0139, "Lacute"},       {0x013A, "lacute"},    {0x013D, "Lcaron"},     {0x013E, "lcaron"},
    {0x0141, "Lslash"},       {0x0142, "lslash"},    {0x0143, "Nacute"},     {0x0144, "nacute"},
    {0x0147, "Ncaron"},       {0x0148, "ncaron"},    {0x0150, "Odblacute"},  {0x0151, "odblacute"},
    {0x0154, "Racute"},       {0x0155, "racute"},    {0x0158, "Rcaron"},     {0x0159, "rcaron"},
    {0x015A, "Sacute"},       {0x015B, "sacute"},    {0x015E, "Scedilla"},   {0x015F, "scedilla"},
    {0x0162, "Tcedilla"},     {0x0163, "tcedilla"},  {0x0164, "Tcaron"},     {0x0165, "tcaron"},
    {0x016E, "Uring"},        {0x016F, "uring"},     {0x0170, "Udblacute"},  {0x0171, "udblacute"},
    {0x0179, "Zacute"},       {0x017A, "zacute"},    {0x017B, "Zdotaccent"}, {0x017C, "zdotaccent"},
    {0x02C7, "caron"},        {0x02D8, "breve"},     {0x02D9, "dotaccent"},  {0x02DB, "ogonek"},
    {0x02DD, "hungarumlaut"}, {0x0401, "afii10023"}, {0x0402, "afii10051"},  {0x0403, "afii10052"},
    {0x0404, "afii10053"},    {0x0405, "afii10054"}, {0x0406, "afii10055"},  {0x0407, "afii10056"},
    {0x0408, "afii10057"},    {0x0409, "afii10058"}, {0x040A, "afii10059"},  {0x040B, "afii10060"},
    {0x040C, "afii10061"},    {0x040E, "afii10062"}, {0x040F, "afii10145"},  {0x0410, "afii10017"},
    {0x0411, "afii10018"},    {0x0412, "afii10019"}, {0x0413, "afii10020"},  {0x0414, "afii10021"},
    {0x0415, "afii10022"},    {0x0416, "afii10024"}, {0x0417, "afii10025"},  {0x0418, "afii10026"},
    {0x0419, "afii10027"},    {0x041A, "afii10028"}, {0x041B, "afii10029"},  {0x041C, "afii10030"},
    {0x041D, "afii10031"},    {0x041E, "afii10032"}, {0x041F, "afii10033"},  {0x0420, "afii10034"},
    {0x0421, "afii10035"},    {0x0422, "afii10036"}, {0x0423, "afii10037"},  {0x0424, "afii10038"},
    {0x0425, "afii10039"},    {0x0426, "afii10040"}, {0x0427, "afii10041"},  {0x0428, "afii10042"},
    {0x0429, "afii10043"},    {0x042A, "afii10044"}, {0x042B, "afii10045"},  {0x042C, "afii10046"},
    {0x042D, "afii10047"},    {0x042E, "afii10048"}, {0x042F, "afii10049"},  {0x0430, "afii10065"},
    {0x0431, "afii10066"},    {0x0432, "afii10067"}, {0x0433, "afii10068"},  {0x0434, "afii10069"},
    {0x0435, "afii10070"},    {0x0436, "afii10072"}, {0x0437, "afii10073"},  {0x0438, "afii10074"},
    {0x0439, "afii10075"},    {0x043A, "afii10076"}, {0x043B, "afii10077"},  {0x043C, "afii10078"},
    {0x043D, "afii10079"},    {0x043E, "afii10080"}, {0x043F, "afii10081"},  {0x0440, "afii10082"},
    {0x0441, "afii10083"},    {0x0442, "afii10084"}, {0x0443, "afii10085"},  {0x0444, "afii10086"},
    {0x0445, "afii10087"},    {0x0446, "afii10088"}, {0x0447, "afii10089"},  {0x0448, "afii10090"},
    {0x0449, "afii10091"},    {0x044A, "afii10092"}, {0x044B, "afii10093"},  {0x044C, "afii10094"},
    {0x044D, "afii10095"},    {0x044E, "afii10096"}, {0x044F, "afii10097"},  {0x0451, "afii10071"},
    {0x0452, "afii10099"},    {0x0453, "afii10100"}, {0x0454, "afii10101"},  {0x0455, "afii10102"},
    {0x0456, "afii10103"},    {0x0457, "afii10104"}, {0x0458, "afii10105"},  {0x0459, "afii10106"},
    {0x045A, "afii10107"},    {0x045B, "afii10108"}, {0x045C, "afii10109"},  {0x045E, "afii10110"},
    {0x045F, "afii10193"},    {0x0490, "afii10050"}, {0x0491, "afii10098"},  {0x20AC, "Euro"},
    {0x2116, "afii61352"},
};

} // namespace

// Binary search over kNames: lower_bound returns the first row whose code is not less than c. The
// rows must therefore stay in strictly ascending order; a row added out of order makes lookups
// near it miss and fall back to the uni form.
QByteArray glyphName(char16_t c)
{
    // The comparator takes the row first and the value second, the order in which lower_bound
    // passes them.
    const auto it = std::lower_bound(std::begin(kNames), std::end(kNames), c,
                                     [](const GlyphName &g, char16_t v) { return g.c < v; });
    // When c is absent, lower_bound lands on the next larger code, so the code is compared again;
    // the end iterator means c lies above the table's last code.
    if (it != std::end(kNames) && it->c == c)
        return QByteArray(it->name);
    // The hex digits are upper-cased and padded to four. For example, 0x3A9 gives "3a9", then
    // "3A9", then "03A9", so the name is "uni03A9". Four digits always suffice because char16_t
    // stops at 0xFFFF.
    return "uni" + QByteArray::number(int(c), 16).toUpper().rightJustified(4, '0');
}

} // namespace hvq
