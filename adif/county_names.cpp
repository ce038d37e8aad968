#include "adif/county_names.h"

#include "core/alaska.h"

#include <QHash>

namespace adif {

namespace {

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

const QHash<QString, QString>& replacementIndex() {
    static const QHash<QString, QString> index = [] {
        QHash<QString, QString> h;
        for (const auto& [written, stored] : countyNameReplacements()) h.insert(written, stored);
        return h;
    }();
    return index;
}

}  // namespace

const std::vector<std::pair<QString, QString>>& countyNameReplacements() {
    static const std::vector<std::pair<QString, QString>> table = buildReplacements();
    return table;
}

QString NormaliseCountyName(const QString& name) {
    const auto it = replacementIndex().constFind(name);
    if (it != replacementIndex().constEnd()) return it.value();
    const QString district = core::AlaskaDistrictOf(name);
    return district.isEmpty() ? name : district;
}

}  // namespace adif
