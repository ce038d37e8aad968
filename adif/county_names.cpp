/*
 * Turns county names as other logging programs write them into the stored spelling. Two layers do
 * it: a table of whole-name (written, stored) pairs, built once and indexed in a hash, and word
 * respellings applied after accents, apostrophe forms, case and blanks are evened out.
 * NormaliseCountyName tries the table on the raw name, then on the evened-out one, then the Alaska
 * district lookup, and otherwise returns the evened-out name.
 */
#include "adif/county_names.h"

#include "countydb/alaska.h"

#include <QHash>
#include <QStringList>

namespace adif {

namespace {

// Keys are exact upper-case strings; each direction prefix is listed with and without its blank,
// so "E.FELICIANA" and "E. FELICIANA" both give "EAST FELICIANA".
std::vector<std::pair<QString, QString>> buildReplacements() {
    std::vector<std::pair<QString, QString>> table;
    const auto add = [&table](const QString& written, const QString& stored) { table.emplace_back(written, stored); };

    for (const char* name : {"BATON ROUGE", "CARROLL", "FELICIANA"}) {
        const QString n = QString::fromLatin1(name);
        add(QStringLiteral("E. ") + n, QStringLiteral("EAST ") + n);
        add(QStringLiteral("E.") + n, QStringLiteral("EAST ") + n);
        add(QStringLiteral("W. ") + n, QStringLiteral("WEST ") + n);
        add(QStringLiteral("W.") + n, QStringLiteral("WEST ") + n);
    }
    for (const char* name : {"BERNARD", "CHARLES", "CLAIR", "CROIX", "FRANCIS", "FRANCOIS", "HELENA", "JAMES",
                             "JOHN THE BAPTIST", "JOHNS", "JOSEPH", "LANDRY", "LAWRENCE", "LOUIS", "LOUIS CITY",
                             "LUCIE", "MARTIN", "MARY", "MARY'S", "TAMMANY"}) {
        const QString n = QString::fromLatin1(name);
        add(QStringLiteral("SAINT ") + n, QStringLiteral("ST. ") + n);
        add(QStringLiteral("ST ") + n, QStringLiteral("ST. ") + n);
    }
    for (const char* written : {"SAINTE GENEVIEVE", "STE GENEVIEVE", "ST GENEVIEVE"})
        add(QString::fromLatin1(written), QStringLiteral("STE. GENEVIEVE"));
    // The evened-out spelling keeps the blank in "MC HENRY", so only these pairs join the words
    // into "MCHENRY"; "MAC HENRY" gives the same.
    for (const char* name : {"CLAIN", "CONE", "COOK", "CORMICK", "CRACKEN", "CREARY", "CULLOCH", "CURTAIN",
                             "DONALD", "DONOUGH", "DOWELL", "DUFFIE", "HENRY", "INTOSH", "KEAN", "KENZIE",
                             "KINLEY", "LEAN", "LENNAN", "LEOD", "MINN", "MULLEN", "NAIRY", "PHERSON"}) {
        const QString n = QString::fromLatin1(name);
        add(QStringLiteral("MAC ") + n, QStringLiteral("MC") + n);
        add(QStringLiteral("MC ") + n, QStringLiteral("MC") + n);
    }
    add(QStringLiteral("DADE"), QStringLiteral("MIAMI-DADE"));
    add(QStringLiteral("LEWIS & CLARK"), QStringLiteral("LEWIS AND CLARK"));
    add(QStringLiteral("EDMONDSON"), QStringLiteral("EDMONSON"));
    add(QStringLiteral("DE KALB"), QStringLiteral("DEKALB"));
    add(QStringLiteral("DE WITT"), QStringLiteral("DEWITT"));
    add(QStringLiteral("DU PAGE"), QStringLiteral("DUPAGE"));
    add(QStringLiteral("DE SOTO"), QStringLiteral("DESOTO"));
    add(QStringLiteral("PRINCE GEORGES"), QStringLiteral("PRINCE GEORGE'S"));
    add(QStringLiteral("LA MOURE"), QStringLiteral("LAMOURE"));
    return table;
}

// Filled from countyNameReplacements() on first call; if two pairs shared a written key, insert
// would keep the later one's stored name.
const QHash<QString, QString>& replacementIndex() {
    static const QHash<QString, QString> index = [] {
        QHash<QString, QString> h;
        for (const auto& [written, stored] : countyNameReplacements()) h.insert(written, stored);
        return h;
    }();
    return index;
}

// Words that exports spell their own way, replaced wherever they stand in a name.
const QHash<QString, QString>& wordSpellings() {
    static const QHash<QString, QString> words{
        {QStringLiteral("SAINT"), QStringLiteral("ST.")},     {QStringLiteral("ST"), QStringLiteral("ST.")},
        {QStringLiteral("SAINTE"), QStringLiteral("STE.")},   {QStringLiteral("STE"), QStringLiteral("STE.")},
        {QStringLiteral("GEORGES"), QStringLiteral("GEORGE'S")}, {QStringLiteral("ANNES"), QStringLiteral("ANNE'S")},
        {QStringLiteral("MARYS"), QStringLiteral("MARY'S")},  {QStringLiteral("OBRIEN"), QStringLiteral("O'BRIEN")},
    };
    return words;
}

// Whole names that the word spellings alone do not bring to the stored one.
const QHash<QString, QString>& nameSpellings() {
    static const QHash<QString, QString> names{
        {QStringLiteral("ST. GENEVIEVE"), QStringLiteral("STE. GENEVIEVE")},
    };
    return names;
}

// Empty when neither the pairs nor nameSpellings hold the name; NormaliseCountyName takes empty as
// no match, so no stored value in these tables may be empty.
QString replaced(const QString& name) {
    const auto it = replacementIndex().constFind(name);
    if (it != replacementIndex().constEnd()) return it.value();
    return nameSpellings().value(name);
}

}  // namespace

// Built on first call and kept from then on; replacementIndex reads it, so the vector is always
// filled before the hash.
const std::vector<std::pair<QString, QString>>& countyNameReplacements() {
    static const std::vector<std::pair<QString, QString>> table = buildReplacements();
    return table;
}

QString commonCountySpelling(const QString& name) {
    QString plain;
    plain.reserve(name.size());
    // Form D splits a letter such as "Ñ" into "N" and a combining mark, which the next line drops,
    // so "Doña Ana" becomes "Dona Ana".
    for (const QChar c : name.normalized(QString::NormalizationForm_D)) {
        if (c.category() == QChar::Mark_NonSpacing) continue;  // the accent of a decomposed letter
        // Curly quotes, the backtick and the spacing acute accent all become the plain apostrophe
        // the stored names use, as in "PRINCE GEORGE'S".
        if (c == QChar(0x2019) || c == QChar(0x2018) || c == QChar(0x60) || c == QChar(0xB4)) plain += QLatin1Char('\'');
        else plain += c;
    }
    // simplified trims and collapses runs of blanks, so "  st   clair " splits into "ST" and
    // "CLAIR", and the word table then gives "ST. CLAIR".
    QStringList words = plain.toUpper().simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& word : words) {
        const auto it = wordSpellings().constFind(word);
        if (it != wordSpellings().constEnd()) word = it.value();
    }
    return words.join(QLatin1Char(' '));
}

// For "Mc  Henry" the raw name misses the pairs and the evened-out "MC HENRY" hits them, giving
// "MCHENRY"; "st genevieve" evens out to "ST. GENEVIEVE", which only nameSpellings turns into
// "STE. GENEVIEVE".
QString NormaliseCountyName(const QString& name) {
    QString stored = replaced(name);
    if (!stored.isEmpty()) return stored;
    const QString spelled = commonCountySpelling(name);
    stored = replaced(spelled);
    if (!stored.isEmpty()) return stored;
    // When the district comes back empty, the evened-out spelling is the answer.
    const QString district = core::AlaskaDistrictOf(spelled);
    return district.isEmpty() ? spelled : district;
}

}  // namespace adif
